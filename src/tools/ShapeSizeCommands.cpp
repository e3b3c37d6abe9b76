#include "tools/ShapeSizeCommands.h"

#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"

namespace skivora {
namespace {

// Runs change on each selected shape of the kind; change answers whether it altered the shape.
// Intersections are dropped before and renewed after, so the list never names stale points.
template <typename Change> bool changeSelected(const EditContext& ctx, TShapeKind kind, Change change)
{
  UndoStep step(ctx);
  std::vector<TSK_Path*> changed;
  for (TSK_Path* shape : ctx.GetSelectedShapes(true, true)) {
    if (!isKind(*shape, kind)) continue;
    ctx.RemoveIntersectionsOf(shape);
    if (change(*shape)) changed.push_back(shape);
    ctx.UpdateIntersectionsOf(shape);
  }
  if (changed.empty()) return false;
  ctx.services.ForgetGroupBounds(changed);
  ctx.services.RefreshCanvas();
  step.changed();
  return true;
}

} // namespace

bool ApplyLineLength(const EditContext& ctx, float length)
{
  return changeSelected(ctx, TShapeKind::Line, [length](TSK_Path& line) {
    const TPointF start = line.FStartPt;
    const TPointF end = start + UnitVector(start, line.FEndPt) * length;
    if (end == line.FEndPt) return false;
    line.drawLinePath(start, end);
    return true;
  });
}

bool ApplyEllipseSize(const EditContext& ctx, float width, float height)
{
  return changeSelected(ctx, TShapeKind::Ellipse, [width, height](TSK_Path& ellipse) {
    if (ellipse.FWidth == width && ellipse.FHeight == height) return false;
    ellipse.drawEllipsePath(ellipse.FCenter, width, height);
    return true;
  });
}

} // namespace skivora
