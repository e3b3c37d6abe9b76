// Mandala sections: which section a point lies in (boundaries to the lower one), turning points
// between sections, and the guide circles read from their template.
#include "geometry/MandalaSections.h"

#include "support/PointExpectations.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

TEST(MandalaSectionOf, SixSectionsWithoutRotation)
{
  const TPointF c{100, 50};
  const std::pair<float, int> cases[] = {{30, 0}, {60, 0}, {90, 1}, {350, 5}, {200, 3}, {0.5f, 0}};
  for (const auto& [degrees, section] : cases)
    EXPECT_EQ(MandalaSectionOf(6, c, atDegrees(20, degrees, c), 0), section) << degrees;
  EXPECT_EQ(MandalaSectionOf(6, c, atDegrees(20, 30, c), 45), 5); // turned by 45°: 30° lies before section 0
}

TEST(MandalaPointToSection, TurnsByWholeSections)
{
  const TPointF c{10, 10};
  const TPointF p = atDegrees(5, 10, c);
  const TPointF in2 = MandalaPointToSection(6, 2, p, c);
  const TPointF expected = atDegrees(5, 130, c);
  EXPECT_NEAR(in2.x, expected.x, 1e-4f);
  EXPECT_NEAR(in2.y, expected.y, 1e-4f);
  const TPointF back = MandalaPointToFirstSection(6, 2, in2, c);
  EXPECT_NEAR(back.x, p.x, 1e-4f);
  EXPECT_NEAR(back.y, p.y, 1e-4f);
}

TEST(ReadMandalaCircleGuides, RelativeRadiiAddUp)
{
  EXPECT_EQ(ReadMandalaCircleGuides("5 10 10", true), (std::vector<float>{5, 15, 25}));
  EXPECT_EQ(ReadMandalaCircleGuides("5 10 10", false), (std::vector<float>{5, 10, 10}));
  EXPECT_EQ(ReadMandalaCircleGuides("5,10 x -3 0  2.5", true), (std::vector<float>{5, 15, 17.5f}));
  // With the factor 2 the circles are 10, 30, 50 (relative) or 10, 20, 20.
  const auto points = GetMandalaTemplatePoints(6, {0, 0}, 0, ReadMandalaCircleGuides("5 10 10", true), 2);
  ASSERT_EQ(points.size(), 36u);
  EXPECT_NEAR(points[0].x, 10, 1e-4f);
  EXPECT_NEAR(points[12].x, 30, 1e-4f);
  EXPECT_NEAR(points[24].x, 50, 1e-4f);
  EXPECT_NEAR(points[3].x, 0, 1e-4f); // k = 3 of 12: a quarter turn
  EXPECT_NEAR(points[3].y, 10, 1e-4f);
}
