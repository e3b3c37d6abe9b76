#include "io/StlFile.h"

#include "document/FileReplace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace skivora {

namespace {

struct CellKey {
  int32_t x, y, z;
  bool operator==(const CellKey&) const = default;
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

// The weld map: per grid cell a list of the vertices stored there, in the order they came. A
// vertex that falls into a cell whose vertices it does not match is kept beside them, so all stay
// findable by later lookups. Cells live in an open-addressing table; each list runs through
// m_next.
class WeldMap {
public:
  explicit WeldMap(double tolerance, size_t expected) : m_tolSq(tolerance * tolerance), m_inverse(1.0 / tolerance)
  {
    size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    m_slots.assign(capacity, Slot{});
    m_vertices.reserve(expected);
    m_next.reserve(expected);
  }

  TVec3 findOrAdd(const TVec3& p)
  {
    const CellKey own{cellIndex(p.X, m_inverse), cellIndex(p.Y, m_inverse), cellIndex(p.Z, m_inverse)};
    // Stored vertices lie more than the tolerance apart (a nearer one would have been merged),
    // so a stored copy of p itself is the only vertex within reach: found first, whatever the
    // order of the scan below.
    if (const Slot* slot = find(own))
      for (int32_t v = slot->head; v >= 0; v = m_next[size_t(v)])
        if (m_vertices[size_t(v)] == p) return p;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const auto key = neighbour(own, dx, dy, dz);
          const Slot* slot = key ? find(*key) : nullptr;
          if (!slot) continue;
          for (int32_t v = slot->head; v >= 0; v = m_next[size_t(v)])
            if (distanceSq(p, m_vertices[size_t(v)]) <= m_tolSq) return m_vertices[size_t(v)];
        }
    add(own, p);
    return p;
  }

private:
  struct Slot {
    CellKey key{};
    int32_t head = -1; // -1: the slot is free
    int32_t tail = -1;
  };

  static size_t hash(const CellKey& k)
  {
    uint64_t h = uint32_t(k.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ uint32_t(k.y)) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ uint32_t(k.z)) * 0x165667B19E3779F9ull;
    return size_t(h ^ (h >> 32));
  }
  const Slot* find(const CellKey& k) const
  {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
      const Slot& s = m_slots[i];
      if (s.head < 0) return nullptr;
      if (s.key == k) return &s;
    }
  }
  void add(const CellKey& k, const TVec3& p)
  {
    if (2 * (m_used + 1) > m_slots.size()) grow();
    const int32_t index = int32_t(m_vertices.size());
    m_vertices.push_back(p);
    m_next.push_back(-1);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
      Slot& s = m_slots[i];
      if (s.head < 0) {
        s = {k, index, index};
        ++m_used;
        return;
      }
      if (s.key == k) {
        m_next[size_t(s.tail)] = index;
        s.tail = index;
        return;
      }
    }
  }
  void grow()
  {
    std::vector<Slot> old(m_slots.size() * 2, Slot{});
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
      if (s.head < 0) continue;
      size_t i = hash(s.key) & mask;
      while (m_slots[i].head >= 0) i = (i + 1) & mask;
      m_slots[i] = s;
    }
  }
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
  std::vector<Slot> m_slots;
  size_t m_used = 0;
  std::vector<TVec3> m_vertices;
  std::vector<int32_t> m_next;
};

