/*
 * Turns bytes into Base64 text and back, three bytes to four letters. Both directions gather 24
 * bits in an integer and cut them up again, using one alphabet and a reverse table built from it.
 * Decoding has a quick path for unbroken groups and a slower one, letter by letter, for blanks,
 * padding and errors.
 */
#include "platform/Base64.h"

#include <array>
#include <cstdint>

namespace skivora {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Filled with -1 first, because 0 is a real value, that of 'A'.
constexpr std::array<int8_t, 256> decodeTable()
{
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr std::array<int8_t, 256> kDecode = decodeTable();

} // namespace

std::string Base64Encode(std::string_view bytes, int lineLength)
{
  // The length is rounded up to whole groups and prefilled with '=', so the padding is already in
  // place.
  std::string plain((bytes.size() + 2) / 3 * 4, '=');
  for (size_t i = 0, out = 0; i < bytes.size(); i += 3, out += 4) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // n bytes need n + 1 letters. The single byte 0x41 makes the group 0x410000 and writes "QQ",
    // leaving "==".
    for (size_t k = 0; k <= n; ++k) plain[out + k] = kAlphabet[(group >> (18 - 6 * k)) & 63];
  }
  if (lineLength <= 0) return plain;
  std::string text;
  text.reserve(plain.size() + plain.size() / static_cast<size_t>(lineLength) * 2);
  for (size_t i = 0; i < plain.size(); i += static_cast<size_t>(lineLength)) {
    text.append(plain, i, static_cast<size_t>(lineLength));
    if (i + static_cast<size_t>(lineLength) < plain.size()) text += "\r\n";
  }
  return text;
}

std::optional<std::string> Base64Decode(std::string_view text)
{
  // Written by index into room made beforehand: a picture's text runs to megabytes.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  size_t out = 0;
  uint32_t group = 0;
  int count = 0;
  int padding = 0;
  const auto value = [](char c) { return kDecode[static_cast<unsigned char>(c)]; };
  for (size_t at = 0; at < text.size(); ++at) {
    // Whole groups of four letters, as most of a text is, go at once.
    while (count == 0 && padding == 0 && at + 4 <= text.size()) {
      const int8_t a = value(text[at]), b = value(text[at + 1]), c = value(text[at + 2]), d = value(text[at + 3]);
      // Only -1 has the sign bit set, so one test covers all four letters.
      if ((a | b | c | d) < 0) break;
      const uint32_t whole = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
      bytes[out++] = static_cast<char>(whole >> 16);
      bytes[out++] = static_cast<char>(whole >> 8 & 0xFF);
      bytes[out++] = static_cast<char>(whole & 0xFF);
      at += 4;
    }
    // The quick loop may have used up the text.
    if (at >= text.size()) break;
    const char c = text[at];
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      // Padding shifts in zero bits, so the bytes sit at the same places as in a full group.
      group <<= 6;
      ++count;
    } else {
      const int8_t v = kDecode[static_cast<unsigned char>(c)];
      if (v < 0 || padding > 0) return std::nullopt; // padding only at the very end
      group = group << 6 | static_cast<uint32_t>(v);
      ++count;
    }
    if (count == 4) {
      if (padding > 2) return std::nullopt;
      bytes[out++] = static_cast<char>(group >> 16);
      if (padding < 2) bytes[out++] = static_cast<char>(group >> 8 & 0xFF);
      if (padding < 1) bytes[out++] = static_cast<char>(group & 0xFF);
      group = 0;
      count = 0;
      // The value 3 also shuts the quick loop; a later letter fails at once, and a further group
      // of '=' exceeds the limit of two.
      if (padding > 0) padding = 3; // nothing may follow a padded group
    }
  }
  // An unfinished group is refused, so "QQ" without its padding fails, while empty text gives an
  // empty result.
  if (count != 0) return std::nullopt;
  bytes.resize(out);
  return bytes;
}

} // namespace skivora
