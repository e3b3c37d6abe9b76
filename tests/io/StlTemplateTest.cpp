// The positioning jig:
//  - the defaults make a through-cut frame 10 mm larger than the piece round a pocket grown by
//    the 0.2 mm gap; a depth of 6 in a jig 5 high is a through-cut too;
//  - a blind pocket leaves a floor with an 8 mm finger hole of 32 segments at the pocket's
//    centroid, and is one closed solid (no floor and rim slabs meeting face to face);
//  - only an outline inside the piece is cut through the floor as its inner contour;
//  - stitch holes and engraved marks on either face keep the solid closed; the marks' bodies
//    for two-colour printing are closed solids that fill the marks.
#include "io/StlTemplate.h"

#include "io/MeshCheck.h"
#include "io/StlTestShapes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using namespace skivora;
using namespace skivora::test;

std::vector<TPolygon> outlinesOf(const std::string& path)
{
  return PathDataToPolygons(TPathData(path), 32, 0.00001f);
}

struct Box {
  double minX = 1e300, minY = 1e300, minZ = 1e300, maxX = -1e300, maxY = -1e300, maxZ = -1e300;
};

Box boxOf(const TTriangleList& t)
{
  Box b;
  for (const TTriangle3D& tri : t)
    for (const TVec3& v : {tri.A, tri.B, tri.C}) {
      b.minX = std::min(b.minX, v.X), b.maxX = std::max(b.maxX, v.X);
      b.minY = std::min(b.minY, v.Y), b.maxY = std::max(b.maxY, v.Y);
      b.minZ = std::min(b.minZ, v.Z), b.maxZ = std::max(b.maxZ, v.Z);
    }
  return b;
}

// The area of a rectangle with corners rounded by r.
double roundedRectArea(double w, double h, double r)
{
  return w * h - (4.0 - std::numbers::pi) * r * r;
}

TEST(StlTemplate, DefaultsMakeAThroughCutFrameRoundTheGrownPiece)
{
  const TTriangleList t =
      BuildJigTemplate(outlinesOf(rectPath(0, 0, 50, 30)), TSTLTemplateSettings::Default(), nullptr);
  ASSERT_FALSE(t.empty());
  const Box b = boxOf(t);
  EXPECT_NEAR(b.maxX - b.minX, 60.0, 0.01);
  EXPECT_NEAR(b.maxY - b.minY, 40.0, 0.01);
  EXPECT_NEAR(b.minZ, 0.0, 1e-9);
  EXPECT_NEAR(b.maxZ, 5.0, 1e-9);
  // The opening: 50.4 × 30.4 with rounded corners of radius 0.2; nothing else is cut.
  const double opening = roundedRectArea(50.4, 30.4, 0.2);
  EXPECT_NEAR(capArea(t, 5.0, true), 60.0 * 40.0 - opening, 0.05);
  EXPECT_NEAR(capArea(t, 0.0, false), 60.0 * 40.0 - opening, 0.05);
  EXPECT_TRUE(IsClosedSolid(t));
  EXPECT_TRUE(AdmeshAccepts(t, "jig-through"));
}

TEST(StlTemplate, PocketDeeperThanTheJigIsAThroughCut)
{
  TSTLTemplateSettings s = TSTLTemplateSettings::Default();
  s.PocketDepth = 6.0;
  const TTriangleList t = BuildJigTemplate(outlinesOf(rectPath(0, 0, 50, 30)), s, nullptr);
  EXPECT_NEAR(capArea(t, 0.0, false), 2400.0 - roundedRectArea(50.4, 30.4, 0.2), 0.05);
  EXPECT_NEAR(capArea(t, 5.0, true), 2400.0 - roundedRectArea(50.4, 30.4, 0.2), 0.05);
}

// The area of a regular n-gon of circumradius r.
double polygonArea(int n, double r)
{
  return 0.5 * n * r * r * std::sin(2.0 * std::numbers::pi / n);
}

TEST(StlTemplate, BlindPocketHasAFloorWithAFingerHoleAndIsOneClosedSolid)
{
  TSTLTemplateSettings s = TSTLTemplateSettings::Default();
  s.PocketDepth = 3.0;
  const TTriangleList t = BuildJigTemplate(outlinesOf(rectPath(0, 0, 50, 30)), s, nullptr);
  const double finger = polygonArea(32, 4.0);
  const double opening = roundedRectArea(50.4, 30.4, 0.2);
  EXPECT_NEAR(capArea(t, 0.0, false), 2400.0 - finger, 0.05) << "underside with the finger hole";
  EXPECT_NEAR(capArea(t, 2.0, true), opening - finger, 0.05) << "pocket floor at z 2";
  EXPECT_NEAR(capArea(t, 5.0, true), 2400.0 - opening, 0.05) << "rim top at z 5";
  EXPECT_NEAR(capArea(t, 2.0, false), 0.0, 1e-9) << "no face of the rim lies on the floor";
  EXPECT_NEAR(SignedVolume(t), 2.0 * (2400.0 - finger) + 3.0 * (2400.0 - opening), 0.5);
  EXPECT_TRUE(IsClosedSolid(t));
  EXPECT_TRUE(AdmeshAccepts(t, "jig-blind"));
}

