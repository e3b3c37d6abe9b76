// Adding, changing and deleting shapes over real HTTP: the shapes the routes make (circle, arc
// from radians, Bézier), consecutive ids, changes by kind and trigger key, deletion by id, by a
// list and of everything; and what is refused changing nothing: a bad point count, a body that
// is not JSON, radii not above zero, values of the wrong type.
#include "McpTestSupport.h"
#include "document/LayerState.h"
#include "document/UndoState.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace skivora {
namespace {

// Drives the shape routes through a loopback HTTP server and compares both the reply and the
// editor behind it. send builds a request, the server hands it to mcpDispatch with the fixture's
// editor context, and the test then looks at the same editor through shape, the document count and
// undoSteps. Replies are often compared as whole strings, so key order and number format are part
// of what is held fast. Every test gets a fresh fixture, which is why ids can be written as
// literals starting at 1.
class ShapeRoutes : public ::testing::Test {
protected:
  test::McpEditor editor;
  // Declared after editor because the handler reaches it through this: members are destroyed in
  // reverse order, so the server goes away while the editor still exists.
  test::LoopbackInterface mcp{[this](const McpRequest& r) { return mcpDispatch(editor.context(), r); }};

  struct Reply {
    // Stays -1 when no response arrived, a value no HTTP status has, so a failed connection cannot
    // pass for an answer.
    int status = -1;
    std::string body;
    // Parses the body anew on each call; keep the result when several fields are needed.
    JsonValue json() const { return parseJsonText(body); }
  };
  // Fills in a raw request instead of using the client's per-method calls, so the same helper can
  // send PATCH, HEAD or a DELETE with or without a body.
  Reply send(const std::string& method, const std::string& path, const std::string& body = {})
  {
    httplib::Client cli("127.0.0.1", mcp.server.port());
    httplib::Request req;
    req.method = method;
    req.path = path;
    req.body = body;
    // Without a body no content type is sent either, so a bare DELETE arrives as a client with
    // nothing to say would send it.
    if (!body.empty()) req.set_header("Content-Type", "application/json");
    const auto res = cli.send(req);
    return res ? Reply{res->status, res->body} : Reply{};
  }
  // Searches the live document by id and returns null when there is none. The pointer belongs to
  // the document, so it must not be used after its shape is deleted.
  TSK_Path* shape(int32_t id)
  {
    for (TSK_Path* s : editor.doc())
      if (s->ID() == id) return s;
    return nullptr;
  }
  // Counts the stored snapshots. An equal count before and after a request shows that the request
  // took no step.
  size_t undoSteps() const { return editor.state.undo.FUndoList.size(); }
};

TEST_F(ShapeRoutes, TheProtocolOverHttp)
{
  Reply reply = send("PATCH", "/paths");
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.body, R"({"error":"unknown endpoint","method":"PATCH","path":"/paths"})");
  // Nothing follows the slash, so this is an unknown endpoint for GET, while "abc" below gets as
  // far as the id check. PUT treats the same empty id differently, see the PUT test.
  EXPECT_EQ(send("GET", "/shapes/").status, 404);
  EXPECT_EQ(send("HEAD", "/").status, 404);
  EXPECT_EQ(send("GET", "/shapes/abc").body, R"({"error":"invalid id"})");
  // Paths are matched without regard to case, and an empty drawing still answers with an array and
  // a count.
  EXPECT_EQ(send("GET", "/PATHS").body, R"({"paths":[],"count":0})");
  // %22 is a double quote. The reply echoes the decoded path, so it parses as JSON only if the
  // quote is escaped again on the way out.
  reply = send("GET", "/a%22b");
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.json()["path"], "/a\"b");
  reply = send("GET", "/");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json()["name"], "Skivora MCP");
}

