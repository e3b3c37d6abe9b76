#pragma once
// The kinds of shape, as one enum that code switches on and compares. Text appears only where a
// kind is read from or written to a file or a reply (ShapeJson, ShapeKindText).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Unknown stands for a "type" text the program does not know (a shape of an unknown kind is kept,
// but drawn, measured and exported as nothing; its file text is written back unchanged).
enum class TShapeKind : uint8_t { Line, Bezier, Arc, Ellipse, Dot, Text, StitchHole, Other, Unknown };

// The stored texts in the order of the enum.
inline constexpr std::array<const char*, 8> kShapeKindTexts = {"LINE", "BEZIER", "ARC",    "ELLIPSE",
                                                               "DOT",  "TEXT",   "S_HOLE", "OTHER"};

// The kind a stored text names, ASCII letter case ignored ("line" is a LINE); Unknown for any
// other text.
TShapeKind ShapeKindOf(std::string_view text);

// The stored text of a kind; "" for Unknown.
constexpr const char* ShapeKindText(TShapeKind kind)
{
  const auto i = size_t(kind);
  return i < kShapeKindTexts.size() ? kShapeKindTexts[i] : "";
}
