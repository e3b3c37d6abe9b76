// Measuring a shape's outline: lengths (whole, between intervals, from a point or an index),
// intervals, boxes and their cache, centres by kind, the crossing of two lines, the nearest
// Bézier parameter, the on-path and in-range tests, duplicates and the foot on a line.
// Regression: an OTHER shape's centre after its box was cached by a call that did not ask for it.
#include "geometry/SKPathMeasure.h"

#include "geometry/GeometryHelpers.h"
#include "platform/AlphaColor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace {

std::unique_ptr<TSK_Path> makeShape()
{
  return std::make_unique<TSK_Path>(0, TAlphaColors::Black, 0.3f, TStrokeDash::Solid, 1);
}

std::unique_ptr<TSK_Path> makeLine(TPointF a, TPointF b)
{
  auto s = makeShape();
  s->drawLinePath(a, b);
  return s;
}

// An OTHER shape with one cubic piece from (0, 0) over (0, 10) and (10, 10) to (10, 0).
std::unique_ptr<TSK_Path> makeOtherCurve()
{
  auto s = makeShape();
  s->Data().MoveTo({0, 0});
  s->Data().CurveTo({0, 10}, {10, 10}, {10, 0});
  return s;
}

// An OTHER shape whose outline is the polyline through the given points.
std::unique_ptr<TSK_Path> makePolyline(std::initializer_list<TPointF> points, TShapeKind kind = TShapeKind::Other)
{
  auto s = makeShape();
  s->FShapeType = kind;
  bool first = true;
  for (const TPointF& p : points) {
    if (first)
      s->Data().MoveTo(p);
    else
      s->Data().LineTo(p);
    first = false;
  }
  return s;
}

// An ELLIPSE-kind shape whose outline is a closed regular polygon of `sides` straight pieces.
std::unique_ptr<TSK_Path> makePolygonEllipse(int sides, float radius)
{
  auto s = makeShape();
  s->FShapeType = TShapeKind::Ellipse;
  for (int i = 0; i <= sides; ++i) {
    const double a = 2 * std::numbers::pi * (i % sides) / sides;
    const TPointF p(float(radius * std::cos(a)), float(radius * std::sin(a)));
    if (i == 0)
      s->Data().MoveTo(p);
    else
      s->Data().LineTo(p);
  }
  return s;
}

float intervalLength(const TRectF& r)
{
  return PointDistance(r.topLeft(), r.bottomRight());
}

} // namespace

TEST(ShapeLength, LineMeasuresAndCentres)
{
  auto line = makeLine({0, 0}, {3, 4});
  EXPECT_FLOAT_EQ(line->calcTotalLength(), 5.0f);
  EXPECT_EQ(line->GetCenter(), TPointF(1.5f, 2));
  EXPECT_EQ(line->FCenter, TPointF(1.5f, 2));
  const std::vector<TRectF> reversed = line->getIntervals(true);
  ASSERT_EQ(reversed.size(), 1u);
  EXPECT_EQ(reversed[0].topLeft(), TPointF(3, 4));
  EXPECT_EQ(reversed[0].bottomRight(), TPointF(0, 0));
  const std::vector<TRectF> forward = line->getIntervals(false);
  ASSERT_EQ(forward.size(), 1u);
  EXPECT_EQ(forward[0], TRectF(0, 0, 3, 4));
}

TEST(ShapeLength, ClosedOutlineHasNoClosingIntervalButIndexWalkCountsIt)
{
  auto s = makePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  s->Data().ClosePath();
  EXPECT_EQ(s->getIntervals(false).size(), 3u);
  EXPECT_FLOAT_EQ(s->calcTotalLength(), 30.0f);
  EXPECT_FLOAT_EQ(s->calcLengthFromAnIndex(0, +1), 40.0f);
  EXPECT_FLOAT_EQ(s->calcLengthFromAnIndex(4, -1), 40.0f);
  EXPECT_FLOAT_EQ(s->calcLengthFromAnIndex(2, -1), 20.0f);
  EXPECT_THROW(s->calcLengthFromAnIndex(5, +1), std::out_of_range);
  EXPECT_THROW(s->calcLengthFromAnIndex(-1, +1), std::out_of_range);
}

