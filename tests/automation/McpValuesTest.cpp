// Reading requests: ids from paths, bodies that are JSON objects (not nested too deeply), typed
// values that fail as 500 rather than being cut or stored out of range, and the palette entry
// and layer a body names.
#include "automation/McpValues.h"

#include "McpTestSupport.h"
#include "document/LayerState.h"

#include <gtest/gtest.h>

namespace skivora {
namespace {

TEST(McpIdFromPath, ReadsDecimalAndHexadecimalAfterTheLastSlash)
{
  const struct {
    const char* path;
    int32_t id;
  } cases[] = {
      {"/shapes/12", 12},
      {"/shapes/$1F", 31},
      {"/shapes/0x1F", 31},
      {"/shapes/0X1f", 31},
      {"/shapes/-5", -5},
      {"/shapes/+7", 7},
      {"42", 42},
      {"/shapes/abc", -1},
      {"/shapes/", -1},
      {"/shapes/1.5", -1},
      {"/shapes/4294967296", -1},
      {"/shapes/2147483647", 2147483647},
      {"/shapes/2147483648", -1},
      {"/shapes/ 3", -1},
      {"/shapes/$", -1},
      {"/a/b/9", 9},
  };
  for (const auto& c : cases) EXPECT_EQ(McpIdFromPath(c.path), c.id) << c.path;
}

TEST(McpBody, OnlyAJsonObjectIsABody)
{
  for (const char* bad : {"", "   ", "[1,2]", "3", "\"x\"", "{", "{\"a\":}", "null", "{} {}"})
    EXPECT_FALSE(McpBody::parse(bad)) << bad;
  ASSERT_TRUE(McpBody::parse(R"({"a":1})"));
  EXPECT_TRUE(McpBody::parse(R"({"a":1})")->has("a"));
}

TEST(McpBody, NestingDeeperThan64LevelsIsNoBody)
{
  auto nested = [](int depth) {
    std::string text = "{\"a\":";
    for (int i = 1; i < depth; ++i) text += "[";
    text += "0";
    for (int i = 1; i < depth; ++i) text += "]";
    return text + "}";
  };
  EXPECT_TRUE(McpBody::parse(nested(64)));
  EXPECT_FALSE(McpBody::parse(nested(65)));
  EXPECT_FALSE(McpBody::parse(std::string(10000, '[') + std::string(10000, ']')));
  EXPECT_FALSE(McpBody::parse("{\"a\":" + std::string(10000, '[')));
}

TEST(McpBody, ValuesOfTheWrongTypeOrOutOfRangeFailTheRequest)
{
  const auto body =
      McpBody::parse(R"({"n":12.7,"i":3,"big":4294967296,"frac":3.5,"exp":1e2,"s":"5","huge":1e39,"neg":-2147483648})");
  ASSERT_TRUE(body);
  EXPECT_FLOAT_EQ(body->floatValue("n"), 12.7f);
  EXPECT_EQ(body->integer("i"), 3);
  EXPECT_EQ(body->integer("neg"), INT32_MIN);
  EXPECT_THROW(body->integer("big"), McpError);     // beyond 32 bits: never cut
  EXPECT_THROW(body->integer("frac"), McpError);    // a count with a fraction
  EXPECT_THROW(body->integer("exp"), McpError);     // ... or an exponent
  EXPECT_THROW(body->number("s"), McpError);        // a number given as a string
  EXPECT_THROW(body->floatValue("huge"), McpError); // overflows a float
  EXPECT_THROW(body->number("missing"), McpError);
  EXPECT_DOUBLE_EQ(body->number("huge"), 1e39); // a double holds it; a coordinate may not
}

TEST(McpBody, PaletteIndexFallsBackToTheSelectedEntry)
{
  test::McpEditor editor;
  editor.palette.SelectPalette(editor.palette[5]);
  const McpContext ctx = editor.context();
  const struct {
    const char* body;
    int index;
  } cases[] = {{R"({"paletteIdx":3})", 2},   {R"({"paletteIdx":0})", 5},   {R"({"paletteIdx":41})", 5},
               {R"({"paletteIdx":"3"})", 5}, {R"({"paletteIdx":40})", 39}, {R"({})", 5},
               {R"({"paletteIdx":1e40})", 5}};
  for (const auto& c : cases) {
    const auto body = McpBody::parse(c.body);
    EXPECT_EQ(McpPaletteFromBody(ctx, &*body), c.index) << c.body;
  }
  EXPECT_EQ(McpPaletteFromBody(ctx, nullptr), 5);
}

TEST(McpBody, ALayerThatDoesNotExistIsTheActiveLayer)
{
  test::McpEditor editor;
  editor.doc().addLayer(4, "second", true);
  const int32_t active = editor.state.layers.FActiveLayer;
  const struct {
    const char* body;
    int32_t layer;
  } cases[] = {{R"({"layerId":4})", 4},
               {R"({"layerId":99})", active}, // would hide the shape on no layer
               {R"({"layerId":"4"})", active},
               {R"({"layerId":4.5})", active},
               {R"({})", active}};
  for (const auto& c : cases) {
    const auto body = McpBody::parse(c.body);
    EXPECT_EQ(McpLayerFromBody(&*body, editor.doc(), active), c.layer) << c.body;
  }
}

TEST(McpErrorReply, AMessageWithQuotesAndBackslashesStaysJson)
{
  const std::string reply = McpErrorReply("bad \"value\" at C:\\x\n");
  EXPECT_EQ(parseJsonText(reply)["error"], "bad \"value\" at C:\\x\n");
  // The solidus needs no escape.
  EXPECT_EQ(McpErrorReply("the body must be application/json"), R"({"error":"the body must be application/json"})");
}

} // namespace
} // namespace skivora
