// A jig with a blind pocket and engraved text, built and saved as the STL dialog does, is one
// closed, consistently oriented solid wherever the text lies: over the row of stitching holes,
// over one hole, over the finger hole, across the pocket's edge, or away from them all, also
// where texts overlap or touch at a corner; marked into the pocket floor or into the underside,
// with or without the text bodies of two colours. admesh reads the saved file as one part and
// mends nothing.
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

// The piece is 60 x 40 with stitching holes 1.6 wide at (8 + 5i, 4), i = 0..9, and the 8 mm
// finger hole at its centre (30, 20).
struct Placement {
  const char* name;
  std::string text;
};

const Placement kPlacements[] = {
    {"away", letterOPath(15, 28, 10)},
    {"hole-row", rectPath(5, 2.5, 50, 3)},
    {"hole-row-letters", letterOPath(13, 4, 6) + letterOPath(28, 4.5, 7) + rectPath(34, 3, 12, 2)},
    {"one-hole", rectPath(6.5, 2.5, 3, 3)},
    {"half-a-hole", rectPath(8, 2, 4, 4)},
    {"finger-hole", letterOPath(30, 20, 12)},
    {"finger-hole-bar", rectPath(20, 18, 20, 4)},
    {"finger-hole-inside-o", letterOPath(30, 20, 24)},
    {"pocket-edge", rectPath(50, 30, 9.9, 4) + rectPath(2, 36, 20, 3.9)},
    {"holes-and-finger-hole", rectPath(10, 3, 24, 19)},
    {"overlapping-texts-over-holes", letterOPath(20, 5, 9) + rectPath(12, 3, 16, 2.5)},
    {"texts-touching-at-a-corner", rectPath(20, 18, 4, 4) + rectPath(24, 22, 4, 4) + rectPath(10, 2, 3, 2)},
};

struct Side {
  const char* name;
  TSTLEngraveSide side;
};

TEST(StlJigEngraving, EveryTextPlacementSavesOneClosedSolid)
{
  const auto folder = makeScratchFolder("stl-jig-engraving");
  for (const Placement& p : kPlacements)
    for (const Side s : {Side{"top", TSTLEngraveSide::Top}, Side{"bottom", TSTLEngraveSide::Bottom}})
      for (bool bodies : {false, true}) {
        const std::string name = std::string(p.name) + "-" + s.name + (bodies ? "-bodies" : "");
        SCOPED_TRACE(name);
        const PrickedPiece d(p.text);
        StlExportSession session(d.selection(), {}, TUnitMode::umMM);
        TSTLExportOptions o;
        o.TemplateMode = true;
        o.PocketDepth = 3.0;
        o.EngraveSide = s.side;
        o.EngraveDepth = 0.6;
        o.MultiColorPrint = bodies;
        const TSTLRebuildResult r = session.rebuild(o);
        ASSERT_EQ(r.State, TSTLRebuildState::Built) << r.Message;
        if (bodies) {
          ASSERT_GT(session.textTriangleCount(), 0u) << "the text is engraved";
        }
        const auto file = folder / (name + ".stl");
        const TSTLSaveResult saved = session.saveJig(file, o);
        ASSERT_TRUE(saved.ok()) << saved.Error;
        EXPECT_TRUE(AdmeshAcceptsFile(file));
        EXPECT_TRUE(IsClosedSolid(ReadBinarySTLFile(file)));
        if (bodies) {
          EXPECT_TRUE(IsClosedSolid(ReadBinarySTLFile(STLTextFileName(file))));
        }
      }
}

} // namespace
