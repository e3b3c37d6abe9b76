// Snapping: radius in pixels over the horizontal scale, the nearest shape point within it, the
// tools' extra points, intersections within twice the radius and winning outright within it,
// the mandala centre or the grid as fallbacks (never a grid of step 0), tangent points, the drag
// anchor and the point markers of the shape nearest the cursor.
#include "canvas/Snapping.h"

#include "CanvasDrawing.h"
#include "geometry/GeometryHelpers.h"

#include <gtest/gtest.h>

using namespace skivora;
using skivora::test::CanvasDrawing;

namespace {

SnapSettings noGrid()
{
  SnapSettings s;
  s.FShowGrid = false;
  return s;
}

// Snap at a model point (converted to the canvas at the drawing's view).
std::optional<TPointF> snapAt(CanvasDrawing& d, const SnapSettings& s, TPointF model, float radiusPx = 5.0f,
                              bool excludeSelected = false, bool excludeHoles = false)
{
  const auto ctx = d.ctx();
  const TPointF c = ctx.WorldToScreen(model);
  TPointF out{-1, -1};
  if (!SnapPoint(ctx, s, d.doc, excludeSelected, c.x, c.y, radiusPx, out, excludeHoles)) return std::nullopt;
  return out;
}

} // namespace

TEST(Snapping, ALineEndHalfAMillimetreAwaySnapsAtScaleTen)
{
  CanvasDrawing d;
  d.line({0, 10}, {10, 10});
  EXPECT_EQ(snapAt(d, noGrid(), {10.5f, 10}), TPointF(10, 10));
  EXPECT_EQ(snapAt(d, noGrid(), {10.51f, 10}), std::nullopt);
  // The radius follows the zoom: 5 px at 20 px/mm is 0.25 mm.
  d.setScale(20.0f);
  EXPECT_EQ(snapAt(d, noGrid(), {10.25f, 10}), TPointF(10, 10));
  EXPECT_EQ(snapAt(d, noGrid(), {10.3f, 10}), std::nullopt);
}

TEST(Snapping, TheNearestCandidateWinsAndTheOutPointKeepsItsValueWithoutOne)
{
  CanvasDrawing d;
  d.line({0, 0}, {8, 0}); // quarter points every 2 mm
  d.circle({20, 0}, 4);
  EXPECT_EQ(snapAt(d, noGrid(), {4.3f, 0.1f}), TPointF(4, 0));
  EXPECT_EQ(snapAt(d, noGrid(), {19.8f, 0.2f}), TPointF(20, 0)) << "the centre of a circle";
  EXPECT_EQ(snapAt(d, noGrid(), {24, -0.3f}), TPointF(24, 0));
  const auto ctx = d.ctx();
  TPointF out{7, 7};
  EXPECT_FALSE(SnapPoint(ctx, noGrid(), d.doc, false, 500, 500, 5, out, false));
  EXPECT_EQ(out, TPointF(7, 7));
}

TEST(Snapping, IntersectionsReachTwiceTheRadiusAndWinWithinIt)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 0}, {10, 0});
  TSK_Path* b = d.line({30, -5}, {30, 5});
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{20, 0}, a, b));
  // 0.8 mm from an intersection and nothing nearer: taken (2R = 1 mm).
  EXPECT_EQ(snapAt(d, noGrid(), {20.8f, 0}), TPointF(20, 0));
  // A line end 0.1 mm away wins over an intersection 0.8 mm away ...
  d.isecs.Clear();
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{10.9f, 0}, a, b));
  EXPECT_EQ(snapAt(d, noGrid(), {10.1f, 0}), TPointF(10, 0));
  // ... but an intersection 0.4 mm away wins even over a line end 0.1 mm away.
  d.isecs.Clear();
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{10.5f, 0}, a, b));
  EXPECT_EQ(snapAt(d, noGrid(), {10.1f, 0}), TPointF(10.5f, 0));
  // Intersections of selected shapes are left out with the exclude-selected flag.
  a->SetSelected(true);
  EXPECT_EQ(snapAt(d, noGrid(), {10.1f, 0}, 5, true), std::nullopt);
}

TEST(Snapping, TheReachCircleListCountsAsIntersections)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 0}, {10, 0});
  TIntersections reach;
  reach.Add(std::make_unique<TIntersection>(TPointF{10.4f, 0}, a, a));
  SnapSettings s = noGrid();
  s.FStitchIntersections = &reach;
  bool logged = false;
  s.FStitchIsecOverflowLogged = &logged;
  EXPECT_EQ(snapAt(d, s, {10.1f, 0}), TPointF(10.4f, 0));
  EXPECT_FALSE(logged);
}

