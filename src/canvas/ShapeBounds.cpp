/*
 * Gathers the points of shapes into one rectangle, for the selection's extent and for the view of
 * a whole document. Both rest on boundsOfShapes, where an empty optional means that no point was
 * found. SelectionBounds keeps its last result and asks again only when the selection's revision
 * differs from the one it noted.
 */
#include "canvas/ShapeBounds.h"

#include "geometry/FiniteGeometry.h"
#include "geometry/SKPath.h"
#include "geometry/SelectedShapeSet.h"
#include "geometry/ShapeList.h"

#include <algorithm>

namespace skivora {

std::optional<TRectF> boundsOfShapes(const std::vector<TSK_Path*>& shapes)
{
  std::optional<TRectF> box;
  const auto add = [&](const TPointF& p) {
    if (!box) {
      // The first point seeds the box, so the origin is not drawn in: (3, 4) then (1, 9) give Left
      // 1, Top 4, Right 3, Bottom 9.
      box = TRectF(p, p);
      return;
    }
    box->Left = std::min(box->Left, p.x);
    box->Top = std::min(box->Top, p.y);
    box->Right = std::max(box->Right, p.x);
    box->Bottom = std::max(box->Bottom, p.y);
  };
  for (TSK_Path* shape : shapes) {
    if (!hasFiniteGeometry(*shape)) continue; // an infinite box would fit nothing
    if (isKind(*shape, TShapeKind::Line)) {
      // Its other snap points lie between its ends, and are worked out in single values that
      // overflow for ends near the end of their range.
      add(shape->FStartPt);
      add(shape->FEndPt);
      continue;
    }
    const TPointFArray points = shape->getControlPoints(false, false, false);
    // A shape without snap points is left out whole; its outline is not read either.
    if (points.empty()) continue;
    for (const TPointF& p : points) add(p);
    for (const TPathPoint& p : shape->Data().points())
      if (p.Kind == TPathPointKind::LineTo || p.Kind == TPathPointKind::CurveTo) add(p.Point);
  }
  return box;
}

TRectF GetBoundsOfShapes(const std::vector<TSK_Path*>& shapes)
{
  return boundsOfShapes(shapes).value_or(TRectF());
}

std::optional<TRectF> SelectionBounds::of(const SelectedShapeSet& selection, const TShapeList& document)
{
  if (selection.revision() != m_revision) {
    m_bounds = boundsOfShapes(selection.inOrder(document));
    m_revision = selection.revision();
  }
  return m_bounds;
}

ViewTransform viewAll(const TShapeList& document, float canvasWidth, float canvasHeight)
{
  // Only a document without shapes passes nullopt; one whose shapes yield no points is fitted to
  // the default rectangle.
  if (document.isEmpty()) return ViewTransform::fitting(std::nullopt, canvasWidth, canvasHeight);
  return ViewTransform::fitting(GetBoundsOfShapes(document.items()), canvasWidth, canvasHeight);
}

} // namespace skivora
