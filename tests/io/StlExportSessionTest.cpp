// The STL export without its dialog:
//  - it works on copies: rebuilding and saving leave the selected shapes as they were;
//  - a piece with a text inside, engraved on the bottom face for two colours, saves as bag.stl
//    and bag_text.stl, both closed solids, the text bodies in pockets of the bottom face;
//  - two colours without engraving is a plain extrusion saved as one file;
//  - open lines give "no closed shapes"; a jig ignores the stitching holes as outlines and cuts
//    them 1.6 mm wide when the diameter box holds less than 0.5;
//  - a file that cannot be written is named in the error, and nothing claims it was written.
#include "io/StlExportSession.h"

#include "io/MeshCheck.h"
#include "io/StlPrickedPiece.h"
#include "io/StlTestShapes.h"
#include "stitching/PrickingIron.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace skivora;
using namespace skivora::test;

double minZ(const TTriangleList& t)
{
  double z = 1e300;
  for (const auto& tri : t) z = std::min({z, tri.A.Z, tri.B.Z, tri.C.Z});
  return z;
}

double maxZ(const TTriangleList& t)
{
  double z = -1e300;
  for (const auto& tri : t) z = std::max({z, tri.A.Z, tri.B.Z, tri.C.Z});
  return z;
}

TEST(StlExportSession, TwoColoursOnTheBottomFaceSaveBagAndBagText)
{
  const PrickedPiece d(letterOPath(20, 24, 12) + rectPath(35, 18, 12, 10));
  StlExportSession session(d.selection(), {}, TUnitMode::umMM);
  TSTLExportOptions o;
  o.EngraveSide = TSTLEngraveSide::Bottom;
  o.MultiColorPrint = true;
  o.EdgeTopMode = 2; // a rounded top edge
  o.EdgeTopSize = 0.8;
  const TSTLRebuildResult r = session.rebuildPattern(o);
  ASSERT_EQ(r.State, TSTLRebuildState::Built) << r.Message;
  EXPECT_EQ(r.SkippedRegions, 0);
  ASSERT_GT(session.textTriangleCount(), 0u);
  EXPECT_TRUE(session.savesTwoFiles(o));
  EXPECT_TRUE(IsClosedSolid(session.bodyTriangles()));
  const TTriangleList text = session.textTriangles();
  EXPECT_TRUE(IsClosedSolid(text));
  EXPECT_NEAR(minZ(text), 2.5 - 0.4, 1e-9) << "the text bodies fill pockets of the bottom face";
  EXPECT_NEAR(maxZ(text), 2.5, 1e-9);

  const auto folder = makeScratchFolder("stl-bag");
  const TSTLSaveResult saved = session.savePattern(folder / "bag.stl", o);
  ASSERT_TRUE(saved.ok()) << saved.Error;
  ASSERT_EQ(saved.Written.size(), 2u);
  EXPECT_EQ(saved.Written[0], folder / "bag.stl");
  EXPECT_EQ(saved.Written[1], folder / "bag_text.stl");
  EXPECT_TRUE(AdmeshAcceptsFile(folder / "bag.stl"));
  EXPECT_TRUE(IsClosedSolid(ReadBinarySTLFile(folder / "bag_text.stl")));
  EXPECT_EQ(MultiColorSavedMessage("Saved 2 STL files (base + text):", saved.Written),
            "Saved 2 STL files (base + text):\r\nbag.stl\r\nbag_text.stl");
  EXPECT_TRUE(d.unchanged()) << "exporting changes nothing in the document";
}

