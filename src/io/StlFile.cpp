#include "io/StlFile.h"

#include "document/FileReplace.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace skivora {

namespace {

struct CellKey {
  int32_t x, y, z;
  bool operator==(const CellKey&) const = default;
};

struct CellKeyHash {
  size_t operator()(const CellKey& k) const
  {
    uint64_t h = uint32_t(k.x);
    h = h * 0x9E3779B97F4A7C15ull ^ uint32_t(k.y);
    h = h * 0x9E3779B97F4A7C15ull ^ uint32_t(k.z);
    return size_t(h ^ (h >> 29));
  }
};

// Rounds down to a 32-bit cell index; values beyond the range (and NaN) go to its ends, so a
// stray coordinate never makes an invalid index.
int32_t cellIndex(double value, double inverseTolerance)
{
  const double cell = std::floor(value * inverseTolerance);
  if (!(cell >= double(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
  if (cell > double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return int32_t(cell);
}

// One list per cell: a vertex that falls into a cell whose first vertex it does not match is
// kept beside it, so both stay findable by later lookups.
class WeldMap {
public:
  explicit WeldMap(double tolerance) : m_tolSq(tolerance * tolerance), m_inverse(1.0 / tolerance) {}

  TVec3 findOrAdd(const TVec3& p)
  {
    const CellKey own{cellIndex(p.X, m_inverse), cellIndex(p.Y, m_inverse), cellIndex(p.Z, m_inverse)};
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const auto key = neighbour(own, dx, dy, dz);
          if (!key) continue;
          const auto it = m_cells.find(*key);
          if (it == m_cells.end()) continue;
          for (const TVec3& v : it->second)
            if (distanceSq(p, v) <= m_tolSq) return v;
        }
    m_cells[own].push_back(p);
    return p;
  }

private:
  static double distanceSq(const TVec3& a, const TVec3& b)
  {
    const double dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
    return dx * dx + dy * dy + dz * dz;
  }
  static std::optional<CellKey> neighbour(const CellKey& k, int dx, int dy, int dz)
  {
    const int64_t x = int64_t(k.x) + dx, y = int64_t(k.y) + dy, z = int64_t(k.z) + dz;
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (x < lo || x > hi || y < lo || y > hi || z < lo || z > hi) return std::nullopt;
    return CellKey{int32_t(x), int32_t(y), int32_t(z)};
  }

  double m_tolSq;
  double m_inverse;
  std::unordered_map<CellKey, std::vector<TVec3>, CellKeyHash> m_cells;
};

void putU32(std::string& out, uint32_t v)
{
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

void putFloat(std::string& out, double v)
{
  putU32(out, std::bit_cast<uint32_t>(float(v)));
}

void putVec(std::string& out, const TVec3& v)
{
  putFloat(out, v.X);
  putFloat(out, v.Y);
  putFloat(out, v.Z);
}

} // namespace

void WeldTriangles(TTriangleList& triangles, double tolerance)
{
  if (triangles.empty()) return;
  if (!(tolerance > 0.0)) tolerance = 0.001;
  WeldMap map(tolerance);
  TTriangleList kept;
  kept.reserve(triangles.size());
  for (const TTriangle3D& t : triangles) {
    const TVec3 a = map.findOrAdd(t.A);
    const TVec3 b = map.findOrAdd(t.B);
    const TVec3 c = map.findOrAdd(t.C);
    if (VerticesEqual(a, b) || VerticesEqual(b, c) || VerticesEqual(a, c)) continue;
    kept.push_back({a, b, c});
  }
  triangles = std::move(kept);
}

std::string EncodeBinarySTL(const TTriangleList& triangles)
{
  std::string out(80, '\0');
  std::memcpy(out.data(), kStlHeaderText, sizeof(kStlHeaderText) - 1);
  out.reserve(84 + 50 * triangles.size());
  putU32(out, uint32_t(triangles.size()));
  for (const TTriangle3D& t : triangles) {
    putVec(out, TriangleNormal(t.A, t.B, t.C));
    putVec(out, t.A);
    putVec(out, t.B);
    putVec(out, t.C);
    out.push_back('\0');
    out.push_back('\0');
  }
  return out;
}

void WriteBinarySTL(const std::filesystem::path& fileName, const TTriangleList& triangles)
{
  TTriangleList welded = triangles;
  WeldTriangles(welded, kStlWriteWeldTolerance);
  replaceFileContent(fileName, EncodeBinarySTL(welded));
}

void SaveTrianglesAsSTL(const std::filesystem::path& fileName, const TTriangleList& triangles)
{
  TTriangleList welded = triangles;
  WeldTriangles(welded, kStlSaveWeldTolerance);
  WriteBinarySTL(fileName, welded);
}

} // namespace skivora
