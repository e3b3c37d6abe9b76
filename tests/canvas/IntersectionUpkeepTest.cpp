// Intersection upkeep: the crossings of the analytic finder plus touches (ends that meet give
// one non-crossing point at their midpoint; an end stopping on a line gives a crossing point on
// it, not within 0.008 mm of the line's own ends), layer rules, the drag pause, removal, the
// circle pre-filter with the sum of the radii, the rebuild of an opened document giving exactly
// the list that adding the shapes one after another gives, "Recalc Intersections" through the
// outline finder, whose records of shapes lying along each other are the upkeep's, end rules
// that hold for lines of any length, and coordinates of any size.
#include "canvas/IntersectionUpkeep.h"

#include "CanvasDrawing.h"
#include "canvas/PaintErrorLog.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKIntersections.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

using namespace skivora;
using skivora::test::CanvasDrawing;
using skivora::test::Record;
using skivora::test::records;

namespace {

// The same records whatever their order and whichever shape of a pair came first.
std::vector<Record> normalised(const TIntersections& list)
{
  auto out = records(list);
  for (auto& r : out)
    if (std::get<2>(r) > std::get<3>(r)) std::swap(std::get<2>(r), std::get<3>(r));
  std::sort(out.begin(), out.end());
  return out;
}

// The list opening a document builds: each shape updated right after it is added.
void buildAsOpened(CanvasDrawing& d, TIntersections& list)
{
  TShapeList partial;
  for (int32_t layer : d.doc.Layers()) {
    if (!partial.hasLayer(layer)) partial.addLayer(layer, d.doc.GetLayerName(layer), d.doc.GetlayerVisible(layer));
    partial.SetlayerVisible(layer, d.doc.GetlayerVisible(layer));
    partial.SetIsIndependentLayer(layer, d.doc.GetIsIndependentLayer(layer));
  }
  for (TSK_Path* s : d.doc) {
    partial.append(s);
    UpdateIntersectionsOf(partial, list, s);
  }
  partial.clear();
}

} // namespace

TEST(IntersectionUpkeep, AnLOfTwoLinesGivesOneTouchAtTheMidpointOfTheEnds)
{
  // Short lines, so that the gap lies beyond the finder's own end tolerance and the touch rule
  // alone joins them.
  for (float gap : {0.0f, 0.03f}) {
    SCOPED_TRACE(gap);
    CanvasDrawing d;
    TSK_Path* a = d.line({0, 0}, {1, 0});
    TSK_Path* b = d.line({1 + gap, 0}, {1 + gap, 1});
    UpdateIntersectionsOf(d.doc, d.isecs, b);
    ASSERT_EQ(d.isecs.Count(), 1);
    EXPECT_FALSE(d.isecs[0]->FIsCrossing);
    EXPECT_NEAR(d.isecs[0]->FPoint.x, 1 + gap / 2, 1e-6);
    EXPECT_NEAR(d.isecs[0]->FPoint.y, 0, 1e-6);
    EXPECT_EQ(d.isecs[0]->FPath1, b) << "the updated shape comes first";
    EXPECT_EQ(d.isecs[0]->FPath2, a);
  }
  // Long lines meeting exactly at the corner: the finder's point, one entry, not crossing.
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 0}, {10, 0});
  TSK_Path* b = d.line({10, 0}, {10, 10});
  UpdateIntersectionsOf(d.doc, d.isecs, a);
  ASSERT_EQ(d.isecs.Count(), 1);
  EXPECT_FALSE(d.isecs[0]->FIsCrossing);
  EXPECT_EQ(d.isecs[0]->FPoint, TPointF(10, 0));
  EXPECT_EQ(d.isecs[0]->FPath1, a);
  EXPECT_EQ(d.isecs[0]->FPath2, b);
}

TEST(IntersectionUpkeep, AnEndStoppingBesideALineGivesACrossingUpTo0_05)
{
  struct Case {
    float gap;
    float length; // of the stopping line
    int expected;
  };
  for (const Case c : {Case{0.03f, 5.0f, 1}, Case{0.03f, 0.5f, 1}, Case{0.06f, 5.0f, 0}, Case{0.06f, 0.5f, 0}}) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << " length " << c.length);
    CanvasDrawing d;
    TSK_Path* a = d.line({0, 0}, {10, 0});
    TSK_Path* b = d.line({5, -c.gap}, {5, -c.gap - c.length});
    UpdateIntersectionsOf(d.doc, d.isecs, b);
    ASSERT_EQ(d.isecs.Count(), c.expected);
    if (c.expected == 0) continue;
    EXPECT_TRUE(d.isecs[0]->FIsCrossing);
    EXPECT_NEAR(d.isecs[0]->FPoint.x, 5, 1e-5);
    EXPECT_NEAR(d.isecs[0]->FPoint.y, 0, 1e-3) << "the point lies on the other line";
    (void)a;
  }
  // The same with the roles exchanged: the line is the shape updated.
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 0}, {10, 0});
  d.line({5, -0.03f}, {5, -0.53f});
  UpdateIntersectionsOf(d.doc, d.isecs, a);
  ASSERT_EQ(d.isecs.Count(), 1);
  EXPECT_TRUE(d.isecs[0]->FIsCrossing);
  EXPECT_EQ(d.isecs[0]->FPath1, a);
}

TEST(IntersectionUpkeep, AnEndNextToTheLinesOwnEndIsNoStopOnTheLine)
{
  // The end lies 0.0499 beside the line, its foot 0.007 from the line's end, and the two ends
  // 0.0504 apart: neither a meeting of ends nor a stop on the line.
  CanvasDrawing d;
  d.line({0, 0}, {1, 0});
  TSK_Path* b = d.line({0.993f, 0.0499f}, {0.993f, 1});
  UpdateIntersectionsOf(d.doc, d.isecs, b);
  EXPECT_EQ(d.isecs.Count(), 0);

  // With the foot 0.02 from the end it is a stop on the line.
  CanvasDrawing e;
  e.line({0, 0}, {1, 0});
  TSK_Path* c = e.line({0.98f, 0.0499f}, {0.98f, 1});
  UpdateIntersectionsOf(e.doc, e.isecs, c);
  ASSERT_EQ(e.isecs.Count(), 1);
  EXPECT_TRUE(e.isecs[0]->FIsCrossing);
}