TEST(StlExportSession, TwoColoursWithoutEngravingIsAPlainExtrusionInOneFile)
{
  const PrickedPiece d(letterOPath(20, 24, 12) + rectPath(35, 18, 12, 10));
  StlExportSession session(d.selection(), {}, TUnitMode::umMM);
  TSTLExportOptions o;
  o.EngraveSide = TSTLEngraveSide::None;
  o.MultiColorPrint = true;
  ASSERT_EQ(session.rebuildPattern(o).State, TSTLRebuildState::Built);
  EXPECT_EQ(session.textTriangleCount(), 0u);
  // The piece less its ten holes of radius 0.4, 2.5 thick.
  EXPECT_NEAR(SignedVolume(session.triangles()), 2.5 * (2400.0 - 10 * 3.14159265 * 0.16), 0.05);
  const auto file = makeScratchFolder("stl-plain") / "plain.stl";
  const TSTLSaveResult saved = session.savePattern(file, o);
  ASSERT_EQ(saved.Written.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(STLTextFileName(file)));
  EXPECT_TRUE(AdmeshAcceptsFile(file));
}

TEST(StlExportSession, OpenLinesGiveNoClosedShapesAndNothingToSave)
{
  std::vector<std::unique_ptr<TSK_Path>> lines;
  lines.push_back(makeLine({0, 0}, {10, 0}, 1));
  lines.push_back(makeLine({20, 0}, {30, 5}, 2));
  StlExportSession session({lines[0].get(), lines[1].get()}, {}, TUnitMode::umMM);
  EXPECT_EQ(session.rebuildPattern({}).State, TSTLRebuildState::NoClosedShapes);
  EXPECT_TRUE(session.triangles().empty());
  TSTLExportOptions jig;
  jig.TemplateMode = true;
  EXPECT_EQ(session.rebuild(jig).State, TSTLRebuildState::NoClosedShapes);
}

TEST(StlExportSession, JigCutsStitchHolesAtLeastHalfAMillimetreWide)
{
  struct Case {
    double diameter, cut;
  };
  for (const Case& c : {Case{1.2, 1.2}, Case{0.3, 1.6}}) {
    SCOPED_TRACE(c.diameter);
    const PrickedPiece d(letterOPath(20, 24, 12) + rectPath(35, 18, 12, 10));
    StlExportSession session(d.selection(), {}, TUnitMode::umMM);
    TSTLExportOptions o;
    o.TemplateMode = true;
    o.EngraveSide = TSTLEngraveSide::None;
    o.PocketDepth = 3.0;
    o.FingerAtCentroid = false;
    o.StitchDiameter = c.diameter; // below the box's range while being typed
    ASSERT_EQ(session.rebuild(o).State, TSTLRebuildState::Built);
    // Flipped for the preview: the underside lies at z 5, facing up, less ten 16-gon holes.
    const double hole = 0.5 * 16 * (c.cut / 2) * (c.cut / 2) * std::sin(2 * M_PI / 16);
    EXPECT_NEAR(capArea(session.triangles(), 5.0, true), 70.0 * 50.0 - 10 * hole, 0.3); // points on 0.01 mm
    EXPECT_TRUE(IsClosedSolid(session.triangles()));
  }
}

TEST(StlExportSession, JigWithEngravingAndTextBodiesSavesTwoClosedFiles)
{
  const PrickedPiece d(letterOPath(20, 24, 12) + rectPath(35, 18, 12, 10));
  StlExportSession session(d.selection(), {}, TUnitMode::umMM);
  TSTLExportOptions o;
  o.TemplateMode = true;
  o.PocketDepth = 3.0;
  o.MultiColorPrint = true;
  o.EngraveSide = TSTLEngraveSide::Top;
  ASSERT_EQ(session.rebuild(o).State, TSTLRebuildState::Built);
  ASSERT_GT(session.textTriangleCount(), 0u);
  const auto folder = makeScratchFolder("stl-jig");
  const TSTLSaveResult saved = session.saveJig(folder / "template.stl", o);
  ASSERT_TRUE(saved.ok()) << saved.Error;
  ASSERT_EQ(saved.Written.size(), 2u);
  EXPECT_TRUE(AdmeshAcceptsFile(folder / "template.stl"));
  EXPECT_TRUE(IsClosedSolid(ReadBinarySTLFile(folder / "template.stl")));
  EXPECT_TRUE(IsClosedSolid(ReadBinarySTLFile(folder / "template_text.stl")));
  EXPECT_TRUE(d.unchanged());
}

