#pragma once
// A sparse uniform grid for the polygon code. Items are filed under the cells their boxes meet as
// (cell, item) pairs sorted by cell, so memory and time follow the items, not the area they
// span: a long strip pricked all round fills only the cells along its edges. Long edges are
// filed piece by piece, each piece no longer than a cell, so an edge meets only the cells
// along it.
#include "io/PolygonOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace skivora::poly {

class CellIndex {
public:
  // Cells of `cell` mm over `area`, or larger where a side would have more than 2^24 cells.
  CellIndex(const BoundsD& area, double cell);

  // Files the item under every cell the box meets.
  void add(const BoundsD& box, uint32_t item);
  // Files the item under the cells within `margin` of the segment a–b.
  void addSegment(const PointD& a, const PointD& b, double margin, uint32_t item);
  // Sorts the entries; queries need it.
  void seal();

  // Every item filed in a cell the box meets; an item may come more than once.
  template <class Visit> void forItemsIn(const BoundsD& box, Visit&& visit) const
  {
    forCells(box, [&](uint64_t key) { visitCell(key, visit); });
  }
  // Every item filed in a cell within `margin` of the segment; an item may come more than once.
  template <class Visit> void forItemsNear(const PointD& a, const PointD& b, double margin, Visit&& visit) const
  {
    forSegmentBoxes(a, b, margin, [&](const BoundsD& box) { forItemsIn(box, visit); });
  }
  // The items of each cell that holds two or more, as a range of item numbers.
  template <class Visit> void forSharedCells(Visit&& visit) const
  {
    std::vector<uint32_t> items;
    for (size_t i = 0; i < m_entries.size();) {
      size_t j = i;
      items.clear();
      for (; j < m_entries.size() && m_entries[j].key == m_entries[i].key; ++j) items.push_back(m_entries[j].item);
      if (items.size() > 1) visit(items);
      i = j;
    }
  }
  // How many cells the box meets.
  uint64_t cellCount(const BoundsD& box) const;

private:
  struct Entry {
    uint64_t key;
    uint32_t item;
    bool operator<(const Entry& o) const { return key < o.key || (key == o.key && item < o.item); }
  };

  int64_t col(double x) const;
  int64_t row(double y) const;
  template <class F> void forCells(const BoundsD& box, F&& f) const
  {
    const int64_t c0 = col(box.minX), c1 = col(box.maxX), r0 = row(box.minY), r1 = row(box.maxY);
    for (int64_t r = r0; r <= r1; ++r)
      for (int64_t c = c0; c <= c1; ++c) f(uint64_t(r) * uint64_t(m_cols) + uint64_t(c));
  }
  // The segment cut into pieces no longer than a cell: each piece's box grown by the margin.
  template <class F> void forSegmentBoxes(const PointD& a, const PointD& b, double margin, F&& f) const;
  template <class Visit> void visitCell(uint64_t key, Visit& visit) const;

  // Where each filled cell's entries begin, in an open-addressed table of a power-of-two size
  // at least twice the filled cells: a cell is found by one or two probes, not by a search of
  // all the entries.
  struct Slot {
    uint64_t key = kNoKey;
    uint32_t first = 0, count = 0;
  };
  static constexpr uint64_t kNoKey = ~uint64_t(0);
  size_t slotOf(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> m_shift); }

  std::vector<Entry> m_entries;
  std::vector<Slot> m_slots;
  int m_shift = 63;
  double m_minX = 0.0, m_minY = 0.0, m_cell = 1.0;
  int64_t m_cols = 1, m_rows = 1;
};

template <class F> void CellIndex::forSegmentBoxes(const PointD& a, const PointD& b, double margin, F&& f) const
{
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::max(std::fabs(dx), std::fabs(dy));
  const int64_t pieces = std::max<int64_t>(1, int64_t(std::ceil(length / m_cell)));
  for (int64_t k = 0; k < pieces; ++k) {
    const double t0 = double(k) / double(pieces), t1 = double(k + 1) / double(pieces);
    const PointD p{a.x + dx * t0, a.y + dy * t0};
    const PointD q = k + 1 == pieces ? b : PointD{a.x + dx * t1, a.y + dy * t1};
    BoundsD box;
    box.minX = std::min(p.x, q.x) - margin;
    box.maxX = std::max(p.x, q.x) + margin;
    box.minY = std::min(p.y, q.y) - margin;
    box.maxY = std::max(p.y, q.y) + margin;
    f(box);
  }
}

template <class Visit> void CellIndex::visitCell(uint64_t key, Visit& visit) const
{
  if (m_slots.empty()) return;
  const size_t mask = m_slots.size() - 1;
  for (size_t s = slotOf(key);; s = (s + 1) & mask) {
    const Slot& slot = m_slots[s];
    if (slot.key == kNoKey) return;
    if (slot.key != key) continue;
    for (uint32_t i = slot.first; i < slot.first + slot.count; ++i) visit(m_entries[i].item);
    return;
  }
}

} // namespace skivora::poly
