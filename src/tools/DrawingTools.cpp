#include "tools/DrawingTools.h"

#include "canvas/Snapping.h"
#include "canvas/StatusTexts.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/MandalaState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/UndoHistory.h"
#include "geometry/FiniteGeometry.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/PathConversion.h"
#include "tools/ToolPreviewGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skivora {
namespace {

// Radii closer than this make a circle rather than an ellipse (mm).
constexpr float kCircleTolerance = 0.01f;
// h when the chord is exactly a diameter, so that the two centres stay apart.
constexpr float kDiameterOffset = 0.0009f;
// A chord too long for the radius is cut to just under the diameter.
constexpr float kChordShortening = 0.9999f;

// Two clicks on one another, within the single-precision tolerance.
bool samePoint(TPointF p, TPointF q)
{
  return sameSingle(p.x, q.x) && sameSingle(p.y, q.y);
}

// Lines and curves skip intersections while mandala copies are drawn without them.
bool skipsIntersections(const EditorState& state)
{
  return state.mandala.FIsMandalaMode && state.mandala.FSkipMandalaIntersections;
}

TSK_Path* addShape(const EditContext& ctx, std::unique_ptr<TSK_Path> shape, bool select, bool intersections)
{
  shape->SetSelected(select);
  TSK_Path* added = ctx.addToDocument(std::move(shape));
  ctx.services.ShowShapeInfo(*added);
  if (intersections) ctx.UpdateIntersectionsOf(added);
  return added;
}

} // namespace

LineToolStatus lineToolStatus(const EditorState& state)
{
  return state.input.Clicked_Points.empty() ? LineToolStatus::SetStartPoint : LineToolStatus::SetEndPoint;
}

BezierToolStatus bezierToolStatus(const EditorState& state)
{
  switch (state.input.Clicked_Points.size()) {
  case 0:
    return BezierToolStatus::SetStartPoint;
  case 1:
    return BezierToolStatus::SetFirstHandle;
  case 2:
    return BezierToolStatus::SetSecondHandle;
  default:
    return BezierToolStatus::SetEndPoint;
  }
}

CircleToolStatus circleToolStatus(const EditorState& state)
{
  return state.input.Clicked_Points.empty() ? CircleToolStatus::SetCentre : CircleToolStatus::SetCorner;
}

ArcToolStatus arcToolStatus(const EditorState& state)
{
  switch (state.input.Clicked_Points.size()) {
  case 0:
    return ArcToolStatus::SetStartPoint;
  case 1:
    return ArcToolStatus::SetEndPoint;
  default:
    return ArcToolStatus::SetThirdPoint;
  }
}

TSK_Path* AddLineOrRectPoint(const EditContext& ctx, TPointF P, bool rectangle, const ToolClickFlags& flags,
                             const DrawingToolOptions& options)
{
  EditorState& state = ctx.state;
  state.input.Clicked_Points.push_back(P);
  if (state.input.Clicked_Points.size() < 2) {
    // Points taken as they are come from code, not from a pointer that could use the offers.
    if (!rectangle && !flags.raw) AddCircleTangentSnapPoints(ctx.document(), P, state.snap.FSnapPoints);
    return nullptr;
  }
  const TPointF a = state.input.Clicked_Points[0];
  TPointF b = state.input.Clicked_Points[1];
  if (rectangle)
    b = GetRectToolSize(a, b, options);
  else if (!flags.raw && (flags.shift || options.lineAngleMode == LineAngleMode::HorizontalOrVertical))
    b = ConstrainDragPoint(a, b, options.lineToolPressed);

  // Corners that meet span nothing: the click is taken back, as one on the first corner is.
  if (rectangle && sameSingle(a.x, b.x) && sameSingle(a.y, b.y)) {
    state.input.Clicked_Points.pop_back();
    return nullptr;
  }
  std::vector<std::pair<TPointF, TPointF>> sides;
  if (!rectangle || sameSingle(a.x, b.x) || sameSingle(a.y, b.y)) {
    if (!flags.raw) {
      std::vector<TEdgeDraggingInfo> atStart;
      if (LineToolUsesRelativeAngle(options)) atStart = ctx.GetEdgeDragInfos(a);
      b = GetLineToolVector(a, b, options, atStart).end;
    }
    sides.emplace_back(a, b);
  } else {
    const TPointF c1{b.x, a.y};
    const TPointF c2{a.x, b.y};
    sides = {{a, c1}, {c1, b}, {b, c2}, {c2, a}};
  }

  TSK_Path* last = nullptr;
  {
    UndoStep step(ctx);
    for (const auto& [from, to] : sides) {
      std::unique_ptr<TSK_Path> line = ctx.newShape();
      line->drawLinePath(from, to);
      last = addShape(ctx, std::move(line), flags.select, !skipsIntersections(state));
    }
    if (flags.snapshot) step.changed();
  }
  state.input.Clicked_Points.clear();
  state.snap.FSnapPoints.clear();
  if (flags.repaint) ctx.services.RefreshCanvas();
  return last;
}