TEST(Snapping, GridAndMandalaFallbacks)
{
  CanvasDrawing d;
  d.line({0, 0}, {10, 0});
  SnapSettings s;
  s.FShowGrid = true;
  s.FGridTick = 2.0f;
  // Line tool: the nearest grid node within 0.5 mm.
  EXPECT_EQ(snapAt(d, s, {4.3f, 6.2f}), TPointF(4, 6));
  EXPECT_EQ(snapAt(d, s, {4.3f, 6.6f}), std::nullopt) << "node (4, 6) is 0.67 away";
  // The selection tool snaps to the grid only while an end or a handle is dragged.
  s.selectToolActive = true;
  EXPECT_EQ(snapAt(d, s, {4.3f, 6.2f}), std::nullopt);
  s.FIsEdgeDragging = true;
  EXPECT_EQ(snapAt(d, s, {4.3f, 6.2f}), TPointF(4, 6));
  s.FIsEdgeDragging = false;
  s.bezierHandleDragging = true;
  EXPECT_EQ(snapAt(d, s, {4.3f, 6.2f}), TPointF(4, 6));
  // A shape drag narrows the grid radius to a third.
  s.FIsShapeDragging = true;
  EXPECT_EQ(snapAt(d, s, {4.1f, 6.1f}), TPointF(4, 6));
  EXPECT_EQ(snapAt(d, s, {4.2f, 6}), std::nullopt);
  s = SnapSettings{};
  s.FGridTick = 2.0f;
  // Shape points come before the grid.
  EXPECT_EQ(snapAt(d, s, {2.3f, 0.1f}), TPointF(2.5f, 0));

  // In mandala mode the centre replaces the grid, and the template points count as well.
  s.FIsMandalaMode = true;
  s.FLastMandalaCenter = {50, 50};
  EXPECT_EQ(snapAt(d, s, {50.3f, 50}), TPointF(50, 50));
  EXPECT_EQ(snapAt(d, s, {46.3f, 50}), std::nullopt) << "no grid in mandala mode";
  s.mandalaTemplatePoints = {{46, 50}};
  EXPECT_EQ(snapAt(d, s, {46.3f, 50}), TPointF(46, 50));
  // Moving the mandala centre: the grid again.
  s.FIsMandalaCenterChangeMode = true;
  s.mandalaTemplatePoints.clear();
  EXPECT_EQ(snapAt(d, s, {50.3f, 50.1f}), TPointF(50, 50)) << "a grid node";
  EXPECT_EQ(snapAt(d, s, {44.3f, 50.1f}), TPointF(44, 50));
}

TEST(Snapping, GridStepZeroFallsBackToTheStepOfTheZoom)
{
  CanvasDrawing d;
  SnapSettings s;
  s.FGridTick = 0.0f; // before the first paint
  const auto snapped = snapAt(d, s, {3.02f, 4.97f});
  ASSERT_TRUE(snapped.has_value());
  EXPECT_TRUE(std::isfinite(snapped->x) && std::isfinite(snapped->y));
  const float step = SnapGridStep(s, d.view);
  EXPECT_GT(step, 0.0f);
  EXPECT_FLOAT_EQ(std::remainder(snapped->x, step), 0.0f);
  s.FGridTick = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(SnapGridStep(s, d.view), step);
}

TEST(Snapping, TextOtherHolesAndSelectedShapes)
{
  CanvasDrawing d;
  TSK_Path* text = d.box(TShapeKind::Text, {0, 0, 10, 5});
  d.box(TShapeKind::Other, {20, 0, 30, 5});
  TSK_Path* hole = d.hole({40, 0});
  EXPECT_EQ(snapAt(d, noGrid(), {0.1f, 0}), std::nullopt) << "straight text offers nothing";
  text->FTextRadius = -3.0f;
  text->FStartPt = {0, 0};
  EXPECT_EQ(snapAt(d, noGrid(), {3.1f, 0}), TPointF(3, 0)) << "start point + (|radius|, 0)";
  EXPECT_EQ(snapAt(d, noGrid(), {20.1f, 0}), std::nullopt) << "an OTHER shape never snaps";
  EXPECT_EQ(snapAt(d, noGrid(), {40.1f, 0}), TPointF(40, 0));
  EXPECT_EQ(snapAt(d, noGrid(), {40.1f, 0}, 5, false, true), std::nullopt);
  hole->SetSelected(true);
  EXPECT_EQ(snapAt(d, noGrid(), {40.1f, 0}, 5, true), std::nullopt);
}

TEST(Snapping, ExtraPointsTakePartOnlyWithAShapeExamined)
{
  CanvasDrawing d;
  const std::vector<TPointF> extra{{5, 5}};
  SnapSettings s = noGrid();
  s.FSnapPoints = &extra;
  EXPECT_EQ(snapAt(d, s, {5.2f, 5}), std::nullopt) << "an empty drawing examines no shape";
  d.line({100, 100}, {110, 100});
  EXPECT_EQ(snapAt(d, s, {5.2f, 5}), TPointF(5, 5));
}

