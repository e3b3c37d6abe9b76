// The marks on printed pages:
//  - overlap marks cross each edge half the overlap length from the corners and reach the overlap
//    length to both sides, kept within 8..16 mm;
//  - the calibration ruler's two 100 mm arms run from the chosen corner into the page, ticks every
//    10 mm pointing inwards (4 mm at 0, 50 and 100), 5 mm out in the margin unless inside;
//  - corner 4 draws no ruler.
#include "canvas/PrintMarks.h"

#include <gtest/gtest.h>

namespace {

using namespace skivora;

TEST(PrintMarks, OverlapMarksSitHalfTheOverlapInAndReachItsClampedLength)
{
  struct Case {
    float overlap;
    float inset;
    float reach;
  };
  const TRectF page{0.0f, 0.0f, 180.0f, 267.0f};
  for (const Case& c : {Case{4.0f, 2.0f, 8.0f}, Case{20.0f, 10.0f, 16.0f}, Case{10.0f, 5.0f, 10.0f}}) {
    const auto marks = tileOverlapMarks(page, c.overlap);
    EXPECT_EQ(marks[0], (MarkSegment{{-c.reach, c.inset}, {c.reach, c.inset}})) << c.overlap;
    EXPECT_EQ(marks[3], (MarkSegment{{180.0f - c.reach, 267.0f - c.inset}, {180.0f + c.reach, 267.0f - c.inset}}))
        << c.overlap;
    EXPECT_EQ(marks[4], (MarkSegment{{c.inset, -c.reach}, {c.inset, c.reach}})) << c.overlap;
    EXPECT_EQ(marks[7], (MarkSegment{{180.0f - c.inset, 267.0f - c.reach}, {180.0f - c.inset, 267.0f + c.reach}}))
        << c.overlap;
  }
}

TEST(PrintMarks, CalibrationRulerRunsFromItsCornerIntoThePage)
{
  const TRectF area{10.0f, 20.0f, 190.0f, 287.0f};
  struct Case {
    int corner;
    TPointF k;
    TPointF horizontalEnd;
    TPointF verticalEnd;
  };
  const Case cases[] = {
      {0, {190.0f, 287.0f}, {90.0f, 287.0f}, {190.0f, 187.0f}},
      {1, {10.0f, 287.0f}, {110.0f, 287.0f}, {10.0f, 187.0f}},
      {2, {10.0f, 20.0f}, {110.0f, 20.0f}, {10.0f, 120.0f}},
      {3, {190.0f, 20.0f}, {90.0f, 20.0f}, {190.0f, 120.0f}},
  };
  for (const Case& c : cases) {
    const auto s = calibrationRulerSegments(area, c.corner, true);
    ASSERT_EQ(s.size(), 24u) << c.corner;
    EXPECT_EQ(s[0], (MarkSegment{c.k, c.horizontalEnd})) << c.corner;
    EXPECT_EQ(s[12], (MarkSegment{c.k, c.verticalEnd})) << c.corner;
    // Ticks point into the page: their ends lie inside the area.
    for (size_t i = 1; i < s.size(); ++i) {
      if (i == 12) continue;
      EXPECT_TRUE(area.contains(s[i].to)) << c.corner << " tick " << i;
    }
  }
  const auto bottomRight = calibrationRulerSegments(area, 0, true);
  EXPECT_FLOAT_EQ(bottomRight[1].to.y - bottomRight[1].from.y, -4.0f) << "tick at 0 mm";
  EXPECT_FLOAT_EQ(bottomRight[2].to.y - bottomRight[2].from.y, -2.0f) << "tick at 10 mm";
  EXPECT_FLOAT_EQ(bottomRight[6].to.y - bottomRight[6].from.y, -4.0f) << "tick at 50 mm";
  EXPECT_FLOAT_EQ(bottomRight[11].from.x, 90.0f) << "tick at 100 mm";

  EXPECT_EQ(calibrationRulerSegments(area, 0, false)[0].from, (TPointF{195.0f, 292.0f})) << "in the margin";
  EXPECT_TRUE(calibrationRulerSegments(area, 4, true).empty());
}

} // namespace
