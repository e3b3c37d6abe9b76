#include "geometry/ShapeBoxIndex.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Each grid's cells are this many times wider than the one below.
constexpr double kGridRatio = 8.0;
// A box goes to the finest grid on which it spans at most this many cells on each axis.
constexpr double kMaxSpan = 8.0;
// Cell numbers stay within ±2^30, far inside the 32-bit cell key.
constexpr double kCellLimit = 1073741824.0;
// The coarsest grid must take every finite float box on one cell or two.
constexpr double kLargestCoordinate = 4e38;
// A query spanning more cells than this on a grid looks at that grid's occupied cells instead.
constexpr double kMaxQueryCells = 1024.0;

bool allFinite(double a, double b, double c, double d)
{
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

} // namespace

size_t ShapeBoxIndex::CellHash::operator()(const Cell& c) const
{
  return std::hash<int64_t>()((int64_t(c.x) << 32) ^ uint32_t(c.y));
}

float ShapeBoxIndex::cellSizeFor(const std::vector<TRectF>& boxes)
{
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  for (const TRectF& box : boxes) {
    if (!allFinite(box.Left, box.Top, box.Right, box.Bottom)) continue;
    const TRectF n = box.normalized();
    l = any ? std::min(l, double(n.Left)) : n.Left;
    t = any ? std::min(t, double(n.Top)) : n.Top;
    r = any ? std::max(r, double(n.Right)) : n.Right;
    b = any ? std::max(b, double(n.Bottom)) : n.Bottom;
    any = true;
  }
  if (!any) return 20.0f;
  const double cell = std::sqrt(std::max((r - l) * (b - t), 1.0) / double(boxes.size())) * 4.0;
  return float(std::clamp(cell, 1.0, 1000.0));
}

ShapeBoxIndex::ShapeBoxIndex(float cellSize)
{
  double cell = (std::isfinite(cellSize) && cellSize > 0.0f) ? double(cellSize) : 20.0;
  for (;;) {
    m_grids.push_back(Grid{cell, {}});
    if (cell * kCellLimit > kLargestCoordinate && cell * kMaxSpan > 2 * kLargestCoordinate) break;
    cell *= kGridRatio;
  }
}

ShapeBoxIndex::Range ShapeBoxIndex::rangeOn(const Grid& grid, double l, double t, double r, double b) const
{
  // Clamped to the cell limit: nothing is stored beyond it on this grid, and the clamp keeps the
  // conversion to 32 bits defined.
  const auto cellOf = [&](double v) { return std::clamp(std::floor(v / grid.cell), -kCellLimit, kCellLimit); };
  return {cellOf(l), cellOf(t), cellOf(r), cellOf(b)};
}

ShapeBoxIndex::Grid* ShapeBoxIndex::gridFor(double l, double t, double r, double b, Range& range)
{
  if (!allFinite(l, t, r, b)) return nullptr;
  const double extent = std::max({std::fabs(l), std::fabs(t), std::fabs(r), std::fabs(b)});
  for (Grid& grid : m_grids) {
    if (extent / grid.cell >= kCellLimit) continue; // cell numbers would not fit
    range = rangeOn(grid, l, t, r, b);
    if (range.cellsX() > kMaxSpan || range.cellsY() > kMaxSpan) continue;
    return &grid;
  }
  return nullptr; // not reached: the coarsest grid takes every finite box
}

void ShapeBoxIndex::insert(int index, const TRectF& b)
{
  ++m_count;
  const TRectF box = b.normalized();
  Range range{};
  Grid* grid = gridFor(box.Left, box.Top, box.Right, box.Bottom, range);
  if (!grid) {
    m_broken.push_back(index);
    return;
  }
  for (double cx = range.x0; cx <= range.x1; ++cx)
    for (double cy = range.y0; cy <= range.y1; ++cy) grid->cells[Cell{int32_t(cx), int32_t(cy)}].push_back(index);
}

bool ShapeBoxIndex::erase(int index, const TRectF& b)
{
  const TRectF box = b.normalized();
  Range range{};
  Grid* grid = gridFor(box.Left, box.Top, box.Right, box.Bottom, range);
  const auto drop = [index](std::vector<int>& list) {
    const auto it = std::find(list.begin(), list.end(), index);
    if (it == list.end()) return false;
    *it = list.back(); // the order within a cell does not matter: queries sort
    list.pop_back();
    return true;
  };
  if (!grid) {
    if (!drop(m_broken)) return false;
    --m_count;
    return true;
  }
  bool found = false;
  for (double cx = range.x0; cx <= range.x1; ++cx)
    for (double cy = range.y0; cy <= range.y1; ++cy) {
      const auto it = grid->cells.find(Cell{int32_t(cx), int32_t(cy)});
      if (it == grid->cells.end() || !drop(it->second)) continue;
      found = true;
      if (it->second.empty()) grid->cells.erase(it);
    }
  if (found) --m_count;
  return found;
}

std::vector<int> ShapeBoxIndex::query(const TRectF& b, float margin) const
{
  std::vector<int> out(m_broken);
  const TRectF box = b.normalized();
  const double m = std::isfinite(margin) ? std::fabs(double(margin)) : 0.0;
  const double l = double(box.Left) - m, t = double(box.Top) - m;
  const double r = double(box.Right) + m, bo = double(box.Bottom) + m;
  const bool broken = !allFinite(l, t, r, bo);
  for (const Grid& grid : m_grids) {
    if (grid.cells.empty()) continue;
    const Range range = broken ? Range{-kCellLimit, -kCellLimit, kCellLimit, kCellLimit} : rangeOn(grid, l, t, r, bo);
    const auto inRange = [&](const Cell& c) {
      return c.x >= range.x0 && c.x <= range.x1 && c.y >= range.y0 && c.y <= range.y1;
    };
    if (range.cellsX() * range.cellsY() > std::min(kMaxQueryCells, double(grid.cells.size()))) {
      // Cheaper to look at the occupied cells than at every cell of the range.
      for (const auto& [cell, list] : grid.cells)
        if (inRange(cell)) out.insert(out.end(), list.begin(), list.end());
      continue;
    }
    for (double cx = range.x0; cx <= range.x1; ++cx)
      for (double cy = range.y0; cy <= range.y1; ++cy) {
        auto it = grid.cells.find(Cell{int32_t(cx), int32_t(cy)});
        if (it != grid.cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
      }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void ShapeBoxIndex::clear()
{
  for (Grid& grid : m_grids) grid.cells.clear();
  m_broken.clear();
  m_count = 0;
}