// Regression: a jig with marks asked for (on the top or bottom face, in one colour or two) and
// the default pocket, as deep as the block, came out without marks and without a word. The
// rebuild says the marks had no floor; a blind pocket holds them and says nothing.
TEST(StlExportSession, JigMarksWithoutAFloorAreSaid)
{
  const PrickedPiece d(letterOPath(20, 24, 12));
  struct Case {
    double pocketDepth;
    TSTLEngraveSide side;
    bool twoColours;
    bool said;
  };
  for (const Case& c : {Case{5.0, TSTLEngraveSide::Top, false, true}, Case{5.0, TSTLEngraveSide::Top, true, true},
                        Case{5.0, TSTLEngraveSide::Bottom, false, true}, Case{5.0, TSTLEngraveSide::None, false, false},
                        Case{3.0, TSTLEngraveSide::Top, false, false}, Case{3.0, TSTLEngraveSide::Top, true, false}}) {
    SCOPED_TRACE(testing::Message() << "pocket " << c.pocketDepth << " side " << int(c.side) << " two colours "
                                    << c.twoColours);
    StlExportSession session(d.selection(), {}, TUnitMode::umMM);
    TSTLExportOptions o;
    o.TemplateMode = true;
    o.PocketDepth = c.pocketDepth;
    o.EngraveSide = c.side;
    o.MultiColorPrint = c.twoColours;
    const TSTLRebuildResult r = session.rebuild(o);
    ASSERT_EQ(r.State, TSTLRebuildState::Built) << r.Message;
    EXPECT_EQ(r.MarksWithoutFloor, c.said);
  }
}

TEST(StlExportSession, FileThatCannotBeWrittenIsNamedInTheError)
{
  const PrickedPiece d(letterOPath(20, 24, 12) + rectPath(35, 18, 12, 10));
  StlExportSession session(d.selection(), {}, TUnitMode::umMM);
  TSTLExportOptions o;
  o.MultiColorPrint = true;
  ASSERT_EQ(session.rebuildPattern(o).State, TSTLRebuildState::Built);
  const auto missing = makeScratchFolder("stl-missing") / "no-such-folder" / "piece.stl";
  const TSTLSaveResult saved = session.savePattern(missing, o);
  EXPECT_FALSE(saved.ok());
  EXPECT_NE(saved.Error.find("piece.stl"), std::string::npos) << saved.Error;
  EXPECT_TRUE(saved.Written.empty());
}

} // namespace

// Closed shapes that enclose no area build nothing: the rebuild says so instead of offering an
// empty model to save, and a save of it writes no file.
TEST(StlExportSession, PiecesWithoutAreaBuildNothingToSave)
{
  struct Case {
    const char* name;
    std::vector<TPointF> sizes; // width and height of ovals about the origin
  };
  const Case cases[] = {
      {"a flat oval", {{20, 0}}},
      {"an oval of no width", {{0, 8}}},
      {"ovals of negative width and height", {{-20, 8}, {20, -8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<TSK_Path>> ovals;
    std::vector<const TSK_Path*> selection;
    for (const TPointF& size : c.sizes) {
      ovals.push_back(std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, int(ovals.size()) + 1));
      ovals.back()->drawEllipsePath({0, 0}, size.x, size.y);
      selection.push_back(ovals.back().get());
    }
    StlExportSession session(selection, {}, TUnitMode::umMM);
    const TSTLRebuildResult r = session.rebuildPattern({});
    EXPECT_EQ(r.State, TSTLRebuildState::NothingBuilt) << r.Message;
    EXPECT_TRUE(session.triangles().empty());
    const auto file = makeScratchFolder("stl-no-area") / "piece.stl";
    EXPECT_TRUE(session.savePattern(file, {}).NoTriangles);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}
