#pragma once
// Which shapes, shape ends and intersections lie under the pointer. Pixel radii are turned into
// millimetres with the view (PixelTolerance), so a hit feels the same at every zoom. Lists are
// new and belong to the caller; the shapes and intersections in them stay with the document.
#include "canvas/CanvasQueryContext.h"
#include "canvas/ClickRadius.h"
#include "canvas/DragInfos.h"
#include "platform/PointF.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class TIntersection;
class TIntersections;
class TSK_Path;
class TShapeList;

namespace skivora {

// Shape ends and intersections within this distance (mm) can be grabbed.
inline constexpr float kEndGrabDistance = 0.1f;

// The shapes of `list` under the model point p, topmost (last in the list) first. Shapes of
// hidden layers of the document and, unless allLayers, of other layers than the active one are
// never hit, nor shapes of a hidden line type without a catalogue item. The nearest shape hit
// by a segment gets the index of that segment's path element in FClickedPathIndex. With the
// wide radius, a click where several shapes meet keeps those ending at the snapped point.
std::vector<TSK_Path*> ShapesAtPoint(const CanvasQueryContext& ctx, const TShapeList& list, bool handleRadius,
                                     TPointF p, bool wideRadius, bool includeOther, bool allLayers);
std::vector<TSK_Path*> ShapesAtScreenPoint(const CanvasQueryContext& ctx, const TShapeList& list, bool handleRadius,
                                           float x, float y, bool wideRadius, bool includeOther, bool allLayers);

// Empties `found` and adds every intersection lying at p (same point to 0.01 mm).
void IntersectionsAtPoint(const TIntersections& intersections, TPointF p, std::vector<TIntersection*>& found);
// isStart: p is the shape's start point. Result: the intersections at the shape's other end.
int CountIntersectionsAtLineEnd(const TIntersections& intersections, const TSK_Path& shape, TPointF p, bool& isStart);

// Shape ends and intersections within 0.1 mm of p, keeping only those at the smallest distance,
// so that every end of a shared corner is grabbed together. No layer or visibility filter.
std::vector<TEdgeDraggingInfo> GetEdgeDragInfos(const CanvasQueryContext& ctx, TPointF p);

// LINE, BEZIER and ARC shapes with an end within 0.1 mm of p, in document order; a shape with
// both ends there is listed twice.
std::vector<TSK_Path*> ShapesNearPoint(const TShapeList& document, TPointF p);

// The first already selected shape under the canvas point (handle radius, every layer; OTHER
// shapes only when nothing else is there); null when none is selected.
TSK_Path* FindSelectableShapeAt(const CanvasQueryContext& ctx, float x, float y);

// The first shape under the canvas point (plain radius, every visible layer; OTHER shapes by their
// inside only when nothing else is there) that lies on another layer than the active one: the
// shape whose layer the pointer can make active. Null when there is none.
TSK_Path* FindDraggableShapeAt(const CanvasQueryContext& ctx, float x, float y);

// The first stitching hole of the plain 4-pixel hit test at p that lies on the active layer
// with its centre nearer than radius (mm); null when there is none.
TSK_Path* StitchHoleAt(const CanvasQueryContext& ctx, TPointF p, float radius);
TSK_Path* StitchHoleAtScreen(const CanvasQueryContext& ctx, float x, float y, float radius);

// StitchHoleAt for the many questions of one pricking run: the shapes' segments and centres are
// filed by position once, so each question looks only at what lies near p, while a whole outline
// costs time in proportion to its holes, not to their square. The answers and the
// FClickedPathIndex left on the shapes are those of StitchHoleAt. Shapes added at the end of the
// document are filed when next asked; any other change of the list is noticed by its count and
// last shape and files everything anew; shapes must not be moved while the index is in use.
class StitchHoleIndex {
public:
  explicit StitchHoleIndex(const CanvasQueryContext& ctx);

  TSK_Path* holeAt(TPointF p, float radius);

private:
  // Element 0 stands for the shape as a whole (its centre or its inside).
  struct Entry {
    int32_t shape;
    uint32_t element;
  };
  void refresh();
  void file(int32_t index);
  void fileBox(Entry entry, TPointF a, TPointF b, double reach);

  const CanvasQueryContext& m_ctx;
  double m_tolerance = 0;
  double m_cell = 1;
  std::unordered_map<uint64_t, std::vector<Entry>> m_cells;
  std::vector<Entry> m_everywhere; // texts, huge or unplaceable pieces: asked every time
  int32_t m_filed = 0;
  const TSK_Path* m_lastFiled = nullptr;
};

// A release less than ClickRadiusPx::Press from the press counts as a click.
bool IsAtPressPoint(TPointF firstMousePos, float x, float y);

} // namespace skivora
