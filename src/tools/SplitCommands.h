#pragma once
// Splitting one shape into two at a point: the Alt+click on a selected shape, and the split
// that the automation interface, trimming and the closing of outlines use. The shape keeps the
// part from its start to the point with its id; the second part is a new shape.
#include "platform/PointF.h"

class TSK_Path;

namespace skivora {

struct CanvasQueryContext;
struct EditContext;

// Splits a LINE, ARC or circle at the point (millimetres, on the shape); no undo step, no
// repaint. A circle becomes a full-turn ARC starting and ending there; a LINE or ARC gets a
// second part on its own layer, and both parts are selected. A mandala member and its second
// part become mandalas of their own. False, nothing changed, at an end of the shape, for an arc
// piece of 0.4 mm or less, or for any other kind.
bool SplitShapeAt(const EditContext& ctx, TSK_Path& shape, TPointF point);

// Splits a BEZIER of the document at the curve point nearest `point` and adds the second part on
// the curve's layer, both with their intersections. Null, nothing changed, when the point lies
// more than 3 mm from the curve or at one of its ends.
TSK_Path* SplitBezierAt(const EditContext& ctx, TSK_Path& shape, TPointF point);

// The crossing of the document's intersection list on the shape nearest the canvas point and
// less than 12 pixels from it.
bool NearestIntersectionOn(const EditContext& ctx, const CanvasQueryContext& query, const TSK_Path& shape,
                           TPointF& point, float x, float y);

// The Alt+click at the canvas point: splits the first selected LINE, BEZIER, ARC or circle under
// it (4 pixels) that can be split, as one undo step. True when any candidate lay under the click,
// split or not: the click is used up. When only unselected candidates were there,
// FSplitNotSelectedWarning is set.
bool SplitAtClick(const EditContext& ctx, const CanvasQueryContext& query, float x, float y);

} // namespace skivora
