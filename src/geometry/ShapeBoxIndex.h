#pragma once
// A uniform grid over shape bounding boxes, so that "which shapes could touch this box" does
// not scan the whole document. Queries answer indexes in ascending order, so a caller that
// walks them visits candidates in document order exactly as a full scan would.
#include "platform/PointF.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class ShapeBoxIndex {
public:
  explicit ShapeBoxIndex(float cellSize = 20.0f) : m_cell(cellSize) {}

  void insert(int index, const TRectF& box);
  // Every index whose box, grown by margin, may overlap `box`; ascending, no repeats.
  std::vector<int> query(const TRectF& box, float margin) const;
  void clear();
  int size() const { return m_count; }

private:
  static int64_t key(int64_t cx, int64_t cy) { return (cx << 32) ^ (cy & 0xFFFFFFFF); }
  bool cellRange(const TRectF& box, float margin, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) const;

  float m_cell;
  int m_count = 0;
  std::unordered_map<int64_t, std::vector<int>> m_cells;
  std::vector<int> m_large; // boxes spanning too many cells, or not finite: always candidates
};