TSK_Path* AddBezierPoint(const EditContext& ctx, TPointF P, const ToolClickFlags& flags)
{
  EditorState& state = ctx.state;
  state.input.Clicked_Points.push_back(P);
  if (state.input.Clicked_Points.size() < 4) return nullptr;
  const std::vector<TPointF> points = state.input.Clicked_Points;
  TSK_Path* curve = nullptr;
  {
    UndoStep step(ctx);
    std::unique_ptr<TSK_Path> shape = ctx.newShape();
    shape->drawBezierPath(points[0], points[1], points[2], points[3]);
    curve = addShape(ctx, std::move(shape), flags.select, false);
    state.input.Clicked_Points.clear();
    if (!skipsIntersections(state)) ctx.UpdateIntersectionsOf(curve);
    if (flags.snapshot) step.changed();
  }
  if (flags.repaint) ctx.services.RefreshCanvas();
  return curve;
}

CreatedShapes AddCircle(const EditContext& ctx, TPointF P, const ToolClickFlags& flags,
                        const DrawingToolOptions& options)
{
  EditorState& state = ctx.state;
  CreatedShapes result;
  state.input.Clicked_Points.push_back(P);
  if (state.input.Clicked_Points.size() < 2) return result;
  const TPointF c = state.input.Clicked_Points[0];
  const TPointF q = GetEllipseToolSize(c, P, options);
  // A corner level with the centre spans no height (or width): the curve would lie flat on
  // itself. The click is taken back, as one on the centre itself is, and the tool waits.
  const bool flatX = sameSingle(c.x, q.x);
  const bool flatY = sameSingle(c.y, q.y);
  if (flags.shift ? flatX && flatY : flatX || flatY) {
    state.input.Clicked_Points.pop_back();
    return result;
  }
  float rx = std::fabs(c.x - q.x);
  float ry = std::fabs(c.y - q.y);
  if (flags.shift) rx = ry = std::max(rx, ry);

  std::vector<std::unique_ptr<TSK_Path>> made;
  if (std::fabs(rx - ry) <= kCircleTolerance) {
    std::unique_ptr<TSK_Path> circle = ctx.newShape();
    circle->drawEllipsePath(c, 2.0f * rx, 2.0f * rx);
    circle->SetSelected(flags.select);
    made.push_back(std::move(circle));
  } else {
    made =
        ArcToBezierSegments(ctx, c, c + TPointF(0.0f, ry), c + TPointF(rx, 0.0f), 0.0f, float(2.0 * std::numbers::pi));
  }
  for (auto& shape : made) {
    if (flags.addToDocument) {
      result.shapes.push_back(addShape(ctx, std::move(shape), flags.select, true));
    } else {
      result.shapes.push_back(shape.get());
      result.owned.push_back(std::move(shape));
    }
  }
  state.input.Clicked_Points.clear();
  if (!result.empty() && flags.repaint) ctx.services.RefreshCanvas();
  return result;
}

bool CircleThroughTwoPoints(TPointF A, TPointF B, float r, TPointF& C1, TPointF& C2)
{
  const TPointF M = (A + B) / 2.0f;
  const float half = PointDistance(A, M);
  const float h2 = r * r - half * half;
  if (h2 < 0.0f) return false;
  const float h = h2 > 0.0f ? std::sqrt(h2) : kDiameterOffset;
  const TPointF n = RotateDirection(UnitVector(A, B), 90.0f);
  C2 = M + n * h;
  C1 = M - n * h;
  return true;
}

std::optional<float> ArcToolRadius(const DrawingToolOptions& options, float chord)
{
  const float r =
      options.arcMode == ArcToolMode::Radius ? options.arcRadius : (chord / 2.0f) / (options.halfMoonRatio / 100.0f);
  if (!std::isfinite(r) || !(r > 0.0f)) return std::nullopt;
  return r;
}

