// The JSON writer's file conventions: insertion order, escaping of '/', controls and every
// non-ASCII UTF-16 unit, floats in the number form, BOM and CR LF around a file.
#include "platform/Json.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace skivora;

TEST(JsonWriter, KeepsInsertionOrderAndWritesOneLine)
{
  JsonValue v = JsonValue::object();
  // Indexing by a new name appends the member, so "z" stays ahead of "a" in the text; a writer
  // that sorted its names would fail here.
  v["z"] = "1";
  // A whole double keeps its ".0", so 1.0 can't be mistaken for an integer like 7 below. 0.3f
  // widened to double needs 17 digits: 0.30000001192092896.
  v["a"] = JsonValue::array({1.0, double(0.3f)});
  v["m"] = true;
  v["n"] = 7;
  EXPECT_EQ(writeJsonText(v), R"({"z":"1","a":[1.0,0.30000001192092896],"m":true,"n":7})");
}

TEST(JsonWriter, EscapesEverythingOutsidePrintableAscii)
{
  // DEL (0x7F) goes out raw, though other controls get an escape. The emoji is U+1F600: less
  // 0x10000 that is 0xF600, whose upper ten bits give D800 + 3D = D83D and lower ten bits DC00 +
  // 200 = DE00.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a/b", R"("a\/b")"},
      {"q\"\\", R"("q\"\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x01\x1f", R"("\u0001\u001F")"},
      {"\x7f", "\"\x7f\""},
      {"\xC3\xA9", R"("\u00E9")"},               // é
      {"\xE6\x97\xA5", R"("\u65E5")"},           // 日
      {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"}, // emoji as a surrogate pair
      {"\xFF", R"("\uFFFD")"},                   // broken UTF-8 is replaced, not passed on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(jsonQuote(c.in), c.out);
  }
}

TEST(JsonWriter, QuotingAsRequiredEscapesOnlyWhatJsonNeeds)
{
  // Unlike jsonQuote, this form leaves '/' and valid non-ASCII alone. Quotes, backslashes and
  // controls below 0x20 are still escaped, because JSON forbids them raw in a string.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/paths", R"("/paths")"},
      {"q\"\\", R"("q\"\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x01\x1f", R"("\u0001\u001F")"},
      {"\x7f", "\"\x7f\""},
      {"\xC3\xA9\xE6\x97\xA5", "\"\xC3\xA9\xE6\x97\xA5\""}, // é日 as they are
      {"\xFF", "\"\xEF\xBF\xBD\""},                         // broken UTF-8 is replaced, not passed on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(jsonQuoteAsRequired(c.in), c.out);
    // Reading the quoted text back must give the input again. Only the broken byte differs, since
    // it was already replaced by the three bytes of U+FFFD when it was quoted.
    EXPECT_EQ(parseJsonText(jsonQuoteAsRequired(c.in)).get<std::string>(),
              std::string(c.in) == "\xFF" ? "\xEF\xBF\xBD" : c.in);
  }
}

TEST(JsonWriter, FileBytesHaveBomAndCrLf)
{
  JsonValue v = JsonValue::object();
  v["k"] = "v";
  // EF BB BF is the UTF-8 byte order mark. The line break comes once, after the closing brace, and
  // not between members.
  EXPECT_EQ(jsonFileBytes(v), "\xEF\xBB\xBF{\"k\":\"v\"}\r\n");
}

TEST(JsonWriter, RoundTripsThroughTheParser)
{
  JsonValue v = JsonValue::object();
  v["text"] = "Caf\xC3\xA9 / \xF0\x9F\x98\x80 \"x\"";
  v["num"] = -12.5;
  // The parser is given the whole file form, so it has to accept the leading BOM and the trailing
  // CR LF as well as the value.
  JsonValue back = parseJsonText(jsonFileBytes(v));
  EXPECT_EQ(back["text"], v["text"]);
  EXPECT_EQ(back["num"].get<double>(), -12.5);
  // Order survives reading too: "text" was added first and is still the first member.
  EXPECT_EQ(back.begin().key(), "text");
}

TEST(JsonParser, MalformedTextThrowsJsonError)
{
  // Empty text counts as malformed and does not read as null. The others break off inside an
  // object, a member, an array and a literal.
  for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "nul"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(parseJsonText(bad), JsonError);
  }
}

