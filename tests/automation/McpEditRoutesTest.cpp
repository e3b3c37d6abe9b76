// The editing routes: splitting at a crossing (strictly nearer than 5 mm), rounding a corner,
// trimming, mirrored copies, centre lines, a mark across an outline, making the drawing exact, a
// new document and the fitted view. What a route refuses changes nothing and takes no undo step,
// a change is exactly one undo step, and no route shows a message box.
#include "McpTestSupport.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "support/PointExpectations.h"
#include "tools/ToolTestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace skivora {
namespace {

using test::makeBezier;
using test::makeCircle;
using test::makeLine;

// Sends JSON requests to the editing routes of a test editor and checks the reply, the resulting
// shapes and the number of undo steps together. A typical test builds a drawing with add, which
// takes a snapshot per shape, notes the step count, posts a request and compares. Refused requests
// go through expectRefused, which also compares the document before and after. Many expected
// replies contain literal ids, counted from 1 in the order shapes are added, so reordering the add
// calls changes them. The last tests swap in another window and repeat some requests over HTTP.
class EditRoutes : public ::testing::Test {
protected:
  test::McpEditor editor;

  // Adds the shape as the editor's own commands do, ending in an undo snapshot.
  TSK_Path* add(std::unique_ptr<TSK_Path> shape)
  {
    // Ownership moves into the editor and a plain pointer comes back. The tests keep the shape's
    // ID instead of this pointer and look the shape up again after a request.
    TSK_Path* added = editor.add(std::move(shape));
    TakeUndoSnapshot(editor.ctx);
    return added;
  }
  // The default body is an empty JSON object, which parses but has no fields; an empty string is a
  // different case, refused by /resolve_shape as invalid JSON.
  McpReply post(const std::string& path, const std::string& body = "{}") { return editor.request("POST", path, body); }
  JsonValue postJson(const std::string& path, const std::string& body = "{}")
  {
    return editor.json("POST", path, body);
  }
  // Searches the document by ID and gives null when no shape has it. A test that expects a newly
  // made shape should assert the result before reading through it, unless the reply has already
  // confirmed the id.
  TSK_Path* shape(int32_t id)
  {
    for (TSK_Path* s : editor.doc())
      if (s->ID() == id) return s;
    return nullptr;
  }
  // This is the raw length of the undo list, so a fresh document's first snapshot counts as 1
  // although nothing can be undone yet. Tests compare differences for that reason.
  size_t undoSteps() const { return editor.state.undo.FUndoList.size(); }
  // The mirror's drawing: the axis x = 0 (id 1), a line (2) and a circle (3) to its right.
  void addMirrorScene()
  {
    add(makeLine({0, 0}, {0, 10}));
    add(makeLine({1, 0}, {3, 0}));
    add(makeCircle({5, 5}, 1));
  }
  // Returns the drawing as a JSON value, independent of the live shapes, so a copy taken before a
  // request still shows the old state afterwards.
  JsonValue document() const { return test::documentJson(*editor.state.document.PathList); }

