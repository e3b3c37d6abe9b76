// Binary STL writing and welding: the 84-byte empty file, the 134-byte one-triangle file with its
// header, count, normal and attribute, vertices merged within the tolerance (collapsing
// triangles dropped, both vertices of a crowded cell kept findable), the degenerate normal, and
// the write through a temporary file that leaves the old file in place when it fails.
#include "io/StlFile.h"

#include "document/FileReplace.h"
#include "support/TestEnvironment.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <unistd.h>

namespace {

using namespace skivora;
using skivora::test::makeScratchFolder;

uint32_t u32At(const std::string& bytes, size_t offset)
{
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(bytes[offset + size_t(i)]);
  return v;
}

float floatAt(const std::string& bytes, size_t offset)
{
  return std::bit_cast<float>(u32At(bytes, offset));
}

TEST(StlFile, NoTrianglesGiveTheBareHeader)
{
  const auto file = makeScratchFolder("stl") / "empty.stl";
  WriteBinarySTL(file, {});
  const std::string bytes = readFileBytes(file);
  ASSERT_EQ(bytes.size(), 84u);
  EXPECT_EQ(bytes.substr(0, 11), "Skivora STL");
  EXPECT_EQ(bytes.substr(11, 69), std::string(69, '\0'));
  EXPECT_EQ(u32At(bytes, 80), 0u);
}

TEST(StlFile, OneTriangleRecord)
{
  const auto file = makeScratchFolder("stl") / "one.stl";
  WriteBinarySTL(file, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
  const std::string bytes = readFileBytes(file);
  ASSERT_EQ(bytes.size(), 134u);
  EXPECT_EQ(bytes.substr(0, 11), "Skivora STL");
  EXPECT_EQ(u32At(bytes, 80), 1u);
  const float expected[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(floatAt(bytes, 84 + 4 * i), expected[i]) << "float " << i;
  EXPECT_EQ(bytes[132], '\0');
  EXPECT_EQ(bytes[133], '\0');
}

TEST(StlFile, DegenerateTriangleHasAZeroNormal)
{
  const std::string bytes = EncodeBinarySTL({{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}});
  ASSERT_EQ(bytes.size(), 134u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(floatAt(bytes, 84 + 4 * i), 0.0f);
}

TEST(WeldTriangles, CollapsedTriangleIsDropped)
{
  TTriangleList t{{{0, 0, 0}, {0.00005, 0, 0}, {0, 1, 0}}};
  WeldTriangles(t, 0.0001);
  EXPECT_TRUE(t.empty());
}

TEST(WeldTriangles, NearlySharedEdgeBecomesExactlyShared)
{
  TTriangleList t{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1.0005, 0, 0}, {1, 1, 0}, {0.0005, 1.0005, 0}}};
  WeldTriangles(t, 0.001);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].A, t[0].B);
  EXPECT_EQ(t[1].C, t[0].C);
}

TEST(WeldTriangles, BothVerticesOfACrowdedCellStayFindable)
{
  // With a tolerance of 1, (0.05, 0.05, 0.05) and (0.95, 0.95, 0.95) share cell (0, 0, 0) but lie
  // farther apart than the tolerance: both are kept, and a later vertex near the second one
  // finds it.
  TTriangleList t{{{0.05, 0.05, 0.05}, {5, 0, 0}, {0, 5, 0}},
                  {{0.95, 0.95, 0.95}, {5, 5, 5}, {0, 5, 5}},
                  {{1.2, 1.2, 1.2}, {5.1, 5.1, 5.1}, {9, 0, 0}}};
  WeldTriangles(t, 1.0);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].A, (TVec3{0.05, 0.05, 0.05}));
  EXPECT_EQ(t[1].A, (TVec3{0.95, 0.95, 0.95}));
  EXPECT_EQ(t[2].A, (TVec3{0.95, 0.95, 0.95}));
  EXPECT_EQ(t[2].B, (TVec3{5, 5, 5}));
}

