// Every solid the STL engine builds is closed: for each outline (squares with holes drawn either
// way, a circle, a rounded rectangle, a rounded rectangle with stitching holes), each edge
// treatment (none, chamfer or fillet on either or both faces) and each engraving (none, on the
// top face, on the bottom face, and the separate text bodies), every edge is shared by exactly
// two opposite triangles after welding, the volume is positive, and admesh reads the written
// file without finding a disconnected facet or filling a hole.
#include "io/MeshCheck.h"
#include "io/SolidExtrusion.h"
#include "io/StlTestShapes.h"
#include "io/TextEngraving.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace skivora;
using namespace skivora::test;

struct Outline {
  const char* name;
  std::string path;
};

void PrintTo(const Outline& o, std::ostream* os)
{
  *os << o.name;
}

std::string stitchedPlate()
{
  std::string path = roundedRectPath(0, 0, 40, 24, 4);
  for (int i = 0; i < 8; ++i) {
    path += circlePath(5 + i * 4.3, 3, 0.4);
    path += circlePath(5 + i * 4.3, 21, 0.4);
  }
  return path;
}

const Outline kOutlines[] = {
    {"square-hole-ccw-ccw", rectPath(0, 0, 24, 24, true) + rectPath(16, 16, 5, 5, true)},
    {"square-hole-cw-cw", rectPath(0, 0, 24, 24, false) + rectPath(16, 16, 5, 5, false)},
    {"square-hole-ccw-cw", rectPath(0, 0, 24, 24, true) + rectPath(16, 16, 5, 5, false)},
    {"square-hole-cw-ccw", rectPath(0, 0, 24, 24, false) + rectPath(16, 16, 5, 5, true)},
    {"circle", circlePath(12, 12, 12)},
    {"rounded-rectangle", roundedRectPath(0, 0, 40, 24, 4)},
    {"stitched-plate", stitchedPlate()},
};

struct Edges {
  const char* name;
  double topChamfer, bottomChamfer, topFillet, bottomFillet;
};

const Edges kEdges[] = {
    {"straight", 0, 0, 0, 0},          {"top-chamfer", 0.6, 0, 0, 0},          {"bottom-chamfer", 0, 0.6, 0, 0},
    {"both-chamfers", 0.6, 0.6, 0, 0}, {"top-fillet", 0, 0, 0.8, 0},           {"bottom-fillet", 0, 0, 0, 0.8},
    {"both-fillets", 0, 0, 0.8, 0.8},  {"chamfer-and-fillet", 0.5, 0, 0, 0.8},
};

TExtrudeSettings settingsFor(const Edges& e)
{
  TExtrudeSettings s = settingsOfHeight(3.0);
  s.TopChamfer = e.topChamfer;
  s.BottomChamfer = e.bottomChamfer;
  s.TopFillet = e.topFillet;
  s.BottomFillet = e.bottomFillet;
  s.SkipDegenerate = false; // as the export dialog sets it
  return s;
}

// The letter O and a bar, placed in the middle of every outline above.
const std::string kText = letterOPath(9, 12, 8) + rectPath(13, 10, 5, 3);

class ClosedSolidOf : public testing::TestWithParam<Outline> {};

TEST_P(ClosedSolidOf, EveryEdge)
{
  const Outline& o = GetParam();
  for (const Edges& e : kEdges) {
    const std::string name = std::string(o.name) + "-" + e.name;
    SCOPED_TRACE(name);
    OpenShapeWarning warning;
    TTriangleList t;
    AddRegionExtrude(regionOf(o.path), settingsFor(e), t, warning);
    EXPECT_FALSE(warning.shown());
    EXPECT_TRUE(IsClosedSolid(t));
    EXPECT_TRUE(AdmeshAccepts(t, name));
  }
}

TEST_P(ClosedSolidOf, EngravedOnEitherFaceWithEveryEdge)
{
  const Outline& o = GetParam();
  ASSERT_EQ(regionsOf(kText).size(), 2u) << "the O and the bar";
  for (const Edges& e : kEdges)
    for (bool onBottom : {false, true}) {
      const std::string name = std::string(o.name) + "-" + e.name + (onBottom ? "-text-bottom" : "-text-top");
      SCOPED_TRACE(name);
      OpenShapeWarning warning;
      TTriangleList t;
      AddEngravedExtrude(regionOf(o.path), regionsOf(kText), onBottom, t, settingsFor(e), 0.6, warning);
      EXPECT_FALSE(warning.shown());
      EXPECT_TRUE(IsClosedSolid(t));
      EXPECT_TRUE(AdmeshAccepts(t, name));
    }
}

INSTANTIATE_TEST_SUITE_P(Outlines, ClosedSolidOf, testing::ValuesIn(kOutlines),
                         [](const testing::TestParamInfo<Outline>& info) {
                           std::string name = info.param.name;
                           std::erase(name, '-');
                           return name;
                         });

TEST(ClosedSolid, TextBodies)
{
  for (const Edges& e : kEdges)
    for (bool onBottom : {false, true}) {
      const std::string name = std::string("bodies-") + e.name + (onBottom ? "-bottom" : "-top");
      SCOPED_TRACE(name);
      OpenShapeWarning warning;
      TTriangleList t;
      AddTextBodies(regionOf(stitchedPlate()), regionsOf(kText), onBottom, t, settingsFor(e), 0.6, warning);
      EXPECT_TRUE(IsClosedSolid(t));
      EXPECT_TRUE(AdmeshAccepts(t, name, 2)) << "the O and the bar";
    }
}

} // namespace
