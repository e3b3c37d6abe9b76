#pragma once
// A one-level grid of small boxes, built once and then only asked: the (cell, index) pairs of the
// boxes lie in one array grouped by cell, and a hash table leads from a cell to its run, so a
// query is a few table probes and no allocation. It
// answers as ShapeBoxIndex does (every index whose box, grown by the margin, may overlap the
// query box; ascending, no repeats). Boxes that would cover many cells, and boxes that are not
// finite, go to a ShapeBoxIndex beside it, so any coordinates are safe.
#include "geometry/ShapeBoxIndex.h"
#include "platform/PointF.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class FlatBoxIndex {
public:
  // Each entry is an index with its box.
  FlatBoxIndex(const std::vector<std::pair<int, TRectF>>& boxes, float cellSize);

  // Fills `out` (emptied first) with the candidates for the box grown by margin.
  void query(const TRectF& box, float margin, std::vector<int>& out) const;
  // The same candidates in no particular order, an index possibly twice (a box over several
  // cells); true when they happen to be ascending and single.
  bool collect(const TRectF& box, float margin, std::vector<int>& out) const;

private:
  struct Entry {
    int64_t cell;
    int index;
  };
  struct Slot {
    int64_t cell = 0;
    int32_t begin = -1; // -1: empty slot
    int32_t end = 0;
  };
  double m_cell;
  std::vector<Entry> m_entries;
  std::vector<Slot> m_slots; // open addressing, a power of two in size

  ShapeBoxIndex m_large;
  bool m_hasLarge = false;

  const Slot* find(int64_t cell) const;
  // The cell range of a finite box on the grid; false when it is too large or not finite.
  bool cellRange(double l, double t, double r, double b, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) const;
};

// Every pair of points at most `distance` apart in x and in y (with a little slack: the caller
// applies its exact distance test), as index pairs i < j, ascending.
std::vector<std::pair<int, int>> PointPairsWithin(const std::vector<TPointF>& points, float distance);
// The points of a pile (copies over one another) are each paired with dozens of others, where
// a drawing's points pair with a few: the pairs that `keep` (symmetric) accepts, but none of a
// point that it pairs with more than `mostPerPoint` others. Such points are `crowded`.
struct UncrowdedPairs {
  std::vector<std::pair<int, int>> pairs; // i < j, ascending
  std::vector<int> crowded;               // ascending
};
UncrowdedPairs PointPairsWithinUncrowded(const std::vector<TPointF>& points, float distance,
                                         const std::function<bool(int, int)>& keep, size_t mostPerPoint);
