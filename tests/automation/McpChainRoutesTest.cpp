// Offsets, the route ruler and chain smoothing through the route table: a line, a circle and an
// arc offset to the side of the direction point, with what cannot be offset skipped; a chain
// offset as one outline with the pieces' palette entries; the route graph between two points;
// handles turned at a chain's joints. What is refused changes nothing and takes no undo step;
// a few of the cases go over real HTTP.
#include "McpTestSupport.h"
#include "document/LayerState.h"
#include "document/UndoState.h"
#include "support/PointExpectations.h"

#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace skivora {
namespace {

using test::makeArc;
using test::makeBezier;
using test::makeCircle;
using test::makeLine;

// Gives each test its own editor, so shapes and undo steps do not carry over. A test draws with
// add(), sends a request and looks up the results by the ids in the reply. Pointers from add()
// hold while requests succeed; a request that ends in status 500 rebuilds the document, and then
// shapes must be found again by id.
class ChainRoutes : public ::testing::Test {
protected:
  test::McpEditor editor;

  // A shape drawn as the editor draws it: one undo step, which a failing route goes back to.
  TSK_Path* add(std::unique_ptr<TSK_Path> shape, int palette = 0)
  {
    shape->FPalletIndex = palette;
    // Ownership moves to the editor here, so the raw pointer it returns is the one to use from now
    // on.
    TSK_Path* added = editor.add(std::move(shape));
    TakeUndoSnapshot(editor.ctx);
    return added;
  }
  // Searches the current document each time, so it also works after a restore has replaced the
  // shape objects. Null when no shape has the id.
  TSK_Path* shape(int32_t id)
  {
    for (TSK_Path* s : editor.doc())
      if (s->ID() == id) return s;
    return nullptr;
  }
  // The shape a reply names as the only one made.
  TSK_Path* onlyCreated(const JsonValue& reply)
  {
    // An ASSERT macro cannot be used in a function that returns a value. A wrong count is
    // therefore recorded as a failure and an empty list becomes null, which the callers assert on.
    EXPECT_EQ(reply["createdIds"].size(), 1u) << reply.dump();
    return reply["createdIds"].empty() ? nullptr : shape(reply["createdIds"][0].get<int32_t>());
  }
  // Compared with an earlier reading instead of a fixed number, because add() takes a snapshot of
  // its own.
  size_t undoSteps() const { return editor.state.undo.FUndoList.size(); }
  size_t shapeCount() { return editor.doc().items().size(); }
  // Doubled braces are how fmt writes a literal brace; the single pairs are the five values filled
  // in.
  std::string offsetBody(float d, TPointF q, const TSK_Path* only)
  {
    return fmt::format(R"({{"distanceMm":{},"directionPoint":{{"x":{},"y":{}}},"shapeIds":[{}]}})", d, q.x, q.y,
                       only->ID());
  }
};

// ---- POST /shapes/offset ----

TEST_F(ChainRoutes, ALineMovesToTheSideOfTheDirectionPoint)
{
  const TSK_Path* line = add(makeLine({0, 0}, {10, 0}));
  const size_t steps = undoSteps();
  const McpReply reply = editor.request("POST", "/shapes/offset", offsetBody(2, {0, 10}, line));
  const JsonValue json = parseJsonText(reply.body);
  const int32_t id = json["createdIds"][0];
  // Compares the whole body, so the order of the fields and the lack of spaces are checked too,
  // along with the empty skippedIds.
  EXPECT_EQ(reply.body, fmt::format(R"({{"ok":true,"createdIds":[{}],"skippedIds":[]}})", id));
  const TSK_Path* made = shape(id);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->FShapeType, TShapeKind::Line);
  // The direction point has y 10 and the line lies at y 0, so the copy moves 2 towards larger y
  // and keeps its x values.
  test::expectNear(made->FStartPt, {0, 2});
  test::expectNear(made->FEndPt, {10, 2});
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(ChainRoutes, IdsWithoutAShapeArePassedOverEvenWhenTheyOutnumberTheShapes)
{
  const TSK_Path* line = add(makeLine({0, 0}, {10, 0}));
  const McpReply reply = editor.request(
      "POST", "/shapes/offset",
      fmt::format(R"({{"distanceMm":2,"directionPoint":{{"x":0,"y":10}},"shapeIds":[97,{},98,99]}})", line->ID()));
  ASSERT_EQ(reply.status, 200) << reply.body;
  const TSK_Path* made = onlyCreated(parseJsonText(reply.body));
  ASSERT_TRUE(made);
  // The ids 97, 98 and 99 do not turn up in skippedIds: that list is for shapes that exist but
  // cannot be offset. The smart route differs and refuses the whole request for an unknown id.
  EXPECT_EQ(reply.body, fmt::format(R"({{"ok":true,"createdIds":[{}],"skippedIds":[]}})", made->ID()));
  test::expectNear(made->FStartPt, {0, 2});
  test::expectNear(made->FEndPt, {10, 2});
}

TEST_F(ChainRoutes, ACircleGrowsOrShrinksByTheSideAndVanishesUnderTheDistance)
{
  const TSK_Path* circle = add(makeCircle({0, 0}, 10));
  struct Case {
    float d;
    TPointF q;
    float radius; // 0: nothing made
  };
  // The circle has radius 10. A point at distance 15 is outside, giving 10 + 2 = 12; one at
  // distance 5 is inside, giving 10 - 2 = 8. With distance 12 on the inside, 10 - 12 is below zero
  // and no circle is left.
  for (const Case& c : {Case{2, {15, 0}, 12}, Case{2, {5, 0}, 8}, Case{12, {5, 0}, 0}}) {
    SCOPED_TRACE(c.radius);
    // Read anew in each round, because the rounds that make a circle add an undo step.
    const size_t steps = undoSteps();
    const JsonValue reply = editor.json("POST", "/shapes/offset", offsetBody(c.d, c.q, circle));
    if (c.radius == 0) {
      EXPECT_EQ(reply.dump(), fmt::format(R"({{"ok":true,"createdIds":[],"skippedIds":[{}]}})", circle->ID()));
      // The reply says ok even though nothing was made, but a request without a new shape must not
      // leave an undo step.
      EXPECT_EQ(undoSteps(), steps);
      continue;
    }
    const TSK_Path* made = onlyCreated(reply);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->FShapeType, TShapeKind::Ellipse);
    // For a circle FWidth and FHeight hold the diameter, hence twice the radius; for the arc in
    // the next test FWidth is the radius itself.
    EXPECT_FLOAT_EQ(made->FWidth, 2 * c.radius);
    EXPECT_FLOAT_EQ(made->FHeight, 2 * c.radius);
    test::expectNear(made->FCenter, {0, 0});
    EXPECT_EQ(undoSteps(), steps + 1);
  }
}

