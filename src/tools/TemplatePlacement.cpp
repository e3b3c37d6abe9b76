/*
 * Duplicates a part and fits the copy into place while it is still outside the document, then adds
 * it, repaints and records the result for undo.
 */
#include "tools/TemplatePlacement.h"

#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/PathData.h"
#include "tools/EditContext.h"
#include "tools/PathConversion.h"

#include <cmath>

namespace skivora {

TSK_Path* PlaceTemplateCopy(const EditContext& ctx, const TSK_Path& part, TPointF p, TPointF u, TPointF viewTopLeft)
{
  std::unique_ptr<TSK_Path> copy = part.createCopy();
  copy->updateId(ctx.document().getNextID());
  copy->FSelected = false;
  const TRectF box = copy->Data().GetBounds();
  if (p.x == -1.0f && p.y == -1.0f) {
    copy->Data().Translate(viewTopLeft.x - box.Left, viewTopLeft.y - box.Top);
  } else {
    // Only the direction of u counts, not its length: (0, 1) and (0, 2) both give a quarter turn.
    const double turn = std::atan2(double(u.y), double(u.x));
    // Applied from left to right: the box centre goes to the origin, the turn happens there, and
    // the last step carries it to p.
    const TMatrix m = TMatrix::translation(-(box.Left + box.Right) / 2.0, -(box.Top + box.Bottom) / 2.0) *
                      TMatrix::rotation(turn) * TMatrix::translation(p.x, p.y);
    copy->TransformData(m);
  }
  MoveTemplateBy(*copy, {0.0f, 0.0f}); // start, end and centre from the new box
  TSK_Path* added = ctx.addToDocument(std::move(copy));
  ctx.services.RefreshCanvas();
  TakeUndoSnapshot(ctx);
  return added;
}

} // namespace skivora
