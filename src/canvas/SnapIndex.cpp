#include "canvas/SnapIndex.h"

#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skivora {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// No points: Left > Right. Points that are not all finite: a NaN box, a candidate everywhere.
constexpr TRectF kNoPoints{kInf, kInf, -kInf, -kInf};

bool hasPoints(const TRectF& box)
{
  return !(box.Left > box.Right);
}
bool isFinite(const TRectF& box)
{
  return std::isfinite(box.Left) && std::isfinite(box.Top) && std::isfinite(box.Right) && std::isfinite(box.Bottom);
}

// The query box, grown a little so that rounding never leaves out a point at the reach.
struct Reach {
  double l, t, r, b;
  Reach(TPointF p, double reach)
  {
    const double m = reach * (1.0 + 1e-4) + 1e-3;
    l = p.x - m;
    t = p.y - m;
    r = p.x + m;
    b = p.y + m;
  }
  bool finite() const { return std::isfinite(l) && std::isfinite(t) && std::isfinite(r) && std::isfinite(b); }
  // Also true for a box that is not finite: such a shape is always a candidate.
  bool meets(const TRectF& box) const
  {
    if (!hasPoints(box)) return false;
    if (!isFinite(box)) return true;
    return box.Left <= r && box.Right >= l && box.Top <= b && box.Bottom >= t;
  }
  TRectF rect() const { return {float(l), float(t), float(r), float(b)}; }
};

void include(TRectF& box, const TPointF& q)
{
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    box = {nan, nan, nan, nan};
    return;
  }
  if (!isFinite(box) && hasPoints(box)) return; // already a candidate everywhere
  box = {std::min(box.Left, q.x), std::min(box.Top, q.y), std::max(box.Right, q.x), std::max(box.Bottom, q.y)};
}

// Cells about four shapes' spacing wide, so that a query near the pointer looks at a few cells.
float cellSizeFor(const TRectF& extent, size_t count)
{
  if (count == 0) return 20.0f;
  const double area = double(extent.width()) * double(extent.height());
  const double cell = std::sqrt(std::max(area, 1.0) / double(count)) * 4.0;
  return float(std::clamp(cell, 1.0, 1000.0));
}

} // namespace

TRectF SnapPointBox(TSK_Path& shape)
{
  TRectF box = kNoPoints;
  if (isKind(shape, TShapeKind::Bezier)) {
    // The curve's quarter points lie inside the hull of its control points: that box holds
    // them without measuring the curve's length (a whole drawing's curves took longer than a
    // paint to measure on the first pointer move).
    for (const TPointF& q : {shape.FStartPt, shape.FBezierCp1, shape.FBezierCp2, shape.FEndPt}) include(box, q);
    return box;
  }
  for (const TPointF& q : shape.getControlPoints(true, false, true)) include(box, q);
  if (isKind(shape, TShapeKind::Text) && shape.FTextRadius != 0.0f)
    include(box, shape.FStartPt + TPointF{std::fabs(shape.FTextRadius), 0.0f});
  return box;
}

void SnapIndex::shapeChanged(TSK_Path& shape)
{
  // A held shape is filed when it is let go.
  if (m_holding && m_held.contains(&shape)) return;
  noteChanged(&shape);
}

void SnapIndex::noteChanged(TSK_Path* shape)
{
  if (m_changedOverflow) return;
  // Every change of a long edit is noted; past the document's size a whole build is cheaper.
  if (m_changed.size() > m_items.size() + 64) {
    m_changed.clear();
    m_changedOverflow = true;
    return;
  }
  m_changed.push_back(shape);
}

void SnapIndex::shapesLeaving(const ShapeRemoval& removal)
{
  m_shapesLeft = true;
  // A held shape that leaves may come back at its address as another shape: the hold ends.
  if (m_holding)
    for (const TSK_Path* shape : removal.shapes())
      if (m_held.contains(shape)) m_holdBroken = true;
}

void SnapIndex::shapeFieldsChanged(TSK_Path& shape)
{
  // Another selection moves from now on.
  if (m_holding && shape.FSelected != m_held.contains(&shape)) m_holdBroken = true;
}

TRectF SnapIndex::boxAt(size_t position)
{
  TSK_Path* shape = m_items[position];
  if (m_holding && m_held.contains(shape)) return kNoPoints;
  ++m_shapesFiled;
  return SnapPointBox(*shape);
}

void SnapIndex::holdOutSelection()
{
  m_holding = true;
  m_holdBroken = false;
  size_t held = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (!m_items[i]->FSelected) continue;
    m_held.insert(m_items[i]);
    m_boxes[i] = kNoPoints;
    ++held;
  }
  // The held shapes' boxes answer nothing; a grid without them spares the queries their places.
  if (held > 64 + m_items.size() / 16) rebuildGrid();
}

void SnapIndex::letGo()
{
  // Filed again at the next sync, where they came to rest; a shape that left is passed over
  // there.
  const PointerSet<const TSK_Path> held = std::move(m_held);
  m_held = {};
  m_holding = false;
  m_holdBroken = false;
  for (TSK_Path* shape : m_items)
    if (held.contains(shape)) noteChanged(shape);
}