namespace {

std::string nestedArrays(int depth)
{
  // Depth 2 gives "[[]]": the innermost array is empty, so depth counts arrays and nothing else.
  return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

} // namespace

TEST(JsonParser, DeepNestingIsNotJsonInsteadOfACrash)
{
  // The limit is inclusive: exactly kMaxJsonNesting levels are read, and one more is refused.
  EXPECT_NO_THROW(parseJsonText(nestedArrays(kMaxJsonNesting)));
  EXPECT_THROW(parseJsonText(nestedArrays(kMaxJsonNesting + 1)), JsonError);
  // 100,000 levels once overflowed the stack.
  EXPECT_THROW(parseJsonText(nestedArrays(100000)), JsonError);
  // Nothing is closed here and the nesting starts inside an object member, so the reader must stop
  // on the way down without ever meeting a ']'.
  EXPECT_THROW(parseJsonText("{\"shapes\":[" + std::string(200000, '[')), JsonError);
}

TEST(JsonParser, BrokenUtf8AndHalfSurrogatesReadAsReplacementCharacter)
{
  // The first case splits its literals after \xFF because a following 'b' is a hex digit and would
  // be taken into the escape. A cut sequence gives one replacement per byte: E6 97 becomes two
  // U+FFFD, not one.
  struct Case {
    std::string json;
    std::string text;
  } cases[] = {
      {"\"a\xFF"
       "b\"",
       "a\xEF\xBF\xBD"
       "b"},
      {"\"\xC3\"", "\xEF\xBF\xBD"},                 // a sequence cut short
      {"\"\xE6\x97\"", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // each stray byte on its own
      {"\"\xC0\xAF\"", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // an overlong '/'
      {R"("\ud800")", "\xEF\xBF\xBD"},              // a high half alone
      {R"("x\ud800\u0041")", "x\xEF\xBF\xBD"
                             "A"},                          // a high half before a letter
      {R"("\udc00y")", "\xEF\xBF\xBDy"},                    // a low half alone
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},            // a whole pair stays one character
      {"\"\xEF\xBF\xBD\xC3\xA9\"", "\xEF\xBF\xBD\xC3\xA9"}, // real U+FFFD and é pass through
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The text sits in the middle of an object so that a reader which skips too many or too few
    // bytes after a replacement would lose the closing quote or the member "n".
    const JsonValue v = parseJsonText("{\"memo\":" + c.json + ",\"n\":1}");
    EXPECT_EQ(v["memo"].get<std::string>(), c.text);
    EXPECT_EQ(v["n"], 1); // the rest is read
  }
}

TEST(JsonParser, ValuesKeepTheirKinds)
{
  // The integers sit on the edges of the kinds: 18446744073709551615 is 2^64 - 1, the largest
  // unsigned 64-bit value, and one more no longer fits and becomes a Float. 1e-400 is too small
  // for a double and reads as zero.
  const JsonDocument doc =
      JsonDocument::parse(R"( {"i":-5,"u":18446744073709551615,"big":18446744073709551616,"f":0.5,"e":1E2,)"
                          R"("tiny":1e-400,"s":"a\/\"\\\n","t":true,"n":null,"a":[1,[2]],"o":{}} )");
  const JsonNode root = doc.root();
  EXPECT_EQ(root.find("i").kind(), JsonNode::Kind::Integer);
  EXPECT_EQ(root.find("i").integer(), -5);
  EXPECT_EQ(root.find("u").kind(), JsonNode::Kind::Unsigned);
  EXPECT_EQ(root.find("u").unsignedInteger(), 18446744073709551615u);
  EXPECT_EQ(root.find("big").kind(), JsonNode::Kind::Float);
  EXPECT_EQ(root.find("f").number(), 0.5);
  EXPECT_EQ(root.find("e").number(), 100.0);
  EXPECT_EQ(root.find("tiny").number(), 0.0);
  EXPECT_EQ(root.find("s").string(), "a/\"\\\n");
  EXPECT_TRUE(root.find("t").boolean());
  EXPECT_TRUE(root.find("n").isNull());
  EXPECT_EQ(root.find("a").size(), 2u);
  EXPECT_EQ(root.find("a").at(1).at(0).integer(), 2);
  EXPECT_TRUE(root.find("o").isObject());
  EXPECT_FALSE(root.find("missing"));
  // A failed find gives a node that tests false and can itself be searched, so a chain of finds
  // needs no check at each step.
  EXPECT_FALSE(root.find("missing").find("deeper"));
  EXPECT_EQ(root.size(), 11u);
  // Overflow is an error although underflow is not: 1e400 is refused while 1e-400 above reads as
  // 0. The list also holds a raw tab inside a string and a second value after the first.
  for (const char* bad : {"1e400", "-1e400", "01", "1.", ".5", "+1", "[1,]", "{\"a\" 1}", "\"\t\"", "\"\\x\"",
                          "\"\\u12\"", "tru", "[] []", "\"abc"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(JsonDocument::parse(bad), JsonError);
  }
}

TEST(JsonParser, RepeatedNamesKeepTheFirstPlaceAndTheLastValue)
{
  std::string many = "{";
  for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // The loop leaves a trailing comma, so these two repeats follow k39. The text then names 42
  // members, of which 40 are distinct.
  many += "\"k3\":\"again\",\"k30\":\"again\"}";
  for (const std::string& text : {std::string(R"({"a":1,"b":2,"a":{"c":3}})"), many}) {
    SCOPED_TRACE(text);
    const JsonValue v = parseJsonText(text);
    // The first name tells the two texts apart, and the branch below picks the matching
    // expectations.
    const std::string first = v.begin().key();
    EXPECT_TRUE(first == "a" || first == "k0");
    if (first == "a") {
      EXPECT_EQ(v.size(), 2u);
      EXPECT_EQ(v["a"]["c"], 3);
    } else {
      EXPECT_EQ(v.size(), 40u);
      EXPECT_EQ(v["k3"], "again");
      EXPECT_EQ(v["k30"], "again");
      // "k3" took its value from the end of the text but keeps its old place, fourth from the
      // front.
      EXPECT_EQ(std::next(v.begin(), 3).key(), "k3");
    }
  }
}

TEST(JsonWriter, NestedValuesAreWrittenWithoutRecursion)
{
  // Deeper than any stack would take by recursion in an optimised build.
  JsonValue root = JsonValue::array();
  // Points at the innermost array so far. Each array gets one element and its parent is not
  // touched again, so the pointer stays valid as the nesting grows.
  JsonValue* inner = &root;
  for (int i = 0; i < 200000; ++i) {
    inner->push_back(JsonValue::array());
    inner = &inner->back();
  }
  inner->push_back(1);
  const std::string text = writeJsonText(root);
  // The root and the 200,000 arrays in it give 200,001 pairs of brackets, and the single digit
  // makes 400,003 characters.
  EXPECT_EQ(text.size(), 2u * 200001u + 1u);
  // The last '[' is at index 200000 and the digit at 200001, so six characters from 199998 show
  // three openings, the 1 and two closings.
  EXPECT_EQ(text.substr(199998, 6), "[[[1]]");
  // The shape of nesting the reader takes comes back whole.
  const std::string limit = nestedArrays(kMaxJsonNesting);
  EXPECT_EQ(writeJsonText(parseJsonText(limit)), limit);
}

TEST(JsonWriter, StreamWritesWhatTheValueWriterWrites)
{
  JsonValue v = JsonValue::object();
  v["z"] = "1/2";
  // JSON has no NaN, and both writers put 0.0 in its place.
  v["a"] = JsonValue::array({1.0, double(0.3f), std::nan("")});
  v["o"] = JsonValue{{"x", -3}, {"y", true}};
  std::string streamed;
  JsonWriter w(streamed);
  // Commas and colons come from the writer itself; the caller only gives each key before its value
  // and closes what it opened.
  w.beginObject();
  w.key("z");
  w.string("1/2");
  w.key("a");
  w.beginArray();
  w.number(1.0);
  w.number(double(0.3f));
  w.number(std::nan(""));
  w.endArray();
  w.key("o");
  // A finished value tree can be put in the middle of a streamed document.
  w.value(v["o"]);
  w.endObject();
  // Comparing the two outputs alone would miss a mistake common to both, so the exact text is
  // checked as well.
  EXPECT_EQ(streamed, writeJsonText(v));
  EXPECT_EQ(streamed, R"({"z":"1\/2","a":[1.0,0.30000001192092896,0.0],"o":{"x":-3,"y":true}})");
}

namespace {

// A parse with the root's "shapes" arrays streamed: each element as written, "|" before each
// array, and the rest of the document as written.
struct StreamedParse {
  std::string handedOn;
  std::string rest;
};

// An error in the text leaves here as the JsonError of the parse, and what was collected so far is
// dropped.
StreamedParse parseStreamed(const std::string& text)
{
  StreamedParse out;
  // The first callback runs once at the start of each matching array, even an empty one, and the
  // second once per element.
  const JsonStreamedArray shapes{"shapes", [&] { out.handedOn += "|"; },
                                 [&](JsonNode el) { out.handedOn += el.text() + ";"; }};
  out.rest = JsonDocument::parse(text, shapes).root().text();
  return out;
}

} // namespace

TEST(JsonStreamedParse, ElementsOfTheRootMemberAreHandedOnAndTheArrayStandsEmpty)
{
  // Names match by exact case, so "Shapes" stays in the document. Where "shapes" is repeated, the
  // rest follows the rule for repeated names: first place, last value, which is why "no" stands
  // ahead of "Shapes".
  struct Case {
    const char* text;
    const char* handedOn;
    const char* rest;
  } cases[] = {
      {R"({"a":1,"shapes":[{"k":"v\u00e9\/","n":[1,2]},"s\n",3.5,null,[],{}],"b":[2]})",
       R"(|{"k":"v\u00E9\/","n":[1,2]};"s\n";3.5;null;[];{};)", R"({"a":1,"shapes":[],"b":[2]})"},
      // every array of that name, none deeper down, none of another name, none in a root array
      {R"({"shapes":[1],"x":{"shapes":[2]},"shapes":[3,4]})", "|1;|3;4;", R"({"shapes":[],"x":{"shapes":[2]}})"},
      {R"({"shapes":[],"Shapes":[1],"shapes":"no"})", "|", R"({"shapes":"no","Shapes":[1]})"},
      {R"([{"shapes":[1]}])", "", R"([{"shapes":[1]}])"},
      {R"("shapes")", "", R"("shapes")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const StreamedParse p = parseStreamed(c.text);
    EXPECT_EQ(p.handedOn, c.handedOn);
    EXPECT_EQ(p.rest, c.rest);
  }
}

TEST(JsonStreamedParse, DecodedStringsOfEachElementReadWhole)
{
  // Escaped strings are decoded into the document's store, which each element uses afresh.
  std::string text = R"({"shapes":[)";
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    const std::string s = "\\u00e9" + std::to_string(i) + "\\n\\\"";
    text += std::string(i ? "," : "") + R"({"t":")" + s + R"(","u":"plain)" + std::to_string(i) + R"("})";
    expected += "\xC3\xA9" + std::to_string(i) + "\n\"/plain" + std::to_string(i) + ";";
  }
  text += R"(],"memo":"\u00e9nd"})";
  std::string got;
  // The callback for the start of an array may be left empty. Strings are copied out during the
  // call, because the next element reuses the store they were decoded into.
  const JsonStreamedArray shapes{"shapes", {}, [&](JsonNode el) {
                                   got += std::string(el.find("t").string()) + "/" +
                                          std::string(el.find("u").string()) + ";";
                                 }};
  const JsonDocument doc = JsonDocument::parse(text, shapes);
  EXPECT_EQ(got, expected);
  // A string decoded after the streamed array must be intact in the finished document.
  EXPECT_EQ(doc.root().find("memo").string(), "\xC3\xA9nd");
  EXPECT_EQ(doc.root().find("shapes").size(), 0u);
}

TEST(JsonStreamedParse, RefusesWhatTheWholeParseRefusesWithTheSameMessage)
{
  // Inside the root object and the array these levels go two past the limit. "deepest" has two
  // fewer, so it lands exactly on it.
  const std::string deep = std::string(kMaxJsonNesting, '[') + std::string(kMaxJsonNesting, ']');
  const std::string deepest = std::string(kMaxJsonNesting - 2, '[') + std::string(kMaxJsonNesting - 2, ']');
  const std::vector<std::string> texts = {
      R"({"shapes":[1,2)",
      R"({"shapes":[1,2],)",
      R"({"shapes":[{"a":1},{"a":}]})",
      R"({"shapes":[1 2]})",
      R"({"shapes":[1],"b":tru})",
      R"({"shapes":[1]} x)",
      R"({"shapes":["a)" + std::string("\x01") + R"("]})",
      R"({"shapes":[)" + deep + "]}",
      R"({"shapes":[1],"b":)" + deep + "}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    // An empty message means nothing was thrown, so the check on "whole" also proves that each
    // text is refused by the plain parse.
    std::string whole, streamed;
    try {
      JsonDocument::parse(text);
    } catch (const JsonError& e) {
      whole = e.what();
    }
    try {
      parseStreamed(text);
    } catch (const JsonError& e) {
      streamed = e.what();
    }
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(streamed, whole);
  }
  // The deepest element the limit allows is read, streamed or not.
  EXPECT_EQ(parseStreamed(R"({"shapes":[)" + deepest + "]}").handedOn, "|" + deepest + ";");
}
