#include "geometry/ShapeKind.h"

namespace {

char asciiUpper(char c)
{
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  return true;
}

} // namespace

TShapeKind ShapeKindOf(std::string_view text)
{
  for (size_t i = 0; i < kShapeKindTexts.size(); ++i)
    if (text == kShapeKindTexts[i]) return TShapeKind(i);
  return TShapeKind::Unknown;
}

TShapeKind ShapeKindOfIgnoringCase(std::string_view text)
{
  for (size_t i = 0; i < kShapeKindTexts.size(); ++i)
    if (equalIgnoringCase(text, kShapeKindTexts[i])) return TShapeKind(i);
  return TShapeKind::Unknown;
}
