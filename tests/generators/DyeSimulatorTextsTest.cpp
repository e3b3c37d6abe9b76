// The dye simulator's texts: hex colour input, rgb text, the result cards' lines and grades, the
// best card; and the leather picture's average colour and tint.
#include "generators/DyeSimulatorTexts.h"

#include "generators/LeatherTint.h"

#include <gtest/gtest.h>

using namespace skivora;

TEST(DyeHexInput, SixDigitsWithOrWithoutHashAndBlanks)
{
  const TDyeRGB navyish{0x1F, 0x3F, 0x7D};
  const std::vector<std::string> valid = {"#1F3F7D", "#1f3f7d", "1F3F7D", "  #1F3F7D  ", "\t1f3F7d\n"};
  // Blanks, tabs and line ends around the text are ignored, the hash is optional and letter case
  // does not matter.
  for (const auto& text : valid) EXPECT_EQ(ParseHexColor(text), navyish) << text;
  // After at most one hash there must be exactly six hex digits. Signs, a 0x prefix and inner
  // blanks are refused, although common number parsers such as strtol accept some of these.
  const std::vector<std::string> invalid = {"#1F3F7",   "#1F3F7D0", "",        "#",       "##1F3F7D",
                                            "#1F 3F7D", "#1G3F7D",  "+1F3F7D", "0x1F3F7D"};
  for (const auto& text : invalid) EXPECT_FALSE(ParseHexColor(text)) << text;
  EXPECT_EQ(ParseHexColor("#000080"), (TDyeRGB{0, 0, 128}));
}

TEST(DyeTexts, RgbAndCardLines)
{
  EXPECT_EQ(DyeRGBText({51, 50, 52}), "rgb(51, 50, 52)");
  EXPECT_EQ(InverseCardTitle(3), "3色レシピ");
  EXPECT_EQ(DeltaEText(3.26), "ΔE 3.3");
  EXPECT_EQ(DeltaEText(0), "ΔE 0.0");
  // The share is multiplied by 100 and shown with one decimal: 0.625 gives 62.5%.
  EXPECT_EQ(InverseRecipeLine({"navy_blue", "ネイビーブルー", 0.625}), "・ネイビーブルー  62.5%");
  EXPECT_EQ(InverseRecipeLine({"sky_blue", "スカイブルー", 0}), "・スカイブルー  0.0%");
  EXPECT_EQ(InverseDilutionText(1.72), "希釈倍率 1.72倍");
  // A dilution this close to 1 counts as none, so the card does not print a factor that looks like
  // 1.
  EXPECT_EQ(InverseDilutionText(1.005), "希釈なし");
  EXPECT_EQ(InverseDilutionText(1), "希釈なし");
}

TEST(DyeTexts, DeltaEGrades)
{
  EXPECT_EQ(GradeDeltaE(0), DeltaEGrade::Close);
  // The limits belong to the better grade: exactly 5 is still close and exactly 10 still fair.
  EXPECT_EQ(GradeDeltaE(5), DeltaEGrade::Close);
  EXPECT_EQ(GradeDeltaE(5.01), DeltaEGrade::Fair);
  EXPECT_EQ(GradeDeltaE(10), DeltaEGrade::Fair);
  EXPECT_EQ(GradeDeltaE(10.01), DeltaEGrade::Far);
}

TEST(DyeTexts, BestCardIsTheSmallestDeltaEWithFewerDyesOnATie)
{
  TInverseResults r;
  // Freshly made results hold no recipe, so there is no best card and the return value is empty.
  EXPECT_FALSE(BestInverseResult(r));
  for (int i = 0; i < 3; ++i) {
    r[i].HasResult = true;
    r[i].K = i + 2;
  }
  r[0].DeltaE = 4;
  r[1].DeltaE = 3;
  r[2].DeltaE = 3;
  // Cards 1 and 2 tie at 3. A later card has to be strictly better, so the earlier one with fewer
  // dyes wins. The value is the index of the card, not its number of dyes.
  EXPECT_EQ(BestInverseResult(r), 1);
  r[1].HasResult = false;
  // Card 1 still holds ΔE 3, but without a result it is not considered.
  EXPECT_EQ(BestInverseResult(r), 2);
  r[0].DeltaE = 3;
  EXPECT_EQ(BestInverseResult(r), 0);
}

TEST(LeatherPicture, AverageSamplesAGrid)
{
  // 130 × 2 pixels: every second column is sampled (130 / 64 = 2), every row.
  const int w = 130, h = 2;
  std::vector<uint32_t> pixels(w * h);
  for (int y = 0; y < h; ++y) {
    // Even columns hold the colour and odd ones are white. Sampling a single odd column would pull
    // the average above the expected values, so the test shows the step as well as the sum.
    for (int x = 0; x < w; ++x) pixels[y * w + x] = x % 2 == 0 ? 0xFF643210u : 0xFFFFFFFFu;
  }
  const LeatherAverage avg = AverageLeatherColour(pixels.data(), w, h, w);
  EXPECT_DOUBLE_EQ(avg[0], 0x64);
  EXPECT_DOUBLE_EQ(avg[1], 0x32);
  EXPECT_DOUBLE_EQ(avg[2], 0x10);
  // An empty or missing picture has nothing to average and returns the natural leather colour,
  // which also avoids dividing by zero samples.
  EXPECT_EQ(AverageLeatherColour(pixels.data(), 0, h, w), (LeatherAverage{187, 142, 123}));
  EXPECT_EQ(AverageLeatherColour(nullptr, w, h, w), (LeatherAverage{187, 142, 123}));
}

TEST(LeatherPicture, TintMapsTheAverageOntoTheColour)
{
  const LeatherTint tint({51, 50, 52}, {187, 142, 123});
  // Each channel is multiplied by colour / average, here 187 · 51/187 = 51. The source alpha is 0
  // and is not carried over.
  EXPECT_EQ(tint.tinted(0x00BB8E7Bu), 0xFF333234u) << "the average becomes the colour, alpha 255";
  // 100 × 51 / 187 = 27.27, 200 × 50 / 142 = 70.42, 10 × 52 / 123 = 4.23.
  EXPECT_EQ(tint.tinted(0xFF64C80Au), 0xFF1B4604u);

  const LeatherTint bright({255, 255, 255}, {0, 100, 200});
  // Factors 255 (average below 1 counts as 1), 2.55, 1.275; at most 255.
  EXPECT_EQ(bright.tinted(0xFF010A02u), 0xFFFF1A03u) << "2 × 1.275 = 2.55 rounds to 3";
  // Halves round to even: 2 × 2.5 = 5 and 1 × 2.5 = 2.5 → 2, 3 × 2.5 = 7.5 → 8.
  const LeatherTint halves({250, 250, 250}, {100, 100, 100});
  EXPECT_EQ(halves.tinted(0xFF010302u), 0xFF020805u);

  std::vector<uint32_t> src = {0xFFBB8E7Bu, 0xFF000000u, 0, 0xFFBB8E7Bu};
  // The target starts as zeros, so the alpha of 255 in each result shows that all four pixels were
  // written. Black stays black under any factor, and the fully transparent pixel becomes opaque
  // black.
  std::vector<uint32_t> dst(4, 0);
  tint.apply(src.data(), 2, dst.data(), 2, 2, 2);
  EXPECT_EQ(dst, (std::vector<uint32_t>{0xFF333234u, 0xFF000000u, 0xFF000000u, 0xFF333234u}));
}
