// The box joint generator: the inner size and finger counts, the Bottom's front edge at the
// defaults point by point, open boxes (plain top edges, no Top, counts along H − T(Bottom)),
// the kerf's widths, the bottom offset's holes, both lids, a closed box ignoring an earlier lid
// choice, the kerf check, and the placement right of the drawing as selected lines on entries
// 0, 1 and 2 in one undo step.
#include "generators/BoxJoint.h"

#include "generators/GeneratorTestSupport.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace skivora;
using namespace skivora::test;

namespace {

using Subpath = std::vector<TPointF>;

std::vector<Subpath> subpaths(const TPathData& path)
{
  std::vector<Subpath> out;
  for (const TPathPoint& p : path.points()) {
    EXPECT_TRUE(p.Kind == TPathPointKind::MoveTo || p.Kind == TPathPointKind::LineTo);
    if (p.Kind == TPathPointKind::MoveTo) out.emplace_back();
    out.back().push_back(p.Point);
  }
  return out;
}

void expectPoints(const Subpath& actual, const Subpath& expected, TPointF origin, const std::string& what)
{
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x - origin.x, expected[i].x, 1e-4f) << what << " point " << i;
    EXPECT_NEAR(actual[i].y - origin.y, expected[i].y, 1e-4f) << what << " point " << i;
  }
}

// The widths of the steps along the edge's direction (x), in order.
std::vector<float> stepsAlongX(const Subpath& s)
{
  std::vector<float> out;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i].x != s[i - 1].x) out.push_back(s[i].x - s[i - 1].x);
  return out;
}

BoxJointInputs openBox(BoxLid lid)
{
  BoxJointInputs in;
  in.closedBox = false;
  in.lid = lid;
  return in;
}

} // namespace

TEST(BoxJoint, PinCountsTruncateAndNeverDropBelowOne)
{
  EXPECT_EQ(BoxPinCount(45, 3, 3, 5), 3);
  EXPECT_EQ(BoxPinCount(50, 3, 3, 5), 3);
  EXPECT_EQ(BoxPinCount(60, 3, 3, 5), 4);
  EXPECT_EQ(BoxPinCount(50, 3, 0, 5), 4);
  EXPECT_EQ(BoxPinCount(8, 3, 3, 5), 1); // shorter than a finger: still one
}

TEST(BoxJoint, TheDefaultsGiveTheInnerSizeAndTheBottomsFrontEdge)
{
  const BoxJointPattern box = BuildBoxJoint(BoxJointInputs{});
  EXPECT_FLOAT_EQ(box.innerWidth, 39);
  EXPECT_FLOAT_EQ(box.innerHeight, 44);
  EXPECT_FLOAT_EQ(box.innerDepth, 54);
  EXPECT_EQ(box.pinsAcross, 3);
  EXPECT_EQ(box.pinsHigh, 3);
  EXPECT_EQ(box.pinsDeep, 4);
  EXPECT_FALSE(box.kerfTooLarge);
  const auto edges = subpaths(box.cut);
  ASSERT_EQ(edges.size(), 24u); // four edges of each of six panels
  const TPointF bottom = box.panels[size_t(BoxPanel::Bottom)].topLeft();
  EXPECT_EQ(bottom, (TPointF{55, 55}));
  expectPoints(edges[1],
               {{3, 57},
                {10, 57},
                {10, 60},
                {15, 60},
                {15, 57},
                {20, 57},
                {20, 60},
                {25, 60},
                {25, 57},
                {30, 57},
                {30, 60},
                {35, 60},
                {35, 57},
                {42, 57}},
               bottom, "front edge of the Bottom");
  EXPECT_TRUE(box.score.IsEmpty());
  EXPECT_TRUE(box.engrave.IsEmpty());
  for (bool shown : box.panelShown) EXPECT_TRUE(shown);
}

TEST(BoxJoint, TheNetIsACrossOfPanels)
{
  const BoxJointPattern box = BuildBoxJoint(BoxJointInputs{});
  struct Case {
    BoxPanel panel;
    TRectF rect;
  };
  const Case cases[] = {{BoxPanel::Back, {55, 0, 100, 50}},     {BoxPanel::Left, {0, 55, 50, 115}},
                        {BoxPanel::Bottom, {55, 55, 100, 115}}, {BoxPanel::Right, {105, 55, 155, 115}},
                        {BoxPanel::Top, {160, 55, 205, 115}},   {BoxPanel::Front, {55, 120, 100, 170}}};
  for (const Case& c : cases) {
    const TRectF r = box.panels[size_t(c.panel)];
    EXPECT_EQ(r.topLeft(), c.rect.topLeft()) << int(c.panel);
    EXPECT_EQ(r.bottomRight(), c.rect.bottomRight()) << int(c.panel);
  }
}

