#include "canvas/Snapping.h"

#include "canvas/GridRules.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/SnapIndex.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skivora {
namespace {

// The running best of a snap search: a candidate is accepted within its radius when nothing
// has been accepted yet or it lies strictly nearer than the best so far.
class SnapCandidates {
public:
  SnapCandidates(TPointF target, TPointF& out) : m_target(target), m_out(out) {}

  void offer(const TPointF& q, double radius)
  {
    const double d = (q - m_target).length();
    if (d > radius || (m_accepted && d >= m_best)) return;
    m_accepted = true;
    m_best = d;
    m_out = q;
  }
  void force(const TPointF& q)
  {
    m_accepted = true;
    m_out = q;
  }
  bool accepted() const { return m_accepted; }

private:
  TPointF m_target;
  TPointF& m_out;
  bool m_accepted = false;
  double m_best = 0.0;
};

// The nearest intersection within the radius, the first of equals.
class NearestIntersection {
public:
  explicit NearestIntersection(TPointF target) : m_target(target) {}
  void consider(const TPointF& q, double radius)
  {
    const double d = (q - m_target).length();
    if (d > radius || (m_point && d >= m_best)) return;
    m_best = d;
    m_point = q;
  }
  const std::optional<TPointF>& point() const { return m_point; }

private:
  TPointF m_target;
  std::optional<TPointF> m_point;
  double m_best = 0.0;
};

// The nearest-point search starts this far around the pointer and widens fourfold from there;
// past the last reach it scans the whole list.
constexpr float kNearestFirstReachPx = 24.0f;
constexpr double kNearestLastReach = 1e12; // mm

// The flattened outline strays from the true curve by at most its flatness, 0.3 mm.
constexpr double kOutlineSlack = 0.5;

// False when no characteristic point of the shape can lie within radius of p: they all lie in
// its outline's box (widened by the slack), but for an arc's centre.
bool mayOfferPointNear(TSK_Path& shape, const TPointF& p, double radius)
{
  if (isKind(shape, TShapeKind::Arc) && (shape.FCenter - p).length() <= radius) return true;
  const TRectF box = shape.getBoundary(false);
  const double reach = radius + kOutlineSlack;
  return p.x >= box.Left - reach && p.x <= box.Right + reach && p.y >= box.Top - reach && p.y <= box.Bottom + reach;
}

// Whether the snap search looks at the shape at all (it may still offer nothing).
bool wouldExamine(const TSK_Path& shape, bool excludeSelected, bool excludeHoles)
{
  if (excludeSelected && shape.FSelected) return false;
  if (isKind(shape, TShapeKind::Other)) return false;
  if (isKind(shape, TShapeKind::Text)) return shape.FTextRadius != 0.0f;
  return !(excludeHoles && isKind(shape, TShapeKind::StitchHole));
}

bool involvesSelected(const TIntersection& rec)
{
  return (rec.FPath1 && rec.FPath1->FSelected) || (rec.FPath2 && rec.FPath2->FSelected);
}

} // namespace

float SnapGridStep(const SnapSettings& settings, const ViewTransform& view)
{
  if (settings.FGridTick > 0.0f && std::isfinite(settings.FGridTick)) return settings.FGridTick;
  return gridStepFor(settings.unitMode, view.scale.x);
}