TEST_F(ChainRoutes, AnArcGrowsWhenTheLineFromItsCentreToThePointCrossesIt)
{
  const TSK_Path* arc = add(makeArc({0, 0}, 10, 0, 90));
  // The arc covers 0 to 90 degrees. The ray towards 45 degrees crosses it, so the radius grows
  // from 10 to 12. The ray towards 200 degrees misses it, so the radius shrinks to 8, although
  // that point is 20 from the centre and thus outside the full circle.
  for (const auto& [degrees, radius] : {std::pair{45.0, 12.0f}, std::pair{200.0, 8.0f}}) {
    SCOPED_TRACE(degrees);
    const double a = degrees * M_PI / 180.0;
    const TPointF q{float(20 * std::cos(a)), float(20 * std::sin(a))};
    const TSK_Path* made = onlyCreated(editor.json("POST", "/shapes/offset", offsetBody(2, q, arc)));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->FShapeType, TShapeKind::Arc);
    EXPECT_NEAR(made->FWidth, radius, 1e-4f);
    // Only the radius changes: the sweep stays 90 degrees and the ends stay on the same two rays,
    // at (radius, 0) and (0, radius).
    EXPECT_FLOAT_EQ(made->FSweepAngle, 90.0f);
    test::expectNear(made->FStartPt, {radius, 0});
    test::expectNear(made->FEndPt, {0, radius});
  }
}

