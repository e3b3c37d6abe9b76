// Selection: one representative per mandala while every selected copy is counted, group ids,
// corner pairs, connected chains (closed outlines, branches, layer and line-type filters),
// group selection and dissolving, the rubber band with its Ctrl, Shift and Alt rules and the
// stitch view's thread test, holes on shapes, and the group bounds cache that never serves a
// stale frame.
#include "canvas/Selection.h"

#include "CanvasDrawing.h"
#include "support/NullPainter.h"

#include <gtest/gtest.h>

using namespace skivora;
using skivora::test::CanvasDrawing;

namespace {

// Records the rectangles drawn and the stroke they were drawn with.
class RecordingPainter : public test::NullPainter {
public:
  std::vector<std::pair<TRectF, CanvasStroke>> rects;
  // The inherited stroke is stored as it stands at the moment of the call, so a later change of
  // the painter's stroke does not alter what was recorded.
  void drawRect(const TRectF& r, float) override { rects.emplace_back(r, stroke); }
};

} // namespace

// The returned list and the count answer different questions: the list keeps one shape for mandala
// 9, while the count covers all three copies. With six selected shapes (a line, three copies, a
// dot and a hole) the list has four entries and the count is 6.
TEST(Selection, OneRepresentativePerMandalaWhileEveryCopyIsCounted)
{
  CanvasDrawing d;
  TSK_Path* plain = d.line({0, 0}, {1, 0});
  TSK_Path* copies[3];
  for (int i = 0; i < 3; ++i) {
    copies[i] = d.line({0, float(i + 1)}, {1, float(i + 1)});
    copies[i]->FMandalaID = 9;
  }
  TSK_Path* dot = d.dot({5, 5});
  TSK_Path* hole = d.hole({6, 6});
  for (TSK_Path* s : d.doc) s->SetSelected(true);
  // Starts at an impossible value, so a call that leaves the count unset shows up.
  int count = -1;
  EXPECT_EQ(GetSelectedShapes(d.doc, false, false, count), (std::vector<TSK_Path*>{plain, copies[0], dot, hole}));
  EXPECT_EQ(count, 6);
  // Both flags set drop the dot and the hole from the list, yet the count stays 6.
  // CountSelectedShapes with the same flags does apply them and gives 4, the plain line and three
  // copies.
  EXPECT_EQ(GetSelectedShapes(d.doc, true, true, count), (std::vector<TSK_Path*>{plain, copies[0]}));
  EXPECT_EQ(count, 6) << "every selected shape is counted";
  EXPECT_EQ(CountSelectedShapes(d.doc, false, false), 6);
  EXPECT_EQ(CountSelectedShapes(d.doc, true, true), 4) << "mandala copies counted";
  // The representative is the first copy that is selected, not the first copy of the mandala, so
  // deselecting copies[0] hands the role to copies[1].
  copies[0]->SetSelected(false);
  EXPECT_EQ(GetSelectedShapes(d.doc, true, true), (std::vector<TSK_Path*>{plain, copies[1]}));
  // Membership ignores the selection: copies[0] is deselected by now and still counts.
  EXPECT_EQ(GetShapesOfMandala(d.doc.items(), 9).size(), 3u);
}

