/*
 * Turns boxes and segments into cells of a uniform grid and builds the hash table through which a
 * cell's entries are found. The constructor fixes the origin, cell size and column count that
 * every key depends on; add and addSegment collect pairs, and seal sorts them and fills the slots.
 * Items added after seal stay out of the slots until it runs again.
 */
#include "io/CellIndex.h"

#include <algorithm>
#include <cmath>

namespace skivora::poly {

namespace {

constexpr double kMaxCellsPerSide = 16777216.0; // 2^24: keys stay far inside 64 bits

} // namespace

CellIndex::CellIndex(const BoundsD& area, double cell)
{
  const bool empty = area.minX > area.maxX || area.minY > area.maxY;
  m_minX = empty ? 0.0 : area.minX;
  m_minY = empty ? 0.0 : area.minY;
  const double w = empty ? 0.0 : area.maxX - area.minX, h = empty ? 0.0 : area.maxY - area.minY;
  // The 1e-9 floor keeps later divisions from dividing by zero. A side of 33554432 mm with 1 mm
  // cells gets 2 mm cells.
  m_cell = std::max({std::isfinite(cell) ? cell : 0.0, w / kMaxCellsPerSide, h / kMaxCellsPerSide, 1e-9});
  m_cols = int64_t(w / m_cell) + 1;
  m_rows = int64_t(h / m_cell) + 1;
}

int64_t CellIndex::col(double x) const
{
  const double c = std::floor((x - m_minX) / m_cell);
  // Places outside the area fall in the border cells, for filing and queries alike. The clamp
  // comes before the cast, which is undefined for a double out of range.
  return c <= 0.0 ? 0 : c >= double(m_cols - 1) ? m_cols - 1 : int64_t(c);
}

int64_t CellIndex::row(double y) const
{
  const double r = std::floor((y - m_minY) / m_cell);
  return r <= 0.0 ? 0 : r >= double(m_rows - 1) ? m_rows - 1 : int64_t(r);
}

uint64_t CellIndex::cellCount(const BoundsD& box) const
{
  return uint64_t(col(box.maxX) - col(box.minX) + 1) * uint64_t(row(box.maxY) - row(box.minY) + 1);
}

void CellIndex::add(const BoundsD& box, uint32_t item)
{
  forCells(box, [&](uint64_t key) { m_entries.push_back({key, item}); });
}

void CellIndex::addSegment(const PointD& a, const PointD& b, double margin, uint32_t item)
{
  forSegmentBoxes(a, b, margin, [&](const BoundsD& box) { add(box, item); });
}

void CellIndex::seal()
{
  std::sort(m_entries.begin(), m_entries.end());
  // Neighbouring pieces of one segment share cells, so the same pair can come twice.
  m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                              [](const Entry& a, const Entry& b) { return a.key == b.key && a.item == b.item; }),
                  m_entries.end());
  size_t filled = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) filled += i == 0 || m_entries[i].key != m_entries[i - 1].key;
  size_t size = 2;
  m_shift = 63;
  // Size and shift move together, so that the product's top bits index the table: 5 filled cells
  // give size 16 and shift 60.
  while (size < 2 * filled) {
    size *= 2;
    --m_shift;
  }
  m_slots.assign(size, Slot{});
  const size_t mask = size - 1;
  for (size_t i = 0; i < m_entries.size();) {
    size_t j = i;
    while (j < m_entries.size() && m_entries[j].key == m_entries[i].key) ++j;
    size_t s = slotOf(m_entries[i].key);
    while (m_slots[s].key != kNoKey) s = (s + 1) & mask;
    m_slots[s] = {m_entries[i].key, uint32_t(i), uint32_t(j - i)};
    i = j;
  }
}

} // namespace skivora::poly
