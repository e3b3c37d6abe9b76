#pragma once
// Line symmetry: mirrored copies of shapes across a chosen line.
#include "platform/PointF.h"

#include <vector>

class TSK_Path;

namespace skivora {

struct EditContext;

// p mirrored across the line through a with unit direction u.
TPointF MirrorPointAcross(TPointF p, TPointF a, TPointF u);

// Adds a selected mirror image of every listed shape (the axis LINE itself excepted) across the
// axis, which is first straightened when it is almost on an axis. Linked holes copied together
// stay linked. No undo step, no repaint; true when a copy was made.
bool DuplicateShapesMirrored(const EditContext& ctx, const std::vector<TSK_Path*>& shapes, TSK_Path& axis);

// Marks the selection (one shape per mandala) to be mirrored and waits for the axis.
void MarkSymmetryTargets(const EditContext& ctx);
// Mirrors the marked shapes across the clicked axis LINE and ends the mode; one undo step.
bool MirrorSymmetryTargets(const EditContext& ctx, TSK_Path& axis);

} // namespace skivora
