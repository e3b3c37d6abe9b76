// Outline flattening and planar regions: closing of figures and dropping of lone segments, cubic
// steps (fixed, or by a chord tolerance tied to the figure's size), cleaning of collinear points, even-odd nesting into
// regions (islands become regions of their own, equal rings do not send the parent walk round in circles), the
// rightmost point, resampling and the orientation of rings handed to the polygon facade.
#include "io/PlanarRegions.h"

#include "io/StlPathPrep.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace skivora;

TPolygon square(float x, float y, float size)
{
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

TEST(PathDataToPolygons, ClosedSquareGivesFivePointsEndingAtTheStart)
{
  const auto polygons = PathDataToPolygons(TPathData("M0,0 L10,0 L10,10 L0,10 Z"), 32, 0.0001f);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0], (TPolygon{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
}

TEST(PathDataToPolygons, OpenFigureIsClosedAndALoneSegmentDropped)
{
  const auto open = PathDataToPolygons(TPathData("M0,0 L10,0 L10,10"), 32, 0.0001f);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0], (TPolygon{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
  EXPECT_TRUE(PathDataToPolygons(TPathData("M0,0 L10,0"), 32, 0.0001f).empty());
}

TEST(PathDataToPolygons, CubicAddsItsStepsAndSkipsNearPoints)
{
  const auto curve = PathDataToPolygons(TPathData("M0,0 C0,10 10,10 10,0 Z"), 32, 0.0001f);
  ASSERT_EQ(curve.size(), 1u);
  EXPECT_EQ(curve[0].size(), 1u + 32u + 1u) << "start, 32 steps, the closing point";
  // A tiny cubic: its steps lie closer together than the tolerance and are skipped.
  const auto tiny = PathDataToPolygons(TPathData("M0,0 L10,0 C10,0.001 10,0.002 10,0.003 L10,10 Z"), 32, 0.01f);
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_LT(tiny[0].size(), 8u);
}

TEST(PathDataToPolygons, ByChordGivesARoundHoleFewerPointsTiedToItsRadius)
{
  // A round stitching hole of radius 0.4 (four quarter cubics) and a rhombus hole beside it.
  const TPathData holes(RoundHoleOutline({10, 10}, 1.6f) + "M20,9 L20.3,10 L20,11 L19.7,10 Z");
  const auto polygons = PathDataToPolygonsByChord(holes, 1.0 / 400.0, 32, 0.00001f);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0].size(), 1u + 4u * 12u) << "the start, twelve steps a quarter, the last back at the start";
  for (const TPointF& p : polygons[0]) EXPECT_NEAR(std::hypot(p.x - 10.0, p.y - 10.0), 0.4, 0.0002);
  EXPECT_NEAR(std::fabs(SignedArea2D(polygons[0])), 0.16 * 3.14159265, 0.003 * 0.16 * 3.14159265);
  EXPECT_EQ(polygons[1].size(), 5u) << "straight sides keep their corners";
  // A hole ten times as large is flattened to the same share of its radius: the same count.
  const auto large = PathDataToPolygonsByChord(TPathData(RoundHoleOutline({0, 0}, 16.0f)), 1.0 / 400.0, 32, 0.00001f);
  ASSERT_EQ(large.size(), 1u);
  EXPECT_EQ(large[0].size(), polygons[0].size());
  // Never more pieces than the plain flattening.
  EXPECT_EQ(PathDataToPolygonsByChord(holes, 1e-9, 32, 0.00001f)[0].size(), 1u + 4u * 32u);
}

TEST(PlanarPolygons, CleanDropsAPointInTheMiddleOfASide)
{
  const TPolygon cleaned = CleanPolygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1e-6f);
  EXPECT_EQ(cleaned, (TPolygon{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

TEST(PlanarPolygons, OrientationAndContainment)
{
  const TPolygon ccw = square(0, 0, 10);
  TPolygon cw = ccw;
  ReversePolygon(cw);
  EXPECT_DOUBLE_EQ(SignedArea2D(ccw), 100.0);
  EXPECT_DOUBLE_EQ(SignedArea2D(cw), -100.0);
  EXPECT_EQ(OrientCCW(cw), ccw);
  EXPECT_EQ(OrientCW(cw), cw);
  EXPECT_TRUE(PointInRing({5, 5}, cw));
  EXPECT_FALSE(PointInRing({15, 5}, cw));
  EXPECT_EQ(PolygonBounds(ccw), TRectF(0, 0, 10, 10));
  EXPECT_EQ(PolygonBounds({}), TRectF());
  EXPECT_EQ(PolygonCentroid(ccw), TPointF(5, 5));
}

TEST(BuildPolyRegions, ConcentricSquaresGiveARegionWithAHoleAndAnIsland)
{
  const auto regions = BuildPolyRegions({square(0, 0, 30), square(5, 5, 20), square(10, 10, 10)});
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0].Outer, square(0, 0, 30));
  ASSERT_EQ(regions[0].Holes.size(), 1u);
  EXPECT_EQ(regions[0].Holes[0], square(5, 5, 20));
  EXPECT_EQ(regions[1].Outer, square(10, 10, 10));
  EXPECT_TRUE(regions[1].Holes.empty());
}

TEST(BuildPolyRegions, OverlappingSquaresAreTwoRegions)
{
  const auto regions = BuildPolyRegions({square(0, 0, 10), square(5, -5, 10)});
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_TRUE(regions[0].Holes.empty());
  EXPECT_TRUE(regions[1].Holes.empty());
}

TEST(BuildPolyRegions, EqualRingsInsideAnotherEndTheParentWalk)
{
  // Each of the two equal rings holds the other's first point: both are at odd depth and each
  // is the other's smallest parent. The walk must end (the rings are left out).
  const TPolygon inner{{2, 2}, {8, 2.0001f}, {8, 8}, {2, 8}};
  const auto regions = BuildPolyRegions({square(0, 0, 10), inner, inner});
  ASSERT_FALSE(regions.empty());
  EXPECT_EQ(regions[0].Outer, square(0, 0, 10));
}

TEST(PlanarPolygons, RightmostPointPrefersTheSmallerY)
{
  EXPECT_EQ(RightmostPointIndex({{0, 0}, {10, 5}, {10, 1}, {3, 9}}), 2);
  EXPECT_EQ(NearestPointIndex({9, 9}, square(0, 0, 10)), 2);
  EXPECT_EQ(RotateRingToNearest({9, 9}, square(0, 0, 10)), TPolygon({{10, 10}, {0, 10}, {0, 0}, {10, 0}}));
  EXPECT_TRUE(RotateRingToNearest({9, 9}, {}).empty());
}

TEST(PlanarPolygons, ResamplingASquareToEightGivesCornersAndMidpoints)
{
  EXPECT_EQ(ResampleRing(square(0, 0, 10), 8),
            TPolygon({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}}));
  EXPECT_TRUE(ResampleRing(square(0, 0, 10), 2).empty());
  EXPECT_TRUE(ResampleRing({{0, 0}, {0, 0}, {0, 0}}, 8).empty());
}

TEST(PlanarPolygons, RegionRingsReachTheFacadeOuterCounterClockwiseHolesClockwise)
{
  TPolygon outer = square(0, 0, 10);
  ReversePolygon(outer);
  const poly::PathsD paths = RegionToPathsD(MakePolyRegion(outer, {square(2, 2, 2), {{1, 1}, {1, 1}}}));
  ASSERT_EQ(paths.size(), 2u) << "a hole of fewer than 3 points is left out";
  EXPECT_GT(poly::SignedArea(paths[0]), 0.0);
  EXPECT_LT(poly::SignedArea(paths[1]), 0.0);
  EXPECT_EQ(PathDToPolygon(PolygonToPathD({{0, 0}, {5, 0}, {10, 0}, {10, 10}})).size(), 3u);
}

} // namespace