TEST(IntersectionUpkeep, AnXGivesOnlyTheCrossingAndASecondUpdateAddsNothing)
{
  CanvasDrawing d;
  d.line({0, 0}, {10, 10});
  TSK_Path* b = d.line({0, 10}, {10, 0});
  UpdateIntersectionsOf(d.doc, d.isecs, b);
  ASSERT_EQ(d.isecs.Count(), 1);
  EXPECT_TRUE(d.isecs[0]->FIsCrossing);
  EXPECT_NEAR(d.isecs[0]->FPoint.x, 5, 1e-4);
  UpdateIntersectionsOf(d.doc, d.isecs, b);
  EXPECT_EQ(d.isecs.Count(), 1);
}

TEST(IntersectionUpkeep, TouchesOnlyBetweenLinesArcsAndCurves)
{
  CanvasDrawing d;
  d.circle({0, 0}, 5);                          // passes through (5, 0)
  TSK_Path* arc = d.arc({10, 0}, 5, 180, 90);   // starts at (5, 0)
  TSK_Path* line = d.line({5, 0.02f}, {5, -8}); // starts beside the arc's start
  UpdateIntersectionsOf(d.doc, d.isecs, line);
  int touchesWithArc = 0;
  for (const auto& rec : d.isecs)
    if (rec->FPath2 == arc && !rec->FIsCrossing) ++touchesWithArc;
  EXPECT_EQ(touchesWithArc, 1);
}

TEST(IntersectionUpkeep, LayersKindsAndThePause)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "hidden", false);
  d.doc.addLayer(2, "own", true);
  d.doc.SetIsIndependentLayer(2, true);
  d.line({5, -5}, {5, 5}, 1);
  TSK_Path* independent = d.line({6, -5}, {6, 5}, 2);
  d.line({7, -5}, {7, 5}, 2);
  TSK_Path* text = d.box(TShapeKind::Text, {8, -1, 9, 1});
  TSK_Path* dimension = d.line({4, -5}, {4, 5});
  dimension->FIsDimensionLine = true;
  TSK_Path* probe = d.line({0, 0}, {10, 0});

  UpdateIntersectionsOf(d.doc, d.isecs, probe, UpkeepPause{true, false});
  UpdateIntersectionsOf(d.doc, d.isecs, probe, UpkeepPause{false, true});
  EXPECT_EQ(d.isecs.Count(), 0) << "nothing while a drag runs";

  UpdateIntersectionsOf(d.doc, d.isecs, probe);
  EXPECT_EQ(d.isecs.Count(), 0) << "hidden layer, independent layer, text and dimension line";

  UpdateIntersectionsOf(d.doc, d.isecs, independent);
  ASSERT_EQ(d.isecs.Count(), 0) << "parallel to its neighbour on its own layer";
  probe->FLayerID = 2;
  probe->resetBoundary();
  UpdateIntersectionsOf(d.doc, d.isecs, probe);
  EXPECT_EQ(d.isecs.Count(), 2) << "on the independent layer it meets that layer's two lines";

  UpdateIntersectionsOf(d.doc, d.isecs, text);
  UpdateIntersectionsOf(d.doc, d.isecs, dimension);
  EXPECT_EQ(d.isecs.Count(), 2);
}

TEST(IntersectionUpkeep, RemoveDropsEveryRecordOfTheShape)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 0}, {10, 10});
  TSK_Path* b = d.line({0, 10}, {10, 0});
  TSK_Path* c = d.line({0, 5}, {10, 5});
  for (TSK_Path* s : {a, b, c}) UpdateIntersectionsOf(d.doc, d.isecs, s);
  ASSERT_EQ(d.isecs.Count(), 3);
  RemoveIntersectionsOf(d.isecs, c);
  ASSERT_EQ(d.isecs.Count(), 1);
  EXPECT_TRUE((d.isecs[0]->FPath1 == a && d.isecs[0]->FPath2 == b) ||
              (d.isecs[0]->FPath1 == b && d.isecs[0]->FPath2 == a));
}

TEST(IntersectionUpkeep, CirclePreFilterUsesTheSumOfTheRadii)
{
  struct Case {
    bool arcs;
    float r1, r2, distance;
    bool mayMeet;
  };
  const Case cases[] = {
      {false, 5, 10, 23, false}, // diameters 10 and 20, 23 apart
      {false, 5, 10, 14, true},  // they cross
      {false, 5, 10, 15, true},  // they touch
      // Arcs store their radius as the width: 1.1 × the width would skip these crossing arcs.
      {true, 10, 10, 19, true},
      {true, 10, 10, 23, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    CanvasDrawing d;
    TSK_Path* a = c.arcs ? d.arc({0, 0}, c.r1, -90, 180) : d.circle({0, 0}, c.r1);
    TSK_Path* b = c.arcs ? d.arc({c.distance, 0}, c.r2, 90, 180) : d.circle({c.distance, 0}, c.r2);
    EXPECT_EQ(CirclesMayMeet(*a, *b), c.mayMeet);
    RecalcIntersections(d.doc, d.isecs);
    if (c.mayMeet && c.distance < c.r1 + c.r2) {
      EXPECT_EQ(d.isecs.Count(), 2) << "both crossings found";
    }
  }
  CanvasDrawing d;
  TSK_Path* line = d.line({0, 0}, {1, 0});
  TSK_Path* circle = d.circle({100, 0}, 1);
  EXPECT_TRUE(CirclesMayMeet(*line, *circle)) << "only pairs of circles are filtered";
}

TEST(IntersectionUpkeep, RebuildEqualsAddingTheShapesOneAfterAnother)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "hidden", false);
  d.doc.addLayer(2, "own", true);
  d.doc.SetIsIndependentLayer(2, true);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(0.0f, 60.0f);
  std::uniform_real_distribution<float> step(-8.0f, 8.0f);
  TPointF last{0, 0};
  for (int i = 0; i < 400; ++i) {
    const int32_t layer = i % 17 == 0 ? 1 : (i % 13 == 0 ? 2 : 0);
    const TPointF p = i % 3 == 0 ? last : TPointF{pos(rng), pos(rng)}; // chains make touches
    const TPointF q{p.x + step(rng), p.y + step(rng)};
    switch (i % 5) {
    case 0:
    case 1:
      d.line(p, q, layer);
      break;
    case 2:
      d.arc(p, 1.0f + std::fabs(step(rng)), step(rng) * 20.0f, 120.0f, layer);
      break;
    case 3:
      d.bezier(p, {p.x + 3, p.y - 4}, {q.x - 3, q.y + 4}, q, layer);
      break;
    default:
      d.circle(p, 1.0f + std::fabs(step(rng)), layer);
      break;
    }
    last = d.doc[d.doc.count() - 1]->FEndPt;
  }

  TIntersections opened;
  buildAsOpened(d, opened);
  TIntersections rebuilt;
  BuildIntersections(d.doc, rebuilt, true);
  ASSERT_GT(opened.Count(), 100);
  int touches = 0;
  for (const auto& rec : opened)
    if (!rec->FIsCrossing) ++touches;
  EXPECT_GT(touches, 20) << "the drawing has meeting ends";
  EXPECT_EQ(records(rebuilt), records(opened)) << "record for record, in the same order";

  // A rebuild that looks at no layer visibility, on a drawing without hidden layers, gives the
  // opened list too.
  d.doc.SetlayerVisible(1, true);
  TIntersections openedAllVisible;
  buildAsOpened(d, openedAllVisible);
  BuildIntersections(d.doc, d.isecs, false);
  EXPECT_EQ(records(d.isecs), records(openedAllVisible));

  // Edits through the upkeep keep the list equal to a rebuild of the edited drawing.
  for (int32_t i : {5, 42, 77, 160, 301}) {
    TSK_Path* s = d.doc[i];
    RemoveIntersectionsOf(d.isecs, s);
    if (s->FShapeType == TShapeKind::Line) s->drawLinePath(s->FStartPt, {s->FEndPt.x + 3, s->FEndPt.y - 2});
    UpdateIntersectionsOf(d.doc, d.isecs, s);
  }
  TIntersections fresh;
  BuildIntersections(d.doc, fresh, false);
  EXPECT_EQ(normalised(d.isecs), normalised(fresh));
}

