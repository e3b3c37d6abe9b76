#pragma once
// The tangent snap of a dragged circle: while a lone circle moves, nearby lines (other than the
// selected ones) pull it so that it touches them, and a canvas, when given, gets dotted guides
// from the circle's centre to the two nearest lines with a dot where the circle touches one.
#include "canvas/ViewTransform.h"
#include "platform/PointF.h"

class TSK_Path;
class TShapeList;

namespace skivora {

class CanvasPainter;

struct CircleTangentSnap {
  bool snapped = false; // at least one line pulled the circle
  TPointF modelShift;   // millimetres
  TPointF canvasShift;  // pixels
};

// A line pulls the circle when the whole shift, after its correction, stays below this many
// canvas pixels.
inline constexpr float kCircleTangentSnapPx = 8.0f;

// Only an ELLIPSE whose width and height agree within 0.001 mm is a circle; anything else gets
// no shift. Each accepted line corrects the position the lines before it in document order left.
CircleTangentSnap SnapCircleTangent(const TShapeList& document, const ViewTransform& view, TSK_Path& circle,
                                    CanvasPainter* canvas);

} // namespace skivora
