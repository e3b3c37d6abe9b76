#pragma once
// 32-bit ARGB colours (alpha in the top byte) and their text form: the SVG 1.1 colour name with
// a capital first letter when the colour is one of the 147 named colours, else "#AARRGGBB".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using TAlphaColor = uint32_t;

namespace TAlphaColors {
constexpr TAlphaColor Null = 0x00000000;
constexpr TAlphaColor Black = 0xFF000000;
constexpr TAlphaColor White = 0xFFFFFFFF;
constexpr TAlphaColor Red = 0xFFFF0000;
constexpr TAlphaColor Lime = 0xFF00FF00;
constexpr TAlphaColor Blue = 0xFF0000FF;
constexpr TAlphaColor Yellow = 0xFFFFFF00;
constexpr TAlphaColor Aqua = 0xFF00FFFF;
constexpr TAlphaColor Cyan = 0xFF00FFFF;
constexpr TAlphaColor Fuchsia = 0xFFFF00FF;
constexpr TAlphaColor Magenta = 0xFFFF00FF;
constexpr TAlphaColor Gray = 0xFF808080;
constexpr TAlphaColor Silver = 0xFFC0C0C0;
constexpr TAlphaColor Orange = 0xFFFFA500;
constexpr TAlphaColor Green = 0xFF008000;
constexpr TAlphaColor Navy = 0xFF000080;
} // namespace TAlphaColors

constexpr uint8_t alphaOf(TAlphaColor c)
{
  return uint8_t(c >> 24);
}
constexpr uint8_t redOf(TAlphaColor c)
{
  return uint8_t(c >> 16);
}
constexpr uint8_t greenOf(TAlphaColor c)
{
  return uint8_t(c >> 8);
}
constexpr uint8_t blueOf(TAlphaColor c)
{
  return uint8_t(c);
}
constexpr TAlphaColor makeAlphaColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
  return (TAlphaColor(a) << 24) | (TAlphaColor(r) << 16) | (TAlphaColor(g) << 8) | TAlphaColor(b);
}

// The colour form: "Aqua", "Darkgray", … or "#AARRGGBB".
std::string AlphaColorToString(TAlphaColor c);

// Reads a colour name (any case, optionally prefixed "cla"), "#AARRGGBB", "#RRGGBB" (opaque),
// or decimal/"$"-hex integer text. nullopt when the text is none of these.
std::optional<TAlphaColor> StringToAlphaColor(std::string_view text);

// The named colour's value, by SVG name in any case; nullopt for unknown names.
std::optional<TAlphaColor> NamedAlphaColor(std::string_view name);

// The 147 SVG 1.1 colour names in lower case with their values, in alphabetical order.
struct NamedColorEntry {
  const char* name;
  TAlphaColor value;
};
const NamedColorEntry* namedColorTable(size_t& count);
