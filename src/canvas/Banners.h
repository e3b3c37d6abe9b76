#pragma once
// The stack of coloured message banners at the canvas's top-left corner: each part of the window
// offers the rows whose condition holds; the canvas stacks them in the rows' fixed order, each a
// box round its text in white, 2 pixels apart. Printed and previewed pages show them as well.
#include "canvas/CanvasPainter.h"
#include "platform/AlphaColor.h"
#include "platform/PointF.h"

#include <functional>
#include <string>
#include <vector>

namespace skivora {

// The rows in the order they stack.
enum class BannerRow {
  SelectNextStitchingHole = 1,
  PaletteHidden,
  StrokesHidden,
  DoubleClickLineType,
  SplitSelectFirst,
  Busy,
  LintWarning,
  LintHint,
  LayerHidden,
  LayerIgnored,
  TangentGuide,
  TangentMessage,
  LayerMoveMode,
  IndependentLayer,
};

struct Banner {
  BannerRow row = BannerRow::Busy;
  std::string text;
  TAlphaColor background = 0xFFFF0000;
};

struct BannerLine {
  TRectF rect;
  std::string text;
};

struct PlacedBanner {
  Banner banner;
  TRectF box;                    // filled with the background
  TRectF textRect;               // the whole text
  std::vector<BannerLine> lines; // the text's lines, each centred in its rectangle, in white
};

inline constexpr float kBannerFontSize = 15.0f;

using MeasureText = std::function<TPointF(const std::string&)>;

// The text in lines no wider than width: broken at blanks, and a word wider than a line between
// its characters. One line when it fits.
std::vector<std::string> WrapBannerText(const std::string& text, float width, const MeasureText& measure);

// Stacks the banners in row order from y = 0; measure gives a text's width and height. With a
// scale, every gap and margin is that many times as large (measure then measures at the scaled font).
// A banner wider than maxWidth wraps its text onto more lines, so that it is never cut.
std::vector<PlacedBanner> LayOutBanners(std::vector<Banner> banners, const MeasureText& measure, float scale = 1.0f,
                                        float maxWidth = 0.0f);
// Lays them out with the canvas's text metrics at the banner font size and paints them from the
// corner, each no wider than the canvas right of it; a scale above 1 draws them that many times
// as large (a printer's finer pixels). Gives the boxes painted.
std::vector<TRectF> PaintBanners(CanvasPainter& canvas, const std::vector<Banner>& banners, TPointF corner = {},
                                 float scale = 1.0f);

} // namespace skivora
