/*
 * Converts colours to text and back through one table of names. Writing scans the table by value
 * and falls back to eight hex digits; reading tries the hex forms, then the names, then a decimal
 * integer. Text written here therefore reads back as the same colour, even where two names share a
 * value.
 */
#include "platform/AlphaColor.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// Entries must stay in lower case and sorted by name, since NamedAlphaColor searches by halves.
constexpr NamedColorEntry kNamedColors[] = {
#include "platform/AlphaColorNames.inc"
};

std::string lowerAscii(std::string_view s)
{
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Eight digits at most always fit 32 bits. The end pointer is compared because from_chars stops
// quietly at the first character that is no digit.
std::optional<uint32_t> parseHex(std::string_view s)
{
  if (s.empty() || s.size() > 8) return std::nullopt;
  uint32_t v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

} // namespace

const NamedColorEntry* namedColorTable(size_t& count)
{
  count = std::size(kNamedColors);
  return kNamedColors;
}

std::string AlphaColorToString(TAlphaColor c)
{
  // The table is alphabetical, so the first hit is the alphabetically first of shared names
  // (Aqua before Cyan, Darkgray before Darkgrey).
  for (const auto& entry : kNamedColors) {
    if (entry.value == c) {
      std::string name = entry.name;
      name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
      return name;
    }
  }
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "#";
  // Takes four bits at a time from the top, so leading zeros are kept.
  for (int shift = 28; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
  return out;
}

std::optional<TAlphaColor> NamedAlphaColor(std::string_view name)
{
  const std::string key = lowerAscii(name);
  auto it = std::lower_bound(std::begin(kNamedColors), std::end(kNamedColors), key,
                             [](const NamedColorEntry& e, const std::string& k) { return k.compare(e.name) > 0; });
  if (it != std::end(kNamedColors) && key == it->name) return it->value;
  return std::nullopt;
}

std::optional<TAlphaColor> StringToAlphaColor(std::string_view text)
{
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  if (text.front() == '#') {
    const auto digits = text.substr(1);
    auto v = parseHex(digits);
    if (!v) return std::nullopt;
    if (digits.size() == 8) return *v;
    // Six digits carry no alpha, so it is set to opaque: "#FF8000" gives 0xFFFF8000.
    if (digits.size() == 6) return 0xFF000000u | *v;
    return std::nullopt;
  }
  // Here the number is taken as it stands, without an added alpha: "$FF8000" gives 0x00FF8000.
  if (text.front() == '$') return parseHex(text.substr(1));
  if (auto named = NamedAlphaColor(text)) return named;
  if (text.size() > 3 && lowerAscii(text.substr(0, 3)) == "cla") {
    if (auto named = NamedAlphaColor(text.substr(3))) return named;
  }
  // Integer text: a colour stored as its decimal 32-bit (or wider) value.
  bool negative = false;
  std::string_view digits = text;
  if (digits.front() == '-') {
    negative = true;
    digits.remove_prefix(1);
  }
  // 64 bits hold both the signed and the unsigned reading of a 32-bit colour: "-16777216" and
  // "4278190080" both give 0xFF000000.
  int64_t v = 0;
  auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v, 10);
  if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return std::nullopt;
  if (negative) v = -v;
  if (v < INT32_MIN || v > int64_t(UINT32_MAX)) return std::nullopt;
  return TAlphaColor(uint32_t(v));
}