TEST(ShapeLength, CurvesAreMeasuredOnTheirFlattenedOutline)
{
  auto circle = makeShape();
  circle->drawEllipsePath({0, 0}, 20, 20);
  EXPECT_NEAR(circle->calcTotalLength(), 20 * std::numbers::pi, 0.05);
}

TEST(ShapeLength, BetweenIntervals)
{
  auto line = makeLine({0, 0}, {10, 0});
  EXPECT_TRUE(std::isnan(line->calcLengthBetween(2, 0, +1)));
  EXPECT_TRUE(std::isnan(line->calcLengthBetween(0, 2, -1)));
  EXPECT_FLOAT_EQ(line->calcLengthBetween(0, 0, +1), 10.0f);

  auto poly = makePolyline({{0, 0}, {1, 0}, {3, 0}, {6, 0}});
  EXPECT_FLOAT_EQ(poly->calcLengthBetween(0, 2, +1), 6.0f);
  EXPECT_FLOAT_EQ(poly->calcLengthBetween(2, 1, -1), 5.0f);

  // A closed ellipse wraps round: intervals 2..39 and then 0.
  auto ellipse = makePolygonEllipse(40, 10);
  const std::vector<TRectF> intervals = ellipse->getIntervals(false);
  ASSERT_EQ(intervals.size(), 40u);
  float expected = 0;
  for (size_t i = 2; i < 40; ++i) expected += intervalLength(intervals[i]);
  expected += intervalLength(intervals[0]);
  EXPECT_FLOAT_EQ(ellipse->calcLengthBetween(2, 0, +1), expected);
  // The other way round: 1, 0, then 39 down to 38.
  expected = intervalLength(intervals[1]) + intervalLength(intervals[0]) + intervalLength(intervals[39]) +
             intervalLength(intervals[38]);
  EXPECT_FLOAT_EQ(ellipse->calcLengthBetween(1, 38, -1), expected);
}

TEST(ShapeLength, FromAPoint)
{
  auto line = makeLine({0, 0}, {10, 0});
  EXPECT_FLOAT_EQ(line->calcLengthFromAPoint({5, 0}, +1), 5.0f);
  EXPECT_FLOAT_EQ(line->calcLengthFromAPoint({5, 0}, -1), 5.0f);
  EXPECT_EQ(line->calcLengthFromAPoint({5, 0.2f}, +1), 0.0f);
  // Measured from the point itself, which lies a little off the line.
  EXPECT_FLOAT_EQ(line->calcLengthFromAPoint({5, 0.05f}, +1), std::hypot(5.0f, 0.05f));

  auto poly = makePolyline({{0, 0}, {10, 0}, {10, 10}});
  EXPECT_FLOAT_EQ(poly->calcLengthFromAPoint({4, 0}, +1), 16.0f);
  EXPECT_FLOAT_EQ(poly->calcLengthFromAPoint({10, 4}, -1), 14.0f);
}

TEST(ShapeLength, DirectionMustBeOneStepEitherWay)
{
  auto line = makeLine({0, 0}, {10, 0});
  EXPECT_THROW(line->calcLengthBetween(0, 0, 0), std::invalid_argument);
  EXPECT_THROW(line->calcLengthFromAnIndex(0, 0), std::invalid_argument);
  EXPECT_THROW(line->calcLengthFromAPoint({5, 0}, 2), std::invalid_argument);
}

TEST(ShapeLength, EmptyOutline)
{
  auto s = makeShape();
  EXPECT_TRUE(s->getIntervals(false).empty());
  EXPECT_TRUE(s->getIntervalsFast(false).empty());
  EXPECT_EQ(s->calcTotalLength(), 0.0f);
  EXPECT_EQ(s->calcLengthFromAPoint({0, 0}, +1), 0.0f);
  EXPECT_THROW(s->calcLengthFromAnIndex(0, +1), std::out_of_range);
  EXPECT_EQ(s->getMinMaxRect(), TRectF(0, 0, 0, 0));
}

