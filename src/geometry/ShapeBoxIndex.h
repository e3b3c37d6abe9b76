#pragma once
// Grids over shape bounding boxes, so that "which shapes could touch this box" does not scan the
// whole document. Queries answer indexes in ascending order, so a caller that walks them visits
// candidates in document order exactly as a full scan would.
//
// A box goes into the finest of a stack of grids, each cell eight times the one below, on which
// it covers at most a few cells; so a long shape costs no more than a short one, and any finite
// float coordinate (up to about 3.4e38) has a cell number well inside 32 bits on the grid it
// lands in. Every loop is bounded by the number of boxes inserted, whatever the coordinates.
#include "platform/PointF.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class ShapeBoxIndex {
public:
  explicit ShapeBoxIndex(float cellSize = 20.0f);
  // Cells about four shapes' spacing wide for these boxes, so that a question about one shape
  // looks at a few cells however dense the drawing is.
  static float cellSizeFor(const std::vector<TRectF>& boxes);

  void insert(int index, const TRectF& box);
  // Takes out an index inserted with this very box; false when it is not there.
  bool erase(int index, const TRectF& box);
  // Every index whose box, grown by margin, may overlap `box`; ascending, no repeats.
  std::vector<int> query(const TRectF& box, float margin) const;
  void clear();
  int size() const { return m_count; }

private:
  struct Cell {
    int32_t x, y;
    bool operator==(const Cell&) const = default;
  };
  struct CellHash {
    size_t operator()(const Cell& c) const;
  };
  // A box's cell range on one grid, in double so that no product or difference overflows.
  struct Range {
    double x0, y0, x1, y1;
    double cellsX() const { return x1 - x0 + 1; }
    double cellsY() const { return y1 - y0 + 1; }
  };
  struct Grid {
    double cell = 0;
    std::unordered_map<Cell, std::vector<int>, CellHash> cells;
  };

  Range rangeOn(const Grid& grid, double l, double t, double r, double b) const;
  // The grid a finite box goes to; null for one that is not finite.
  Grid* gridFor(double l, double t, double r, double b, Range& range);

  int m_count = 0;
  std::vector<Grid> m_grids; // finest first
  std::vector<int> m_broken; // boxes that are not finite: always candidates
};
