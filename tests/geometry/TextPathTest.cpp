// Text shapes laid out from glyph outlines: straight text on a middle line with its stretch,
// rotation about the text's own box, text round a circle (clockwise over the top, or the other
// way with a negative radius, glyph tops outwards), the one-turn limit, width and height, and
// the degenerate inputs (empty text, stretch 0) that must not produce NaN outlines.
#include "geometry/TextPath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string_view>
#include <vector>

namespace {

// Every character is an upward triangle in a box of 0.5 × size wide ("i": 0.25 × size) and
// 1.2 × size high: apex at the top middle, base along the bottom. A whole text measures the sum
// of its characters' widths less 10 %, as kerning would.
class BoxFonts : public ITextOutlineProvider {
public:
  static float charWidth(std::string_view c, float size) { return (c == "i" ? 0.25f : 0.5f) * size; }

  TTextExtent measureText(std::string_view, float fontSize, std::string_view text) const override
  {
    float w = 0.0f;
    for (char c : text) w += charWidth(std::string_view(&c, 1), fontSize);
    if (text.size() > 1) w *= 0.9f;
    return {w, 1.2f * fontSize};
  }
  TPathData textOutline(std::string_view, float fontSize, std::string_view text) const override
  {
    TPathData p;
    const float w = charWidth(text, fontSize);
    const float h = 1.2f * fontSize;
    p.MoveTo({w / 2.0f, 0.0f});
    p.LineTo({w, h});
    p.LineTo({0.0f, h});
    p.ClosePath();
    return p;
  }
};

struct Glyph {
  TPointF apex, right, left;
  TPointF centroid() const { return (apex + right + left) / 3.0f; }
  // The centre of the glyph's layout box, wherever the box was turned.
  TPointF boxCentre() const { return (apex + (right + left) / 2.0f) / 2.0f; }
  TRectF box() const
  {
    return {std::min({apex.x, right.x, left.x}), std::min({apex.y, right.y, left.y}),
            std::max({apex.x, right.x, left.x}), std::max({apex.y, right.y, left.y})};
  }
};

std::vector<Glyph> glyphsOf(const TSK_Path& shape)
{
  std::vector<Glyph> out;
  const auto& pts = shape.Data().points();
  for (size_t i = 0; i + 2 < pts.size(); ++i)
    if (pts[i].Kind == TPathPointKind::MoveTo) out.push_back({pts[i].Point, pts[i + 1].Point, pts[i + 2].Point});
  return out;
}

TSK_Path makeShape()
{
  return TSK_Path(0, 0xFFFFFFFF, 1.0f, TStrokeDash::Solid, 1);
}

void expectNear(const TPointF& a, const TPointF& b, float tol)
{
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

const BoxFonts fonts;

} // namespace

TEST(TextPath, StoresTheTextsSettings)
{
  TSK_Path s = makeShape();
  s.FStartPt = {1.0f, 2.0f};
  drawTextPath(s, fonts, "ab", {10.0f, 20.0f}, 10.0f, 0.0f, "Meiryo UI", 0.0f, 1.0f);
  EXPECT_EQ(s.FShapeType, TShapeKind::Text);
  EXPECT_EQ(s.FText, "ab");
  EXPECT_EQ(s.FFontFamily, "Meiryo UI");
  EXPECT_FLOAT_EQ(s.FFontSize, 10.0f);
  EXPECT_EQ(s.FStartPt, TPointF(1.0f, 2.0f)); // the caller's business
}

TEST(TextPath, StraightTextStandsOnTheMiddleLineAtTheSumOfTheWidthsBefore)
{
  TSK_Path s = makeShape();
  drawTextPath(s, fonts, "aia", {10.0f, 20.0f}, 10.0f, 0.0f, "Any", 0.0f, 1.0f);
  const auto g = glyphsOf(s);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].box(), TRectF(10.0f, 14.0f, 15.0f, 26.0f));
  EXPECT_EQ(g[1].box(), TRectF(15.0f, 14.0f, 17.5f, 26.0f));
  EXPECT_EQ(g[2].box(), TRectF(17.5f, 14.0f, 22.5f, 26.0f));
  EXPECT_FLOAT_EQ(s.FWidth, 12.5f); // the single widths, not the kerned whole
  EXPECT_FLOAT_EQ(s.FHeight, 12.0f);
  expectNear(s.FCenter, {16.25f, 20.0f}, 1e-5f);
}

