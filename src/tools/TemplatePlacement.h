#pragma once
// Copies of repository parts placed into the drawing.
#include "platform/PointF.h"

class TSK_Path;

namespace skivora {

struct EditContext;

// Places a copy of the part on the active layer, with the document's next id, and takes one undo
// snapshot. At p = (-1, -1) (no point given) the copy's box starts at viewTopLeft; otherwise its
// box centre comes to p, turned by the direction u ((1, 0) keeps it upright). The copy gets no
// intersections.
TSK_Path* PlaceTemplateCopy(const EditContext& ctx, const TSK_Path& part, TPointF p, TPointF u, TPointF viewTopLeft);

} // namespace skivora
