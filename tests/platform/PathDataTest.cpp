// Path data: the text form written with '.' whatever the locale and read back unchanged; SVG path
// syntax (relative forms, H/V, S/T reflections, implicit repeats, packed numbers and flags, arcs);
// malformed text rejected without touching the path; arcs, ellipses, flattening and matrices.
#include "platform/PathData.h"

#include "platform/NumberText.h"
#include "support/TestEnvironment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

using K = TPathPointKind;

double distance(const TPointF& a, const TPointF& b)
{
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

TPointF cubicAt(const TPointF& p0, const TPointF& p1, const TPointF& p2, const TPointF& p3, double t)
{
  const double u = 1 - t;
  const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
  return {float(b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x), float(b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y)};
}

::testing::AssertionResult near(const TPointF& actual, const TPointF& expected, double tolerance)
{
  const double d = distance(actual, expected);
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is " << d << " from (" << expected.x
                                       << ", " << expected.y << "), tolerance " << tolerance;
}

int countKind(const TPathData& p, K kind)
{
  int n = 0;
  for (const auto& pt : p.points()) n += pt.Kind == kind;
  return n;
}

// ---- Text form ------------------------------------------------------------------------------

void checkWrittenForms()
{
  TPathData p;
  p.MoveTo({0, 0});
  p.LineTo({10, 2.5f});
  EXPECT_EQ(p.Data(), "M0,0 L10,2.5 ");

  TPathData q;
  q.MoveTo({-0.0f, -0.0f});
  q.CurveTo({1, 2}, {-3.25f, 4}, {0.3f, 1.5e-6f});
  q.ClosePath();
  EXPECT_EQ(q.Data(), "M0,0 C1,2 -3.25,4 0.300000011920929,1.50000005305628E-6 Z ");
  EXPECT_EQ(TPathData().Data(), "");

  // Every number is written exactly as the short number form writes it: random floats of every
  // size, values whose 16th digit is an exact 5 (rounded half to even), the edges of the plain
  // notation and numbers that are not floats at all.
  std::vector<double> values;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> big(-5000.0f, 5000.0f);
  std::uniform_real_distribution<float> exponent(-12.0f, 17.0f);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(big(rng));
    values.push_back(std::pow(10.0f, exponent(rng)) * (i % 2 ? -1.0f : 1.0f));
  }
  for (int j = 1; j < 8192; j += 2) values.push_back(123.0 + j / 8192.0);
  for (double v : {1e-5, double(1e-5f), double(std::nextafter(1e-5f, 1.0f)), double(std::nextafter(1e-5f, 0.0f)),
                   double(1e15f), double(std::nextafter(1e15f, 0.0f)), 999999999999999.4, 999999999999999.6, 1e15, 0.1,
                   1.0 / 3, 16777216.0, 16777217.0, 1.0, 100.0})
    values.push_back(v);
  for (size_t i = 0; i < values.size(); ++i) {
    TPathData r;
    r.MoveTo({float(values[i]), 0.0f});
    const std::string expected = "M" + skivora::formatShortNumber(float(values[i])) + ",0 ";
    ASSERT_EQ(r.Data(), expected) << "case " << i;
  }
}

void checkRoundTrips()
{
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-2000.0f, 2000.0f);
  std::uniform_real_distribution<float> tiny(-1e-4f, 1e-4f);
  TPathData p;
  for (int i = 0; i < 300; ++i) {
    auto pt = [&] { return i % 5 == 0 ? TPointF{tiny(rng), tiny(rng)} : TPointF{coord(rng), coord(rng)}; };
    switch (i % 4) {
    case 0:
      p.MoveTo(pt());
      break;
    case 1:
      p.LineTo(pt());
      break;
    case 2:
      p.CurveTo(pt(), pt(), pt());
      break;
    case 3:
      p.ClosePath();
      break;
    }
  }
  p.AddEllipse({1.1f, 2.2f, 30.3f, 14.4f});
  p.AddArc({5, 5}, {3, 2}, 33.3f, -250.0f);
  const std::string text = p.Data();
  TPathData back(text);
  EXPECT_EQ(back, p);
  EXPECT_EQ(back.Data(), text);
}

