#pragma once
// Point comparisons and polar points for geometry tests.
#include "platform/PointF.h"

#include <cmath>
#include <gtest/gtest.h>

namespace skivora::test {

inline void expectNear(TPointF actual, TPointF expected, float tolerance = 1e-3f)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
}

// The point at `length` from centre in the direction `degrees` (+x towards +y).
inline TPointF atDegrees(float length, float degrees, TPointF centre = {0, 0})
{
  const double a = degrees * M_PI / 180.0;
  return {float(centre.x + length * std::cos(a)), float(centre.y + length * std::sin(a))};
}

} // namespace skivora::test
