// The item editor's geometry: the calibration cross is the ruler length at the picture's
// resolution (10 mm: 118.11 pixels at 300 per inch, 100 at 254); Square, Max and Reset shape the
// crop frame; the frame is kept inside the picture; a frame over the whole picture keeps it.
#include "shell/CatalogItemFrame.h"

#include <gtest/gtest.h>

namespace skivora {
namespace {

TEST(CatalogItemFrame, CrossArmsAreTheRulerAtThePicturesResolution)
{
  EXPECT_NEAR(calibrationCrossLength(10.0f, 300.0f), 118.11f, 0.005f);
  EXPECT_NEAR(calibrationCrossLength(10.0f, 254.0f), 100.0f, 0.001f);
}

TEST(CatalogItemFrame, SquareMaxAndReset)
{
  EXPECT_EQ(squareCropFrame({10, 20, 510, 320}), TRectF(10, 20, 310, 320));
  EXPECT_EQ(maxCropFrame({0, 0, 300, 500}, 800, 600), TRectF(0, 0, 300, 300));
  EXPECT_EQ(maxCropFrame({5, 5, 505, 305}, 800, 600), TRectF(0, 0, 800, 600));
  EXPECT_EQ(resetCropFrame({7, 9}, 300, 200), TRectF(7, 9, 307, 209));
  EXPECT_EQ(resetCropFrame({0, 0}, 1000, 200), TRectF(0, 0, 400, 200));
}

TEST(CatalogItemFrame, TheCropStaysInsideThePicture)
{
  struct Case {
    TRectF frame;
    TRectF expected;
  };
  const Case cases[] = {
      {{-50, -10, 350, 390}, {0, 0, 400, 400}}, // moved in
      {{700, 500, 1100, 900}, {400, 200, 800, 600}},
      {{-10, -10, 1000, 1000}, {0, 0, 800, 600}},   // cut to the picture
      {{500, 300, 100, 100}, {100, 100, 500, 300}}, // drawn backwards
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(clipCropFrame(cases[i].frame, 800, 600), cases[i].expected) << i;
}

TEST(CatalogItemFrame, AFrameOverTheWholePictureKeepsIt)
{
  struct Case {
    TRectF frame;
    bool whole;
  };
  const Case cases[] = {
      {{0, 0, 800, 600}, true},     {{0.4f, -0.3f, 799.6f, 600.2f}, true}, // sides round to the picture's
      {{-20, -20, 900, 700}, true},                                        // beyond it: the crop is cut to the picture
      {{800, 600, 0, 0}, true},                                            // drawn backwards
      {{1, 0, 800, 600}, false},    {{0, 0, 800, 599.4f}, false},          {{0, 0, 400, 400}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cropTakesWholePicture(cases[i].frame, 800, 600), cases[i].whole) << i;
}

} // namespace
} // namespace skivora