TEST_F(ChainRoutes, WithoutIdsEveryShapeIsOffsetAndHolesAndTheUnoffsettableAreSkipped)
{
  // The line and the curve get different palette entries, 5 and 7, so a mix-up between the two
  // copies would show.
  const TSK_Path* line = add(makeLine({0, 0}, {10, 0}), 5);
  const TSK_Path* hole = editor.addHole({30, 30});
  const TSK_Path* outline = add(test::makeTemplate({40, 40, 50, 50}));
  const TSK_Path* curve = add(makeBezier({0, 20}, {5, 25}, {10, 25}, {15, 20}), 7);
  const JsonValue reply = editor.json("POST", "/shapes/offset", R"({"distanceMm":1,"directionPoint":{"x":5,"y":-5}})");
  // Skipped and created ids both follow the order in which the shapes were added: hole before
  // outline, line before curve.
  EXPECT_EQ(reply["skippedIds"], JsonValue::array({hole->ID(), outline->ID()}));
  ASSERT_EQ(reply["createdIds"].size(), 2u);
  // Each new shape keeps the palette entry of its source, with that entry's pen.
  const TSK_Path* lineCopy = shape(reply["createdIds"][0]);
  const TSK_Path* curveCopy = shape(reply["createdIds"][1]);
  ASSERT_TRUE(lineCopy && curveCopy);
  EXPECT_EQ(lineCopy->FPalletIndex, line->FPalletIndex);
  EXPECT_EQ(lineCopy->FColor, editor.palette[5].GetColor());
  EXPECT_EQ(lineCopy->FThickness, editor.palette[5].FThickness);
  EXPECT_EQ(curveCopy->FPalletIndex, curve->FPalletIndex);
  EXPECT_EQ(curveCopy->FShapeType, TShapeKind::Bezier);
  // The direction point (5, -5) lies on the negative side of the line, so a distance of 1 takes y
  // from 0 to -1.
  test::expectNear(lineCopy->FStartPt, {0, -1});
}

TEST_F(ChainRoutes, PaletteAndLayerOfTheNewShapes)
{
  const TSK_Path* line = add(makeLine({0, 0}, {10, 0}), 5);
  // The layer is added after the line was drawn, so the copy cannot have taken it over from its
  // source.
  const int32_t layer = editor.doc().addLayer(-1, "Second", true);
  const TSK_Path* made = onlyCreated(editor.json(
      "POST", "/shapes/offset",
      fmt::format(R"({{"distanceMm":2,"directionPoint":{{"x":0,"y":10}},"paletteIdx":3,"layerId":{},"shapeIds":[{}]}})",
                  layer, line->ID())));
  ASSERT_TRUE(made);
  // The request counts palette entries from 1 and the shape's field from 0, so paletteIdx 3 is
  // stored as 2. This leaves 0 free to mean the source's entry.
  EXPECT_EQ(made->FPalletIndex, 2);
  EXPECT_EQ(made->FColor, editor.palette[2].GetColor());
  EXPECT_EQ(made->FLayerID, layer);
  // 0 or below: the source's entry.
  made = onlyCreated(
      editor.json("POST", "/shapes/offset",
                  fmt::format(R"({{"distanceMm":2,"directionPoint":{{"x":0,"y":10}},"paletteIdx":0,"shapeIds":[{}]}})",
                              line->ID())));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->FPalletIndex, 5);
}