TEST(BoxJoint, AnOpenBoxHasPlainTopEdgesNoTopAndCountsAlongItsWalls)
{
  const BoxJointPattern box = BuildBoxJoint(openBox(BoxLid::None));
  EXPECT_EQ(box.pinsHigh, 4);
  EXPECT_FLOAT_EQ(box.innerHeight, 47);
  const auto edges = subpaths(box.cut);
  ASSERT_EQ(edges.size(), 20u);
  // Rows 7, 10, 13 and 20: the walls' top edges, one straight line each.
  for (size_t row : {size_t(6), size_t(9), size_t(12), size_t(19)}) EXPECT_EQ(edges[row].size(), 2u) << row + 1;
  EXPECT_FALSE(box.panelShown[size_t(BoxPanel::Top)]);
  EXPECT_TRUE(box.score.IsEmpty());
}

TEST(BoxJoint, TheKerfWidensFingersNarrowsGapsAndPushesTheOutlineOut)
{
  BoxJointInputs in;
  in.kerf = 0.2f;
  const BoxJointPattern box = BuildBoxJoint(in);
  const auto edges = subpaths(box.cut);
  const TPointF bottom = box.panels[size_t(BoxPanel::Bottom)].topLeft();
  // The front edge starts k before its corner and k outside the panel.
  EXPECT_NEAR(edges[1].front().x - bottom.x, 3 - 0.2f, 1e-4f);
  EXPECT_NEAR(edges[1].front().y - bottom.y, 57 + 0.2f, 1e-4f);
  const std::vector<float> steps = stepsAlongX(edges[1]);
  const std::vector<float> expected = {7, 5.4f, 4.6f, 5.4f, 4.6f, 5.4f, 7};
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], expected[i], 1e-4f) << i;
  // A wall's slots are p − 2k wide, the material between them p + 2k: the Front's lower edge.
  const std::vector<float> slots = stepsAlongX(edges[8]);
  ASSERT_GE(slots.size(), 3u);
  EXPECT_NEAR(slots[1], 4.6f, 1e-4f);
  EXPECT_NEAR(slots[2], 5.4f, 1e-4f);
}

TEST(BoxJoint, ABottomOffsetCutsHolesInTheWalls)
{
  BoxJointInputs in;
  in.bottomOffset = 4;
  in.kerf = 0.1f;
  const BoxJointPattern box = BuildBoxJoint(in);
  const auto edges = subpaths(box.cut);
  // Row 9, the Front's lower edge: a straight line, then nW closed holes.
  const TPointF front = box.panels[size_t(BoxPanel::Front)].topLeft();
  size_t at = 0;
  for (size_t i = 0; i < edges.size(); ++i)
    if (std::fabs(edges[i].front().y - (front.y - 0.1f)) < 1e-4f && edges[i].size() == 2) at = i;
  ASSERT_GT(at, 0u);
  for (int hole = 0; hole < 3; ++hole) {
    const Subpath& h = edges[at + 1 + size_t(hole)];
    ASSERT_EQ(h.size(), 5u) << hole;
    EXPECT_EQ(h.front(), h.back()) << hole;
    // (p − 2k) × (T(Bottom) − 2k), its near side b + k inside the edge, after the margin.
    EXPECT_NEAR(h[0].y - front.y, 4.1f, 1e-4f) << hole;
    EXPECT_NEAR(h[1].y - h[0].y, 2.8f, 1e-4f) << hole;
    EXPECT_NEAR(h[2].x - h[1].x, 4.8f, 1e-4f) << hole;
    EXPECT_NEAR(h[0].x - front.x, 0.1f + 10 + 10 * float(hole), 1e-4f) << hole;
  }
}

TEST(BoxJoint, ALidIsAPlateWithItsInnerOutlineAndCentreCrosses)
{
  const BoxJointPattern box = BuildBoxJoint(openBox(BoxLid::Lid));
  EXPECT_FLOAT_EQ(box.shownInnerHeight, 47 - 3);
  EXPECT_TRUE(box.panelShown[size_t(BoxPanel::Top)]);
  const auto cut = subpaths(box.cut);
  ASSERT_EQ(cut.size(), 22u);
  const TPointF top = box.panels[size_t(BoxPanel::Top)].topLeft();
  expectPoints(cut[20], {{0, 0}, {45, 0}, {45, 60}, {0, 60}, {0, 0}}, top, "lid plate");
  expectPoints(cut[21], {{3, 68}, {42, 68}, {42, 122}, {3, 122}, {3, 68}}, top, "inner plate");
  const auto score = subpaths(box.score);
  ASSERT_EQ(score.size(), 5u);
  expectPoints(score[0], {{3, 3}, {42, 3}, {42, 57}, {3, 57}, {3, 3}}, top, "inner outline");
  expectPoints(score[1], {{20.5f, 28}, {24.5f, 32}}, top, "cross");
  expectPoints(score[4], {{24.5f, 93}, {20.5f, 97}}, top, "second cross");
}

