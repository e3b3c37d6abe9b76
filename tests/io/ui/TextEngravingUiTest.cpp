// Engraving real glyph outlines from the font engine, as the export dialog gets them from a text
// shape: the letter O on the top and on the (mirrored) bottom face is a pocket round an island,
// and a whole word, on a filleted piece and as separate text bodies, gives closed solids that
// admesh reads without complaint; so does a jig with three overlapping words in three fonts, one
// of them turned by 20 degrees, over its stitching holes.
#include "geometry/SKPath.h"
#include "geometry/TextPath.h"
#include "io/MeshCheck.h"
#include "io/StlExportSession.h"
#include "io/StlPrickedPiece.h"
#include "io/StlTestShapes.h"
#include "io/TextEngraving.h"
#include "platform/ui/QtTextOutlineProvider.h"

#include <gtest/gtest.h>

namespace {

using namespace skivora;
using namespace skivora::test;

// The outline of the text as path text, as a text shape holds it.
std::string glyphPath(const std::string& text, TPointF start, float size, const std::string& font = "DejaVu Sans",
                      float rotation = 0.0f)
{
  const QtTextOutlineProvider fonts;
  TSK_Path shape(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  drawTextPath(shape, fonts, text, start, size, rotation, font, 0.0f, 1.0f);
  return shape.Data().Data();
}

std::vector<TPolyRegion> glyphRegions(const std::string& text, TPointF start, float size)
{
  return regionsOf(glyphPath(text, start, size));
}

std::vector<TPolyRegion> mirrored(const std::vector<TPolyRegion>& regions, const TPolyRegion& piece)
{
  const TRectF b = PolygonBounds(piece.Outer);
  std::vector<TPolyRegion> out;
  for (const TPolyRegion& r : regions) out.push_back(MirrorRegionX(r, (b.Left + b.Right) / 2.0));
  return out;
}

TEST(GlyphEngraving, LetterOIsAPocketRoundAnIsland)
{
  const std::vector<TPolyRegion> o = glyphRegions("O", {8.0f, 10.0f}, 10.0f);
  ASSERT_EQ(o.size(), 1u);
  ASSERT_EQ(o[0].Holes.size(), 1u) << "the counter is a hole of the letter";
  const TPolyRegion piece = regionOf(rectPath(0, 0, 30, 20));
  const TExtrudeSettings s = settingsOfHeight(2.5);
  for (bool onBottom : {false, true}) {
    SCOPED_TRACE(onBottom ? "bottom" : "top");
    OpenShapeWarning warning;
    TTriangleList t;
    AddEngravedExtrude(piece, onBottom ? mirrored(o, piece) : o, onBottom, t, s, 0.5, warning);
    const double faceZ = onBottom ? 2.5 : 0.0, floorZ = onBottom ? 2.0 : 0.5;
    // The pocket is the letter as a mark on the 0.01 mm grid (EngravingMarks), so its area is
    // the letter's within about its outline's length times a part of that grid.
    const double floor = capArea(t, floorZ, onBottom);
    EXPECT_NEAR(floor, regionArea(o[0]), 0.02);
    EXPECT_NEAR(capArea(t, faceZ, onBottom), 600.0 - floor, 1e-3);
    EXPECT_NEAR(SignedVolume(t), 2.5 * 600 - 0.5 * floor, 1e-3);
    EXPECT_TRUE(IsClosedSolid(t));
    EXPECT_TRUE(AdmeshAccepts(t, onBottom ? "glyph-o-bottom" : "glyph-o-top"));
  }
}

TEST(GlyphEngraving, WordOnAFilletedPieceAndItsBodies)
{
  const std::vector<TPolyRegion> word = glyphRegions("Pocketbook", {6.0f, 15.0f}, 9.0f);
  ASSERT_GE(word.size(), 10u);
  const TPolyRegion piece = regionOf(roundedRectPath(0, 0, 60, 30, 5));
  TExtrudeSettings s = settingsOfHeight(3.0);
  s.TopFillet = 1.0;
  s.BottomChamfer = 0.5;
  s.SkipDegenerate = false;
  for (bool onBottom : {false, true}) {
    SCOPED_TRACE(onBottom ? "bottom" : "top");
    const std::vector<TPolyRegion> text = onBottom ? mirrored(word, piece) : word;
    OpenShapeWarning warning;
    TTriangleList t, bodies;
    AddEngravedExtrude(piece, text, onBottom, t, s, 0.6, warning);
    AddTextBodies(piece, text, onBottom, bodies, s, 0.6, warning);
    EXPECT_FALSE(warning.shown());
    EXPECT_TRUE(IsClosedSolid(t));
    EXPECT_TRUE(AdmeshAccepts(t, "word"));
    EXPECT_TRUE(IsClosedSolid(bodies));
    TTriangleList both = t;
    both.insert(both.end(), bodies.begin(), bodies.end());
    OpenShapeWarning plainWarning;
    TTriangleList plain;
    AddRegionExtrude(piece, s, plain, plainWarning);
    EXPECT_NEAR(SignedVolume(both), SignedVolume(plain), 1e-3) << "the bodies fill the pockets";
  }
}

TEST(GlyphEngraving, JigWithThreeOverlappingWordsInThreeFonts)
{
  // Over the row of stitching holes at y = 4 of the 60 x 40 piece.
  const std::string words = glyphPath("Saddle", {6.0f, 8.0f}, 8.0f, "DejaVu Sans") +
                            glyphPath("Saddle", {8.0f, 9.0f}, 9.0f, "DejaVu Serif", 20.0f) +
                            glyphPath("Saddle", {7.0f, 7.0f}, 7.0f, "DejaVu Sans Mono");
  const PrickedPiece piece(words);
  const auto folder = makeScratchFolder("glyph-jig");
  for (const TSTLEngraveSide side : {TSTLEngraveSide::Top, TSTLEngraveSide::Bottom}) {
    const std::string name = side == TSTLEngraveSide::Top ? "top" : "bottom";
    SCOPED_TRACE(name);
    StlExportSession session(piece.selection(), {}, TUnitMode::umMM);
    TSTLExportOptions o;
    o.TemplateMode = true;
    o.PocketDepth = 3.0;
    o.EngraveSide = side;
    o.EngraveDepth = 0.6;
    o.MultiColorPrint = true;
    const TSTLRebuildResult r = session.rebuild(o);
    ASSERT_EQ(r.State, TSTLRebuildState::Built) << r.Message;
    ASSERT_GT(session.textTriangleCount(), 0u);
    const auto file = folder / (name + ".stl");
    ASSERT_TRUE(session.saveJig(file, o).ok());
    EXPECT_TRUE(AdmeshAcceptsFile(file));
    EXPECT_TRUE(IsClosedSolid(ReadBinarySTLFile(file)));
    EXPECT_TRUE(IsClosedSolid(ReadBinarySTLFile(STLTextFileName(file))));
  }
}

} // namespace
