// Text engraving: depth 0 is the plain extrusion, the depth stops at 95 % of the height, the
// letter O engraved on the top and on the bottom face (face open between outline and counter,
// floor under the same ring, the counter an island whose walls face into the pocket), the
// engraved face on a chamfered piece, text reaching past its piece kept inside it, text drawn
// either way round, the two-colour text bodies that fill the pockets, and the mirror and shift
// helpers.
#include "io/TextEngraving.h"

#include "io/MeshCheck.h"
#include "io/StlTestShapes.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace skivora;
using namespace skivora::test;

struct Engraved {
  TTriangleList triangles;
  TPolyRegion piece;
  std::vector<TPolyRegion> texts;
};

Engraved engrave(const std::string& piecePath, const std::string& textPath, bool onBottom,
                 const TExtrudeSettings& settings, double depth)
{
  Engraved e{{}, regionOf(piecePath), regionsOf(textPath)};
  OpenShapeWarning warning;
  AddEngravedExtrude(e.piece, e.texts, onBottom, e.triangles, settings, depth, warning);
  EXPECT_FALSE(warning.shown());
  return e;
}

double minZ(const TTriangleList& t)
{
  double z = 1e300;
  for (const TTriangle3D& tri : t) z = std::min({z, tri.A.Z, tri.B.Z, tri.C.Z});
  return z;
}

// Text rings are rounded to the 1e-6 mm grid of the solid: areas differ from the drawn ones by
// about the outline's length times that.
constexpr double kAreaTolerance = 1e-4;
// Text becomes marks on the 0.01 mm grid, opened by 0.03 mm (EngravingMarks): a pocket's area
// differs from the drawn text's by about the outline's length times a part of that grid, and each
// square corner of a mark is rounded off by about 0.0003 mm².
constexpr double kMarkAreaTolerance = 0.02;
constexpr double kCornerLoss = 0.0003;

// The letter O of size 8 at (10, 10) in a 20 × 20 piece: outline area π·2.8·4 less the counter π·1.6·2.8.
const std::string kPiece = rectPath(0, 0, 20, 20);
const std::string kLetterO = letterOPath(10, 10, 8);

TEST(TextEngraving, DepthZeroIsThePlainExtrusion)
{
  const TExtrudeSettings s = settingsOfHeight(2.5);
  OpenShapeWarning warning;
  TTriangleList plain;
  AddRegionExtrude(regionOf(kPiece), s, plain, warning);
  EXPECT_EQ(engrave(kPiece, kLetterO, false, s, 0.0).triangles, plain);
  EXPECT_EQ(engrave(kPiece, "", false, s, 0.5).triangles, plain) << "no text";
}

TEST(TextEngraving, DepthStopsAtNinetyFivePercentOfTheHeight)
{
  EXPECT_DOUBLE_EQ(EngravingDepth(settingsOfHeight(2.5), 3.0), 2.375);
  EXPECT_DOUBLE_EQ(EngravingDepth(settingsOfHeight(2.5), 1.0), 1.0);
  const Engraved e = engrave(kPiece, kLetterO, false, settingsOfHeight(2.5), 3.0);
  const auto ring = regionOf(kLetterO);
  EXPECT_NEAR(capArea(e.triangles, 2.375, false), regionArea(ring), kMarkAreaTolerance) << "the floor at 2.375";
  EXPECT_TRUE(IsClosedSolid(e.triangles));
}

TEST(TextEngraving, LetterOOnTheTopFace)
{
  const TExtrudeSettings s = settingsOfHeight(2.5);
  const Engraved e = engrave(kPiece, kLetterO, false, s, 0.5);
  const TPolyRegion o = regionOf(kLetterO);
  ASSERT_EQ(o.Holes.size(), 1u);
  EXPECT_NEAR(capArea(e.triangles, 0.0, false), 400.0 - regionArea(o), kMarkAreaTolerance)
      << "the face at z 0 is open between the outline and the counter";
  const double floor = capArea(e.triangles, 0.5, false);
  EXPECT_NEAR(floor, regionArea(o), kMarkAreaTolerance) << "the floor covers that ring";
  EXPECT_NEAR(capArea(e.triangles, 0.0, false) + floor, 400.0, kAreaTolerance) << "exactly";
  EXPECT_NEAR(capArea(e.triangles, 2.5, true), 400.0, 1e-6);
  // The counter stands as an island: its walls between z 0 and 0.5 face away from its middle.
  const TRectF counter = PolygonBounds(o.Holes[0]);
  int islandWalls = 0;
  for (const TTriangle3D& t : e.triangles) {
    const TVec3 n = normalOf(t);
    if (std::fabs(n.Z) > 1e-9 || std::max({t.A.Z, t.B.Z, t.C.Z}) > 0.5) continue;
    const double mx = (t.A.X + t.B.X + t.C.X) / 3, my = (t.A.Y + t.B.Y + t.C.Y) / 3;
    if (!counter.contains({float(mx), float(my)})) continue;
    ++islandWalls;
    EXPECT_GT(n.X * (mx - 10) + n.Y * (my - 10), 0.0) << "island wall faces into the pocket";
  }
  EXPECT_GT(islandWalls, 100);
  EXPECT_NEAR(SignedVolume(e.triangles), 2.5 * 400.0 - 0.5 * floor, kAreaTolerance);
  EXPECT_TRUE(IsClosedSolid(e.triangles));
  EXPECT_TRUE(AdmeshAccepts(e.triangles, "o-top"));
}

