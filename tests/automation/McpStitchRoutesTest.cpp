// Stitching from the automation interface: one hole by blade, rows along a route by pitch, by
// count and by corners, rows round whole outlines, the stitch order and the thread; and what is
// refused changing nothing: no iron, values out of range, values of the wrong type.
#include "McpTestSupport.h"
#include "document/LayerState.h"
#include "document/SettingsState.h"
#include "document/StitchLinks.h"
#include "document/UndoState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/ShapeKind.h"
#include "tools/ChainPricking.h"

#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <set>

namespace skivora {
namespace {

// Checks the stitching routes against the editor's document, undo list and pricking settings.
// Requests go straight to the editor through post and json, and only the last test repeats the
// main ones over HTTP. The usual path is to draw lines or circles, post a request, turn the
// reply's createdIds into shapes with holesOf and check their places, links, layer and blade. The
// fixture selects a pricking iron first, since the routes that make holes refuse to work without
// one. Most tests also compare the undo count and the selected iron, which the routes must leave
// as the user set them.
class StitchRoutes : public ::testing::Test {
protected:
  test::McpEditor editor;

  StitchRoutes() { editor.state.stitch.SelectPrickingIron(*editor.state.stitch.FPrickingIronGroups[0], 1); }

  // Keeps status and raw text, for refusals and exact replies; json below gives only the parsed
  // body, so a status has to be checked through this one.
  McpReply post(const std::string& path, const std::string& body) { return editor.request("POST", path, body); }
  JsonValue json(const std::string& path, const std::string& body) { return editor.json("POST", path, body); }

