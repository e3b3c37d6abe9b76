/*
 * Moves a shape's geometry and then, only if that succeeded, its mandala centre.
 */
#include "canvas/ShapeMove.h"

#include "canvas/PaintRules.h"
#include "document/EditorState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeTransforms.h"

namespace skivora {

bool MoveShapeBy(EditorState& state, TSK_Path& shape, TPointF offset)
{
  if (!MoveShapeGeometry(shape, offset, ApplyStrokeDefs(state.paint.FIsBlackBackgroundMode).DotRadius)) return false;
  if (!state.mandala.FIsMandalaMode && shape.FMandalaID > 0) {
    shape.FMandalaCenter += offset;
    // When several members move in turn, each overwrites this, and the centre of the last one
    // remains.
    state.mandala.FLastMandalaCenter = shape.FMandalaCenter;
  }
  return true;
}

} // namespace skivora
