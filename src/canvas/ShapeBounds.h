#pragma once
// The bounding rectangle of a set of shapes as the canvas sees it (the "View All" fit, the
// selection's extent on the rulers), and the "View All" view of a document.
#include "canvas/ViewTransform.h"
#include "platform/PointF.h"

#include <cstdint>
#include <optional>
#include <vector>

class SelectedShapeSet;
class TSK_Path;
class TShapeList;

namespace skivora {

// From each shape's snap points (no arc centre, no quarter points; of a LINE its ends) and, for
// every kind but LINE, the points of its outline's line and curve pieces; a shape whose geometry
// is not finite (hasFiniteGeometry) contributes nothing. nullopt when no shape contributes a
// point. Its corners are points of the shapes; its width and height may lie beyond the range of
// single values (TRectF::width overflows then).
std::optional<TRectF> boundsOfShapes(const std::vector<TSK_Path*>& shapes);
// The same, with the empty rectangle at (0, 0) for no points.
TRectF GetBoundsOfShapes(const std::vector<TSK_Path*>& shapes);

// The selection's bounds (boundsOfShapes of the selected shapes), worked out again only when the
// selection or a selected shape changed since the last question, whatever changed it: the mouse,
// a command, an import or a typed text.
class SelectionBounds {
public:
  std::optional<TRectF> of(const SelectedShapeSet& selection, const TShapeList& document);

private:
  uint64_t m_revision = UINT64_MAX;
  std::optional<TRectF> m_bounds;
};

// "View All" for a canvas of the given size: the initial view for an empty document.
ViewTransform viewAll(const TShapeList& document, float canvasWidth, float canvasHeight);

} // namespace skivora