// ---- SVG syntax -----------------------------------------------------------------------------

struct SyntaxCase {
  const char* svg;
  const char* expected; // in our own text form
};

const SyntaxCase kSyntax[] = {
    {"", ""},
    {"  \t\r\n", ""},
    {"M1,2 L3,4 Z", "M1,2 L3,4 Z "},
    {"m1,2 3,4", "M1,2 L4,6 "},
    {"M1,2 3,4 5,6", "M1,2 L3,4 L5,6 "},
    {"M1,2,3,4", "M1,2 L3,4 "},
    {"M10 20 H30 V40 h-5 v-5", "M10,20 L30,20 L30,40 L25,40 L25,35 "},
    {"M10 20 H30 40 v1 2", "M10,20 L30,20 L40,20 L40,21 L40,23 "},
    {"M0,0 l1,1 2,2", "M0,0 L1,1 L3,3 "},
    {"M1,1 m1,1 1,1", "M1,1 M2,2 L3,3 "},
    {"M0,0 C1,2 3,4 5,6 S9,10 11,12", "M0,0 C1,2 3,4 5,6 C7,8 9,10 11,12 "},
    {"M0,0 c1,2 3,4 5,6 s4,4 6,6", "M0,0 C1,2 3,4 5,6 C7,8 9,10 11,12 "},
    {"M0,0 C1,1,2,2,3,3,4,4,5,5,6,6", "M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6 "},
    {"M0,0 S3,3 6,6", "M0,0 C0,0 3,3 6,6 "},
    {"M0,0 L1,1 S3,3 6,6", "M0,0 L1,1 C1,1 3,3 6,6 "},
    {"M0,0 C1,2 3,4 5,6 S9,10 11,12 13,14 15,16", "M0,0 C1,2 3,4 5,6 C7,8 9,10 11,12 C13,14 13,14 15,16 "},
    {"M0,0 Q3,3 6,0", "M0,0 C2,2 4,2 6,0 "},
    {"M0,0 Q3,3 6,0 T12,0", "M0,0 C2,2 4,2 6,0 C8,-2 10,-2 12,0 "},
    {"M0,0 q3,3 6,0 t6,0", "M0,0 C2,2 4,2 6,0 C8,-2 10,-2 12,0 "},
    {"M0,0 T3,3", "M0,0 C0,0 1,1 3,3 "},
    {"M0,0 C1,1 2,2 3,3 T6,6", "M0,0 C1,1 2,2 3,3 C3,3 4,4 6,6 "},
    {"M.5.5L1e1-2E0", "M0.5,0.5 L10,-2 "},
    {"M-.5-.5", "M-0.5,-0.5 "},
    {"M5e-1,2E+2 L+1,+2", "M0.5,200 L1,2 "},
    {"M 9.5367431640625e-7 0", "M9.5367431640625E-7,0 "},
    {"M1,1 L2,2 Z L3,3", "M1,1 L2,2 Z L3,3 "},
    {"M1,1 L2,2 z l1,1", "M1,1 L2,2 Z L2,2 "},
    {"M5,5 L6,6 Z M1,1 Z", "M5,5 L6,6 Z M1,1 Z "},
    {"\tM 1 , 2\n\r L 3 4 ", "M1,2 L3,4 "},
    {"M0,0 A0,5 0 0,1 10,0", "M0,0 L10,0 "},
    {"M0,0 a5,0 0 0,1 10,0", "M0,0 L10,0 "},
    {"M1,1 A5,5 0 0,1 1,1", "M1,1 "},
    {"L3,4", "L3,4 "},
};

void checkSyntaxTable()
{
  for (size_t i = 0; i < std::size(kSyntax); ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + ": \"" + kSyntax[i].svg + "\"");
    TPathData p;
    ASSERT_NO_THROW(p.setData(kSyntax[i].svg));
    EXPECT_EQ(p.Data(), kSyntax[i].expected);
  }
}

