#pragma once
// The cuts that trimming, splitting and the closing of outlines share: an arc cut into the piece
// before one point and the piece after another, and a Bézier curve split in two at the curve
// point nearest a point.
#include "geometry/CubicBezierCurve.h"
#include "platform/PointF.h"

#include <memory>
#include <utility>

class TSK_Path;

namespace skivora {

// An ELLIPSE whose width and height differ by at most 0.01 mm: trimmed and split like an arc.
bool IsCircle(const TSK_Path& shape);

// A new shape with the pen (palette index, colour, thickness, dash) of `source`, kind OTHER.
std::unique_ptr<TSK_Path> ShapeWithPenOf(const TSK_Path& source, int32_t id);

// The pieces of an ARC that a cut between `beforeCut` (towards the start) and `afterCut`
// (towards the end) leaves: start→beforeCut and afterCut→end, each made only when it is longer
// than 0.4 mm (rounded to 0.01) and does not start and end at the same point. They keep the
// centre, the radii and the turning sense; a piece longer than half the circle is reflex.
struct ArcCutPieces {
  std::unique_ptr<TSK_Path> before;
  std::unique_ptr<TSK_Path> after;
};
ArcCutPieces TrimArcAtPoint(const TSK_Path& arc, TPointF beforeCut, TPointF afterCut);

// The curve split at the parameter t (de Casteljau): the part [0, t] and the part [t, 1].
std::pair<CubicBezierCurve, CubicBezierCurve> SplitCubicAt(const CubicBezierCurve& curve, double t);

// Splits a BEZIER at the curve point nearest p (de Casteljau): the curve keeps the part from its
// start, the part to its end is returned (the curve's pen, id 0). Null, and the curve untouched,
// when p lies more than 3 mm from the curve or the curve point is one of its ends.
std::unique_ptr<TSK_Path> SplitBezierCurve(TSK_Path& curve, TPointF p);

} // namespace skivora
