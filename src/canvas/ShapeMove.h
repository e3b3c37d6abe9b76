#pragma once
// Moving one shape by an offset as every command does it (dragging, nudging, pasting, aligning):
// the kind's rule (ShapeTransforms.h) with the dot size of the current background; outside
// mandala mode a mandala member carries its mandala centre along, which becomes the window's
// current mandala centre. Intersections, the other mandala sections, repainting and undo are the
// caller's.
#include "platform/PointF.h"

class TSK_Path;

namespace skivora {

class EditorState;

// True when the shape's kind has a move rule.
bool MoveShapeBy(EditorState& state, TSK_Path& shape, TPointF offset);

} // namespace skivora
