// Solid extrusion and bevels: the straight square's twelve triangles in order, walls facing out
// whichever way an outline or a hole was drawn, the chamfer and fillet stacks, bevels given up
// when they do not fit (sizes, a 201-point inset, a hole in the way) without leaving anything
// behind, straight hole walls under a fillet, degenerate triangles, the open-shape warning once
// per showing, and lofts between rings of different counts that keep every point.
#include "io/SolidExtrusion.h"

#include "io/MeshCheck.h"
#include "io/StlTestShapes.h"
#include "io/TextEngraving.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <set>

namespace {

using namespace skivora;
using namespace skivora::test;

// Starts with a fresh warning and an empty list on every call, so two results can be compared
// triangle by triangle, order included.
TTriangleList extrude(const TPolyRegion& region, const TExtrudeSettings& settings)
{
  OpenShapeWarning warning;
  TTriangleList t;
  AddRegionExtrude(region, settings, t, warning);
  return t;
}

// The corners start at (radius, 0) and run counter-clockwise with y pointing up. With 200 corners
// at radius 500 a side is about 15.7 long, so an inset of 0.5 can only fail on the number of
// points and not on lack of room.
std::string regularPolygonPath(int corners, double radius)
{
  std::string path;
  for (int i = 0; i < corners; ++i) {
    const double a = 2.0 * std::numbers::pi * i / corners;
    path += (i == 0 ? "M" : "L") + num(radius * std::cos(a)) + "," + num(radius * std::sin(a)) + " ";
  }
  return path + "Z";
}

TEST(SolidExtrusion, StraightSquareGivesTwelveTrianglesInOrder)
{
  const TTriangleList t = extrude(regionOf(rectPath(0, 0, 10, 10)), settingsOfHeight(2.5));
  ASSERT_EQ(t.size(), 12u);
  // Caps come first, as pairs of top and bottom: triangles 0 and 2 face up, 1 and 3 face down.
  // Each bottom triangle has the corners of its top in reverse order, which is what turns its
  // normal over. The eight walls follow, two per side.
  for (size_t i = 0; i < 2; ++i) {
    const TTriangle3D& top = t[2 * i];
    const TTriangle3D& bottom = t[2 * i + 1];
    EXPECT_EQ(normalOf(top).Z, 1.0) << "cap " << i;
    EXPECT_EQ(top.A.Z, 2.5);
    EXPECT_EQ(normalOf(bottom).Z, -1.0) << "cap " << i;
    EXPECT_EQ(bottom, (TTriangle3D{{top.C.X, top.C.Y, 0}, {top.B.X, top.B.Y, 0}, {top.A.X, top.A.Y, 0}}));
  }
  for (size_t i = 4; i < 12; ++i) {
    const TVec3 n = normalOf(t[i]);
    EXPECT_NEAR(n.Z, 0.0, 1e-12) << "wall " << i;
    // The middle of the triangle relative to the square's centre (5, 5) points outwards, so a
    // positive product with the normal means that the wall faces out.
    const TVec3 mid{(t[i].A.X + t[i].B.X + t[i].C.X) / 3 - 5, (t[i].A.Y + t[i].B.Y + t[i].C.Y) / 3 - 5, 0};
    EXPECT_GT(n.X * mid.X + n.Y * mid.Y, 0.0) << "wall " << i << " faces out";
  }
  EXPECT_NEAR(SignedVolume(t), 250.0, 1e-9);
  EXPECT_TRUE(IsClosedSolid(t));
  EXPECT_TRUE(AdmeshAccepts(t, "square"));
}

TEST(SolidExtrusion, WallsFaceOutWhicheverWayOutlineAndHoleWereDrawn)
{
  for (bool outerCcw : {true, false})
    for (bool holeCcw : {true, false}) {
      const TTriangleList t =
          extrude(regionOf(rectPath(0, 0, 10, 10, outerCcw) + rectPath(3, 3, 4, 4, holeCcw)), settingsOfHeight(2.5));
      SCOPED_TRACE(testing::Message() << "outer ccw " << outerCcw << ", hole ccw " << holeCcw);
      EXPECT_TRUE(IsClosedSolid(t));
      // The base is 100 - 16 = 84. The volume is signed, so inverted walls would show up as a
      // wrong value even where the mesh is closed.
      EXPECT_NEAR(SignedVolume(t), 2.5 * 84.0, 1e-9);
    }
}

TEST(BevelStack, TopChamferInsetsTheTopRing)
{
  // The top bevel lies at the z 0 end of the solid. The stack rises from the inset ring at 0
  // through the full outline at 0.5 to the full outline at 2.5, so the smaller 9 × 9 cap is the
  // one facing down.
  TExtrudeSettings s = settingsOfHeight(2.5);
  s.TopChamfer = 0.5;
  std::string reason;
  const TBevelStack stack = BuildBevelStack(regionOf(rectPath(0, 0, 10, 10)), s, reason);
  ASSERT_EQ(stack.size(), 3u) << reason;
  EXPECT_EQ(PolygonBounds(stack[0].Region.Outer), TRectF(0.5f, 0.5f, 9.5f, 9.5f));
  EXPECT_EQ(stack[0].Z, 0.0);
  EXPECT_EQ(stack[0].InsetAmount, 0.5);
  EXPECT_EQ(PolygonBounds(stack[1].Region.Outer), TRectF(0, 0, 10, 10));
  EXPECT_EQ(stack[1].Z, 0.5);
  EXPECT_EQ(stack[2].Z, 2.5);

  const TTriangleList t = extrude(regionOf(rectPath(0, 0, 10, 10)), s);
  EXPECT_NEAR(capArea(t, 0.0, false), 81.0, 1e-9) << "a 9 × 9 cap at z 0 facing down";
  EXPECT_NEAR(capArea(t, 2.5, true), 100.0, 1e-9) << "a 10 × 10 cap at z 2.5 facing up";
  EXPECT_TRUE(IsClosedSolid(t));
  EXPECT_TRUE(AdmeshAccepts(t, "chamfer"));
}

TEST(BevelStack, OneFilletStepBecomesTwo)
{
  TExtrudeSettings s = settingsOfHeight(2.5);
  s.TopFillet = 1.0;
  s.FilletSteps = 1;
  std::string reason;
  const TBevelStack stack = BuildBevelStack(regionOf(rectPath(0, 0, 10, 10)), s, reason);
  ASSERT_EQ(stack.size(), 4u) << reason;
  // Two steps divide the quarter circle at 0, 45 and 90 degrees, with z = 1 - cos and inset = 1 -
  // sin. The middle ring therefore has about 0.293 for both, and its outline is rounded to 0.29,
  // within the allowed 0.006. The fourth item is the end of the straight wall.
  const double c = std::cos(std::numbers::pi / 4), si = std::sin(std::numbers::pi / 4);
  const double z[] = {0.0, 1.0 - c, 1.0, 2.5};
  const double inset[] = {1.0, 1.0 - si, 0.0, 0.0};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(stack[k].Z, z[k], 1e-12) << k;
    EXPECT_NEAR(stack[k].InsetAmount, inset[k], 1e-12) << k;
    EXPECT_NEAR(PolygonBounds(stack[k].Region.Outer).Left, inset[k], 0.006) << k << " (rounded to 0.01)";
  }
}