bool SnapPoint(const CanvasQueryContext& ctx, const SnapSettings& settings, const TShapeList& list,
               bool excludeSelected, float x, float y, float radiusPx, TPointF& out, bool excludeHoles)
{
  const TPointF p = ctx.ScreenToWorld({x, y});
  const double radius = double(radiusPx) / ctx.view.scale.x;
  SnapCandidates candidates(p, out);
  if (settings.selectionMoving) excludeSelected = true;

  // The tools' extra points are offered after the first shape examined; offering them again
  // after later shapes could never replace anything, as acceptance needs a strictly nearer point.
  bool extraPointsOffered = false;
  const auto offerExtraPoints = [&] {
    if (extraPointsOffered || !settings.FSnapPoints) return;
    extraPointsOffered = true;
    for (const TPointF& q : *settings.FSnapPoints) candidates.offer(q, radius);
  };

  // False: the shape is passed over without a look, and the tools' extra points wait.
  const auto examine = [&](TSK_Path* shape) {
    if (!wouldExamine(*shape, excludeSelected, excludeHoles)) return false;
    if (isKind(*shape, TShapeKind::Text)) {
      candidates.offer(shape->FStartPt + TPointF{std::fabs(shape->FTextRadius), 0.0f}, radius);
    } else if (mayOfferPointNear(*shape, p, radius)) {
      const bool endsOnly = isKind(*shape, TShapeKind::Bezier) && settings.FIsShapeDragging && shape->FSelected;
      for (const TPointF& q : shape->getControlPoints(true, false, !endsOnly)) candidates.offer(q, radius);
    }
    return true;
  };
  // The index serves only the document it follows; shapes it leaves out have no point within
  // the radius, so they could not have been accepted. The first examined shape is looked at
  // all the same, as the extra points follow it.
  SnapIndex* index = &list == &ctx.PathList ? ctx.snapIndex : nullptr;
  if (index) {
    std::vector<int> near;
    index->shapesNear(list, p, radius, near, settings.selectionMoving);
    // Only the extra points need the first examined shape: with none, a drag of a whole
    // selected drawing would walk past every selected shape at each of its many searches.
    if (settings.FSnapPoints && !settings.FSnapPoints->empty()) {
      int first = 0;
      while (first < list.count() && !wouldExamine(*list[first], excludeSelected, excludeHoles)) ++first;
      if (first < list.count() && !std::binary_search(near.begin(), near.end(), first))
        near.insert(std::lower_bound(near.begin(), near.end(), first), first);
    }
    for (int i : near)
      if (examine(list[i])) offerExtraPoints();
  } else {
    for (TSK_Path* shape : list)
      if (examine(shape)) offerExtraPoints();
  }

  NearestIntersection nearestIntersection(p);
  const auto offerIntersection = [&](const TIntersection& rec) {
    if (excludeSelected && involvesSelected(rec)) return;
    candidates.offer(rec.FPoint, 2.0 * radius);
    nearestIntersection.consider(rec.FPoint, radius);
  };
  const auto offerIntersections = [&](const TIntersections& intersections) {
    for (const auto& rec : intersections) offerIntersection(*rec);
  };
  if (index) {
    std::vector<int> near;
    index->intersectionsNear(ctx.FIntersections, p, 2.0 * radius, near);
    for (int i : near) offerIntersection(*ctx.FIntersections[i]);
  } else {
    offerIntersections(ctx.FIntersections);
  }
  if (settings.FStitchIntersections) {
    if (settings.FStitchIsecOverflowLogged)
      CheckStitchIntersectionSize(*settings.FStitchIntersections, *settings.FStitchIsecOverflowLogged,
                                  settings.paintErrorLog);
    offerIntersections(*settings.FStitchIntersections);
  }
  if (nearestIntersection.point()) candidates.force(*nearestIntersection.point());

  if (!candidates.accepted()) {
    if (settings.FIsMandalaMode && !settings.FIsMandalaCenterChangeMode) {
      candidates.offer(settings.FLastMandalaCenter, radius);
    } else if ((settings.FShowGrid && !settings.selectToolActive) || settings.bezierHandleDragging ||
               settings.FIsEdgeDragging || settings.mandalaCentreDragging) {
      const double step = SnapGridStep(settings, ctx.view);
      const TPointF node{float(std::nearbyint(p.x / step) * step), float(std::nearbyint(p.y / step) * step)};
      candidates.offer(node, settings.FIsShapeDragging ? radius / 3.0 : radius);
    }
  }
  if (settings.FIsMandalaMode)
    for (const TPointF& q : settings.mandalaTemplatePoints) candidates.offer(q, radius);
  return candidates.accepted();
}

std::optional<TPointF> SnapNear(const CanvasQueryContext& ctx, const SnapSettings& settings, const TPointF& canvasPoint,
                                float radiusPx)
{
  TPointF snapped;
  if (SnapPoint(ctx, settings, ctx.PathList, false, canvasPoint.x, canvasPoint.y, radiusPx, snapped, false))
    return snapped;
  return std::nullopt;
}

bool TangentPointsToCircle(TSK_Path& circle, TPointF p, TPointF& t1, TPointF& t2)
{
  const TPointF c = circle.GetCenter();
  const double r = circle.FWidth / 2.0;
  const double d = (p - c).length();
  const double theta = std::acos((double(p.x) - c.x) / d);
  const float u = float(r / d);
  if (!(u >= -1.0f && u <= 1.0f)) return false; // inside the circle, or p at the centre
  const double alpha = std::acos(std::clamp(double(u), -1.0, 1.0));
  const float beta1 = float(theta + alpha);
  const float beta2 = float(theta - alpha);
  if (std::isnan(beta1) || std::isnan(beta2)) return false;
  // The angles are measured from +x towards the side of the point.
  const double side = p.y > c.y ? 1.0 : -1.0;
  t1 = {float(c.x + r * std::cos(beta1)), float(c.y + side * r * std::sin(beta1))};
  t2 = {float(c.x + r * std::cos(beta2)), float(c.y + side * r * std::sin(beta2))};
  return true;
}