void SnapIndex::rebuildAll(const TShapeList& list)
{
  ++m_fullBuilds;
  m_list = &list;
  m_items = list.items();
  m_boxes.assign(m_items.size(), kNoPoints);
  m_positions.clear();
  m_positions.reserve(m_items.size());
  m_hasExtent = false;
  for (size_t i = 0; i < m_items.size(); ++i) {
    m_positions[m_items[i]] = int(i);
    m_boxes[i] = boxAt(i);
  }
  m_changed.clear();
  m_changedOverflow = false;
  m_orderRevision = list.orderRevision();
  m_shapesLeft = false;
  rebuildGrid();
}

void SnapIndex::rebuildGrid()
{
  m_hasExtent = false;
  for (const TRectF& box : m_boxes) {
    if (!hasPoints(box) || !isFinite(box)) continue;
    m_extent = m_hasExtent ? TRectF{std::min(m_extent.Left, box.Left), std::min(m_extent.Top, box.Top),
                                    std::max(m_extent.Right, box.Right), std::max(m_extent.Bottom, box.Bottom)}
                           : box;
    m_hasExtent = true;
  }
  m_grid = ShapeBoxIndex(cellSizeFor(m_extent, m_boxes.size()));
  for (size_t i = 0; i < m_boxes.size(); ++i)
    if (hasPoints(m_boxes[i])) m_grid.insert(int(i), m_boxes[i]);
  m_loose.clear();
  m_isLoose.assign(m_boxes.size(), 0);
}

void SnapIndex::renew(int position)
{
  const size_t i = size_t(position);
  m_boxes[i] = boxAt(i);
  const TRectF& box = m_boxes[i];
  if (hasPoints(box) && isFinite(box)) {
    m_extent = m_hasExtent ? TRectF{std::min(m_extent.Left, box.Left), std::min(m_extent.Top, box.Top),
                                    std::max(m_extent.Right, box.Right), std::max(m_extent.Bottom, box.Bottom)}
                           : box;
    m_hasExtent = true;
  }
  if (!m_isLoose[i]) {
    m_isLoose[i] = 1;
    m_loose.push_back(position);
  }
}

void SnapIndex::sync(const TShapeList& list, bool selectionMoving)
{
  if (m_holding && (!selectionMoving || m_holdBroken || &list != m_list)) letGo();
  syncShapes(list);
  if (selectionMoving && !m_holding) holdOutSelection();
}

void SnapIndex::syncShapes(const TShapeList& list)
{
  // Nothing told and the same places: every query of a drag step comes here, and comparing the
  // places of a large drawing each time cost more than the query.
  if (&list == m_list && isListening() && !m_changedOverflow && m_changed.empty() && !m_shapesLeft &&
      list.orderRevision() == m_orderRevision && list.items().size() == m_items.size())
    return;
  if (&list != m_list || !isListening() || m_changedOverflow || m_positions.size() > 2 * m_items.size() + 1024) {
    rebuildAll(list);
    return;
  }
  const std::vector<TSK_Path*>& items = list.items();
  // Few places differ after an undo or a replaced shape, shapes are appended after a new one;
  // anything else is built again.
  const size_t limit = 64 + items.size() / 8;
  if (items.size() >= m_items.size()) {
    std::vector<size_t> differing;
    for (size_t i = 0; i < m_items.size() && differing.size() <= limit; ++i)
      if (items[i] != m_items[i]) differing.push_back(i);
    if (differing.size() > limit || items.size() - m_items.size() > limit) {
      rebuildAll(list);
      return;
    }
    const size_t known = m_items.size();
    m_items.resize(items.size(), nullptr);
    m_boxes.resize(items.size(), kNoPoints);
    m_isLoose.resize(items.size(), 0);
    for (size_t i = known; i < items.size(); ++i) differing.push_back(i);
    for (size_t i : differing) {
      m_items[i] = items[i];
      m_positions[items[i]] = int(i);
    }
    for (size_t i : differing) renew(int(i));
  } else {
    rebuildAll(list);
    return;
  }
  for (TSK_Path* shape : m_changed) {
    const auto it = m_positions.find(shape);
    // A shape not at its noted place has left the list (or is not one of it).
    if (it == m_positions.end() || size_t(it->second) >= m_items.size() || m_items[size_t(it->second)] != shape)
      continue;
    renew(it->second);
  }
  m_changed.clear();
  m_orderRevision = list.orderRevision();
  m_shapesLeft = false;
  if (m_loose.size() > 64 + m_items.size() / 16) rebuildGrid();
}