TEST(IntersectionUpkeep, RecalcLooksAtNoLayerVisibility)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "hidden", false);
  d.line({0, 0}, {10, 10}, 1);
  d.line({0, 10}, {10, 0});
  RecalcIntersections(d.doc, d.isecs);
  EXPECT_EQ(d.isecs.Count(), 1);
  BuildIntersections(d.doc, d.isecs, true);
  EXPECT_EQ(d.isecs.Count(), 0) << "opening skips the earlier shape on the hidden layer";
}

TEST(IntersectionUpkeep, ShapesLeftOutOfABuildTakeNoPart)
{
  CanvasDrawing d;
  TSK_Path* kept = d.line({0, 0}, {10, 10});
  TSK_Path* copy = d.line({0, 0}, {10, 10});
  TSK_Path* cross = d.line({0, 10}, {10, 0});
  BuildIntersections(d.doc, d.isecs, true, {copy});
  ASSERT_EQ(d.isecs.Count(), 1);
  EXPECT_EQ(d.isecs[0]->FPath1, cross);
  EXPECT_EQ(d.isecs[0]->FPath2, kept);
  BuildIntersections(d.doc, d.isecs, true);
  EXPECT_GT(d.isecs.Count(), 1) << "the copy meets both";
}

TEST(IntersectionUpkeep, ReachCircleRecordsReferToTheCircleTheListOwns)
{
  CanvasDrawing d;
  TSK_Path* line = d.line({-20, 0}, {20, 0});
  ReachCircleIntersections reach;
  reach.fill(d.doc, {0, 0}, 8.0f, 0);
  ASSERT_EQ(reach.list().Count(), 2);
  const TSK_Path* circle = reach.list()[0]->FPath1; // the circle was the shape updated
  EXPECT_EQ(circle->FShapeType, TShapeKind::Ellipse);
  EXPECT_EQ(reach.list()[0]->FPath2, line);
  EXPECT_NEAR(std::fabs(reach.list()[0]->FPoint.x), 8.0f, 1e-3);

  reach.fill(d.doc, {0, 30}, 8.0f, 0);
  EXPECT_EQ(reach.list().Count(), 0) << "refilling empties the list first";
  reach.fill(d.doc, {0, 0}, 8.0f, 0);
  reach.clear();
  EXPECT_EQ(reach.list().Count(), 0);
}

TEST(IntersectionUpkeep, ALargeReachListIsLoggedOnce)
{
  CanvasDrawing d;
  for (int i = 0; i < 210; ++i) d.line({0, float(i)}, {1, float(i)});
  TIntersections big; // one record per pair keeps the list's duplicate test cheap
  for (int32_t i = 0; i < d.doc.count() && big.Count() <= kStitchIntersectionWarningSize; ++i)
    for (int32_t j = i + 1; j < d.doc.count() && big.Count() <= kStitchIntersectionWarningSize; ++j)
      big.Add(std::make_unique<TIntersection>(TPointF{float(i), float(j)}, d.doc[i], d.doc[j]));
  ASSERT_EQ(big.Count(), kStitchIntersectionWarningSize + 1);
  const auto folder = skivora::test::makeScratchFolder("reach");
  PaintErrorLog log(folder / kPaintErrorLogName);
  bool logged = false;
  CheckStitchIntersectionSize(big, logged, &log);
  EXPECT_TRUE(logged);
  CheckStitchIntersectionSize(big, logged, &log);
  std::ifstream in(folder / kPaintErrorLogName);
  std::stringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  EXPECT_NE(content.find("Exception: FStitchIntersections grew to 20001 entries"), std::string::npos) << content;
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1);

  TIntersections small;
  bool untouched = false;
  CheckStitchIntersectionSize(small, untouched, &log);
  EXPECT_FALSE(untouched);
}

