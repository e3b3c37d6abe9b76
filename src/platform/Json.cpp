#include "platform/Json.h"

#include "platform/NumberText.h"

#include <cmath>

namespace skivora {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendUnitEscape(std::string& out, unsigned unit)
{
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed bytes give U+FFFD and advance by one.
char32_t decodeUtf8At(std::string_view s, size_t& i)
{
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  }
  if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    extra = 2;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    extra = 3;
  } else {
    ++i;
    return U'\uFFFD';
  }
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
      ++i;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) ||
      (extra == 3 && cp < 0x10000)) {
    ++i;
    return U'\uFFFD';
  }
  i += size_t(extra) + 1;
  return cp;
}

void appendQuoted(std::string& out, std::string_view utf8)
{
  out.reserve(out.size() + utf8.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < utf8.size()) {
    // Plain printable ASCII (the whole of most texts, path data above all) is copied in runs.
    size_t run = i;
    while (run < utf8.size()) {
      const unsigned char c = static_cast<unsigned char>(utf8[run]);
      if (c < 32 || c > 127 || c == '"' || c == '\\' || c == '/') break;
      ++run;
    }
    out.append(utf8, i, run - i);
    i = run;
    if (i >= utf8.size()) break;
    const char32_t cp = decodeUtf8At(utf8, i);
    switch (cp) {
    case U'"':
      out += "\\\"";
      break;
    case U'\\':
      out += "\\\\";
      break;
    case U'/':
      out += "\\/";
      break;
    case U'\b':
      out += "\\b";
      break;
    case U'\t':
      out += "\\t";
      break;
    case U'\n':
      out += "\\n";
      break;
    case U'\f':
      out += "\\f";
      break;
    case U'\r':
      out += "\\r";
      break;
    default:
      if (cp < 32 || (cp > 127 && cp < 0x10000)) {
        appendUnitEscape(out, unsigned(cp));
      } else if (cp >= 0x10000) {
        const unsigned v = unsigned(cp) - 0x10000;
        appendUnitEscape(out, 0xD800 + (v >> 10));
        appendUnitEscape(out, 0xDC00 + (v & 0x3FF));
      } else {
        out += char(cp);
      }
    }
  }
  out += '"';
}

void appendValue(std::string& out, const JsonValue& v)
{
  switch (v.type()) {
  case JsonValue::value_t::object: {
    out += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) out += ',';
      first = false;
      appendQuoted(out, it.key());
      out += ':';
      appendValue(out, it.value());
    }
    out += '}';
    break;
  }
  case JsonValue::value_t::array: {
    out += '[';
    bool first = true;
    for (const auto& item : v) {
      if (!first) out += ',';
      first = false;
      appendValue(out, item);
    }
    out += ']';
    break;
  }
  case JsonValue::value_t::string:
    appendQuoted(out, v.get_ref<const std::string&>());
    break;
  case JsonValue::value_t::boolean:
    out += v.get<bool>() ? "true" : "false";
    break;
  case JsonValue::value_t::number_integer:
    out += std::to_string(v.get<int64_t>());
    break;
  case JsonValue::value_t::number_unsigned:
    out += std::to_string(v.get<uint64_t>());
    break;
  case JsonValue::value_t::number_float: {
    const double d = v.get<double>();
    // JSON has no NaN or infinity; a broken coordinate is written as 0 rather than making the
    // whole file unreadable.
    out += std::isfinite(d) ? formatNumber(d) : "0.0";
    break;
  }
  case JsonValue::value_t::null:
  case JsonValue::value_t::discarded:
  case JsonValue::value_t::binary:
    out += "null";
    break;
  }
}

} // namespace

std::u32string utf8ToCodePoints(std::string_view s)
{
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) out += decodeUtf8At(s, i);
  return out;
}

std::string codePointsToUtf8(std::u32string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string jsonQuote(std::string_view utf8)
{
  std::string out;
  appendQuoted(out, utf8);
  return out;
}

std::string writeJsonText(const JsonValue& value)
{
  std::string out;
  appendValue(out, value);
  return out;
}

std::string jsonFileBytes(const JsonValue& value)
{
  std::string out = "\xEF\xBB\xBF";
  appendValue(out, value);
  out += "\r\n";
  return out;
}

JsonValue parseJsonText(std::string_view text)
{
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  try {
    return JsonValue::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw JsonError(std::string("Invalid JSON: ") + e.what());
  }
}

} // namespace skivora
