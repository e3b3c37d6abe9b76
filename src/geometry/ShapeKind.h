#pragma once
// The eight kinds of shape: as the text a shape's FShapeType and its JSON "type" hold, and as one
// enum that code switches on and tests against (isKind in SKPath.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The kind texts, exactly as stored.
namespace ShapeKind {
inline constexpr const char* Line = "LINE";
inline constexpr const char* Bezier = "BEZIER";
inline constexpr const char* Arc = "ARC";
inline constexpr const char* Ellipse = "ELLIPSE";
inline constexpr const char* Dot = "DOT";
inline constexpr const char* Text = "TEXT";
inline constexpr const char* StitchHole = "S_HOLE";
inline constexpr const char* Other = "OTHER";
} // namespace ShapeKind

// Unknown stands for any other text (a shape of an unknown kind is kept, but drawn, measured and
// written as nothing).
enum class TShapeKind : uint8_t { Line, Bezier, Arc, Ellipse, Dot, Text, StitchHole, Other, Unknown };

// The kind of a text, letter case counting: how the program tells kinds apart everywhere except
// the intersection finder.
TShapeKind ShapeKindOf(std::string_view text);
// The same with ASCII letter case ignored: the intersection finder and the route network take
// "line" for a LINE.
TShapeKind ShapeKindOfIgnoringCase(std::string_view text);
// The stored texts in the order of the enum.
inline constexpr std::array<const char*, 8> kShapeKindTexts = {
    ShapeKind::Line, ShapeKind::Bezier, ShapeKind::Arc,        ShapeKind::Ellipse,
    ShapeKind::Dot,  ShapeKind::Text,   ShapeKind::StitchHole, ShapeKind::Other};

// The stored text of a kind; "" for Unknown.
constexpr const char* ShapeKindText(TShapeKind kind)
{
  const auto i = size_t(kind);
  return i < kShapeKindTexts.size() ? kShapeKindTexts[i] : "";
}