std::optional<RadiusArcCircle> RadiusArcThrough(TPointF S, TPointF E, float radius)
{
  RadiusArcCircle circle{S, E, radius, {}, {}, false};
  const TPointF u = UnitVector(S, E);
  if (PointDistance(S, E) > 2.0f * radius) circle.E = S + u * (2.0f * radius);
  if (CircleThroughTwoPoints(S, circle.E, radius, circle.C1, circle.C2)) return circle;
  circle.E = S + u * (2.0f * radius * kChordShortening);
  circle.pulledIn = true;
  if (CircleThroughTwoPoints(S, circle.E, radius, circle.C1, circle.C2)) return circle;
  return std::nullopt;
}

RadiusArcSide RadiusArcTowards(const RadiusArcCircle& circle, TPointF T)
{
  const TPointF S = circle.S;
  const TPointF E = circle.E;
  const TPointF C1 = circle.C1;
  const TPointF C2 = circle.C2;
  const TPointF centre = PointDistance(T, C1) > PointDistance(T, C2) ? C1 : C2;
  const float a1 = CalcAngleBetween(C1, S, E, false, 0.0f);
  const float a2 = CalcAngleBetween(C2, S, E, false, 0.0f);
  if (a1 != a2) return {centre, CalcAngleBetween(centre, S, E, false, 0.0f)};
  // A positive sweep passes S turned by +90 degrees.
  const bool minusFarther =
      PointDistance(RotatePointAround(S, C2, -90.0f), T) > PointDistance(RotatePointAround(S, C2, 90.0f), T);
  return {centre, minusFarther ? std::fabs(a2) : -std::fabs(a2)};
}

CreatedShapes AddArcPoint(const EditContext& ctx, TPointF P, const ToolClickFlags& flags,
                          const DrawingToolOptions& options)
{
  EditorState& state = ctx.state;
  std::vector<TPointF>& clicked = state.input.Clicked_Points;
  CreatedShapes result;
  clicked.push_back(P);
  if (clicked.size() < 2) return result;
  const TPointF S = clicked[0];
  TPointF E = clicked[1];
  // A second click on the first spans no chord, and a third on either end says nothing of the
  // side or the circle: the arc it made would be arbitrary. The click is taken back, as one on
  // the circle tool's centre is, and the tool waits for it again.
  if (samePoint(S, E) || (clicked.size() >= 3 && (samePoint(clicked[2], S) || samePoint(clicked[2], E)))) {
    clicked.pop_back();
    return result;
  }
  TPointF centre;
  float radius = 0.0f;
  float sweep = 0.0f;

  if (options.arcMode != ArcToolMode::ThreePoints) {
    const float d = PointDistance(S, E);
    const std::optional<float> usable = ArcToolRadius(options, d);
    if (!usable) {
      clicked.pop_back(); // no circle to draw on; the user clicks again
      ctx.services.setStatusText(state.settings.translate("arcNeedsPositiveRadius"));
      return result;
    }
    const std::optional<RadiusArcCircle> circle = RadiusArcThrough(S, E, *usable);
    if (!circle) {
      clicked.pop_back(); // the click cannot be used; the user clicks again
      return result;
    }
    // The second click stays as clicked, also when the circle needed its end pulled in: the
    // radius of a half moon follows the chord, and the third click must work it out from the
    // same chord as the second did, or the arc comes out smaller than the ratio asks.
    radius = circle->radius;
    E = circle->E;
    if (clicked.size() < 3) return result;
    const RadiusArcSide side = RadiusArcTowards(*circle, clicked[2]);
    centre = side.centre;
    sweep = side.sweep;
  } else {
    if (clicked.size() < 3) return result;
    const std::optional<ThreePointArc> through = ArcThroughThreePoints(S, E, clicked[2]);
    if (!through) {
      clicked.pop_back(); // collinear, or on one of the others: the third click is taken back
      return result;
    }
    ctx.services.setStatusText(through->statusText);
    centre = through->arc.centre;
    radius = through->arc.radius;
    E = through->arc.end;
    sweep = through->arc.sweep;
  }

  std::unique_ptr<TSK_Path> arc = ctx.newShape();
  arc->drawArcPath(centre, {radius, radius}, S, E, sweep);
  if (!hasFiniteGeometry(*arc)) {
    clicked.pop_back(); // an arc no file could hold is not made
    return result;
  }
  if (!flags.addToDocument) {
    result.shapes.push_back(arc.get());
    result.owned.push_back(std::move(arc));
    return result;
  }
  {
    UndoStep step(ctx);
    arc->SetSelected(flags.select);
    TSK_Path* added = ctx.addToDocument(std::move(arc));
    ctx.UpdateIntersectionsOf(added);
    ctx.services.ShowShapeInfo(*added);
    result.shapes.push_back(added);
    step.changed();
  }
  clicked.clear();
  ctx.services.RefreshCanvas();
  return result;
}

} // namespace skivora