TEST(ShapeIntervals, FastIntervalsSkipCurvesAndReverse)
{
  auto s = makePolyline({{1, 1}, {2, 1}, {2, 3}});
  s->Data().CurveTo({5, 5}, {6, 6}, {7, 7});
  s->Data().LineTo({8, 8});
  const std::vector<TPathInterval> fast = s->getIntervalsFast(false);
  // The curve neither adds a piece nor moves the current point.
  const std::vector<TPathInterval> expected = {{{1, 1}, {2, 1}}, {{2, 1}, {2, 3}}, {{2, 3}, {8, 8}}};
  EXPECT_EQ(fast, expected);
  const std::vector<TPathInterval> reversed = s->getIntervalsFast(true);
  const std::vector<TPathInterval> expectedReversed = {{{8, 8}, {2, 3}}, {{2, 3}, {2, 1}}, {{2, 1}, {1, 1}}};
  EXPECT_EQ(reversed, expectedReversed);
}

TEST(ShapeBoundary, PointMeanOfAnOtherCurve)
{
  auto s = makeOtherCurve();
  const TPointFArray points = outlinePointList(s->Data());
  const TPointFArray expected = {{0, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}};
  EXPECT_EQ(points, expected);
  EXPECT_EQ(s->getControlPoints(false, true, false), expected);

  EXPECT_EQ(s->getBoundary(true), TRectF(0, 0, 10, 10));
  EXPECT_EQ(s->FCenter, TPointF(4, 4));
  EXPECT_EQ(s->FStartPt, TPointF(0, 0));
  EXPECT_EQ(s->FEndPt, TPointF(10, 10));
}

TEST(ShapeBoundary, PointListOfSubpaths)
{
  auto s = makePolyline({{0, 0}, {1, 0}});
  s->Data().MoveTo({5, 5});
  s->Data().LineTo({6, 5});
  s->Data().ClosePath();
  // The first subpath's end is listed again when the next subpath starts; the close adds nothing.
  const TPointFArray expected = {{0, 0}, {1, 0}, {1, 0}, {5, 5}, {6, 5}};
  EXPECT_EQ(outlinePointList(s->Data()), expected);

  auto lone = makeShape();
  lone->Data().MoveTo({3, 3});
  EXPECT_TRUE(outlinePointList(lone->Data()).empty());
}

TEST(ShapeBoundary, CachedUntilReset)
{
  auto s = makeOtherCurve();
  EXPECT_EQ(s->getBoundary(false), TRectF(0, 0, 10, 10));
  s->Data().Translate(100, 0);
  EXPECT_EQ(s->getBoundary(false), TRectF(0, 0, 10, 10));
  s->resetBoundary();
  EXPECT_EQ(s->getBoundary(false), TRectF(100, 0, 110, 10));
}

TEST(ShapeBoundary, EmptyOutlineFallsBackToStartAndEndUncached)
{
  auto s = makeShape();
  s->FStartPt = {5, 6};
  s->FEndPt = {1, 2};
  EXPECT_EQ(s->getBoundary(false), TRectF(5, 6, 1, 2));
  s->FEndPt = {7, 8};
  EXPECT_EQ(s->getBoundary(false), TRectF(5, 6, 7, 8));
}

// The box used to be cached without the centre, so a later GetCenter returned whatever FCenter
// held (zero for a shape read from an outline).
TEST(ShapeBoundary, GetCenterOfOtherAfterBoxCachedWithoutCentre)
{
  auto s = makeOtherCurve();
  ASSERT_TRUE(s->inRange({-1, -1}, {20, 20}, false)); // caches the box, as painting does
  EXPECT_EQ(s->FCenter, TPointF(0, 0));
  EXPECT_EQ(s->GetCenter(), TPointF(4, 4));
  EXPECT_EQ(s->FStartPt, TPointF(0, 0));
  EXPECT_EQ(s->FEndPt, TPointF(10, 10));

  // The centre follows the cached box, not an outline moved behind the cache's back.
  s->Data().Translate(50, 0);
  s->FCenter = {};
  EXPECT_EQ(s->GetCenter(), TPointF(4, 4));
  s->resetBoundary();
  EXPECT_EQ(s->GetCenter(), TPointF(54, 4));
  EXPECT_EQ(s->FStartPt, TPointF(50, 0));
}