void AddCircleTangentSnapPoints(const TShapeList& document, TPointF p, std::vector<TPointF>& snapPoints)
{
  constexpr float kCircleTolerance = 0.01f;
  for (TSK_Path* shape : document) {
    if (shape->FLayerID < 0 || !document.GetlayerVisible(shape->FLayerID)) continue;
    if (!isKind(*shape, TShapeKind::Ellipse) || std::fabs(shape->FWidth - shape->FHeight) > kCircleTolerance) continue;
    TPointF t1, t2;
    if (!TangentPointsToCircle(*shape, p, t1, t2)) continue;
    snapPoints.push_back(t1);
    if (!IsSamePoint(t1, t2, 0.0f)) snapPoints.push_back(t2);
  }
}

std::optional<TPointF> CollectDragSnapPoints(const std::vector<TSK_Path*>& list, TPointF m)
{
  std::optional<TPointF> anchor;
  double best = std::numeric_limits<double>::max();
  const auto consider = [&](const TPointF& q) {
    const double d = (q - m).length();
    if (d < best) {
      best = d;
      anchor = q;
    }
  };
  for (TSK_Path* shape : list) {
    if (!shape->FSelected) continue;
    if (isKind(*shape, TShapeKind::Ellipse)) {
      for (const TPointF& q : shape->getControlPoints(false, false, false)) consider(q);
      consider(shape->GetCenter());
    } else if (isKind(*shape, TShapeKind::Bezier)) {
      for (const TPointF& q : shape->getControlPoints(false, false, false)) consider(q);
    } else if (isKind(*shape, TShapeKind::Arc)) {
      consider(shape->FStartPt);
      consider(shape->FEndPt);
      consider(shape->GetCenter());
    } else if (isKind(*shape, TShapeKind::Text)) {
      const TRectF b = shape->getBoundary(false);
      const float midX = (b.Left + b.Right) / 2.0f;
      const float midY = (b.Top + b.Bottom) / 2.0f;
      for (const TPointF& q :
           {TPointF{b.Left, b.Top}, TPointF{b.Right, b.Bottom}, TPointF{b.Right, b.Top}, TPointF{b.Left, b.Bottom},
            TPointF{midX, b.Top}, TPointF{b.Left, midY}, TPointF{midX, b.Bottom}, TPointF{b.Right, midY}})
        consider(q);
    } else {
      for (const TPathPoint& q : shape->Data().points()) consider(q.Point);
    }
  }
  return anchor;
}

std::vector<TPointF> GetNearestShapePoints(const CanvasQueryContext& ctx, const SnapSettings& settings, TPointF p,
                                           bool& single)
{
  const bool dragging = settings.FIsShapeDragging || settings.FIsEdgeDragging;
  TSK_Path* owner = nullptr;
  TPointF nearestPoint;
  double best = std::numeric_limits<double>::max();
  const auto examine = [&](TSK_Path* shape) {
    if (!ctx.PathList.GetlayerVisible(shape->FLayerID)) return;
    if (dragging && shape->FSelected) return;
    if (!IsOwnPaletteEntryVisible(*shape, ctx.FPalletList)) return;
    for (const TPointF& q : shape->getControlPoints(true, false, true)) {
      const double d = (q - p).length();
      if (d < best) {
        best = d;
        owner = shape;
        nearestPoint = q;
      }
    }
  };
  if (SnapIndex* index = ctx.snapIndex) {
    // Rings of growing reach around p: once the best point lies within the reach, every shape
    // with a point as near was among the candidates, so list order decides ties as in a scan.
    std::vector<int> near;
    for (double reach = double(kNearestFirstReachPx) / ctx.view.scale.x;; reach *= 4.0) {
      const bool all = !(reach > 0.0 && reach < kNearestLastReach) ||
                       index->coversAll(ctx.PathList, p, reach, settings.selectionMoving);
      owner = nullptr;
      best = std::numeric_limits<double>::max();
      if (all) {
        for (TSK_Path* shape : ctx.PathList) examine(shape);
        break;
      }
      index->shapesNear(ctx.PathList, p, reach, near, settings.selectionMoving);
      for (int i : near) examine(ctx.PathList[i]);
      if (owner && best <= reach) break;
    }
  } else {
    for (TSK_Path* shape : ctx.PathList) examine(shape);
  }
  if (!owner) return {};
  if (isKind(*owner, TShapeKind::Other) || isKind(*owner, TShapeKind::Text)) {
    single = true;
    return {nearestPoint};
  }
  single = false;
  const TPointFArray points = owner->getControlPoints(true, false, true);
  std::vector<TPointF> markers;
  for (size_t i = 0; i < points.size(); ++i) {
    const bool kept = i == 0 || i + 1 == points.size() || i % 2 == 0 ||
                      (ctx.WorldToScreen(points[i]) - ctx.WorldToScreen(points[i - 1])).length() > kMarkerSpacingPixels;
    if (kept) markers.push_back(points[i]);
  }
  return markers;
}

} // namespace skivora
