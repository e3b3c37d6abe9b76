// The route table: its order and matching rules, the self-description, the unmatched-route and
// failure replies, and a changing route that fails part-way leaving the document as it was.
#include "McpTestSupport.h"
#include "automation/McpValues.h"
#include "document/UndoState.h"

#include <gtest/gtest.h>

namespace skivora {
namespace {

// Checks request handling on three levels: the route table on its own, whole requests sent through
// a test editor, and single routes handed straight to runMcpRoute. That last path lets a test
// supply its own failing or changing handler without adding it to the table. Replies are mostly
// compared as exact text, so key order and spacing count as part of the contract. Route positions
// are checked by number too, so inserting or moving a route means updating the indices in two
// tests.
constexpr const char* kSelfDescription =
    R"~({"name":"Skivora MCP","phase":1,"endpoints":["GET /paths","GET /intersections","POST /ruler",)~"
    R"~("GET /doc","GET /shapes/{id}","POST /shapes/line","POST /shapes/circle","POST /shapes/arc",)~"
    R"~("POST /shapes/bezier","PUT /shapes/{id}","POST /shapes/stitch_hole","POST /stitch/along_path",)~"
    R"~("POST /shapes/chamfer","POST /shapes/offset","POST /shapes/offset/smart","POST /shapes/smooth_chain",)~"
    R"~("POST /stitch/loop","POST /doc/new","POST /viewport/fit","POST /regularize","POST /fix_stitch_order",)~"
    R"~("GET /stitch_hosts","POST /thread","GET /threads","POST /resolve_shape","POST /split_at_intersection",)~"
    R"~("GET /lint","POST /mirror","POST /center_line","POST /distance_marking","DELETE /shapes/{id}",)~"
    R"~("DELETE /shapes (body:{ids:[...]} for bulk, no body = clear all)"]})~";

TEST(McpDispatch, TheRootIsTheSelfDescriptionByteForByte)
{
  test::McpEditor editor;
  const McpReply reply = editor.request("GET", "/");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, kSelfDescription);
  const JsonValue json = parseJsonText(reply.body);
  // The root itself is not among the listed endpoints, so this count and the table's 35 routes are
  // separate numbers.
  EXPECT_EQ(json["endpoints"].size(), 32u);
}

TEST(McpDispatch, TheTableHoldsThirtyFiveRoutesInOrder)
{
  const auto table = McpRouteTable();
  // Stops the test here on a wrong size, since the fixed subscripts below would otherwise read
  // past the end of a shorter table.
  ASSERT_EQ(table.size(), 35u);
  EXPECT_EQ(table[0].path, "/paths");
  EXPECT_EQ(table[2].path, "/ruler");
  EXPECT_EQ(table[7].method, "GET");
  EXPECT_EQ(table[7].match, McpPathMatch::ShapePrefixAndMore);
  EXPECT_EQ(table[12].method, "PUT");
  EXPECT_EQ(table[12].match, McpPathMatch::ShapePrefix);
  EXPECT_EQ(table[25].path, "/stitch_hosts");
  EXPECT_EQ(table[28].path, "/threads");
  EXPECT_EQ(table[32].method, "DELETE");
  EXPECT_EQ(table[34].path, "/");
}

TEST(McpDispatch, MatchingFollowsTheRules)
{
  // Pairs that differ in one detail show which rule decides. POST /SHAPES/LINE is compared as a
  // whole path and matches, while GET /SHAPES/7 depends on the prefix and does not. DELETE
  // /shapes/ falls between two routes: it is not the whole path /shapes, and nothing follows the
  // prefix.
  const struct {
    const char* method;
    const char* path;
    int route; // index into the table, -1 for none
  } cases[] = {
      {"GET", "/paths", 0},
      {"get", "/PATHS", 0}, // whole paths and methods ignore letter case
      {"GET", "/shapes/7", 7},
      {"GET", "/shapes/", -1},  // the prefix needs something after it
      {"GET", "/SHAPES/7", -1}, // the prefix counts letter case
      {"POST", "/SHAPES/LINE", 8},
      {"PUT", "/shapes/", 12}, // any length for PUT
      {"POST", "/shapes/offset/smart", 16},
      {"POST", "/shapes/offset", 20},
      {"DELETE", "/shapes", 32},
      {"DELETE", "/shapes/3", 33},
      {"DELETE", "/shapes/", -1},
      {"PATCH", "/paths", -1},
      {"HEAD", "/", -1},
      {"GET", "/", 34},
      {"GET", "/paths/", -1},
  };
  const auto table = McpRouteTable();
  for (const auto& c : cases) {
    const McpRoute* route = FindMcpRoute(c.method, c.path);
    // The subtraction needs FindMcpRoute to return a pointer into the same array that
    // McpRouteTable exposes; a copied route would give a meaningless index.
    const int index = route ? int(route - table.data()) : -1;
    EXPECT_EQ(index, c.route) << c.method << " " << c.path;
  }
}

TEST(McpDispatch, AnUnmatchedRouteIs404WithMethodAndPath)
{
  test::McpEditor editor;
  McpReply reply = editor.request("PATCH", "/paths");
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.body, R"({"error":"unknown endpoint","method":"PATCH","path":"/paths"})");
  // For "/" the character at index 1 is the terminating zero, so HEAD is sent; "/shapes/" is sent
  // with GET. A GET of "/" would succeed with the self-description.
  for (const char* path : {"/shapes/", "/"}) EXPECT_EQ(editor.request(path[1] ? "GET" : "HEAD", path).status, 404);

