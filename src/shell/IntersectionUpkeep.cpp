#include "shell/IntersectionUpkeep.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <algorithm>
#include <cmath>

namespace skivora {

namespace {

constexpr float kTouchDistance = 0.05f;     // ends that touch; an end that touches a line
constexpr double kLineEndClearance = 0.008; // a touch this close to the line's own end is no touch
constexpr float kCandidateMargin = 0.11f;   // box slack of the crossing finder (0.1) and a little more

bool isKind(const TSK_Path& s, const char* kind)
{
  return s.FShapeType == kind;
}

bool isLineArcOrBezier(const TSK_Path& s)
{
  return isKind(s, ShapeKind::Line) || isKind(s, ShapeKind::Arc) || isKind(s, ShapeKind::Bezier);
}

// Whether the pair is met at all, given that shape is the one being updated.
bool pairTakesPart(const TShapeList& document, const TSK_Path& shape, const TSK_Path& other)
{
  if (&shape == &other) return false;
  if (!document.GetlayerVisible(other.FLayerID)) return false;
  if ((document.GetIsIndependentLayer(shape.FLayerID) || document.GetIsIndependentLayer(other.FLayerID)) &&
      shape.FLayerID != other.FLayerID)
    return false;
  return TakesPartInIntersections(other);
}

void meetPair(TIntersections& list, TSK_Path* shape, TSK_Path* other)
{
  TIntersectionList crossings = GetPathIntersections(shape, other);
  std::vector<TPointF> points;
  points.reserve(crossings.size());
  for (auto& c : crossings) {
    points.push_back(c->FPoint);
    list.Add(std::move(c)); // a refused record stays in `crossings` and is freed with it
  }
  AddTouchIntersections(shape, other, list, points);
}

// The point of the line's pieces nearest to p within the touch distance, not at the line's ends.
bool nearestInsideLine(const TSK_Path& line, TPointF p, TPointF& found)
{
  double best = kTouchDistance;
  bool any = false;
  for (const TRectF& piece : line.getIntervals(false)) {
    const TPointF a(piece.Left, piece.Top);
    const TPointF b(piece.Right, piece.Bottom);
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    TPointF q = a;
    if (len2 > 0.0) {
      double t = ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2;
      t = std::clamp(t, 0.0, 1.0);
      q = TPointF(float(a.x + t * dx), float(a.y + t * dy));
    }
    const double d = std::hypot(double(p.x) - q.x, double(p.y) - q.y);
    if (d > best) continue;
    if (double(PointDistance(q, line.FStartPt)) <= kLineEndClearance ||
        double(PointDistance(q, line.FEndPt)) <= kLineEndClearance)
      continue;
    best = d;
    found = q;
    any = true;
  }
  return any;
}

} // namespace

bool TakesPartInIntersections(const TSK_Path& shape)
{
  if (shape.FIsDimensionLine) return false;
  return isKind(shape, ShapeKind::Line) || isKind(shape, ShapeKind::Bezier) || isKind(shape, ShapeKind::Arc) ||
         isKind(shape, ShapeKind::Ellipse) || isKind(shape, ShapeKind::Dot);
}

void UpdateIntersectionsOf(const TShapeList& document, TIntersections& list, TSK_Path* shape)
{
  if (!shape || !TakesPartInIntersections(*shape)) return;
  for (TSK_Path* other : document)
    if (pairTakesPart(document, *shape, *other)) meetPair(list, shape, other);
}

void AddTouchIntersections(TSK_Path* shape, TSK_Path* other, TIntersections& list,
                           const std::vector<TPointF>& crossingPoints)
{
  if (!isLineArcOrBezier(*shape) || !isLineArcOrBezier(*other)) return;
  std::vector<TPointF> known = crossingPoints;
  auto isKnown = [&](TPointF p) {
    return std::any_of(known.begin(), known.end(), [&](TPointF k) { return PointDistance(p, k) <= kTouchDistance; });
  };
  auto addTouch = [&](TPointF p, bool crossing) {
    if (isKnown(p)) return;
    auto rec = std::make_unique<TIntersection>(p, shape, other);
    rec->FIsCrossing = crossing;
    list.Add(std::move(rec));
    known.push_back(p);
  };

  for (TPointF a : {shape->FStartPt, shape->FEndPt})
    for (TPointF b : {other->FStartPt, other->FEndPt})
      if (PointDistance(a, b) <= kTouchDistance) addTouch((a + b) / 2.0f, false);

  auto endsOnLine = [&](const TSK_Path& ends, const TSK_Path& line) {
    for (TPointF e : {ends.FStartPt, ends.FEndPt}) {
      if (isKnown(e)) continue;
      TPointF q;
      if (nearestInsideLine(line, e, q)) addTouch(q, true);
    }
  };
  if (isKind(*other, ShapeKind::Line)) endsOnLine(*shape, *other);
  if (isKind(*shape, ShapeKind::Line)) endsOnLine(*other, *shape);
}

void RemoveIntersectionsOf(TIntersections& list, const TSK_Path* shape)
{
  list.removeIf([shape](const TIntersection& r) { return r.FPath1 == shape || r.FPath2 == shape; });
}

void RemoveIntersectionsOf(TIntersections& list, const std::unordered_set<const TSK_Path*>& shapes)
{
  if (shapes.empty()) return;
  list.removeIf([&](const TIntersection& r) { return shapes.count(r.FPath1) != 0 || shapes.count(r.FPath2) != 0; });
}

namespace {

// The box a pair test can reach: the outline's box and the stored ends (which the touch tests use
// even when a stale outline has moved away from them).
TRectF reachBox(TSK_Path& shape)
{
  TRectF box = shape.getBoundary(false).normalized();
  for (TPointF p : {shape.FStartPt, shape.FEndPt}) {
    box.Left = std::min(box.Left, p.x);
    box.Top = std::min(box.Top, p.y);
    box.Right = std::max(box.Right, p.x);
    box.Bottom = std::max(box.Bottom, p.y);
  }
  return box;
}

} // namespace

void IntersectionFiller::shapeAppended(TSK_Path* shape)
{
  if (!shape || !TakesPartInIntersections(*shape)) return;
  const TRectF box = reachBox(*shape);
  for (int i : m_index.query(box, kCandidateMargin)) {
    TSK_Path* other = m_shapes[size_t(i)];
    if (pairTakesPart(m_document, *shape, *other)) meetPair(m_list, shape, other);
  }
  m_index.insert(int(m_shapes.size()), box);
  m_shapes.push_back(shape);
}

} // namespace skivora