TEST_F(ChainRoutes, RefusedOffsetsChangeNothing)
{
  const TSK_Path* line = add(makeLine({0, 0}, {10, 0}));
  // Copied now, because the cases that end in 500 replace the shape objects and the pointer must
  // not be used after them.
  const int32_t id = line->ID();
  const std::string q = R"("directionPoint":{"x":0,"y":10})";
  struct Case {
    std::string path, body;
    int status;
    std::string reply; // empty: any 500 reply
  };
  // Two kinds of refusal are told apart. A missing field, an unknown id or a distance out of range
  // gives status 200 with an exact error text. A repeated id, a value of the wrong JSON type or a
  // paletteIdx of 41 or 99 gives 500, where the text is not compared. The empty shapeIds case
  // lacks the other fields too, so it also shows that the ids are checked first.
  const Case cases[] = {
      {"/shapes/offset", "[1]", 200, R"({"error":"invalid JSON body"})"},
      {"/shapes/offset", "{" + q + "}", 200, R"({"error":"distanceMm is required"})"},
      {"/shapes/offset", R"({"distanceMm":2})", 200, R"({"error":"directionPoint is required"})"},
      {"/shapes/offset", fmt::format(R"({{"distanceMm":2,{},"shapeIds":[{},{}]}})", q, id, id), 500, ""},
      {"/shapes/offset", fmt::format(R"({{"distanceMm":2,{},"paletteIdx":41}})", q), 500, ""},
      {"/shapes/offset", R"({"distanceMm":2,"directionPoint":[0,10]})", 500, ""},
      {"/shapes/offset", R"({"distanceMm":"2",)" + q + "}", 500, ""},
      {"/shapes/offset", R"({"distanceMm":3e38,)" + q + "}", 200, R"({"error":"distanceMm out of range"})"},
      {"/shapes/offset/smart", R"({"shapeIds":[]})", 200, R"({"error":"shapeIds is required and must be non-empty"})"},
      {"/shapes/offset/smart", R"({"distanceMm":2})", 200, R"({"error":"shapeIds is required and must be non-empty"})"},
      {"/shapes/offset/smart", fmt::format(R"({{"shapeIds":[{}],"distanceMm":2}})", id), 200,
       R"({"error":"directionPoint is required"})"},
      {"/shapes/offset/smart", fmt::format(R"({{"shapeIds":[{}],{}}})", id, q), 200,
       R"({"error":"distanceMm is required"})"},
      {"/shapes/offset/smart", fmt::format(R"({{"shapeIds":[{},999],"distanceMm":2,{}}})", id, q), 200,
       R"({"error":"shape not found","id":999})"},
      {"/shapes/offset/smart", fmt::format(R"({{"shapeIds":[{}],"distanceMm":2,{},"closed":1}})", id, q), 500, ""},
      {"/shapes/offset/smart", fmt::format(R"({{"shapeIds":[{}],"distanceMm":2,{},"paletteIdx":99}})", id, q), 500, ""},
  };
  // Read once before all the cases, so that a step left by any of them shows in the comparison at
  // the end.
  const size_t steps = undoSteps();
  for (const Case& c : cases) {
    const McpReply reply = editor.request("POST", c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.body << " " << reply.body;
    if (!c.reply.empty()) {
      EXPECT_EQ(reply.body, c.reply) << c.body;
    }
  }
  std::string many = R"({"distanceMm":2,)" + q + R"(,"shapeIds":[)";
  // The one id is repeated 501 times; the reply is about how many ids there are, not about the
  // repeats. The comma goes before each id but the first.
  for (int i = 0; i < 501; ++i) many += (i ? "," : "") + std::to_string(id);
  EXPECT_EQ(editor.request("POST", "/shapes/offset/smart", many + "]}").body, R"({"error":"shapeIds out of range"})");
  EXPECT_EQ(shapeCount(), 1u);
  EXPECT_EQ(undoSteps(), steps);
}

// ---- POST /shapes/offset/smart ----

TEST_F(ChainRoutes, SmartOffsetRefusesOtherKindsByTheirId)
{
  const TSK_Path* line = add(makeLine({0, 0}, {10, 0}));
  const TSK_Path* circle = add(makeCircle({0, 0}, 10));
  const McpReply reply =
      editor.request("POST", "/shapes/offset/smart",
                     fmt::format(R"({{"shapeIds":[{},{}],"distanceMm":2,"directionPoint":{{"x":0,"y":1}}}})",
                                 line->ID(), circle->ID()));
  EXPECT_EQ(reply.body,
            fmt::format(R"({{"error":"shape type not supported for smart offset","id":{}}})", circle->ID()));
  // The line comes first and is of a supported kind, yet no offset of it remains: one unsuitable
  // shape refuses the whole request.
  EXPECT_EQ(shapeCount(), 2u);
}

TEST_F(ChainRoutes, SmartOffsetOrdersThePiecesAndJoinsTheirOffsets)
{
  // A square's sides given out of order, one of them running backwards; offset outwards.
  const TPointF corner[4] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  std::vector<const TSK_Path*> sides;
  // The modulo leads the last side back to the first corner. Palette entries 1 to 4 mark the
  // sides.
  for (int i = 0; i < 4; ++i) sides.push_back(add(makeLine(corner[i], corner[(i + 1) % 4]), i + 1));
  // Covers the same stretch as sides[3] in the opposite direction. The request names this line in
  // its place; sides[3] stays in the document but takes no part.
  const TSK_Path* backwards = add(makeLine({0, 0}, {0, 20}), 4);
  const size_t steps = undoSteps();
  const JsonValue reply = editor.json(
      "POST", "/shapes/offset/smart",
      fmt::format(R"({{"shapeIds":[{},{},{},{}],"distanceMm":2,"directionPoint":{{"x":-5,"y":10}},"closed":true}})",
                  sides[2]->ID(), sides[0]->ID(), backwards->ID(), sides[1]->ID()));
  // Four sides give four offsets: the corners of the square need no connector lines, unlike the
  // joint in the next test.
  ASSERT_EQ(reply["createdIds"].size(), 4u) << reply.dump();
  EXPECT_EQ(undoSteps(), steps + 1);
  // Start values far beyond the drawing, so the first point replaces both.
  float minX = 1e9f, maxX = -1e9f;
  for (const JsonValue& id : reply["createdIds"]) {
    const TSK_Path* made = shape(id);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->FShapeType, TShapeKind::Line);
    for (const TPointF p : {made->FStartPt, made->FEndPt}) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
    }
    // Each new side takes the entry of the chain piece at its place: a side of the square.
    EXPECT_GE(made->FPalletIndex, 1);
    EXPECT_LE(made->FPalletIndex, 4);
  }
  // The square spans x 0 to 20 and the point (-5, 10) is outside it, so both vertical sides move
  // out by 2, to -2 and 22.
  EXPECT_NEAR(minX, -2.0f, 1e-4f);
  EXPECT_NEAR(maxX, 22.0f, 1e-4f);
}

