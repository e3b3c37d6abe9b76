#include "platform/Json.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <unordered_map>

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

// Bytes at the start of the text that appendQuoted copies as they are: printable ASCII other
// than '"', '\\' and '/'. Whole words of eight are tested at once; the rest is left to the caller.
size_t plainPrefix(std::string_view text)
{
  constexpr uint64_t ones = 0x0101010101010101ull;
  constexpr uint64_t highs = 0x8080808080808080ull;
  size_t n = 0;
  while (text.size() - n >= 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + n, 8);
    const uint64_t quote = w ^ (ones * '"');
    const uint64_t backslash = w ^ (ones * '\\');
    const uint64_t slash = w ^ (ones * '/');
    const uint64_t special = ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | ((slash - ones) & ~slash) |
                             (w - ones * 0x20) | w;
    if (special & highs) break;
    n += 8;
  }
  return n;
}

// The characters JSON escapes with a short form (the quotation mark, the backslash and five
// controls); false, and nothing written, for any other.
bool appendShortEscape(std::string& out, char32_t cp)
{
  switch (cp) {
  case U'"':
    out += "\\\"";
    return true;
  case U'\\':
    out += "\\\\";
    return true;
  case U'\b':
    out += "\\b";
    return true;
  case U'\t':
    out += "\\t";
    return true;
  case U'\n':
    out += "\\n";
    return true;
  case U'\f':
    out += "\\f";
    return true;
  case U'\r':
    out += "\\r";
    return true;
  default:
    return false;
  }
}

