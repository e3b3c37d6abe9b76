#include "platform/NumberText.h"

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

std::string formatGeneral(double value, int significantDigits, bool appendDotZero)
{
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0.0) return appendDotZero ? "0.0" : "0";
  if (significantDigits < 1) significantDigits = 1;
  if (significantDigits > 17) significantDigits = 17;

  // Scientific text with exactly the wanted significant digits gives the rounded digit string
  // and the decimal exponent in one step.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::scientific, significantDigits - 1);
  std::string sci(buf, res.ptr);
  const bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  const auto ePos = sci.find('e');
  int exponent = std::atoi(sci.c_str() + ePos + 1);
  std::string digits;
  for (size_t i = 0; i < ePos; ++i)
    if (sci[i] != '.') digits += sci[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  const bool scientific = std::fabs(value) < 0.00001 || exponent >= significantDigits;
  if (scientific) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
  }
  if (exponent >= 0) {
    const size_t intDigits = size_t(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      out.append(digits, 0, intDigits);
      out += '.';
      out.append(digits, intDigits, std::string::npos);
    }
  } else {
    out += "0.";
    out.append(size_t(-exponent - 1), '0');
    out += digits;
  }
  if (appendDotZero && out.find('.') == std::string::npos) out += ".0";
  return out;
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
  if (!std::isfinite(value)) return formatGeneral(value, 15, false);
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, decimals);
  std::string out(buf, res.ptr);
  // "-0.00" reads badly and means nothing in a file; write it as zero.
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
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
