#pragma once
// What the canvas shows while a row of the pricking tool is under way: the route from the row's
// origin to the point under the mouse, the reach of the iron about the last hole (an opaque
// green-yellow ring) and the holes the next stamp would make towards the mouse.
#include "canvas/CanvasPainter.h"
#include "canvas/PaintRules.h"
#include "canvas/ViewTransform.h"
#include "platform/PointF.h"

#include <optional>

namespace skivora {

struct HolePlacementContext;

// The reach ring's colour and width.
inline constexpr TAlphaColor kReachColor = 0xFFADFF2F;
inline constexpr float kReachThickness = 0.8f;
// Each previewed hole: a disc of this radius (pixels) under its outline.
inline constexpr float kPreviewDiscRadiusPx = 3.0f;

struct PrickingIronPreviewInput {
  TPointF mousePos;              // FLastMousePos, canvas pixels
  std::optional<TPointF> sticky; // FStickyPoint while FStickyExists
  bool shiftHeld = false;
  TStrokeDefs strokeDefs;
  // The view the preview is drawn in (a printed or previewed page's); none: the screen's, which
  // the pointer is always read in.
  std::optional<ViewTransform> paintView;
};

// Paints the preview; nothing while no row is under way or no iron is chosen. Changes neither
// the document nor the row.
void PaintPrickingIronPreview(CanvasPainter& canvas, const HolePlacementContext& ctx,
                              const PrickingIronPreviewInput& input);

} // namespace skivora
