// Meetings of exact curves: points polished onto both curves, stretches that run together
// reduced to their ends, and work bounded for curves of any size, up to the largest floats.
#include "geometry/CurveMeetings.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

TEST(CurveMeetings, MeetingsLieOnBothCurves)
{
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> pos(0, 50);
  auto point = [&] { return CurveVec{pos(rng), pos(rng)}; };
  int meetings = 0, converged = 0;
  for (int k = 0; k < 200; ++k) {
    const CurvePiece a = CurvePiece::cubic(point(), point(), point(), point());
    const CurvePiece b = k % 2 ? CurvePiece::cubic(point(), point(), point(), point())
                               : CurvePiece::ellipseArc(point(), 5 + pos(rng) / 3, 3 + pos(rng) / 5, 1.0, 5.0);
    for (const CurveMeeting& m : FindCurveMeetings(a, b)) {
      ++meetings;
      // Crossings converge; a touch is where the curves come within the touch gap.
      EXPECT_LE((a.at(m.tA) - b.at(m.tB)).length(), kCurveTouchGap) << "case " << k;
      EXPECT_LE((a.at(m.tA) - m.point).length(), kCurveTouchGap);
      if ((a.at(m.tA) - b.at(m.tB)).length() < 1e-6) ++converged;
    }
  }
  EXPECT_GT(meetings, 100);
  EXPECT_GE(converged, meetings - 2) << "all but near touches lie on both curves to a micron";
}

TEST(CurveMeetings, HugeCurvesFinishWithTheirMeetings)
{
  // Coordinates where a float carries no fraction of a millimetre: the search refines to the
  // precision the coordinates have and stops.
  const CurvePiece wave = CurvePiece::cubic({-1e12, 0}, {-3e11, 8e11}, {3e11, -8e11}, {1e12, 0});
  const CurvePiece line = CurvePiece::segment({0, -1e12}, {0, 1e12});
  const auto found = FindCurveMeetings(wave, line);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].point.x, 0, 1);

  // Two identical curves at the largest float scale run together end to end.
  const double big = 3e38;
  const CurvePiece huge = CurvePiece::cubic({-big, 0}, {-big / 3, big}, {big / 3, big}, {big, 0});
  const auto same = FindCurveMeetings(huge, huge);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_TRUE(same[0].overlapEnd && same[1].overlapEnd);
}

TEST(CurveMeetings, AClosedEllipseAgainstItselfHasNoEnds)
{
  const CurvePiece oval = CurvePiece::ellipseArc({0, 0}, 30, 12, M_PI, 2 * M_PI);
  EXPECT_TRUE(FindCurveMeetings(oval, oval).empty());
  // Its arc runs along it between the arc's ends.
  const CurvePiece part = CurvePiece::ellipseArc({0, 0}, 30, 12, 0.5, 1.0);
  const auto found = FindCurveMeetings(oval, part);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_LT((found[0].point - part.at(0)).length() * (found[1].point - part.at(1)).length(), 1e-6);
}

namespace {

// A meeting at which the curves pass from one side of each other to the other: on both curves,
// at an angle the finder calls a crossing.
bool isCrossing(const CurvePiece& a, const CurvePiece& b, const CurveMeeting& m)
{
  if (m.overlapEnd || (a.at(m.tA) - b.at(m.tB)).length() > 1e-6) return false;
  const CurveVec da = a.derivative(m.tA), db = b.derivative(m.tB);
  return std::fabs(da.cross(db)) > 0.001 * da.length() * db.length();
}

bool hasMeetingAt(const std::vector<CurveMeeting>& found, const CurveVec& p, double tolerance)
{
  return std::any_of(found.begin(), found.end(), [&](const CurveMeeting& m) {
    return std::fabs(m.point.x - p.x) <= tolerance && std::fabs(m.point.y - p.y) <= tolerance;
  });
}

// Where A passes from one side of B to the other, found apart from the search: A sampled finely,
// each point's side of B read off B cut into as many straight pieces, and each change of side
// with a clear distance on both of its sides narrowed down by halving. Answers the parameter
// spans on A holding a change.
std::vector<std::pair<double, double>> changesOfSide(const CurvePiece& a, const CurvePiece& b)
{
  constexpr int kPieces = 8000, kWindow = 24;
  std::vector<CurveVec> onB(kPieces + 1);
  for (int i = 0; i <= kPieces; ++i) onB[i] = b.at(double(i) / kPieces);
  int foot = 0;
  // The signed distance of p from the nearest piece of B near the last foot.
  const auto side = [&](const CurveVec& p) {
    double best = std::numeric_limits<double>::infinity(), h = 0;
    const int from = std::max(0, foot - kWindow), to = std::min(kPieces - 1, foot + kWindow);
    for (int j = from; j <= to; ++j) {
      const CurveVec d = onB[j + 1] - onB[j];
      const double u = std::clamp((p - onB[j]).dot(d) / d.dot(d), 0.0, 1.0);
      const double distance = (p - (onB[j] + d * u)).length();
      if (distance < best) {
        best = distance;
        h = d.cross(p - onB[j]) / d.length();
        foot = j;
      }
    }
    return h;
  };
  std::vector<std::pair<double, double>> out;
  double lastT = 0, lastH = 0;
  bool have = false;
  for (int i = 0; i <= kPieces; ++i) {
    const double t = double(i) / kPieces, h = side(a.at(t));
    if (foot == 0 || foot == kPieces - 1) {
      have = false; // beside B's ends: no side
      continue;
    }
    if (std::fabs(h) < 1e-5) continue; // too close to tell
    if (have && (h < 0) != (lastH < 0)) out.emplace_back(lastT, t);
    have = true;
    lastT = t;
    lastH = h;
  }
  return out;
}

// A meeting on A between t0 and t1, or as near them as one meeting stands for.
bool hasMeetingWithin(const std::vector<CurveMeeting>& found, const CurvePiece& a, double t0, double t1)
{
  return std::any_of(found.begin(), found.end(), [&](const CurveMeeting& m) {
    if (m.tA >= t0 && m.tA <= t1) return true;
    return (m.point - a.at(t0)).length() <= 0.01 || (m.point - a.at(t1)).length() <= 0.01;
  });
}

} // namespace