TEST(ShapeCentre, ByKind)
{
  auto bezier = makeShape();
  bezier->drawBezierPath({0, 0}, {0, 10}, {10, 10}, {10, 0});
  const TRectF box = bezier->getBoundary(false);
  EXPECT_EQ(bezier->GetCenter(), box.center());
  EXPECT_EQ(bezier->FStartPt, TPointF(0, 0)); // the ends stay

  auto ellipse = makeShape();
  ellipse->drawEllipsePath({3, 4}, 10, 6);
  ellipse->FCenter = {9, 9};
  EXPECT_EQ(ellipse->GetCenter(), TPointF(9, 9)); // kept as stored
}

TEST(ShapeCentre, CalcCenterMovesTheOutlineOnly)
{
  auto s = makePolyline({{10, 20}, {30, 40}});
  s->FStartPt = {1, 1};
  EXPECT_EQ(s->calcCenter(), TPointF(0, 0));
  EXPECT_EQ(s->Data().Points(0).Point, TPointF(-10, -10));
  EXPECT_EQ(s->Data().Points(1).Point, TPointF(10, 10));
  EXPECT_EQ(s->FStartPt, TPointF(1, 1));
}

TEST(ShapeBoundary, MinMaxRectSkipsClosePoints)
{
  auto s = makePolyline({{3, 4}, {-1, 8}, {2, -5}});
  s->Data().ClosePath();
  EXPECT_EQ(s->getMinMaxRect(), TRectF(-1, -5, 3, 8));
}

TEST(ShapeEnds, FirstAndLastTwoPoints)
{
  auto s = makePolyline({{1, 1}, {1, 1}, {4, 1}, {4, 5}, {4, 5}});
  TPointF a{9, 9}, b{9, 9};
  s->getFirstTwoPoints(a, b);
  EXPECT_EQ(a, TPointF(1, 1));
  EXPECT_EQ(b, TPointF(4, 1));
  s->getLastTwoPoints(a, b);
  EXPECT_EQ(a, TPointF(4, 1));
  EXPECT_EQ(b, TPointF(4, 5));

  // A curve leaves its start towards its first control point.
  auto curve = makeOtherCurve();
  curve->getFirstTwoPoints(a, b);
  EXPECT_EQ(b, TPointF(0, 10));

  // A closed outline ends at its start (the close point).
  auto closed = makePolyline({{0, 0}, {10, 0}, {10, 10}});
  closed->Data().ClosePath();
  closed->getLastTwoPoints(a, b);
  EXPECT_EQ(b, TPointF(0, 0));
  EXPECT_EQ(a, TPointF(10, 10));

  auto empty = makeShape();
  empty->getFirstTwoPoints(a, b);
  EXPECT_EQ(a, TPointF(0, 0));
  EXPECT_EQ(b, TPointF(0, 0));
  a = b = {9, 9};
  empty->getLastTwoPoints(a, b);
  EXPECT_EQ(a, TPointF(0, 0));
  EXPECT_EQ(b, TPointF(0, 0));
}