  // Only what JSON requires is escaped: the quotation mark, the backslash and the controls.
  const struct {
    const char* path;
    // The path as a JSON string with its surrounding quotes, spliced unchanged into the expected
    // reply.
    const char* written;
  } cases[] = {{"/a\"b\\c", R"("/a\"b\\c")"},
               {"/a\tb\x01", R"("/a\tb\u0001")"},
               {"/stitch/along_path", R"("/stitch/along_path")"},
               {"/\xC3\xA9", "\"/\xC3\xA9\""}};
  for (const auto& c : cases) {
    reply = editor.request("GET", c.path);
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body, std::string(R"({"error":"unknown endpoint","method":"GET","path":)") + c.written + "}");
    // Parsing the reply must give back the raw path, so the escaping loses nothing.
    EXPECT_EQ(parseJsonText(reply.body)["path"], c.path);
  }
}

TEST(McpDispatch, ShapeReaderAnswersInvalidIdAndServesAnyCase)
{
  test::McpEditor editor;
  EXPECT_EQ(editor.request("GET", "/shapes/abc").body, R"({"error":"invalid id"})");
  // A negative number is refused as an id, whereas 9 is well formed and merely absent, so that
  // reply names it.
  EXPECT_EQ(editor.request("GET", "/shapes/-3").body, R"({"error":"invalid id"})");
  EXPECT_EQ(editor.request("GET", "/shapes/9").body, R"({"error":"shape not found","id":9})");
  EXPECT_EQ(editor.request("get", "/PATHS").body, R"({"paths":[],"count":0})");
}

// A route that adds a shape and then fails, as a route whose second step throws.
std::string addThenFail(const McpContext& ctx, const McpRequest&)
{
  auto shape = ctx.edit.newShape();
  shape->drawLinePath({0, 0}, {5, 5});
  ctx.edit.addToDocument(std::move(shape));
  // The snapshot comes before the throw, so the failed run leaves both a new shape and a requested
  // undo step to take back.
  TakeUndoSnapshot(ctx.edit);
  // The quotes and backslashes make the 500 body parse only if the message is escaped.
  throw McpError("failed after \"adding\" C:\\shape");
}

// Adds two lines, starting at (0,0) and (0,1), and asks for a snapshot after each.
std::string addOne(const McpContext& ctx, const McpRequest&)
{
  for (int i = 0; i < 2; ++i) {
    auto shape = ctx.edit.newShape();
    shape->drawLinePath({0, float(i)}, {5, 5});
    ctx.edit.addToDocument(std::move(shape));
    TakeUndoSnapshot(ctx.edit);
  }
  return R"({"ok":true})";
}

std::string throwsSomethingElse(const McpContext&, const McpRequest&)
{
  // An int does not derive from std::exception, so a handler for that type alone would let it
  // through.
  throw 42;
}

TEST(McpDispatch, AChangingRouteThatFailsRestoresTheDocumentWithoutAnUndoStep)
{
  test::McpEditor editor;
  editor.add(test::makeLine({1, 1}, {9, 1}));
  TakeUndoSnapshot(editor.ctx);
  // Counted after the snapshot of the first line, so the baseline already includes that line.
  const size_t undoSteps = editor.state.undo.FUndoList.size();
  const JsonValue before = test::documentJson(editor.doc());

  const McpRoute failing{"POST", McpPathMatch::Whole, "/x", addThenFail, true};
  const McpReply reply = runMcpRoute(failing, editor.context(), {"POST", "/x", ""});
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(parseJsonText(reply.body)["error"], "failed after \"adding\" C:\\shape");
  EXPECT_EQ(test::documentJson(editor.doc()), before);
  EXPECT_EQ(editor.doc().count(), 1);
  EXPECT_EQ(editor.state.undo.FUndoList.size(), undoSteps);

  // Anything thrown is a 500 with a JSON body.
  const McpRoute odd{"POST", McpPathMatch::Whole, "/y", throwsSomethingElse, true};
  const McpReply other = runMcpRoute(odd, editor.context(), {"POST", "/y", ""});
  EXPECT_EQ(other.status, 500);
  EXPECT_TRUE(parseJsonText(other.body).contains("error"));

  // A route that succeeds is one undo step, however many snapshots its commands ask for.
  const McpRoute adding{"POST", McpPathMatch::Whole, "/z", addOne, true};
  EXPECT_EQ(runMcpRoute(adding, editor.context(), {"POST", "/z", ""}).status, 200);
  EXPECT_EQ(editor.doc().count(), 3);
  // One shape was there and two were added, with two snapshots requested, yet the history grows by
  // one.
  EXPECT_EQ(editor.state.undo.FUndoList.size(), undoSteps + 1);
}

} // namespace
} // namespace skivora