  // A request refused with its reply, or failing with status 500 when the reply is empty.
  struct Refusal {
    std::string body;
    std::string reply;
  };
  // None of the requests changes the drawing or takes an undo step.
  void expectRefused(const std::string& path, const std::vector<Refusal>& cases)
  {
    const JsonValue before = document();
    const size_t steps = undoSteps();
    for (const Refusal& c : cases) {
      const McpReply reply = post(path, c.body);
      // An empty expected reply selects the status check alone, leaving the wording of a 500 open.
      if (c.reply.empty()) {
        EXPECT_EQ(reply.status, 500) << c.body;
      } else {
        EXPECT_EQ(reply.body, c.reply) << c.body;
      }
    }
    // Compared once after the whole list, so a failure here says that some request changed the
    // drawing but not which one.
    EXPECT_EQ(document(), before);
    EXPECT_EQ(undoSteps(), steps);
  }
};

// ---- split ------------------------------------------------------------------------------------

TEST_F(EditRoutes, ALineSplitsAtACrossingNearerThanFiveMillimetres)
{
  // The crossing is at (10,0). A point at y = 5.0 is exactly 5 mm away and refused, since the
  // limit is strict; y = 4.9 is accepted.
  const int32_t line = add(makeLine({0, 0}, {20, 0}))->ID();
  add(makeLine({10, -10}, {10, 10}));
  const size_t steps = undoSteps();

  // 5.0 mm from the crossing is not near enough.
  const std::string far = fmt::format(R"({{"shapeId":{},"x":10,"y":5.0}})", line);
  EXPECT_EQ(post("/split_at_intersection", far).body,
            R"({"ok":false,"error":"no intersection on this shape near the point"})");
  EXPECT_EQ(editor.doc().count(), 2);
  EXPECT_EQ(undoSteps(), steps);

  const std::string near = fmt::format(R"({{"shapeId":{},"x":10,"y":4.9}})", line);
  const McpReply reply = post("/split_at_intersection", near);
  // The two lines hold ids 1 and 2, so the new piece is 3. The original keeps its id and the part
  // from 0 to 10, and the new line takes 10 to 20.
  EXPECT_EQ(reply.body, R"({"ok":true,"id":1,"createdIds":[3],"splitPoint":{"x":10,"y":0}})");
  test::expectNear(shape(line)->FEndPt, {10, 0});
  test::expectNear(shape(3)->FStartPt, {10, 0});
  test::expectNear(shape(3)->FEndPt, {20, 0});
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(EditRoutes, ACircleSplitsIntoAFullArcWithNoNewShape)
{
  // The line crosses the circle at (10,0) and (-10,0). The requested point (10,1) is 1 mm from the
  // first and about 20 mm from the second, so the circle opens at the first.
  const int32_t circle = add(makeCircle({0, 0}, 10))->ID();
  add(makeLine({-20, 0}, {20, 0}));
  const JsonValue reply = postJson("/split_at_intersection", fmt::format(R"({{"shapeId":{},"x":10,"y":1}})", circle));
  EXPECT_EQ(reply["ok"], true);
  // The list is present but empty: the circle itself turns into the arc under its old id, so no
  // shape is created.
  EXPECT_EQ(reply["createdIds"], JsonValue::array());
  EXPECT_EQ(shape(circle)->FShapeType, TShapeKind::Arc);
  EXPECT_NEAR(float(reply["splitPoint"]["x"]), 10.0f, 1e-4);
  EXPECT_EQ(editor.doc().count(), 2);
}

TEST_F(EditRoutes, SplitRefusals)
{
  auto ellipse = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
  ellipse->drawEllipsePath({0, 0}, 10, 12);
  const int32_t oval = add(std::move(ellipse))->ID();
  const int32_t bezier = add(makeBezier({0, -10}, {3, 0}, {6, 0}, {9, 10}))->ID();
  // A line is a kind that can be split, but nothing crosses this one, so it reaches the search for
  // a crossing and fails there instead of at the kind check.
  const int32_t lonely = add(makeLine({50, 50}, {60, 50}))->ID();
  constexpr const char* kOnlySome = R"({"error":"only LINE/ARC/CIRCLE can be split at an intersection"})";
  // A missing field gets a worded refusal, while a field of the wrong type, such as x as a string
  // or an id of 1.5, ends as status 500.
  expectRefused("/split_at_intersection", {{fmt::format(R"({{"shapeId":{},"x":5,"y":0}})", oval), kOnlySome},
                                           {fmt::format(R"({{"shapeId":{},"x":5,"y":0}})", bezier), kOnlySome},
                                           {fmt::format(R"({{"shapeId":{},"x":55,"y":50}})", lonely),
                                            R"({"ok":false,"error":"no intersection on this shape near the point"})"},
                                           {R"({"shapeId":99,"x":0,"y":0})", R"({"error":"shape not found","id":99})"},
                                           {R"({"shapeId":1,"x":0})", R"({"error":"shapeId,x,y are required"})"},
                                           {"[1]", R"({"error":"invalid JSON body"})"},
                                           {R"({"shapeId":1,"x":"0","y":0})", ""},
                                           {R"({"shapeId":1.5,"x":0,"y":0})", ""}});
}

// ---- chamfer ----------------------------------------------------------------------------------

TEST_F(EditRoutes, TwoLinesMeetingAtACornerAreRoundedWithTheRadius)
{
  const int32_t a = add(makeLine({0, 0}, {20, 0}))->ID();
  const int32_t b = add(makeLine({20, 0}, {20, 20}))->ID();
  const size_t steps = undoSteps();
  const McpReply reply = post("/shapes/chamfer", fmt::format(R"({{"lineId1":{},"lineId2":{},"radiusMm":3}})", a, b));
  EXPECT_EQ(reply.body, R"({"ok":true,"arcId":3,"lineId1":1,"lineId2":2})");
  ASSERT_TRUE(shape(3));
  EXPECT_EQ(shape(3)->FShapeType, TShapeKind::Arc);
  // At a right angle the arc touches each line one radius from the corner (20,0). With radius 3
  // the first line ends at x = 17 and the second starts at y = 3.
  test::expectNear(shape(a)->FEndPt, {17, 0});
  test::expectNear(shape(b)->FStartPt, {20, 3});
  EXPECT_EQ(undoSteps(), steps + 1);
  // A single undo has to remove the arc and give both lines their old ends, which holds only if
  // the three changes share one step.
  ASSERT_TRUE(UndoLastChange(editor.ctx));
  EXPECT_EQ(editor.doc().count(), 2);
  test::expectNear(editor.doc()[0]->FEndPt, {20, 0});
}

TEST_F(EditRoutes, LinesApartAreExtendedOnlyWhenTheRoundingFollows)
{
  // Extended, the lines would meet at (20,0). A radius of 50 needs 50 mm along each, but they are
  // only 20 mm long up to that corner, so no arc fits.
  const int32_t a = add(makeLine({0, 0}, {10, 0}))->ID();
  const int32_t b = add(makeLine({20, 5}, {20, 20}))->ID();
  const JsonValue before = document();
  const size_t steps = undoSteps();
  // Too large a radius for the lines: nothing is made and the lines stay as they were.
  EXPECT_EQ(post("/shapes/chamfer", fmt::format(R"({{"lineId1":{},"lineId2":{},"radiusMm":50}})", a, b)).body,
            R"({"ok":false,"error":"chamfer produced no arc"})");
  // Guards against lengthening the lines first and then leaving them long when the arc cannot be
  // made.
  EXPECT_EQ(document(), before);
  EXPECT_EQ(undoSteps(), steps);

  // The default radius of 5 mm fits: both lines run to the arc.
  const JsonValue reply = postJson("/shapes/chamfer", fmt::format(R"({{"lineId1":{},"lineId2":{}}})", a, b));
  EXPECT_EQ(reply["ok"], true);
  // Radius 5 puts the touching points at (15,0) and (20,5). The first line grows from x = 10 to
  // 15, and the second already starts at its point.
  test::expectNear(shape(a)->FEndPt, {15, 0});
  test::expectNear(shape(b)->FStartPt, {20, 5});
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(EditRoutes, ChamferRefusalsInTheirOrderChangeNothing)
{
  const int32_t line = add(makeLine({0, 0}, {10, 0}))->ID();
  const int32_t parallel = add(makeLine({0, 5}, {10, 5}))->ID();
  const int32_t bezier = add(makeBezier({0, 0}, {3, 3}, {6, 3}, {9, 0}))->ID();
  // The third argument is inserted as it stands before the closing brace, so it must begin with a
  // comma.
  const auto ids = [](int32_t a, int32_t b, const char* more = "") {
    return fmt::format(R"({{"lineId1":{},"lineId2":{}{}}})", a, b, more);
  };
  constexpr const char* kNoCrossing = "{\"ok\":false,\"error\":\"lines do not intersect \xE2\x80\x94 cannot chamfer\"}";
  // Requests with two faults fix the order of checks. Ids 98 and 99 are both missing and the first
  // is reported; parallel lines with radius 0 are refused for the radius, so that check comes
  // before the search for a crossing. Naming one line twice counts as not crossing.
  expectRefused("/shapes/chamfer",
                {{ids(line, parallel), kNoCrossing},
                 {ids(line, line), kNoCrossing},
                 {ids(bezier, line), R"({"ok":false,"error":"lineId1 is not a line"})"},
                 {ids(line, bezier), R"({"ok":false,"error":"lineId2 is not a line"})"},
                 {ids(98, 99), R"({"ok":false,"error":"lineId1 not found"})"},
                 {ids(line, 99), R"({"ok":false,"error":"lineId2 not found"})"},
                 {fmt::format(R"({{"lineId1":{}}})", line), R"({"error":"lineId1 and lineId2 are required"})"},
                 {ids(line, parallel, R"(,"radiusMm":0)"), R"({"error":"radiusMm out of range"})"},
                 {ids(line, parallel, R"(,"radiusMm":-2)"), R"({"error":"radiusMm out of range"})"},
                 {"not json", R"({"error":"invalid JSON body"})"},
                 {ids(line, parallel, R"(,"radiusMm":"3")"), ""}});
  EXPECT_TRUE(editor.services.messages.empty());
}

// ---- trim -------------------------------------------------------------------------------------

TEST_F(EditRoutes, TrimRepliesAndShowsNoMessage)
{
  add(makeLine({0, 0}, {10, 0}));
  auto ellipse = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
  ellipse->drawEllipsePath({50, 50}, 10, 12);
  add(std::move(ellipse));
  // Trim answers a bad body with "ok":false beside the error, unlike split and chamfer, whose
  // reply to the same fault has the error alone. A point given as an array counts as no point,
  // while an object lacking y is told which coordinates it needs.
  const struct {
    const char* body;
    const char* reply;
  } cases[] = {
      {"not json", R"({"ok":false,"error":"invalid JSON body"})"},
      {"[1,2]", R"({"ok":false,"error":"invalid JSON body"})"},
      {"{}", R"({"ok":false,"error":"point is required"})"},
      {R"({"point":[1,2]})", R"({"ok":false,"error":"point is required"})"},
      {R"({"point":{"x":1}})", R"({"ok":false,"error":"point.x and point.y are required"})"},
      {R"({"point":{"x":50,"y":80}})", R"({"ok":false,"error":"no trimmable shape found at this point"})"},
      // An oval cannot be trimmed: answered, never shown in a box.
      {R"({"point":{"x":55,"y":50}})", R"({"ok":false,"error":"no trimmable shape found at this point"})"},
  };
  const size_t steps = undoSteps();
  for (const auto& c : cases) EXPECT_EQ(post("/shapes/trim", c.body).body, c.reply) << c.body;
  // A coordinate of the wrong type is a failure with status 500, unlike a missing one, which is
  // answered in words.
  EXPECT_EQ(post("/shapes/trim", R"({"point":{"x":"1","y":0}})").status, 500);
  EXPECT_EQ(undoSteps(), steps);
  EXPECT_TRUE(editor.services.messages.empty());

  // Nothing crosses this line, yet trimming it succeeds and takes one step.
  EXPECT_EQ(post("/shapes/trim", R"({"point":{"x":1,"y":0}})").body, R"({"ok":true})");
  EXPECT_EQ(undoSteps(), steps + 1);
}

// ---- mirror -----------------------------------------------------------------------------------

TEST_F(EditRoutes, MirrorCopiesTheListedShapesButNotTheAxis)
{
  addMirrorScene();
  const size_t steps = undoSteps();
  // The axis is in the list but gets no copy, so three ids yield two new shapes, 4 from the line
  // and 5 from the circle.
  EXPECT_EQ(post("/mirror", R"({"axisId":1,"shapeIds":[2,1,3]})").body, R"({"ok":true,"createdIds":[4,5]})");
  // Mirroring in x = 0 flips the sign of x and keeps y: (1,0) becomes (-1,0), (3,0) becomes (-3,0)
  // and the centre (5,5) becomes (-5,5).
  test::expectNear(shape(4)->FStartPt, {-1, 0});
  test::expectNear(shape(4)->FEndPt, {-3, 0});
  test::expectNear(shape(5)->GetCenter(), {-5, 5});
  // The copies come out selected and the originals do not, so a following command acts on the
  // copies.
  EXPECT_TRUE(shape(4)->FSelected);
  EXPECT_FALSE(shape(2)->FSelected);
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(EditRoutes, MirrorNamingAShapeAgainCopiesItOnce)
{
  addMirrorScene();
  std::string ids = "3";
  // Builds a list of 8001 ids naming just two shapes. Copying per entry would add thousands of
  // shapes; the document must end with 3 + 2 = 5.
  for (int i = 0; i < 4000; ++i) ids += ",2,3";
  EXPECT_EQ(post("/mirror", R"({"axisId":1,"shapeIds":[)" + ids + "]}").body, R"({"ok":true,"createdIds":[4,5]})");
  EXPECT_EQ(editor.doc().count(), 5);
  test::expectNear(shape(4)->GetCenter(), {-5, 5}); // the first named comes first
  test::expectNear(shape(5)->FStartPt, {-1, 0});
}

TEST_F(EditRoutes, MirrorWithAnUnknownIdCopiesNothing)
{
  addMirrorScene();
  // The list is checked in full before copying starts, so the valid ids ahead of an unknown one
  // produce nothing. With several unknown ids the first in list order is reported, here 97.
  expectRefused("/mirror",
                {{R"({"axisId":1,"shapeIds":[2,99]})", R"({"error":"shape not found","id":99})"},
                 {R"({"axisId":1,"shapeIds":[2,3,2,97,98,99]})", R"({"error":"shape not found","id":97})"},
                 {R"({"axisId":1,"shapeIds":[]})", R"({"error":"shapeIds is required and must be non-empty"})"},
                 {R"({"axisId":1})", R"({"error":"shapeIds is required and must be non-empty"})"},
                 {R"({"axisId":3,"shapeIds":[2]})", R"({"error":"axis must be a LINE"})"},
                 {R"({"axisId":77,"shapeIds":[1]})", R"({"error":"axis shape not found","id":77})"},
                 {R"({"shapeIds":[1]})", R"({"error":"axisId is required"})"},
                 {R"({"axisId":1,"shapeIds":[2,"3"]})", ""},
                 {R"({"axisId":1,"shapeIds":2})", ""}});
}

// ---- centre lines -----------------------------------------------------------------------------

TEST_F(EditRoutes, CentreLinesAtTheDivisionsWithOrWithoutTheEndsAreOneUndoStepEach)
{
  // Dividing into n parts gives n + 1 points with the ends and n - 1 without: 4 divisions make 5
  // marks or 3. Left out, divisions counts as 1 and the ends are drawn, which gives 2 marks.
  const struct {
    const char* extra;
    size_t marks;
  } cases[] = {{R"(,"divisions":4,"drawEdges":false)", 3},
               {R"(,"divisions":4,"drawEdges":true)", 5},
               {R"(,"divisions":4)", 5},
               {"", 2},
               {R"(,"divisions":0)", 2}, // below 1 counts as 1
               {R"(,"divisions":1,"drawEdges":false)", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    editor.doc().clearAll();
    // Read after the clearing, so that clearing the drawing between cases cannot be mistaken for a
    // step of the request.
    const size_t steps = undoSteps();
    const JsonValue reply =
        postJson("/center_line", fmt::format(R"({{"x1":0,"y1":0,"x2":40,"y2":0,"lengthMm":10{}}})", c.extra));
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(reply["createdIds"].size(), c.marks);
    EXPECT_EQ(size_t(editor.doc().count()), c.marks);
    // One division without ends makes no mark. That is still answered with ok, but an unchanged
    // drawing takes no undo step.
    EXPECT_EQ(undoSteps(), steps + (c.marks ? 1 : 0));
  }
  // Four divisions without the ends: marks 10 mm long across x = 10, 20 and 30.
  editor.doc().clearAll();
  postJson("/center_line", R"({"x1":0,"y1":0,"x2":40,"y2":0,"lengthMm":10,"divisions":4,"drawEdges":false})");
  ASSERT_EQ(editor.doc().count(), 3);
  for (int i = 0; i < 3; ++i) {
    const TSK_Path* mark = editor.doc()[i];
    // The 40 mm are cut into 4 parts of 10 mm, so mark i stands at x = 10 * (i + 1).
    EXPECT_NEAR(mark->FStartPt.x, 10.0f * float(i + 1), 1e-4);
    // The absolute value leaves open which end of the mark is the start.
    EXPECT_NEAR(std::fabs(mark->FEndPt.y - mark->FStartPt.y), 10.0f, 1e-4);
  }
}

TEST_F(EditRoutes, CentreLineValuesAreCheckedBeforeAnyMark)
{
  // 1001 divisions is the first value over the limit; the accepted request further down uses 1000,
  // so the two pin the limit from both sides.
  expectRefused(
      "/center_line",
      {{R"({"x1":0,"y1":0,"x2":40,"y2":0,"lengthMm":10,"divisions":1001})", R"({"error":"divisions out of range"})"},
       {R"({"x1":0,"y1":0,"x2":40,"y2":0})", R"({"error":"x1,y1,x2,y2,lengthMm are required"})"},
       {R"({"x1":0,"y1":0,"x2":40,"y2":0,"lengthMm":10,"drawEdges":"no"})", ""},
       {R"({"x1":0,"y1":0,"x2":40,"y2":0,"lengthMm":10,"divisions":2.5})", ""}});
  EXPECT_EQ(editor.doc().count(), 0);
  const size_t steps = undoSteps();
  // The most divisions a request may ask for.
  const JsonValue reply = postJson("/center_line", R"({"x1":0,"y1":0,"x2":1000,"y2":0,"lengthMm":2,"divisions":1000})");
  // 1000 divisions with both ends drawn give 1001 marks, and the whole batch is a single undo
  // step.
  EXPECT_EQ(reply["createdIds"].size(), 1001u);
  EXPECT_EQ(undoSteps(), steps + 1);
}

// ---- distance mark ----------------------------------------------------------------------------

TEST_F(EditRoutes, ADistanceMarkCrossesTheReferenceWithTheEditorsMarkLength)
{
  const int32_t reference = add(makeLine({0, 0}, {20, 0}))->ID();
  const size_t steps = undoSteps();
  // The point lies 5 mm off the line, too far to count as on it. This reply has "ok":false, while
  // an unknown reference gets an error with its id.
  EXPECT_EQ(post("/distance_marking", fmt::format(R"({{"refShapeId":{},"x":5,"y":5}})", reference)).body,
            R"~({"ok":false,"error":"could not create marking line (point not on reference?)"})~");
  EXPECT_EQ(post("/distance_marking", R"({"refShapeId":9,"x":5,"y":0})").body,
            R"({"error":"reference shape not found","id":9})");
  // Shape 9 does not exist either, but the missing y is reported, so the fields are checked before
  // the shape is looked up.
  EXPECT_EQ(post("/distance_marking", R"({"refShapeId":9,"x":5})").body, R"({"error":"refShapeId,x,y are required"})");
  EXPECT_EQ(undoSteps(), steps);

  const McpReply reply = post("/distance_marking", fmt::format(R"({{"refShapeId":{},"x":5,"y":0}})", reference));
  EXPECT_EQ(reply.body, R"({"ok":true,"id":2})");
  const TSK_Path* mark = shape(2);
  ASSERT_TRUE(mark);
  // The reference is horizontal, so a mark crossing it at (5,0) is vertical and both its ends have
  // x = 5.
  EXPECT_NEAR(mark->FStartPt.x, 5.0f, 1e-4);
  EXPECT_NEAR(mark->FEndPt.x, 5.0f, 1e-4);
  EXPECT_NEAR(std::fabs(mark->FEndPt.y - mark->FStartPt.y), 3.0f, 1e-4); // the 3 mm default
  EXPECT_EQ(undoSteps(), steps + 1);
}

// ---- drawing check ----------------------------------------------------------------------------

TEST_F(EditRoutes, ResolvingAShapeStraightensItOnceAndThenChangesNothing)
{
  const int32_t line = add(makeLine({0, 0}, {20, 0.1f}))->ID();
  const size_t steps = undoSteps();
  EXPECT_EQ(post("/resolve_shape", fmt::format(R"({{"shapeId":{}}})", line)).body, R"({"ok":true,"id":1})");
  // Compared exactly and not within a tolerance: the slope of 0.1 mm over 20 mm must be gone, not
  // merely reduced.
  EXPECT_EQ(shape(line)->FStartPt.y, shape(line)->FEndPt.y);
  EXPECT_EQ(undoSteps(), steps + 1);
  // The second request finds nothing left to straighten. It is answered just like the first, so
  // the undo count is what shows that no change was recorded.
  EXPECT_EQ(post("/resolve_shape", fmt::format(R"({{"shapeId":{}}})", line)).body, R"({"ok":true,"id":1})");
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_EQ(post("/resolve_shape", R"({"shapeId":42})").body, R"({"error":"shape not found","id":42})");
  // An empty object parses and lacks the id, while an empty body does not parse at all, so the two
  // get different replies.
  EXPECT_EQ(post("/resolve_shape", "{}").body, R"({"error":"shapeId is required"})");
  EXPECT_EQ(post("/resolve_shape", "").body, R"({"error":"invalid JSON body"})");
}

TEST_F(EditRoutes, RegularizingCountsItsAdjustmentsAndTakesAStepOnlyWhenThereWereAny)
{
  // The first line is 0.1 mm off horizontal, and the second starts 0.05 mm beside its end, which
  // gives the route small errors to correct.
  add(makeLine({0, 0}, {10, 0.1f}));
  add(makeLine({10.05f, 0.1f}, {10.05f, 20}));
  const size_t steps = undoSteps();
  // The body is not JSON and the route succeeds all the same, so it takes no settings from the
  // request.
  const JsonValue reply = postJson("/regularize", "ignored");
  EXPECT_EQ(reply["ok"], true);
  // Only a lower bound is checked, so the way adjustments are counted may change. The second run
  // must report exactly 0, which means the first one left nothing to correct.
  EXPECT_GE(int(reply["adjusted"]), 1);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_FALSE(editor.services.status.empty());
  EXPECT_EQ(post("/regularize").body, R"({"ok":true,"adjusted":0})");
  EXPECT_EQ(undoSteps(), steps + 1);
}

// ---- document and view ------------------------------------------------------------------------

TEST_F(EditRoutes, ANewDocumentReplacesUnsavedWorkWithoutAsking)
{
  add(makeLine({0, 0}, {10, 0}));
  TakeUndoSnapshot(editor.ctx);
  // The file name, active layer and palette entry are moved off their starting values, since the
  // resets checked below would otherwise pass without any work being done.
  editor.state.document.FFilename = "/somewhere/pattern.skc";
  editor.state.layers.FActiveLayer = 2;
  editor.palette.SelectPalette(editor.palette[4]);
  // Makes sure the document counts as changed; otherwise the missing question about unsaved work
  // would prove nothing.
  ASSERT_TRUE(editor.doc().FIsChanged);

  EXPECT_EQ(post("/doc/new").body, R"({"ok":true})");
  EXPECT_EQ(editor.json("GET", "/doc")["shapeCount"], 0);
  EXPECT_TRUE(editor.services.messages.empty());
  EXPECT_TRUE(editor.state.document.FFilename.empty());
  EXPECT_EQ(editor.state.layers.FActiveLayer, 0);
  EXPECT_EQ(editor.palette.GetSelectedPalletIndex(), 0);
  EXPECT_FALSE(editor.doc().FIsChanged);
  // The old history is dropped, not extended. The one snapshot left is the state of the empty
  // document, so there is no earlier one to go back to and the previous drawing cannot be undone
  // into view.
  EXPECT_EQ(undoSteps(), 1u); // the new document's first snapshot
  EXPECT_FALSE(CanUndo(editor.state.undo));
}

// A window that fits the view somewhere of its own.
class FittingWindow : public McpWindowServices {
public:
  int fits = 0;
  void FitView(const EditContext& ctx) override
  {
    ++fits;
    // Values with more than three decimals make the rounding visible: 3.14159 is answered as 3.142
    // and -12.3456 as -12.346, while 7.0 is written as plain 7.
    ctx.state.view.FScale = {3.14159f, 3.14159f};
    ctx.state.view.FOffset = {-12.3456f, 7.0f};
  }
};

TEST_F(EditRoutes, TheFittedViewIsAnsweredWithUpToThreeDecimals)
{
  EXPECT_EQ(post("/viewport/fit").body, R"({"ok":true,"scale":10,"offsetX":0,"offsetY":0})");
  FittingWindow window;
  // Uses the test editor's state and palette but replaces its window, so the route's call to
  // FitView lands in the class above. The window has to outlive the context that refers to it.
  const McpContext ctx{editor.ctx, editor.palette, window};
  const McpReply reply = mcpDispatch(ctx, {"POST", "/viewport/fit", ""});
  EXPECT_EQ(reply.body, R"({"ok":true,"scale":3.142,"offsetX":-12.346,"offsetY":7})");
  // The reply alone could come from values already in the view; the count shows that the route
  // asked the window exactly once.
  EXPECT_EQ(window.fits, 1);
}

// ---- over HTTP --------------------------------------------------------------------------------

class EditRoutesOverHttp : public ::testing::Test {
protected:
  test::McpEditor editor;
  // Declared after the editor because the handler uses it. Members are built in order and
  // destroyed in reverse, so the editor exists for as long as the server can call the handler.
  test::LoopbackInterface mcp{[this](const McpRequest& r) { return mcpDispatch(editor.context(), r); }};

  std::string post(const std::string& path, const std::string& body)
  {
    httplib::Client cli = mcp.client();
    const auto res = cli.Post(path.c_str(), body, "application/json");
    // EXPECT is used with an early return because the ASSERT macros work only in functions
    // returning void. Without the return, a failed connection would be read through an empty
    // result.
    EXPECT_TRUE(res);
    if (!res) return {};
    // Refusals travel with status 200 as well; the caller tells them apart by the body.
    EXPECT_EQ(res->status, 200);
    return res->body;
  }
};

TEST_F(EditRoutesOverHttp, SplitChamferAndANewDocument)
{
  // Added through the editor directly, without snapshots. The ids still run in order: these are 1
  // and 2, the split creates 3, and the parallel lines added later are 4 and 5.
  editor.add(makeLine({0, 0}, {20, 0}));
  editor.add(makeLine({10, -10}, {10, 10}));
  EXPECT_EQ(post("/split_at_intersection", R"({"shapeId":1,"x":10,"y":5})"),
            R"({"ok":false,"error":"no intersection on this shape near the point"})");
  EXPECT_EQ(post("/split_at_intersection", R"({"shapeId":1,"x":10,"y":4.9})"),
            R"({"ok":true,"id":1,"createdIds":[3],"splitPoint":{"x":10,"y":0}})");

  editor.add(makeLine({0, 30}, {10, 30}));
  editor.add(makeLine({0, 35}, {10, 35}));
  // The dash arrives as UTF-8.
  EXPECT_EQ(post("/shapes/chamfer", R"({"lineId1":4,"lineId2":5})"),
            "{\"ok\":false,\"error\":\"lines do not intersect \xE2\x80\x94 cannot chamfer\"}");

  EXPECT_EQ(post("/doc/new", ""), R"({"ok":true})");
  httplib::Client cli = mcp.client();
  const auto doc = cli.Get("/doc");
  ASSERT_TRUE(doc);
  // Read back with a separate request, which shows that the new document persists on the server
  // side between calls.
  EXPECT_EQ(parseJsonText(doc->body)["shapeCount"], 0);
}

} // namespace
} // namespace skivora
