/*
 * Measures a number by one forward scan and converts nothing, so that a caller can cut it out of
 * the text.
 */
#include "platform/SvgNumber.h"

namespace skivora {

size_t svgNumberLength(std::string_view text, size_t pos)
{
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t p = pos;
  const size_t n = text.size();
  if (p < n && (text[p] == '+' || text[p] == '-')) ++p;
  size_t digits = 0;
  while (p < n && isDigit(text[p])) ++p, ++digits;
  if (p < n && text[p] == '.') {
    ++p;
    while (p < n && isDigit(text[p])) ++p, ++digits;
  }
  if (digits == 0) return 0;
  if (p < n && (text[p] == 'e' || text[p] == 'E')) {
    // A second cursor tries the exponent, so "2em" gives 1 and leaves the "em" unread.
    size_t q = p + 1;
    if (q < n && (text[q] == '+' || text[q] == '-')) ++q;
    if (q < n && isDigit(text[q])) {
      while (q < n && isDigit(text[q])) ++q;
      p = q;
    }
  }
  return p - pos;
}

} // namespace skivora