TEST(IntersectionUpkeep, EndRulesHoldForLinesOfAnyLength)
{
  // An L whose ends are 0.028 mm apart: one entry at their midpoint, not a crossing. An end
  // 0.06 mm beside a line: none; 0.03 mm beside it: a crossing on the line.
  for (float length : {1.0f, 10.0f, 100.0f, 1000.0f}) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    CanvasDrawing l;
    l.line({0, 0}, {length, 0});
    TSK_Path* up = l.line({length, 0.028f}, {length, length});
    UpdateIntersectionsOf(l.doc, l.isecs, up);
    ASSERT_EQ(l.isecs.Count(), 1);
    EXPECT_FALSE(l.isecs[0]->FIsCrossing);
    EXPECT_NEAR(l.isecs[0]->FPoint.y, 0.014, 1e-4);

    for (const auto& [gap, expected] : {std::pair{0.06f, 0}, std::pair{0.03f, 1}}) {
      CanvasDrawing t;
      t.line({-length, 0}, {length, 0});
      TSK_Path* stem = t.line({0, -gap}, {0, -gap - length});
      UpdateIntersectionsOf(t.doc, t.isecs, stem);
      ASSERT_EQ(t.isecs.Count(), expected) << "gap " << gap;
      if (expected) {
        EXPECT_TRUE(t.isecs[0]->FIsCrossing);
        EXPECT_NEAR(t.isecs[0]->FPoint.y, 0, 1e-3) << "on the line";
      }
    }
  }
}

TEST(IntersectionUpkeep, HugeCoordinatesDoNotHangTheRebuild)
{
  // A line to (1e12, 1e12), and one across ±3.2e10, among ordinary shapes: the box grid's cell
  // counts no longer overflow, so the rebuild of an opened document returns with the crossings.
  CanvasDrawing d;
  d.line({0, 0}, {1e12f, 1e12f});
  d.line({-3.2e10f, -3.2e10f}, {3.2e10f, 3.2e10f});
  d.line({0, 10}, {10, 0});
  d.circle({0, 0}, 10);
  d.line({3.4e38f, -3.4e38f}, {-3.4e38f, 3.4e38f});
  BuildIntersections(d.doc, d.isecs, true);
  int onTheDiagonal = 0;
  for (const auto& rec : d.isecs)
    if (std::fabs(rec->FPoint.x - 5) < 1e-3 && std::fabs(rec->FPoint.y - 5) < 1e-3) ++onTheDiagonal;
  EXPECT_GE(onTheDiagonal, 2) << "both long lines cross the short one at (5, 5)";
  RecalcIntersections(d.doc, d.isecs);
  EXPECT_GT(d.isecs.Count(), 0);
}

TEST(IntersectionUpkeep, RecalcIntersectionsUsesTheOutlineFinder)
{
  // Ends 0.07 mm apart: the outline finder's end contact (closer than 0.1), which the upkeep's
  // touch rule (0.05) does not see; the record stands at the first shape's end.
  EditorState state;
  state.document.PathList = std::make_unique<TShapeList>();
  TShapeList& doc = *state.document.PathList;
  auto a = skivora::test::makeLine({0, 0}, {10, 0});
  auto b = skivora::test::makeLine({10.07f, 0}, {20, 5});
  TSK_Path* first = a.get();
  TSK_Path* second = b.get();
  a->updateId(doc.getNextID());
  doc.add(std::move(a), 0);
  b->updateId(doc.getNextID());
  doc.add(std::move(b), 0);

  BuildIntersections(doc, state.document.FIntersections, false);
  EXPECT_EQ(state.document.FIntersections.Count(), 0);
  RecalcIntersectionsCommand(state);
  ASSERT_EQ(state.document.FIntersections.Count(), 1);
  EXPECT_EQ(state.document.FIntersections[0]->FPoint, TPointF(10, 0));
  EXPECT_EQ(state.document.FIntersections[0]->FPath1, first);
  EXPECT_EQ(state.document.FIntersections[0]->FPath2, second);
  EXPECT_FALSE(state.document.FIntersections[0]->FIsCrossing);
  EXPECT_TRUE(state.paint.FShow_intersections) << "the markers are shown";
  state.document.FIntersections.Clear();
  doc.clearAll();
}

TEST(IntersectionUpkeep, ManyShapesAtOnceGiveWhatOneAfterAnotherGives)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "hidden", false);
  d.doc.addLayer(2, "own", true);
  d.doc.SetIsIndependentLayer(2, true);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(0.0f, 40.0f);
  std::uniform_real_distribution<float> step(-8.0f, 8.0f);
  TPointF last{0, 0};
  for (int i = 0; i < 200; ++i) {
    const int32_t layer = i % 17 == 0 ? 1 : (i % 13 == 0 ? 2 : 0);
    const TPointF p = i % 3 == 0 ? last : TPointF{pos(rng), pos(rng)};
    const TPointF q{p.x + step(rng), p.y + step(rng)};
    if (i % 4 == 0)
      d.circle(p, 1.0f + std::fabs(step(rng)), layer);
    else if (i % 4 == 1)
      d.arc(p, 1.0f + std::fabs(step(rng)), step(rng) * 20.0f, 120.0f, layer);
    else
      d.line(p, q, layer);
    last = d.doc[d.doc.count() - 1]->FEndPt;
  }
  std::vector<TSK_Path*> some;
  for (int i = 0; i < d.doc.count(); i += 3) some.push_back(d.doc[i]);

  TIntersections oneByOne;
  BuildIntersections(d.doc, oneByOne, true);
  for (TSK_Path* s : some) RemoveIntersectionsOf(oneByOne, s);
  const int without = oneByOne.Count();
  for (TSK_Path* s : some) UpdateIntersectionsOf(d.doc, oneByOne, s);

  BuildIntersections(d.doc, d.isecs, true);
  RemoveIntersectionsOf(d.isecs, some);
  EXPECT_EQ(d.isecs.Count(), without);
  UpdateIntersectionsOf(d.doc, d.isecs, some);
  ASSERT_GT(oneByOne.Count(), without);
  EXPECT_EQ(normalised(d.isecs), normalised(oneByOne));
}

// A dense drawing (outlines a tenth of a millimetre apart, thousands to a 20 mm square, as a
// large import scaled down makes) opens with the intersections its import kept, looking at a few
// boxes per shape: the opening's cells follow the drawing's density as the import's do.
TEST(IntersectionUpkeep, ADenseDrawingOpensWithItsImportsIntersectionsLookingAtFewBoxes)
{
  CanvasDrawing d;
  constexpr int kSide = 30;
  for (int row = 0; row < kSide; ++row)
    for (int col = 0; col < kSide; ++col) {
      const float x = float(col) * 0.12f;
      const float y = float(row) * 0.12f;
      // A peak whose last end passes its right neighbour's first line.
      d.line({x, y}, {x + 0.06f, y + 0.09f});
      d.line({x + 0.06f, y + 0.09f}, {x + 0.14f, y - 0.01f});
    }
  const std::vector<TSK_Path*> all(d.doc.begin(), d.doc.end());
  TIntersections imported;
  UpdateIntersectionsOf(d.doc, imported, all);

  const size_t n = all.size();
  IntersectionWork work;
  work.bound = {200 * n, 20 * n, 0, 0};
  TIntersections opened;
  BuildIntersections(d.doc, opened, true, {}, &work);
  EXPECT_EQ(work.shapesLeftOut, 0u);
  EXPECT_LE(work.candidates, 200 * n);
  ASSERT_GT(imported.Count(), int(n / 2));
  EXPECT_EQ(normalised(opened), normalised(imported));
}

