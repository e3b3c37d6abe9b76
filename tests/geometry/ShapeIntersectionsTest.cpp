// The analytic finder: one record per crossing, the crossing flag (true for an angled pass,
// false for tangents and for points that end both shapes), the circle slack, arc sweeps,
// first-shape order by kind, kinds that never intersect, stretches running together giving their
// ends, and every crossing at a looped curve's knot kept against crossings found apart.
#include "geometry/GeometryHelpers.h"
#include "geometry/SKIntersections.h"
#include "support/ShapeFactory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace skivora::test;

namespace {
TIntersectionList find(TSK_Path& a, TSK_Path& b)
{
  return GetPathIntersections(&a, &b);
}
} // namespace

TEST(ShapeIntersections, LinePairs)
{
  auto x1 = makeLine({0, 0}, {10, 10}, 1);
  auto x2 = makeLine({0, 10}, {10, 0}, 2);
  auto r = find(*x1, *x2);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0]->FIsCrossing);
  EXPECT_NEAR(r[0]->FPoint.x, 5, 1e-5);
  EXPECT_EQ(r[0]->FPathID1, 1);
  EXPECT_EQ(r[0]->FPathID2, 2);

  auto corner = makeLine({10, 10}, {20, 0}, 3);
  r = find(*x1, *corner);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->FIsCrossing) << "an end of both shapes";

  auto stem = makeLine({5, 5}, {5, 20}, 4); // T: ends on the middle of x1
  r = find(*x1, *stem);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0]->FIsCrossing);

  auto overlapA = makeLine({0, 0}, {10, 0}, 5);
  auto overlapB = makeLine({5, 0}, {15, 0}, 6);
  EXPECT_TRUE(find(*overlapA, *overlapB).empty()) << "collinear overlap without shared ends";
  auto sharedEnd = makeLine({10, 0}, {20, 0}, 7);
  r = find(*overlapA, *sharedEnd);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->FIsCrossing);
}

TEST(ShapeIntersections, CirclesAndTangents)
{
  auto tangentLine = makeLine({-10, 5}, {10, 5}, 1);
  auto circle = makeCircle({0, 0}, 5, 2);
  auto r = find(*tangentLine, *circle);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->FIsCrossing);

  auto c1 = makeCircle({0, 0}, 3, 3);
  auto c2 = makeCircle({7, 0}, 4, 4); // touching from outside
  r = find(*c1, *c2);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->FIsCrossing);

  auto u1 = makeCircle({0, 0}, 1, 5);
  auto u2 = makeCircle({2.004f, 0}, 1, 6);
  EXPECT_EQ(find(*u1, *u2).size(), 1u) << "half-chord -0.004004 counts as a touch";
  auto big1 = makeCircle({0, 0}, 10, 7);
  auto big2 = makeCircle({20.004f, 0}, 10, 8);
  EXPECT_TRUE(find(*big1, *big2).empty()) << "-0.040004 is beyond the slack";

  auto inner = makeCircle({0, 0}, 2, 9);
  EXPECT_TRUE(find(*big1, *inner).empty()) << "concentric";

  auto crossing = makeCircle({3, 0}, 2, 10);
  auto c0 = makeCircle({0, 0}, 2, 11);
  r = find(*c0, *crossing);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[0]->FIsCrossing);
}