TEST(TextEngraving, LetterOOnTheBottomFace)
{
  const Engraved e = engrave(kPiece, kLetterO, true, settingsOfHeight(2.5), 0.5);
  const TPolyRegion o = regionOf(kLetterO);
  EXPECT_NEAR(capArea(e.triangles, 2.5, true), 400.0 - regionArea(o), kMarkAreaTolerance)
      << "the face at z = Height, up";
  EXPECT_NEAR(capArea(e.triangles, 2.0, true), regionArea(o), kMarkAreaTolerance) << "the floor at Height − depth, up";
  EXPECT_NEAR(capArea(e.triangles, 2.5, true) + capArea(e.triangles, 2.0, true), 400.0, kAreaTolerance);
  EXPECT_NEAR(capArea(e.triangles, 0.0, false), 400.0, 1e-6);
  EXPECT_TRUE(IsClosedSolid(e.triangles));
  EXPECT_TRUE(AdmeshAccepts(e.triangles, "o-bottom"));
}

TEST(TextEngraving, ChamferedPieceEngravesItsInsetFace)
{
  TExtrudeSettings s = settingsOfHeight(2.5);
  s.TopChamfer = 0.5;
  const Engraved e = engrave(kPiece, kLetterO, false, s, 0.5);
  const TPolyRegion o = regionOf(kLetterO);
  EXPECT_NEAR(capArea(e.triangles, 0.0, false), 19.0 * 19.0 - regionArea(o), kMarkAreaTolerance);
  EXPECT_NEAR(capArea(e.triangles, 0.5, false), regionArea(o), kMarkAreaTolerance);
  EXPECT_NEAR(capArea(e.triangles, 0.0, false) + capArea(e.triangles, 0.5, false), 19.0 * 19.0, kAreaTolerance);
  EXPECT_TRUE(IsClosedSolid(e.triangles));
  EXPECT_TRUE(AdmeshAccepts(e.triangles, "o-chamfer"));
}

TEST(TextEngraving, TextReachingPastThePieceIsClippedToIt)
{
  // A bar of text runs out over the right edge: the pocket stops kTextRimMargin short of the side
  // wall and no point of the solid lies outside the piece.
  const std::string bar = rectPath(12, 15, 15, 3);
  for (bool onBottom : {false, true}) {
    SCOPED_TRACE(onBottom ? "bottom" : "top");
    const Engraved e = engrave(kPiece, bar + kLetterO, onBottom, settingsOfHeight(2.5), 0.5);
    ASSERT_EQ(e.texts.size(), 2u);
    for (const TTriangle3D& t : e.triangles)
      for (const TVec3& v : {t.A, t.B, t.C}) ASSERT_TRUE(v.X >= 0 && v.X <= 20 && v.Y >= 0 && v.Y <= 20);
    // The bar stops kTextRimMargin short of the side wall, its two corners there rounded off.
    const double pocket = regionArea(regionOf(kLetterO)) + (8.0 - kTextRimMargin) * 3.0 - 2 * kCornerLoss;
    EXPECT_NEAR(capArea(e.triangles, onBottom ? 2.0 : 0.5, onBottom), pocket, kMarkAreaTolerance) << "the floor";
    EXPECT_TRUE(IsClosedSolid(e.triangles));
    EXPECT_TRUE(AdmeshAccepts(e.triangles, "past-edge"));
    OpenShapeWarning warning;
    TTriangleList bodies;
    AddTextBodies(e.piece, e.texts, onBottom, bodies, settingsOfHeight(2.5), 0.5, warning);
    for (const TTriangle3D& t : bodies)
      for (const TVec3& v : {t.A, t.B, t.C}) ASSERT_LE(v.X, 20.0) << "the text bodies are clipped as well";
    EXPECT_TRUE(IsClosedSolid(bodies));
    EXPECT_NEAR(SignedVolume(bodies), 0.5 * capArea(e.triangles, onBottom ? 2.0 : 0.5, onBottom), kAreaTolerance);
  }
  TExtrudeSettings chamfer = settingsOfHeight(2.5);
  chamfer.TopChamfer = 0.5;
  chamfer.BottomFillet = 0.5;
  const Engraved e = engrave(kPiece, bar, false, chamfer, 0.5);
  EXPECT_TRUE(IsClosedSolid(e.triangles));
  EXPECT_NEAR(capArea(e.triangles, 0.5, false), (19.5 - kTextRimMargin - 12) * 3 - 4 * kCornerLoss, 1e-4)
      << "a bevelled piece keeps a rim round the pocket";
}

