#pragma once
// Commands of the line-type palette on the drawing.
#include "tools/EditContext.h"

namespace skivora {

class CanvasInput;
class LinePalette;

// A left click on swatch `index` (the entry is the pen already): the selection takes the
// entry's line type, except while the stitching, offset or backdrop tool is active. A change
// clears the selection and is one undo step. Returns whether any shape changed.
bool ApplyLineTypeToSelection(const EditContext& ctx, const CanvasInput& input, const LinePalette& palette, int index);

} // namespace skivora