  TSK_Path* shape(int32_t id) const { return FindShapeById(*editor.state.document.PathList, id); }
  size_t undoSteps() const { return editor.state.undo.FUndoList.size(); }
  // Collects every hole in document order, including those a request did not make; compare with
  // holesOf, which follows the reply.
  std::vector<TSK_Path*> holes() const
  {
    std::vector<TSK_Path*> out;
    for (TSK_Path* s : *editor.state.document.PathList)
      if (s->FShapeType == TShapeKind::StitchHole) out.push_back(s);
    return out;
  }
  // Keeps the order of createdIds, so made[k] can be checked against the k-th place on the route.
  std::vector<TSK_Path*> holesOf(const JsonValue& reply) const
  {
    std::vector<TSK_Path*> out;
    for (const JsonValue& id : reply["createdIds"]) out.push_back(shape(id.get<int32_t>()));
    return out;
  }
  // The drawing made so far becomes an undo step, as the user's drawing would be.
  void drawn() { TakeUndoSnapshot(editor.ctx); }
  // A plain pointer for comparing identity: an equal pointer before and after a request means that
  // no other iron was selected. The selection keeps ownership.
  const TPrickingIron* tabIron() const { return editor.state.stitch.FSelectedPrickingIron.get(); }
  // A closed rectangle of four lines, 40 × 20 mm.
  void addRectangle()
  {
    const TPointF c[] = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    // The modulo leads the fourth line back to corner 0 and so closes the outline. Its length is
    // 40 + 20 + 40 + 20 = 120 mm, which gives 30 holes at pitch 4.
    for (int i = 0; i < 4; ++i) editor.add(test::makeLine(c[i], c[(i + 1) % 4]));
  }
};

// The blade name is read without regard to case. An absent name and an unknown one such as "oval"
// both give D instead of an error.
TEST_F(StitchRoutes, OneHoleTakesItsBladeFromStitchTypeAndLeavesTheIronAlone)
{
  const struct {
    const char* body;
    const char* stitchType;
  } cases[] = {{R"({"cx":5,"cy":6})", "D"},
               {R"({"cx":5,"cy":6,"stitchType":"French"})", "F"},
               {R"({"cx":5,"cy":6,"stitchType":"FLAT"})", "L"},
               {R"({"cx":5,"cy":6,"stitchType":"round"})", "R"},
               {R"({"cx":5,"cy":6,"stitchType":"oval"})", "D"}};
  const TPrickingIron* iron = tabIron();
  for (const auto& c : cases) {
    const size_t steps = undoSteps();
    const McpReply reply = post("/shapes/stitch_hole", c.body);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const int32_t id = parseJsonText(reply.body)["id"];
    EXPECT_EQ(reply.body, fmt::format(R"({{"ok":true,"id":{}}})", id));
    const TSK_Path* hole = shape(id);
    ASSERT_TRUE(hole);
    EXPECT_EQ(hole->FStitchType, c.stitchType) << c.body;
    EXPECT_EQ(hole->FCenter, TPointF(5, 6));
    EXPECT_EQ(hole->FRotation, 0.0f);
    EXPECT_EQ(hole->FLayerID, editor.state.layers.FActiveLayer);
    // -1 stands for no neighbour: a single hole belongs to no row.
    EXPECT_EQ(hole->FPrevStitchID, -1);
    EXPECT_EQ(hole->FNextStitchID, -1);
    // The reply counts palette entries from 1, so this is the entry that the shape stores as 36.
    EXPECT_EQ(editor.json("GET", "/shapes/" + std::to_string(id))["paletteIdx"], 37);
    EXPECT_EQ(undoSteps(), steps + 1);
    // The pointer shows that the iron was not exchanged, and the blade on the next line that it
    // was not altered in place, which a request for another blade might otherwise do.
    EXPECT_EQ(tabIron(), iron);
    EXPECT_EQ(iron->FBladeType, "D");
  }
}

TEST_F(StitchRoutes, OneHoleFollowsAngleLayerAndReverse)
{
  editor.doc().addLayer(7, "Back", true);
  // The inversion is not part of the request: the hole takes it from the editor's current mode.
  editor.state.stitch.FIsInvertedStitchMode = true;
  const int32_t id = json("/shapes/stitch_hole", R"({"cx":1,"cy":2,"angle":30,"layerId":7})")["id"];
  const TSK_Path* hole = shape(id);
  EXPECT_EQ(hole->FRotation, 30.0f);
  EXPECT_EQ(hole->FLayerID, 7);
  EXPECT_TRUE(hole->FStitchInversed);
}

TEST_F(StitchRoutes, WithoutAPrickingIronNothingIsMade)
{
  // Both outlines are ones the routes could prick, so the absent iron is the only reason left for
  // the three refusals.
  addRectangle();
  editor.add(test::makeLine({0, 50}, {100, 50}));
  // Undoes the selection made by the fixture's constructor.
  editor.state.stitch.FSelectedPrickingIron.reset();
  const JsonValue before = test::documentJson(editor.doc());
  const size_t steps = undoSteps();
  const std::string noIron = R"({"ok":false,"error":"no pricking iron selected"})";
  EXPECT_EQ(post("/shapes/stitch_hole", R"({"cx":1,"cy":2})").body, noIron);
  EXPECT_EQ(post("/stitch/along_path", R"({"startPoint":{"x":0,"y":50},"endPoint":{"x":100,"y":50}})").body, noIron);
  EXPECT_EQ(post("/stitch/loop", R"({"pointOnLoop":{"x":20,"y":0}})").body, noIron);
  EXPECT_EQ(test::documentJson(editor.doc()), before);
  EXPECT_EQ(undoSteps(), steps);
}

TEST_F(StitchRoutes, AlongAStraightLineByFixedPitchAndByCount)
{
  editor.add(test::makeLine({0, 0}, {100, 0}));
  const size_t steps = undoSteps();
  JsonValue reply = json("/stitch/along_path",
                         R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":100,"y":0},"mode":"fixed","pitchMm":4})");
  EXPECT_EQ(reply["ok"], true);
  // 100 / 4 = 25 gaps, and an open row has a hole at both ends, hence 26.
  EXPECT_EQ(reply["holeCount"], 26);
  EXPECT_EQ(reply["actualPitchMm"], 4);
  EXPECT_FALSE(reply.contains("cornerMode"));
  std::vector<TSK_Path*> made = holesOf(reply);
  ASSERT_EQ(made.size(), 26u);
  EXPECT_EQ(holes().size(), 26u);
  for (size_t k = 0; k < made.size(); ++k) {
    ASSERT_TRUE(made[k]);
    // The k-th created id is the k-th hole from the start point, so the row is reported in route
    // order.
    EXPECT_NEAR(made[k]->FCenter.x, 4.0f * float(k), 1e-3) << k;
    EXPECT_NEAR(made[k]->FCenter.y, 0.0f, 1e-3);
    EXPECT_EQ(made[k]->FPalletIndex, 36);
    // Laid evenly, the holes are not linked.
    EXPECT_EQ(made[k]->FPrevStitchID, -1);
    EXPECT_EQ(made[k]->FNextStitchID, -1);
  }
  // The whole row is one undo step, not one per hole.
  EXPECT_EQ(undoSteps(), steps + 1);

  // A second line below: 11 holes over 100 mm start at pitch 10.
  editor.add(test::makeLine({0, 30}, {100, 30}));
  // Uses a line of its own because holes already standing on a route change the result, as the
  // next test shows.
  reply = json("/stitch/along_path",
               R"({"startPoint":{"x":0,"y":30},"endPoint":{"x":100,"y":30},"mode":"count","holeCount":11})");
  EXPECT_EQ(reply["holeCount"], 11);
  // 11 holes leave 10 gaps, and 100 / 10 = 10.
  EXPECT_EQ(reply["actualPitchMm"], 10);
  made = holesOf(reply);
  ASSERT_EQ(made.size(), 11u);
  for (size_t k = 0; k < made.size(); ++k) EXPECT_NEAR(made[k]->FCenter.x, 10.0f * float(k), 1e-3);
}

TEST_F(StitchRoutes, ByCountAlongALineAlreadyPrickedKeepsOnlyATrialWithASmallerGap)
{
  // The line of 100 mm pricked at pitch 4, then asked for 11 holes: the start pitch is 10. The
  // walk at 10 finds the hole at 20 standing and ends at 10 (gap 80, estimate 10 + 80 / 2 = 50);
  // the search from 50 ends on the end point with gap 0, and that trial is kept: 0, 50, 100.
  editor.add(test::makeLine({0, 0}, {100, 0}));
  // No mode is given here, and the pitch is used as in fixed mode.
  ASSERT_EQ(
      json("/stitch/along_path", R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":100,"y":0},"pitchMm":4})")["holeCount"],
      26);
  // Pitch 10 meets the standing row at 20, the first place after the start that both 10 and 4
  // divide, which leaves 100 - 20 = 80 uncovered.
  const JsonValue reply = json(
      "/stitch/along_path", R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":100,"y":0},"mode":"count","holeCount":11})");
  // The reply tells what was laid, not what was asked for: 3 holes instead of 11, with the pitch
  // of the trial that was kept.
  EXPECT_EQ(reply["holeCount"], 3) << reply.dump();
  EXPECT_EQ(reply["actualPitchMm"], 50) << reply.dump();
  const std::vector<TSK_Path*> made = holesOf(reply);
  ASSERT_EQ(made.size(), 3u);
  for (size_t k = 0; k < made.size(); ++k) EXPECT_NEAR(made[k]->FCenter.x, 50.0f * float(k), 1e-3) << k;
}

TEST_F(StitchRoutes, AlongPathRefusals)
{
  editor.add(test::makeLine({0, 0}, {100, 0}));
  // Takes the drawing into the undo list first, so the count read below already covers it.
  drawn();
  const JsonValue before = test::documentJson(editor.doc());
  const size_t steps = undoSteps();
  const TPrickingIron* iron = tabIron();
  // Values of the wrong type give status 500, and values out of range or without a route give 200
  // with an error text. Pitches 0.4 and 100.5 are refused, while 0.5 and 100 are accepted in later
  // tests. A count of 10000 passes the general limit, but over 100 mm it would need a pitch of
  // about 0.01. The fractional holeCount fails although no count mode is asked for.
  const struct {
    const char* body;
    int status;
    const char* reply; // null: only the status is checked
  } cases[] = {
      {R"({"startPoint":{"x":0,"y":0}})", 200, R"({"error":"startPoint and endPoint are required"})"},
      {"[]", 200, R"({"error":"invalid JSON body"})"},
      {R"({"startPoint":{"x":5,"y":0},"endPoint":{"x":5,"y":0},"stitchType":"french"})", 200,
       R"({"ok":false,"error":"no route found between startPoint and endPoint"})"},
      {R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":100,"y":0},"mode":"count","holeCount":1})", 200,
       R"({"ok":false,"error":"cannot compute pitch: no route or holeCount <= 1"})"},
      {R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":100,"y":0},"pitchMm":0.4})", 200,
       R"({"error":"pitchMm out of range"})"},
      {R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":100,"y":0},"pitchMm":100.5})", 200,
       R"({"error":"pitchMm out of range"})"},
      {R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":100,"y":0},"mode":"count","holeCount":10001})", 200,
       R"({"error":"holeCount out of range"})"},
      // More holes than the route holds at the finest pitch.
      {R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":100,"y":0},"mode":"count","holeCount":10000})", 200,
       R"({"error":"holeCount out of range"})"},
      {R"({"startPoint":{"x":0,"y":0},"endPoint":[0,100]})", 500, nullptr},
      {R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":100,"y":0},"holeCount":2.5})", 500, nullptr},
      {R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":100,"y":0},"stitchType":3})", 500, nullptr},
  };
  for (const auto& c : cases) {
    const McpReply reply = post("/stitch/along_path", c.body);
    EXPECT_EQ(reply.status, c.status) << c.body;
    if (c.reply) {
      EXPECT_EQ(reply.body, c.reply) << c.body;
    }
    // Matters most for the request that names a blade and then finds no route: the iron must be
    // the same after a failure too.
    EXPECT_EQ(tabIron(), iron) << c.body;
  }
  EXPECT_EQ(test::documentJson(editor.doc()), before);
  EXPECT_EQ(undoSteps(), steps);
  EXPECT_EQ(iron->FBladeType, "D");
}

TEST_F(StitchRoutes, CornerModesLinkTheirHolesAndKeepTheLayer)
{
  editor.doc().addLayer(7, "Back", true);
  // Modes 0 and 1 chain their holes and are echoed in the reply; mode 2 does neither along an open
  // route.
  const struct {
    int cornerMode;
    bool linked;
  } cases[] = {{0, true}, {1, true}, {2, false}};
  // Each pass draws its L 50 mm further down. The L is only 20 mm high, so the routes of different
  // modes never touch.
  float y = 0;
  for (const auto& c : cases) {
    // An L of two lines, so the corner modes have a junction to stand on.
    editor.add(test::makeLine({0, y}, {40, y}));
    editor.add(test::makeLine({40, y}, {40, y + 20}));
    // The end point is (40, y + 20), at the far end of the second line, so the route has to turn
    // the corner at (40, y).
    const JsonValue reply =
        json("/stitch/along_path", fmt::format(R"({{"startPoint":{{"x":0,"y":{}}},)"
                                               R"("endPoint":{{"x":40,"y":{}}},"cornerMode":{},)"
                                               R"("mode":"fixed","stitchType":"flat","layerId":7}})",
                                               y, y + 20, c.cornerMode));
    EXPECT_EQ(reply["ok"], true) << c.cornerMode;
    EXPECT_EQ(reply.contains("cornerMode"), c.cornerMode < 2);
    if (c.cornerMode < 2) {
      EXPECT_EQ(reply["cornerMode"], c.cornerMode);
    }
    const std::vector<TSK_Path*> made = holesOf(reply);
    ASSERT_GT(made.size(), 10u) << c.cornerMode;
    EXPECT_EQ(reply["holeCount"], int(made.size()));
    for (size_t k = 0; k < made.size(); ++k) {
      EXPECT_EQ(made[k]->FLayerID, 7) << c.cornerMode;
      EXPECT_EQ(made[k]->FStitchType, "L");
      if (k > 0) {
        // Compares both ways: in mode 2 the test fails if a hole does point back to the one before
        // it. The first hole has none before it and is skipped.
        EXPECT_EQ(made[k]->FPrevStitchID == made[k - 1]->ID(), c.linked) << c.cornerMode << " " << k;
      }
    }
    // A hole stands on the junction.
    bool onCorner = false;
    // Allows a thousandth of a millimetre for rounding in the walk.
    for (const TSK_Path* hole : made) onCorner = onCorner || PointDistance(hole->FCenter, {40, y}) < 1e-3f;
    EXPECT_TRUE(onCorner) << c.cornerMode;
    EXPECT_EQ(tabIron()->FBladeType, "D");
    y += 50;
  }
  // layerId 7 applies to the new holes alone and does not switch the layer the user is working on.
  EXPECT_EQ(editor.state.layers.FActiveLayer, 0);
}

// The pitch is allowed and would need only 6000 / 100 = 60 gaps, so no range check refuses this
// request. The answer is ok with no holes, and neither a message nor an undo step is left behind.
TEST_F(StitchRoutes, AWalkStoppedByItsGuardIsAFailedTrialWithoutAMessage)
{
  editor.add(test::makeLine({0, 0}, {6000, 0}));
  const size_t steps = undoSteps();
  const McpReply reply =
      post("/stitch/along_path", R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":6000,"y":0},"pitchMm":100})");
  EXPECT_EQ(reply.body, R"({"ok":true,"holeCount":0,"actualPitchMm":100,"createdIds":[]})");
  EXPECT_TRUE(editor.services.messages.empty());
  EXPECT_EQ(undoSteps(), steps);
}

// A row cannot be spaced wider than a walk may go: the search refuses such a pitch, and with no
// trial left answers ok with no holes.
TEST_F(StitchRoutes, RowsTooLongToWalkAnswerOkWithNoHoles)
{
  // At pitch 0.5 this line would take 200000 / 0.5 = 400000 gaps.
  editor.add(test::makeLine({0, 0}, {200000, 0}));
  const size_t steps = undoSteps();
  EXPECT_EQ(post("/stitch/along_path",
                 R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":200000,"y":0},"mode":"fixed","pitchMm":0.5})")
                .body,
            R"({"ok":true,"holeCount":0,"actualPitchMm":0.5,"createdIds":[]})");

  // An outline of 40 m round, pricked evenly.
  const TPointF c[] = {{0, 1000}, {10000, 1000}, {10000, 11000}, {0, 11000}};
  for (int i = 0; i < 4; ++i) editor.add(test::makeLine(c[i], c[(i + 1) % 4]));
  // The outline measures 40000 mm, which at the pitch of 4 reported back means 10000 holes.
  EXPECT_EQ(post("/stitch/loop", R"({"pointOnLoop":{"x":5000,"y":1000},"cornerMode":2})").body,
            R"({"ok":true,"holeCount":0,"actualPitchMm":4,"createdIds":[]})");
  EXPECT_TRUE(holes().empty());
  EXPECT_TRUE(editor.services.messages.empty());
  // Covers both requests, and also shows that adding lines through the helper takes no step of its
  // own.
  EXPECT_EQ(undoSteps(), steps);
}

TEST_F(StitchRoutes, ALoopRoundACircleListsOnlyTheHolesItMade)
{
  editor.add(test::makeCircle({50, 50}, 20));
  // A hole that stood there before: never listed.
  const int32_t old = editor.addHole({30, 50})->ID();
  const size_t steps = undoSteps();
  const JsonValue reply = json("/stitch/loop", R"({"pointOnLoop":{"x":70,"y":50}})");
  EXPECT_EQ(reply["ok"], true);
  const std::vector<TSK_Path*> made = holesOf(reply);
  ASSERT_GT(made.size(), 20u);
  // Everything in the document is either a listed hole or the old one, so the route neither
  // removed the old hole nor made one it did not report.
  EXPECT_EQ(holes().size(), made.size() + 1);
  std::set<int32_t> ids;
  for (const TSK_Path* hole : made) {
    ASSERT_TRUE(hole);
    EXPECT_NE(hole->ID(), old);
    EXPECT_NEAR(PointDistance(hole->FCenter, {50, 50}), 20.0f, 0.05f);
    ids.insert(hole->ID());
  }
  // A set drops repeats, so equal sizes mean that no id was listed twice.
  EXPECT_EQ(ids.size(), made.size());
  // In document order.
  for (size_t k = 1; k < made.size(); ++k) EXPECT_LT(made[k - 1]->ID(), made[k]->ID());
  EXPECT_EQ(undoSteps(), steps + 1);
  // All around: the holes reach every side of the circle.
  float minX = 100, maxX = 0, minY = 100, maxY = 0;
  // Looks at all holes, not only the new ones, because the old one already holds the left side at
  // x = 30.
  for (const TSK_Path* hole : holes()) {
    minX = std::min(minX, hole->FCenter.x);
    maxX = std::max(maxX, hole->FCenter.x);
    minY = std::min(minY, hole->FCenter.y);
    maxY = std::max(maxY, hole->FCenter.y);
  }
  // Each limit is 1 mm inside the circle's outermost point, 30 or 70, so a row that left one side
  // open would fail.
  EXPECT_LT(minX, 31.0f);
  EXPECT_GT(maxX, 69.0f);
  EXPECT_LT(minY, 31.0f);
  EXPECT_GT(maxY, 69.0f);
}

TEST_F(StitchRoutes, ALoopPricksMillimetresInInchModeAndPutsNothingBack)
{
  addRectangle();
  TSK_Options& o = editor.state.settings.FOptions;
  // With inches chosen in the window, pitchMm must still be read as millimetres.
  o.UnitMode = TUnitMode::umIN;
  // A copy taken before the request, so the comparison at the end sees any change to the pricking
  // tab's controls.
  const SettingsControls controls = editor.state.settings.FSettingsControls;
  const TPrickingIron* iron = tabIron();
  const JsonValue reply =
      json("/stitch/loop",
           R"({"pointOnLoop":{"x":20,"y":0},"mode":"fixed","pitchMm":4,"cornerMode":2,"stitchType":"round"})");
  // 120 / 4 = 30. A closed outline has as many holes as gaps, with no extra hole at the end as on
  // an open line.
  EXPECT_EQ(reply["holeCount"], 30);
  EXPECT_EQ(reply["actualPitchMm"], 4);
  const std::vector<TSK_Path*> made = holesOf(reply);
  ASSERT_EQ(made.size(), 30u);
  // Measures straight from hole to hole. Both side lengths are multiples of 4, so holes can stand
  // on the corners and no gap is shortened by cutting across one.
  for (size_t k = 1; k < made.size(); ++k) EXPECT_NEAR(PointDistance(made[k - 1]->FCenter, made[k]->FCenter), 4, 1e-3);
  EXPECT_EQ(made[0]->FStitchType, "R");
  // Mode 2 does link its holes on a loop, unlike the same mode along an open route.
  EXPECT_EQ(made.back()->FNextStitchID, made[0]->ID()); // a closed row
  // The pricking tab's choices are the window's: nothing of them changed.
  EXPECT_EQ(tabIron(), iron);
  EXPECT_EQ(iron->FBladeType, "D");
  EXPECT_EQ(editor.state.settings.FSettingsControls.rbFixedPitch, controls.rbFixedPitch);
  EXPECT_EQ(editor.state.settings.FSettingsControls.cmbCornerMode, controls.cmbCornerMode);
  EXPECT_EQ(editor.state.layers.FActiveLayer, 0);
}

TEST_F(StitchRoutes, ALoopByCornersAndByCount)
{
  addRectangle();
  // Neither mode nor pitch is given; the reply below shows 4 as the pitch used.
  JsonValue reply = json("/stitch/loop", R"({"pointOnLoop":{"x":20,"y":0},"cornerMode":1,"layerId":0})");
  std::vector<TSK_Path*> made = holesOf(reply);
  ASSERT_EQ(made.size(), 30u); // 10 + 5 + 10 + 5 at pitch 4
  EXPECT_EQ(reply["actualPitchMm"], 4);

  // Lies well away from the rectangle, so the holes already made there do not affect this row.
  editor.add(test::makeCircle({100, 100}, 20));
  reply = json("/stitch/loop", R"({"pointOnLoop":{"x":120,"y":100},"mode":"count","holeCount":24})");
  // On a closed outline the count equals the number of gaps, so 24 holes divide the circle into 24
  // parts.
  EXPECT_EQ(reply["holeCount"], 24);
  EXPECT_EQ(holesOf(reply).size(), 24u);
}

TEST_F(StitchRoutes, LoopRefusals)
{
  addRectangle();
  editor.add(test::makeLine({0, 50}, {100, 50}));
  editor.doc().addLayer(7, "Back", true);
  // Put on layer 7 while layer 0 stays active. The point (210, 200) used below lies exactly on
  // this circle, so only the layer can make the search fail.
  editor.add(test::makeCircle({200, 200}, 10), false, 7);
  drawn();
  const JsonValue before = test::documentJson(editor.doc());
  const size_t steps = undoSteps();
  // Corner modes run from 0 to 2, so 3 is the first one refused. The 9000 holes stay under the
  // general limit but would need 120 / 9000, about 0.013 mm, which is far below the finest pitch.
  // The point (50, 50) does hit a shape, but an open line.
  const struct {
    const char* body;
    int status;
    const char* reply;
  } cases[] = {
      {"{}", 200, R"({"error":"pointOnLoop is required"})"},
      {R"({"pointOnLoop":{"x":500,"y":500}})", 200, R"({"ok":false,"error":"no shape found near pointOnLoop"})"},
      // Outlines are looked for on the active layer only.
      {R"({"pointOnLoop":{"x":210,"y":200}})", 200, R"({"ok":false,"error":"no shape found near pointOnLoop"})"},
      {R"({"pointOnLoop":{"x":50,"y":50}})", 200,
       R"({"ok":false,"error":"shape at pointOnLoop is not part of a closed loop"})"},
      {R"({"pointOnLoop":{"x":20,"y":0},"pitchMm":0.49})", 200, R"({"error":"pitchMm out of range"})"},
      {R"({"pointOnLoop":{"x":20,"y":0},"mode":"count","holeCount":10001})", 200,
       R"({"error":"holeCount out of range"})"},
      {R"({"pointOnLoop":{"x":20,"y":0},"mode":"count","holeCount":9000})", 200,
       R"({"error":"holeCount out of range"})"},
      {R"({"pointOnLoop":{"x":20,"y":0},"cornerMode":99})", 200, R"({"error":"cornerMode out of range"})"},
      {R"({"pointOnLoop":{"x":20,"y":0},"cornerMode":-7})", 200, R"({"error":"cornerMode out of range"})"},
      {R"({"pointOnLoop":{"x":20,"y":0},"cornerMode":3})", 200, R"({"error":"cornerMode out of range"})"},
      {R"({"pointOnLoop":[20,0]})", 500, nullptr},
      {R"({"pointOnLoop":{"x":20,"y":0},"mode":4})", 500, nullptr},
  };
  for (const auto& c : cases) {
    const McpReply reply = post("/stitch/loop", c.body);
    EXPECT_EQ(reply.status, c.status) << c.body;
    if (c.reply) {
      EXPECT_EQ(reply.body, c.reply) << c.body;
    }
  }
  // One comparison after all cases is enough: a change made by any of them would still be there.
  EXPECT_EQ(test::documentJson(editor.doc()), before);
  EXPECT_EQ(undoSteps(), steps);
}

TEST_F(StitchRoutes, FixingTheOrder)
{
  const size_t steps = undoSteps();
  // The body is not read as JSON, so even plain text is accepted. With no holes there is nothing
  // to order and no step to take.
  EXPECT_EQ(post("/fix_stitch_order", "ignored").body, R"({"ok":true,"reordered":0})");
  EXPECT_EQ(undoSteps(), steps);

  editor.add(test::makeLine({0, 0}, {40, 0}));
  std::vector<TSK_Path*> row;
  // Placed out of order on purpose: row[0] is at 8, row[1] at 0, row[2] at 24, row[3] at 16 and
  // row[4] at 32.
  for (float x : {8.0f, 0.0f, 24.0f, 16.0f, 32.0f}) row.push_back(editor.addHole({x, 0}));
  // The number counts the holes put in order, not the links that changed; the repeated call below
  // answers 5 as well.
  EXPECT_EQ(post("/fix_stitch_order", "").body, R"({"ok":true,"reordered":5})");
  EXPECT_EQ(undoSteps(), steps + 1);
  // Along the line: 0, 8, 16, 24, 32.
  EXPECT_EQ(row[1]->FNextStitchID, row[0]->ID());
  EXPECT_EQ(row[0]->FNextStitchID, row[3]->ID());
  EXPECT_EQ(row[3]->FNextStitchID, row[2]->ID());
  EXPECT_EQ(row[2]->FNextStitchID, row[4]->ID());
  // Already in order: answered the same, without a second undo step.
  EXPECT_EQ(post("/fix_stitch_order", "").body, R"({"ok":true,"reordered":5})");
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(StitchRoutes, TheThreadAndItsSettings)
{
  editor.add(test::makeLine({0, 0}, {40, 0}));                      // id 1
  for (float x : {0.0f, 4.0f, 8.0f, 12.0f}) editor.addHole({x, 0}); // ids 2 .. 5
  const TSK_Options& o = editor.state.settings.FOptions;
  const JsonValue before = test::documentJson(editor.doc());
  // Not const: the checks below raise it by one for each request expected to take a step.
  size_t steps = undoSteps();

  // Settings alone go to the options, not to the holes: applied is 0, the drawing stays the same
  // and there is nothing to undo. Giving a cycle also turns the stitch pattern on.
  EXPECT_EQ(post("/thread", R"({"cycleMm":30})").body,
            R"({"ok":true,"applied":0,"cycleMm":30.0,"leatherMm":2.00,"startPhase":0.50})");
  EXPECT_EQ(o.ThreadCycleMm, 30.0f);
  EXPECT_TRUE(o.ShowStitchPattern);
  EXPECT_EQ(test::documentJson(editor.doc()), before);
  EXPECT_EQ(undoSteps(), steps);

  EXPECT_EQ(json("/thread", R"({"code":"MEISI_SF:MS101","shapeIds":[5]})")["applied"], 1);
  for (int32_t id : {2, 3, 4, 5}) EXPECT_EQ(shape(id)->FThreadCode, id == 5 ? "MEISI_SF:MS101" : "") << id;
  // The increment inside the check is sound because gtest evaluates each argument once.
  EXPECT_EQ(undoSteps(), ++steps);
  // Shape 1 is no stitching hole.
  EXPECT_EQ(json("/thread", R"({"code":"MEISI_SF:MS102","shapeIds":[1]})")["applied"], 0);
  EXPECT_EQ(shape(1)->FThreadCode, "");
  EXPECT_EQ(undoSteps(), steps);
  // More ids than there are shapes: the holes among them take the code, a repeated id once.
  EXPECT_EQ(json("/thread", R"({"code":"X","shapeIds":[4,3,99,98,97,96,1,4,4]})")["applied"], 2);
  // Of the nine entries only 3 and 4 are holes that exist; 1 is the line. Hole 2 was not named and
  // stays without a code.
  for (int32_t id : {2, 3, 4}) EXPECT_EQ(shape(id)->FThreadCode, id == 2 ? "" : "X") << id;
  EXPECT_EQ(undoSteps(), ++steps);

  // Without a list every hole; the diameter alone keeps the code.
  EXPECT_EQ(post("/thread", R"({"diameterMm":0.6,"leatherMm":3.456,"startPhase":0.25})").body,
            R"({"ok":true,"applied":4,"cycleMm":30.0,"leatherMm":3.46,"startPhase":0.25})");
  // The cycle of 30 in the reply was remembered from the first request, and 3.456 is shown with
  // two decimals as 3.46.
  for (int32_t id : {2, 3, 4, 5}) EXPECT_FLOAT_EQ(shape(id)->FThreadDiameter, 0.6f);
  EXPECT_EQ(shape(5)->FThreadCode, "MEISI_SF:MS101");
  EXPECT_EQ(undoSteps(), ++steps);
}

TEST_F(StitchRoutes, AFailingThreadRequestChangesNothing)
{
  for (float x : {0.0f, 4.0f}) editor.addHole({x, 0});
  drawn();
  const JsonValue before = test::documentJson(editor.doc());
  const size_t steps = undoSteps();
  const TSK_Options& o = editor.state.settings.FOptions;
  // Four of the bodies carry a cycleMm beside another value, and in three of them it is valid and
  // the fault lies elsewhere. A route that stored settings while still reading would leave 30
  // behind.
  for (const char* body : {R"({"cycleMm":30,"code":5})", R"({"cycleMm":30,"code":"X","shapeIds":[1,2.5]})",
                           R"({"cycleMm":30,"code":"X","shapeIds":5})", R"({"cycleMm":"30","code":"X"})",
                           R"({"code":"X","diameterMm":true})"}) {
    const McpReply reply = post("/thread", body);
    EXPECT_EQ(reply.status, 500) << body;
  }
  EXPECT_EQ(post("/thread", "nonsense").body, R"({"error":"invalid JSON body"})");
  // The starting value has to survive; the pattern switch on the next line is the other setting
  // that a cycle would have changed.
  EXPECT_EQ(o.ThreadCycleMm, 1260.0f);
  EXPECT_FALSE(o.ShowStitchPattern);
  EXPECT_EQ(test::documentJson(editor.doc()), before);
  EXPECT_EQ(undoSteps(), steps);
}

// The same routes over real HTTP, as a client drives them.
TEST_F(StitchRoutes, OverHttp)
{
  // Local to this test and destroyed when it ends, before the fixture's editor that its handler
  // refers to.
  test::LoopbackInterface mcp{[this](const McpRequest& r) { return mcpDispatch(editor.context(), r); }};
  httplib::Client client = mcp.client();
  const auto send = [&](const std::string& path, const std::string& body) {
    const auto res = client.Post(path, body, "application/json");
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a lambda
    // that returns one. After a failed connection the caller gets an empty JSON value.
    EXPECT_TRUE(res);
    return res ? parseJsonText(res->body) : JsonValue();
  };
  send("/shapes/line", R"({"x1":0,"y1":0,"x2":100,"y2":0})");
  JsonValue reply = send("/stitch/along_path",
                         R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":100,"y":0},"mode":"count","holeCount":11})");
  EXPECT_EQ(reply["actualPitchMm"], 10);
  EXPECT_EQ(reply["createdIds"].size(), 11u);

  const TPointF c[] = {{0, 50}, {40, 50}, {40, 70}, {0, 70}};
  // Sends the rectangle line by line through the shape route, so the loop is found in lines that
  // came in over HTTP too.
  for (int i = 0; i < 4; ++i)
    send("/shapes/line",
         fmt::format(R"({{"x1":{},"y1":{},"x2":{},"y2":{}}})", c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y));
  reply = send("/stitch/loop", R"({"pointOnLoop":{"x":20,"y":50},"mode":"fixed","cornerMode":2})");
  // The outline is again 120 mm round, and with no pitch given the row has 30 holes, as at pitch
  // 4.
  EXPECT_EQ(reply["createdIds"].size(), 30u);
  EXPECT_EQ(send("/shapes/stitch_hole", R"({"cx":1,"cy":1,"stitchType":"French"})")["ok"], true);
  // 11 holes on the line, 30 on the rectangle and the single one at (1, 1) make 42.
  EXPECT_EQ(send("/fix_stitch_order", "")["reordered"], 42);
  // Without shapeIds the code goes to every hole, so the number is the same 42; the five lines are
  // not counted.
  EXPECT_EQ(send("/thread", R"({"code":"MEISI_SF:MS101"})")["applied"], 42);
}

} // namespace
} // namespace skivora