TEST_F(ChainRoutes, ConnectorLinesPastTheChainTakeTheLastPiecesEntry)
{
  // A line and a curve leaving its end at a right angle: offset outwards the two offsets are
  // bridged by connector lines, which make the outline longer than the chain.
  const TSK_Path* line = add(makeLine({0, 0}, {10, 0}), 5);
  // The first handle is straight above the start, which makes the right angle with the line. The
  // line's offset ends near (10, -2) and the curve's begins near (12, 0), so there is a gap to
  // bridge.
  const TSK_Path* curve = add(makeBezier({10, 0}, {10, 5}, {10, 15}, {10, 20}), 7);
  const JsonValue reply =
      editor.json("POST", "/shapes/offset/smart",
                  fmt::format(R"({{"shapeIds":[{},{}],"distanceMm":2,"directionPoint":{{"x":20,"y":-5}}}})", line->ID(),
                              curve->ID()));
  const JsonValue& ids = reply["createdIds"];
  ASSERT_GT(ids.size(), 2u) << reply.dump();
  EXPECT_EQ(shape(ids[0])->FPalletIndex, 5);
  // Entries go by place in the outline, not by source. Place 0 takes the chain's first entry, 5;
  // place 1 takes its second, 7, although a connector stands there; later places have no chain
  // piece and repeat the last entry.
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(shape(ids[i])->FPalletIndex, 7) << i;
  // The joint's connectors follow the line's offset, the curve's offset comes last.
  EXPECT_EQ(shape(ids[1])->FShapeType, TShapeKind::Line);
  EXPECT_EQ(shape(ids[ids.size() - 1])->FShapeType, TShapeKind::Bezier);
}

// ---- POST /ruler ----

TEST_F(ChainRoutes, RulerBetweenOnePointAndItselfFindsNothing)
{
  // The point lies on this line, so the empty result is not due to a lack of a shape under it.
  add(makeLine({0, 0}, {100, 0}));
  EXPECT_EQ(editor.request("POST", "/ruler", R"({"x1":5,"y1":0,"x2":5,"y2":0})").body,
            R"({"rp1":{"x":5.0,"y":0.0},"rp2":{"x":5.0,"y":0.0},"connected":false,"totalDistance":null,)"
            R"("vertices":[],"joints":[],"routeChain":[]})");
}

TEST_F(ChainRoutes, RulerAlongOneLine)
{
  const TSK_Path* line = add(makeLine({10, 0}, {60, 0}));
  const JsonValue reply = editor.json("POST", "/ruler", R"({"x1":10,"y1":0,"x2":60,"y2":0})");
  EXPECT_EQ(reply["connected"], true);
  EXPECT_EQ(reply["totalDistance"], 50.0);
  const JsonValue& vertices = reply["vertices"];
  const JsonValue& chain = reply["routeChain"];
  ASSERT_EQ(chain.size(), 2u) << reply.dump();
  // The route is listed from the end back to the start, so the front of the chain is the end
  // vertex.
  const JsonValue& end = vertices.at(chain.front().get<size_t>());
  const JsonValue& start = vertices.at(chain.back().get<size_t>());
  EXPECT_EQ(end["isEnd"], true);
  EXPECT_EQ(start["isStart"], true);
  EXPECT_EQ(start["point"], JsonValue({{"x", 10.0}, {"y", 0.0}}));
  EXPECT_EQ(end["point"], JsonValue({{"x", 60.0}, {"y", 0.0}}));
  EXPECT_EQ(end["minDist"], 50.0);
  // The start has no predecessor, so both of its back references are JSON null.
  EXPECT_EQ(start["minDistJointIdx"], nullptr);
  EXPECT_EQ(start["minDistFromVertexIdx"], nullptr);
  // The end came along the line from the start, by a joint whose ends are the two.
  const JsonValue& joint = reply["joints"].at(end["minDistJointIdx"].get<size_t>());
  EXPECT_EQ(end["minDistFromVertexIdx"], chain.back());
  EXPECT_EQ(joint["pathId"], line->ID());
  EXPECT_EQ(joint["fLength"], 50.0);
  EXPECT_EQ(joint["pt0"], start["point"]);
  EXPECT_EQ(joint["pt1"], end["point"]);
  // A vertex's idx is its position in the array. That is what lets the chain and
  // minDistFromVertexIdx be used directly as indices.
  for (size_t i = 0; i < vertices.size(); ++i) EXPECT_EQ(vertices[i]["idx"], i);
}