TEST(CurveMeetings, TheTouchCapNeverLosesACrossing)
{
  // Copies of one Bézier with their control points moved a few microns: many run within the
  // touch gap for long stretches, cross at small angles, and ask for more touch searches than
  // the cap allows. Every crossing the search without the cap finds is found with it, and so is
  // every change of side found apart from the search.
  const CurveVec base[4] = {
      {89.6917343, 21.5501633}, {26.5771255, 38.541729}, {25.2124157, 59.8178749}, {30.6325531, 45.982357}};
  std::mt19937 rng(108);
  std::uniform_real_distribution<double> reach(0.001, 0.01), turn(0, 2 * M_PI);
  const auto moved = [&] {
    CurveVec p[4];
    for (int i = 0; i < 4; ++i) {
      const double r = reach(rng), a = turn(rng);
      p[i] = {base[i].x + r * std::cos(a), base[i].y + r * std::sin(a)};
    }
    return CurvePiece::cubic(p[0], p[1], p[2], p[3]);
  };
  int changes = 0, capped = 0;
  for (int k = 0; k < 200; ++k) {
    // Against the first curve, and against another copy.
    const CurvePiece a = k % 2 ? moved() : CurvePiece::cubic(base[0], base[1], base[2], base[3]);
    const CurvePiece b = moved();
    long work = 0, workWithoutCap = 0;
    const auto withCap = FindCurveMeetings(a, b, &work);
    const auto withoutCap = FindCurveMeetings(a, b, &workWithoutCap, std::numeric_limits<long>::max());
    if (workWithoutCap > work) ++capped;
    for (const auto& [t0, t1] : changesOfSide(a, b)) {
      ++changes;
      EXPECT_TRUE(hasMeetingWithin(withCap, a, t0, t1) || !hasMeetingWithin(withoutCap, a, t0, t1))
          << "case " << k << ": the crossing near (" << a.at(t0).x << ", " << a.at(t0).y << ") is lost to the cap";
      EXPECT_TRUE(hasMeetingWithin(withCap, a, t0, t1))
          << "case " << k << ": the crossing near (" << a.at(t0).x << ", " << a.at(t0).y << ") is lost";
    }
  }
  EXPECT_GT(changes, 200);
  EXPECT_GT(capped, 30) << "the table reaches the cap";
}

TEST(CurveMeetings, ALowAngleCrossingAmidAStretchWithinTheTouchGapIsFound)
{
  // Two near copies that cross at 2.59 degrees where they run within the touch gap of each
  // other, far from the stretch along which they start together.
  const CurvePiece a = CurvePiece::cubic({89.6917343, 21.5501633}, {26.5771255, 38.541729}, {25.2124157, 59.8178749},
                                         {30.6325531, 45.982357});
  const CurvePiece b = CurvePiece::cubic({89.6937733, 21.549106}, {26.574413, 38.5475608}, {25.2107428, 59.8109355},
                                         {30.6356039, 45.9795989});
  for (long cap : {kMostTouchSearches, 0L, std::numeric_limits<long>::max()}) {
    const auto found = FindCurveMeetings(a, b, nullptr, cap);
    const auto crossing = std::find_if(found.begin(), found.end(), [&](const CurveMeeting& m) {
      return std::fabs(m.point.x - 28.6247) <= 0.0005 && std::fabs(m.point.y - 50.4175) <= 0.0005;
    });
    ASSERT_NE(crossing, found.end()) << "cap " << cap;
    EXPECT_TRUE(isCrossing(a, b, *crossing));
    EXPECT_TRUE(hasMeetingAt(found, {89.6917, 21.5499}, 0.008)) << "the start they share, cap " << cap;
  }
}
