// The banner stack: rows in their fixed order whatever order they were offered in, boxes 4
// pixels larger than their texts, h + 5 below the first row and h + 6 below the others; a banner
// wider than the canvas wraps onto more lines.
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

// Regression: on a narrow canvas the drawing check's banner ran past the canvas's right edge and
// was cut. It wraps at blanks, and a word wider than a line between its characters.
TEST(Banners, AWideBannerWrapsWithinTheWidth)
{
  const std::string check = "Drawing check: 3 lines cross the stitching line of another piece; fix them first";
  const std::string word(60 * 3, 'x'); // no blank at all, as a text in Japanese
  for (const std::string& text : {check, word}) {
    SCOPED_TRACE(text);
    const auto placed = LayOutBanners({{BannerRow::LintWarning, text, 0xFFFF0000}, {BannerRow::LintHint, "hint"}},
                                      measure, 1.0f, 200.0f);
    ASSERT_EQ(placed.size(), 2u);
    const PlacedBanner& wide = placed[0];
    ASSERT_GT(wide.lines.size(), 1u);
    EXPECT_LE(wide.box.Right, 200.0f);
    std::string joined;
    float y = wide.box.Top + 2.0f;
    for (const BannerLine& line : wide.lines) {
      EXPECT_LE(line.rect.Right + 2.0f, wide.box.Right);
      EXPECT_FLOAT_EQ(line.rect.Top, y) << "the lines stack";
      y = line.rect.Bottom;
      joined += (joined.empty() || text == word ? "" : " ") + line.text;
    }
    EXPECT_EQ(joined, text) << "nothing is lost";
    EXPECT_FLOAT_EQ(wide.box.Bottom, y + 2.0f);
    EXPECT_FLOAT_EQ(placed[1].box.Top, y - 2.0f + 6.0f) << "the next row below all its lines";
  }
  // A text that fits stays on one line.
  const auto one = LayOutBanners({{BannerRow::LintWarning, "short", 0xFFFF0000}}, measure, 1.0f, 200.0f);
  EXPECT_EQ(one[0].lines.size(), 1u);
}
