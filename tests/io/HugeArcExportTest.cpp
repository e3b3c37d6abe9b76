// Arcs read from a file with absurd sweeps still export: the sweep is folded before the arc is
// cut into cubic pieces, so the SVG path of a 1e7° or 1e30° arc is a handful of pieces.
#include "geometry/SKPath.h"
#include "io/ShapeOutput.h"
#include "platform/Json.h"

#include <gtest/gtest.h>
#include <string>

using skivora::JsonValue;

TEST(HugeArcExport, SvgPathOfAnArcWithASweepOfThousandsOfTurnsIsShort)
{
  TSK_Path arc(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  arc.drawArcPath({0, 0}, {10, 10}, {10, 0}, {0, 10}, 90);
  for (const char* sweep : {"1e7", "-1e7", "1e30", "3e38"}) {
    SCOPED_TRACE(sweep);
    JsonValue jo = arc.toJson();
    jo["swa"] = sweep;
    TSK_Path read(-1, 0xFF000000, 1.0f, TStrokeDash::Solid, -1);
    read.loadJson(jo, nullptr);
    const std::string path = ToSVG_path(read, false);
    size_t cubics = 0;
    for (char c : path) cubics += c == 'C';
    EXPECT_GE(cubics, 1u);
    EXPECT_LE(cubics, 4u) << path;
  }
}