TEST(ShapeIntersections, AnEllipseIsNotTheCircleOfHalfItsWidth)
{
  // A 20 × 8 ellipse met by the line x = 0: at (0, ±4) on its outline, not at (0, ±10).
  auto flat = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  flat->drawEllipsePath({0, 0}, 20, 8);
  auto vertical = makeLine({0, -10}, {0, 10}, 2);
  auto r = find(*flat, *vertical);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(std::fabs(r[0]->FPoint.y), 4, 1e-4);
  EXPECT_NEAR(std::fabs(r[1]->FPoint.y), 4, 1e-4);
  EXPECT_NE(r[0]->FPoint.y, r[1]->FPoint.y);
  EXPECT_TRUE(r[0]->FIsCrossing);
  EXPECT_EQ(r[0]->FPath1, vertical.get()) << "the LINE comes first whatever the argument order";
  auto again = find(*vertical, *flat);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0]->FPath1, vertical.get());
  EXPECT_EQ(again[0]->FPoint, r[0]->FPoint);

  // A slanted line, a circle and a tangent line against the same ellipse.
  auto slanted = makeLine({-20, -8}, {20, 8}, 3); // y = 0.4 x
  r = find(*slanted, *flat);
  ASSERT_EQ(r.size(), 2u);
  const double x = 1 / std::sqrt(1.0 / 100 + 0.16 / 16); // x²/100 + (0.4x)²/16 = 1
  EXPECT_NEAR(std::fabs(r[0]->FPoint.x), x, 1e-4);
  auto circle = makeCircle({10, 0}, 3, 4);
  r = find(*flat, *circle);
  ASSERT_EQ(r.size(), 2u);
  for (const auto& rec : r) {
    const double ex = rec->FPoint.x / 10.0, ey = rec->FPoint.y / 4.0;
    EXPECT_NEAR(ex * ex + ey * ey, 1.0, 1e-5) << "on the ellipse";
    EXPECT_NEAR(std::hypot(rec->FPoint.x - 10.0, rec->FPoint.y), 3.0, 1e-4) << "on the circle";
  }
  auto tangent = makeLine({-20, 4}, {20, 4}, 5);
  r = find(*tangent, *flat);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->FIsCrossing);
  EXPECT_NEAR(r[0]->FPoint.x, 0, 1e-3);

  // A circle drawn as an ELLIPSE keeps the analytic circle.
  auto round = makeCircle({0, 0}, 5, 6);
  r = find(*vertical, *round);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(std::fabs(r[0]->FPoint.y), 5, 1e-5);
}

TEST(ShapeIntersections, ArcsKeepOnlyPointsInTheirSweep)
{
  auto quarter = makeArc({0, 0}, 10, 0, 90, 1); // from (10,0) to (0,10)
  auto horizontal = makeLine({-20, 5}, {20, 5}, 2);
  auto r = find(*quarter, *horizontal);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_GT(r[0]->FPoint.x, 0);
  EXPECT_EQ(r[0]->FPath1, horizontal.get());

  auto full = makeArc({0, 0}, 10, 0, 360, 3);
  EXPECT_EQ(find(*full, *horizontal).size(), 2u);

  EXPECT_TRUE(IsPointOnArc({0.0f, 10.001f}, quarter.get())) << "0.001 outside r=10 is within 0.05";
  EXPECT_FALSE(IsPointOnArc({-10, 0}, quarter.get()));
  auto negative = makeArc({0, 0}, 10, 0, -90, 4); // towards -y
  EXPECT_TRUE(IsPointOnArc({0, -10}, negative.get()));
  EXPECT_FALSE(IsPointOnArc({0, 10}, negative.get()));
}

TEST(ShapeIntersections, BezierPiecesMergeIntoOneRecord)
{
  auto curve = makeBezier({0, 0}, {3, 10}, {7, 10}, {10, 0}, 1);
  auto line = makeLine({5, -5}, {5, 20}, 2);
  auto r = find(*curve, *line);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0]->FIsCrossing);
  EXPECT_EQ(r[0]->FPath1, curve.get());
  EXPECT_NEAR(r[0]->FPoint.y, 7.5, 0.05);

  auto other = makeBezier({0, 10}, {3, 0}, {7, 0}, {10, 10}, 3);
  EXPECT_EQ(find(*curve, *other).size(), 2u);
}

TEST(ShapeIntersections, KindsWithoutIntersections)
{
  auto line = makeLine({-10, 0}, {10, 0}, 1);
  auto dot = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 2);
  dot->drawDotPath({0, 0}, 2);
  EXPECT_TRUE(find(*line, *dot).empty());
  auto curve = makeBezier({-5, -5}, {0, 5}, {0, 5}, {5, -5}, 3);
  EXPECT_TRUE(find(*curve, *dot).empty());
  EXPECT_TRUE(GetPathIntersections(nullptr, line.get()).empty());

  // Boxes 0.05 apart are still paired (margin 0.1), but an end 0.05 short of a line is no
  // crossing (the upkeep's touch rule joins it); 0.005 short it still meets the line.
  auto a = makeLine({0, 0}, {10, 0}, 4);
  auto b = makeLine({10.05f, -5}, {10.05f, 5}, 5);
  EXPECT_TRUE(find(*a, *b).empty());
  auto c = makeLine({10.005f, -5}, {10.005f, 5}, 6);
  auto r = find(*a, *c);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0]->FPoint.x, 10.005f, 1e-5);
}