struct ArcCase {
  const char* svg;
  TPointF center;
  double radius;
  TPointF firstPieceEnd; // end of the first cubic piece
  int pieces;
  TPointF end;
};

// Circular SVG arcs: every piece's end and midpoint lies on the circle, the last end exactly on
// the given end point.
const ArcCase kArcs[] = {
    // Small arc, sweep towards +y: centre (0, 1).
    {"M0,0 a1,1 0 011,1", {0, 1}, 1, {1, 1}, 1, {1, 1}},
    {"M0,0 A1,1 0 0 1 1,1", {0, 1}, 1, {1, 1}, 1, {1, 1}},
    // Other sweep direction: centre (1, 0).
    {"M0,0 A1,1 0 0 0 1,1", {1, 0}, 1, {1, 1}, 1, {1, 1}},
    // Large arc, the three-quarter way round.
    {"M0,0 A1,1 0 1 0 1,1", {0, 1}, 1, {-1, 1}, 3, {1, 1}},
    // Half circle through (5, 5).
    {"M0,0 A5,5 0 1,0 10,0", {5, 0}, 5, {5, 5}, 2, {10, 0}},
    // Radii too small are scaled up: half circle of radius 5 through (5, -5).
    {"M0,0 A1,1 0 0,1 10,0", {5, 0}, 5, {5, -5}, 2, {10, 0}},
    // Rotation of the axes does not matter for a circle.
    {"M0,0 A1,1 30 0,1 10,0", {5, 0}, 5, {5, -5}, 2, {10, 0}},
    // Negative radii count as positive.
    {"M0,0 a-5,-5 0 1,0 10,0", {5, 0}, 5, {5, 5}, 2, {10, 0}},
};

} // namespace

TEST(PathDataText, WritesTheFileForm)
{
  checkWrittenForms();
}

TEST(PathDataText, RoundTripsItsOwnForm)
{
  checkRoundTrips();
}

TEST(PathDataText, ReadsSvgSyntax)
{
  checkSyntaxTable();
}

TEST(PathDataText, IgnoresACommaLocale)
{
  skivora::test::ScopedCommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no decimal-comma locale installed";
  checkWrittenForms();
  checkRoundTrips();
  checkSyntaxTable();
}

TEST(PathDataText, ReadsSvgArcsAsCubicPieces)
{
  for (size_t i = 0; i < std::size(kArcs); ++i) {
    const ArcCase& c = kArcs[i];
    SCOPED_TRACE("case " + std::to_string(i) + ": \"" + c.svg + "\"");
    TPathData p(c.svg);
    ASSERT_EQ(p.Count(), 1 + 3 * c.pieces);
    EXPECT_EQ(countKind(p, K::CurveTo), 3 * c.pieces);
    EXPECT_TRUE(near(p.Points(3).Point, c.firstPieceEnd, 1e-4));
    EXPECT_EQ(p.LastPoint(), c.end);
    for (int k = 0; k < c.pieces; ++k) {
      const int b = 3 * k;
      const TPointF mid =
          cubicAt(p.Points(b).Point, p.Points(b + 1).Point, p.Points(b + 2).Point, p.Points(b + 3).Point, 0.5);
      EXPECT_NEAR(distance(mid, c.center), c.radius, 1e-3 * c.radius) << "piece " << k;
      EXPECT_NEAR(distance(p.Points(b + 3).Point, c.center), c.radius, 1e-4 * c.radius) << "piece " << k;
    }
  }
}

TEST(PathDataText, ReadsARotatedEllipticArc)
{
  // Half of an ellipse with half axes 10 and 5, turned by 90°: from (0, 0) to (0, 20).
  TPathData p("M0,0 A10,5 90 0,1 0,20");
  ASSERT_EQ(p.Count(), 7);
  EXPECT_TRUE(near(p.Points(3).Point, {5, 10}, 1e-4));
  EXPECT_EQ(p.LastPoint(), TPointF(0, 20));
}

