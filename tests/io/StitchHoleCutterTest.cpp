// Stitching holes cut out of pieces; every case checks the pieces left and their area:
//  - a hole inside a piece is a hole of it; across the edge it leaves a notch (no hole);
//  - a hole outside every piece, or inside a cut-out drawn in the piece, changes nothing and
//    never becomes a body;
//  - overlapping holes remove their union; a hole across a narrow strip cuts it in two;
//  - the stitching holes of a piece with a hole at each of its corners leave one piece.
#include "io/StitchHoleCutter.h"

#include "io/StlTestShapes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using namespace skivora;
using namespace skivora::test;

TPolygon square(double cx, double cy, double half)
{
  return {{float(cx - half), float(cy - half)},
          {float(cx + half), float(cy - half)},
          {float(cx + half), float(cy + half)},
          {float(cx - half), float(cy + half)}};
}

TPolygon circle(double cx, double cy, double r)
{
  TPolygon ring;
  for (int i = 0; i < 128; ++i) {
    const double a = 2 * std::numbers::pi * i / 128;
    ring.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
  }
  return ring;
}

double totalArea(const std::vector<TPolyRegion>& regions)
{
  double a = 0;
  for (const TPolyRegion& r : regions) a += regionArea(r);
  return a;
}

struct CutCase {
  const char* name;
  std::vector<TPolygon> holes;
  size_t pieces;
  size_t holesLeft;
  double area;
};

TEST(StitchHoleCutter, HolesOnlyEverRemoveMaterial)
{
  const TPolyRegion piece = MakePolyRegion(square(0, 0, 10), {square(5, 5, 2)}); // 400 less a 16 cut-out
  const double circleArea = 128 / 2.0 * std::sin(2 * std::numbers::pi / 128);    // of radius 1
  const CutCase cases[] = {
      {"inside", {circle(0, 0, 1)}, 1, 2, 384 - circleArea},
      {"across the edge", {circle(10, 0, 1)}, 1, 1, 384 - circleArea / 2},
      {"at a corner", {circle(10, 10, 1)}, 1, 1, 384 - circleArea / 4},
      {"outside", {circle(20, 0, 1)}, 1, 1, 384},
      {"inside the cut-out", {circle(5, 5, 1)}, 1, 1, 384},
      {"overlapping", {circle(0, 0, 1), circle(1, 0, 1)}, 1, 2, 384 - 2 * circleArea + 1.228},
      {"overlapping across the edge", {circle(-10, 0, 1), circle(-10, 1, 1)}, 1, 1, 384 - circleArea + 1.228 / 2},
  };
  for (const CutCase& c : cases) {
    const std::vector<TPolyRegion> out = CutStitchHoles({piece}, c.holes);
    ASSERT_EQ(out.size(), c.pieces) << c.name;
    EXPECT_EQ(out[0].Holes.size(), c.holesLeft) << c.name;
    EXPECT_NEAR(totalArea(out), c.area, 0.02) << c.name;
  }
}

TEST(StitchHoleCutter, HoleAcrossANarrowStripCutsItInTwo)
{
  const TPolygon strip{{0, 0}, {20, 0}, {20, 1}, {0, 1}};
  const std::vector<TPolyRegion> out = CutStitchHoles({MakePolyRegion(strip, {})}, {circle(10, 0.5f, 1)});
  ASSERT_EQ(out.size(), 2u);
  for (const TPolyRegion& r : out) EXPECT_TRUE(r.Holes.empty());
}

TEST(StitchHoleCutter, AHoleOnEveryCornerLeavesOnePiece)
{
  std::vector<TPolygon> holes;
  for (double x : {0.0, 90.0})
    for (double y : {0.0, 60.0}) holes.push_back(circle(x, y, 0.4));
  const std::vector<TPolyRegion> out =
      CutStitchHoles({MakePolyRegion({{0, 0}, {90, 0}, {90, 60}, {0, 60}}, {})}, holes);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(totalArea(out), 5400 - std::numbers::pi * 0.16, 0.01) << "a quarter of each hole";
}

} // namespace
