#pragma once
// Small geometric queries and edits shared by the editing tools: nearest points, the cut points
// that bound a trim or a split, the straight piece of an outline through a point, the Bézier
// curve joined at an edited end and its mirrored handle, merging collinear lines, perpendicular
// offsets, crossings of extended lines, directions and the first number in a text.
#include "canvas/CanvasQueryContext.h"
#include "canvas/DragInfos.h"
#include "canvas/IntersectionUpkeep.h"
#include "platform/PointF.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class KeptShapeBoxes;
class TIntersections;
class TSK_Path;
class TShapeList;

namespace skivora {

// What an edit of a shape touches besides the shape: the document, its intersections and the
// mandala copies.
struct ShapeEditContext {
  TShapeList& PathList;
  TIntersections& FIntersections;
  // The handle being dragged (FBezierEditInfo); null when the editor has none.
  TBezierEditingInfo* FBezierEditInfo = nullptr;
  bool FIsShapeDragging = false;
  // Regenerates the other sections of a mandala from a member (UpdateMandalaCopies); the flag
  // asks for their intersections too. Empty: the editor has no mandalas to refresh.
  std::function<void(TSK_Path& member, bool withIntersections)> UpdateMandalaCopies;
  // The document's kept box grid; null: the upkeep scans the document.
  KeptShapeBoxes* boxes = nullptr;

  UpkeepPause pause() const;
  // RemoveIntersectionsOf and UpdateIntersectionsOf for one shape.
  void renewIntersectionsOf(TSK_Path& shape) const;
};

// The nearest point of the shape's outline to p: LINE, ARC (its full circle), ELLIPSE (its
// circle of the mean radius) and BEZIER (its flattened outline); p itself for other kinds.
TPointF NearestPointOnShape(TSK_Path* shape, TPointF p);
// Whose centres cut a shape: the stitching holes only, or (for the trimming tool) every shape,
// the cut shape included, so that a line's own midpoint cuts it.
enum class CutPointSources { StitchHoles, EveryShape };

// Appends the points of the shape nearest to the centres of the sources (on visible layers)
// lying on it: within 0.5 mm, more than 0.05 mm from its ends, on the sweep of an arc.
void AddCentreCutPoints(const TShapeList& document, TSK_Path* shape, std::vector<TPointF>& points,
                        CutPointSources sources = CutPointSources::StitchHoles);
// The cut point (intersection or hole) nearest along the outline from the path element
// clickedIndex in the direction (below 1: towards the start); the shape's end in that
// direction when there is none.
TPointF NextCutPointAlongPath(const TShapeList& document, const TIntersections& intersections, TSK_Path& shape,
                              int direction, int clickedIndex, CutPointSources sources = CutPointSources::StitchHoles);
// For an ELLIPSE, BEZIER or ARC: the cut points on both sides of FClickedPathIndex.
bool GetTrimBounds(const TShapeList& document, const TIntersections& intersections, TSK_Path& shape, TPointF& startSide,
                   TPointF& endSide, CutPointSources sources = CutPointSources::StitchHoles);
// For a line: the cut points nearest p before it (from the start) and after it.
bool SplitAtIntersections(const TShapeList& document, const TIntersections& intersections, TSK_Path& line, TPointF p,
                          TPointF& startSide, TPointF& endSide, CutPointSources sources = CutPointSources::StitchHoles);
// The straight piece of an outline of the list on which p lies (within 0.01 mm, foot inside the
// piece; the nearest such piece): true with its shape and unit direction; outputs untouched
// when there is none.
bool FindNearestPathVertex(const std::vector<TSK_Path*>& list, TPointF p, TSK_Path*& shape, TPointF& direction);

// The curve joined at the edited end of info's curve: another BEZIER ending there (the only one,
// or a selected one), else with lineAllowed a LINE. The result's shape is null when none is.
TBezierEditingInfo FindOpponentHandle(const TShapeList& document, const TBezierEditingInfo& info, bool lineAllowed);
// Gives the joined curve the handle mirrored through the joint from the snapped pointer m.
// False when no curve is joined there.
bool MirrorOpponentHandle(const ShapeEditContext& edit, const TBezierEditingInfo& info, TPointF m);
// Moves the control point of info's side to pt and brings intersections or mandala copies up
// to date.
void SetBezierControlPoint(const ShapeEditContext& edit, const TBezierEditingInfo& info, TPointF pt);

// Both LINEs, with the same or the opposite unit direction (to 0.01).
bool AreLinesJoinable(const TSK_Path& line, const TSK_Path& other);
// Adds the shapes meeting `shape` in an intersection of the list (touches only, unless
// includeCrossings), each once.
void CollectConnectedShapes(const TIntersections& intersections, const TSK_Path* shape, std::vector<TSK_Path*>& list,
                            bool includeCrossings);
// Extends `line` over a joinable `other`, which leaves the document and is freed.
void MergeTwoCollinearLines(const ShapeEditContext& edit, TSK_Path& line, TSK_Path* other);
// Merges every joinable line touching `line` on its own visible layer, again and again; true
// when any merge happened.
bool MergeCollinearLines(const ShapeEditContext& edit, TSK_Path& line);

// a moved by distance perpendicular to the line b–c, to the side of the canvas point reference.
TPointF ChoosePerpendicularOffsetPoint(const ViewTransform& view, TPointF a, TPointF b, TPointF c,
                                       TPointF canvasReference, float distance);
// The crossing of the line through p1 along d1 with the line through p2 along d2; out untouched
// when they do not cross.
bool IntersectExtendedLines(TPointF p1, TPointF d1, TPointF d2, TPointF p2, TPointF& out);
// The unit direction from `from` to `to` and its angle in degrees measured from the drawing's
// +y axis: (1, 0) is -90, (0, 1) is 0, (0, -1) is 180.
void DirectionAndAngle(TPointF from, TPointF to, TPointF& direction, float& angle);
// The first number in the text ("abc12.5mm" gives 12.5, "-3e2" gives -300); 0 when there is none.
double ParseFirstNumber(std::string_view text);

} // namespace skivora
