#include "tools/PaletteCommands.h"

#include "canvas/CanvasInput.h"
#include "canvas/LinePalette.h"
#include "document/EditorState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/UndoHistory.h"

namespace skivora {

bool ApplyLineTypeToSelection(const EditContext& ctx, const CanvasInput& input, const LinePalette& palette, int index)
{
  EditorState& s = ctx.state;
  if (s.FIsStitchTool || s.FIsOffsetMode || input.isPressed(ToolButton::sbBackdrop)) return false;
  if (!s.PathList) return false;
  UndoStep step(ctx);
  const std::vector<TSK_Path*> changed = palette.applyToSelection(index, *s.PathList);
  if (!changed.empty()) {
    ctx.DeselectAll();
    step.changed();
  }
  ctx.services.RefreshCanvas();
  return !changed.empty();
}

} // namespace skivora
