#include "canvas/HitTest.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/KeptShapeBoxes.h"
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

// One pass of the point hit test: the shapes found so far and the nearest of them. Segments of a
// shape are offered in path order, shapes topmost first; a segment or shape offered that lies
// beyond the tolerance changes nothing, so offering only those near p gives the same answer.
struct PointScan {
  PointScan(TPointF at, double tol) : p(at), tolerance(tol) {}

  // Hidden line types, hidden layers and (unless allLayers) other layers are never hit.
  static bool counts(const CanvasQueryContext& ctx, const TSK_Path& shape, bool allLayers)
  {
    if (IsHiddenLineType(shape, ctx.FPalletList)) return false;
    if (!ctx.PathList.GetlayerVisible(shape.FLayerID)) return false;
    return allLayers || shape.FLayerID == ctx.FActiveLayer;
  }

  // The segment ending at path element e (from element e - 1).
  void segment(TSK_Path* shape, size_t e, bool& hit)
  {
    const auto& points = shape->Data().points();
    if (points[e].Kind != TPathPointKind::LineTo) return;
    const double d = segmentDistance(p, points[e - 1].Point, points[e].Point);
    if (d < 0.0 || d >= tolerance) return;
    if (!hit) found.push_back(shape);
    hit = true;
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = shape;
      shape->FClickedPathIndex = int32_t(e);
    }
  }

  // A shape none of whose segments was hit: dots and holes by their centre, an ellipse on its
  // centre, a text (and with includeOther an OTHER shape) from inside.
  void whole(TSK_Path* shape, bool includeOther)
  {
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

  TPointF p;
  double tolerance;
  std::vector<TSK_Path*> found;
  TSK_Path* nearest = nullptr;
  double nearestDistance = std::numeric_limits<double>::max();
};

// The first stitching hole among the hits that lies on the active layer within radius of p.
TSK_Path* FirstHoleWithin(const CanvasQueryContext& ctx, const std::vector<TSK_Path*>& hits, TPointF p, float radius)
{
  for (TSK_Path* shape : hits) {
    if (!isKind(*shape, TShapeKind::StitchHole) || shape->FLayerID != ctx.FActiveLayer) continue;
    if (PointDistance(shape->GetCenter(), p) < radius) return shape;
  }
  return nullptr;
}

} // namespace