// Marks the vertices (A, B, C of each triangle in turn) that may lie within the tolerance of a
// different vertex. A vertex whose value has no other value that near welds to itself whatever
// comes before it, so the weld map needs to see only the marked ones: stored vertices lie more
// than the tolerance apart, and none of them can be an unmarked value's neighbour. Marking more
// than needed is safe; it only sends a vertex through the map.
std::vector<bool> CrowdedVertices(const TTriangleList& triangles, double tolerance)
{
  const size_t count = 3 * triangles.size();
  auto vertex = [&](size_t i) -> const TVec3& {
    const TTriangle3D& t = triangles[i / 3];
    return i % 3 == 0 ? t.A : i % 3 == 1 ? t.B : t.C;
  };
  // The distinct values, each with the vertices that carry it. The table grows with the values
  // (a mesh has about one value for every five vertices) and stays small enough for the cache.
  size_t capacity = 1024;
  std::vector<int32_t> table(capacity, -1);
  std::vector<uint32_t> valueOf(count);
  std::vector<size_t> values; // index of the first vertex with the value
  auto hashOf = [](const TVec3& v) {
    uint64_t h = std::bit_cast<uint64_t>(v.X + 0.0) * 0x9E3779B97F4A7C15ull;
    h = (h ^ std::bit_cast<uint64_t>(v.Y + 0.0)) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ std::bit_cast<uint64_t>(v.Z + 0.0)) * 0x165667B19E3779F9ull;
    return size_t(h ^ (h >> 29));
  };
  auto slotOf = [&](const TVec3& v) {
    size_t slot = hashOf(v) & (capacity - 1);
    while (table[slot] >= 0 && !(vertex(values[size_t(table[slot])]) == v)) slot = (slot + 1) & (capacity - 1);
    return slot;
  };
  for (size_t i = 0; i < count; ++i) {
    const TVec3& v = vertex(i);
    size_t slot = slotOf(v);
    if (table[slot] < 0) {
      if (2 * (values.size() + 1) > capacity) {
        capacity *= 2;
        table.assign(capacity, -1);
        for (size_t k = 0; k < values.size(); ++k) table[slotOf(vertex(values[k]))] = int32_t(k);
        slot = slotOf(v);
      }
      table[slot] = int32_t(values.size());
      values.push_back(i);
    }
    valueOf[i] = uint32_t(table[slot]);
  }
  // Values near each other in x, compared in turn; a long run of them (many points on one line
  // across x) is marked as a whole rather than compared pair by pair.
  constexpr size_t kLongestRun = 32;
  std::vector<bool> crowdedValue(values.size(), false);
  std::vector<uint32_t> byX;
  byX.reserve(values.size());
  for (size_t k = 0; k < values.size(); ++k) {
    const TVec3& v = vertex(values[k]);
    if (std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z))
      byX.push_back(uint32_t(k));
    else
      crowdedValue[k] = true;
  }
  std::sort(byX.begin(), byX.end(), [&](uint32_t a, uint32_t b) { return vertex(values[a]).X < vertex(values[b]).X; });
  const double tolSq = tolerance * tolerance;
  for (size_t i = 0; i < byX.size(); ++i) {
    const TVec3& p = vertex(values[byX[i]]);
    size_t j = i + 1;
    for (; j < byX.size() && j - i <= kLongestRun; ++j) {
      const TVec3& q = vertex(values[byX[j]]);
      if (q.X - p.X > tolerance) break;
      const double dx = q.X - p.X, dy = q.Y - p.Y, dz = q.Z - p.Z;
      if (dx * dx + dy * dy + dz * dz <= tolSq) crowdedValue[byX[i]] = crowdedValue[byX[j]] = true;
    }
    if (j - i > kLongestRun && j < byX.size() && vertex(values[byX[j]]).X - p.X <= tolerance)
      for (size_t k = i; k < byX.size() && vertex(values[byX[k]]).X - p.X <= tolerance; ++k)
        crowdedValue[byX[k]] = true;
  }
  std::vector<bool> crowded(count);
  for (size_t i = 0; i < count; ++i) crowded[i] = crowdedValue[valueOf[i]];
  return crowded;
}

// Little-endian, whatever the machine.
char* putU32(char* out, uint32_t v)
{
  for (int i = 0; i < 4; ++i) *out++ = char((v >> (8 * i)) & 0xFF);
  return out;
}

char* putVec(char* out, const TVec3& v)
{
  out = putU32(out, std::bit_cast<uint32_t>(float(v.X)));
  out = putU32(out, std::bit_cast<uint32_t>(float(v.Y)));
  return putU32(out, std::bit_cast<uint32_t>(float(v.Z)));
}

} // namespace

TTriangleList WeldedCopy(const TTriangleList& triangles, double tolerance)
{
  if (triangles.empty()) return {};
  if (!(tolerance > 0.0)) tolerance = 0.001;
  const std::vector<bool> crowded = CrowdedVertices(triangles, tolerance);
  WeldMap map(tolerance, 16);
  TTriangleList kept;
  kept.reserve(triangles.size());
  size_t ref = 0;
  // Only a crowded vertex can meet another within the tolerance; every other one welds to itself.
  auto weld = [&](const TVec3& v) { return crowded[ref++] ? map.findOrAdd(v) : v; };
  for (const TTriangle3D& t : triangles) {
    const TVec3 a = weld(t.A);
    const TVec3 b = weld(t.B);
    const TVec3 c = weld(t.C);
    if (VerticesEqual(a, b) || VerticesEqual(b, c) || VerticesEqual(a, c)) continue;
    kept.push_back({a, b, c});
  }
  return kept;
}

void WeldTriangles(TTriangleList& triangles, double tolerance)
{
  if (triangles.empty()) return;
  triangles = WeldedCopy(triangles, tolerance);
}

std::string EncodeBinarySTL(const TTriangleList& triangles)
{
  std::string out(84 + 50 * triangles.size(), '\0');
  std::memcpy(out.data(), kStlHeaderText, sizeof(kStlHeaderText) - 1);
  char* p = putU32(out.data() + 80, uint32_t(triangles.size()));
  for (const TTriangle3D& t : triangles) {
    p = putVec(p, TriangleNormal(t.A, t.B, t.C));
    p = putVec(p, t.A);
    p = putVec(p, t.B);
    p = putVec(p, t.C);
    p += 2; // the attribute, 0
  }
  return out;
}

void WriteBinarySTL(const std::filesystem::path& fileName, const TTriangleList& triangles)
{
  replaceFileContent(fileName, EncodeBinarySTL(WeldedCopy(triangles, kStlWriteWeldTolerance)));
}

void SaveTrianglesAsSTL(const std::filesystem::path& fileName, const TTriangleList& triangles)
{
  WriteBinarySTL(fileName, WeldedCopy(triangles, kStlSaveWeldTolerance));
}

} // namespace skivora