TEST(BevelStack, BevelsThatDoNotFitGiveTheStraightSolid)
{
  const TPolyRegion square = regionOf(rectPath(0, 0, 10, 10));
  TExtrudeSettings s = settingsOfHeight(2.5);
  // The two chamfers add up to 1.5 + 1.0 = 2.5, exactly the height, so equality already counts as
  // not fitting. Sideways there is room, as the larger inset still leaves a 7 × 7 ring.
  s.TopChamfer = 1.5;
  s.BottomChamfer = 1.0;
  std::string reason;
  EXPECT_TRUE(BuildBevelStack(square, s, reason).empty());
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(extrude(square, s), extrude(square, settingsOfHeight(2.5)));
}

TEST(BevelStack, InsetRingOfMoreThanTwoHundredPointsGivesTheStraightSolid)
{
  // 200 points are still accepted and 201 are not. A refused inset also returns an empty outline,
  // so no half-made ring can be used by mistake.
  const TOffsetRegion two = InsetRegion(regionOf(regularPolygonPath(200, 500)), -0.5);
  EXPECT_TRUE(two.Valid) << two.Reason;
  EXPECT_EQ(two.Outer.size(), 200u);
  const TPolyRegion many = regionOf(regularPolygonPath(201, 500));
  const TOffsetRegion inset = InsetRegion(many, -0.5);
  EXPECT_FALSE(inset.Valid);
  EXPECT_TRUE(inset.Outer.empty());
  TExtrudeSettings s = settingsOfHeight(2.5);
  s.TopChamfer = 0.5;
  EXPECT_EQ(extrude(many, s), extrude(many, settingsOfHeight(2.5)));
}

