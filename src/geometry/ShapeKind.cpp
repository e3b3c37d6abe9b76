#include "geometry/ShapeKind.h"

#include <array>

namespace {

constexpr std::array<const char*, 8> kKindTexts = {ShapeKind::Line,       ShapeKind::Bezier, ShapeKind::Arc,
                                                   ShapeKind::Ellipse,    ShapeKind::Dot,    ShapeKind::Text,
                                                   ShapeKind::StitchHole, ShapeKind::Other};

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
  for (size_t i = 0; i < kKindTexts.size(); ++i)
    if (text == kKindTexts[i]) return TShapeKind(i);
  return TShapeKind::Unknown;
}

TShapeKind ShapeKindOfIgnoringCase(std::string_view text)
{
  for (size_t i = 0; i < kKindTexts.size(); ++i)
    if (equalIgnoringCase(text, kKindTexts[i])) return TShapeKind(i);
  return TShapeKind::Unknown;
}

const char* ShapeKindText(TShapeKind kind)
{
  const auto i = size_t(kind);
  return i < kKindTexts.size() ? kKindTexts[i] : "";
}
