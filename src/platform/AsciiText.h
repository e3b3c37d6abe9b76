#pragma once
// Byte-wise text rules for names and numbers that are plain ASCII (HTTP methods and headers, INI
// names, hex colours), the same in every locale.
#include <string>
#include <string_view>

namespace skivora {

// Equal when only the case of ASCII letters differs.
inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The text with its ASCII capitals made small; every other byte stays.
inline std::string toLowerAscii(std::string_view text)
{
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The value of a hexadecimal digit, -1 for any other character.
inline int hexDigitValue(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace skivora
