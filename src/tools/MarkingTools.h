#pragma once
// The tools that mark an existing drawing instead of drawing outlines: the dot (or a copy of the
// repository template the parts window shows), tick marks across an outline, distance marks a
// fixed distance along an outline from an origin, and centre lines dividing the distance between
// two shape points. The pattern generators and the automation interface call the same
// operations as the canvas clicks.
#include "canvas/CanvasQueryContext.h"
#include "canvas/Snapping.h"
#include "platform/PointF.h"
#include "tools/EditContext.h"

#include <optional>

class TSK_Path;

namespace skivora {

// The marking tabs' values, lengths in millimetres.
struct MarkingToolOptions {
  float markLength = 3.0f;        // nbMarkLen1
  float markingDistance = 3.0f;   // nbMarkingDistance1
  bool markOrigins = false;       // chkDrawFirstPos ("Mark origins too")
  bool continuous = false;        // chkContinuousDistanceMarking ("Continuous Marking")
  float centerLineLength = 40.0f; // nbCenterLineLength1
  int dividingCount = 2;          // nbNumDividingCenter, rounded
  bool drawEdges = false;         // chkDrawEdges ("Draw lines to edges too")
  float dotRadius = 0.5f;         // the overlay strokes' dot radius
  // The template the parts window shows while it is open; null otherwise.
  const TSK_Path* repositoryTemplate = nullptr;
};

// Places a copy of a repository part (TemplatePlacement.h) with the window's view corner.
using TemplatePlacer = std::function<TSK_Path*(const TSK_Path& part, TPointF p, TPointF u)>;

// A tick across an outline at a point: from a to b, perpendicular to the outline's direction.
struct TickMarkPlan {
  TSK_Path* shape = nullptr; // the outline marked
  TPointF point;             // where it crosses the outline
  TPointF direction;         // the outline's unit direction there
  TPointF a;
  TPointF b;
};

// Red of the temporary tick at an origin that is no shape end.
inline constexpr TAlphaColor kTemporaryTickColor = 0xFFFF0000;
// Length of the tick under a template placed along an outline (mm).
inline constexpr float kTemplateTickLength = 0.1f;
// Ticks and centre lines this near an axis (degrees) are made exactly horizontal or vertical.
inline constexpr float kMarkAxisTolerance = 0.1f;

// The dot tool: the repository template upright at p when one is shown (placed by `place`),
// else a DOT of the dot radius with one undo step. The shape is selected as asked.
TSK_Path* AddDotOrTemplate(const EditContext& ctx, TPointF p, bool select, const MarkingToolOptions& options,
                           const TemplatePlacer& place);

// The tick across `shape` at p; nullopt when p lies on no straight piece of its outline.
std::optional<TickMarkPlan> PlanTickMark(TSK_Path& shape, TPointF p, const MarkingToolOptions& options);
// Adds that tick with the current pen on the active layer, with its intersections; with a
// repository template also a copy of it turned along the outline. Null when p is not on shape.
// No undo step: the caller takes it.
TSK_Path* AddTickMark(const EditContext& ctx, TSK_Path& shape, TPointF p, const MarkingToolOptions& options,
                      const TemplatePlacer& place = {});

// A click of the distance-mark tool at p (the origin is Clicked_Points[0]): the first click on a
// shape end, intersection or snap point sets the origin; a later click on another end restarts
// there; any other click marks the outline at the marking distance from the origin, on the side
// nearest p, with one undo step. Returns the tick made, or null.
TSK_Path* AddDistanceMarks(const EditContext& ctx, const CanvasQueryContext& query, TPointF p,
                           const MarkingToolOptions& options, const TemplatePlacer& place = {});
// The tick the next click at p would make; changes nothing.
std::optional<TickMarkPlan> PreviewDistanceMark(const EditContext& ctx, const CanvasQueryContext& query, TPointF p,
                                                const MarkingToolOptions& options);

// Centre lines: a click counts only on a shape end, an intersection or a control point of the
// nearest shape. The second accepted click draws the lines. False for a click not accepted.
bool AddCenterLinePoint(const EditContext& ctx, const CanvasQueryContext& query, const SnapSettings& snap, TPointF p,
                        bool select, const MarkingToolOptions& options);
// Lines of length `length` across the segment a–b at its n equal divisions (n below 1 counts as
// 1), the two ends only with `edges`; one undo step per line. Returns the lines made.
std::vector<TSK_Path*> AddCenterLine(const EditContext& ctx, TPointF a, TPointF b, bool select, bool edges, int n,
                                     float length);
// Where AddCenterLine would put its lines, each as (from, to).
std::vector<std::pair<TPointF, TPointF>> CenterLineSegments(TPointF a, TPointF b, bool edges, int n, float length);

} // namespace skivora