TEST(BoxJoint, ASlidingLidDropsTheFrontAndCutsGroovesAndATongue)
{
  const BoxJointPattern box = BuildBoxJoint(openBox(BoxLid::Sliding));
  EXPECT_FLOAT_EQ(box.shownInnerHeight, 47 - 3 - 2);
  const auto cut = subpaths(box.cut);
  ASSERT_EQ(cut.size(), 22u);
  const TPointF front = box.panels[size_t(BoxPanel::Front)].topLeft();
  // Row 10, the Front's top: T(Top) + F = 5 nearer the bottom.
  expectPoints(cut[9], {{0, 45}, {45, 45}}, front, "front top");
  // Rows 11 and 12 end that much earlier.
  EXPECT_NEAR(cut[10].back().y - front.y, 45, 1e-4f);
  EXPECT_NEAR(cut[11].back().y - front.y, 45, 1e-4f);
  // The lid outline closes on itself, the strip too.
  ASSERT_EQ(cut[20].size(), 9u);
  EXPECT_NEAR(cut[20].front().x, cut[20].back().x, 1e-4f);
  EXPECT_NEAR(cut[20].front().y, cut[20].back().y, 1e-4f);
  const TPointF top = box.panels[size_t(BoxPanel::Top)].topLeft();
  expectPoints(cut[21], {{0, 65}, {45, 65}, {45, 67}, {0, 67}, {0, 65}}, top, "strip");
  const auto engrave = subpaths(box.engrave);
  ASSERT_EQ(engrave.size(), 3u);
  const TPointF back = box.panels[size_t(BoxPanel::Back)].topLeft();
  expectPoints(engrave[0], {{1.5f, 1.9f}, {43.5f, 1.9f}, {43.5f, 5.1f}, {1.5f, 5.1f}, {1.5f, 1.9f}}, back,
               "back groove");
  const TPointF right = box.panels[size_t(BoxPanel::Right)].topLeft();
  expectPoints(engrave[1], {{48.1f, 3}, {44.9f, 3}, {44.9f, 57}, {48.1f, 57}, {48.1f, 3}}, right, "right groove");
  const TPointF left = box.panels[size_t(BoxPanel::Left)].topLeft();
  expectPoints(engrave[2], {{1.9f, 3}, {5.1f, 3}, {5.1f, 57}, {1.9f, 57}, {1.9f, 3}}, left, "left groove");
}

TEST(BoxJoint, AClosedBoxIgnoresAnEarlierLidChoice)
{
  BoxJointInputs in;
  in.lid = BoxLid::Sliding;
  const BoxJointPattern box = BuildBoxJoint(in);
  const BoxJointPattern plain = BuildBoxJoint(BoxJointInputs{});
  EXPECT_EQ(box.cut, plain.cut);
  EXPECT_TRUE(box.engrave.IsEmpty());
}

TEST(BoxJoint, AKerfOfHalfAFingerOrHalfTheBottomWithHolesIsTooLarge)
{
  struct Case {
    float kerf, bottomOffset, pin;
    bool tooLarge;
  };
  const Case cases[] = {{2.49f, 0, 5, false}, {2.5f, 0, 5, true}, {3, 0, 5, true},
                        {1.49f, 1, 5, false}, {1.5f, 1, 5, true}, {1.5f, 0, 5, false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    BoxJointInputs in;
    in.kerf = cases[i].kerf;
    in.bottomOffset = cases[i].bottomOffset;
    in.pinWidth = cases[i].pin;
    EXPECT_EQ(BuildBoxJoint(in).kerfTooLarge, cases[i].tooLarge) << i;
  }
}

TEST(BoxJoint, ThePatternLandsRightOfTheDrawingAsSelectedLinesOnTheirEntries)
{
  GeneratorEditor editor;
  auto line = editor.ctx.newShape();
  line->drawLinePath({-20, 10}, {30, 40});
  line->SetSelected(true);
  editor.ctx.addToDocument(std::move(line));
  TakeUndoSnapshot(editor.ctx);
  EXPECT_EQ(BoxJointPlacement(editor.doc()), (TPointF{35, 10}));

  const int before = editor.undoSteps();
  const BoxJointPattern box = BuildBoxJoint(openBox(BoxLid::Sliding));
  const auto lines = PlaceBoxJoint(editor.ctx, editor.palette, box);
  EXPECT_EQ(editor.undoSteps(), before + 1);
  ASSERT_FALSE(lines.empty());
  std::set<int> entries;
  float left = 1e9f, top = 1e9f;
  for (TSK_Path* s : lines) {
    EXPECT_EQ(s->FShapeType, TShapeKind::Line);
    EXPECT_TRUE(s->FSelected);
    entries.insert(s->FPalletIndex);
    left = std::min({left, s->FStartPt.x, s->FEndPt.x});
    top = std::min({top, s->FStartPt.y, s->FEndPt.y});
  }
  EXPECT_EQ(entries, (std::set<int>{0, 2}));
  EXPECT_NEAR(left, 35, 1e-3f); // the Left panel's outer edge
  EXPECT_NEAR(top, 10, 1e-3f);  // the Back's top edge
  // The drawing's own line is no longer selected; no template is left.
  EXPECT_FALSE(editor.doc().items().front()->FSelected);
  for (TSK_Path* s : editor.doc().items()) EXPECT_NE(s->FShapeType, TShapeKind::Other);
  EXPECT_GT(editor.state.document.FIntersections.Count(), 0);
  EXPECT_EQ(editor.palette.GetSelectedPalletIndex(), 2);
}