// The weld as plainly stated: one list of vertices per grid cell, the 27 cells around a vertex
// scanned x outermost, z innermost, the first vertex within the tolerance taken.
TTriangleList referenceWeld(const TTriangleList& input, double tol)
{
  std::map<std::tuple<int64_t, int64_t, int64_t>, std::vector<TVec3>> cells;
  auto cell = [&](double v) { return int64_t(std::floor(v * (1.0 / tol))); };
  auto findOrAdd = [&](const TVec3& p) {
    const int64_t cx = cell(p.X), cy = cell(p.Y), cz = cell(p.Z);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const auto it = cells.find({cx + dx, cy + dy, cz + dz});
          if (it == cells.end()) continue;
          for (const TVec3& v : it->second) {
            const double ex = p.X - v.X, ey = p.Y - v.Y, ez = p.Z - v.Z;
            if (ex * ex + ey * ey + ez * ez <= tol * tol) return v;
          }
        }
    cells[{cx, cy, cz}].push_back(p);
    return p;
  };
  TTriangleList out;
  for (const TTriangle3D& t : input) {
    const TVec3 a = findOrAdd(t.A), b = findOrAdd(t.B), c = findOrAdd(t.C);
    if (!VerticesEqual(a, b) && !VerticesEqual(b, c) && !VerticesEqual(a, c)) out.push_back({a, b, c});
  }
  return out;
}

TEST(WeldTriangles, SameAsThePlainWeldOnCrowdedVertices)
{
  // Vertices drawn from a few hundred points, most exactly repeated, some moved by up to 1.5
  // tolerances (so that some merge and some do not, in chains), some on shared lines of x.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, 299);
  std::uniform_real_distribution<double> jitter(-0.0015, 0.0015);
  std::uniform_int_distribution<int> coin(0, 3);
  std::vector<TVec3> base;
  for (int i = 0; i < 300; ++i) base.push_back({double(i % 7) * 0.5, double(i / 7) * 0.0011, double(i % 3)});
  auto vertex = [&] {
    TVec3 v = base[size_t(pick(rng))];
    if (coin(rng) == 0) v = {v.X + jitter(rng), v.Y + jitter(rng), v.Z};
    return v;
  };
  TTriangleList input;
  for (int i = 0; i < 5000; ++i) input.push_back({vertex(), vertex(), vertex()});
  TTriangleList welded = input;
  WeldTriangles(welded, 0.001);
  EXPECT_EQ(welded, referenceWeld(input, 0.001));
  EXPECT_LT(welded.size(), input.size()) << "some triangles collapse";
  auto distinct = [](const TTriangleList& t) {
    std::set<std::tuple<double, double, double>> values;
    for (const TTriangle3D& tri : t)
      for (const TVec3& v : {tri.A, tri.B, tri.C}) values.insert({v.X, v.Y, v.Z});
    return values.size();
  };
  EXPECT_LT(distinct(welded), distinct(input)) << "near vertices merge";
}

TEST(WeldTriangles, ZeroToleranceMeansAThousandth)
{
  TTriangleList t{{{0, 0, 0}, {0.0005, 0, 0}, {0, 1, 0}}};
  WeldTriangles(t, 0.0);
  EXPECT_TRUE(t.empty());
}

TEST(WeldTriangles, StrayCoordinatesDoNotBreakTheGrid)
{
  TTriangleList t{{{1e300, 0, 0}, {-1e300, 0, 0}, {0, 1, 0}}, {{std::nan(""), 0, 0}, {0, 2, 0}, {0, 3, 0}}};
  WeldTriangles(t, 0.001);
  EXPECT_EQ(t.size(), 2u);
}

TEST(StlFile, SaveWeldsFinerFirst)
{
  const auto file = makeScratchFolder("stl") / "save.stl";
  // The two nearly equal vertices merge at 0.0001 already, so the second weld keeps the first's.
  SaveTrianglesAsSTL(file, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1.00002, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
  const std::string bytes = readFileBytes(file);
  ASSERT_EQ(u32At(bytes, 80), 2u);
  EXPECT_EQ(floatAt(bytes, 134 + 12), 1.0f);
}

TEST(StlFile, FailedWriteRaisesAndKeepsTheOldFile)
{
  const auto folder = makeScratchFolder("stl");
  EXPECT_THROW(WriteBinarySTL(folder / "missing" / "x.stl", {}), FileIoError);
  const auto file = folder / "kept.stl";
  WriteBinarySTL(file, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access(folder.c_str(), W_OK) != 0) { // not when the tests run as root
    EXPECT_THROW(WriteBinarySTL(file, {}), FileIoError);
  }
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  EXPECT_EQ(readFileBytes(file).size(), 134u);
}

} // namespace