TEST(StlTemplate, FingerHoleSitsAtTheCentroidOfTheLargestPocketRing)
{
  // A ring-shaped piece kept nested: the pocket has an outer ring and a hole; the finger hole
  // goes to the outer ring's centroid whatever order the rings come in.
  TSTLTemplateSettings s = TSTLTemplateSettings::Default();
  s.PocketDepth = 3.0;
  s.KeepNestedContours = true;
  const TTriangleList t = BuildJigTemplate(outlinesOf(rectPath(30, 0, 10, 10) + rectPath(0, 0, 60, 40)), s, nullptr);
  // The finger hole at (30, 20) lies in the floor under the pocket: the floor's underside lacks it.
  EXPECT_NEAR(capArea(t, 0.0, false), 70.0 * 50.0 - polygonArea(32, 4.0), 0.05);
  EXPECT_TRUE(IsClosedSolid(t));
}

TEST(StlTemplate, RingPieceCutsItsInnerContourThroughTheFloor)
{
  TSTLTemplateSettings s = TSTLTemplateSettings::Default();
  s.PocketDepth = 3.0;
  s.FingerHoleAtCentroid = false;
  const auto outlines = outlinesOf(rectPath(0, 0, 60, 40) + rectPath(20, 10, 20, 20));
  const TTriangleList t = BuildJigTemplate(outlines, s, nullptr);
  EXPECT_NEAR(capArea(t, 0.0, false), 70.0 * 50.0 - 400.0, 0.05);
  EXPECT_NEAR(capArea(t, 2.0, true), roundedRectArea(60.4, 40.4, 0.2) - 400.0, 0.05);
  EXPECT_TRUE(IsClosedSolid(t));
  EXPECT_TRUE(AdmeshAccepts(t, "jig-ring"));
}

TEST(StlTemplate, SmallOutlineOutsideThePieceIsNoInnerContour)
{
  TSTLTemplateSettings s = TSTLTemplateSettings::Default();
  s.PocketDepth = 3.0;
  s.FingerHoleAtCentroid = false;
  // A stray square beside the piece: it is neither pocket nor hole.
  const TTriangleList t = BuildJigTemplate(outlinesOf(rectPath(0, 0, 60, 40) + rectPath(100, 0, 5, 5)), s, nullptr);
  EXPECT_NEAR(capArea(t, 0.0, false), 70.0 * 50.0, 0.05);
  EXPECT_TRUE(IsClosedSolid(t));
}

TEST(StlTemplate, ExplicitRectangleIsCentredOnThePiece)
{
  TSTLTemplateSettings s = TSTLTemplateSettings::Default();
  s.OuterMode = TSTLTemplateOuterMode::omRectExplicit;
  s.OuterWidth = 100.0;
  s.OuterHeight = 100.0;
  const TTriangleList t = BuildJigTemplate(outlinesOf(rectPath(10, 20, 50, 30)), s, nullptr);
  const Box b = boxOf(t);
  EXPECT_NEAR(b.minX, 35.0 - 50.0, 0.01);
  EXPECT_NEAR(b.maxY, 35.0 + 50.0, 0.01);
}

TEST(StlTemplate, ZeroGapMakesThePocketThePieceAndPatternOffsetFollowsIt)
{
  TSTLTemplateSettings s = TSTLTemplateSettings::Default();
  s.PocketGap = 0.0;
  s.OuterMode = TSTLTemplateOuterMode::omPatternOffset;
  const TTriangleList t = BuildJigTemplate(outlinesOf(rectPath(0, 0, 50, 30)), s, nullptr);
  EXPECT_NEAR(capArea(t, 5.0, true), roundedRectArea(60, 40, 5.0) - 1500.0, 0.2);
  EXPECT_TRUE(IsClosedSolid(t));
}