TEST(TextEngraving, TextDrawnEitherWayGetsTheSamePocket)
{
  const std::string both = rectPath(3, 3, 4, 6, true) + rectPath(12, 3, 4, 6, false);
  const Engraved e = engrave(kPiece, both, false, settingsOfHeight(2.5), 0.5);
  EXPECT_TRUE(IsClosedSolid(e.triangles));
  EXPECT_NEAR(SignedVolume(e.triangles), 2.5 * 400 - 0.5 * (48 - 8 * kCornerLoss), 1e-4);
}

TEST(TextEngraving, TextBodiesFillThePockets)
{
  for (bool onBottom : {false, true}) {
    SCOPED_TRACE(onBottom ? "bottom" : "top");
    const TExtrudeSettings s = settingsOfHeight(2.5);
    const Engraved e = engrave(kPiece, kLetterO, onBottom, s, 0.5);
    OpenShapeWarning warning;
    TTriangleList bodies;
    AddTextBodies(e.piece, e.texts, onBottom, bodies, s, 0.5, warning);
    EXPECT_TRUE(IsClosedSolid(bodies));
    EXPECT_TRUE(AdmeshAccepts(bodies, "bodies"));
    EXPECT_NEAR(SignedVolume(bodies), 0.5 * regionArea(regionOf(kLetterO)), kMarkAreaTolerance);
    EXPECT_NEAR(SignedVolume(bodies), 0.5 * capArea(e.triangles, onBottom ? 2.0 : 0.5, onBottom), kAreaTolerance)
        << "a body fills its pocket";
    EXPECT_DOUBLE_EQ(minZ(bodies), onBottom ? 2.0 : 0.0);
    // Body and piece together are the whole slab: every pocket face is matched by a body face.
    TTriangleList both = e.triangles;
    both.insert(both.end(), bodies.begin(), bodies.end());
    EXPECT_NEAR(SignedVolume(both), 2.5 * 400, 1e-6);
  }
}

TEST(TextEngraving, TextBodiesStopAtTheCappedDepth)
{
  OpenShapeWarning warning;
  TTriangleList bodies;
  AddTextBodies(regionOf(kPiece), regionsOf(kLetterO), true, bodies, settingsOfHeight(2.5), 4.0, warning);
  EXPECT_NEAR(minZ(bodies), 2.5 - 2.375, 1e-12) << "the body of a too deep text stays inside its pocket";
}

TEST(TextEngraving, MirrorAndShift)
{
  const TPolyRegion r = MakePolyRegion({{1, 0}, {3, 0}, {3, 2}}, {{{2, 0.5f}, {2.5f, 0.5f}, {2.5f, 1}}});
  const TPolyRegion m = MirrorRegionX(r, 5);
  EXPECT_EQ(m.Outer, TPolygon({{7, 2}, {7, 0}, {9, 0}}));
  EXPECT_GT(SignedArea2D(m.Outer) * SignedArea2D(r.Outer), 0.0) << "orientation kept";
  EXPECT_GT(SignedArea2D(m.Holes[0]) * SignedArea2D(r.Holes[0]), 0.0);
  TTriangleList t{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}};
  ShiftTrianglesZ(t, 1, 2.0);
  EXPECT_EQ(t[0].A.Z, 0.0);
  EXPECT_EQ(t[1].A.Z, 3.0);
  EXPECT_EQ(t[1].C.Z, 3.0);
}

TEST(TextEngraving, WallStripFacesOutOrIntoTheRing)
{
  TTriangleList t;
  const TExtrudeSettings s = settingsOfHeight(1);
  AddWallStrip({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false, 0, 1, t, s);
  AddWallStrip({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, 0, 1, t, s);
  ASSERT_EQ(t.size(), 16u);
  EXPECT_EQ(normalOf(t[0]).Y, -1.0) << "first edge runs along y = 0: outwards is −y";
  EXPECT_EQ(normalOf(t[8]).Y, 1.0) << "with the hole flag it faces into the ring";
}

} // namespace