void SnapIndex::shapesNear(const TShapeList& list, TPointF p, double reach, std::vector<int>& out, bool selectionMoving)
{
  sync(list, selectionMoving);
  out.clear();
  const Reach near(p, reach);
  if (!near.finite()) {
    for (size_t i = 0; i < m_boxes.size(); ++i) out.push_back(int(i));
    return;
  }
  for (int i : m_grid.query(near.rect(), 0.0f))
    if (!m_isLoose[size_t(i)] && near.meets(m_boxes[size_t(i)])) out.push_back(i);
  const size_t gridded = out.size();
  for (int i : m_loose)
    if (near.meets(m_boxes[size_t(i)])) out.push_back(i);
  if (out.size() != gridded) std::sort(out.begin(), out.end());
}

bool SnapIndex::coversAll(const TShapeList& list, TPointF p, double reach, bool selectionMoving)
{
  sync(list, selectionMoving);
  const Reach near(p, reach);
  if (!near.finite()) return true;
  if (!m_hasExtent) return true;
  return near.l <= m_extent.Left && near.r >= m_extent.Right && near.t <= m_extent.Top && near.b >= m_extent.Bottom;
}

void SnapIndex::rebuildRecords(const TIntersections& records)
{
  ++m_recordBuilds;
  m_records = &records;
  m_recordsRevision = records.revision();
  m_recordPoints.clear();
  m_recordPoints.reserve(size_t(records.Count()));
  TRectF extent = kNoPoints;
  for (const auto& rec : records) {
    m_recordPoints.push_back(rec->FPoint);
    if (std::isfinite(rec->FPoint.x) && std::isfinite(rec->FPoint.y)) include(extent, rec->FPoint);
  }
  m_recordGrid = ShapeBoxIndex(cellSizeFor(hasPoints(extent) ? extent : TRectF{}, m_recordPoints.size()));
  for (size_t i = 0; i < m_recordPoints.size(); ++i)
    m_recordGrid.insert(int(i), {m_recordPoints[i], m_recordPoints[i]});
  m_recordNumbers.resize(m_recordPoints.size());
  m_recordPlaces.resize(m_recordPoints.size());
  for (size_t i = 0; i < m_recordPoints.size(); ++i) m_recordNumbers[i] = m_recordPlaces[i] = int32_t(i);
  m_recordsFiled = m_recordPoints.size();
}

void SnapIndex::syncRecords(const TIntersections& records)
{
  if (&records == m_records && records.revision() == m_recordsRevision) return;
  // A drag takes the moved shapes' records out when it starts and adds their new ones when it
  // ends: the points of the others stay, and so does the grid, which still finds them by their
  // numbers. A few removals cost a pass over the places each; more, or many records added,
  // and the grid is laid out again.
  constexpr size_t kMostRemovals = 8;
  const auto removals = &records == m_records ? records.removalsSince(m_recordsRevision) : std::nullopt;
  if (!removals || removals->size() > kMostRemovals) {
    rebuildRecords(records);
    return;
  }
  for (const std::span<const uint32_t> taken : *removals) {
    // Places past the points kept here were records added since, not read yet.
    size_t kept = 0;
    size_t next = 0;
    for (size_t place = 0; place < m_recordPoints.size(); ++place) {
      if (next < taken.size() && taken[next] == place) {
        ++next;
        if (m_recordNumbers[place] >= 0) --m_recordsFiled;
        continue;
      }
      m_recordPoints[kept] = m_recordPoints[place];
      m_recordNumbers[kept] = m_recordNumbers[place];
      ++kept;
    }
    m_recordPoints.resize(kept);
    m_recordNumbers.resize(kept);
  }
  for (size_t place = m_recordPoints.size(); place < size_t(records.Count()); ++place) {
    m_recordPoints.push_back(records[int(place)]->FPoint);
    m_recordNumbers.push_back(-1);
  }
  if (m_recordPoints.size() - m_recordsFiled > std::max<size_t>(64, m_recordsFiled / 8)) {
    rebuildRecords(records);
    return;
  }
  std::fill(m_recordPlaces.begin(), m_recordPlaces.end(), -1);
  for (size_t place = 0; place < m_recordsFiled; ++place)
    m_recordPlaces[size_t(m_recordNumbers[place])] = int32_t(place);
  m_recordsRevision = records.revision();
}

void SnapIndex::intersectionsNear(const TIntersections& records, TPointF p, double reach, std::vector<int>& out)
{
  syncRecords(records);
  out.clear();
  const Reach near(p, reach);
  if (!near.finite()) {
    for (size_t i = 0; i < m_recordPoints.size(); ++i) out.push_back(int(i));
    return;
  }
  // Filed records keep their order under the places they have now, and stand before the added
  // ones: the answer stays ascending.
  for (int number : m_recordGrid.query(near.rect(), 0.0f)) {
    const int32_t place = m_recordPlaces[size_t(number)];
    if (place < 0) continue;
    const TPointF q = m_recordPoints[size_t(place)];
    if (near.meets({q, q})) out.push_back(place);
  }
  for (size_t place = m_recordsFiled; place < m_recordPoints.size(); ++place) {
    const TPointF q = m_recordPoints[place];
    if (near.meets({q, q})) out.push_back(int(place));
  }
}

} // namespace skivora
