/*
 * Turns a canvas-space centre and radius into an ellipse box or an arc path; each call first
 * overwrites the canvas's stroke or fill colour and leaves it set afterwards, so a caller must not
 * count on a pen it chose earlier.
 */
#include "geometry/GeomTangentPainting.h"

#include "platform/PathData.h"

namespace skivora::tangentpaint {

void StrokeCircle(CanvasPainter& canvas, const TPointF& centre, float radius, const CanvasStroke& stroke)
{
  canvas.stroke = stroke;
  canvas.drawEllipse(TRectF(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius), 1.0f);
}

void FillDot(CanvasPainter& canvas, const TPointF& centre, float radius, TAlphaColor color)
{
  canvas.fillColor = color;
  canvas.fillEllipse(TRectF(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius), 1.0f);
}

void StrokeArc(CanvasPainter& canvas, const TPointF& centre, float radius, float startDeg, float sweepDeg,
               const CanvasStroke& stroke)
{
  canvas.stroke = stroke;
  TPathData path;
  path.AddArc(centre, {radius, radius}, startDeg, sweepDeg);
  canvas.drawPath(std::move(path), 1.0f);
}

} // namespace skivora::tangentpaint
