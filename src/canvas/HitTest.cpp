#include "canvas/HitTest.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skivora {
namespace {

// Distance from p to the segment a–b; -1 for a segment of zero length, which is never hit.
double segmentDistance(const TPointF& p, const TPointF& a, const TPointF& b)
{
  const double abx = double(b.x) - a.x;
  const double aby = double(b.y) - a.y;
  const double apx = double(p.x) - a.x;
  const double apy = double(p.y) - a.y;
  const double len2 = abx * abx + aby * aby;
  if (len2 == 0.0) return -1.0;
  const double t = apx * abx + apy * aby;
  if (t < 0.0) return std::hypot(apx, apy);
  if (t > len2) return std::hypot(double(p.x) - b.x, double(p.y) - b.y);
  return std::fabs(apx * aby - apy * abx) / std::sqrt(len2);
}

} // namespace

std::vector<TSK_Path*> ShapesAtPoint(const CanvasQueryContext& ctx, const TShapeList& list, bool handleRadius,
                                     TPointF p, bool wideRadius, bool includeOther, bool allLayers)
{
  const float radius = handleRadius ? ClickRadiusPx::Handle : (wideRadius ? ClickRadiusPx::Wide : ClickRadiusPx::Plain);
  const double tolerance = PixelTolerance(ctx.view, radius);

  std::vector<TSK_Path*> found;
  TSK_Path* nearest = nullptr;
  double nearestDistance = std::numeric_limits<double>::max();

  for (int32_t i = list.count() - 1; i >= 0; --i) {
    TSK_Path* shape = list[i];
    if (IsHiddenLineType(*shape, ctx.FPalletList)) continue;
    if (!ctx.PathList.GetlayerVisible(shape->FLayerID)) continue;
    if (!allLayers && shape->FLayerID != ctx.FActiveLayer) continue;

    bool hit = false;
    const auto& points = shape->Data().points();
    TPointF current = points.empty() ? TPointF{} : points.front().Point;
    for (size_t e = 1; e < points.size(); ++e) {
      if (points[e].Kind == TPathPointKind::LineTo) {
        const double d = segmentDistance(p, current, points[e].Point);
        if (d >= 0.0 && d < tolerance) {
          if (!hit) found.push_back(shape);
          hit = true;
          if (d < nearestDistance) {
            nearestDistance = d;
            nearest = shape;
            shape->FClickedPathIndex = int32_t(e);
          }
        }
      }
      current = points[e].Point;
    }
    if (hit) continue;

    if (isKind(*shape, TShapeKind::Dot) || isKind(*shape, TShapeKind::StitchHole)) {
      const double d = (p - shape->GetCenter()).length();
      if (d < tolerance) {
        found.push_back(shape);
        if (d < nearestDistance) {
          nearestDistance = d;
          nearest = shape;
        }
      }
    } else if (isKind(*shape, TShapeKind::Ellipse)) {
      if (IsSamePoint(p, shape->GetCenter(), 0.0f)) found.push_back(shape);
    } else if (isKind(*shape, TShapeKind::Text) || (includeOther && isKind(*shape, TShapeKind::Other))) {
      if (shape->isAPointInsideShape(p)) found.push_back(shape);
    }
  }

  if (wideRadius && found.size() >= 2) {
    const TPointF snapped = ctx.ScreenToWorldSnapped(ctx.WorldToScreen(p));
    for (size_t i = found.size(); i-- > 0 && found.size() > 1;) {
      const TSK_Path* shape = found[i];
      if (shape == nearest) continue;
      if (!IsSamePoint(shape->FStartPt, snapped, 0.0f) && !IsSamePoint(shape->FEndPt, snapped, 0.0f))
        found.erase(found.begin() + std::ptrdiff_t(i));
    }
  }
  return found;
}