TEST(BevelStack, InsetRoundsToHundredths)
{
  // A negative distance goes inwards. It is rounded to hundredths first, so 0.123 moves each side
  // by 0.12.
  const TOffsetRegion r = InsetRegion(regionOf(rectPath(0, 0, 10, 10)), -0.123);
  ASSERT_TRUE(r.Valid);
  EXPECT_EQ(PolygonBounds(r.Outer), TRectF(0.12f, 0.12f, 9.88f, 9.88f));
  EXPECT_FALSE(InsetRegion(regionOf(rectPath(0, 0, 10, 10)), -6).Valid) << "an inset that vanishes";
  // Two 10 × 10 squares are joined by a neck 0.4 high. An inset of 0.5 closes the neck but leaves
  // both squares, and a result in two parts cannot serve as one ring.
  const TPolyRegion dumbbell = regionOf("M0,0 L10,0 L10,4.8 L14,4.8 L14,0 L24,0 L24,10 L14,10 L14,5.2 L10,5.2 "
                                        "L10,10 L0,10 Z");
  EXPECT_FALSE(InsetRegion(dumbbell, -0.5).Valid) << "an inset in two parts";
}

TEST(SolidExtrusion, HolesKeepStraightWallsUnderAFillet)
{
  TExtrudeSettings s = settingsOfHeight(5.0);
  s.TopFillet = 1.0;
  const TTriangleList t = extrude(regionOf(rectPath(0, 0, 20, 20) + rectPath(7, 7, 6, 6)), s);
  EXPECT_TRUE(IsClosedSolid(t));
  int holeWalls = 0;
  for (const TTriangle3D& tri : t) {
    auto onHole = [](const TVec3& v) {
      return (v.X == 7 || v.X == 13 || v.Y == 7 || v.Y == 13) && v.X >= 7 && v.X <= 13 && v.Y >= 7 && v.Y <= 13;
    };
    // Cap triangles can also have all three corners on the hole's outline, so the vertical normal
    // component is needed to keep them out of the count.
    if (!onHole(tri.A) || !onHole(tri.B) || !onHole(tri.C) || std::fabs(normalOf(tri).Z) > 1e-12) continue;
    ++holeWalls;
    for (const TVec3& v : {tri.A, tri.B, tri.C}) EXPECT_TRUE(v.Z == 0.0 || v.Z == 5.0) << "through the height";
    const TVec3 n = normalOf(tri);
    const double mx = (tri.A.X + tri.B.X + tri.C.X) / 3 - 10, my = (tri.A.Y + tri.B.Y + tri.C.Y) / 3 - 10;
    EXPECT_LT(n.X * mx + n.Y * my, 0.0) << "faces into the hole";
  }
  // Four sides with two triangles each. A hole that followed the fillet's levels would have more
  // walls, and their corners would lie between the two ends.
  EXPECT_EQ(holeWalls, 8);
  EXPECT_TRUE(AdmeshAccepts(t, "fillet-hole"));
}

