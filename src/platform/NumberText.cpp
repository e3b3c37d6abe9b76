#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace skivora {
namespace {

std::string_view trimBlanks(std::string_view s)
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

} // namespace

size_t formatGeneralInto(char* out, double value, int significantDigits, bool appendDotZero)
{
  char* p = out;
  const auto put = [&p](std::string_view text) { p = std::copy(text.begin(), text.end(), p); };
  if (std::isnan(value)) {
    put("NAN");
    return size_t(p - out);
  }
  if (std::isinf(value)) {
    put(value < 0 ? "-INF" : "INF");
    return size_t(p - out);
  }
  if (value == 0.0) {
    put(appendDotZero ? "0.0" : "0");
    return size_t(p - out);
  }
  significantDigits = std::clamp(significantDigits, 1, 17);

  // Scientific text with exactly the wanted significant digits gives the rounded digit string
  // and the decimal exponent in one step.
  char sci[64];
  const char* end =
      std::to_chars(sci, sci + sizeof(sci), value, std::chars_format::scientific, significantDigits - 1).ptr;
  const char* c = sci;
  const bool negative = *c == '-';
  if (negative) ++c;
  char digits[24];
  int count = 0;
  for (; c < end && *c != 'e'; ++c)
    if (*c != '.') digits[count++] = *c;
  int exponent = 0;
  std::from_chars(c + 1 + (c[1] == '+' ? 1 : 0), end, exponent);
  while (count > 1 && digits[count - 1] == '0') --count;

  if (negative) *p++ = '-';
  const bool scientific = std::fabs(value) < 0.00001 || exponent >= significantDigits;
  if (scientific) {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = '.';
      p = std::copy(digits + 1, digits + count, p);
    }
    *p++ = 'E';
    p = std::to_chars(p, p + 8, exponent).ptr;
    return size_t(p - out);
  }
  bool hasPoint = false;
  if (exponent >= 0) {
    const int intDigits = exponent + 1;
    if (count <= intDigits) {
      p = std::copy(digits, digits + count, p);
      p = std::fill_n(p, intDigits - count, '0');
    } else {
      p = std::copy(digits, digits + intDigits, p);
      *p++ = '.';
      hasPoint = true;
      p = std::copy(digits + intDigits, digits + count, p);
    }
  } else {
    put("0.");
    hasPoint = true;
    p = std::fill_n(p, -exponent - 1, '0');
    p = std::copy(digits, digits + count, p);
  }
  if (appendDotZero && !hasPoint) put(".0");
  return size_t(p - out);
}

std::string formatGeneral(double value, int significantDigits, bool appendDotZero)
{
  char buf[kMaxGeneralNumberText];
  return std::string(buf, formatGeneralInto(buf, value, significantDigits, appendDotZero));
}

std::string formatNumber(double value)
{
  return formatGeneral(value, 17, true);
}

std::string formatShortNumber(double value)
{
  return formatGeneral(value, 15, false);
}

std::string formatFixed(double value, int decimals)
{
  std::string out;
  appendFixed(out, value, decimals);
  return out;
}

void appendFixed(std::string& out, double value, int decimals)
{
  if (!std::isfinite(value)) {
    char buf[kMaxGeneralNumberText];
    out.append(buf, formatGeneralInto(buf, value, 15, false));
    return;
  }
  char buf[400];
  const char* end = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, decimals).ptr;
  const char* from = buf;
  // "-0.00" reads badly and means nothing in a file; write it as zero.
  if (*from == '-' && std::all_of(from + 1, end, [](char c) { return c == '0' || c == '.'; })) ++from;
  out.append(from, end);
}

std::optional<double> parseNumber(std::string_view text)
{
  text = trimBlanks(text);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  // from_chars would accept "inf" and "nan"; a drawing never stores those.
  const char c0 = text.front();
  if (!((c0 >= '0' && c0 <= '9') || c0 == '.')) return std::nullopt;
  double value = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is an error.
    bool allZeroMantissa = true;
    for (const char* p = text.data(); p < res.ptr && *p != 'e' && *p != 'E'; ++p)
      if (*p >= '1' && *p <= '9') allZeroMantissa = false;
    const char* e = static_cast<const char*>(std::memchr(text.data(), 'e', text.size()));
    if (!e) e = static_cast<const char*>(std::memchr(text.data(), 'E', text.size()));
    if (allZeroMantissa || (e && e + 1 < text.data() + text.size() && e[1] == '-'))
      value = 0;
    else
      return std::nullopt;
  } else if (res.ec != std::errc()) {
    return std::nullopt;
  }
  if (res.ptr != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<int32_t> parseInt32(std::string_view text)
{
  text = trimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int32_t value = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

} // namespace skivora
