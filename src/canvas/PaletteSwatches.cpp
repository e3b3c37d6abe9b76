/*
 * Draws line-type entries as small pictures on a canvas. Both functions read the canvas size,
 * clear it to an opaque background and set a whole stroke before the first line, so nothing drawn
 * or set earlier shows through; the last stroke stays set on the canvas.
 */
#include "canvas/PaletteSwatches.h"

namespace skivora {

void PaintPaletteSwatch(CanvasPainter& canvas, const TDrawPallet& entry, bool blackBackground, float lineFactor)
{
  const float w = canvas.width();
  const float h = canvas.height();
  canvas.clear(blackBackground ? 0xFF000000 : 0xFFFFFFFF);
  canvas.stroke = {entry.GetColor(), entry.FThickness * lineFactor, entry.FDash};
  // Ends at x = 999 whatever the width, so a swatch 40 wide is crossed to its right edge.
  canvas.drawLine({0.0f, h / 2.0f}, {999.0f, h / 2.0f}, 1.0f);
  if (entry.FIsSelected) {
    canvas.stroke = {0xFFFF0000, 2.0f, TStrokeDash::Solid};
    canvas.drawRect({1.0f, 1.0f, w - 1.0f, h - 1.0f}, 1.0f);
  }
  // Comes last, so the cross lies over line and frame, in the colour opposite the background.
  if (!entry.FIsVisible) {
    canvas.stroke = {blackBackground ? 0xFFFFFFFFu : 0xFF000000u, 2.0f, TStrokeDash::Solid};
    canvas.drawLine({0.0f, 0.0f}, {w, h}, 1.0f);
    canvas.drawLine({0.0f, h}, {w, 0.0f}, 1.0f);
  }
}

void PaintLineSample(CanvasPainter& canvas, const TDrawPallet& entry)
{
  const float w = canvas.width();
  const float h = canvas.height();
  canvas.clear(0xFF000000);
  canvas.stroke = {entry.GetColor(), entry.FThickness, entry.FDash};
  canvas.drawLine({5.0f, 5.0f}, {w - 5.0f, 5.0f}, 1.0f);
  TPathData triangle;
  triangle.MoveTo({w / 2.0f, 10.0f});
  triangle.LineTo({w - 5.0f, h - 5.0f});
  triangle.LineTo({5.0f, h - 5.0f});
  triangle.ClosePath();
  canvas.drawPath(std::move(triangle), 1.0f);
  const TPointF c{w / 2.0f, h / 2.0f + 30.0f};
  canvas.drawEllipse({c.x - 50.0f, c.y - 50.0f, c.x + 50.0f, c.y + 50.0f}, 1.0f);
  // Row 0 ends at x = 95, row 14 at 95 - 84 = 11.
  for (int i = 0; i < 15; ++i) {
    const float y = 15.0f + 10.0f * float(i);
    canvas.drawLine({5.0f, y}, {95.0f - 6.0f * float(i), y}, 1.0f);
  }
  TPathData curve;
  curve.MoveTo({130.0f, 20.0f});
  curve.CurveTo({280.0f, 80.0f}, {160.0f, 180.0f}, {220.0f, 200.0f});
  canvas.drawPath(std::move(curve), 1.0f);
}

} // namespace skivora
