#include "geometry/FlatBoxIndex.h"

#include <algorithm>
#include <cmath>

namespace {

// A box covering more cells than this on an axis goes to the layered index.
constexpr int64_t kMaxCellsPerAxis = 4;
// Cell numbers stay within ±2^30, so that two of them make one 64-bit key.
constexpr double kCellLimit = 1073741824.0;

int64_t key(int64_t x, int64_t y)
{
  return int64_t(uint64_t(x) << 32) ^ (y & 0xFFFFFFFF);
}

size_t slotOf(int64_t cell, size_t mask)
{
  uint64_t h = uint64_t(cell) * 0x9E3779B97F4A7C15ull;
  return size_t(h ^ (h >> 29)) & mask;
}

} // namespace

FlatBoxIndex::FlatBoxIndex(const std::vector<std::pair<int, TRectF>>& boxes, float cellSize)
    : m_cell(std::isfinite(cellSize) && cellSize > 0.0f ? double(cellSize) : 1.0)
{
  std::vector<Entry> entries;
  entries.reserve(boxes.size());
  for (const auto& [i, box] : boxes) {
    const TRectF b = box.normalized();
    int64_t x0, y0, x1, y1;
    if (!cellRange(b.Left, b.Top, b.Right, b.Bottom, x0, y0, x1, y1)) {
      m_large.insert(i, b);
      m_hasLarge = true;
      continue;
    }
    for (int64_t x = x0; x <= x1; ++x)
      for (int64_t y = y0; y <= y1; ++y) entries.push_back({key(x, y), i});
  }
  // A counting sort by cell through the table: each cell's run keeps the order the boxes came in.
  size_t size = 16;
  while (size < 2 * entries.size()) size *= 2;
  m_slots.assign(size, Slot{});
  const size_t mask = size - 1;
  std::vector<int32_t> slotOfEntry(entries.size());
  int32_t used = 0;
  for (size_t e = 0; e < entries.size(); ++e) {
    size_t at = slotOf(entries[e].cell, mask);
    while (m_slots[at].begin >= 0 && m_slots[at].cell != entries[e].cell) at = (at + 1) & mask;
    Slot& slot = m_slots[at];
    if (slot.begin < 0) {
      slot = {entries[e].cell, used++, 0};
    }
    ++slot.end; // the count for now
    slotOfEntry[e] = int32_t(at);
  }
  // Runs in order of first appearance; begin becomes the run's offset, end its end.
  std::vector<int32_t> order(size_t(used), -1);
  for (size_t at = 0; at < size; ++at)
    if (m_slots[at].begin >= 0) order[size_t(m_slots[at].begin)] = int32_t(at);
  int32_t offset = 0;
  for (int32_t at : order) {
    Slot& slot = m_slots[size_t(at)];
    const int32_t count = slot.end;
    slot.begin = offset;
    slot.end = offset; // advanced as the run fills
    offset += count;
  }
  m_entries.resize(entries.size());
  for (size_t e = 0; e < entries.size(); ++e) m_entries[size_t(m_slots[size_t(slotOfEntry[e])].end++)] = entries[e];
}

const FlatBoxIndex::Slot* FlatBoxIndex::find(int64_t cell) const
{
  const size_t mask = m_slots.size() - 1;
  // The table is at most half full, so every probe run ends at an empty slot.
  for (size_t at = slotOf(cell, mask);; at = (at + 1) & mask) {
    const Slot& slot = m_slots[at];
    if (slot.begin < 0) return nullptr;
    if (slot.cell == cell) return &slot;
  }
}

bool FlatBoxIndex::cellRange(double l, double t, double r, double b, int64_t& x0, int64_t& y0, int64_t& x1,
                             int64_t& y1) const
{
  const double cx0 = std::floor(l / m_cell), cy0 = std::floor(t / m_cell);
  const double cx1 = std::floor(r / m_cell), cy1 = std::floor(b / m_cell);
  // NaN fails every comparison and lands here too.
  if (!(cx0 >= -kCellLimit && cx1 <= kCellLimit && cy0 >= -kCellLimit && cy1 <= kCellLimit)) return false;
  if (!(cx1 - cx0 < double(kMaxCellsPerAxis) && cy1 - cy0 < double(kMaxCellsPerAxis))) return false;
  x0 = int64_t(cx0);
  y0 = int64_t(cy0);
  x1 = int64_t(cx1);
  y1 = int64_t(cy1);
  return true;
}

