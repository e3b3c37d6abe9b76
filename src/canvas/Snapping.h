#pragma once
// Snapping: points the user clicks or drags are pulled onto the drawing's characteristic points.
// Intersections are the strongest targets, then the nearest shape point within the radius, then
// (while drawing) the mandala centre or the grid.
#include "canvas/CanvasQueryContext.h"
#include "document/UnitLengthFormat.h"
#include "platform/PointF.h"

#include <optional>
#include <vector>

class TIntersections;
class TSK_Path;
class TShapeList;

namespace skivora {

class PaintErrorLog;

// Markers of the shape under the cursor lie at least this far apart on the canvas, apart from
// the ends and the points of even index.
inline constexpr float kMarkerSpacingPixels = 13.0f;

// The editor state the snap search reads besides the drawing.
struct SnapSettings {
  bool FShowGrid = true;
  float FGridTick = 0.0f; // the grid step in mm; 0 or less: the step rule for the current zoom
  TUnitMode unitMode = TUnitMode::umMM;
  bool selectToolActive = false; // the selection tool button is down
  bool FIsShapeDragging = false;
  // The selection follows the pointer (a drag of it, a paste being placed): it is left out of
  // every search, as its points move with the pointer. FIsShapeDragging but for the anchor of a
  // drag, which is sought among the selection's own points before it moves.
  bool selectionMoving = false;
  bool FIsEdgeDragging = false;
  bool bezierHandleDragging = false; // the editing flag of FBezierEditInfo
  bool mandalaCentreDragging = false;
  bool FIsMandalaMode = false;
  bool FIsMandalaCenterChangeMode = false;
  TPointF FLastMandalaCenter;
  std::vector<TPointF> mandalaTemplatePoints; // GetMandalaTemplatePoints, in mandala mode

  // Extra candidates of the tools (tangent points); emptied by the tool switch.
  const std::vector<TPointF>* FSnapPoints = nullptr;
  // The reach circle's intersections; null: none.
  const TIntersections* FStitchIntersections = nullptr;
  // The once-per-run warning about a large reach-circle list; null: not checked.
  bool* FStitchIsecOverflowLogged = nullptr;
  PaintErrorLog* paintErrorLog = nullptr;
};

// The grid step snapping uses: FGridTick, or the step the grid would show at this zoom when
// none has been set yet (never 0).
float SnapGridStep(const SnapSettings& settings, const ViewTransform& view);

// Searches the candidates within radiusPx canvas pixels of the canvas point (x, y): true and
// the model point when one is found. With excludeSelected, or while the selection moves,
// selected shapes and intersections of selected shapes offer nothing; with excludeHoles,
// stitching holes offer nothing. With no candidate, the out point keeps its value.
bool SnapPoint(const CanvasQueryContext& ctx, const SnapSettings& settings, const TShapeList& list,
               bool excludeSelected, float x, float y, float radiusPx, TPointF& out, bool excludeHoles);
// The snap search as the view transform's canvas-to-model conversion uses it.
std::optional<TPointF> SnapNear(const CanvasQueryContext& ctx, const SnapSettings& settings, const TPointF& canvasPoint,
                                float radiusPx);

// The two points where the tangents from p touch the circle (radius half the width); false,
// outputs untouched, for a point inside the circle or at its centre.
bool TangentPointsToCircle(TSK_Path& circle, TPointF p, TPointF& t1, TPointF& t2);
// Appends the tangent points from p to each visible circle of the document to snapPoints.
void AddCircleTangentSnapPoints(const TShapeList& document, TPointF p, std::vector<TPointF>& snapPoints);

// The drag anchor: the characteristic point of the selected shapes of `list` nearest to the
// snapped pointer position m; nullopt when no selected shape offers one.
std::optional<TPointF> CollectDragSnapPoints(const std::vector<TSK_Path*>& list, TPointF m);

// The point markers of the shape nearest to p. single: only one point is returned (the shape
// is an OTHER or TEXT shape); unchanged when there is no candidate (the list is then empty).
std::vector<TPointF> GetNearestShapePoints(const CanvasQueryContext& ctx, const SnapSettings& settings, TPointF p,
                                           bool& single);

} // namespace skivora
