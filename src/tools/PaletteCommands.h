#pragma once
// Commands of the line-type palette on the drawing.
#include "tools/EditContext.h"

namespace skivora {

class CanvasInput;
class LinePalette;

// A left click on swatch `index` (the entry is the pen already): the selection takes the
// entry's line type, except while the stitching, offset or backdrop tool is active; the other
// copies of a restyled mandala member follow it. A change clears the selection and is one undo
// step. Returns whether any shape changed.
bool ApplyLineTypeToSelection(const EditContext& ctx, const CanvasInput& input, const LinePalette& palette, int index);

// A digit key as a left click on its swatch (1 … 9 for swatches 0 … 8, 0 for swatch 9): the
// entry becomes the pen and the selection takes its line type; with Ctrl the entry's line type
// is hidden or shown instead. False for any other character.
bool SelectPaletteByKey(const EditContext& ctx, const CanvasInput& input, LinePalette& palette, char32_t key,
                        bool ctrl);

} // namespace skivora
