#pragma once
// Geometry of direct manipulation on the canvas: where a dragged shape end lands (a line end
// keeping its direction, an arc end staying on its circle with its sweep snapped to whole
// degrees), and where a dragged Bézier handle goes when it keeps its direction. Pure functions
// of their arguments; CanvasInput applies them to the document.
#include "canvas/DragInfos.h"
#include "canvas/InputEvents.h"
#include "canvas/ViewTransform.h"
#include "platform/PointF.h"

#include <vector>

class TSK_Path;

namespace skivora {

// An arc's sweep under a drag is pulled to a multiple of 5 degrees within this many degrees,
// else to a whole degree within the second tolerance.
inline constexpr float kArcSweepSnapToFive = 1.0f;
inline constexpr float kArcSweepSnapToWhole = 0.1f;

// The angle between c→P and c→Q (0 to 180 degrees), pulled to a multiple of 5 or to a whole
// degree unless noSnap.
float SnapDraggedArcAngle(float degrees, bool noSnap);

// The sweep of an arc with centre `arc.FCenter` whose end Q is dragged while P stays: Q is put
// on the arc's circle at the snapped angle from P (on the side of P nearer the pointer), and
// the sweep keeps the sign of the arc's present sweep. reversed: P is the arc's end, Q its start.
float DraggedArcSweep(const TSK_Path& arc, TPointF P, TPointF& Q, bool reversed, bool ctrlHeld);

// What an end drag makes of one shape at the drag point m (millimetres) with the pointer at
// pointerPx: the moved ends, their canvas positions and the sweep.
struct DraggedEnds {
  TPointF startMm;
  TPointF endMm;
  TPointF startPx;
  TPointF endPx;
  float sweep = 0.0f;
};

// The shape's geometry as stored (no drag).
DraggedEnds StoredEnds(const TSK_Path& shape, const ViewTransform& view);
// The geometry under the handles of `edges` that name this shape, applied in order. A group
// member keeps its geometry. Shift keeps a line's direction; Ctrl stops arc snapping.
DraggedEnds DraggedEndsOf(const TSK_Path& shape, const std::vector<TEdgeDraggingInfo>& edges, TPointF m,
                          TPointF pointerPx, const ViewTransform& view, ModifierKeys keys);

// q projected onto the line from the handle's anchor (its end point) through the handle; q
// itself when the handle lies on its anchor.
TPointF ConstrainHandleDirection(const TBezierEditingInfo& info, TPointF q);

} // namespace skivora