TEST(Selection, GroupIdsAndGroupCommands)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 0}, {1, 0});
  TSK_Path* b = d.line({0, 1}, {1, 1});
  TSK_Path* c = d.line({0, 2}, {1, 2});
  TSK_Path* e = d.line({0, 3}, {1, 3});
  a->FGroupID = 7;
  b->FGroupID = 7;
  c->FGroupID = 3;
  // Group id 0 means no group, so this selected line must add no id to the list below.
  e->FGroupID = 0;
  b->SetSelected(true);
  c->SetSelected(true);
  e->SetSelected(true);
  // The ids come in the document order of the selected shapes, not sorted: b brings 7 before c
  // brings 3.
  EXPECT_EQ(GetSelectedGroupIDs(d.doc), (std::vector<int32_t>{7, 3}));
  // All members are returned, also a, which is not selected.
  EXPECT_EQ(GetShapesOfGroup(d.doc, 7), (std::vector<TSK_Path*>{a, b}));

  // The result tells whether any selection changed, not whether the group exists.
  EXPECT_FALSE(SetGroupSelected(d.doc, 3, true)) << "already selected";
  // With false, the selection spreads to the rest of each group that has a selected member: b is
  // selected, so a joins it.
  EXPECT_TRUE(SelectGroupMembers(d.doc, false));
  EXPECT_TRUE(a->FSelected);
  EXPECT_FALSE(SelectGroupMembers(d.doc, false)) << "nothing left to change";

  a->SetSelected(false);
  b->SetSelected(false);
  // With true, groups that have a selected member are dissolved by setting their ids to 0. Only c
  // and the ungrouped line are still selected, so group 3 goes and group 7 stays.
  EXPECT_TRUE(SelectGroupMembers(d.doc, true));
  EXPECT_EQ(c->FGroupID, 0);
  EXPECT_EQ(a->FGroupID, 7) << "group 7 had no selected member";
  EXPECT_EQ(CountShapesOnLayer(d.doc, 0), 4);
  EXPECT_EQ(CountShapesOnLayer(d.doc, 1), 0);
}

TEST(Selection, SingleShapeAndCornerPairs)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 0}, {10, 0});
  TSK_Path* b = d.line({10, 0}, {10, 10});
  TSK_Path* parallel = d.line({10, 0}, {20, 0});
  TSK_Path* dot = d.dot({3, 3});
  dot->SetSelected(true);
  EXPECT_EQ(GetSingleSelectedLineEllipseArc(d.doc), nullptr);
  // b is selected before a on purpose: the results below follow document order, so a still comes
  // first.
  b->SetSelected(true);
  a->SetSelected(true);
  EXPECT_EQ(GetSingleSelectedLineEllipseArc(d.doc), a);
  TSK_Path* first = nullptr;
  TSK_Path* second = nullptr;
  ASSERT_TRUE(GetTwoSelectedLines(d.doc, first, second)) << "the dot does not count";
  EXPECT_EQ(first, a);
  EXPECT_EQ(second, b);
  b->SetSelected(false);
  // a runs from (0,0) to (10,0) and this line goes on from there to (20,0). They share an end but
  // have the same direction, which is not enough for a corner pair.
  parallel->SetSelected(true);
  EXPECT_FALSE(GetTwoSelectedLines(d.doc, first, second)) << "a straight continuation is no corner";
  EXPECT_FALSE(IsCornerPair(*a, *a));
  b->SetSelected(true);
  EXPECT_FALSE(GetTwoSelectedLines(d.doc, first, second)) << "three lines";
}

TEST(Selection, ConnectedChainOfAClosedOutlineStopsAfterTheOtherThree)
{
  CanvasDrawing d;
  TSK_Path* l1 = d.line({0, 0}, {10, 0});
  TSK_Path* l2 = d.line({10, 0}, {10, 10});
  TSK_Path* l3 = d.line({10, 10}, {0, 10});
  TSK_Path* l4 = d.line({0, 10}, {0, 0});
  const auto ctx = d.ctx();
  // The point lies 0.1 units off the middle of l1, so the seed is found by nearness. The walk then
  // takes l2, l3 and l4 and ends where the outline comes back to the seed.
  EXPECT_TRUE(SelectConnectedChain(ctx, ctx.WorldToScreen({5, 0.1f}), false, {}));
  EXPECT_FALSE(l1->FSelected) << "the seed is left as it is";
  EXPECT_TRUE(l2->FSelected && l3->FSelected && l4->FSelected);
  // No shape lies near this point, so there is no seed and nothing changes.
  EXPECT_FALSE(SelectConnectedChain(ctx, ctx.WorldToScreen({50, 50}), false, {}));
}