TEST_F(ShapeRoutes, ACircleIsAnEllipseFromItsLeftPointOnTheActiveLayerWithTheSelectedEntry)
{
  editor.palette.SelectPalette(editor.palette[4]);
  const Reply reply = send("POST", "/shapes/circle", R"({"cx":10,"cy":10,"r":5})");
  ASSERT_EQ(reply.status, 200);
  const int32_t id = reply.json()["id"];
  EXPECT_EQ(reply.body, R"({"ok":true,"id":)" + std::to_string(id) + "}");
  const TSK_Path* circle = shape(id);
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->FShapeType, TShapeKind::Ellipse);
  // The size is the diameter: r 5 gives 2 * 5 = 10 both ways.
  EXPECT_EQ(circle->FWidth, 10.0f);
  EXPECT_EQ(circle->FHeight, 10.0f);
  // The outline starts at (cx - r, cy) = (10 - 5, 10) and, being closed, ends at the same point.
  EXPECT_EQ(circle->FStartPt, TPointF(5, 10));
  EXPECT_EQ(circle->FEndPt, TPointF(5, 10));
  EXPECT_EQ(circle->FLayerID, editor.state.layers.FActiveLayer);
  // The stored index counts from 0 like the palette itself; the paletteIdx of requests and replies
  // is one higher.
  EXPECT_EQ(circle->FPalletIndex, 4);
  EXPECT_EQ(circle->FColor, editor.palette[4].GetColor());
}

// Angles come in as radians and the sweep is stored in degrees. With r 10, angle 0 gives (10, 0)
// and 1.5707963 gives (0, 10), so the sweep is 90; with the angles swapped it is -90, not 270,
// because the sign follows end minus start.
TEST_F(ShapeRoutes, ArcsTakeRadiansAndTheirSweepFollowsTheAngles)
{
  const struct {
    const char* body;
    TPointF start, end;
    float sweep;
  } cases[] = {{R"({"cx":0,"cy":0,"r":10,"startAngle":0,"endAngle":1.5707963})", {10, 0}, {0, 10}, 90.0f},
               {R"({"cx":0,"cy":0,"r":10,"startAngle":1.5707963,"endAngle":0})", {0, 10}, {10, 0}, -90.0f}};
  for (const auto& c : cases) {
    const Reply reply = send("POST", "/shapes/arc", c.body);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const TSK_Path* arc = shape(reply.json()["id"]);
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->FShapeType, TShapeKind::Arc);
    // The end points come from sines and cosines of a rounded angle, so they are compared with a
    // tolerance.
    EXPECT_NEAR(arc->FStartPt.x, c.start.x, 1e-5);
    EXPECT_NEAR(arc->FStartPt.y, c.start.y, 1e-5);
    EXPECT_NEAR(arc->FEndPt.x, c.end.x, 1e-5);
    EXPECT_NEAR(arc->FEndPt.y, c.end.y, 1e-5);
    EXPECT_NEAR(arc->FSweepAngle, c.sweep, 1e-4);
  }
}

TEST_F(ShapeRoutes, LinesGetConsecutiveIdsAndABezierOfThreePointsConsumesNone)
{
  const int32_t first = send("POST", "/shapes/line", R"({"x1":0,"y1":0,"x2":10,"y2":0})").json()["id"];
  // Sent between two lines on purpose: if the refusal took an id, second would be first + 2.
  const Reply three = send("POST", "/shapes/bezier", R"({"points":[{"x":0,"y":0},{"x":1,"y":1},{"x":2,"y":0}]})");
  EXPECT_EQ(three.body, R"({"error":"points must have exactly 4 elements [P0,C1,C2,P1]"})");
  const int32_t second = send("POST", "/shapes/line", R"({"x1":0,"y1":5,"x2":10,"y2":5})").json()["id"];
  EXPECT_EQ(second, first + 1);
  const Reply bezier =
      send("POST", "/shapes/bezier", R"({"points":[{"x":0,"y":0},{"x":1,"y":2},{"x":3,"y":2},{"x":4,"y":0}]})");
  EXPECT_EQ(bezier.json()["id"], second + 1);
  // The points are ordered P0, C1, C2, P1, so the third one, (3, 2), has to land in the second
  // control point.
  EXPECT_EQ(shape(second + 1)->FBezierCp2, TPointF(3, 2));
  EXPECT_EQ(editor.doc().count(), 3);
}

