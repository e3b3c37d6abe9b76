#pragma once
// The shortest route of a route network drawn on the canvas: the measuring ruler and the
// pricking tool's preview show which shapes lead from the start to the point under the mouse.
#include "canvas/CanvasPainter.h"
#include "canvas/PaintRules.h"
#include "canvas/ViewTransform.h"

class TRouteVertex;
class TVertexNetwork;

namespace skivora {

// Draws each piece of the route that leads back from the vertex to the network's start, in the
// ruler path colour at the selection thickness; returns the start (the vertex without a joint).
const TRouteVertex* PaintRoute(CanvasPainter& canvas, const ViewTransform& view, const TStrokeDefs& strokeDefs,
                               const TVertexNetwork& network, const TRouteVertex& vertex);

} // namespace skivora
