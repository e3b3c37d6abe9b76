// The sparse grid the polygon code files rings and points in: a query finds every item whose box
// meets the query's cells and no item far from them, however many items share a cell.
#include "io/CellIndex.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using namespace skivora::poly;

struct Crowd {
  const char* name;
  size_t items;
  double spread; // the items' boxes lie in [0, spread]²
  double cell;
};

std::vector<BoundsD> boxes(const Crowd& c)
{
  std::vector<BoundsD> out;
  // The seed is fixed, so a failing query or item number names the same boxes on the next run.
  uint64_t seed = 12345;
  auto next = [&] {
    // The multiply and add wrap modulo 2^64, which unsigned arithmetic defines. The top 53 bits
    // divided by 2^53 then give a double in [0, 1).
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return double(seed >> 11) / double(uint64_t(1) << 53);
  };
  for (size_t i = 0; i < c.items; ++i) {
    // Boxes are up to three cells wide, so many are filed in several cells, and the set in the
    // test absorbs repeated visits.
    const double x = next() * c.spread, y = next() * c.spread, w = next() * 3.0 * c.cell, h = next() * c.cell;
    out.push_back({x, y, std::min(x + w, c.spread), std::min(y + h, c.spread)});
  }
  return out;
}

TEST(CellIndex, QueriesFindEveryItemThatMeetsTheirCellsAndNoneFarOff)
{
  const Crowd crowds[] = {
      {"sparse", 200, 1000.0, 1.0},
      {"crowded cells", 5000, 20.0, 1.0},
      {"one cell", 300, 0.5, 1.0},
      {"a long strip's worth", 20000, 8000.0, 0.3},
  };
  for (const Crowd& c : crowds) {
    SCOPED_TRACE(c.name);
    const std::vector<BoundsD> items = boxes(c);
    BoundsD area;
    for (const BoundsD& b : items) {
      area.minX = std::min(area.minX, b.minX);
      area.minY = std::min(area.minY, b.minY);
      area.maxX = std::max(area.maxX, b.maxX);
      area.maxY = std::max(area.maxY, b.maxY);
    }
    CellIndex index(area, c.cell);
    // Items are filed under their position in the vector, which lets a visited number be checked
    // against its own box. Sealing follows the last add and precedes the first query.
    for (size_t i = 0; i < items.size(); ++i) index.add(items[i], uint32_t(i));
    index.seal();
    for (size_t q = 0; q < 50; ++q) {
      // Spreads 50 probes evenly over the items: with 200 items it takes every fourth, 0, 4, 8 up
      // to 196.
      const BoundsD& probe = items[q * items.size() / 50];
      std::set<uint32_t> found;
      index.forItemsIn(probe, [&](uint32_t i) { found.insert(i); });
      for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].meets(probe)) {
          EXPECT_TRUE(found.count(uint32_t(i))) << "query " << q << " misses " << i;
        }
      }
      // Sharing a cell allows a gap of at most one cell side, so that is the tolerance; 1e-9 takes
      // up rounding.
      for (uint32_t i : found) EXPECT_TRUE(items[i].meets(probe, c.cell + 1e-9)) << "query " << q << " finds " << i;
    }
  }
}

TEST(CellIndex, AnEmptyIndexFindsNothing)
{
  CellIndex index(BoundsD{0, 0, 10, 10}, 1.0);
  index.seal();
  size_t visits = 0;
  index.forItemsIn(BoundsD{0, 0, 10, 10}, [&](uint32_t) { ++visits; });
  index.forSharedCells([&](const std::vector<uint32_t>&) { ++visits; });
  EXPECT_EQ(visits, 0u);
}

} // namespace