TEST(Selection, ConnectedChainFollowsOneBranchWithoutTheBranchFlag)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "other", true);
  d.line({0, 0}, {10, 0}); // seed
  TSK_Path* up = d.line({10, 0}, {10, -10});
  TSK_Path* down = d.line({10, 0}, {10, 10});
  // Touches the seed's free end at (0,0), so only its different palette index can keep it out of
  // the chain.
  TSK_Path* otherType = d.line({0, 0}, {-10, 0});
  otherType->FPalletIndex = 5;
  // Continues from the far end of up, so it is reached only through up and only when the layer
  // filter lets it in.
  TSK_Path* otherLayer = d.line({10, -10}, {20, -10}, 1);
  const auto ctx = d.ctx();
  const TPointF seedPoint = ctx.WorldToScreen({5, 0.05f});
  ASSERT_TRUE(SelectConnectedChain(ctx, seedPoint, false, {}));
  EXPECT_TRUE(up->FSelected);
  EXPECT_FALSE(down->FSelected);
  EXPECT_FALSE(otherType->FSelected) << "another line type";
  EXPECT_FALSE(otherLayer->FSelected) << "another layer";

  // Clears the first walk's result, so the flags checked next come from the second walk alone.
  DeselectShapes(d.doc);
  // The modifier fields are Shift, Ctrl and Alt in that order, so this is Alt alone; the true
  // before it lets the walk follow every branch at a fork.
  ASSERT_TRUE(SelectConnectedChain(ctx, seedPoint, true, ModifierKeys{false, false, true}));
  EXPECT_TRUE(up->FSelected && down->FSelected);
  EXPECT_TRUE(otherLayer->FSelected) << "Alt reaches every layer";

  // A hidden line type is not followed; a seed of that type can be hit only through the
  // catalogue item it carries.
  DeselectShapes(d.doc);
  for (TSK_Path* s : d.doc) s->FPalletIndex = 2;
  d.palette[2].FIsVisible = false;
  d.doc[0]->FCatalogGUID = "{0A1B2C3D-0000-4000-8000-000000000001}";
  // The seed's neighbours now all use the hidden entry 2, so the walk finds nothing to select and
  // returns false.
  EXPECT_FALSE(SelectConnectedChain(ctx, seedPoint, true, {}));
  EXPECT_FALSE(up->FSelected || down->FSelected);
}