// Copies that all overlap: the work stops at its bound, the shapes not reached are counted, and a
// Cancel stops it at once without counting anything.
TEST(IntersectionUpkeep, WorkOnOverlappingCopiesStopsAtItsBoundOrACancel)
{
  CanvasDrawing d;
  for (int i = 0; i < 200; ++i) d.line({float(i) * 0.01f, 0.0f}, {10.0f, 10.0f - float(i) * 0.01f});
  const std::vector<TSK_Path*> all(d.doc.begin(), d.doc.end());
  for (const bool build : {false, true}) {
    SCOPED_TRACE(build ? "opened" : "imported");
    IntersectionWork work;
    work.bound = {1'000'000, 300, 0, 0};
    TIntersections list;
    if (build)
      BuildIntersections(d.doc, list, true, {}, &work);
    else
      UpdateIntersectionsOf(d.doc, list, all, {}, nullptr, &work);
    EXPECT_GT(work.shapesLeftOut, 0u);
    EXPECT_LT(work.shapesLeftOut, all.size());
    EXPECT_LE(work.pairs, 301u);
    EXPECT_FALSE(work.cancelled);

    IntersectionWork cancelled;
    int asked = 0;
    cancelled.goOn = [&asked](size_t, size_t total) {
      EXPECT_EQ(total, IntersectionWork::kProgressSteps);
      return ++asked < 1;
    };
    TIntersections none;
    if (build)
      BuildIntersections(d.doc, none, true, {}, &cancelled);
    else
      UpdateIntersectionsOf(d.doc, none, all, {}, nullptr, &cancelled);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.shapesLeftOut, 0u);
    EXPECT_EQ(none.Count(), 0);
  }
}

namespace {

// A working sheet as a large pattern lays it out: `pieces` pieces of 300 × 300 mm, each a rounded
// outline, a stitch line 4 mm inside it with 440 round holes on its straight stretches, and
// diagonal basket-weave guide lines every 3 mm both ways across the piece (854 shapes a piece).
void basketWeaveSheet(CanvasDrawing& d, int pieces)
{
  constexpr float kSide = 300.0f;
  constexpr int kStep = 3;
  constexpr float kInset = 4.0f;
  for (int p = 0; p < pieces; ++p) {
    const float x0 = float(p % 4) * 320.0f;
    const float y0 = float(p / 4) * 320.0f;
    const auto at = [&](float x, float y) { return TPointF{x0 + x, y0 + y}; };
    const auto rounded = [&](float in, float r) {
      const float a = in, b = kSide - in;
      d.line(at(a + r, a), at(b - r, a));
      d.arc(at(b - r, a + r), r, -90, 90);
      d.line(at(b, a + r), at(b, b - r));
      d.arc(at(b - r, b - r), r, 0, 90);
      d.line(at(b - r, b), at(a + r, b));
      d.arc(at(a + r, b - r), r, 90, 90);
      d.line(at(a, b - r), at(a, a + r));
      d.arc(at(a + r, a + r), r, 180, 90);
    };
    rounded(0.0f, 10.0f);
    rounded(kInset, 6.0f);
    for (int c = kStep; c < 2 * int(kSide); c += kStep) { // x + y = c
      const float from = std::max(0.0f, float(c) - kSide), to = std::min(float(c), kSide);
      d.line(at(from, float(c) - from), at(to, float(c) - to));
    }
    for (int c = kStep - int(kSide); c < int(kSide); c += kStep) { // x - y = c
      const float from = std::max(0.0f, float(c)), to = std::min(kSide, kSide + float(c));
      d.line(at(from, from - float(c)), at(to, to - float(c)));
    }
    constexpr int kHolesASide = 110;
    const float a = kInset, b = kSide - kInset, r = 6.0f, length = b - a - 2 * r;
    for (int i = 0; i < kHolesASide; ++i) {
      const float t = a + r + length * (float(i) + 0.5f) / float(kHolesASide);
      for (const TPointF& c : {at(t, a), at(b, t), at(t, b), at(a, t)}) d.circle(c, 0.5f);
    }
  }
}

// `copies` lines a hair apart, every one crossing every other, each pair at a point of its own.
void pileOfCrossingCopies(CanvasDrawing& d, int copies)
{
  for (int i = 0; i < copies; ++i) {
    const float x = float(i) * 0.01f;
    d.line({x, 0.0f}, {10.0f - x - 1e-5f * float(i) * float(i), 10.0f});
  }
}

std::vector<TSK_Path*> shapesOf(const CanvasDrawing& d)
{
  return {d.doc.begin(), d.doc.end()};
}

// The list a bounded run gives when opening (the document's shapes in order) or importing (the
// shapes as one batch).
TIntersections& runBounded(const CanvasDrawing& d, bool opening, IntersectionWork& work, TIntersections& list)
{
  if (opening)
    BuildIntersections(d.doc, list, true, {}, &work);
  else
    UpdateIntersectionsOf(d.doc, list, shapesOf(d), {}, nullptr, &work);
  return list;
}

} // namespace