TEST(ShapeLines, CrossingOfInfiniteLines)
{
  const auto vertical = makeLine({1, 1}, {1.004f, 5});
  EXPECT_TRUE(vertical->IsVerticalLine());
  EXPECT_EQ(vertical->Line_param_a(), 2147483648.0f);
  EXPECT_EQ(vertical->Line_param_b(), 0.0f);
  const auto horizontal = makeLine({3, 2}, {8, 2});

  float x = 0, y = 0;
  ASSERT_TRUE(vertical->calcCrossPointWith(*horizontal, x, y));
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 2.0f);
  TPointF pt;
  ASSERT_TRUE(horizontal->calcCrossPointWith(*vertical, pt));
  EXPECT_EQ(pt, TPointF(1, 2));

  const auto a = makeLine({0, 0}, {10, 10});
  const auto b = makeLine({0, 10}, {10, 0});
  ASSERT_TRUE(a->calcCrossPointWith(*b, pt));
  EXPECT_NEAR(pt.x, 5, 1e-5);
  EXPECT_NEAR(pt.y, 5, 1e-5);

  // Slopes 1 and 1.004 count as parallel: nothing written.
  const auto c = makeLine({0, 3}, {1000, 1007});
  x = 42;
  y = 43;
  EXPECT_FALSE(a->calcCrossPointWith(*c, x, y));
  EXPECT_EQ(x, 42.0f);
  EXPECT_EQ(y, 43.0f);
  pt = {7, 8};
  EXPECT_FALSE(a->calcCrossPointWith(*c, pt));
  EXPECT_EQ(pt, TPointF(7, 8));
  EXPECT_FALSE(horizontal->calcCrossPointWith(*makeLine({0, 5}, {9, 5}), pt));
  EXPECT_FALSE(vertical->calcCrossPointWith(*makeLine({3, 0}, {3, 9}), pt));

  float la = 1, lb = 2, lc = 3;
  EXPECT_FALSE(a->getLineParams(la, lb, lc));
  EXPECT_EQ(la, 1.0f);
}

TEST(ShapeBezier, NearestParameter)
{
  auto s = makeShape();
  s->drawBezierPath({0, 0}, {0, 10}, {10, 10}, {10, 0});
  TPointF actual;
  EXPECT_EQ(s->findNearestBezierT({0, 0}, actual), 0.0f);
  EXPECT_EQ(actual, TPointF(0, 0));
  EXPECT_EQ(s->findNearestBezierT({12, -3}, actual), 1.0f);
  EXPECT_EQ(actual, TPointF(10, 0));
  EXPECT_FLOAT_EQ(s->findNearestBezierT({5, 20}, actual), 0.5f);
  EXPECT_FLOAT_EQ(actual.x, 5.0f);
  EXPECT_FLOAT_EQ(actual.y, 7.5f);
  EXPECT_EQ(CubicBezierCoord(0, 0, 10, 10, 0.5f), 5.0f);
}

TEST(ShapeOnPath, NearestIntervalWins)
{
  auto s = makePolyline({{0, 0}, {10, 0}, {10, 10}});
  const struct {
    TPointF p;
    bool on;
    int idx;
  } cases[] = {
      {{10, 0}, true, 0},         // shared vertex, both at distance 0: the earlier
      {{9.75f, 0.25f}, true, 0},  // equally near both: the earlier
      {{9.875f, 0.25f}, true, 1}, // nearer the second piece
      {{5, 0.4f}, true, 0},       {{5, 0.6f}, false, -7}, {{-0.1f, 0}, false, -7}, // beyond the first piece's start
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    int idx = -7;
    EXPECT_EQ(s->isOnPath(cases[i].p, idx, 0.5f), cases[i].on) << i;
    EXPECT_EQ(idx, cases[i].idx) << i;
  }
}