void FlatBoxIndex::query(const TRectF& box, float margin, std::vector<int>& out) const
{
  if (collect(box, margin, out)) return;
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool FlatBoxIndex::collect(const TRectF& box, float margin, std::vector<int>& out) const
{
  out.clear();
  const TRectF b = box.normalized();
  const double m = std::isfinite(margin) ? std::fabs(double(margin)) : 0.0;
  const double l = double(b.Left) - m, t = double(b.Top) - m, r = double(b.Right) + m, bo = double(b.Bottom) + m;
  int64_t x0, y0, x1, y1;
  if (cellRange(l, t, r, bo, x0, y0, x1, y1)) {
    for (int64_t x = x0; x <= x1; ++x)
      for (int64_t y = y0; y <= y1; ++y)
        if (const Slot* slot = find(key(x, y)))
          for (int32_t i = slot->begin; i < slot->end; ++i) out.push_back(m_entries[size_t(i)].index);
    // One cell's run is ascending already.
    if (x0 == x1 && y0 == y1 && !m_hasLarge) return true;
  } else {
    // A large or broken query: every small box is a candidate (the caller's exact test decides).
    for (const Entry& e : m_entries) out.push_back(e.index);
  }
  if (m_hasLarge) {
    const std::vector<int> large = m_large.query(b, float(m));
    out.insert(out.end(), large.begin(), large.end());
  }
  return false;
}

namespace {

// Each point as a box of no size, numbered by its place.
std::vector<std::pair<int, TRectF>> pointBoxes(const std::vector<TPointF>& points)
{
  std::vector<std::pair<int, TRectF>> boxes;
  boxes.reserve(points.size());
  for (int i = 0; i < int(points.size()); ++i) {
    const TPointF p = points[size_t(i)];
    boxes.emplace_back(i, TRectF{p.x, p.y, p.x, p.y});
  }
  return boxes;
}

// Calls `pair(i, j)` for every pair i < j of points within `distance` in x and y (with the slack
// of PointPairsWithin) until it returns false; a pair may come more than once.
template <typename Pair> void visitPointPairs(const std::vector<TPointF>& points, float distance, Pair&& pair)
{
  const float reach = distance * 1.01f + 1e-4f;
  const std::vector<std::pair<int, TRectF>> boxes = pointBoxes(points);
  // Cells twice the reach keep each query to one or two cells on an axis.
  const FlatBoxIndex index(boxes, std::max(2.0f * reach, 1e-3f));
  std::vector<int> near;
  for (int i = 0; i < int(points.size()); ++i) {
    const TPointF p = points[size_t(i)];
    index.collect(boxes[size_t(i)].second, reach, near);
    for (int j : near) {
      const TPointF q = points[size_t(j)];
      if (j > i && std::fabs(q.x - p.x) <= reach && std::fabs(q.y - p.y) <= reach && !pair(i, j)) return;
    }
  }
}

void sortPairs(std::vector<std::pair<int, int>>& pairs)
{
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

} // namespace

UncrowdedPairs PointPairsWithinUncrowded(const std::vector<TPointF>& points, float distance,
                                         const std::function<bool(int, int)>& keep, size_t mostPerPoint)
{
  const float reach = distance * 1.01f + 1e-4f;
  const std::vector<std::pair<int, TRectF>> boxes = pointBoxes(points);
  const FlatBoxIndex index(boxes, std::max(2.0f * reach, 1e-3f));
  UncrowdedPairs out;
  std::vector<char> crowded(points.size(), 0);
  std::vector<int> near;
  std::vector<int> partners;
  for (int i = 0; i < int(points.size()); ++i) {
    const TPointF p = points[size_t(i)];
    // A point's box lies in one cell, so no candidate comes twice.
    index.collect(boxes[size_t(i)].second, reach, near);
    partners.clear();
    for (int j : near) {
      const TPointF q = points[size_t(j)];
      if (j == i || !(std::fabs(q.x - p.x) <= reach && std::fabs(q.y - p.y) <= reach) || !keep(i, j)) continue;
      partners.push_back(j);
      // Counting stops past the bound: a pile costs the bound for each of its points.
      if (partners.size() > mostPerPoint) break;
    }
    if (partners.size() > mostPerPoint) {
      crowded[size_t(i)] = 1;
      out.crowded.push_back(i);
      continue;
    }
    for (int j : partners)
      if (j > i) out.pairs.emplace_back(i, j);
  }
  std::erase_if(out.pairs, [&](const std::pair<int, int>& pair) { return crowded[size_t(pair.second)] != 0; });
  sortPairs(out.pairs);
  return out;
}

std::vector<std::pair<int, int>> PointPairsWithin(const std::vector<TPointF>& points, float distance)
{
  std::vector<std::pair<int, int>> out;
  visitPointPairs(points, distance, [&](int i, int j) {
    out.emplace_back(i, j);
    return true;
  });
  sortPairs(out);
  return out;
}
