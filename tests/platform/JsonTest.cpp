// The JSON writer's file conventions: insertion order, escaping of '/', controls and every
// non-ASCII UTF-16 unit, floats in the number form, BOM and CR LF around a file.
#include "platform/Json.h"

#include <gtest/gtest.h>

using namespace skivora;

TEST(JsonWriter, KeepsInsertionOrderAndWritesOneLine)
{
  JsonValue v = JsonValue::object();
  v["z"] = "1";
  v["a"] = JsonValue::array({1.0, double(0.3f)});
  v["m"] = true;
  v["n"] = 7;
  EXPECT_EQ(writeJsonText(v), R"({"z":"1","a":[1.0,0.30000001192092896],"m":true,"n":7})");
}

TEST(JsonWriter, EscapesEverythingOutsidePrintableAscii)
{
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

TEST(JsonWriter, FileBytesHaveBomAndCrLf)
{
  JsonValue v = JsonValue::object();
  v["k"] = "v";
  EXPECT_EQ(jsonFileBytes(v), "\xEF\xBB\xBF{\"k\":\"v\"}\r\n");
}

TEST(JsonWriter, RoundTripsThroughTheParser)
{
  JsonValue v = JsonValue::object();
  v["text"] = "Caf\xC3\xA9 / \xF0\x9F\x98\x80 \"x\"";
  v["num"] = -12.5;
  JsonValue back = parseJsonText(jsonFileBytes(v));
  EXPECT_EQ(back["text"], v["text"]);
  EXPECT_EQ(back["num"].get<double>(), -12.5);
  EXPECT_EQ(back.begin().key(), "text");
}

TEST(JsonParser, MalformedTextThrowsJsonError)
{
  for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "nul"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(parseJsonText(bad), JsonError);
  }
}