std::vector<TSK_Path*> ShapesAtPoint(const CanvasQueryContext& ctx, const TShapeList& list, bool handleRadius,
                                     TPointF p, bool wideRadius, bool includeOther, bool allLayers)
{
  const float radius = handleRadius ? ClickRadiusPx::Handle : (wideRadius ? ClickRadiusPx::Wide : ClickRadiusPx::Plain);
  const double tolerance = PixelTolerance(ctx.view, radius);

  PointScan scan(p, tolerance);
  const auto offer = [&](TSK_Path* shape) {
    if (!scan.counts(ctx, *shape, allLayers)) return;
    bool hit = false;
    for (size_t e = 1; e < shape->Data().points().size(); ++e) scan.segment(shape, e, hit);
    if (!hit) scan.whole(shape, includeOther);
  };
  if (ctx.shapeBoxes && &list == &ctx.PathList) {
    // A shape is hit within the tolerance of its outline, at its centre or inside it: only the
    // shapes whose boxes reach that far are offered, topmost first as the scan offers them. The
    // margin's extra covers a centre compared to 0.01.
    std::vector<int> near;
    ctx.shapeBoxes->near(list, TRectF(p, p), float(tolerance) + 0.02f, near);
    for (auto i = near.rbegin(); i != near.rend(); ++i) offer(list[*i]);
  } else {
    for (int32_t i = list.count() - 1; i >= 0; --i) offer(list[i]);
  }
  std::vector<TSK_Path*>& found = scan.found;
  TSK_Path* nearest = scan.nearest;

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

TSK_Path* FindDraggableShapeAt(const CanvasQueryContext& ctx, float x, float y)
{
  // Most drawings have one layer: with no other layer shown nothing can be found, and a pointer
  // move that asks need not look.
  const std::vector<int32_t>& layers = ctx.PathList.Layers();
  if (std::none_of(layers.begin(), layers.end(),
                   [&ctx](int32_t id) { return id != ctx.FActiveLayer && ctx.PathList.GetlayerVisible(id); }))
    return nullptr;
  auto found = ShapesAtScreenPoint(ctx, ctx.PathList, false, x, y, false, false, true);
  if (found.empty()) found = ShapesAtScreenPoint(ctx, ctx.PathList, false, x, y, false, true, true);
  for (TSK_Path* shape : found)
    if (shape->FLayerID != ctx.FActiveLayer) return shape;
  return nullptr;
}

TSK_Path* StitchHoleAt(const CanvasQueryContext& ctx, TPointF p, float radius)
{
  return FirstHoleWithin(ctx, ShapesAtPoint(ctx, ctx.PathList, false, p, false, false, false), p, radius);
}

namespace {

// Cell numbers stay well inside 32 bits, so that two of them make one key.
constexpr double kCellLimit = 1e9;
// A segment cut into more pieces than this is asked every time instead of filed.
constexpr double kMostPieces = 4096;

bool CellOf(double v, double cell, int64_t& n)
{
  const double c = std::floor(v / cell);
  if (!(std::fabs(c) < kCellLimit)) return false;
  n = int64_t(c);
  return true;
}

uint64_t CellKey(int64_t x, int64_t y)
{
  return (uint64_t(uint32_t(int32_t(x))) << 32) | uint64_t(uint32_t(int32_t(y)));
}

} // namespace

StitchHoleIndex::StitchHoleIndex(const CanvasQueryContext& ctx) : m_ctx(ctx)
{
  refresh();
}

void StitchHoleIndex::refresh()
{
  const TShapeList& list = m_ctx.PathList;
  const double tolerance = PixelTolerance(m_ctx.view, ClickRadiusPx::Plain);
  const bool grown =
      tolerance == m_tolerance && list.count() >= m_filed && (m_filed == 0 || list[m_filed - 1] == m_lastFiled);
  if (!grown) {
    m_tolerance = tolerance;
    m_cell = std::isfinite(tolerance) ? std::max(2 * tolerance, 1.0) : 1.0;
    m_cells.clear();
    m_everywhere.clear();
    m_filed = 0;
  }
  for (; m_filed < list.count(); ++m_filed) file(m_filed);
  m_lastFiled = m_filed > 0 ? list[m_filed - 1] : nullptr;
}

void StitchHoleIndex::file(int32_t index)
{
  TSK_Path& shape = *m_ctx.PathList[index];
  // Beyond the tolerance by this much, rounding cannot bring a point back in.
  const double reach = m_tolerance + 1e-3;
  const auto& points = shape.Data().points();
  for (size_t e = 1; e < points.size(); ++e)
    if (points[e].Kind == TPathPointKind::LineTo)
      fileBox({index, uint32_t(e)}, points[e - 1].Point, points[e].Point, reach);
  if (isKind(shape, TShapeKind::Dot) || isKind(shape, TShapeKind::StitchHole) || isKind(shape, TShapeKind::Ellipse)) {
    // An ellipse is hit on its centre to 0.01 mm in each coordinate.
    const TPointF centre = shape.GetCenter();
    fileBox({index, 0}, centre, centre, std::max(reach, 0.02));
  } else if (isKind(shape, TShapeKind::Text) || isKind(shape, TShapeKind::Other)) {
    m_everywhere.push_back({index, 0});
  }
}

void StitchHoleIndex::fileBox(Entry entry, TPointF a, TPointF b, double reach)
{
  // A long segment is filed piece by piece, so that a slanting one takes a band of cells.
  const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
  const double pieces = std::max(1.0, std::ceil(length / m_cell));
  if (!(pieces <= kMostPieces)) {
    m_everywhere.push_back(entry);
    return;
  }
  std::vector<std::vector<Entry>*> filed;
  for (int k = 0; k < int(pieces); ++k) {
    const double t0 = k / pieces, t1 = (k + 1) / pieces;
    const double x0 = a.x + (double(b.x) - a.x) * t0, x1 = a.x + (double(b.x) - a.x) * t1;
    const double y0 = a.y + (double(b.y) - a.y) * t0, y1 = a.y + (double(b.y) - a.y) * t1;
    int64_t cx0, cx1, cy0, cy1;
    if (!CellOf(std::min(x0, x1) - reach, m_cell, cx0) || !CellOf(std::max(x0, x1) + reach, m_cell, cx1) ||
        !CellOf(std::min(y0, y1) - reach, m_cell, cy0) || !CellOf(std::max(y0, y1) + reach, m_cell, cy1)) {
      // Far out or not a number: asked every time, and filed nowhere else.
      for (std::vector<Entry>* cell : filed) cell->pop_back();
      m_everywhere.push_back(entry);
      return;
    }
    for (int64_t x = cx0; x <= cx1; ++x) {
      for (int64_t y = cy0; y <= cy1; ++y) {
        std::vector<Entry>& cell = m_cells[CellKey(x, y)];
        // Neighbouring pieces share cells: the entry goes in once.
        if (!cell.empty() && cell.back().shape == entry.shape && cell.back().element == entry.element) continue;
        cell.push_back(entry);
        filed.push_back(&cell);
      }
    }
  }
}

TSK_Path* StitchHoleIndex::holeAt(TPointF p, float radius)
{
  refresh();
  int64_t cx, cy;
  if (!CellOf(p.x, m_cell, cx) || !CellOf(p.y, m_cell, cy)) return StitchHoleAt(m_ctx, p, radius);
  std::vector<Entry> near = m_everywhere;
  if (const auto cell = m_cells.find(CellKey(cx, cy)); cell != m_cells.end())
    near.insert(near.end(), cell->second.begin(), cell->second.end());
  // The plain test's order: topmost shape first, its segments in path order.
  std::sort(near.begin(), near.end(),
            [](Entry l, Entry r) { return l.shape != r.shape ? l.shape > r.shape : l.element < r.element; });

  const TShapeList& list = m_ctx.PathList;
  PointScan scan(p, m_tolerance);
  for (size_t i = 0; i < near.size();) {
    TSK_Path* shape = list[near[i].shape];
    size_t j = i;
    while (j < near.size() && near[j].shape == near[i].shape) ++j;
    if (PointScan::counts(m_ctx, *shape, false)) {
      bool hit = false;
      uint32_t previous = 0;
      for (size_t k = i; k < j; ++k) {
        if (near[k].element == 0 || near[k].element == previous) continue;
        previous = near[k].element;
        scan.segment(shape, near[k].element, hit);
      }
      if (!hit) scan.whole(shape, false);
    }
    i = j;
  }
  return FirstHoleWithin(m_ctx, scan.found, p, radius);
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
