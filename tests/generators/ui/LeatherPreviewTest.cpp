// The leather picture: the built-in resource with its natural tone, the plain stand-in's average,
// and tinted copies at the preview's size.
#include "generators/ui/LeatherPreview.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

TEST(LeatherPreview, BuiltInPictureIsNaturalLeather)
{
  const LeatherPreview leather;
  EXPECT_EQ(leather.texture().size(), QSize(279, 114));
  EXPECT_NEAR(leather.average()[0], 187, 4);
  EXPECT_NEAR(leather.average()[1], 142, 4);
  EXPECT_NEAR(leather.average()[2], 123, 4);
}

TEST(LeatherPreview, PlainStandInAveragesToItsColour)
{
  QImage plain(LeatherPreview::kFallbackSize, LeatherPreview::kFallbackSize, QImage::Format_RGB32);
  plain.fill(LeatherPreview::kFallbackColor);
  LeatherPreview leather(plain);
  EXPECT_EQ(leather.average(), (LeatherAverage{210, 180, 140}));
  // Tinting moves the picture's average to the wanted colour. In a flat picture each pixel equals
  // the average, so the first and last pixels must match the target exactly.
  const QImage tinted = leather.tinted(QSize(360, 240), {51, 50, 52});
  ASSERT_EQ(tinted.size(), QSize(360, 240));
  EXPECT_EQ(tinted.pixel(0, 0), qRgb(51, 50, 52));
  EXPECT_EQ(tinted.pixel(359, 239), qRgb(51, 50, 52));
}

TEST(LeatherPreview, TintingKeepsTheGrain)
{
  LeatherPreview leather;
  const QImage a = leather.tinted(QSize(360, 240), {120, 60, 40});
  const QImage b = leather.tinted(QSize(360, 240), {120, 60, 40});
  // A second call gives the same pixels, so tinting does not build on the result of the one
  // before.
  EXPECT_EQ(a, b);
  int differing = 0;
  // Samples 52 pixels along one row, x = 0 to 357, and counts those unlike the first. The first is
  // compared with itself, so at most 51 can differ.
  for (int x = 0; x < 360; x += 7) differing += a.pixel(x, 100) != a.pixel(0, 100);
  EXPECT_GT(differing, 10) << "the picture is not a flat colour";
  EXPECT_EQ(leather.tinted(QSize(16, 16), {1, 2, 3}).size(), QSize(16, 16));
}