TEST(Snapping, TangentPointsToACircle)
{
  CanvasDrawing d;
  TSK_Path* c = d.circle({0, 0}, 10);
  TPointF t1, t2;
  ASSERT_TRUE(TangentPointsToCircle(*c, {20, 0}, t1, t2));
  EXPECT_NEAR(t1.x, 5, 1e-4);
  EXPECT_NEAR(t1.y, -8.660, 1e-3);
  EXPECT_NEAR(t2.x, 5, 1e-4);
  EXPECT_NEAR(t2.y, 8.660, 1e-3);
  TPointF keep{1, 2};
  EXPECT_FALSE(TangentPointsToCircle(*c, {3, 0}, keep, keep));
  EXPECT_FALSE(TangentPointsToCircle(*c, {0, 0}, keep, keep));
  EXPECT_EQ(keep, TPointF(1, 2));

  d.circle({50, 0}, 5);
  d.doc.addLayer(1, "hidden", false);
  d.circle({0, 50}, 5, 1);
  auto ellipse = std::make_unique<TSK_Path>(0, 0, 1.0f, TStrokeDash::Solid, 0);
  ellipse->drawEllipsePath({-50, 0}, 10, 6);
  d.add(std::move(ellipse));
  std::vector<TPointF> points;
  AddCircleTangentSnapPoints(d.doc, {20, 0}, points);
  EXPECT_EQ(points.size(), 4u) << "two per visible circle; none for the hidden one or the ellipse";
  points.clear();
  AddCircleTangentSnapPoints(d.doc, {3, 0}, points);
  EXPECT_EQ(points.size(), 2u) << "from inside the first circle only the second one has tangents";
  points.clear();
  AddCircleTangentSnapPoints(d.doc, {10, 0}, points);
  // A point on a circle touches it at itself: the two tangent points are one.
  ASSERT_EQ(points.size(), 3u);
  EXPECT_TRUE(IsSamePoint(points[0], {10, 0}, 0.0f));
}

TEST(Snapping, DragAnchorIsTheNearestPointOfTheSelectedShapes)
{
  CanvasDrawing d;
  TSK_Path* line = d.line({0, 0}, {10, 0});
  TSK_Path* arc = d.arc({20, 0}, 5, 0, 90);
  TSK_Path* other = d.line({3, 3}, {4, 4});
  const std::vector<TSK_Path*> list{line, arc, other};
  EXPECT_EQ(CollectDragSnapPoints(list, {3, 3}), std::nullopt) << "nothing selected";
  line->SetSelected(true);
  arc->SetSelected(true);
  EXPECT_EQ(CollectDragSnapPoints(list, {3, 3}), TPointF(0, 0)) << "every outline point of a line: its ends";
  EXPECT_EQ(CollectDragSnapPoints(list, {19, 1}), TPointF(20, 0)) << "an arc's centre";
  EXPECT_EQ(CollectDragSnapPoints(list, {9, 0}), TPointF(10, 0));
}

TEST(Snapping, MarkersOfTheNearestShapeThinOutAtLowZoom)
{
  CanvasDrawing d;
  d.line({0, 0}, {4, 0});
  const SnapSettings s = noGrid();
  bool single = true;
  auto markers = GetNearestShapePoints(d.ctx(), s, {0.5f, 0.5f}, single);
  EXPECT_FALSE(single);
  EXPECT_EQ(markers, (std::vector<TPointF>{{0, 0}, {2, 0}, {4, 0}}))
      << "quarter points 10 px from their neighbours drop out; ends and midpoint stay";
  d.setScale(14.0f); // quarter points 14 px apart
  markers = GetNearestShapePoints(d.ctx(), s, {0.5f, 0.5f}, single);
  EXPECT_EQ(markers.size(), 5u);

  d.box(TShapeKind::Text, {10, 10, 14, 12});
  markers = GetNearestShapePoints(d.ctx(), s, {13.9f, 10.2f}, single);
  EXPECT_TRUE(single);
  EXPECT_EQ(markers, std::vector<TPointF>{TPointF(14, 10)});

  CanvasDrawing empty;
  single = true;
  EXPECT_TRUE(GetNearestShapePoints(empty.ctx(), s, {0, 0}, single).empty());
  EXPECT_TRUE(single) << "the flag keeps its value";
}

TEST(Snapping, ArcCentresAndQuarterPointsOfArcsAndCurves)
{
  CanvasDrawing d;
  TSK_Path* arc = d.arc({0, 0}, 10, 0, 90);
  TSK_Path* curve = d.bezier({20, 0}, {20, 10}, {30, 10}, {30, 0});
  EXPECT_EQ(snapAt(d, noGrid(), {0.3f, 0.2f}), TPointF(0, 0)) << "the centre lies outside the arc's outline";
  const TPointFArray arcPoints = arc->getControlPoints(true, false, false);
  const TPointF quarter = arcPoints[1];
  EXPECT_EQ(snapAt(d, noGrid(), {quarter.x + 0.3f, quarter.y + 0.3f}), quarter);
  const TPointFArray curvePoints = curve->getControlPoints(false, false, true);
  ASSERT_EQ(curvePoints.size(), 5u);
  const TPointF middle = curvePoints[3];
  EXPECT_EQ(snapAt(d, noGrid(), {middle.x, middle.y + 0.4f}), middle);
  // While the selected curve is dragged it offers its ends only.
  SnapSettings dragging = noGrid();
  dragging.FIsShapeDragging = true;
  curve->SetSelected(true);
  EXPECT_EQ(snapAt(d, dragging, {middle.x, middle.y + 0.4f}), std::nullopt);
  EXPECT_EQ(snapAt(d, dragging, {30.2f, 0}), TPointF(30, 0));
}