TEST(ShapeIntersections, NoCrossingPastTheEndOfALongLine)
{
  // The end slack is a distance: 0.71 mm past the end of a 141 mm line is no crossing.
  auto diagonal = makeLine({0, 0}, {100, 100}, 1);
  auto across = makeLine({91, 110}, {111, 90}, 2);
  EXPECT_TRUE(find(*diagonal, *across).empty());

  // A line stopping short of a crossing line, for lines of every length: 0.005 mm short still
  // meets it, 0.011 mm short does not.
  struct Case {
    float length, gap;
    size_t expected;
  };
  for (const Case c : {Case{1, 0.005f, 1}, Case{1, 0.011f, 0}, Case{10, 0.011f, 0}, Case{100, 0.005f, 1},
                       Case{100, 0.011f, 0}, Case{1000, 0.011f, 0}, Case{1000, 0.06f, 0}}) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << " gap " << c.gap);
    auto stem = makeLine({-c.length, 0}, {-c.gap, 0}, 3);
    auto bar = makeLine({0, -c.length}, {0, c.length}, 4);
    const auto r = find(*stem, *bar);
    ASSERT_EQ(r.size(), c.expected);
    if (c.expected) {
      EXPECT_NEAR(r[0]->FPoint.x, 0, 1e-3) << "on the bar";
    }
    // The same against a Bézier bar and an arc bar.
    auto curvedBar = makeBezier({0, -c.length}, {0, -c.length / 3}, {0, c.length / 3}, {0, c.length}, 5);
    EXPECT_EQ(find(*stem, *curvedBar).size(), c.expected);
    auto arcBar = makeArc({c.length, 0}, c.length, 150, 60, 6); // passes through (0, 0)
    EXPECT_EQ(find(*stem, *arcBar).size(), c.expected);
  }
}

TEST(ShapeIntersections, NearTangentCrossingsOfALargeCircleStayTwo)
{
  // 0.02 mm inside a circle of radius 100: two crossings at x = ±2.00, not one touch.
  auto circle = makeCircle({0, 0}, 100, 1);
  auto chord = makeLine({-50, -99.98f}, {50, -99.98f}, 2);
  auto r = find(*chord, *circle);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(std::fabs(r[0]->FPoint.x), 2.0, 0.01);
  EXPECT_NEAR(r[0]->FPoint.x, -r[1]->FPoint.x, 1e-3);
  EXPECT_TRUE(r[0]->FIsCrossing && r[1]->FIsCrossing);

  // Within half a micron of the circle, inside or out, a line touches it once.
  for (float offset : {0.0f, 0.0003f, -0.0003f}) {
    SCOPED_TRACE(offset);
    auto tangent = makeLine({-50, -5 - offset}, {50, -5 - offset}, 3);
    auto small = makeCircle({0, 0}, 5, 4);
    r = find(*tangent, *small);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0]->FIsCrossing);
  }
  // An arc of that large circle keeps both crossings too.
  auto arc = makeArc({0, 0}, 100, 260, 20, 5);
  r = find(*chord, *arc);
  EXPECT_EQ(r.size(), 2u);
}

namespace {

// The piece of a cubic between t0 and t1, as a new BEZIER.
std::unique_ptr<TSK_Path> subCurve(const TSK_Path& c, double t0, double t1, int id)
{
  const TPointF p[4] = {c.FStartPt, c.FBezierCp1, c.FBezierCp2, c.FEndPt};
  const auto blossom = [&](double u, double v, double w) {
    const auto lerp = [](TPointF a, TPointF b, double t) {
      return TPointF(float(a.x + (b.x - a.x) * t), float(a.y + (b.y - a.y) * t));
    };
    const TPointF q0 = lerp(p[0], p[1], u), q1 = lerp(p[1], p[2], u), q2 = lerp(p[2], p[3], u);
    return lerp(lerp(q0, q1, v), lerp(q1, q2, v), w);
  };
  return makeBezier(blossom(t0, t0, t0), blossom(t0, t0, t1), blossom(t0, t1, t1), blossom(t1, t1, t1), id);
}

} // namespace