TEST(Selection, RubberBandRules)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "inactive", true);
  d.doc.addLayer(2, "hidden", false);
  TSK_Path* line = d.line({1, 1}, {5, 1});
  TSK_Path* hole = d.hole({3, 3});
  TSK_Path* inactive = d.line({1, 4}, {5, 4}, 1);
  TSK_Path* hidden = d.line({1, 5}, {5, 5}, 2);
  // Starts inside the band but ends at x = 50, well past its edge at 10; touching the band is not
  // enough.
  TSK_Path* outside = d.line({1, 1}, {50, 1});
  const auto ctx = d.ctx();
  const TPointF a = ctx.WorldToScreen({0, 0});
  const TPointF b = ctx.WorldToScreen({10, 10});
  // Without Ctrl each call replaces the selection left by the one before, so the calls below can
  // follow each other without a reset.
  const auto band = [&](ModifierKeys keys) {
    RubberBandOptions options;
    options.keys = keys;
    return SelectInRectangle(ctx, b, a, options); // dragged from bottom-right to top-left
  };

  EXPECT_EQ(band({}), (std::vector<TSK_Path*>{line, hole}));
  EXPECT_EQ(band({true, false, false}), std::vector<TSK_Path*>{hole}) << "Shift: holes only";
  EXPECT_FALSE(line->FSelected) << "deselected first";
  EXPECT_EQ(band({true, false, true}), (std::vector<TSK_Path*>{line, hole, inactive}))
      << "Shift and Alt: the Alt rule ignores the Shift filter";
  EXPECT_EQ(band({false, false, true}), (std::vector<TSK_Path*>{line, hole, inactive}));
  EXPECT_FALSE(hidden->FSelected);
  EXPECT_FALSE(outside->FSelected) << "not wholly inside";

  outside->SetSelected(true);
  // The inactive line is still selected from the Alt band before, which is why it is returned
  // without Alt. The line outside keeps its selection but is not returned, since the band does not
  // enclose it.
  EXPECT_EQ(band({false, true, false}), (std::vector<TSK_Path*>{line, hole, inactive}))
      << "Ctrl adds to the selection; the enclosed shapes still selected are shown too";
  EXPECT_TRUE(outside->FSelected);

  int deselectCalls = 0;
  RubberBandOptions options;
  // A supplied callback does the deselecting for the band. It must run once per band without Ctrl,
  // so the caller can attach its own work to it.
  options.deselectAll = [&] {
    ++deselectCalls;
    DeselectShapes(d.doc);
  };
  SelectInRectangle(ctx, a, b, options);
  EXPECT_EQ(deselectCalls, 1);

  // A hidden line type is left out, but for holes under the leather simulator.
  d.palette[3].FIsVisible = false;
  line->FPalletIndex = 3;
  EXPECT_EQ(band({}), std::vector<TSK_Path*>{hole}) << "holes use their own entry";
  d.palette[LinePalette::kStitchHoleEntry].FIsVisible = false;
  EXPECT_TRUE(band({}).empty());
  // The reset also drops the callback. Both palette entries are still hidden, so the simulator
  // flag alone brings the hole back while the line stays out.
  options = {};
  options.leatherSimulatorActive = true;
  EXPECT_EQ(SelectInRectangle(ctx, a, b, options), std::vector<TSK_Path*>{hole});
}

TEST(Selection, StitchViewTakesHolesByTheirThread)
{
  CanvasDrawing d;
  // Both holes lie outside the band, at x = -3 and x = 20. Only the thread between them, at y = 5,
  // crosses the band from 0 to 10.
  TSK_Path* h1 = d.hole({-3, 5});
  TSK_Path* h2 = d.hole({20, 5});
  TSK_Path* lone = d.hole({5, 8});
  TSK_Path* far = d.hole({30, 30});
  TSK_Path* far2 = d.hole({40, 30});
  // The thread is linked from both ends, so h1 finds it through its next hole and h2 through its
  // previous one.
  h1->FNextStitchID = h2->ID();
  h2->FPrevStitchID = h1->ID();
  far->FNextStitchID = far2->ID();
  const auto ctx = d.ctx();
  RubberBandOptions options;
  options.showStitchPattern = true;
  const auto shown = SelectInRectangle(ctx, ctx.WorldToScreen({0, 0}), ctx.WorldToScreen({10, 10}), options);
  EXPECT_EQ(shown, (std::vector<TSK_Path*>{h1, h2, lone}))
      << "both ends of a thread crossing the band; a lone hole by its bounds";
  EXPECT_FALSE(far->FSelected);

  // The thread test itself: ends inside (right and bottom edges excluded) or an edge crossed.
  const TRectF r{0, 0, 10, 10};
  EXPECT_TRUE(HoleThreadHitsRect(d.doc, *h1, r));
  EXPECT_TRUE(HoleThreadHitsRect(d.doc, *h2, r)) << "its previous hole";
  // The centre (5,8) is inside the rectangle, but a hole with no thread never passes this test;
  // the band falls back to its bounds instead.
  EXPECT_FALSE(HoleThreadHitsRect(d.doc, *lone, r));
  // Cuts h2 from h1 (-1 means no hole) and leads it on to far. The new thread from (20,5) to
  // (30,30) stays right of the rectangle.
  h2->FPrevStitchID = -1;
  h2->FNextStitchID = far->ID();
  EXPECT_FALSE(HoleThreadHitsRect(d.doc, *h2, r));
  // Puts the hole exactly on the corner, with its thread running away to (40,30), so the outcome
  // rests on the excluded edges alone. A rectangle 0.01 larger takes the point in.
  far->FCenter = {10, 10};
  EXPECT_FALSE(HoleThreadHitsRect(d.doc, *far, {0, 0, 10, 10})) << "the right-bottom corner is outside";
  EXPECT_TRUE(HoleThreadHitsRect(d.doc, *far, {0, 0, 10.01f, 10.01f}));
  EXPECT_FALSE(HoleThreadHitsRect(d.doc, *d.line({0, 0}, {1, 1}), r)) << "only holes";
}