// A sheet's work grows in step with its pieces: the twelve-piece sheet, past a million pairs
// whose boxes meet, keeps every intersection an unbounded run finds, opened or imported.
TEST(IntersectionUpkeep, AWorkingSheetOfTwelvePiecesKeepsEveryIntersectionOpenedOrImported)
{
  CanvasDrawing d;
  basketWeaveSheet(d, 12);
  ASSERT_EQ(d.doc.count(), 12 * 854);
  IntersectionWork unbounded;
  unbounded.bound = IntersectionBound::none();
  TIntersections whole;
  BuildIntersections(d.doc, whole, true, {}, &unbounded);
  EXPECT_GT(unbounded.pairs, kMostIntersectionPairs);
  ASSERT_GT(whole.Count(), 250'000);
  const std::vector<Record> expected = normalised(whole);
  for (const bool opening : {true, false}) {
    SCOPED_TRACE(opening ? "opened" : "imported");
    IntersectionWork work;
    TIntersections list;
    runBounded(d, opening, work, list);
    EXPECT_EQ(work.shapesLeftOut, 0u);
    EXPECT_EQ(normalised(list), expected);
  }
}

// Shapes whose boxes all meet, with work in step with them: 1,500 concentric circles, which never
// meet, and a sunburst of 1,500 rays from one point, which all meet there. Nothing is left out.
TEST(IntersectionUpkeep, ConcentricCirclesAndASunburstLeaveNothingOut)
{
  constexpr int kShapes = 1500;
  for (const bool rays : {false, true}) {
    CanvasDrawing d;
    for (int i = 0; i < kShapes; ++i) {
      const double a = 2.0 * M_PI * double(i) / kShapes;
      if (rays)
        d.line({0, 0}, {float(100.0 * std::cos(a)), float(100.0 * std::sin(a))});
      else
        d.circle({0, 0}, 1.0f + 0.25f * float(i));
    }
    // The rays are imported only: that run hands each ray all the rays after it, the harder case.
    for (const bool opening : rays ? std::vector<bool>{false} : std::vector<bool>{true, false}) {
      SCOPED_TRACE(std::string(rays ? "sunburst, " : "circles, ") + (opening ? "opened" : "imported"));
      IntersectionWork work;
      TIntersections list;
      runBounded(d, opening, work, list);
      EXPECT_EQ(work.shapesLeftOut, 0u);
      EXPECT_EQ(list.Count(), rays ? kShapes * (kShapes - 1) / 2 : 0);
    }
  }
}

// A pile of copies, every one crossing every other: its pairs grow with the square of its copies,
// so it is stopped early and the copies not reached are counted. The progress is measured by the
// work: it moves within the first hundredth of it, though the pile's work lies in few shapes. The
// bound is lowered here (a pile of more than twice the pairs for each shape is stopped), so that
// the pile need not be a large one.
TEST(IntersectionUpkeep, APileOfCopiesIsStoppedEarlyWithItsProgressMovingFromTheStart)
{
  constexpr int kCopies = 600;
  constexpr size_t kLeast = 20'000;
  CanvasDrawing d;
  pileOfCrossingCopies(d, kCopies);
  for (const bool opening : {true, false}) {
    SCOPED_TRACE(opening ? "opened" : "imported");
    IntersectionWork work;
    work.bound.mostPairs = kLeast;
    work.bound.pairsPerShape = 16;
    std::vector<std::pair<size_t, size_t>> asked; // the progress, and the work done then
    work.goOn = [&](size_t done, size_t total) {
      EXPECT_EQ(total, IntersectionWork::kProgressSteps);
      EXPECT_TRUE(asked.empty() || done >= asked.back().first);
      asked.emplace_back(done, work.pairs);
      return true;
    };
    TIntersections list;
    runBounded(d, opening, work, list);
    EXPECT_GT(work.shapesLeftOut, size_t(kCopies / 4));
    EXPECT_LT(work.shapesLeftOut, size_t(kCopies));
    EXPECT_LE(work.pairs, work.mostPairsNow() + 1);
    EXPECT_LT(work.pairs, size_t(2 * kLeast));
    EXPECT_GE(list.Count(), int(kLeast));
    EXPECT_FALSE(work.cancelled);
    const auto moved = std::find_if(asked.begin(), asked.end(), [](const auto& a) { return a.first > 0; });
    ASSERT_NE(moved, asked.end());
    EXPECT_LE(moved->second, work.pairs / 100);
  }
}

// Two Bézier copies a hair apart run side by side without meeting: their search is bounded by the
// pair, and two curves crossing near them still meet where they cross.
TEST(IntersectionUpkeep, BezierCopiesAHairApartCostLittleAndCrossingsStayFound)
{
  CanvasDrawing d;
  TSK_Path* a = d.bezier({0, 0}, {30, 60}, {70, -60}, {100, 0});
  TSK_Path* b = d.bezier({0, 0.001f}, {30, 60.001f}, {70, -59.999f}, {100, 0.001f});
  TSK_Path* c = d.bezier({0, 50}, {30, -60}, {70, 60}, {100, -50});
  long work = 0;
  (void)GetPathIntersections(a, b, &work);
  // Thousands of pieces side by side, not millions of evaluations.
  EXPECT_LT(work, 40'000);
  TIntersections list;
  UpdateIntersectionsOf(d.doc, list, c);
  for (TSK_Path* copy : {a, b}) {
    const auto withCopy =
        std::count_if(list.begin(), list.end(), [copy](const auto& rec) { return rec->FPath2 == copy; });
    EXPECT_EQ(withCopy, 3);
  }
}

// "Recalc Intersections" on a pile within its bound: it reports its progress, and a Cancel leaves
// the list the document had.
TEST(IntersectionUpkeep, RecalcOnAPileReportsItsProgressAndACancelLeavesTheListAsItWas)
{
  constexpr int kCopies = 400;
  CanvasDrawing d;
  pileOfCrossingCopies(d, kCopies);
  TSK_Path* lone = d.line({20, 0}, {30, 10});
  d.line({20, 10}, {30, 0});
  UpdateIntersectionsOf(d.doc, d.isecs, lone);
  const std::vector<Record> before = records(d.isecs);
  ASSERT_EQ(before.size(), 1u);

  IntersectionWork cancelled;
  int asked = 0;
  cancelled.goOn = [&asked](size_t, size_t) { return ++asked < 3; };
  EXPECT_FALSE(RecalcIntersections(d.doc, d.isecs, &cancelled));
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(records(d.isecs), before);

  IntersectionWork whole;
  size_t last = 0;
  whole.goOn = [&last](size_t done, size_t) {
    EXPECT_GE(done, last);
    last = done;
    return true;
  };
  EXPECT_TRUE(RecalcIntersections(d.doc, d.isecs, &whole));
  EXPECT_GT(last, 0u);
  EXPECT_GE(d.isecs.Count(), kCopies * (kCopies - 1) / 2 + 1);
}

// Regression: on 40,000 overlapping copies the progress stood at its end for seconds while the new
// list replaced the old one, record by record, and a Cancel then went unheard: the list was
// replaced all the same. The records go into the new list with their pairs, and the last
// question comes with the progress at its end, once the new list is whole: a Cancel then still
// leaves the list as it was, and going on only trades the lists.
TEST(IntersectionUpkeep, ACancelOfRecalcWithItsProgressAtTheEndLeavesTheListAsItWas)
{
  constexpr int kCopies = 400;
  CanvasDrawing d;
  pileOfCrossingCopies(d, kCopies);
  TSK_Path* lone = d.line({20, 0}, {30, 10});
  d.line({20, 10}, {30, 0});
  UpdateIntersectionsOf(d.doc, d.isecs, lone);
  const std::vector<Record> before = records(d.isecs);
  ASSERT_EQ(before.size(), 1u);

  // The user presses Cancel once the bar stands at its end.
  std::vector<size_t> asked;
  IntersectionWork cancelled;
  cancelled.goOn = [&asked](size_t done, size_t total) {
    asked.push_back(done);
    return done < total;
  };
  EXPECT_FALSE(RecalcIntersections(d.doc, d.isecs, &cancelled));
  EXPECT_TRUE(cancelled.cancelled);
  ASSERT_GT(asked.size(), 2u) << "asked along the work, then at its end";
  EXPECT_EQ(asked.back(), IntersectionWork::kProgressSteps);
  EXPECT_LT(asked[asked.size() - 2], IntersectionWork::kProgressSteps);
  EXPECT_EQ(records(d.isecs), before);

  // Going on at the same question puts the whole new list in, with nothing asked after it.
  asked.clear();
  IntersectionWork whole;
  whole.goOn = [&asked](size_t done, size_t) {
    asked.push_back(done);
    return true;
  };
  EXPECT_TRUE(RecalcIntersections(d.doc, d.isecs, &whole));
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), IntersectionWork::kProgressSteps);
  EXPECT_GE(d.isecs.Count(), kCopies * (kCopies - 1) / 2 + 1);
  const uint64_t stamp = d.isecs.lastStamp();
  EXPECT_EQ(d.isecs[d.isecs.Count() - 1]->FStamp, stamp);
}

