// The banner stack: rows in their fixed order whatever order they were offered in, boxes 4
// pixels larger than their texts, h + 5 below the first row and h + 6 below the others.
#include "canvas/Banners.h"

#include <gtest/gtest.h>

using namespace skivora;

namespace {

// Every text is 7 pixels per character wide and 18 high.
TPointF measure(const std::string& text)
{
  return {7.0f * float(text.size()), 18.0f};
}

} // namespace

TEST(Banners, HiddenStrokesAndAHiddenLayerStackPurpleThenRed)
{
  const auto placed = LayOutBanners(
      {{BannerRow::LayerHidden, "layer", 0xFFFF0000}, {BannerRow::StrokesHidden, "strokes", 0xFFA349A4}}, measure);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].banner.background, 0xFFA349A4u);
  EXPECT_FLOAT_EQ(placed[0].box.Top, 0.0f);
  EXPECT_FLOAT_EQ(placed[0].box.Right, 7.0f * 7 + 4);
  EXPECT_FLOAT_EQ(placed[0].box.Bottom, 22.0f);
  EXPECT_FLOAT_EQ(placed[0].textRect.Left, 2.0f);
  EXPECT_FLOAT_EQ(placed[1].box.Top, 18.0f + 6) << "h + 6 below the first";
}

TEST(Banners, TheFirstRowIsFollowedByHPlusFive)
{
  const auto placed = LayOutBanners(
      {{BannerRow::Busy, "busy", 0xFFFF0000}, {BannerRow::SelectNextStitchingHole, "next", 0xFFFF0000}}, measure);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].banner.text, "next");
  EXPECT_FLOAT_EQ(placed[1].box.Top, 23.0f);
}