TEST_F(ChainRoutes, RulerChangesShapeAtACrossing)
{
  // The second line starts on the middle of the first: the way from the second line's end to the
  // first line's start turns at the crossing, which is a vertex as the second line's end.
  add(makeLine({0, 10}, {20, 10}));
  add(makeLine({10, 10}, {10, 30}));
  const JsonValue reply = editor.json("POST", "/ruler", R"({"x1":10,"y1":30,"x2":0,"y2":10})");
  EXPECT_EQ(reply["connected"], true);
  const JsonValue& chain = reply["routeChain"];
  ASSERT_EQ(chain.size(), 3u) << reply.dump();
  EXPECT_EQ(reply["vertices"].at(chain[1].get<size_t>())["point"], JsonValue({{"x", 10.0}, {"y", 10.0}}));
  // The way is 20 down the second line to (10, 10) and then 10 along the first line to (0, 10).
  // The unused half of the first line does not count.
  EXPECT_EQ(reply["totalDistance"], 30.0);
}

TEST_F(ChainRoutes, TheRouteChainStopsAtAThousandVertices)
{
  // Uses editor.add directly, which skips the undo snapshot the fixture's add() would take for
  // each of the 1100 lines; this test does not look at undo steps.
  for (int i = 0; i < 1100; ++i) editor.add(makeLine({float(i), 0}, {float(i + 1), 0}));
  const JsonValue reply = editor.json("POST", "/ruler", R"({"x1":0,"y1":0,"x2":1100,"y2":0})");
  // The limit shortens the listed route alone: the distance and the vertices still cover all 1100
  // lines.
  EXPECT_EQ(reply["totalDistance"], 1100.0);
  EXPECT_EQ(reply["vertices"].size(), 1101u);
  const JsonValue& chain = reply["routeChain"];
  ASSERT_EQ(chain.size(), 1000u);
  EXPECT_EQ(reply["vertices"].at(chain.front().get<size_t>())["isEnd"], true);
  // The list starts at the end, x 1100, and goes back one unit per vertex, so its thousandth entry
  // is at 1100 - 999 = 101. The start point itself is not reached.
  EXPECT_EQ(reply["vertices"].at(chain.back().get<size_t>())["point"], JsonValue({{"x", 101.0}, {"y", 0.0}}));
}

TEST_F(ChainRoutes, RulerRefusals)
{
  EXPECT_EQ(editor.request("POST", "/ruler", "nope").body, R"({"error":"invalid JSON body"})");
  // The missing y2 gives status 500 here, while the offset routes name a missing field in a reply
  // with status 200.
  EXPECT_EQ(editor.request("POST", "/ruler", R"({"x1":0,"y1":0,"x2":10})").status, 500);
  EXPECT_EQ(editor.request("POST", "/ruler", R"({"x1":0,"y1":0,"x2":10,"y2":"1"})").status, 500);
}

// ---- POST /shapes/smooth_chain and /shapes/smooth_chain_g2 ----

