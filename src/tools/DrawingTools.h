#pragma once
// The click logic of the tools that draw outlines: line, rectangle, cubic Bézier, circle and
// ellipse, and circular arc. Each click hands the tool a model point; the tool collects points
// in Clicked_Points (shared with the previews, emptied by every tool switch) until it has enough,
// then makes its shapes with the current pen on the active layer, gives them their
// intersections and records the undo step.
//
// Each tool's state follows from the number of points collected; the status functions name it.
#include "canvas/DrawingToolSizes.h"
#include "canvas/ToolClicks.h"
#include "platform/PointF.h"
#include "tools/EditContext.h"

#include <memory>
#include <optional>
#include <vector>

class TSK_Path;

namespace skivora {

enum class LineToolStatus { SetStartPoint, SetEndPoint };
enum class BezierToolStatus { SetStartPoint, SetFirstHandle, SetSecondHandle, SetEndPoint };
enum class CircleToolStatus { SetCentre, SetCorner };
// Radius and half-moon modes: the third click picks the side the arc bulges to.
enum class ArcToolStatus { SetStartPoint, SetEndPoint, SetThirdPoint };

LineToolStatus lineToolStatus(const EditorState& state);
BezierToolStatus bezierToolStatus(const EditorState& state);
CircleToolStatus circleToolStatus(const EditorState& state);
ArcToolStatus arcToolStatus(const EditorState& state);

// Line (rectangle false) or rectangle: the second point makes one LINE, or the rectangle's four
// LINEs (one LINE when the corners share x or y; nothing, the click taken back, when they share
// both). Returns the last LINE made, or null.
TSK_Path* AddLineOrRectPoint(const EditContext& ctx, TPointF P, bool rectangle, const ToolClickFlags& flags,
                             const DrawingToolOptions& options);
// Bézier: the clicks are start, first handle, second handle and end. Returns the curve, or null.
TSK_Path* AddBezierPoint(const EditContext& ctx, TPointF P, const ToolClickFlags& flags);
// Circle or ellipse about the first click; the second click is a corner of its box. A circle is
// one ELLIPSE, an ellipse four BEZIERs. A box of no height or width (a corner level with the
// centre, or on it) makes nothing: that click is taken back. The caller records the undo step.
CreatedShapes AddCircle(const EditContext& ctx, TPointF P, const ToolClickFlags& flags,
                        const DrawingToolOptions& options);
// Arc through the first two clicks; the third picks the bulge (radius and half-moon modes) or
// lies on the arc (three points). A click that cannot be used is taken back: among them a
// click on an earlier one (a second on the first, a third on either), a third in line with the
// others, and every click while the radius or half-moon ratio gives no usable radius
// (ArcToolRadius), which says so in the status line. The clicks are kept as clicked: the same two
// clicks always give the same circle, whichever click works it out.
CreatedShapes AddArcPoint(const EditContext& ctx, TPointF P, const ToolClickFlags& flags,
                          const DrawingToolOptions& options);

// The two centres of the circles of radius r through A and B; false when 2r is shorter than AB.
bool CircleThroughTwoPoints(TPointF A, TPointF B, float r, TPointF& C1, TPointF& C2);

// The radius of the arc by radius or half moon over a chord of the given length (mm): the typed
// radius, or (chord / 2) / (ratio / 100). nullopt when it is not finite and above 0 (a radius
// or ratio of 0, a chord of 0): no arc can be drawn with it.
std::optional<float> ArcToolRadius(const DrawingToolOptions& options, float chord);

// The circle of the arc by radius or half moon from S towards E: E brought to the diameter when
// the chord is longer, and pulled in a little more when the two centres are still not found.
struct RadiusArcCircle {
  TPointF S;
  TPointF E;
  float radius = 0.0f;
  TPointF C1; // CircleThroughTwoPoints' two centres
  TPointF C2;
  bool pulledIn = false; // E lies short of the diameter to find the centres
};
// nullopt when no circle of the radius passes through both ends.
std::optional<RadiusArcCircle> RadiusArcThrough(TPointF S, TPointF E, float radius);

// The arc on that circle that the third click at T makes, bulging towards T. The centres of a
// half circle lie too close for their angles to tell the sides apart: the side of S turned by
// 90 degrees nearer T decides.
struct RadiusArcSide {
  TPointF centre;
  float sweep = 0.0f; // degrees, signed
};
RadiusArcSide RadiusArcTowards(const RadiusArcCircle& circle, TPointF T);

} // namespace skivora
