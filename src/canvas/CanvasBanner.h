#pragma once
// The message banners across the top of the canvas: one line each, white text on a coloured band,
// the n-th from the top.
#include "canvas/CanvasPainter.h"

#include <string_view>

namespace skivora {

inline constexpr float kCanvasBannerHeight = 24.0f;

inline void PaintCanvasBanner(CanvasPainter& canvas, int row, std::string_view text, TAlphaColor background)
{
  const TRectF box(0.0f, float(row) * kCanvasBannerHeight, canvas.width(), float(row + 1) * kCanvasBannerHeight);
  const TAlphaColor fill = canvas.fillColor;
  canvas.fillColor = background;
  canvas.fillRect(box, 0.85f);
  canvas.fillColor = 0xFFFFFFFF;
  canvas.fillText(box, text, 1.0f);
  canvas.fillColor = fill;
}

} // namespace skivora
