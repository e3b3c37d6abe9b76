/*
 * Moves a circle so that its rim meets lines close to it, then draws guides for the result. A
 * first pass over the document adds up one shift, kept in pixels and in millimetres, and ranks the
 * lines by distance from the centre. The second pass runs only with a canvas and measures again,
 * because the shift may have changed since a line was ranked.
 */
#include "canvas/CircleTangentSnap.h"

#include "canvas/CanvasPainter.h"
#include "geometry/SKPath.h"
#include "geometry/SKPathMeasure.h"
#include "geometry/ShapeList.h"

#include <cmath>

namespace skivora {
namespace {

constexpr float kCircleSizeTolerance = 0.001f; // mm: width and height of a circle
constexpr float kTouchTolerance = 0.01f;       // mm: the circle touches the line
constexpr TAlphaColor kGuideColor = 0xFFFF0000;
constexpr float kGuideThickness = 1.5f;
constexpr TAlphaColor kTouchColor = 0xFFEE82EE;
constexpr float kTouchDotHalf = 4.0f; // pixels

float length(const TPointF& v)
{
  return std::sqrt(v.x * v.x + v.y * v.y);
}

bool isSnapTarget(const TSK_Path& shape)
{
  return !shape.FSelected && isKind(shape, TShapeKind::Line);
}

} // namespace

CircleTangentSnap SnapCircleTangent(const TShapeList& document, const ViewTransform& view, TSK_Path& circle,
                                    CanvasPainter* canvas)
{
  CircleTangentSnap snap;
  if (!isKind(circle, TShapeKind::Ellipse) || std::abs(circle.FWidth - circle.FHeight) > kCircleSizeTolerance)
    return snap;
  const TPointF c = circle.GetCenter();
  const float r = circle.FWidth / 2.0f;
  const float s = view.scale.x;

  const TSK_Path* nearest = nullptr;
  const TSK_Path* second = nullptr;
  float nearestDistance = 0.0f;
  float secondDistance = 0.0f;
  for (TSK_Path* line : document) {
    if (!isSnapTarget(*line)) continue;
    TPointF n, F;
    float d = 0.0f;
    if (!CalcFootOnLinePath(c + snap.modelShift, *line, n, F, d)) continue;
    // Ranking comes before the reach test, so a line too far away to pull can still get a guide.
    // Distances 9, 4 and 6 leave 4 as nearest and 6 as second, the 9 having been pushed down and
    // then replaced.
    if (!nearest || d < nearestDistance) {
      second = nearest;
      secondDistance = nearestDistance;
      nearest = line;
      nearestDistance = d;
    } else if (!second || d < secondDistance) {
      second = line;
      secondDistance = d;
    }
    // The whole shift the circle would have after this line's correction, in pixels.
    const TPointF touch = c + n * r;
    if (length(F - touch) * s >= kCircleTangentSnapPx) continue;
    const float g = length(view.worldToScreen(F) - (view.worldToScreen(touch) + snap.canvasShift));
    // The circle backs off along n when it crosses the line and moves forward when it falls short.
    // With scale 2, radius 10 and d 13 on the first line, the gap is 6 pixels, below 8, so
    // modelShift becomes 3 mm along n.
    snap.canvasShift = r > d ? snap.canvasShift - n * g : snap.canvasShift + n * g;
    snap.modelShift = snap.canvasShift / s;
    snap.snapped = true;
  }

  if (!canvas) return snap;
  const CanvasStroke kept = canvas->stroke;
  for (TSK_Path* line : document) {
    if (!isSnapTarget(*line) || (line != nearest && line != second)) continue;
    TPointF n, F;
    float d = 0.0f;
    if (!CalcFootOnLinePath(c + snap.modelShift, *line, n, F, d)) continue;
    canvas->stroke = {kGuideColor, kGuideThickness, TStrokeDash::Dot};
    const TPointF foot = view.worldToScreen(F);
    canvas->drawLine(view.worldToScreen(c) + snap.canvasShift, foot, 1.0f);
    canvas->stroke.dash = TStrokeDash::Solid;
    // Tested at the final position: a later line's correction may have moved the circle off a line
    // that pulled it before.
    if (std::abs(d - r) <= kTouchTolerance) {
      canvas->fillColor = kTouchColor;
      canvas->stroke.color = kTouchColor;
      canvas->fillEllipse(
          TRectF(foot.x - kTouchDotHalf, foot.y - kTouchDotHalf, foot.x + kTouchDotHalf, foot.y + kTouchDotHalf), 1.0f);
    }
    canvas->stroke.color = kept.color;
    canvas->stroke.thickness = kept.thickness;
  }
  return snap;
}

} // namespace skivora