void appendQuoted(std::string& out, std::string_view utf8)
{
  out.reserve(out.size() + utf8.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < utf8.size()) {
    // Plain printable ASCII (the whole of most texts, path data above all) is copied in runs,
    // found eight bytes at a time.
    size_t run = i + plainPrefix(utf8.substr(i));
    while (run < utf8.size()) {
      const unsigned char c = static_cast<unsigned char>(utf8[run]);
      if (c < 32 || c > 127 || c == '"' || c == '\\' || c == '/') break;
      ++run;
    }
    out.append(utf8, i, run - i);
    i = run;
    if (i >= utf8.size()) break;
    const char32_t cp = decodeUtf8At(utf8, i);
    if (cp == U'/') {
      out += "\\/";
    } else if (!appendShortEscape(out, cp)) {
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

void appendNumber(std::string& out, double d)
{
  // JSON has no NaN or infinity; a broken coordinate is written as 0 rather than making the
  // whole file unreadable.
  if (std::isfinite(d)) {
    char text[kMaxGeneralNumberText];
    out.append(text, formatGeneralInto(text, d, 17, true));
  } else {
    out += "0.0";
  }
}

// A value that holds no other values.
void appendScalar(std::string& out, const JsonValue& v)
{
  switch (v.type()) {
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
  case JsonValue::value_t::number_float:
    appendNumber(out, v.get<double>());
    break;
  case JsonValue::value_t::object:
  case JsonValue::value_t::array:
  case JsonValue::value_t::null:
  case JsonValue::value_t::discarded:
  case JsonValue::value_t::binary:
    out += "null";
    break;
  }
}

// Depth first with a stack of our own: a value read from a file may be nested deeply.
void appendValue(std::string& out, const JsonValue& root)
{
  struct Frame {
    const JsonValue* container;
    JsonValue::const_iterator next;
    bool first;
  };
  std::vector<Frame> open;
  const auto visit = [&](const JsonValue& v) {
    if (v.is_object() || v.is_array()) {
      out += v.is_object() ? '{' : '[';
      open.push_back({&v, v.cbegin(), true});
    } else {
      appendScalar(out, v);
    }
  };
  visit(root);
  while (!open.empty()) {
    Frame& top = open.back();
    const bool object = top.container->is_object();
    if (top.next == top.container->cend()) {
      out += object ? '}' : ']';
      open.pop_back();
      continue;
    }
    if (!top.first) out += ',';
    top.first = false;
    if (object) {
      appendQuoted(out, top.next.key());
      out += ':';
    }
    const JsonValue& item = *top.next;
    ++top.next;
    visit(item); // may grow the stack: `top` is not used after this
  }
}

int hexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void appendUtf8(std::string& out, char32_t cp)
{
  char buf[4];
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    buf[0] = char(0xC0 | (cp >> 6));
    buf[1] = char(0x80 | (cp & 0x3F));
    out.append(buf, 2);
  } else if (cp < 0x10000) {
    buf[0] = char(0xE0 | (cp >> 12));
    buf[1] = char(0x80 | ((cp >> 6) & 0x3F));
    buf[2] = char(0x80 | (cp & 0x3F));
    out.append(buf, 3);
  } else {
    buf[0] = char(0xF0 | (cp >> 18));
    buf[1] = char(0x80 | ((cp >> 12) & 0x3F));
    buf[2] = char(0x80 | ((cp >> 6) & 0x3F));
    buf[3] = char(0x80 | (cp & 0x3F));
    out.append(buf, 4);
  }
}

// Whether a decimal number that from_chars found out of range is too small (it reads as zero)
// rather than too large: out of range is far beyond 1 either way, so the decimal magnitude's sign
// decides.
bool underflows(std::string_view number)
{
  long exponent = 0;
  const size_t e = number.find_first_of("eE");
  if (e != std::string_view::npos) {
    std::string_view digits = number.substr(e + 1);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1000000L);
    if (negative) exponent = -exponent;
    number = number.substr(0, e);
  }
  const size_t first = number.find_first_of("123456789");
  if (first == std::string_view::npos) return true;
  size_t point = number.find('.');
  if (point == std::string_view::npos) point = number.size();
  // The first significant digit stands for 10^(magnitude - 1).
  const long magnitude = first < point ? long(point - first) : -long(first - point - 1);
  return magnitude + exponent <= 0;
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

std::string jsonQuoteAsRequired(std::string_view utf8)
{
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = decodeUtf8At(utf8, i);
    if (appendShortEscape(out, cp)) continue;
    if (cp < 32)
      appendUnitEscape(out, unsigned(cp));
    else
      appendUtf8(out, cp);
  }
  out += '"';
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

// ---- parsing ---------------------------------------------------------------------------------

// One pass over the text, left to right, with a stack of the open containers instead of
// recursion.
class JsonParser {
public:
  JsonParser(JsonDocument& doc, int maxNesting, const JsonStreamedArray* streamed = nullptr)
      : m_doc(doc), m_p(doc.m_text.data()), m_end(m_p + doc.m_text.size()), m_maxNesting(size_t(maxNesting)),
        m_streamed(streamed)
  {
    if (doc.m_text.size() >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) m_p += 3;
    // A drawing of lines holds about one entry per six bytes. Room for one per five spares the
    // copy into twice the room a growing list makes; room not filled is never touched. Streamed
    // elements take their room again and again, so the rest of the text is left to grow.
    doc.m_entries.reserve(streamed ? size_t(4096) : doc.m_text.size() / 5 + 4);
  }

  void run()
  {
    skipBlanks();
    for (;;) {
      value();
      // After a value: close what ends here, then go on with the next member or element.
      for (;;) {
        if (m_open.empty()) {
          skipBlanks();
          if (m_p != m_end) fail("text after the value");
          return;
        }
        if (m_open.back() == m_streamedArray) handOnElement();
        JsonDocument::Entry& container = m_doc.m_entries[m_open.back()];
        if (m_open.back() != m_streamedArray) ++container.count;
        skipBlanks();
        const bool object = container.kind == JsonNode::Kind::Object;
        const char c = next();
        if (c == ',') {
          skipBlanks();
          if (object) memberName();
          break;
        }
        if (c != (object ? '}' : ']')) fail(object ? "',' or '}' expected" : "',' or ']' expected");
        close();
      }
    }
  }

private:
  JsonDocument& m_doc;
  const char* m_p;
  const char* m_end;
  size_t m_maxNesting;
  std::vector<uint32_t> m_open; // indices of the open containers' entries
  const JsonStreamedArray* m_streamed;
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t m_streamedArray = kNone; // the entry of the streamed array being read
  size_t m_streamedStrings = 0;     // the decoded strings before its elements

  // Whether the array opening at the current position is one whose elements are handed on: a
  // member of the root object under the streamed name.
  bool opensStreamedArray() const
  {
    if (!m_streamed || m_open.size() != 1 || m_doc.m_entries[m_open[0]].kind != JsonNode::Kind::Object) return false;
    const uint32_t key = uint32_t(m_doc.m_entries.size() - 1);
    return m_doc.m_entries[key].kind == JsonNode::Kind::String && m_doc.stringAt(key) == m_streamed->rootMember;
  }
  // The element just read goes to the reader; its entries and strings make room for the next.
  void handOnElement()
  {
    if (m_streamed->element) m_streamed->element(JsonNode(&m_doc, m_streamedArray + 1));
    m_doc.m_entries.resize(m_streamedArray + 1);
    m_doc.m_strings.resize(m_streamedStrings);
  }

  [[noreturn]] void fail(const char* what) const
  {
    throw JsonError("Invalid JSON at byte " + std::to_string(m_p - m_doc.m_text.data()) + ": " + what);
  }
  char next()
  {
    if (m_p == m_end) fail("unexpected end of text");
    return *m_p++;
  }
  void skipBlanks()
  {
    while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
  }
  uint32_t add(JsonNode::Kind kind, uint32_t count, uint64_t payload)
  {
    if (m_doc.m_entries.size() >= UINT32_MAX) fail("too many values");
    m_doc.m_entries.push_back({kind, count, payload});
    return uint32_t(m_doc.m_entries.size() - 1);
  }
  void close()
  {
    m_doc.m_entries[m_open.back()].payload = m_doc.m_entries.size();
    if (m_open.back() == m_streamedArray) m_streamedArray = kNone;
    m_open.pop_back();
  }
  void memberName()
  {
    if (m_p == m_end || *m_p != '"') fail("a member name expected");
    ++m_p;
    string();
    skipBlanks();
    if (next() != ':') fail("':' expected");
    skipBlanks();
  }
  void literal(const char* word, JsonNode::Kind kind, uint64_t payload)
  {
    const size_t n = std::strlen(word);
    if (size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0) fail("unknown word");
    m_p += n;
    add(kind, 0, payload);
  }

  // One value; an array or object is opened, and the caller's loop fills and closes it.
  void value()
  {
    for (;;) {
      if (m_p == m_end) fail("a value expected");
      const char c = *m_p;
      if (c == '{' || c == '[') {
        ++m_p;
        if (m_open.size() >= m_maxNesting) fail("nested too deeply");
        const bool object = c == '{';
        const bool streamed = !object && opensStreamedArray();
        m_open.push_back(add(object ? JsonNode::Kind::Object : JsonNode::Kind::Array, 0, 0));
        if (streamed) {
          m_streamedArray = m_open.back();
          m_streamedStrings = m_doc.m_strings.size();
          if (m_streamed->begin) m_streamed->begin();
        }
        skipBlanks();
        if (m_p != m_end && *m_p == (object ? '}' : ']')) {
          ++m_p;
          close();
          return;
        }
        if (object) memberName();
        continue; // the first member's or element's value
      }
      if (c == '"') {
        ++m_p;
        string();
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        number();
      } else if (c == 't') {
        literal("true", JsonNode::Kind::Boolean, 1);
      } else if (c == 'f') {
        literal("false", JsonNode::Kind::Boolean, 0);
      } else if (c == 'n') {
        literal("null", JsonNode::Kind::Null, 0);
      } else {
        fail("a value expected");
      }
      return;
    }
  }

  // After the opening quotation mark. Plain strings stay in the text; escapes and bytes that are
  // not UTF-8 are decoded into the document's string store.
  void string()
  {
    const char* start = m_p;
    for (;;) {
      skipPlainBytes();
      if (m_p == m_end) fail("unterminated string");
      const unsigned char c = static_cast<unsigned char>(*m_p);
      if (c == '"') {
        add(JsonNode::Kind::String, length(m_p - start), uint64_t(start - m_doc.m_text.data()));
        ++m_p;
        return;
      }
      if (c == '\\') break;
      if (c < 0x20) fail("control character in a string");
      if (c < 0x80) {
        ++m_p;
        continue;
      }
      size_t i = size_t(m_p - m_doc.m_text.data());
      const size_t before = i;
      if (decodeUtf8At(m_doc.m_text, i) == U'\uFFFD' && !isReplacementCharacter(before)) break;
      m_p = m_doc.m_text.data() + i;
    }
    decodedString(start);
  }

  // Skips eight bytes at a time up to the first one that ends the string, starts an escape, is
  // a control or is beyond ASCII.
  void skipPlainBytes()
  {
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    while (m_end - m_p >= 8) {
      uint64_t w;
      std::memcpy(&w, m_p, 8);
      const uint64_t quote = w ^ (ones * '"');
      const uint64_t slash = w ^ (ones * '\\');
      // A byte is flagged when it is zero after the xor (the quote or the backslash), below 0x20,
      // or has its high bit set.
      const uint64_t special = ((quote - ones) & ~quote) | ((slash - ones) & ~slash) | (w - ones * 0x20) | w;
      if (const uint64_t found = special & highs) {
        // The lowest flag is always a true one: step to that byte.
        static_assert(std::endian::native == std::endian::little);
        m_p += std::countr_zero(found) / 8;
        return;
      }
      m_p += 8;
    }
  }

  // Whether the bytes at i are a real U+FFFD rather than a byte decoded as one.
  bool isReplacementCharacter(size_t i) const { return m_doc.m_text.compare(i, 3, "\xEF\xBF\xBD") == 0; }

  void decodedString(const char* start)
  {
    std::string& store = m_doc.m_strings;
    const size_t offset = store.size();
    store.append(start, size_t(m_p - start));
    for (;;) {
      if (m_p == m_end) fail("unterminated string");
      const unsigned char c = static_cast<unsigned char>(*m_p);
      if (c == '"') {
        ++m_p;
        add(JsonNode::Kind::String, length(store.size() - offset), offset | JsonDocument::kDecoded);
        return;
      }
      if (c < 0x20) fail("control character in a string");
      if (c == '\\') {
        ++m_p;
        escape(store);
      } else if (c < 0x80) {
        store += char(c);
        ++m_p;
      } else {
        size_t i = size_t(m_p - m_doc.m_text.data());
        appendUtf8(store, decodeUtf8At(m_doc.m_text, i));
        m_p = m_doc.m_text.data() + i;
      }
    }
  }

  void escape(std::string& store)
  {
    const char c = next();
    switch (c) {
    case '"':
    case '\\':
    case '/':
      store += c;
      return;
    case 'b':
      store += '\b';
      return;
    case 'f':
      store += '\f';
      return;
    case 'n':
      store += '\n';
      return;
    case 'r':
      store += '\r';
      return;
    case 't':
      store += '\t';
      return;
    case 'u':
      break;
    default:
      fail("unknown escape in a string");
    }
    const char32_t unit = hexUnit();
    if (unit >= 0xD800 && unit <= 0xDBFF && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
      const char* pair = m_p;
      m_p += 2;
      const char32_t low = hexUnit();
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(store, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        return;
      }
      m_p = pair; // half a pair: the next escape stands on its own
    }
    // Half of a surrogate pair is no character: it reads as the replacement character.
    appendUtf8(store, (unit >= 0xD800 && unit <= 0xDFFF) ? U'\uFFFD' : unit);
  }

  char32_t hexUnit()
  {
    char32_t unit = 0;
    for (int k = 0; k < 4; ++k) {
      const int d = hexDigit(next());
      if (d < 0) fail("\\u needs four hex digits");
      unit = (unit << 4) | char32_t(d);
    }
    return unit;
  }

  uint32_t length(size_t n) const
  {
    if (n > UINT32_MAX) fail("string too long");
    return uint32_t(n);
  }

  void number()
  {
    const char* start = m_p;
    if (*m_p == '-') ++m_p;
    const auto digits = [&] {
      const char* from = m_p;
      while (m_p != m_end && *m_p >= '0' && *m_p <= '9') ++m_p;
      return m_p - from;
    };
    if (m_p != m_end && *m_p == '0')
      ++m_p;
    else if (digits() == 0)
      fail("digits expected");
    bool integral = true;
    if (m_p != m_end && *m_p == '.') {
      ++m_p;
      integral = false;
      if (digits() == 0) fail("digits expected after '.'");
    }
    if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
      ++m_p;
      integral = false;
      if (m_p != m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
      if (digits() == 0) fail("digits expected in the exponent");
    }
    if (integral) {
      if (*start == '-') {
        int64_t v = 0;
        const auto r = std::from_chars(start, m_p, v);
        if (r.ec == std::errc() && r.ptr == m_p) {
          add(JsonNode::Kind::Integer, 0, uint64_t(v));
          return;
        }
      } else {
        uint64_t v = 0;
        const auto r = std::from_chars(start, m_p, v);
        if (r.ec == std::errc() && r.ptr == m_p) {
          add(JsonNode::Kind::Unsigned, 0, v);
          return;
        }
      }
    }
    // Integers beyond 64 bits are read as floating point, as every JSON reader does.
    double d = 0.0;
    const auto r = std::from_chars(start, m_p, d);
    if (r.ec == std::errc::result_out_of_range) {
      if (!underflows(std::string_view(start, size_t(m_p - start)))) fail("number out of range");
      d = *start == '-' ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != m_p) {
      fail("malformed number");
    }
    add(JsonNode::Kind::Float, 0, std::bit_cast<uint64_t>(d));
  }
};

JsonDocument JsonDocument::parse(std::string text, int maxNesting)
{
  JsonDocument doc;
  doc.m_text = std::move(text);
  JsonParser(doc, std::clamp(maxNesting, 0, kMaxJsonNesting)).run();
  return doc;
}

JsonDocument JsonDocument::parse(std::string text, const JsonStreamedArray& streamed)
{
  JsonDocument doc;
  doc.m_text = std::move(text);
  JsonParser(doc, kMaxJsonNesting, &streamed).run();
  return doc;
}

JsonDocument JsonDocument::fromValue(const JsonValue& value)
{
  return parse(writeJsonText(value));
}

JsonValue parseJsonText(std::string_view text)
{
  return toJsonValue(JsonDocument::parse(text).root());
}

std::optional<JsonValue> parseJsonObject(std::string_view text)
{
  try {
    JsonValue root = parseJsonText(text);
    if (root.is_object()) return root;
  } catch (const JsonError&) {
  }
  return std::nullopt;
}

// ---- reading values --------------------------------------------------------------------------

bool JsonNode::boolean() const
{
  return isBoolean() && m_doc->m_entries[m_index].payload != 0;
}

double JsonNode::number() const
{
  const uint64_t bits = m_doc ? m_doc->m_entries[m_index].payload : 0;
  switch (kind()) {
  case Kind::Integer:
    return double(int64_t(bits));
  case Kind::Unsigned:
    return double(bits);
  case Kind::Float:
    return std::bit_cast<double>(bits);
  default:
    return 0.0;
  }
}

int64_t JsonNode::integer() const
{
  return isInteger() ? int64_t(m_doc->m_entries[m_index].payload) : 0;
}

uint64_t JsonNode::unsignedInteger() const
{
  return isInteger() ? m_doc->m_entries[m_index].payload : 0;
}

size_t JsonNode::size() const
{
  return (isArray() || isObject()) ? m_doc->m_entries[m_index].count : 0;
}

JsonNode JsonNode::find(std::string_view key) const
{
  JsonNode found;
  for (const JsonMember& m : members())
    if (sameKey(m.key, key)) found = m.value;
  return found;
}

JsonNode JsonNode::at(size_t i) const
{
  if (i >= size() || !isArray()) return {};
  for (JsonNode element : elements())
    if (i-- == 0) return element;
  return {};
}

JsonNode::Range<JsonNode::ElementIterator> JsonNode::elements() const
{
  const uint32_t n = isArray() ? m_doc->m_entries[m_index].count : 0;
  return {ElementIterator(m_doc, m_index + 1, n), ElementIterator(m_doc, 0, 0)};
}

JsonNode::Range<JsonNode::MemberIterator> JsonNode::members() const
{
  const uint32_t n = isObject() ? m_doc->m_entries[m_index].count : 0;
  return {MemberIterator(m_doc, m_index + 1, n), MemberIterator(m_doc, 0, 0)};
}

std::string JsonNode::text() const
{
  std::string out;
  JsonWriter(out).value(toJsonValue(*this));
  return out;
}

JsonValue toJsonValue(JsonNode node)
{
  const auto scalar = [](JsonNode n) -> JsonValue {
    switch (n.kind()) {
    case JsonNode::Kind::Boolean:
      return n.boolean();
    case JsonNode::Kind::Integer:
      return n.integer();
    case JsonNode::Kind::Unsigned:
      return n.unsignedInteger();
    case JsonNode::Kind::Float:
      return n.number();
    case JsonNode::Kind::String:
      return std::string(n.string());
    case JsonNode::Kind::Array:
      return JsonValue::array();
    case JsonNode::Kind::Object:
      return JsonValue::object();
    default:
      return nullptr;
    }
  };
  JsonValue root = scalar(node);
  // The containers being filled, each with its next member or element. A child is added to its
  // parent before it is filled, and the parent is not touched again until the child is done, so
  // the pointers stay valid.
  struct Frame {
    JsonValue* target;
    JsonNode::MemberIterator member;
    JsonNode::ElementIterator element;
    JsonNode::MemberIterator membersEnd;
    JsonNode::ElementIterator elementsEnd;
    // Where each name went, for objects too large to search: a repeated name keeps its first
    // place and takes the last value, as nlohmann-json's own parser does.
    std::unordered_map<std::string_view, size_t> places;
  };
  constexpr size_t kSearchedMembers = 16;
  std::vector<Frame> open;
  const auto push = [&](JsonValue* target, JsonNode n) {
    if (!n.isArray() && !n.isObject()) return;
    const auto m = n.members();
    const auto e = n.elements();
    open.push_back({target, m.begin(), e.begin(), m.end(), e.end(), {}});
    if (n.isObject()) target->get_ref<JsonValue::object_t&>().reserve(n.size());
    if (n.isArray()) target->get_ref<JsonValue::array_t&>().reserve(n.size());
  };
  push(&root, node);
  while (!open.empty()) {
    Frame& top = open.back();
    JsonValue* child = nullptr;
    JsonNode from;
    if (top.target->is_object()) {
      if (top.member == top.membersEnd) {
        open.pop_back();
        continue;
      }
      const JsonMember m = *top.member;
      ++top.member;
      // The object's storage was reserved for all its members, so it never moves while it is
      // filled and the names in `places` stay valid.
      JsonValue::object_t::Container& members = top.target->get_ref<JsonValue::object_t&>();
      size_t place = members.size();
      if (members.size() < kSearchedMembers) {
        for (size_t i = 0; i < members.size(); ++i)
          if (members[i].first == m.key) place = i;
      } else {
        if (top.places.empty())
          for (size_t i = 0; i < members.size(); ++i) top.places.emplace(members[i].first, i);
        if (const auto it = top.places.find(m.key); it != top.places.end()) place = it->second;
      }
      if (place == members.size()) {
        members.emplace_back(std::string(m.key), nullptr);
        if (!top.places.empty()) top.places.emplace(members.back().first, place);
      }
      child = &members[place].second;
      from = m.value;
    } else {
      if (top.element == top.elementsEnd) {
        open.pop_back();
        continue;
      }
      from = *top.element;
      ++top.element;
      auto& elements = top.target->get_ref<JsonValue::array_t&>();
      elements.emplace_back(nullptr);
      child = &elements.back();
    }
    *child = scalar(from);
    push(child, from); // may grow the stack: `top` is not used after this
  }
  return root;
}

// ---- streaming writer ------------------------------------------------------------------------

void JsonWriter::separate()
{
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (m_hasItems.empty()) return;
  if (m_hasItems.back()) m_out += ',';
  m_hasItems.back() = true;
}

void JsonWriter::beginObject()
{
  separate();
  m_out += '{';
  m_hasItems.push_back(false);
}

void JsonWriter::endObject()
{
  m_out += '}';
  m_hasItems.pop_back();
}

void JsonWriter::beginArray()
{
  separate();
  m_out += '[';
  m_hasItems.push_back(false);
}

void JsonWriter::endArray()
{
  m_out += ']';
  m_hasItems.pop_back();
}

void JsonWriter::key(std::string_view name)
{
  separate();
  appendQuoted(m_out, name);
  m_out += ':';
  m_afterKey = true;
}

void JsonWriter::string(std::string_view utf8)
{
  separate();
  appendQuoted(m_out, utf8);
}

void JsonWriter::number(double value)
{
  separate();
  appendNumber(m_out, value);
}

void JsonWriter::quotedNumber(double value, bool shortForm)
{
  separate();
  char text[kMaxGeneralNumberText + 2];
  text[0] = '"';
  size_t n = 1 + formatGeneralInto(text + 1, value, shortForm ? 15 : 17, !shortForm);
  text[n++] = '"';
  m_out.append(text, n);
}

void JsonWriter::integer(int64_t value)
{
  separate();
  m_out += std::to_string(value);
}

void JsonWriter::boolean(bool value)
{
  separate();
  m_out += value ? "true" : "false";
}

void JsonWriter::value(const JsonValue& value)
{
  separate();
  appendValue(m_out, value);
}

} // namespace skivora
