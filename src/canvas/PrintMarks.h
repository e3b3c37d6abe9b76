#pragma once
// Marks drawn on printed pages (and over the canvas's print-page frames): the tile overlap marks
// that line neighbouring sheets up, and the calibration ruler whose printed length tells how far
// the printer is off. Both are computed in drawing millimetres and drawn through the view.
#include "canvas/CanvasPainter.h"
#include "canvas/ViewTransform.h"
#include "platform/PointF.h"

#include <array>
#include <vector>

namespace skivora {

struct MarkSegment {
  TPointF from;
  TPointF to;
  bool operator==(const MarkSegment&) const = default;
};

// Eight marks across the page's edges, half the overlap length in from each corner; each runs
// the overlap length (at least 8 and at most 16 mm) to both sides of its edge.
std::array<MarkSegment, 8> tileOverlapMarks(const TRectF& pageMm, float overlapMm);

// In red at the canvas's stroke thickness; the stroke colour is black afterwards.
void PaintTileOverlapMarks(CanvasPainter& canvas, const ViewTransform& view, const TRectF& pageMm, float overlapMm);

// The calibration ruler of a page: two 100 mm arms with a tick every 10 mm (4 mm long at 0, 50
// and 100 mm, else 2 mm), running along the page's edges from the corner into the page. The
// corner of the printable area (0 bottom-right, 1 bottom-left, 2 top-left, 3 top-right; any
// other value draws nothing), or 5 mm further out in the margin when the ruler is not inside.
std::vector<MarkSegment> calibrationRulerSegments(const TRectF& printableMm, int corner, bool inside);

// In black, 3 × the print line factor wide.
void DrawPrintCalibrationScale(CanvasPainter& canvas, const ViewTransform& view, const TRectF& printableMm, int corner,
                               bool inside, float lineFactor);

} // namespace skivora
