#include "canvas/RoutePainting.h"

#include "canvas/CanvasScene.h" // ApplyViewTransform
#include "geometry/PathConnection.h"
#include "geometry/SKPath.h"

namespace skivora {

const TRouteVertex* PaintRoute(CanvasPainter& canvas, const ViewTransform& view, const TStrokeDefs& strokeDefs,
                               const TVertexNetwork& network, const TRouteVertex& vertex)
{
  const TRouteVertex* v = &vertex;
  // Each step goes one vertex nearer the start; more steps than vertices would be a cycle.
  for (int steps = 0; v->MinDistJoint() && v->MinDistFromVertex() && steps < network.Count(); ++steps) {
    canvas.stroke.color = strokeDefs.RulerPathColor;
    canvas.fillColor = strokeDefs.RulerPathColor;
    canvas.stroke.thickness = strokeDefs.SelectionThickness;
    if (const std::unique_ptr<TSK_Path> piece = v->MinDistJoint()->getActualPath())
      canvas.drawPath(ApplyViewTransform(piece->Data(), view, view.offset), 1.0f);
    v = v->MinDistFromVertex();
  }
  return v;
}

} // namespace skivora
