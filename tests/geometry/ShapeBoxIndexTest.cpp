// The box grid answers a superset of the overlapping boxes, in ascending index order, including
// boxes that straddle cells, touch within the margin, or are too large or broken to grid.
#include "geometry/ShapeBoxIndex.h"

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
