// Path data through the DXF R14 writer: one LINE per line-to, one SPLINE per cubic piece, a
// closing LINE only when the path has not come back to its start, every y negated.
#include "io/DXFR14Writer.h"
#include "io/DxfTestText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace skivora::test::dxf;

TEST(DXFR14Writer, PathDataGivesOneEntityPerSegment)
{
  struct Case {
    const char* path;
    Lines entities;
    Lines x1; // the "10" values: start x of each LINE, control points of each SPLINE
  };
  const Case cases[] = {
      {"M0,0 L10,0 L10,10 Z", {"LINE", "LINE", "LINE"}, {"0", "10", "10"}},
      {"M0,0 L10,0 L0,0 Z", {"LINE", "LINE"}, {"0", "10"}},
      {"M0,0 L10,0 M20,0 L30,0 Z", {"LINE", "LINE", "LINE"}, {"0", "20", "30"}},
      {"M1,1 C2,2 3,3 4,1 Z", {"SPLINE", "LINE"}, {"1", "2", "3", "4", "4"}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TDXFR14Writer w;
    w.AddPathData(TPathData(c.path), "9", 256, TStrokeDash::Solid);
    const Groups g = entityGroups(w);
    Lines names;
    for (const auto& [code, value] : g)
      if (code == "0") names.push_back(value);
    EXPECT_EQ(names, c.entities);
    EXPECT_EQ(valuesOf(g, "10"), c.x1);
    EXPECT_THAT(w.layers(), ::testing::ElementsAre("0", "9"));
  }

  // The closing line of the square runs from (10, -10) back to (0, 0) in the file.
  TDXFR14Writer w;
  w.AddPathData(TPathData("M0,0 L10,0 L10,10 Z"), "1", 256);
  const Groups g = entityGroups(w);
  EXPECT_EQ(valuesOf(g, "20"), (Lines{"0", "0", "-10"}));
  EXPECT_EQ(valuesOf(g, "11"), (Lines{"10", "10", "0"}));
  EXPECT_EQ(valuesOf(g, "21"), (Lines{"0", "-10", "0"}));
}

} // namespace