TEST(ShapeIntersections, OverlappingStretchesGiveTheirEndsOnly)
{
  // Two identical Béziers: their two ends, not one record per flattened vertex.
  auto curve = makeBezier({0, 0}, {10, 30}, {30, 30}, {40, 0}, 1);
  auto twin = makeBezier({0, 0}, {10, 30}, {30, 30}, {40, 0}, 2);
  auto r = find(*curve, *twin);
  ASSERT_EQ(r.size(), 2u);
  for (const auto& rec : r) EXPECT_FALSE(rec->FIsCrossing);
  EXPECT_EQ(r[0]->FPoint, TPointF(0, 0));
  EXPECT_EQ(r[1]->FPoint, TPointF(40, 0));

  // A middle part of the curve: the ends of the part, where the stretch begins and ends.
  auto part = subCurve(*curve, 0.3, 0.7, 3);
  r = find(*curve, *part);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(PointDistance(r[0]->FPoint, part->FStartPt), 0, 1e-3);
  EXPECT_NEAR(PointDistance(r[1]->FPoint, part->FEndPt), 0, 1e-3);

  // A straight Bézier along a line, overlapping half of it.
  auto line = makeLine({0, 50}, {20, 50}, 4);
  auto straight = makeBezier({10, 50}, {15, 50}, {25, 50}, {30, 50}, 5);
  r = find(*line, *straight);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0]->FPoint.x, 10, 1e-3);
  EXPECT_NEAR(r[1]->FPoint.x, 20, 1e-3);

  // Two identical ellipses run together all round: no ends, so no record, as for two circles.
  auto oval = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 6);
  oval->drawEllipsePath({0, 0}, 30, 12);
  auto sameOval = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 7);
  sameOval->drawEllipsePath({0, 0}, 30, 12);
  EXPECT_TRUE(find(*oval, *sameOval).empty());
}

TEST(ShapeIntersections, CurvesMeetingEndToEndSmoothlyGiveOnePoint)
{
  // A chain of two Béziers joined with one tangent: one shared end, not crossing.
  auto first = makeBezier({0, 0}, {10, 10}, {20, 10}, {30, 0}, 1);
  auto second = makeBezier({30, 0}, {40, -10}, {50, -10}, {60, 0}, 2);
  auto r = find(*first, *second);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]->FPoint, TPointF(30, 0));
  EXPECT_FALSE(r[0]->FIsCrossing);
}

TEST(ShapeIntersections, LongCurvesAreFoundWhole)
{
  // Two crossing Béziers 20 m long and a line across a 100 m oval (the benchmark times them).
  auto a = makeBezier({0, 0}, {7000, 9000}, {13000, -9000}, {20000, 0}, 1);
  auto b = makeBezier({0, 100}, {7000, -9000}, {13000, 9000}, {20000, 100}, 2);
  auto r = find(*a, *b);
  ASSERT_EQ(r.size(), 2u);
  for (const auto& rec : r) EXPECT_TRUE(rec->FIsCrossing);
  auto oval = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 3);
  oval->drawEllipsePath({0, 0}, 100000, 60000);
  auto line = makeLine({-60000, 1}, {60000, 1}, 4);
  r = find(*line, *oval);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(std::fabs(r[0]->FPoint.x), 50000, 0.01);
}

TEST(ShapeIntersections, NearCopiesCrossingAtASmallAngleKeepTheirCrossing)
{
  // Two copies of a Bézier a few microns apart cross at 2.59 degrees while running within the
  // touch gap of each other: the crossing is recorded, with the ends they share.
  auto a = makeBezier({89.6917343f, 21.5501633f}, {26.5771255f, 38.541729f}, {25.2124157f, 59.8178749f},
                      {30.6325531f, 45.982357f}, 1);
  auto b = makeBezier({89.6937733f, 21.549106f}, {26.574413f, 38.5475608f}, {25.2107428f, 59.8109355f},
                      {30.6356039f, 45.9795989f}, 2);
  const auto r = find(*a, *b);
  const auto at = [&](float x, float y, float tolerance) {
    return std::find_if(r.begin(), r.end(), [&](const auto& rec) {
      return std::fabs(rec->FPoint.x - x) <= tolerance && std::fabs(rec->FPoint.y - y) <= tolerance;
    });
  };
  const auto crossing = at(28.6247f, 50.4175f, 0.0005f);
  ASSERT_NE(crossing, r.end());
  EXPECT_TRUE((*crossing)->FIsCrossing);
  EXPECT_NE(at(89.6917f, 21.5500f, 0.008f), r.end()) << "the start they share";
}