// Two kinds of refusal are told apart. A coordinate that is absent, of the wrong type or too big
// for a float (1e39, where a float ends near 3.4e38) gives status 500. A body that is no JSON
// object, or a radius not above zero, gives status 200 with an error text.
TEST_F(ShapeRoutes, BadValuesFailWithStatus500AndChangeNothing)
{
  const size_t steps = undoSteps();
  const struct {
    const char* path;
    const char* body;
    int status;
    const char* reply; // null: only the status is checked
  } cases[] = {
      {"/shapes/line", R"({"x1":0,"y1":0,"x2":10})", 500, nullptr},
      {"/shapes/line", R"({"x1":0,"y1":0,"x2":10,"y2":"5"})", 500, nullptr},
      {"/shapes/line", R"({"x1":0,"y1":0,"x2":1e39,"y2":5})", 500, nullptr},
      {"/shapes/line", "[1,2]", 200, R"({"error":"invalid JSON body"})"},
      {"/shapes/circle", R"({"cx":1,"cy":1,"r":0})", 200, R"({"error":"r out of range"})"},
      {"/shapes/circle", R"({"cx":1,"cy":1,"r":-3})", 200, R"({"error":"r out of range"})"},
      {"/shapes/arc", R"({"cx":0,"cy":0,"r":0,"startAngle":0,"endAngle":1})", 200, R"({"error":"r out of range"})"},
      {"/shapes/bezier", R"({"points":{"x":1}})", 500, nullptr},
      {"/shapes/bezier", R"({"points":[{"x":0,"y":0},{"x":1,"y":2},{"x":3},{"x":4,"y":0}]})", 500, nullptr},
  };
  for (const auto& c : cases) {
    const Reply reply = send("POST", c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.path << " " << c.body;
    if (c.reply) {
      EXPECT_EQ(reply.body, c.reply) << c.body;
    }
    // Holds for both kinds of refusal, so a client can look for the error key whatever the status
    // is.
    EXPECT_TRUE(reply.json().contains("error")) << c.body;
  }
  EXPECT_EQ(editor.doc().count(), 0);
  EXPECT_EQ(undoSteps(), steps);
  // No id was consumed either.
  const int32_t id = send("POST", "/shapes/line", R"({"x1":0,"y1":0,"x2":10,"y2":5})").json()["id"];
  EXPECT_EQ(id, 1);
}

TEST_F(ShapeRoutes, PutChangesByKindAndTriggerKey)
{
  const int32_t line = send("POST", "/shapes/line", R"({"x1":0,"y1":0,"x2":10,"y2":0})").json()["id"];
  const int32_t circle = send("POST", "/shapes/circle", R"({"cx":0,"cy":0,"r":5})").json()["id"];
  const std::string linePath = "/shapes/" + std::to_string(line);

  // Only the palette entry: colour, thickness and dash follow; the geometry stays.
  EXPECT_EQ(send("PUT", linePath, R"({"paletteIdx":3})").body, R"({"ok":true,"id":)" + std::to_string(line) + "}");
  // paletteIdx counts from 1 in the request and from 0 in the shape: 3 is stored as 2.
  EXPECT_EQ(shape(line)->FPalletIndex, 2);
  EXPECT_EQ(shape(line)->FThickness, editor.palette[2].FThickness);
  EXPECT_EQ(shape(line)->FEndPt, TPointF(10, 0));
  // Another kind's key: nothing changes, yet the request is answered and one undo step taken.
  const size_t steps = undoSteps();
  EXPECT_EQ(send("PUT", linePath, R"({"cx":4})").json()["ok"], true);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_EQ(send("PUT", linePath, R"({"x1":1,"y1":1,"x2":2,"y2":2})").json()["ok"], true);
  EXPECT_EQ(shape(line)->FEndPt, TPointF(2, 2));

  const std::string circlePath = "/shapes/" + std::to_string(circle);
  EXPECT_EQ(send("PUT", circlePath, R"({"cx":1,"cy":1,"rx":4,"ry":2})").json()["ok"], true);
  // Radii are doubled into sizes: rx 4 gives width 8 and ry 2 gives height 4.
  EXPECT_EQ(shape(circle)->FWidth, 8.0f);
  EXPECT_EQ(shape(circle)->FHeight, 4.0f);
  // An ellipse needs rx and ry together; with ry left out, r decides and 2 * 3 = 6 is the new
  // width.
  EXPECT_EQ(send("PUT", circlePath, R"({"cx":1,"cy":1,"rx":4,"r":3})").json()["ok"], true); // rx alone: r
  EXPECT_EQ(shape(circle)->FWidth, 6.0f);
  // Neither a full pair of radii nor r is given, so there is nothing to size the circle by.
  EXPECT_EQ(send("PUT", circlePath, R"({"cx":1,"cy":1,"rx":4})").status, 500);

  EXPECT_EQ(send("PUT", "/shapes/", "{}").body, R"({"error":"invalid id in path"})");
  EXPECT_EQ(send("PUT", "/shapes/abc", "{}").body, R"({"error":"invalid id in path"})");
  EXPECT_EQ(send("PUT", "/shapes/77", "{}").body, R"({"ok":false,"error":"shape not found","id":77})");
}

TEST_F(ShapeRoutes, ABezierPutWithABadPointCountChangesNothingNotEvenThePalette)
{
  const int32_t id =
      send("POST", "/shapes/bezier", R"({"points":[{"x":0,"y":0},{"x":1,"y":2},{"x":3,"y":2},{"x":4,"y":0}]})")
          .json()["id"];
  const JsonValue before = test::documentJson(editor.doc());
  const size_t steps = undoSteps();
  // paletteIdx 5 is fine by itself, so if the palette were applied before the points are counted,
  // the comparison with before would show it.
  const Reply reply = send("PUT", "/shapes/" + std::to_string(id), R"({"paletteIdx":5,"points":[{"x":0,"y":0}]})");
  EXPECT_EQ(reply.body, R"({"error":"bezier requires points:[P0,C1,C2,P1]"})");
  EXPECT_EQ(test::documentJson(editor.doc()), before);
  EXPECT_EQ(undoSteps(), steps);
}

TEST_F(ShapeRoutes, DeletingOneAListOrEverything)
{
  // Makes ids 1 to 4. The doubled braces are fmt's way of writing a literal brace.
  for (int i = 0; i < 4; ++i) send("POST", "/shapes/line", fmt::format(R"({{"x1":0,"y1":{},"x2":10,"y2":{}}})", i, i));
  EXPECT_EQ(send("DELETE", "/shapes/2").body, R"({"ok":true,"deletedId":2})");
  EXPECT_EQ(send("DELETE", "/shapes/2").body, R"({"ok":false,"error":"shape not found","id":2})");
  EXPECT_EQ(send("DELETE", "/shapes/x").body, R"({"error":"invalid id"})");
  // The repeated 3 is deleted and counted once, and the ids not found come back in ascending
  // order, not in the order sent. Shapes 1 and 4 remain.
  EXPECT_EQ(send("DELETE", "/shapes", R"({"ids":[3,3,99,-4]})").body,
            R"({"ok":true,"deletedCount":1,"notFoundIds":[-4,99]})");
  EXPECT_EQ(send("DELETE", "/shapes", R"({"ids":[]})").body, R"({"ok":true,"deletedCount":0,"notFoundIds":[]})");
  // Shape 1 exists and stands first in the list, so deleting while reading would already have
  // removed it when the bad entry is met.
  EXPECT_EQ(send("DELETE", "/shapes", R"({"ids":[1,"4"]})").status, 500);
  EXPECT_EQ(send("DELETE", "/shapes", R"({"ids":[1,2.5]})").status, 500);
  EXPECT_EQ(editor.doc().count(), 2); // a failing list deletes nothing
  // More ids than there are shapes, each named once or again and again: the ids without a shape
  // are listed, each once.
  EXPECT_EQ(send("DELETE", "/shapes", R"({"ids":[7,7,7,7,7,7]})").body,
            R"({"ok":true,"deletedCount":0,"notFoundIds":[7]})");
  EXPECT_EQ(editor.doc().count(), 2);

  // A body that is not JSON deletes nothing.
  EXPECT_EQ(send("DELETE", "/shapes", R"({"ids":[1,4)").body, R"({"error":"invalid JSON body"})");
  EXPECT_EQ(editor.doc().count(), 2);
  // An object without ids means everything, unlike the empty list above, which means nothing.
  EXPECT_EQ(send("DELETE", "/shapes", "{}").body, R"({"ok":true,"deletedCount":2,"notFoundIds":[]})");
  EXPECT_EQ(editor.doc().count(), 0);
  // The stored crossings have to go together with the shapes they belong to.
  EXPECT_TRUE(editor.state.document.FIntersections.empty());
  const size_t steps = undoSteps();
  EXPECT_EQ(send("DELETE", "/shapes").body, R"({"ok":true,"deletedCount":0,"notFoundIds":[]})");
  EXPECT_EQ(undoSteps(), steps); // nothing to delete: no undo step
  // Shows that a DELETE with no body at all also clears a drawing that has something in it.
  send("POST", "/shapes/line", R"({"x1":0,"y1":0,"x2":10,"y2":0})");
  EXPECT_EQ(send("DELETE", "/shapes").json()["deletedCount"], 1);
}

TEST_F(ShapeRoutes, AListNamingMoreIdsThanTheDrawingHasShapesDeletesThoseThatExist)
{
  // A drawing holding only shape 3.
  for (int i = 0; i < 3; ++i) send("POST", "/shapes/line", fmt::format(R"({{"x1":0,"y1":{},"x2":10,"y2":{}}})", i, i));
  send("DELETE", "/shapes", R"({"ids":[1,2]})");
  ASSERT_EQ(editor.doc().count(), 1);
  ASSERT_EQ(editor.doc()[0]->ID(), 3);
  const size_t steps = undoSteps();
  // Three entries against one shape: the list being longer than the drawing must not be taken as
  // nothing to match.
  EXPECT_EQ(send("DELETE", "/shapes", R"({"ids":[3,3,99]})").body,
            R"({"ok":true,"deletedCount":1,"notFoundIds":[99]})");
  EXPECT_EQ(editor.doc().count(), 0);
  // The whole list is one undo step, however many shapes go.
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(ShapeRoutes, ANewShapeCrossesTheOthersAndALayerThatDoesNotExistIsTheActiveOne)
{
  send("POST", "/shapes/line", R"({"x1":0,"y1":0,"x2":10,"y2":10})");
  // The two diagonals cross at (5, 5). Layer 42 was never added, so the shape goes to the active
  // layer instead of being refused.
  const int32_t id = send("POST", "/shapes/line", R"({"x1":0,"y1":10,"x2":10,"y2":0,"layerId":42})").json()["id"];
  EXPECT_EQ(shape(id)->FLayerID, editor.state.layers.FActiveLayer);
  EXPECT_GE(editor.state.document.FIntersections.Count(), 1);
}

// Each undo snapshot reuses the stored copy of a shape that has not changed. Adding one shape may
// therefore bring in a copy for the new shape and for one altered since the last step, and no
// more.
TEST_F(ShapeRoutes, AnAddedShapeIsTheOnlyNewStoredCopyBesidesWhatChangedBefore)
{
  // Calls the editor's request helper directly; the subject here is the undo list, not the
  // transport.
  for (int i = 0; i < 4; ++i)
    editor.request("POST", "/shapes/line", fmt::format(R"({{"x1":0,"y1":{},"x2":10,"y2":{}}})", i, i));
  const std::pair<const char*, const char*> routes[] = {
      {"/shapes/line", R"({"x1":5,"y1":-1,"x2":5,"y2":9})"},
      {"/shapes/circle", R"({"cx":5,"cy":2,"r":1.5})"},
      {"/shapes/arc", R"({"cx":5,"cy":2,"r":2,"startAngle":0,"endAngle":3})"},
      {"/shapes/bezier", R"({"points":[{"x":0,"y":-1},{"x":3,"y":9},{"x":6,"y":-9},{"x":9,"y":9}]})"},
  };
  int selected = 0;
  for (const auto& [path, body] : routes) {
    SCOPED_TRACE(path);
    // Each pass takes the next of the first four lines, so the changed shape sits at another index
    // every time.
    TSK_Path* chosen = editor.doc()[selected++];
    // Sets the flag behind the undo list's back: the next step, taken by the route, has to notice
    // it.
    chosen->SetSelected(!chosen->FSelected); // between steps, without a step of its own
    // Refers to the snapshot itself, not to the list's last slot, so it still means the earlier
    // step after the request has appended another.
    const UndoSnapshot& before = *editor.state.undo.FUndoList.back();
    const int32_t id = editor.json("POST", path, body)["id"];
    const UndoSnapshot& after = *editor.state.undo.FUndoList.back();
    const StepChanges& step = editor.state.undo.FLastStep;
    EXPECT_TRUE(step.known);
    EXPECT_EQ(step.from, before.serial);
    EXPECT_EQ(step.to, after.serial);
    // The shape altered earlier comes first, then the new one, in document order.
    EXPECT_EQ(step.changed, (std::vector<TSK_Path*>{chosen, shape(id)}));
    ASSERT_EQ(after.shapes.size(), before.shapes.size() + 1);
    // The stored copies must be equal for every old shape except the chosen one, so both a
    // needless copy and a stale one fail here.
    for (size_t j = 0; j < before.shapes.size(); ++j)
      EXPECT_EQ(after.shapes[j] == before.shapes[j], editor.doc()[int32_t(j)] != chosen) << j;
    // selected was already advanced when chosen was picked, so selected - 1 is its index.
    EXPECT_EQ(after.at(selected - 1)->FSelected, chosen->FSelected);
  }
}

} // namespace
} // namespace skivora