TEST_F(ChainRoutes, SmoothingTurnsTheHandleIntoTheLine)
{
  const TSK_Path* line = add(makeLine({0, 0}, {10, 0}));
  const TSK_Path* curve = add(makeBezier({10, 0}, {12, 3}, {30, 20}, {40, 30}));
  const size_t steps = undoSteps();
  EXPECT_EQ(
      editor.request("POST", "/shapes/smooth_chain", fmt::format(R"({{"shapeIds":[{},{}]}})", line->ID(), curve->ID()))
          .body,
      R"({"ok":true,"updatedCount":1,"closedLoop":false,"chainLength":2})");
  // The handle (12, 3) is (2, 3) away from the joint (10, 0), a length of √13 or about 3.606.
  // Smoothing keeps that length and turns the handle into the line's direction, to (13.606, 0).
  // The line has no handles, so one update is counted. The shape is changed in place, which is why
  // the earlier pointer shows the result.
  test::expectNear(curve->FBezierCp1, {10 + std::sqrt(13.0f), 0});
  EXPECT_NEAR(curve->FBezierCp1.x, 13.606f, 1e-3f);
  EXPECT_EQ(undoSteps(), steps + 1);
  // Again: the handle is set where it is; nothing moved, so no undo step.
  EXPECT_EQ(
      editor.request("POST", "/shapes/smooth_chain", fmt::format(R"({{"shapeIds":[{},{}]}})", line->ID(), curve->ID()))
          .body,
      R"({"ok":true,"updatedCount":1,"closedLoop":false,"chainLength":2})");
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(ChainRoutes, SecondOrderSmoothingEvensTheHandles)
{
  const TSK_Path* a = add(makeBezier({-30, 20}, {-20, 10}, {-2, 0}, {0, 0}));
  const TSK_Path* b = add(makeBezier({0, 0}, {0, 4}, {20, 30}, {30, 40}));
  EXPECT_EQ(
      editor.request("POST", "/shapes/smooth_chain_g2", fmt::format(R"({{"shapeIds":[{},{}]}})", a->ID(), b->ID()))
          .body,
      R"({"ok":true,"updatedCount":4,"closedLoop":false,"chainLength":2})");
  // At the joint (0, 0) the first curve arrives along (1, 0) and the second leaves along (0, 1);
  // the shared direction is the diagonal between them. The handle lengths 2 and 4 even out to 3,
  // and 3 / √2 is 2.121 on each axis. The count of 4 is both handles turned in the first pass and
  // set again in the second.
  test::expectNear(a->FBezierCp2, {-2.121f, -2.121f});
  test::expectNear(b->FBezierCp1, {2.121f, 2.121f});
}

TEST_F(ChainRoutes, ATwoArcCircleIsALoopAndAFourCurveLoopIsFoundFromOnePiece)
{
  // Two half circles that share both ends, (10, 0) and (-10, 0), and so form a loop.
  const TSK_Path* upper = add(makeArc({0, 0}, 10, 0, 180));
  const TSK_Path* lower = add(makeArc({0, 0}, 10, 180, 180));
  size_t steps = undoSteps();
  // A single shapeId names one piece and the route finds the other by itself, hence chainLength 2.
  // Arcs have no handles to turn, so the count is 0.
  EXPECT_EQ(editor.request("POST", "/shapes/smooth_chain", fmt::format(R"({{"shapeId":{}}})", upper->ID())).body,
            R"({"ok":true,"updatedCount":0,"closedLoop":true,"chainLength":2})");
  EXPECT_EQ(
      editor.request("POST", "/shapes/smooth_chain", fmt::format(R"({{"shapeIds":[{},{}]}})", upper->ID(), lower->ID()))
          .body,
      R"({"ok":true,"updatedCount":0,"closedLoop":true,"chainLength":2})");
  // Nothing moved: no undo step.
  EXPECT_EQ(undoSteps(), steps);

  // Placed well away from the circle, so that the two loops share no ends and cannot be taken for
  // one chain.
  const TPointF c[4] = {{100, 0}, {120, 0}, {120, 20}, {100, 20}};
  const TSK_Path* first = nullptr;
  for (int i = 0; i < 4; ++i) {
    const TPointF p = c[i], d = c[(i + 1) % 4] - c[i];
    // The handles that meet at a corner have equal lengths. At (120, 0) they are (-7, 1) and (1,
    // 7), both √50 long; at (120, 20) they are (-1, -5) and (-5, 1), both √26. Changing the
    // offsets here can break this and with it the expected count of 8.
    const TSK_Path* s = add(makeBezier(p, p + d * 0.3f + TPointF{1, 1}, p + d * 0.7f - TPointF{1, -1}, p + d));
    if (!first) first = s;
  }
  // Taken again, because drawing the four curves added steps.
  steps = undoSteps();
  // Four joints, both handles at each; they are already as long as each other, so the second
  // pass leaves them.
  EXPECT_EQ(editor.request("POST", "/shapes/smooth_chain_g2", fmt::format(R"({{"shapeId":{}}})", first->ID())).body,
            R"({"ok":true,"updatedCount":8,"closedLoop":true,"chainLength":4})");
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(ChainRoutes, SmoothingOfPiecesApartOrRefusedChangesNothing)
{
  const TSK_Path* line = add(makeLine({0, 0}, {10, 0}));
  // Starts 10 away from the line's end, so there is no joint to smooth. The reply still says
  // chainLength 2: it counts the pieces named, joined or not.
  const TSK_Path* apart = add(makeBezier({20, 0}, {22, 3}, {30, 20}, {40, 30}));
  // Meets the line, but its first handle lies on its own start point. A handle of length zero has
  // no direction to turn.
  const TSK_Path* onItsEnd = add(makeBezier({10, 0}, {10, 0}, {15, 20}, {15, 30}));
  const int32_t apartId = apart->ID();
  const size_t steps = undoSteps();
  for (const TSK_Path* other : {apart, onItsEnd})
    EXPECT_EQ(
        editor
            .request("POST", "/shapes/smooth_chain", fmt::format(R"({{"shapeIds":[{},{}]}})", line->ID(), other->ID()))
            .body,
        R"({"ok":true,"updatedCount":0,"closedLoop":false,"chainLength":2})");
  // The brackets balance, so the text is well-formed; it is refused for its depth of 65 arrays
  // inside the object.
  std::string deep(65, '[');
  deep = R"({"shapeIds":)" + deep + std::string(65, ']') + "}";
  const std::pair<std::string, std::string> refusals[] = {
      {"{", R"({"error":"invalid JSON body"})"},
      {deep, R"({"error":"invalid JSON body"})"},
      {"{}", R"({"error":"shapeId or shapeIds is required"})"},
      {R"({"shapeIds":[999]})", R"({"error":"shape not found","id":999})"},
      {R"({"shapeIds":[]})", R"({"ok":false,"error":"no shapes in chain"})"},
  };
  for (const auto& [body, reply] : refusals)
    EXPECT_EQ(editor.request("POST", "/shapes/smooth_chain", body).body, reply);
  // Ids must be JSON integers: 2.0 is refused although its value is whole. 4294967297 is 2 to the
  // power 32 plus 1, which would turn into id 1 if it were cut to 32 bits.
  for (const char* body : {R"({"shapeIds":[1.5]})", R"({"shapeIds":[2.0]})", R"({"shapeId":4294967297})"})
    EXPECT_EQ(editor.request("POST", "/shapes/smooth_chain_g2", body).status, 500) << body;
  // A failing request puts back the document from its snapshot: the shapes are new objects.
  ASSERT_TRUE(shape(apartId));
  // Found by id because the pointer taken before the 500 replies is no longer valid. The handle is
  // still where it was drawn.
  test::expectNear(shape(apartId)->FBezierCp1, {22, 3});
  EXPECT_EQ(undoSteps(), steps);
}

// ---- over real HTTP ----

class ChainRoutesOverHttp : public ChainRoutes {
protected:
  // Hands each HTTP request to the route table with this test's editor. As a member of the derived
  // class it is built after the editor and destroyed before it, so the captured context does not
  // outlive its editor.
  test::LoopbackInterface mcp{[this](const McpRequest& r) { return mcpDispatch(editor.context(), r); }};

  // The result is empty when no reply came back, so callers must assert on it before they read
  // status or body.
  httplib::Result post(const std::string& path, const std::string& body)
  {
    httplib::Client cli = mcp.client();
    return cli.Post(path, body, "application/json");
  }
};

TEST_F(ChainRoutesOverHttp, OffsetMeasureAndSmooth)
{
  const TSK_Path* circle = add(makeCircle({0, 0}, 10));
  auto res = post("/shapes/offset", offsetBody(12, {5, 0}, circle));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, fmt::format(R"({{"ok":true,"createdIds":[],"skippedIds":[{}]}})", circle->ID()));
  res = post("/shapes/offset", offsetBody(2, {15, 0}, circle));
  ASSERT_TRUE(res);
  const TSK_Path* grown = onlyCreated(parseJsonText(res->body));
  ASSERT_TRUE(grown);
  // The radius grows from 10 to 12, and FWidth is the diameter.
  EXPECT_FLOAT_EQ(grown->FWidth, 24.0f);

  res = post("/shapes/offset", fmt::format(R"({{"distanceMm":2,"directionPoint":{{"x":0,"y":0}},"shapeIds":[4,4]}})"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);

  // Drawn after the request that fails with 500, so these pointers are still good for the checks
  // below. The circle's pointers are not used again.
  const TSK_Path* line = add(makeLine({0, 50}, {10, 50}));
  const TSK_Path* curve = add(makeBezier({10, 50}, {12, 53}, {30, 70}, {40, 80}));
  res = post("/shapes/smooth_chain", fmt::format(R"({{"shapeIds":[{},{}]}})", line->ID(), curve->ID()));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, R"({"ok":true,"updatedCount":1,"closedLoop":false,"chainLength":2})");
  // The same shapes as in SmoothingTurnsTheHandleIntoTheLine, moved up by 50 in y, so the handle
  // ends at (13.606, 50).
  EXPECT_NEAR(curve->FBezierCp1.x, 13.606f, 1e-3f);
  EXPECT_NEAR(curve->FBezierCp1.y, 50.0f, 1e-4f);

  res = post("/ruler", R"({"x1":0,"y1":50,"x2":10,"y2":50})");
  ASSERT_TRUE(res);
  EXPECT_EQ(parseJsonText(res->body)["totalDistance"], 10.0);
  res = post("/ruler", R"({"x1":0,"y1":0,"x2":10})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
}

} // namespace
} // namespace skivora