TEST(ShapeRange, WholeAndPartial)
{
  auto square = makePolyline({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  EXPECT_TRUE(square->inRange({4, 4}, {0, 0}, false)); // edges included, corners in any order
  EXPECT_FALSE(square->inRange({0, 0}, {3.9f, 4}, false));
  EXPECT_TRUE(square->inRange({3, 3}, {10, 10}, true));
  EXPECT_TRUE(square->inRange({4, 4}, {10, 10}, true)); // touching
  // Wholly above the rectangle while within its x-range: not in range.
  EXPECT_FALSE(square->inRange({-5, 5}, {10, 10}, true));

  auto hole = makePolyline({{9, 9}, {11, 9}, {11, 11}, {9, 11}}, TShapeKind::StitchHole);
  EXPECT_TRUE(hole->inRange({10, 10}, {20, 20}, true)); // straddles a corner
  EXPECT_TRUE(hole->inRange({0, 0}, {10, 10}, true));
  // A hole counts only by its corners: a rectangle inside its box does not catch it.
  EXPECT_FALSE(hole->inRange({9.5f, 9.5f}, {10.5f, 10.5f}, true));
  EXPECT_FALSE(hole->inRange({12, 12}, {20, 20}, true));
}

TEST(ShapeRange, PointInsideBoxOrStartEndRect)
{
  auto curve = makeOtherCurve();
  EXPECT_TRUE(curve->isAPointInsideShape({10, 10})); // a box test: control points count
  EXPECT_FALSE(curve->isAPointInsideShape({10.01f, 5}));

  auto line = makeLine({5, 8}, {1, 2});
  EXPECT_TRUE(line->isInRect({1, 8}));
  EXPECT_TRUE(line->isInRect({3, 3}));
  EXPECT_FALSE(line->isInRect({0.99f, 3}));
}

TEST(ShapeDuplicates, ByKind)
{
  auto line = makeLine({0, 0}, {3, 4});
  EXPECT_TRUE(line->isIdentical(*makeLine({3, 4}, {0, 0})));
  EXPECT_TRUE(line->isIdentical(*makeLine({0.004f, 0}, {3, 4}))); // rounded to 0.01
  EXPECT_FALSE(line->isIdentical(*makeLine({0.006f, 0}, {3, 4})));

  auto e1 = makeShape(), e2 = makeShape();
  e1->drawEllipsePath({1, 1}, 4, 2);
  e2->drawEllipsePath({1, 1}, 4, 2);
  EXPECT_TRUE(e1->isIdentical(*e2));
  e2->SetRotation(10);
  EXPECT_FALSE(e1->isIdentical(*e2));

  auto b1 = makeShape(), b2 = makeShape();
  b1->drawBezierPath({0, 0}, {1, 2}, {3, 2}, {4, 0});
  b2->drawBezierPath({4, 0}, {3, 2}, {1, 2}, {0, 0});
  EXPECT_FALSE(b1->isIdentical(*b2)); // same ends, control points swapped
  b2->drawBezierPath({0, 0}, {1, 2}, {3, 2}, {4, 0});
  EXPECT_TRUE(b1->isIdentical(*b2));

  auto a1 = makeShape(), a2 = makeShape();
  a1->drawArcPath({0, 0}, {10, 10}, {10, 0}, {0, 10}, 90);
  a2->drawArcPath({0, 0}, {10, 10}, {10, 0}, {0, 10}, 90);
  EXPECT_TRUE(a1->isIdentical(*a2));
  a2->drawArcPath({0, 0}, {10.001f, 10}, {10, 0}, {0, 10}, 90);
  EXPECT_FALSE(a1->isIdentical(*a2));

  auto o1 = makeOtherCurve(), o2 = makeOtherCurve();
  EXPECT_TRUE(o1->isIdentical(*o2));
  o2->Data().LineTo({0, 0});
  EXPECT_FALSE(o1->isIdentical(*o2));
  EXPECT_FALSE(o1->isIdentical(*line));

  auto d1 = makeShape(), d2 = makeShape();
  d1->drawDotPath({2, 2}, 1);
  d2->drawDotPath({2, 2}, 3); // a dot counts by its centre alone
  EXPECT_TRUE(d1->isIdentical(*d2));
}

TEST(ShapeLines, FootOnALine)
{
  const auto line = makeLine({0, 0}, {10, 0});
  TPointF dir, foot;
  float height = 0;
  EXPECT_TRUE(CalcFootOnLinePath({4, 3}, *line, dir, foot, height));
  EXPECT_NEAR(height, 3.0f, 1e-4);
  EXPECT_NEAR(foot.x, 4, 1e-5);
  EXPECT_NEAR(foot.y, 0, 1e-5);
  EXPECT_NEAR(dir.x, 0, 1e-6);
  EXPECT_NEAR(dir.y, -1, 1e-6);

  EXPECT_TRUE(CalcFootOnLinePath({4, -3}, *line, dir, foot, height));
  EXPECT_NEAR(foot.y, 0, 1e-5);
  EXPECT_NEAR(dir.y, 1, 1e-6);

  // Beyond the segment's end: the foot lies on the extension only.
  EXPECT_FALSE(CalcFootOnLinePath({14, 3}, *line, dir, foot, height));
  EXPECT_NEAR(foot.x, 14, 1e-4);
}
