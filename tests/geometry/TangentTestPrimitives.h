#pragma once
// Circle and line primitives of the tangent tools, written the way the tests read best.
#include "geometry/GeomTangentCommon.h"

namespace skivora::test {

inline TGeomPrimitive circlePrim(float x, float y, double r)
{
  return TGeomPrimitive::FromCircle(TGeomCircle::Create({x, y}, r));
}

inline TGeomPrimitive linePrim(float x1, float y1, float x2, float y2)
{
  return TGeomPrimitive::FromLine(TGeomLine::Create({x1, y1}, {x2, y2}));
}

} // namespace skivora::test
