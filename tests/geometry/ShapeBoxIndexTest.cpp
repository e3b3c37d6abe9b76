// The box grid answers a superset of the overlapping boxes, in ascending index order, including
// boxes that straddle cells, touch within the margin, or are too large or broken to grid; an index
// taken out with its box is never answered again, the others as before. The flat grid answers the
// same way, small, large and broken boxes mixed, and close points pair once, but a point paired
// with more others than a bound not at all.
#include "geometry/ShapeBoxIndex.h"

#include "geometry/FlatBoxIndex.h"
#include "geometry/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

TEST(ShapeBoxIndex, FindsEveryOverlapInOrder)
{
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-500, 500), size(0, 60);
  std::vector<TRectF> boxes;
  ShapeBoxIndex index;
  for (int i = 0; i < 2000; ++i) {
    const float x = pos(rng), y = pos(rng);
    boxes.push_back({x, y, x + size(rng), y + size(rng)});
    index.insert(i, boxes.back());
  }
  const TRectF huge{-1e6f, -1e6f, 1e6f, 1e6f};
  boxes.push_back(huge);
  index.insert(2000, huge);
  for (int q = 0; q < 200; ++q) {
    const float x = pos(rng), y = pos(rng);
    const TRectF probe{x, y, x + size(rng), y + size(rng)};
    const auto found = index.query(probe, 0.1f);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    for (int i = 0; i < int(boxes.size()); ++i) {
      const TRectF& b = boxes[size_t(i)];
      const bool overlaps = b.Left <= probe.Right + 0.1f && b.Right >= probe.Left - 0.1f &&
                            b.Top <= probe.Bottom + 0.1f && b.Bottom >= probe.Top - 0.1f;
      if (overlaps) {
        EXPECT_TRUE(std::binary_search(found.begin(), found.end(), i)) << "box " << i << " query " << q;
      }
    }
  }
}

TEST(ShapeBoxIndex, BrokenBoxesAreAlwaysCandidates)
{
  ShapeBoxIndex index;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  index.insert(0, {nan, 0, 1, 1});
  index.insert(1, {0, 0, 1, 1});
  EXPECT_EQ(index.query({100, 100, 101, 101}, 0.1f), std::vector<int>{0});
  EXPECT_EQ(index.query({0.5f, 0.5f, 0.6f, 0.6f}, 0.1f), (std::vector<int>{0, 1}));
}

namespace {

bool overlapsWithin(const TRectF& a, const TRectF& b, double margin)
{
  return double(a.Left) <= double(b.Right) + margin && double(a.Right) >= double(b.Left) - margin &&
         double(a.Top) <= double(b.Bottom) + margin && double(a.Bottom) >= double(b.Top) - margin;
}

} // namespace

TEST(ShapeBoxIndex, HugeCoordinatesNeitherOverflowNorHang)
{
  // A line to (1e12, 1e12), one across ±3.2e10 (whose cell count overflowed 64 bits), and boxes
  // at the reader's largest floats, among ordinary ones: every overlap is found at once.
  const float big = 3.4e38f;
  const std::vector<TRectF> boxes = {
      {0, 0, 1e12f, 1e12f},     {-3.2e10f, -3.2e10f, 3.2e10f, 3.2e10f},
      {-big, -big, big, big},   {big / 2, 0, big, 1},
      {0, 0, 10, 10},           {5e11f, 5e11f, 5e11f + 1, 5e11f + 1},
      {-big, -big, -big, -big}, {1e20f, -1e20f, 1.0001e20f, -0.9999e20f},
  };
  for (float cell : {1.0f, 20.0f}) {
    ShapeBoxIndex index(cell);
    for (int i = 0; i < int(boxes.size()); ++i) index.insert(i, boxes[size_t(i)]);
    for (const TRectF& probe : boxes) {
      const auto found = index.query(probe, 0.1f);
      for (int i = 0; i < int(boxes.size()); ++i)
        if (overlapsWithin(boxes[size_t(i)], probe, 0.1)) {
          EXPECT_TRUE(std::binary_search(found.begin(), found.end(), i)) << "box " << i;
        }
    }
  }
}

TEST(ShapeBoxIndex, BoxesOfEveryScaleAreFound)
{
  // Sizes and positions from a thousandth of a millimetre up to 1e37: the grids each box lands in
  // still answer every overlap.
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-3, 37);
  std::vector<TRectF> boxes;
  ShapeBoxIndex index;
  for (int i = 0; i < 3000; ++i) {
    const double scale = std::pow(10.0, exponent(rng));
    const double x = unit(rng) * scale, y = unit(rng) * scale;
    const double w = std::fabs(unit(rng)) * scale, h = std::fabs(unit(rng)) * scale;
    boxes.push_back({float(x), float(y), float(x + w), float(y + h)});
    index.insert(i, boxes.back());
  }
  for (int q = 0; q < 300; ++q) {
    const TRectF& probe = boxes[size_t(q * 7)];
    const auto found = index.query(probe, 0.1f);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    for (int i = 0; i < int(boxes.size()); ++i)
      if (overlapsWithin(boxes[size_t(i)], probe, 0.1)) {
        EXPECT_TRUE(std::binary_search(found.begin(), found.end(), i)) << "box " << i << " query " << q;
      }
  }
}