TEST(TextPath, StretchWidensTheAdvanceNotTheGlyphs)
{
  TSK_Path s = makeShape();
  drawTextPath(s, fonts, "aa", {0.0f, 0.0f}, 10.0f, 0.0f, "Any", 0.0f, 2.0f);
  const auto g = glyphsOf(s);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[1].box(), TRectF(10.0f, -6.0f, 15.0f, 6.0f));
  EXPECT_FLOAT_EQ(g[1].box().width(), 5.0f);
  EXPECT_FLOAT_EQ(s.FWidth, 20.0f);
}

TEST(TextPath, EmptyTextHasNoOutlineButTheLayoutHeight)
{
  TSK_Path s = makeShape();
  drawTextPath(s, fonts, "", {3.0f, 4.0f}, 10.0f, 30.0f, "Any", 5.0f, 1.0f);
  EXPECT_TRUE(s.Data().IsEmpty());
  EXPECT_FLOAT_EQ(s.FWidth, 0.0f);
  EXPECT_FLOAT_EQ(s.FHeight, 12.0f);
  EXPECT_FALSE(std::isnan(s.FCenter.x));
}

TEST(TextPath, StraightTextTurnsAboutItsOwnBox)
{
  TSK_Path s = makeShape();
  drawTextPath(s, fonts, "aa", {10.0f, 20.0f}, 10.0f, 90.0f, "Any", 0.0f, 1.0f);
  const TRectF box = s.getMinMaxRect();
  // The unturned box (10, 14)–(20, 26) about its centre (15, 20).
  EXPECT_NEAR(box.Left, 9.0f, 1e-4);
  EXPECT_NEAR(box.Right, 21.0f, 1e-4);
  EXPECT_NEAR(box.Top, 15.0f, 1e-4);
  EXPECT_NEAR(box.Bottom, 25.0f, 1e-4);
  // Clockwise on the screen: the first glyph's apex, once above, now points right.
  const auto g = glyphsOf(s);
  EXPECT_GT(g[0].apex.x, g[0].centroid().x);
}

TEST(TextPath, OnACircleClockwiseOverTheTopWithTopsOutwards)
{
  TSK_Path s = makeShape();
  const TPointF start{0.0f, 0.0f};
  const float R = 20.0f;
  drawTextPath(s, fonts, "aaaa", start, 4.0f, 0.0f, "Any", R, 1.0f);
  const TPointF centre{start.x + R, start.y};
  const auto g = glyphsOf(s);
  ASSERT_EQ(g.size(), 4u);
  // The first glyph's box centre is the start point; the box is turned: h wide, w high.
  expectNear(g[0].boxCentre(), start, 1e-4f);
  EXPECT_NEAR(g[0].box().width(), 4.8f, 1e-4);
  EXPECT_NEAR(g[0].box().height(), 2.0f, 1e-4);
  EXPECT_LT(g[0].apex.x, start.x); // top outwards
  float previousY = 1.0f;
  for (const Glyph& glyph : g) {
    const TPointF c = glyph.boxCentre();
    EXPECT_NEAR((c - centre).length(), R, 1e-3);
    EXPECT_LT(c.y, previousY); // climbing over the top
    previousY = c.y;
    EXPECT_GT((glyph.apex - centre).length(), (glyph.centroid() - centre).length());
  }
  EXPECT_FLOAT_EQ(s.FRotation, 0.0f);
}

TEST(TextPath, NegativeRadiusRunsUnderTheCircleWithTopsInwards)
{
  TSK_Path s = makeShape();
  drawTextPath(s, fonts, "aaa", {0.0f, 0.0f}, 4.0f, 0.0f, "Any", -20.0f, 1.0f);
  const TPointF centre{20.0f, 0.0f};
  const auto g = glyphsOf(s);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_GT(g[1].boxCentre().y, g[0].boxCentre().y);
  for (const Glyph& glyph : g) {
    EXPECT_NEAR((glyph.boxCentre() - centre).length(), 20.0f, 1e-3);
    EXPECT_LT((glyph.apex - centre).length(), (glyph.centroid() - centre).length());
  }
}

