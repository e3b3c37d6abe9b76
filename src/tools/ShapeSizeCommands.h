#pragma once
// A typed length or size given to the selection (Enter in the line length or ellipse size boxes).
#include "tools/EditContext.h"

namespace skivora {

// Every selected LINE keeps its start and direction and gets the length (mm). The changed lines
// get their intersections again. True when any line changed (one undo step, repainted).
bool ApplyLineLength(const EditContext& ctx, float length);
// Every selected ELLIPSE keeps its centre and gets the width and height (mm), with its
// intersections renewed. True when any ellipse changed.
bool ApplyEllipseSize(const EditContext& ctx, float width, float height);

} // namespace skivora