std::vector<TSK_Path*> ShapesAtScreenPoint(const CanvasQueryContext& ctx, const TShapeList& list, bool handleRadius,
                                           float x, float y, bool wideRadius, bool includeOther, bool allLayers)
{
  return ShapesAtPoint(ctx, list, handleRadius, ctx.ScreenToWorld({x, y}), wideRadius, includeOther, allLayers);
}

void IntersectionsAtPoint(const TIntersections& intersections, TPointF p, std::vector<TIntersection*>& found)
{
  found.clear();
  for (const auto& rec : intersections)
    if (IsSamePoint(rec->FPoint, p, 0.0f)) found.push_back(rec.get());
}

int CountIntersectionsAtLineEnd(const TIntersections& intersections, const TSK_Path& shape, TPointF p, bool& isStart)
{
  isStart = IsSamePoint(p, shape.FStartPt, 0.0f);
  const TPointF otherEnd = isStart ? shape.FEndPt : shape.FStartPt;
  int count = 0;
  for (const auto& rec : intersections)
    if (IsSamePoint(rec->FPoint, otherEnd, 0.0f)) ++count;
  return count;
}

std::vector<TEdgeDraggingInfo> GetEdgeDragInfos(const CanvasQueryContext& ctx, TPointF p)
{
  std::vector<TEdgeDraggingInfo> infos;
  float smallest = std::numeric_limits<float>::max();
  const auto consider = [&](TEdgeDraggingInfo info, const TPointF& at) {
    info.FDistance = PointDistance(at, p);
    if (info.FDistance > kEndGrabDistance) return;
    smallest = std::min(smallest, info.FDistance);
    infos.push_back(info);
  };
  for (TSK_Path* shape : ctx.PathList) {
    consider(TEdgeDraggingInfo{true, false, nullptr, shape, 0.0f}, shape->FStartPt);
    consider(TEdgeDraggingInfo{false, true, nullptr, shape, 0.0f}, shape->FEndPt);
  }
  for (const auto& rec : ctx.FIntersections)
    consider(TEdgeDraggingInfo{false, false, rec.get(), nullptr, 0.0f}, rec->FPoint);
  std::erase_if(infos, [&](const TEdgeDraggingInfo& info) { return info.FDistance > smallest; });
  return infos;
}

std::vector<TSK_Path*> ShapesNearPoint(const TShapeList& document, TPointF p)
{
  std::vector<TSK_Path*> near;
  for (TSK_Path* shape : document) {
    if (!IsLineArcOrBezier(*shape)) continue;
    if (PointDistance(shape->FStartPt, p) <= kEndGrabDistance) near.push_back(shape);
    if (PointDistance(shape->FEndPt, p) <= kEndGrabDistance) near.push_back(shape);
  }
  return near;
}

TSK_Path* FindSelectableShapeAt(const CanvasQueryContext& ctx, float x, float y)
{
  auto found = ShapesAtScreenPoint(ctx, ctx.PathList, true, x, y, false, false, true);
  if (found.empty()) found = ShapesAtScreenPoint(ctx, ctx.PathList, true, x, y, false, true, true);
  for (TSK_Path* shape : found)
    if (shape->FSelected) return shape;
  return nullptr;
}

TSK_Path* StitchHoleAt(const CanvasQueryContext& ctx, TPointF p, float radius)
{
  for (TSK_Path* shape : ShapesAtPoint(ctx, ctx.PathList, false, p, false, false, false)) {
    if (!isKind(*shape, TShapeKind::StitchHole) || shape->FLayerID != ctx.FActiveLayer) continue;
    if (PointDistance(shape->GetCenter(), p) < radius) return shape;
  }
  return nullptr;
}

TSK_Path* StitchHoleAtScreen(const CanvasQueryContext& ctx, float x, float y, float radius)
{
  return StitchHoleAt(ctx, ctx.ScreenToWorld({x, y}), radius);
}

bool IsAtPressPoint(TPointF firstMousePos, float x, float y)
{
  return (TPointF{x, y} - firstMousePos).length() < ClickRadiusPx::Press;
}

} // namespace skivora
