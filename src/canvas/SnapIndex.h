#pragma once
// A box index of the snap candidates of a document, kept between pointer moves: each shape's
// snap points (getControlPoints with arc centres and curve quarter points, and a curved text's
// anchor) and each crossing record's point, found by position around the pointer. The document
// tells it which shapes joined or changed; removals and new orders show in the shape list
// itself, which is compared pointer by pointer, so no shape is read unless it changed.
//
// Answers are positions in the document (or the intersection list), ascending, a superset of
// those with a point within the reach: a caller walking them visits candidates in list order
// exactly as a full scan would.
//
// A selection that moves with the pointer (a drag of it, or a paste being placed) is held out:
// from the first query that says the selection moves until the first that says it no longer
// does (or the selection changes), its shapes are in no answer and their moves are not filed.
// They change at every pointer move, and filing them again each time cost a pass over all of
// them per move. When let go they are filed once, where they came to rest.
#include "geometry/ShapeBoxIndex.h"
#include "geometry/ShapeListListener.h"
#include "platform/FlatSet.h"
#include "platform/PointF.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class TIntersections;
class TShapeList;
class TSK_Path;

namespace skivora {

// The box of every point the snap searches may offer for the shape; an empty optional box
// (Left > Right) for none.
TRectF SnapPointBox(TSK_Path& shape);

class SnapIndex : public ShapeListListener {
public:
  SnapIndex() = default;

  // Positions of the shapes of `list` that may have a snap point within `reach` of p. The list
  // must be the one this index listens to (directly or through a relay). With `selectionMoving`
  // the selected shapes are held out (see above).
  void shapesNear(const TShapeList& list, TPointF p, double reach, std::vector<int>& out, bool selectionMoving = false);
  // True when a query of `reach` around p takes in every shape of the list.
  bool coversAll(const TShapeList& list, TPointF p, double reach, bool selectionMoving = false);
  // Indexes of the records that may lie within `reach` of p.
  void intersectionsNear(const TIntersections& records, TPointF p, double reach, std::vector<int>& out);

  void shapesLeaving(const ShapeRemoval& removal) override;
  void shapeChanged(TSK_Path& shape) override;
  void shapeFieldsChanged(TSK_Path& shape) override;

  // How often the whole index was built from the shapes, and the records' part from the records
  // (for tests).
  int fullBuilds() const { return m_fullBuilds; }
  int recordBuilds() const { return m_recordBuilds; }
  // How many times a shape's snap points were filed, all shapes and builds together (for tests).
  uint64_t shapesFiled() const { return m_shapesFiled; }

private:
  void sync(const TShapeList& list, bool selectionMoving);
  void syncShapes(const TShapeList& list);
  void rebuildAll(const TShapeList& list);
  void rebuildGrid();
  void renew(int position);
  // The box of the shape at the position: none while it is held out.
  TRectF boxAt(size_t position);
  void holdOutSelection();
  void letGo();
  void noteChanged(TSK_Path* shape);

  // The document as last seen, and each shape's box by position.
  const TShapeList* m_list = nullptr;
  std::vector<TSK_Path*> m_items;
  std::vector<TRectF> m_boxes;
  std::unordered_map<const TSK_Path*, int> m_positions;
  TRectF m_extent; // of every finite box
  bool m_hasExtent = false;
  ShapeBoxIndex m_grid;
  // Positions renewed since the grid was built: not (or wrongly) in the grid, looked at each time.
  std::vector<int> m_loose;
  std::vector<char> m_isLoose;
  // Shapes told as changed since the last query; too many and everything is built again.
  std::vector<TSK_Path*> m_changed;
  bool m_changedOverflow = false;
  int m_fullBuilds = 0;
  uint64_t m_shapesFiled = 0;
  // The list's order revision when its places were last compared with m_items.
  uint64_t m_orderRevision = 0;
  // Something left the list since: its places are compared again.
  bool m_shapesLeft = false;

  // The moving selection held out, and whether it still is the selection.
  PointerSet<const TSK_Path> m_held;
  bool m_holding = false;
  bool m_holdBroken = false;

  // Brings the records' points up to the list: by the removals and additions since they were
  // last seen where the list tells them, else by reading the whole list again.
  void syncRecords(const TIntersections& records);
  void rebuildRecords(const TIntersections& records);

  // The crossing records' points as last seen, by place in the list. The grid files the records
  // under their places when it was laid out: each place's number in the grid (-1 for a record
  // added since, looked at each time) and each number's place now (-1: taken out). Records
  // added since stand after all the others, from m_recordsFiled on.
  const TIntersections* m_records = nullptr;
  uint64_t m_recordsRevision = 0;
  ShapeBoxIndex m_recordGrid;
  std::vector<TPointF> m_recordPoints;
  std::vector<int32_t> m_recordNumbers;
  std::vector<int32_t> m_recordPlaces;
  size_t m_recordsFiled = 0;
  int m_recordBuilds = 0;
};

} // namespace skivora
