#include "canvas/ViewTransform.h"

#include <algorithm>
#include <cmath>

namespace skivora {
namespace {

// Nearest integer, halves to the even neighbour (the default floating-point rounding mode).
double roundHalfToEven(double value)
{
  return std::nearbyint(value);
}

} // namespace

float roundToThousandth(float value)
{
  const double scaled = double(value) * 1000.0;
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18) return value;
  return float(double(std::llrint(scaled)) / 1000.0);
}

TPointF ViewTransform::worldToScreen(const TPointF& model) const
{
  return {model.x * scale.x + offset.x, model.y * scale.y + offset.y};
}

TPointF ViewTransform::screenToWorld(const TPointF& canvasPoint) const
{
  const float x = (canvasPoint.x - offset.x) / scale.x;
  const float y = (canvasPoint.y - offset.y) / scale.y;
  return {roundToThousandth(x), roundToThousandth(y)};
}

TPointF ViewTransform::screenToWorld(const TPointF& canvasPoint, const SnapSearch& snap, bool ctrlHeld) const
{
  if (snap) {
    const auto snapped = snap(canvasPoint);
    if (snapped && !ctrlHeld) return *snapped;
  }
  return screenToWorld(canvasPoint);
}

TRectF ViewTransform::visibleModelRect(float canvasWidth, float canvasHeight) const
{
  const float s = scale.x;
  return {TPointF{-offset.x / s, -offset.y / s}, TPointF{(canvasWidth - offset.x) / s, (canvasHeight - offset.y) / s}};
}

TRectF ViewTransform::shapeScreenRect(const TPointF& a, const TPointF& b) const
{
  return {worldToScreen(a), worldToScreen(b)};
}

ViewTransform ViewTransform::fitting(const std::optional<TRectF>& shapeBounds, float canvasWidth, float canvasHeight)
{
  ViewTransform view;
  if (!shapeBounds) return view;
  const TRectF& shapes = *shapeBounds;
  const TPointF topLeft{shapes.Left - 5.0f, shapes.Top - 5.0f};
  const TPointF bottomRight{shapes.Right + 5.0f, shapes.Bottom + 5.0f};
  const float w = std::max(bottomRight.x - topLeft.x, 10.0f);
  const float h = std::max(bottomRight.y - topLeft.y, 10.0f);
  const float fit = std::min(canvasWidth / w, canvasHeight / h);
  // The margin's top-left corner on whole pixels, then 5 pixels further up and left.
  const auto shiftedOffset = [&topLeft](float s) {
    const TPointF off = -topLeft * s;
    return TPointF{float(roundHalfToEven(off.x)) - 5.0f, float(roundHalfToEven(off.y)) - 5.0f};
  };
  constexpr float m = kViewAllMarginPx;
  const auto shows = [&](const ViewTransform& v) {
    const TPointF a = v.worldToScreen(shapes.topLeft());
    const TPointF b = v.worldToScreen(shapes.Right, shapes.Bottom);
    return a.x >= m && a.y >= m && b.x <= canvasWidth - m && b.y <= canvasHeight - m;
  };
  // The shifted offset moved just far enough, on whole pixels, to keep the margin on every side.
  const auto keptInside = [&](float s) {
    const auto axis = [s](float preferred, float low, float high, float size) {
      const double least = std::ceil(double(m) - double(low) * s);
      const double most = std::floor(double(size) - double(m) - double(high) * s);
      return least <= most ? float(std::clamp(double(preferred), least, most)) : float(least);
    };
    const TPointF preferred = shiftedOffset(s);
    return ViewTransform{{s, s},
                         {axis(preferred.x, shapes.Left, shapes.Right, canvasWidth),
                          axis(preferred.y, shapes.Top, shapes.Bottom, canvasHeight)}};
  };

  // Normally the next multiple of 0.1 above the fit: the margin takes up what it adds.
  const auto rounded = float(roundHalfToEven((double(fit) + 0.05) * 10.0) / 10.0);
  view = {{rounded, rounded}, shiftedOffset(rounded)};
  if (shows(view) || !(fit > 0.0f) || !std::isfinite(fit)) return view;
  // On a small scale the rounding and the shift outgrow the margin: the largest multiple of 0.1
  // that keeps the pixel margin, and below 0.1 the fit itself, less a pixel so that the offset
  // can stay on whole pixels.
  for (double tenths = std::floor(double(fit) * 10.0); tenths >= 1.0; tenths -= 1.0) {
    const ViewTransform tenth = keptInside(float(tenths / 10.0));
    if (shows(tenth)) return tenth;
  }
  float s = fit;
  if (shapes.width() > 0.0f) s = std::min(s, (canvasWidth - 1.0f - 2.0f * m) / shapes.width());
  if (shapes.height() > 0.0f) s = std::min(s, (canvasHeight - 1.0f - 2.0f * m) / shapes.height());
  return s > 0.0f ? keptInside(s) : view;
}

void ViewTransform::zoomAbout(const TPointF& anchor, float newScale, float fittedScale)
{
  const TPointF model = screenToWorld(anchor);
  // "View All" may leave the scale beyond a limit (a drawing metres wide fits only far below
  // 0.5): from there a zoom goes on from the scale it has instead of jumping to the limit, and
  // back out no further than the fit.
  float lowest = std::min(kMinViewScale, scale.x);
  float highest = std::max(kMaxViewScale, scale.x);
  float s = newScale;
  if (fittedScale > 0.0f && std::isfinite(fittedScale)) {
    lowest = std::min(lowest, fittedScale);
    highest = std::max(highest, fittedScale);
    // Steps in and the same steps out multiply by factors that are not exact inverses in floats:
    // a scale within this of the fit is the fit.
    constexpr float kSameAsFit = 1e-4f; // relative
    if (std::fabs(s - fittedScale) <= fittedScale * kSameAsFit) s = fittedScale;
  }
  if (s < lowest) s = lowest;
  if (s > highest) s = highest;
  scale = {s, s};
  offset += anchor - worldToScreen(model);
}

float DistanceWithin(const TPointF& a, const TPointF& b, float limit)
{
  const float d = float((a - b).length());
  return d <= limit ? d : -1.0f;
}

bool IsWithinScreenRadius(const ViewTransform& view, const TPointF& model, float radiusPx, float canvasX, float canvasY)
{
  const TPointF p = view.worldToScreen(model);
  const float dx = p.x - canvasX;
  const float dy = p.y - canvasY;
  return dx * dx + dy * dy <= radiusPx * radiusPx;
}

} // namespace skivora
