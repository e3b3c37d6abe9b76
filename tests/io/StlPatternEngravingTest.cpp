// A pattern piece with stitching holes and engraved text, built and saved as the STL dialog does,
// is one closed, consistently oriented solid wherever the text lies: over the row of holes, over
// one hole, across the piece's edge, turned over the holes, over holes pricked so close that they
// run together, or where texts overlap; flat, chamfered or filleted, on the top or the bottom
// face, with or without the text bodies of two colours. admesh reads the saved file as one part
// and mends nothing, and every edge is used once in each direction.
#include "io/MeshCheck.h"
#include "io/StlExportSession.h"
#include "io/StlPrickedPiece.h"
#include "io/StlTestShapes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace skivora;
using namespace skivora::test;

// The piece is 60 x 40 with stitching holes 1.6 wide at (8 + pitch * i, 4).
struct Placement {
  const char* name;
  std::string text;
  double pitch = 5.0;
  int holes = 10;
};

const Placement kPlacements[] = {
    {"hole-row", rectPath(5, 2.5, 50, 3)},
    {"one-hole", rectPath(6.5, 2.5, 3, 3)},
    {"crossing-the-edge", letterOPath(55, 20, 40)},
    {"turned-over-holes", rotatedRectPath(20, 4, 24, 3, 20) + rotatedRectPath(40, 5, 12, 4, -35)},
    {"half-millimetre-pitch", rectPath(5, 2.5, 50, 3), 0.5, 90},
    {"overlapping-texts",
     letterOPath(20, 5, 9) + rectPath(12, 3, 16, 2.5) + letterOPath(40, 20, 12) + letterOPath(44, 22, 10)},
    {"one-millimetre-texts", letterOPath(30, 20, 1) + letterOPath(30.3, 20.2, 1) + letterOPath(13, 4, 1)},
};

struct Edge {
  const char* name;
  int mode;
  double size;
};

const Edge kEdges[] = {{"flat", 1, 0.0}, {"chamfer", 1, 0.5}, {"fillet", 2, 0.5}};

struct Side {
  const char* name;
  TSTLEngraveSide side;
};

// Each case is built with the text bodies of two colours: the body file is then the very file
// saved without them, so one build checks the piece alone and the piece with its text bodies.
TEST(StlPatternEngraving, EveryTextPlacementSavesOneClosedSolid)
{
  const auto folder = makeScratchFolder("stl-pattern-engraving");
  for (const Placement& p : kPlacements) {
    const PrickedPiece d(p.text, p.pitch, p.holes);
    for (const Edge& e : kEdges)
      for (const Side s : {Side{"top", TSTLEngraveSide::Top}, Side{"bottom", TSTLEngraveSide::Bottom}}) {
        const std::string name = std::string(p.name) + "-" + e.name + "-" + s.name;
        SCOPED_TRACE(name);
        StlExportSession session(d.selection(), {}, TUnitMode::umMM);
        TSTLExportOptions o;
        o.EdgeTopMode = o.EdgeBottomMode = e.mode;
        o.EdgeTopSize = o.EdgeBottomSize = e.size;
        o.EngraveSide = s.side;
        o.MultiColorPrint = true;
        const TSTLRebuildResult r = session.rebuild(o);
        ASSERT_EQ(r.State, TSTLRebuildState::Built) << r.Message;
        EXPECT_EQ(r.SkippedRegions, 0);
        ASSERT_GT(session.textTriangleCount(), 0u) << "the text is engraved";
        const auto file = folder / (name + ".stl");
        const TSTLSaveResult saved = session.savePattern(file, o);
        ASSERT_TRUE(saved.ok()) << saved.Error;
        EXPECT_TRUE(AdmeshAcceptsFile(file));
        EXPECT_TRUE(IsClosedSolid(ReadBinarySTLFile(file)));
        EXPECT_TRUE(IsClosedSolid(ReadBinarySTLFile(STLTextFileName(file))));
      }
  }
}

} // namespace
