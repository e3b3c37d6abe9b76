#pragma once
// The one mapping between the drawing (millimetres) and the canvas (pixels):
//   canvas = model × scale + offset,   model = (canvas − offset) / scale.
// The y axis is not flipped: model y grows downwards like canvas y. Both scale components are
// always equal; the x component is the one read where a single number is needed.
#include "platform/PointF.h"

#include <functional>
#include <optional>

namespace skivora {

// Zoom limits of wheel and pinch zoom, pixels per millimetre. "View All" does not clamp: a
// drawing 12 m wide fits an 800 pixel canvas only at about 0.07.
inline constexpr float kMinViewScale = 0.5f;
inline constexpr float kMaxViewScale = 200.0f;
// Pixels "View All" keeps free between the drawing and every edge of the canvas, whatever the
// scale: room to see the outermost shapes and to start a rubber band around them.
inline constexpr float kViewAllMarginPx = 4.0f;
// Scale and offset of a new window: 10 pixels per millimetre, model origin at the top-left.
inline constexpr float kInitialViewScale = 10.0f;

// Rounds to the nearest 0.001 (halves to even) the way model points taken from the pointer are
// stored. Values too large for the rounding, and NaN or infinities, come back unchanged.
float roundToThousandth(float value);

// The snap search of the canvas: the shape point near a canvas point, if any.
using SnapSearch = std::function<std::optional<TPointF>(const TPointF& canvasPoint)>;

struct ViewTransform {
  TPointF scale{kInitialViewScale, kInitialViewScale};
  TPointF offset{0.0f, 0.0f};

  TPointF worldToScreen(const TPointF& model) const;
  TPointF worldToScreen(float x, float y) const { return worldToScreen(TPointF{x, y}); }
  // Model point of a canvas point, each coordinate rounded to 0.001 mm.
  TPointF screenToWorld(const TPointF& canvasPoint) const;
  TPointF screenToWorld(float x, float y) const { return screenToWorld(TPointF{x, y}); }
  // With a snap search: its point, unrounded, unless Ctrl is held; the search runs either way.
  TPointF screenToWorld(const TPointF& canvasPoint, const SnapSearch& snap, bool ctrlHeld) const;

  // The model rectangle a canvas of this size shows; built from its two corners as they come.
  TRectF visibleModelRect(float canvasWidth, float canvasHeight) const;
  // Canvas rectangle spanned by two model points, not normalised.
  TRectF shapeScreenRect(const TPointF& a, const TPointF& b) const;
  // Length in millimetres of one canvas pixel.
  float pixelSize() const { return 1.0f / scale.x; }

  // "View All": fits the model rectangle (the bounds of every shape) into the canvas with a
  // 5 mm margin, at a scale that is a multiple of 0.1, normally the next one above the fit, with
  // the margin's corner on whole pixels 5 pixels up and left; no document gives the initial
  // view. Where that would bring shapes closer than kViewAllMarginPx to an edge of the canvas
  // (a drawing of half a metre or more, whose 5 mm are fewer pixels than the shift), the largest
  // multiple of 0.1 that keeps that margin, and below 0.1 the fit itself, with the offset moved
  // no further than keeps the margin on every side.
  static ViewTransform fitting(const std::optional<TRectF>& shapeBounds, float canvasWidth, float canvasHeight);
  // Sets the scale keeping the model point under the anchor. The scale stays within the zoom
  // limits widened to fittedScale (the scale "View All" set last, 0 for none) and to the scale
  // as it is: a zoom beyond a limit goes on from there instead of jumping to the limit, and
  // zooming out after zooming in comes back down to the fit.
  void zoomAbout(const TPointF& anchor, float newScale, float fittedScale = 0.0f);
  void pan(const TPointF& pixels) { offset += pixels; }

  bool operator==(const ViewTransform&) const = default;
};

// Euclidean distance of a and b when it is at most limit, else -1.
float DistanceWithin(const TPointF& a, const TPointF& b, float limit);
// True when the model point lies on the canvas within radius pixels of the canvas point.
bool IsWithinScreenRadius(const ViewTransform& view, const TPointF& model, float radiusPx, float canvasX,
                          float canvasY);

} // namespace skivora