TEST(PathDataText, RejectsMalformedTextAndKeepsThePath)
{
  const char* bad[] = {
      "X",
      "M1,2 X3,4",
      "M1",
      "M",
      "M1,2 L",
      "M1,2 L3",
      "1,2",
      ",M1,2",
      "M,1,2",
      "M1,,2",
      "M1,2,",
      "M1,2 ,L3,4",
      "M1,2 Z 3,4",
      "M1,2 Z,",
      "M1,2 Q1",
      "M1,2 C1,2 3,4",
      "M1,2 A1,1 0 2 1 3,3",
      "M1,2 A1,1 0 0",
      "M1,2 A1,1 0 0 1 3",
      "M1e999,0",
      "M1e39,0",
      "M-3.5e38,0",
      "Mnan,0",
      "M inf 0",
      "M1e,0",
      "M--1,2",
      "M.,2",
      "M1,2 L3;4",
      "M1,2 L3,4 1",
      "M1 2 L3 4 e",
      "M1,2 L3,4 #",
  };
  TPathData p;
  p.MoveTo({1, 1});
  p.LineTo({2, 3});
  const TPathData before = p;
  for (const char* text : bad) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    EXPECT_THROW(p.setData(text), PathDataError);
    EXPECT_EQ(p, before);
  }
}

