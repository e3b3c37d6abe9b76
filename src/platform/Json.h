#pragma once
// The program's JSON layer.
//
// Reading goes through our own single-pass parser into a JsonDocument: one flat array of entries
// over the text, with JsonNode as a cheap view of one value, so that a file of many shapes is
// read without a heap object per value. Outside input never drives recursion: the parser, the
// conversions and the writers keep their own stacks, and text nested deeper than
// kMaxJsonNesting is not JSON to the program. A stray byte that is not UTF-8, or a \u escape
// of half a surrogate pair, reads as U+FFFD rather than rejecting the whole text.
//
// JsonValue (nlohmann-json, keys in insertion order) is the value the program builds and edits;
// writing follows the program's own file conventions (see writeJsonText).
#include "platform/JsonFwd.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

class JsonError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Arrays and objects nested deeper than this are refused: no file of the program comes near it.
inline constexpr int kMaxJsonNesting = 256;

// One line of ASCII JSON: no blanks between tokens; inside strings '"', '/' and '\' are
// escaped with a backslash, \b \t \n \f \r stand for their controls, and every other UTF-16
// code unit below 32 or above 127 is written as \u and four upper-case hex digits (a character
// beyond the BMP as its surrogate pair). Floating-point numbers are written in the number form.
std::string writeJsonText(const JsonValue& value);

// The bytes of a JSON file as the program writes them: UTF-8 byte-order mark, writeJsonText,
// then CR LF.
std::string jsonFileBytes(const JsonValue& value);

// Parses JSON text; a leading UTF-8 byte-order mark and blanks around the value are allowed.
// Throws JsonError with a readable message on malformed input.
JsonValue parseJsonText(std::string_view text);
// The text's JSON object; none when the text does not parse or holds something else.
std::optional<JsonValue> parseJsonObject(std::string_view text);

// Escapes one string the way writeJsonText does, with the surrounding quotation marks.
std::string jsonQuote(std::string_view utf8);
// Escapes only what JSON requires, with the surrounding quotation marks: '"' and '\' with a
// backslash, the controls below 32 as \b \t \n \f \r or \u and four upper-case hex digits.
// Everything else stays as UTF-8 ('/' too); a byte that is not UTF-8 becomes U+FFFD, so the
// text is still JSON.
std::string jsonQuoteAsRequired(std::string_view utf8);

// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::u32string utf8ToCodePoints(std::string_view utf8);
std::string codePointsToUtf8(std::u32string_view text);

class JsonDocument;
struct JsonMember;

// The elements of the arrays the root object holds under one member name, handed on one at a
// time as they are read and not kept: a file of many shapes is read without its whole parsed
// form in memory. In the parsed document such an array stands empty.
struct JsonStreamedArray {
  std::string_view rootMember;
  std::function<void()> begin;           // an array of that name opens; its elements follow
  std::function<void(JsonNode)> element; // one element, readable during the call only
};

