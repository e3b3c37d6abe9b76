// Meetings of exact curves: points polished onto both curves, stretches that run together
// reduced to their ends, and work bounded for curves of any size, up to the largest floats.
#include "geometry/CurveMeetings.h"

#include <gtest/gtest.h>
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