TEST(PathDataText, ErrorNamesThePosition)
{
  TPathData p;
  try {
    p.setData("M1,2 X3,4");
    FAIL() << "no error";
  } catch (const PathDataError& e) {
    EXPECT_NE(std::string(e.what()).find("character 6"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("'X'"), std::string::npos) << e.what();
  }
}

TEST(PathDataText, RejectsAbsurdSizes)
{
  TPathData p;
  p.MoveTo({1, 1});
  const TPathData before = p;

  std::string points = "M0,0";
  points.reserve(6'000'000);
  for (int i = 0; i < 999'999; ++i) points += " L1,1";
  TPathData full(points); // exactly one million points is still read
  EXPECT_EQ(full.Count(), 1'000'000);
  points += " L1,1";
  EXPECT_THROW(p.setData(points), PathDataError);
  EXPECT_EQ(p, before);

  const std::string tooLong(kMaxPathTextLength + 1, ' ');
  EXPECT_THROW(p.setData(tooLong), PathDataError);
  EXPECT_EQ(p, before);

  // An arc cannot be used to blow up the point count either: each adds at most 13 points.
  TPathData arcs("M0,0 A1,1 0 1,1 0,0.001 A1,1 0 1,1 0,0");
  EXPECT_LE(arcs.Count(), 1 + 2 * 12);
}

// ---- Building -------------------------------------------------------------------------------

TEST(PathData, CurrentPointFollowsCloses)
{
  TPathData p;
  EXPECT_EQ(p.LastPoint(), TPointF(0, 0));
  p.MoveTo({1, 1});
  p.LineTo({5, 1});
  EXPECT_EQ(p.LastPoint(), TPointF(5, 1));
  p.ClosePath();
  EXPECT_EQ(p.LastPoint(), TPointF(1, 1));
  p.LineTo({7, 7});
  p.ClosePath(); // a subpath that starts after a close starts where that close went back to
  EXPECT_EQ(p.LastPoint(), TPointF(1, 1));
  EXPECT_EQ(p.Data(), "M1,1 L5,1 Z L7,7 Z ");
}

TEST(PathData, QuarterArcEndsOnTheCircle)
{
  TPathData p;
  p.AddArc({10, 10}, {5, 5}, 0, 90);
  ASSERT_EQ(p.Count(), 4);
  EXPECT_EQ(p.Points(0).Kind, K::MoveTo);
  EXPECT_TRUE(near(p.Points(0).Point, {15, 10}, 1e-4));
  EXPECT_TRUE(near(p.Points(3).Point, {10, 15}, 1e-4)); // positive sweep turns towards +y
  const TPointF mid = cubicAt(p.Points(0).Point, p.Points(1).Point, p.Points(2).Point, p.Points(3).Point, 0.5);
  EXPECT_NEAR(distance(mid, {10, 10}), 5.0, 1e-4);
  // Standard control distance 4/3·tan(22.5°) of the radius.
  EXPECT_NEAR(distance(p.Points(0).Point, p.Points(1).Point), 5 * 4.0 / 3 * std::tan(M_PI / 8), 1e-4);
}

TEST(PathData, ArcSweeps)
{
  struct Case {
    float start, sweep;
    int pieces;
    TPointF end;
  };
  const Case cases[] = {
      {0, -90, 1, {10, 5}},
      {90, 180, 2, {10, 5}},
      {0, 360, 4, {15, 10}},
      {0, 45, 1, {13.5355339f, 13.5355339f}},
      {0, 725, 9, {14.9809735f, 10.4357787f}},
      {180, -400, 5, {6.1697778f, 13.2139380f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start) + " sweep " + std::to_string(c.sweep));
    TPathData p;
    p.AddArc({10, 10}, {5, 5}, c.start, c.sweep);
    ASSERT_EQ(p.Count(), 1 + 3 * c.pieces);
    EXPECT_TRUE(near(p.LastPoint(), c.end, 1e-4));
    for (int k = 0; k < c.pieces; ++k) {
      const int b = 3 * k;
      const TPointF mid =
          cubicAt(p.Points(b).Point, p.Points(b + 1).Point, p.Points(b + 2).Point, p.Points(b + 3).Point, 0.5);
      EXPECT_NEAR(distance(mid, {10, 10}), 5.0, 1e-3);
    }
  }
}

TEST(PathData, ZeroSweepAddsNothing)
{
  for (float sweep : {0.0f, -0.0f, 1e-12f, -5e-9f}) {
    TPathData p;
    p.AddArc({1, 1}, {2, 2}, 30, sweep);
    EXPECT_TRUE(p.IsEmpty()) << sweep;
  }
  TPathData p;
  p.AddArc({1, 1}, {2, 2}, 30, 1e-6f); // about 1.7e-8 radians: drawn
  EXPECT_EQ(p.Count(), 4);
}

TEST(PathData, EllipticArcUsesBothRadii)
{
  TPathData p;
  p.AddArc({0, 0}, {4, 2}, 0, 180);
  ASSERT_EQ(p.Count(), 7);
  EXPECT_TRUE(near(p.Points(0).Point, {4, 0}, 1e-5));
  EXPECT_TRUE(near(p.Points(3).Point, {0, 2}, 1e-5));
  EXPECT_TRUE(near(p.Points(6).Point, {-4, 0}, 1e-5));
}

TEST(PathData, EllipseIsAMoveAndFourPiecesWithoutClose)
{
  TPathData p;
  p.AddEllipse({0, 0, 20, 10});
  ASSERT_EQ(p.Count(), 13);
  EXPECT_EQ(countKind(p, K::MoveTo), 1);
  EXPECT_EQ(countKind(p, K::CurveTo), 12);
  EXPECT_EQ(countKind(p, K::Close), 0);
  EXPECT_EQ(p.Points(0).Point, TPointF(0, 5));   // left middle
  EXPECT_EQ(p.Points(3).Point, TPointF(10, 0));  // top middle
  EXPECT_EQ(p.Points(6).Point, TPointF(20, 5));  // right middle
  EXPECT_EQ(p.Points(9).Point, TPointF(10, 10)); // bottom middle
  EXPECT_EQ(p.Points(12).Point, TPointF(0, 5));  // back to the left middle
  EXPECT_TRUE(near(p.Points(1).Point, {0, 5 - 5 * 0.5522847498f}, 1e-5));
  EXPECT_TRUE(near(p.Points(2).Point, {10 - 10 * 0.5522847498f, 0}, 1e-5));
  const TPointF mid = cubicAt(p.Points(0).Point, p.Points(1).Point, p.Points(2).Point, p.Points(3).Point, 0.5);
  EXPECT_TRUE(near(mid, {10 - 10 * float(M_SQRT1_2), 5 - 5 * float(M_SQRT1_2)}, 3e-3));
  EXPECT_EQ(p.Data().substr(p.Data().size() - 4), "0,5 "); // ends with the curve, no "Z"
}

TEST(PathData, AddPathAppends)
{
  TPathData a("M0,0 L1,1");
  const TPathData b("M5,5 C6,6 7,7 8,8 Z");
  a.AddPath(b);
  EXPECT_EQ(a.Data(), "M0,0 L1,1 M5,5 C6,6 7,7 8,8 Z ");
  a.AddPath(a);
  EXPECT_EQ(a.Count(), 14);
}

// ---- Flattening -----------------------------------------------------------------------------

TEST(PathData, FlattenReplacesCurvesByLines)
{
  TPathData p;
  p.MoveTo({0, 0});
  p.CurveTo({0, 10}, {10, 10}, {10, 0});
  p.LineTo({20, 0});
  p.ClosePath();
  TPathData flat = p;
  flat.Flatten(0.3f);
  EXPECT_EQ(countKind(flat, K::CurveTo), 0);
  EXPECT_EQ(flat.Points(0), p.Points(0));
  EXPECT_EQ(flat.Points(flat.Count() - 1).Kind, K::Close);
  EXPECT_EQ(flat.Points(flat.Count() - 2), p.Points(4));
  // The curve's end point is kept exactly.
  const int curveEnd = flat.Count() - 3;
  EXPECT_EQ(flat.Points(curveEnd), (TPathPoint{K::LineTo, {10, 0}}));
  // Pieces of about 0.3: the curve is about 20 long.
  EXPECT_GT(curveEnd, 50);
  EXPECT_LT(curveEnd, 80);
  for (int i = 1; i <= curveEnd; ++i) {
    EXPECT_LE(distance(flat.Points(i - 1).Point, flat.Points(i).Point), 0.5) << i;
  }
}

TEST(PathData, FlattenNeverGoesBelowTheFloor)
{
  TPathData p;
  p.MoveTo({0, 0});
  p.CurveTo({1, 0}, {2, 0}, {3, 0}); // evenly parametrised straight curve, 3 long
  TPathData tiny = p;
  tiny.Flatten(0.0001f);
  TPathData floor = p;
  floor.Flatten(0.05f);
  EXPECT_EQ(tiny, floor);
  ASSERT_EQ(tiny.Count(), 61); // 3 / 0.05 pieces
  for (int i = 1; i < tiny.Count(); ++i)
    EXPECT_GE(distance(tiny.Points(i - 1).Point, tiny.Points(i).Point), 0.05 - 1e-6) << i;
  EXPECT_EQ(tiny.LastPoint(), TPointF(3, 0));

  TPathData zero = p;
  zero.Flatten(0.0f);
  EXPECT_EQ(zero, floor);
}

TEST(PathData, FlattenKeepsEllipseEndsAndDegenerateCurves)
{
  TPathData e;
  e.AddEllipse({-5, -5, 5, 5});
  e.Flatten(0.3f);
  EXPECT_EQ(countKind(e, K::CurveTo), 0);
  EXPECT_EQ(e.Points(0).Point, TPointF(-5, 0));
  EXPECT_EQ(e.LastPoint(), TPointF(-5, 0));
  for (const auto& pt : e.points()) EXPECT_NEAR(pt.Point.length(), 5.0, 2e-3);

  TPathData dot;
  dot.MoveTo({2, 2});
  dot.CurveTo({2, 2}, {2, 2}, {2, 2});
  dot.Flatten(0.3f);
  EXPECT_EQ(dot.Data(), "M2,2 L2,2 ");
}

// ---- Transforms and bounds ------------------------------------------------------------------

TEST(PathData, MatrixRotatesTranslatesAndScales)
{
  TPathData p;
  p.MoveTo({1, 0});
  p.ApplyMatrix(TMatrix::rotation(M_PI / 2));
  EXPECT_TRUE(near(p.Points(0).Point, {0, 1}, 1e-6));

  // Applied left to right: rotate, then move.
  const TMatrix m = TMatrix::rotation(M_PI / 2) * TMatrix::translation(5, 0);
  EXPECT_TRUE(near(m.map({1, 0}), {5, 1}, 1e-6));
  const TMatrix n = TMatrix::translation(5, 0) * TMatrix::rotation(M_PI / 2);
  EXPECT_TRUE(near(n.map({1, 0}), {0, 6}, 1e-6));
  EXPECT_EQ(TMatrix::scaling(2, -3).map({1.5f, 2}), TPointF(3, -6));
  EXPECT_EQ(TMatrix::identity().map({1.25f, -7}), TPointF(1.25f, -7));

  TPathData q("M1,2 L3,4 Z");
  q.Translate(10, -1);
  EXPECT_EQ(q.Data(), "M11,1 L13,3 Z ");
}

TEST(PathData, BoundsIncludeControlPoints)
{
  EXPECT_EQ(TPathData().GetBounds(), TRectF());
  TPathData p("M0,0 C-1,5 4,-2 3,3");
  EXPECT_EQ(p.GetBounds(), TRectF(-1, -2, 4, 5));
  TPathData single("M2,3");
  EXPECT_EQ(single.GetBounds(), TRectF(2, 3, 2, 3));
}

TEST(PathData, AbsurdSweepsAndLengthsStayBounded)
{
  TPathData nan;
  nan.AddArc({0, 0}, {1, 1}, 0, std::nanf(""));
  nan.AddArc({0, 0}, {1, 1}, std::numeric_limits<float>::infinity(), 90);
  EXPECT_TRUE(nan.IsEmpty());

  // Thousands of turns are not drawn piece by piece for ever.
  TPathData turns;
  turns.AddArc({0, 0}, {1, 1}, 0, 1e30f);
  EXPECT_LE(turns.Count(), 1 + 3 * 4000);

  // A curve a thousand kilometres long flattened with the finest step does not exhaust memory.
  TPathData huge;
  huge.MoveTo({0, 0});
  huge.CurveTo({1e8f, 0}, {2e8f, 0}, {1e9f, 0});
  huge.Flatten(0.0f);
  EXPECT_LE(huge.Count(), 1 + 1'000'000);
  EXPECT_EQ(huge.LastPoint(), TPointF(1e9f, 0));
}

TEST(PathDataText, ReadListHoldsNoSpareRoom)
{
  TPathData p;
  p.AddEllipse({0, 0, 40, 30});
  p.Flatten(0.3f);
  const TPathData back(p.Data());
  EXPECT_EQ(back.points().capacity(), back.points().size());
}

// ---- What is written reads back ---------------------------------------------------------------

TEST(PathDataText, ReadsBackEveryFiniteCoordinateItWrites)
{
  // A line ending at (2e9, 0) was saved and then refused as unreadable on the next open.
  const float values[] = {2e9f,
                          -5e9f,
                          1e30f,
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(),
                          -1.23456789e-5f,
                          123456.789f};
  for (float v : values) {
    SCOPED_TRACE(v);
    TPathData p;
    p.MoveTo({v, -v});
    p.LineTo({0.5f, v});
    p.CurveTo({v, v}, {-v, 0.25f}, {v, 1.0f});
    p.ClosePath();
    TPathData back;
    ASSERT_NO_THROW(back.setData(p.Data())) << p.Data();
    EXPECT_EQ(back, p);
  }
}

TEST(PathDataText, RelativeStepsAndReflectionsStayWithinTheReadersRange)
{
  // Steps past 1e9 that still are floats read, and are written back as absolute points that read.
  const TPathData far("M1e9,0 l1e9,0");
  EXPECT_EQ(far.LastPoint(), TPointF(2e9f, 0.0f));
  EXPECT_EQ(TPathData(far.Data()), far);

  // Points no float can hold are refused, however they are reached.
  const char* beyond[] = {
      "M3e38,0 l3e38,0",           "M0,3e38 v3e38",
      "M0,0 h-3e38 h-3e38",        "M0,0 C1,1 -3e38,0 3e38,0 S1,1 2,2",
      "M0,0 Q3e38,0 -3e38,0 T1,1", "M-3e38,0 c0,0 0,0 -3e38,0",
  };
  for (const char* text : beyond) {
    SCOPED_TRACE(text);
    TPathData p;
    EXPECT_THROW(p.setData(text), PathDataError);
    EXPECT_TRUE(p.IsEmpty());
  }
}

TEST(PathDataText, ArcOfVanishingRadiiGivingNaNIsRefused)
{
  // The radii square to zero, the scaling that should reach the end point is infinite and the
  // arc's points came out NaN.
  const char* texts[] = {
      "M0,0 A1e-300 1e-300 0 0 1 1,1",
      "M0,0 A1e-300,1 0 0 1 1,1",
      "M5,5 a1e-200 1e-200 30 1 0 -3,2",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TPathData p;
    try {
      p.setData(text);
      for (const TPathPoint& q : p.points()) {
        EXPECT_TRUE(std::isfinite(q.Point.x) && std::isfinite(q.Point.y));
      }
      ADD_FAILURE() << "read as " << p.Data();
    } catch (const PathDataError&) {
    }
  }
}

TEST(PathData, FlattenStaysWithinTheReadersPointLimit)
{
  // A curve far longer than the per-curve piece cap: flattened, then written, it must read back
  // (it had one point more than the reader takes).
  TPathData curve;
  curve.MoveTo({0, 0});
  curve.CurveTo({1e5f, 5e4f}, {2e5f, -5e4f}, {3e8f, 0});
  curve.Flatten(0.3f);
  EXPECT_EQ(curve.Count(), 1 + kMaxFlattenPiecesPerCurve);
  EXPECT_EQ(TPathData(curve.Data()), curve);

  // Many long curves share one budget instead of growing past the reader's limit.
  TPathData many;
  many.MoveTo({0, 0});
  for (int i = 0; i < 150; ++i)
    many.CurveTo({float(i) * 1e7f, 1e7f}, {float(i) * 1e7f, -1e7f}, {float(i + 1) * 1e7f, 0});
  many.LineTo({0, 5});
  many.Flatten(0.3f);
  EXPECT_LE(size_t(many.Count()), kMaxFlattenPoints);
  EXPECT_GT(size_t(many.Count()), kMaxFlattenPoints - 200);
  EXPECT_LE(kMaxFlattenPoints, kMaxPathPoints);
  EXPECT_EQ(many.LastPoint(), TPointF(0, 5));
  EXPECT_EQ(many.Points(0), (TPathPoint{K::MoveTo, {0, 0}}));
  TPathData back;
  ASSERT_NO_THROW(back.setData(many.Data()));
  EXPECT_EQ(back.Count(), many.Count());
}

TEST(PathDataText, TheLongestPointTextFitsTheTextLimit)
{
  // Each number at its longest: sign, "0.0000" and 15 digits.
  TPathData p;
  const float longest = -1.23456789e-5f;
  p.MoveTo({longest, longest});
  p.LineTo({longest, longest});
  p.CurveTo({longest, longest}, {longest, longest}, {longest, longest});
  EXPECT_LE(p.Data().size(), size_t(p.Count()) * kMaxPathTextPerPoint) << p.Data();
  EXPECT_EQ(kMaxPathTextLength, kMaxPathPoints * kMaxPathTextPerPoint);
}

TEST(PathData, FoldSweepAngleTakesOffTurnsBeyondTwo)
{
  struct Case {
    float sweep, folded;
  };
  const Case cases[] = {
      {0, 0},
      {90, 90},
      {-360, -360},
      {365, 365},
      {720, 720},
      {725, 5},
      {1080, 360},
      {-725, -5},
      {1e7f, 280},
      {-1e7f, -280},
      {1e30f, float(std::fmod(double(1e30f), 360.0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sweep);
    EXPECT_FLOAT_EQ(FoldSweepAngle(c.sweep), c.folded);
  }
  EXPECT_TRUE(std::isnan(FoldSweepAngle(std::nanf(""))));
}
