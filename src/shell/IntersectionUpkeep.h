#pragma once
// Keeping the document's intersection list up to date: after a shape is created or changed its
// crossings and touches with the rest of the drawing are added; before it changes or goes away
// its records are removed. The list is never recomputed from scratch by these calls.
#include "geometry/Intersection.h"
#include "geometry/ShapeBoxIndex.h"

#include <unordered_set>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

// LINE, BEZIER, ARC, ELLIPSE and DOT shapes that are not dimension lines.
bool TakesPartInIntersections(const TSK_Path& shape);

// Adds the crossings and touches of shape with every shape of the document it may meet: shapes on
// hidden layers, of other layers when either layer is independent, and shapes that take no part
// are passed over. The caller skips this while a drag is running.
void UpdateIntersectionsOf(const TShapeList& document, TIntersections& list, TSK_Path* shape);

// The touches of a pair of LINE, ARC or BEZIER shapes: ends within 0.05 mm of each other (at
// their midpoint, not crossing) and an end within 0.05 mm of the inside of a LINE (on the line,
// crossing). Points within 0.05 mm of one of crossingPoints or of a touch added here are skipped.
void AddTouchIntersections(TSK_Path* shape, TSK_Path* other, TIntersections& list,
                           const std::vector<TPointF>& crossingPoints);

// Removes every record that names the shape.
void RemoveIntersectionsOf(TIntersections& list, const TSK_Path* shape);
// The same for many shapes at once.
void RemoveIntersectionsOf(TIntersections& list, const std::unordered_set<const TSK_Path*>& shapes);

// The upkeep while a document is being filled shape by shape: each shape appended to the
// document is met only with the earlier shapes whose boxes come near its own, in document order,
// so the records are the same as UpdateIntersectionsOf would make, without comparing every pair.
class IntersectionFiller {
public:
  IntersectionFiller(const TShapeList& document, TIntersections& list) : m_document(document), m_list(list) {}
  // The shape has just been appended to the document.
  void shapeAppended(TSK_Path* shape);

private:
  const TShapeList& m_document;
  TIntersections& m_list;
  ShapeBoxIndex m_index;
  std::vector<TSK_Path*> m_shapes; // by index in m_index
};

} // namespace skivora