namespace {

// `copies` copies of one long Bézier, each 0.001 mm above the last: every pair of them runs
// beside each other all along, and meets only at its ends.
void pileOfCurveCopies(CanvasDrawing& d, int copies)
{
  for (int i = 0; i < copies; ++i) {
    const float y = 0.001f * float(i);
    d.bezier({0, y}, {30, 60 + y}, {70, -60 + y}, {100, y});
  }
}

} // namespace

// Regression: "Recalc Intersections" had no bound: on 4,000 copies of one Bézier 0.001 mm apart
// it showed 0 % for over a minute, with every pair of copies still to come. It is bounded by its
// work as an import is (further, and here lowered so that the pile need not be a large one): it
// ends, computes the copies its bound reaches whole, counts the others to be told, and its
// progress follows the work.
TEST(IntersectionUpkeep, RecalcOnAPileOfCurveCopiesEndsAndCountsWhatItLeftOut)
{
  constexpr int kCopies = 120;
  CanvasDrawing d;
  pileOfCurveCopies(d, kCopies);
  IntersectionBound bound = IntersectionBound::recalc();
  bound.mostPairs = 20'000;
  bound.pairsPerShape = 16;
  const std::optional<RecalcReach> plan = PlanRecalc(d.doc, bound);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->shapes, size_t(kCopies));
  ASSERT_GT(plan->reached, 1u);
  ASSERT_LT(plan->reached, size_t(kCopies));

  IntersectionWork work;
  work.bound = bound;
  std::vector<size_t> asked;
  work.goOn = [&asked](size_t done, size_t total) {
    EXPECT_EQ(total, IntersectionWork::kProgressSteps);
    EXPECT_TRUE(asked.empty() || done >= asked.back());
    asked.push_back(done);
    return true;
  };
  ASSERT_TRUE(RecalcIntersections(d.doc, d.isecs, &work));
  EXPECT_EQ(work.shapesLeftOut, size_t(kCopies) - plan->reached);
  // Asked often, by the work: a question for every few hundred pairs' worth at most, with the
  // progress at the end of the work reached.
  EXPECT_GE(asked.size(), size_t(plan->work / 400.0));
  ASSERT_FALSE(asked.empty());
  EXPECT_GT(asked.back(), IntersectionWork::kProgressSteps * 9 / 10);
  // The copies reached meet at their two ends alone; those left out have no record.
  const std::vector<TSK_Path*> shapes = shapesOf(d);
  const std::set<const TSK_Path*> reached(shapes.begin(), shapes.begin() + std::ptrdiff_t(plan->reached));
  for (const auto& rec : d.isecs) {
    EXPECT_TRUE(reached.count(rec->FPath1) && reached.count(rec->FPath2));
    EXPECT_FALSE(rec->FIsCrossing);
  }
  EXPECT_EQ(size_t(d.isecs.Count()), plan->reached * (plan->reached - 1));
}

// A Cancel answers at once whatever the pile (the work asks after every few pairs' worth, not
// after every shape), and leaves the list and the document as they were.
TEST(IntersectionUpkeep, ACancelOfRecalcOnAPileOfCurveCopiesLeavesTheListAsItWas)
{
  CanvasDrawing d;
  pileOfCurveCopies(d, 60);
  TSK_Path* lone = d.line({20, 100}, {30, 110});
  d.line({20, 110}, {30, 100});
  UpdateIntersectionsOf(d.doc, d.isecs, lone);
  const std::vector<Record> before = records(d.isecs);
  ASSERT_EQ(before.size(), 1u);
  for (const int cancelAt : {1, 3, 10}) {
    SCOPED_TRACE(cancelAt);
    IntersectionWork work;
    int asked = 0;
    size_t progress = 0;
    work.goOn = [&](size_t done, size_t) {
      progress = done;
      return ++asked < cancelAt;
    };
    EXPECT_FALSE(RecalcIntersections(d.doc, d.isecs, &work));
    EXPECT_TRUE(work.cancelled);
    EXPECT_EQ(asked, cancelAt);
    // The Cancel came at a few hundredths of the work at most: each question follows few pairs.
    EXPECT_LT(progress, IntersectionWork::kProgressSteps / 20);
    EXPECT_EQ(records(d.isecs), before);
    EXPECT_EQ(d.doc.count(), 62);
  }
}

