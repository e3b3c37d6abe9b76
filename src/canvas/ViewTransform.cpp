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
  const TPointF topLeft{shapeBounds->Left - 5.0f, shapeBounds->Top - 5.0f};
  const TPointF bottomRight{shapeBounds->Right + 5.0f, shapeBounds->Bottom + 5.0f};
  const float w = std::max(bottomRight.x - topLeft.x, 10.0f);
  const float h = std::max(bottomRight.y - topLeft.y, 10.0f);
  float s = std::min(canvasWidth / w, canvasHeight / h);
  s = float(roundHalfToEven((double(s) + 0.05) * 10.0) / 10.0);
  view.scale = {s, s};
  const TPointF off = -topLeft * s;
  view.offset = {float(roundHalfToEven(off.x)) - 5.0f, float(roundHalfToEven(off.y)) - 5.0f};
  return view;
}

void ViewTransform::zoomAbout(const TPointF& anchor, float newScale)
{
  const TPointF model = screenToWorld(anchor);
  float s = newScale;
  if (s < kMinViewScale) s = kMinViewScale;
  if (s > kMaxViewScale) s = kMaxViewScale;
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
