#include "geometry/ShapeBoxIndex.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int64_t kMaxCellsPerBox = 256;
}

bool ShapeBoxIndex::cellRange(const TRectF& b, float margin, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) const
{
  const TRectF box = b.normalized();
  const double l = double(box.Left) - margin, t = double(box.Top) - margin;
  const double r = double(box.Right) + margin, bo = double(box.Bottom) + margin;
  if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(bo)) return false;
  const double limit = 1e12; // keeps the cell numbers inside 32 bits for any sane drawing
  if (std::fabs(l) > limit || std::fabs(t) > limit || std::fabs(r) > limit || std::fabs(bo) > limit) return false;
  x0 = int64_t(std::floor(l / m_cell));
  y0 = int64_t(std::floor(t / m_cell));
  x1 = int64_t(std::floor(r / m_cell));
  y1 = int64_t(std::floor(bo / m_cell));
  return true;
}

void ShapeBoxIndex::insert(int index, const TRectF& box)
{
  ++m_count;
  int64_t x0, y0, x1, y1;
  if (!cellRange(box, 0.0f, x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerBox) {
    m_large.push_back(index);
    return;
  }
  for (int64_t cx = x0; cx <= x1; ++cx)
    for (int64_t cy = y0; cy <= y1; ++cy) m_cells[key(cx, cy)].push_back(index);
}

std::vector<int> ShapeBoxIndex::query(const TRectF& box, float margin) const
{
  std::vector<int> out(m_large);
  int64_t x0, y0, x1, y1;
  if (!cellRange(box, margin, x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > 4 * kMaxCellsPerBox) {
    // A huge query box: every indexed shape is a candidate.
    for (const auto& [k, list] : m_cells) out.insert(out.end(), list.begin(), list.end());
  } else {
    for (int64_t cx = x0; cx <= x1; ++cx)
      for (int64_t cy = y0; cy <= y1; ++cy) {
        auto it = m_cells.find(key(cx, cy));
        if (it != m_cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
      }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void ShapeBoxIndex::clear()
{
  m_cells.clear();
  m_large.clear();
  m_count = 0;
}