TEST(TextPath, RotationMovesTheStartRoundTheCircle)
{
  TSK_Path s = makeShape();
  drawTextPath(s, fonts, "a", {0.0f, 0.0f}, 4.0f, 90.0f, "Any", 20.0f, 1.0f);
  // 90 degrees clockwise on the screen from the leftmost point: the top of the circle.
  expectNear(glyphsOf(s)[0].boxCentre(), {20.0f, -20.0f}, 1e-3f);
}

TEST(TextPath, TextLongerThanOneTurnFillsExactlyOneTurn)
{
  TSK_Path s = makeShape();
  const std::string text(40, 'a'); // 40 × 5 × 0.9 = 180 mm of text on a circle of 20π ≈ 62.8 mm
  drawTextPath(s, fonts, text, {0.0f, 0.0f}, 10.0f, 0.0f, "Any", 10.0f, 1.0f);
  EXPECT_FLOAT_EQ(s.FTextStretch, 1.0f);
  EXPECT_FLOAT_EQ(s.FWidth, 200.0f);
  const auto g = glyphsOf(s);
  ASSERT_EQ(g.size(), 40u);
  const TPointF centre{10.0f, 0.0f};
  // The last character's centre lies one character short of a full turn.
  const TPointF last = g.back().boxCentre() - centre;
  const double angle = std::atan2(-last.y, -last.x); // from the leftmost point, clockwise on screen
  const double expected = 2.0 * std::numbers::pi * (200.0 - 5.0) / 200.0 - 2.0 * std::numbers::pi;
  EXPECT_NEAR(angle, expected, 1e-3);
}

TEST(TextPath, StretchZeroOrZeroWidthsGiveNoNaN)
{
  for (float radius : {0.0f, 15.0f, -15.0f}) {
    SCOPED_TRACE(radius);
    TSK_Path s = makeShape();
    drawTextPath(s, fonts, "abc", {5.0f, 5.0f}, 10.0f, 20.0f, "Any", radius, 0.0f);
    for (const TPathPoint& p : s.Data().points()) {
      EXPECT_TRUE(std::isfinite(p.Point.x));
      EXPECT_TRUE(std::isfinite(p.Point.y));
    }
    EXPECT_TRUE(std::isfinite(s.FCenter.x));
    EXPECT_FLOAT_EQ(s.FWidth, 0.0f);
  }
  TSK_Path tiny = makeShape();
  drawTextPath(tiny, fonts, "ab", {0.0f, 0.0f}, 0.0f, 0.0f, "Any", 10.0f, 1.0f);
  for (const TPathPoint& p : tiny.Data().points()) EXPECT_TRUE(std::isfinite(p.Point.x));
}

TEST(TextPath, WholeCharactersOfUtf8Text)
{
  TSK_Path s = makeShape();
  drawTextPath(s, fonts, "\xC3\xA9\xE6\x97\xA5", {0.0f, 0.0f}, 10.0f, 0.0f, "Any", 0.0f, 1.0f); // "é日"
  EXPECT_EQ(glyphsOf(s).size(), 2u);
}

TEST(TextPath, OutlineBeyondTheReadersPointLimitIsCutAtAWholeGlyph)
{
  // A long enough text made an outline the document reader refuses, so the saved text was
  // dropped on the next open.
  class DenseFonts : public BoxFonts {
  public:
    TPathData textOutline(std::string_view, float, std::string_view) const override
    {
      TPathData p;
      p.MoveTo({0, 0});
      for (int i = 1; i < 300'000; ++i) p.LineTo({float(i % 7), float(i % 5)});
      return p;
    }
  };
  const DenseFonts dense;
  TSK_Path s = makeShape();
  drawTextPath(s, dense, "abcd", {0, 0}, 10.0f, 0.0f, "Meiryo UI", 0.0f, 1.0f);
  EXPECT_EQ(s.Data().Count(), 3 * 300'000);
  EXPECT_EQ(s.FText, "abcd");
  EXPECT_EQ(TPathData(s.Data().Data()).Count(), s.Data().Count());
}