namespace {

// A shape's own curve in double precision, apart from the finder: a cubic by its control points,
// or a line.
struct ExactShape {
  double p[4][2];
  explicit ExactShape(const TSK_Path& s)
  {
    const bool line = isKind(s, TShapeKind::Line);
    const TPointF pts[4] = {s.FStartPt, line ? s.FStartPt : s.FBezierCp1, line ? s.FEndPt : s.FBezierCp2, s.FEndPt};
    for (int i = 0; i < 4; ++i) {
      p[i][0] = pts[i].x;
      p[i][1] = pts[i].y;
    }
    if (line) // a cubic with its inner points at thirds is the line, run evenly
      for (int k = 0; k < 2; ++k) {
        p[1][k] = (2 * p[0][k] + p[3][k]) / 3;
        p[2][k] = (p[0][k] + 2 * p[3][k]) / 3;
      }
  }
  std::array<double, 2> at(double t) const
  {
    const double u = 1 - t, w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    std::array<double, 2> out{0, 0};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 2; ++k) out[k] += w[i] * p[i][k];
    return out;
  }
  std::array<double, 2> derivative(double t) const
  {
    const double u = 1 - t, w[3] = {3 * u * u, 6 * u * t, 3 * t * t};
    std::array<double, 2> out{0, 0};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 2; ++k) out[k] += w[i] * (p[i + 1][k] - p[i][k]);
    return out;
  }
};

double crossOf(const std::array<double, 2>& a, const std::array<double, 2>& b)
{
  return a[0] * b[1] - a[1] * b[0];
}

// Where a curve crosses itself: Newton on c(t1) = c(t2) from the guesses; the point and the two
// parameters.
std::array<double, 4> knotOf(const ExactShape& c, double t1, double t2)
{
  for (int i = 0; i < 60; ++i) {
    const auto a = c.at(t1), b = c.at(t2), da = c.derivative(t1), db = c.derivative(t2);
    const std::array<double, 2> f{a[0] - b[0], a[1] - b[1]}, mdb{-db[0], -db[1]};
    const double det = crossOf(da, mdb);
    t1 += crossOf(mdb, f) / det;
    t2 += crossOf(f, da) / det;
  }
  const auto k = c.at(t1);
  return {k[0], k[1], t1, t2};
}

struct SteepCrossing {
  double x, y, degrees;
};

// Where two shapes pass through each other near a point, found apart from the finder: both cut
// in double precision into straight pieces of at most 0.005 mm (their control polygons' length in
// such steps), and each pair of pieces within 0.1 mm of the point whose ends lie on opposite
// sides of each other is a change of side; those at more than ten degrees.
std::vector<SteepCrossing> steepCrossingsNear(const TSK_Path& a, const TSK_Path& b, double x, double y)
{
  const auto piecesNear = [&](const ExactShape& c) {
    double polygon = 0;
    for (int i = 0; i < 3; ++i) polygon += std::hypot(c.p[i + 1][0] - c.p[i][0], c.p[i + 1][1] - c.p[i][1]);
    const int pieces = int(std::ceil(polygon / 0.005));
    std::vector<std::array<double, 4>> out;
    auto last = c.at(0);
    for (int i = 1; i <= pieces; ++i) {
      const auto next = c.at(double(i) / pieces);
      if (std::hypot(last[0] - x, last[1] - y) < 0.1 && std::hypot(next[0] - x, next[1] - y) < 0.1)
        out.push_back({last[0], last[1], next[0], next[1]});
      last = next;
    }
    return out;
  };
  const auto side = [](const std::array<double, 4>& s, double px, double py) {
    return (s[2] - s[0]) * (py - s[1]) - (s[3] - s[1]) * (px - s[0]);
  };
  std::vector<SteepCrossing> out;
  const auto ofA = piecesNear(ExactShape(a)), ofB = piecesNear(ExactShape(b));
  for (const auto& p : ofA)
    for (const auto& q : ofB) {
      const double q1 = side(p, q[0], q[1]), q2 = side(p, q[2], q[3]);
      const double p1 = side(q, p[0], p[1]), p2 = side(q, p[2], p[3]);
      if ((q1 < 0) == (q2 < 0) || (p1 < 0) == (p2 < 0)) continue;
      const std::array<double, 2> d{p[2] - p[0], p[3] - p[1]}, e{q[2] - q[0], q[3] - q[1]};
      const double sine = std::fabs(crossOf(d, e)) / (std::hypot(d[0], d[1]) * std::hypot(e[0], e[1]));
      const double degrees = std::asin(std::min(1.0, sine)) * 180 / M_PI;
      if (degrees <= 10) continue;
      const double f = q1 / (q1 - q2);
      out.push_back({q[0] + f * e[0], q[1] + f * e[1], degrees});
    }
  return out;
}

std::unique_ptr<TSK_Path> movedCopy(const TSK_Path& c, const TPointF (&by)[4], int id)
{
  return makeBezier(c.FStartPt + by[0], c.FBezierCp1 + by[1], c.FBezierCp2 + by[2], c.FEndPt + by[3], id);
}

