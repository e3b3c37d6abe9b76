/*
 * Gives the selected shapes the line type of a palette entry, chosen by click or by digit key. The
 * key path first makes the entry the pen and then runs the same function as a click, so tool
 * checks, mandala updates and undo are handled in one place. With Ctrl it goes to the palette
 * alone and leaves the pen as it is.
 */
#include "tools/PaletteCommands.h"

#include "canvas/CanvasInput.h"
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/MandalaCopies.h"

namespace skivora {

bool ApplyLineTypeToSelection(const EditContext& ctx, const CanvasInput& input, const LinePalette& palette, int index)
{
  EditorState& s = ctx.state;
  if (input.inMode(CanvasInputMode::Stitch) || input.inMode(CanvasInputMode::Offset) ||
      input.isPressed(ToolButton::sbBackdrop))
    return false;
  if (!s.document.PathList) return false;
  UndoStep step(ctx);
  const std::vector<TSK_Path*> changed = palette.applyToSelection(index, *s.document.PathList);
  // One copy of a mandala was restyled; the other sections follow it.
  for (TSK_Path* shape : changed) {
    if (shape->FMandalaID <= 0) continue;
    ctx.RemoveIntersectionsOf(shape);
    UpdateMandalaCopies(ctx, *shape, true);
  }
  if (!changed.empty()) {
    ctx.DeselectAll();
    step.changed();
  }
  ctx.services.RefreshCanvas();
  return !changed.empty();
}

bool SelectPaletteByKey(const EditContext& ctx, const CanvasInput& input, LinePalette& palette, char32_t key, bool ctrl)
{
  EditorState& s = ctx.state;
  // The range test comes before the narrowing to char: U+0131 would otherwise be cut to 0x31, the
  // digit 1, and pick a swatch.
  const std::optional<int> index = key < 0x80 ? LinePalette::entryForDigitKey(char(key)) : std::nullopt;
  if (!index || !s.document.PathList) return false;
  if (ctrl) {
    s.paint.FShowDblClickLilneTypeChangeWarning = false;
    s.paint.FSplitNotSelectedWarning = false;
    palette.TogglePaletteShapes(palette[*index], *s.document.PathList);
    ctx.services.RefreshCanvas();
    return true;
  }
  palette.SelectPalette(palette[*index]);
  // The result is dropped because the pen has changed in any case, so the key counts as used even
  // with nothing restyled.
  ApplyLineTypeToSelection(ctx, input, palette, *index);
  return true;
}

} // namespace skivora