namespace {

// The piece of a Bézier between t0 and t1, moved by `by`, as a Bézier of its own: what splitting
// a copy of the curve there gives.
TSK_Path* addPieceOf(CanvasDrawing& d, const TSK_Path& curve, double t0, double t1, TPointF by)
{
  const TPointF p[4] = {curve.FStartPt, curve.FBezierCp1, curve.FBezierCp2, curve.FEndPt};
  const auto blossom = [&](double u, double v, double w) {
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) {
      x[i] = p[i].x;
      y[i] = p[i].y;
    }
    int n = 3;
    for (const double f : {u, v, w}) {
      for (int i = 0; i < n; ++i) {
        x[i] += (x[i + 1] - x[i]) * f;
        y[i] += (y[i + 1] - y[i]) * f;
      }
      --n;
    }
    return TPointF(float(x[0]), float(y[0])) + by;
  };
  return d.bezier(blossom(t0, t0, t0), blossom(t0, t0, t1), blossom(t0, t1, t1), blossom(t1, t1, t1));
}

} // namespace

// Regression: a Bézier and its copy split in two halves lying on it gave 2 or 3 records a pair
// when opened or edited, but "Recalc Intersections" gave up to 137 for one pair, most flagged as
// crossings, where the two outlines, cut from the curves apart, pass through each other at
// nearly every piece while the half never leaves the curve; so too with the halves moved 0.0002
// mm, and a few with them 0.003 mm away. Recalc's records of shapes lying along each other are
// the ones the upkeep keeps: their true contacts, no crossing.
TEST(IntersectionUpkeep, RecalcGivesAHalfLyingAlongACurveTheRecordsTheUpkeepKeeps)
{
  struct Case {
    const char* what;
    TPointF p0, c1, c2, p3;
    float moved; // the halves, upwards; the curves' tangents are never upright, so they never cross
  };
  const Case cases[] = {
      {"an S, halves on it", {0, 0}, {30, 60}, {70, -60}, {100, 0}, 0},
      {"an S, halves 0.0002 mm above", {0, 0}, {30, 60}, {70, -60}, {100, 0}, 0.0002f},
      {"an S, halves 0.003 mm above", {0, 0}, {30, 60}, {70, -60}, {100, 0}, 0.003f},
      {"an arch, halves on it", {0, 0}, {10, 30}, {30, 30}, {40, 0}, 0},
      {"an arch, halves 0.0002 mm above", {0, 0}, {10, 30}, {30, 30}, {40, 0}, 0.0002f},
      {"an arch, halves 0.003 mm above", {0, 0}, {10, 30}, {30, 30}, {40, 0}, 0.003f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CanvasDrawing d;
    TSK_Path* curve = d.bezier(c.p0, c.c1, c.c2, c.p3);
    TSK_Path* first = addPieceOf(d, *curve, 0, 0.5, {0, c.moved});
    TSK_Path* second = addPieceOf(d, *curve, 0.5, 1, {0, c.moved});
    TIntersections kept, recalculated;
    buildAsOpened(d, kept);
    ASSERT_TRUE(RecalcIntersections(d.doc, recalculated));
    const std::pair<const TSK_Path*, const TSK_Path*> pairs[] = {{curve, first}, {curve, second}, {first, second}};
    for (const auto& [a, b] : pairs) {
      const auto ofPair = [a = a, b = b](const TIntersections& list) {
        std::vector<const TIntersection*> out;
        for (const auto& rec : list)
          if ((rec->FPath1 == a && rec->FPath2 == b) || (rec->FPath1 == b && rec->FPath2 == a))
            out.push_back(rec.get());
        return out;
      };
      const auto byUpkeep = ofPair(kept), byRecalc = ofPair(recalculated);
      EXPECT_GE(byUpkeep.size(), 1u);
      EXPECT_LE(byUpkeep.size(), 2u);
      EXPECT_EQ(byRecalc.size(), byUpkeep.size()) << "pair " << a->ID() << "-" << b->ID();
      for (const TIntersection* rec : byUpkeep) {
        const bool same = std::any_of(byRecalc.begin(), byRecalc.end(), [rec](const TIntersection* other) {
          return PointDistance(other->FPoint, rec->FPoint) <= 0.01f && other->FIsCrossing == rec->FIsCrossing;
        });
        EXPECT_TRUE(same) << "pair " << a->ID() << "-" << b->ID() << ": (" << rec->FPoint.x << ", " << rec->FPoint.y
                          << ") crossing " << rec->FIsCrossing;
        EXPECT_FALSE(rec->FIsCrossing) << "a contact";
      }
    }
    kept.Clear();
    recalculated.Clear();
  }
}

// Where a looped Bézier crosses itself, a copy of it moved 0.0006 mm crosses each branch with the
// other: "Recalc Intersections" keeps that crossing, as the upkeep does, with the rest of the
// records the upkeep keeps for the pair.
TEST(IntersectionUpkeep, RecalcKeepsTheCrossingAtALoopsKnot)
{
  CanvasDrawing d;
  d.bezier({20, 90}, {100, 25}, {5, 30}, {75, 85});
  d.bezier({20.0006f, 90}, {100, 25.0006f}, {4.9994f, 30}, {75, 84.9994f});
  TIntersections kept, recalculated;
  buildAsOpened(d, kept);
  ASSERT_TRUE(RecalcIntersections(d.doc, recalculated));
  for (const TIntersections* list : {&kept, &recalculated}) {
    const bool atKnot = std::any_of(list->begin(), list->end(), [](const auto& rec) {
      return PointDistance(rec->FPoint, TPointF(50.2181f, 58.4257f)) <= 0.01f && rec->FIsCrossing;
    });
    EXPECT_TRUE(atKnot) << (list == &kept ? "kept" : "recalculated");
  }
  ASSERT_EQ(recalculated.Count(), kept.Count());
  for (const auto& rec : kept) {
    const bool same = std::any_of(recalculated.begin(), recalculated.end(), [&rec](const auto& other) {
      return PointDistance(other->FPoint, rec->FPoint) <= 0.01f && other->FIsCrossing == rec->FIsCrossing;
    });
    EXPECT_TRUE(same) << "(" << rec->FPoint.x << ", " << rec->FPoint.y << ") crossing " << rec->FIsCrossing;
  }
  kept.Clear();
  recalculated.Clear();
}