std::unique_ptr<TSK_Path> turnedCopy(const TSK_Path& c, double cx, double cy, double degrees, int id)
{
  const double a = degrees * M_PI / 180;
  const auto turned = [&](TPointF p) {
    const double dx = p.x - cx, dy = p.y - cy;
    return TPointF(float(cx + dx * std::cos(a) - dy * std::sin(a)), float(cy + dx * std::sin(a) + dy * std::cos(a)));
  };
  return makeBezier(turned(c.FStartPt), turned(c.FBezierCp1), turned(c.FBezierCp2), turned(c.FEndPt), id);
}

} // namespace

// Regression: where a looped Bézier crosses itself, a near copy of it crosses each of its
// branches with the other branch, at the angle of the loop; nothing was recorded there, the
// place of the crossing on each curve lying amid a stretch where that curve runs together with
// the other's same branch. Nor for an exact piece of one branch through the knot, nor for a copy
// turned a little about a point beside the knot. A crossing is dropped only where both its
// places lie in one stretch running together.
TEST(ShapeIntersections, EveryCrossingAtACurvesKnotIsKept)
{
  // Two loops: one crossing itself at 58.6 degrees, one at 88.4.
  auto loop = makeBezier({20, 90}, {100, 25}, {5, 30}, {75, 85}, 1);
  auto square = makeBezier({20, 90}, {110, 40}, {-10, 40}, {70, 90}, 2);
  const auto knot = knotOf(ExactShape(*loop), 0.2, 0.8);
  const auto squareKnot = knotOf(ExactShape(*square), 0.2, 0.8);
  ASSERT_NEAR(knot[0], 50.2181, 1e-3);
  ASSERT_NEAR(knot[1], 58.4257, 1e-3);

  const TPointF tiny[4] = {{0.0006f, 0}, {0, 0.0006f}, {-0.0006f, 0}, {0, -0.0006f}};
  const TPointF small[4] = {{-0.0024f, 0.0047f}, {-0.005f, 0.0055f}, {-0.0047f, 0.0064f}, {0.0065f, 0.0009f}};
  const TPointF under[4] = {{-0.007f, 0.002f}, {0.006f, 0.005f}, {-0.003f, -0.008f}, {0.004f, -0.006f}};
  const float kx = float(knot[0]), ky = float(knot[1]);
  struct Case {
    const char* what;
    TSK_Path* curve;
    std::array<double, 4> knot;
    std::unique_ptr<TSK_Path> other;
  };
  Case cases[] = {
      {"a copy moved 0.0006 mm", loop.get(), knot, movedCopy(*loop, tiny, 3)},
      {"a copy moved under 0.01 mm", loop.get(), knot, movedCopy(*loop, small, 4)},
      {"a copy of the other loop moved under 0.01 mm", square.get(), squareKnot, movedCopy(*square, under, 5)},
      {"a copy of the other loop turned 0.26 degrees beside its knot", square.get(), squareKnot,
       turnedCopy(*square, squareKnot[0] + 0.3, squareKnot[1], 0.26, 6)},
      {"a piece along the first branch", loop.get(), knot, subCurve(*loop, knot[2] - 0.08, knot[2] + 0.1, 7)},
      {"a piece along the second branch", loop.get(), knot, subCurve(*loop, knot[3] - 0.1, knot[3] + 0.07, 8)},
      {"a line through the knot", loop.get(), knot, makeLine({kx - 4, ky - 8}, {kx + 4, ky + 8}, 9)},
  };
  for (const Case& c : cases) {
    const auto reference = steepCrossingsNear(*c.curve, *c.other, c.knot[0], c.knot[1]);
    ASSERT_FALSE(reference.empty()) << c.what << ": the shapes cross at the knot";
    for (const bool swapped : {false, true}) {
      const auto r = swapped ? find(*c.other, *c.curve) : find(*c.curve, *c.other);
      for (const SteepCrossing& x : reference) {
        const bool recorded = std::any_of(r.begin(), r.end(), [&](const auto& rec) {
          return std::fabs(rec->FPoint.x - x.x) <= 0.008 && std::fabs(rec->FPoint.y - x.y) <= 0.008 && rec->FIsCrossing;
        });
        EXPECT_TRUE(recorded) << c.what << (swapped ? " (given first)" : "") << ": the crossing at " << x.degrees
                              << " degrees at (" << x.x << ", " << x.y << ")";
      }
    }
  }
}