TEST(StlTemplate, FlipForPreviewOpensThePocketAtZero)
{
  TSTLTemplateSettings s = TSTLTemplateSettings::Default();
  s.PocketDepth = 3.0;
  s.FlipZForPreview = true;
  const TTriangleList t = BuildJigTemplate(outlinesOf(rectPath(0, 0, 50, 30)), s, nullptr);
  EXPECT_NEAR(capArea(t, 0.0, false), 2400.0 - roundedRectArea(50.4, 30.4, 0.2), 0.05) << "rim top, now below";
  EXPECT_NEAR(capArea(t, 3.0, false), roundedRectArea(50.4, 30.4, 0.2) - polygonArea(32, 4.0), 0.05);
  EXPECT_TRUE(IsClosedSolid(t));
}

TEST(StlTemplate, StitchHolesAndEngravingOnEitherFaceKeepOneClosedSolid)
{
  const auto piece = outlinesOf(roundedRectPath(0, 0, 80, 50, 6));
  std::vector<TPolygon> holes;
  for (int i = 0; i < 12; ++i) {
    const auto c = outlinesOf(circlePath(8.0 + 5.0 * i, 4.0, 0.8));
    holes.push_back(DropClosingDuplicate(c.front(), 1e-6f));
  }
  for (bool onBottom : {true, false}) {
    SCOPED_TRACE(onBottom ? "underside" : "pocket floor");
    TSTLTemplateSettings s = TSTLTemplateSettings::Default();
    s.PocketDepth = 3.0;
    s.StitchHoles = holes;
    s.EngraveContours = outlinesOf(letterOPath(20, 25, 12) + rectPath(50, 15, 15, 8));
    s.EngraveDepth = 0.6;
    s.EngraveOnBottom = onBottom;
    TTriangleList text;
    const TTriangleList t = BuildJigTemplate(piece, s, &text);
    EXPECT_TRUE(IsClosedSolid(t));
    EXPECT_TRUE(AdmeshAccepts(t, onBottom ? "jig-marks-under" : "jig-marks-floor"));
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(IsClosedSolid(text));
    // The marks' bodies fill the marks: together with the jig they make the plain volume.
    TSTLTemplateSettings p = s;
    p.EngraveContours.clear();
    const TTriangleList plain = BuildJigTemplate(piece, p, nullptr);
    EXPECT_NEAR(SignedVolume(t) + SignedVolume(text), SignedVolume(plain), 1e-3);
    const Box tb = boxOf(text);
    EXPECT_NEAR(tb.minZ, onBottom ? 0.0 : 1.4, 1e-9);
    EXPECT_NEAR(tb.maxZ, onBottom ? 0.6 : 2.0, 1e-9);
  }
}

TEST(StlTemplate, FingerHoleAcrossThePocketEdgeLeavesTheRimOverhanging)
{
  // A narrow piece: the 8 mm finger hole reaches under the rim, which then overhangs it.
  TSTLTemplateSettings s = TSTLTemplateSettings::Default();
  s.PocketDepth = 3.0;
  const TTriangleList t = BuildJigTemplate(outlinesOf(rectPath(0, 0, 60, 4)), s, nullptr);
  EXPECT_GT(capArea(t, 2.0, false), 1.0);
  EXPECT_TRUE(IsClosedSolid(t));
  EXPECT_TRUE(AdmeshAccepts(t, "jig-overhang"));
}

TEST(StlTemplate, NothingToBuildGivesAnEmptyList)
{
  EXPECT_TRUE(BuildJigTemplate({}, TSTLTemplateSettings::Default(), nullptr).empty());
  TSTLTemplateSettings s = TSTLTemplateSettings::Default();
  s.TotalHeight = 0.0;
  EXPECT_TRUE(BuildJigTemplate(outlinesOf(rectPath(0, 0, 5, 5)), s, nullptr).empty());
}

TEST(StlTemplate, HelpersFollowTheirFormulas)
{
  EXPECT_EQ(AreaCentroid({}), (TPointF{0, 0}));
  EXPECT_EQ(AreaCentroid({{3, 4}, {5, 6}}), (TPointF{3, 4}));
  const TPointF c = AreaCentroid(outlinesOf(rectPath(0, 0, 10, 4)).front());
  EXPECT_NEAR(c.x, 5.0, 1e-5);
  EXPECT_NEAR(c.y, 2.0, 1e-5);
  EXPECT_EQ(CirclePathD(3, {0, 0}, 1).size(), 8u);
  EXPECT_EQ(DropSliverPaths({{{0, 0}, {0.05, 0}, {0.05, 0.05}}, {{0, 0}, {1, 0}, {1, 1}}}, 0.01).size(), 1u);
  TTriangleList t{{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}};
  FlipTrianglesZ(t, 5.0);
  EXPECT_EQ(t[0].A.Z, 4.0);
  EXPECT_EQ(t[0].B, (TVec3{0, 1, 4}));
}

} // namespace