TEST(Selection, HolesOnShapes)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "hidden", false);
  TSK_Path* line = d.line({0, 0}, {10, 0});
  // Starts at (10,0), the very end of the line, so the hole placed there lies on both shapes.
  TSK_Path* arc = d.arc({0, 0}, 10, 0, 90);
  // An offset of 0.04 still counts as on the line, while the 0.2 of the unnamed hole below does
  // not.
  TSK_Path* onLine = d.hole({4, 0.04f});
  TSK_Path* atArcEnd = d.hole({10, 0});
  d.hole({5, 0.2f});
  // Lies exactly on the line but on the hidden layer, so it is left out of the holes on the
  // selection; GetStitchingHoles still counts it among its four.
  d.hole({6, 0}, 1);
  std::unordered_set<const TSK_Path*> withHoles;
  // Each hole is credited to the first listed shape it lies on. The line is listed before the arc
  // and takes both holes, so the arc is missing from the set.
  const auto holes = GetHolesOnSelection(d.doc, {line, arc}, &withHoles);
  EXPECT_EQ(holes, (std::vector<TSK_Path*>{onLine, atArcEnd}));
  EXPECT_EQ(GetHolesOnSelection(d.doc, {line, arc}), holes);
  EXPECT_TRUE(withHoles.count(line));
  EXPECT_FALSE(withHoles.count(arc)) << "the hole at the line's end answers before the arc is looked at";
  EXPECT_EQ(GetStitchingHoles(d.doc).size(), 4u);
  EXPECT_EQ(SelectedHolesCaption("# of selected holes:", 2), "# of selected holes:2  ");
}

TEST(Selection, IntersectionsOfAShape)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 0}, {10, 10});
  TSK_Path* b = d.line({0, 10}, {10, 0});
  TSK_Path* c = d.line({0, 5}, {10, 5});
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{5, 5}, a, b));
  // Here a is the second shape of the pair, so the search must look at both sides. The third
  // crossing has the same point but does not involve a.
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{5, 5}, c, a));
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{5, 5}, b, c));
  EXPECT_EQ(GetIntersectionsOfShape(d.isecs, a), (std::vector<TIntersection*>{d.isecs[0], d.isecs[1]}));
}

TEST(Selection, GroupBoundsFollowAnEditThatForgotToDropThem)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 0}, {10, 0});
  TSK_Path* b = d.line({0, 0}, {0, 5});
  a->FGroupID = 4;
  b->FGroupID = 4;
  GroupBoundsCache cache;
  EXPECT_EQ(cache.GetGroupBounds(d.doc, 4), TRectF(0, 0, 10, 5));
  EXPECT_TRUE(cache.contains(4));
  a->drawLinePath({0, 0}, {20, 0}); // an edit that does not forget the group's bounds
  EXPECT_EQ(cache.GetGroupBounds(d.doc, 4), TRectF(0, 0, 20, 5));
  b->FGroupID = 0; // leaving the group
  // Only the horizontal line is left in the group, so the bounds shrink to a height of zero.
  EXPECT_EQ(cache.GetGroupBounds(d.doc, 4), TRectF(0, 0, 20, 0));

  cache.ForgetGroupBounds({a});
  EXPECT_FALSE(cache.contains(4));
  // Fills the cache again; without this the next check for a missing entry would pass whatever the
  // forgetting call did.
  cache.GetGroupBounds(d.doc, 4);
  a->SetSelected(true);
  cache.ForgetSelectedGroupBounds(d.doc);
  EXPECT_FALSE(cache.contains(4));
  cache.GetGroupBounds(d.doc, 4);
  cache.clear();
  EXPECT_FALSE(cache.contains(4));
  EXPECT_EQ(cache.GetGroupBounds(d.doc, 99), TRectF(0, 0, 0, 0)) << "no members: the empty rectangle";
}