TEST(SolidExtrusion, FailedBevelLeavesNothingBehind)
{
  // The chamfer's inset outer ring runs through the hole near the edge: the bevel cannot be
  // built, adds nothing, and the straight solid alone is made (no doubled surfaces).
  const TPolyRegion region = regionOf(rectPath(0, 0, 10, 10) + rectPath(0.2, 3, 2, 2));
  TExtrudeSettings s = settingsOfHeight(2.5);
  s.TopChamfer = 0.5;
  OpenShapeWarning warning;
  // One triangle is already in the list before the attempt. A size of 1 afterwards shows that the
  // failed bevel removed what it had added and nothing that was there before.
  TTriangleList t{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  std::string reason;
  EXPECT_FALSE(TryAddBeveledExtrude(region, s, t, reason, warning));
  EXPECT_EQ(t.size(), 1u);
  EXPECT_FALSE(reason.empty());
  const TTriangleList solid = extrude(region, s);
  EXPECT_EQ(solid, extrude(region, settingsOfHeight(2.5)));
  EXPECT_TRUE(IsClosedSolid(solid));
}

TEST(SolidExtrusion, DegenerateTrianglesAreSkippedOnlyWhenAsked)
{
  // The default settings have skipping switched on, and the first call depends on that.
  TExtrudeSettings s = TExtrudeSettings::Init();
  TTriangleList t;
  const TVec3 a{0, 0, 0}, b{1, 0, 0}, c{0.5, 2e-9, 0};
  AddTriangleChecked(a, b, c, t, s);
  EXPECT_TRUE(t.empty()) << "area 1e-9 is below 1e-8";
  s.SkipDegenerate = false;
  AddTriangleChecked(a, b, c, t, s);
  EXPECT_EQ(t.size(), 1u);
}

TEST(OpenShapeWarning, ShownOncePerShowing)
{
  int shown = 0;
  std::string text;
  OpenShapeWarning warning;
  warning.setText("Some shapes are not closed.");
  warning.setHook([&](const std::string& t) {
    ++shown;
    text = t;
  });
  // An outline with a hole of its own shape encloses nothing.
  const TPolyRegion flat = MakePolyRegion({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  // The flag that mutes repeated warnings lives in the warning object, so the same one is passed
  // to all calls. Two failing extrusions show the text once, and reset() allows it to appear
  // again.
  TTriangleList t;
  AddRegionExtrude(flat, settingsOfHeight(2.5), t, warning);
  AddRegionExtrude(flat, settingsOfHeight(2.5), t, warning);
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(text, "Some shapes are not closed.");
  warning.reset();
  AddRegionExtrude(flat, settingsOfHeight(2.5), t, warning);
  EXPECT_EQ(shown, 2);
}

TEST(LoftRings, RingsOfDifferentCountsKeepEveryPointAndClose)
{
  // A square below an octagon: each band triangle uses points of the two rings as they are.
  const TPolygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const TPolygon octagon{{2, 1}, {8, 1}, {9, 2}, {9, 8}, {8, 9}, {2, 9}, {1, 8}, {1, 2}};
  const TExtrudeSettings s = settingsOfHeight(1.0);
  TTriangleList t;
  ASSERT_TRUE(AddCapAtHeight({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, TCapFacing::Down, 0.0, t, s));
  ASSERT_TRUE(
      AddCapAtHeight({{{2, 1}, {8, 1}, {9, 2}, {9, 8}, {8, 9}, {2, 9}, {1, 8}, {1, 2}}}, TCapFacing::Up, 1.0, t, s));
  const size_t capTriangles = t.size();
  LoftRings(square, octagon, s, 0.0, 1.0, false, t);
  // Every edge of either ring is the base of one triangle: 4 + 8 = 12.
  EXPECT_EQ(t.size() - capTriangles, 12u);
  std::set<std::pair<double, double>> below, above;
  for (size_t i = capTriangles; i < t.size(); ++i)
    for (const TVec3& v : {t[i].A, t[i].B, t[i].C}) (v.Z == 0.0 ? below : above).insert({v.X, v.Y});
  // The sets hold distinct corners. Exactly 4 below and 8 above mean that no point was dropped and
  // none was invented, which is also what lets the band close against the two caps.
  EXPECT_EQ(below.size(), 4u);
  EXPECT_EQ(above.size(), 8u);
  EXPECT_TRUE(IsClosedSolid(t));
}

TEST(LoftRegions, HoleBandsFaceIntoTheHole)
{
  TBevelStackItem lower, upper;
  lower.Region.Outer = upper.Region.Outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  lower.Region.Holes = upper.Region.Holes = {{{3, 3}, {3, 7}, {7, 7}, {7, 3}}}; // clockwise
  upper.Z = 1.0;
  TTriangleList t;
  LoftRegions(lower, upper, settingsOfHeight(1.0), 0.0, 1.0, t);
  ASSERT_EQ(t.size(), 16u);
  // The outer band comes first with eight triangles, so the hole's walls start at index 8. Their
  // normals must point towards (5, 5), away from the material.
  for (size_t i = 8; i < 16; ++i) {
    const TVec3 n = normalOf(t[i]);
    const double mx = (t[i].A.X + t[i].B.X + t[i].C.X) / 3 - 5, my = (t[i].A.Y + t[i].B.Y + t[i].C.Y) / 3 - 5;
    EXPECT_LT(n.X * mx + n.Y * my, 0.0) << "hole wall " << i;
  }
}

TEST(SolidExtrusion, PlateWithManyHolesIsCutForTheTriangulatorAndStaysClosed)
{
  std::string path = roundedRectPath(0, 0, 60, 40, 5);
  // Eight columns and three rows, with radii of 0.8, 0.9 and 1.0. Centres are at least 6.8 apart
  // and the last column is at x 53.6, so no hole touches another or the edge.
  for (int i = 0; i < 24; ++i) path += circlePath(6 + (i % 8) * 6.8, 8 + (i / 8) * 12, 0.8 + 0.1 * (i % 3));
  const TPolyRegion region = regionOf(path);
  ASSERT_EQ(region.Holes.size(), 24u);
  const TTriangleList t = extrude(region, settingsOfHeight(3.0));
  EXPECT_TRUE(IsClosedSolid(t));
  // The expected volume uses the area of the region's own polygons instead of the circle formula,
  // so flattening the curves to points does not count as an error.
  EXPECT_NEAR(SignedVolume(t), 3.0 * regionArea(region), 1e-3);
  EXPECT_TRUE(AdmeshAccepts(t, "plate"));
}

} // namespace