TEST(ShapeBoxIndex, ErasedIndexesAreNoLongerFoundAndTheOthersStill)
{
  // Small, straddling, huge and broken boxes; every other one taken out again.
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> pos(-200, 200), size(0, 45);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<TRectF> boxes;
  for (int i = 0; i < 600; ++i) {
    const float x = pos(rng), y = pos(rng);
    boxes.push_back({x, y, x + size(rng), y + size(rng)});
  }
  boxes.push_back({-1e9f, -1e9f, 1e9f, 1e9f});
  boxes.push_back({nan, 0, 1, 1});
  boxes.push_back({39.9f, 39.9f, 40.1f, 40.1f});
  ShapeBoxIndex index;
  for (int i = 0; i < int(boxes.size()); ++i) index.insert(i, boxes[size_t(i)]);
  for (int i = 0; i < int(boxes.size()); i += 2) EXPECT_TRUE(index.erase(i, boxes[size_t(i)])) << i;
  EXPECT_FALSE(index.erase(0, boxes[0])) << "taken out already";
  EXPECT_FALSE(index.erase(1, {500, 500, 501, 501})) << "not inserted with this box";
  EXPECT_EQ(index.size(), int(boxes.size()) / 2);
  for (const TRectF& probe : boxes) {
    if (!std::isfinite(probe.Left)) continue;
    const auto found = index.query(probe, 0.1f);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    for (int i = 0; i < int(boxes.size()); ++i) {
      const bool answered = std::binary_search(found.begin(), found.end(), i);
      const bool expected =
          i % 2 != 0 && (!std::isfinite(boxes[size_t(i)].Left) || overlapsWithin(boxes[size_t(i)], probe, 0.1));
      if (i % 2 == 0 || expected) {
        EXPECT_EQ(answered, expected) << "box " << i;
      }
    }
  }
}

TEST(PointPairsWithin, EveryCloseIndexPairOnceAscending)
{
  const std::vector<TPointF> points{{0, 0}, {100, 100}, {0.15f, 0}, {0, 0.1f}, {0.5f, 0}};
  const auto pairs = PointPairsWithin(points, 0.2f);
  const std::vector<std::pair<int, int>> expected{{0, 2}, {0, 3}, {2, 3}};
  EXPECT_EQ(pairs, expected);
}

// The pairs a caller keeps, but none of a point kept with more others than the bound: a point in
// the middle of four within 0.2, and a pair apart.
TEST(PointPairsWithin, LeavesOutThePairsOfAPointKeptWithMoreThanTheBound)
{
  const std::vector<TPointF> points{{0, 0}, {0.15f, 0}, {-0.15f, 0}, {0, 0.15f}, {0, -0.15f}, {5, 5}, {5.1f, 5}};
  const auto within = [&](int i, int j) { return PointDistance(points[size_t(i)], points[size_t(j)]) <= 0.2f; };
  const UncrowdedPairs four = PointPairsWithinUncrowded(points, 0.2f, within, 4);
  const std::vector<std::pair<int, int>> all{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {5, 6}};
  EXPECT_EQ(four.pairs, all);
  EXPECT_TRUE(four.crowded.empty());
  const UncrowdedPairs three = PointPairsWithinUncrowded(points, 0.2f, within, 3);
  EXPECT_EQ(three.pairs, (std::vector<std::pair<int, int>>{{5, 6}}));
  EXPECT_EQ(three.crowded, std::vector<int>{0});
}

TEST(FlatBoxIndex, FindsEveryOverlapInOrderWhateverTheBoxes)
{
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-300, 300), size(0, 40);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<std::pair<int, TRectF>> entries;
  std::vector<TRectF> boxes;
  for (int i = 0; i < 3000; ++i) {
    const float x = pos(rng), y = pos(rng);
    TRectF b{x, y, x + size(rng), y + size(rng)};
    if (i % 500 == 7) b = {-1e30f, -1e30f, 1e30f, 1e30f}; // larger than any grid cell
    if (i % 700 == 9) b = {nan, 0, 1, 1};                 // broken: always a candidate
    boxes.push_back(b);
    if (i % 3 != 1) entries.emplace_back(i, b); // indexes need not be dense
  }
  const FlatBoxIndex index(entries, 16.0f);
  std::vector<int> found;
  for (int q = 0; q < 400; ++q) {
    const float x = pos(rng), y = pos(rng);
    const float w = q % 4 == 0 ? 0.0f : size(rng); // points, as the drawing check asks
    const TRectF probe{x, y, x + w, y + w};
    index.query(probe, 0.2f, found);
    ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
    ASSERT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end()) << "no index twice";
    for (const auto& [i, b] : entries) {
      const bool broken = !std::isfinite(b.Left);
      if (broken || overlapsWithin(b, probe, 0.2)) {
        EXPECT_TRUE(std::binary_search(found.begin(), found.end(), i)) << "box " << i << " query " << q;
      }
    }
    for (int i : found) EXPECT_NE(i % 3, 1) << "only indexes that were given";
  }
}

TEST(PointPairsWithin, TheSamePairsAsComparingEveryPair)
{
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(0, 20);
  std::vector<TPointF> points;
  for (int i = 0; i < 1500; ++i) points.push_back({pos(rng), pos(rng)});
  points.push_back({1e30f, -1e30f});
  const float reach = 0.2f * 1.01f + 1e-4f;
  std::vector<std::pair<int, int>> expected;
  for (int i = 0; i < int(points.size()); ++i)
    for (int j = i + 1; j < int(points.size()); ++j)
      if (std::fabs(points[size_t(i)].x - points[size_t(j)].x) <= reach &&
          std::fabs(points[size_t(i)].y - points[size_t(j)].y) <= reach)
        expected.emplace_back(i, j);
  EXPECT_EQ(PointPairsWithin(points, 0.2f), expected);
}
