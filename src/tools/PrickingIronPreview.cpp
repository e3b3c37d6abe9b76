/*
 * Draws one frame of the pricking preview from the row's state and the mouse, changing neither. It
 * paints nothing until a row has its origin and an iron is chosen. The route comes from ConnectRow
 * and the ring and holes from LayOutStamp, the same two functions the click uses, so preview and
 * click share their geometry. The target is found in world coordinates first, and everything is
 * then mapped through the view being painted.
 */
#include "tools/PrickingIronPreview.h"

#include "canvas/CanvasScene.h" // ApplyViewTransform
#include "canvas/RoutePainting.h"
#include "document/DocumentFile.h" // kStitchHolePaletteIndex
#include "document/StitchState.h"
#include "geometry/PathConnection.h"
#include "geometry/SKPath.h"
#include "tools/PrickingIronStamp.h"
#include "tools/PrickingTool.h"
#include "tools/StitchPlacement.h"

namespace skivora {

void PaintPrickingIronPreview(CanvasPainter& canvas, const HolePlacementContext& ctx,
                              const PrickingIronPreviewInput& input)
{
  const StitchState& stitch = ctx.stitch;
  if (stitch.FStitchingCount < 1 || !stitch.FSelectedPrickingIron) return;
  const CanvasQueryContext& query = ctx.query;
  const ViewTransform view = input.paintView.value_or(query.view);

  if (input.sticky) {
    const std::unique_ptr<TVertexNetwork> network = ConnectRow(query, stitch.FStitchRealOrigin, *input.sticky);
    // A null vertex drops only the route; the ring and the holes are still drawn.
    if (const TRouteVertex* vertex = network->GetVertex(*input.sticky))
      PaintRoute(canvas, view, input.strokeDefs, *network, *vertex);
  }

  const TPointF target = query.ScreenToWorldSnapped(input.mousePos);
  const StampLayout layout = LayOutStamp(stitch, target, true, input.shiftHeld);

  const TPointF last = stitch.FStitchRealLastPos;
  const TPointF corner1 = view.worldToScreen(last - TPointF{layout.reachRadius, layout.reachRadius});
  const TPointF corner2 = view.worldToScreen(last + TPointF{layout.reachRadius, layout.reachRadius});
  canvas.stroke = {kReachColor, kReachThickness, TStrokeDash::Solid};
  canvas.drawEllipse(TRectF(corner1.x, corner1.y, corner2.x, corner2.y), 1.0f);

  for (int i : layout.laid()) {
    const TPointF at = layout.positions[size_t(i)];
    // A temporary shape with id -1, built only for its centre, dash and outline and gone after
    // this pass of the loop.
    TSK_Path hole(kStitchHolePaletteIndex, ctx.holeColor, ctx.holeThickness, ctx.holeDash, -1);
    hole.createStichPath(at, ctx.inverted, stitch.FSelectedPrickingIron, layout.rotation, 0.0f);
    const TPointF centre = view.worldToScreen(hole.FCenter);
    canvas.stroke = {hole.FColor, 1.5f, hole.FDash};
    canvas.fillColor = hole.FColor;
    // The disc keeps its pixel size at any zoom, while the outline below goes through the view and
    // scales with it.
    canvas.fillEllipse(TRectF(centre.x - kPreviewDiscRadiusPx, centre.y - kPreviewDiscRadiusPx,
                              centre.x + kPreviewDiscRadiusPx, centre.y + kPreviewDiscRadiusPx),
                       0.6f);
    canvas.drawPath(ApplyViewTransform(hole.Data(), view, view.offset), 0.7f);
  }
}

} // namespace skivora