TEST(Selection, EveryGroupFrameOfARepaintComesFromOnePassOverTheDocument)
{
  CanvasDrawing d;
  GroupBoundsCache cache;
  cache.listenTo(d.doc);
  std::vector<TSK_Path*> selected;
  for (int i = 0; i < 200; ++i) {
    TSK_Path* line = d.line({float(i), 0}, {float(i), 2});
    // Integer division pairs the lines: 0 and 1 get id 1000, 2 and 3 get 1001, up to 1099.
    line->FGroupID = 1000 + i / 2; // 100 groups of two lines
    line->SetSelected(true);
    selected.push_back(line);
  }
  const auto frame = [](float left, float top, float right, float bottom) {
    return TRectF(left * 10 - 2, top * 10 - 2, right * 10 + 2, bottom * 10 + 2);
  };
  RecordingPainter canvas;
  // Counts from 1 because the cache's pass counter keeps adding up over the paints.
  for (size_t paint = 1; paint <= 3; ++paint) {
    canvas.rects.clear();
    PaintGroupBounds(canvas, d.view, d.doc, selected, cache);
    EXPECT_EQ(cache.documentPasses(), paint) << "one pass for all 100 frames, however many frames";
    ASSERT_EQ(canvas.rects.size(), 100u);
    EXPECT_EQ(canvas.rects[7].first, frame(14, 0, 15, 2));
  }

  // Changes the pass must find: a moved shape, a group id set without telling anyone, and a shape
  // that leaves the document.
  selected[0]->drawLinePath({-5, 0}, {0, 3});
  selected[3]->FGroupID = 1000;
  d.doc.remove(selected[1]);
  // Keeps the painted selection in step with the document, which no longer holds this line.
  selected.erase(selected.begin() + 1);
  canvas.rects.clear();
  PaintGroupBounds(canvas, d.view, d.doc, selected, cache);
  EXPECT_EQ(cache.documentPasses(), 4u);
  ASSERT_EQ(canvas.rects.size(), 100u);
  EXPECT_EQ(canvas.rects[0].first, frame(-5, 0, 3, 3)) << "the moved line and the line that joined";
  EXPECT_EQ(canvas.rects[1].first, frame(2, 0, 2, 2)) << "the group the line left";
}

TEST(Selection, GroupFramesAreDottedWhiteTwoPixelsOutside)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({1, 1}, {3, 2});
  d.line({50, 50}, {60, 60})->FGroupID = 8; // a group without a selected member
  a->FGroupID = 5;
  a->SetSelected(true);
  GroupBoundsCache cache;
  RecordingPainter canvas;
  PaintGroupBounds(canvas, d.view, d.doc, {a}, cache);
  ASSERT_EQ(canvas.rects.size(), 1u);
  // The line spans 10 to 30 by 10 to 20 pixels on screen, and two pixels are added on each side.
  EXPECT_EQ(canvas.rects[0].first, TRectF(8, 8, 32, 22));
  EXPECT_EQ(canvas.rects[0].second, (CanvasStroke{0xFFFFFFFF, 1.0f, TStrokeDash::Dot}));
}
