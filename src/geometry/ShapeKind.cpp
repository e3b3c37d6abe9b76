/*
 * Finds a shape's kind by searching the table of stored texts.
 */
#include "geometry/ShapeKind.h"

#include "platform/AsciiText.h"

using skivora::equalsIgnoringAsciiCase;

TShapeKind ShapeKindOf(std::string_view text)
{
  // The matching index is cast to the kind, so "arc" matches entry 2 and gives Arc.
  for (size_t i = 0; i < kShapeKindTexts.size(); ++i)
    if (equalsIgnoringAsciiCase(text, kShapeKindTexts[i])) return TShapeKind(i);
  return TShapeKind::Unknown;
}