// Equal texts; cheaper than operator== for the short keys of objects (most differ in length or
// in the first letter, and no library call is made for those).
inline bool sameKey(std::string_view a, std::string_view b)
{
  return a.size() == b.size() && (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

// One value of a JsonDocument, valid while the document lives. A default node stands for a
// value that is not there: every query on it answers "no" or empty.
class JsonNode {
public:
  enum class Kind : uint8_t { Absent, Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

  JsonNode() = default;

  Kind kind() const;
  explicit operator bool() const { return m_doc != nullptr; }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBoolean() const { return kind() == Kind::Boolean; }
  bool isString() const { return kind() == Kind::String; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isObject() const { return kind() == Kind::Object; }
  // Integer: a number without fraction or exponent that fits 64 bits (Unsigned when not negative).
  bool isInteger() const { return kind() == Kind::Integer || kind() == Kind::Unsigned; }
  bool isNumber() const { return isInteger() || kind() == Kind::Float; }

  bool boolean() const;
  // The text of a string; empty for anything else.
  std::string_view string() const;
  // Any number as a double; 0 for anything else.
  double number() const;
  // An Integer or Unsigned number; 0 for anything else (an Unsigned above INT64_MAX wraps, as a
  // cast would: test with isUnsigned() first where that matters).
  int64_t integer() const;
  bool isUnsigned() const { return kind() == Kind::Unsigned; }
  uint64_t unsignedInteger() const;

  // Members of an object or elements of an array; 0 for anything else.
  size_t size() const;
  // The member of that name (the last one, should a name repeat); absent when there is none.
  JsonNode find(std::string_view key) const;
  // Element i of an array; absent when out of range.
  JsonNode at(size_t i) const;

  class ElementIterator;
  class MemberIterator;
  template <typename It> struct Range {
    It first, last;
    It begin() const { return first; }
    It end() const { return last; }
  };
  // The elements of an array in order; nothing for other kinds.
  Range<ElementIterator> elements() const;
  // The members of an object in order; nothing for other kinds.
  Range<MemberIterator> members() const;

  // The value written as writeJsonText writes it (a message may quote a bad value).
  std::string text() const;

private:
  friend class JsonDocument;
  friend class JsonParser;
  JsonNode(const JsonDocument* doc, uint32_t index) : m_doc(doc), m_index(index) {}
  const JsonDocument* m_doc = nullptr;
  uint32_t m_index = 0;
};

struct JsonMember {
  std::string_view key;
  JsonNode value;
};

// Parsed JSON text. The text is kept; strings without escapes are read where they stand in it.
class JsonDocument {
public:
  // Throws JsonError for malformed text or nesting deeper than kMaxJsonNesting. A leading UTF-8
  // byte-order mark and blanks around the value are allowed.
  static JsonDocument parse(std::string text) { return parse(std::move(text), kMaxJsonNesting); }
  // The same with a tighter nesting limit (text from outside the program).
  static JsonDocument parse(std::string text, int maxNesting);
  // The same, with the elements of one root member's arrays handed on as they are read. A text
  // refused part way through has handed on the elements before the fault.
  static JsonDocument parse(std::string text, const JsonStreamedArray& streamed);
  static JsonDocument parse(std::string_view text) { return parse(std::string(text)); }
  static JsonDocument parse(const char* text) { return parse(std::string(text)); }
  // The same value as a document (readers that take a JsonNode serve built values this way).
  static JsonDocument fromValue(const JsonValue& value);

  JsonNode root() const { return JsonNode(this, 0); }

  JsonDocument(JsonDocument&&) = default;
  JsonDocument& operator=(JsonDocument&&) = default;

private:
  friend class JsonNode;
  friend class JsonParser;
  JsonDocument() = default;

  // Strings live in the text (kInText) or in m_strings once decoded; containers know the index
  // just past their last entry, so that a reader skips a whole value in one step.
  struct Entry {
    JsonNode::Kind kind = JsonNode::Kind::Null;
    uint32_t count = 0;   // bytes of a string, members or elements of a container
    uint64_t payload = 0; // string offset, number bits, Boolean, or a container's end index
  };
  static constexpr uint64_t kDecoded = uint64_t(1) << 63;

  uint32_t after(uint32_t index) const
  {
    const Entry& e = m_entries[index];
    return (e.kind == JsonNode::Kind::Array || e.kind == JsonNode::Kind::Object) ? uint32_t(e.payload) : index + 1;
  }
  std::string_view stringAt(uint32_t index) const
  {
    const Entry& e = m_entries[index];
    const char* base = (e.payload & kDecoded) ? m_strings.data() : m_text.data();
    return {base + (e.payload & ~kDecoded), e.count};
  }

  std::string m_text;
  std::string m_strings;
  std::vector<Entry> m_entries;
};

class JsonNode::ElementIterator {
public:
  ElementIterator(const JsonDocument* doc, uint32_t index, uint32_t left) : m_doc(doc), m_index(index), m_left(left) {}
  JsonNode operator*() const { return JsonNode(m_doc, m_index); }
  ElementIterator& operator++()
  {
    m_index = m_doc->after(m_index);
    --m_left;
    return *this;
  }
  bool operator==(const ElementIterator& o) const { return m_left == o.m_left; }

private:
  const JsonDocument* m_doc;
  uint32_t m_index;
  uint32_t m_left;
};

class JsonNode::MemberIterator {
public:
  MemberIterator(const JsonDocument* doc, uint32_t index, uint32_t left) : m_doc(doc), m_index(index), m_left(left) {}
  JsonMember operator*() const { return {m_doc->stringAt(m_index), JsonNode(m_doc, m_index + 1)}; }
  MemberIterator& operator++()
  {
    m_index = m_doc->after(m_index + 1);
    --m_left;
    return *this;
  }
  bool operator==(const MemberIterator& o) const { return m_left == o.m_left; }

private:
  const JsonDocument* m_doc;
  uint32_t m_index;
  uint32_t m_left;
};

inline JsonNode::Kind JsonNode::kind() const
{
  return m_doc ? m_doc->m_entries[m_index].kind : Kind::Absent;
}

inline std::string_view JsonNode::string() const
{
  return isString() ? m_doc->stringAt(m_index) : std::string_view();
}

// The node's value as a JsonValue, built without recursion.
JsonValue toJsonValue(JsonNode node);

// Writes JSON as a stream of values, with the separators and escaping of writeJsonText: a
// document of many shapes is written without building a JsonValue of each.
class JsonWriter {
public:
  explicit JsonWriter(std::string& out) : m_out(out) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The name of the next object member.
  void key(std::string_view name);
  void string(std::string_view utf8);
  // The number form of formatNumber; a non-finite number as 0.0 (JSON has neither).
  void number(double value);
  // A number as a JSON string in the number form of formatNumber, or with `shortForm` in the
  // short number form of formatShortNumber.
  void quotedNumber(double value, bool shortForm = false);
  void integer(int64_t value);
  void boolean(bool value);
  // Any value, as writeJsonText writes it.
  void value(const JsonValue& value);

private:
  void separate();
  std::string& m_out;
  std::vector<bool> m_hasItems; // per open container
  bool m_afterKey = false;
};

} // namespace skivora
