#include "io/StlFile.h"

#include "document/FileReplace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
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

// The distinct vertex values of a triangle list, and for each vertex (A, B, C of each triangle in
// turn) the index of its value.
struct DistinctValues {
  std::vector<TVec3> values;
  std::vector<uint32_t> valueOf;
};

DistinctValues distinctValues(const TTriangleList& triangles)
{
  DistinctValues d;
  d.valueOf.reserve(3 * triangles.size());
  // Open addressing; each slot keeps a tag of the hash beside the value's index, so that most
  // slots are passed over without reading the value. The table grows with the values (a mesh
  // has about one value for every five vertices) and stays small enough for the cache.
  struct Slot {
    uint32_t tag = 0;
    uint32_t value = UINT32_MAX;
  };
  size_t capacity = 1024;
  std::vector<Slot> table(capacity);
  auto hashOf = [](const TVec3& v) {
    uint64_t h = std::bit_cast<uint64_t>(v.X + 0.0) * 0x9E3779B97F4A7C15ull; // + 0.0: −0 is 0
    h = (h ^ std::bit_cast<uint64_t>(v.Y + 0.0)) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ std::bit_cast<uint64_t>(v.Z + 0.0)) * 0x165667B19E3779F9ull;
    return h ^ (h >> 29);
  };
  auto place = [&](uint64_t h, uint32_t value) {
    size_t slot = size_t(h) & (capacity - 1);
    while (table[slot].value != UINT32_MAX) slot = (slot + 1) & (capacity - 1);
    table[slot] = {uint32_t(h >> 32), value};
  };
  auto add = [&](const TVec3& v) {
    const uint64_t h = hashOf(v);
    const uint32_t tag = uint32_t(h >> 32);
    for (size_t slot = size_t(h) & (capacity - 1);; slot = (slot + 1) & (capacity - 1)) {
      const Slot& s = table[slot];
      if (s.value == UINT32_MAX) break;
      if (s.tag == tag && d.values[s.value] == v) {
        d.valueOf.push_back(s.value);
        return;
      }
    }
    if (2 * (d.values.size() + 1) > capacity) {
      capacity *= 2;
      table.assign(capacity, Slot{});
      for (size_t k = 0; k < d.values.size(); ++k) place(hashOf(d.values[k]), uint32_t(k));
    }
    place(h, uint32_t(d.values.size()));
    d.valueOf.push_back(uint32_t(d.values.size()));
    d.values.push_back(v);
  };
  for (const TTriangle3D& t : triangles) {
    add(t.A);
    add(t.B);
    add(t.C);
  }
  return d;
}

// Marks the values that may lie within the tolerance of a different value. A vertex whose value
// has no other value that near welds to itself whatever comes before it, so the weld map needs to
// see only the marked ones: stored vertices lie more than the tolerance apart, and none of them
// can be an unmarked value's neighbour. Marking more than needed is safe; it only sends a vertex
// through the map.
std::vector<bool> crowdedValues(const std::vector<TVec3>& values, double tolerance)
{
  // The values sorted by their cell of a grid of side tol in x and y; a value's neighbours lie in
  // the 3 × 3 cells around its own, three runs of the sorted list. A crowd of more values than
  // kLargestCrowd in one run is marked as a whole rather than compared pair by pair.
  constexpr size_t kLargestCrowd = 64;
  std::vector<bool> crowded(values.size(), false);
  struct Entry {
    int64_t cx, cy;
    uint32_t value;
    bool operator<(const Entry& o) const { return cx != o.cx ? cx < o.cx : cy != o.cy ? cy < o.cy : value < o.value; }
  };
  const double inverse = 1.0 / tolerance;
  auto cellOf = [&](double v) {
    const double c = std::floor(v * inverse);
    return int64_t(std::clamp(c, -1e15, 1e15));
  };
  std::vector<Entry> cells;
  cells.reserve(values.size());
  for (size_t k = 0; k < values.size(); ++k) {
    const TVec3& v = values[k];
    if (std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z))
      cells.push_back({cellOf(v.X), cellOf(v.Y), uint32_t(k)});
    else
      crowded[k] = true; // left to the weld map, which takes any value
  }
  std::sort(cells.begin(), cells.end());
  const double tolSq = tolerance * tolerance;
  for (const Entry& e : cells) {
    if (crowded[e.value]) continue;
    const TVec3& p = values[e.value];
    for (int64_t dx = -1; dx <= 1 && !crowded[e.value]; ++dx) {
      auto it = std::lower_bound(cells.begin(), cells.end(), Entry{e.cx + dx, e.cy - 1, 0});
      const auto first = it;
      for (; it != cells.end() && it->cx == e.cx + dx && it->cy <= e.cy + 1; ++it) {
        if (size_t(it - first) > kLargestCrowd) {
          for (auto c = first; c != cells.end() && c->cx == e.cx + dx && c->cy <= e.cy + 1; ++c)
            crowded[c->value] = true;
          crowded[e.value] = true;
          break;
        }
        if (it->value == e.value) continue;
        const TVec3& q = values[it->value];
        const double ddx = q.X - p.X, ddy = q.Y - p.Y, ddz = q.Z - p.Z;
        if (ddx * ddx + ddy * ddy + ddz * ddz <= tolSq) crowded[e.value] = crowded[it->value] = true;
      }
    }
  }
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

namespace {

// Welds the triangles in order and hands each one that does not collapse to keep(a, b, c).
template <class Keep> void forEachWelded(const TTriangleList& triangles, double tolerance, Keep&& keep)
{
  if (triangles.empty()) return;
  if (!(tolerance > 0.0)) tolerance = 0.001;
  const DistinctValues distinct = distinctValues(triangles);
  const std::vector<bool> crowded = crowdedValues(distinct.values, tolerance);
  WeldMap map(tolerance, 16);
  size_t ref = 0;
  // Only a crowded vertex can meet another within the tolerance; every other one welds to itself.
  auto weld = [&](const TVec3& v) { return crowded[distinct.valueOf[ref++]] ? map.findOrAdd(v) : v; };
  for (const TTriangle3D& t : triangles) {
    const TVec3 a = weld(t.A);
    const TVec3 b = weld(t.B);
    const TVec3 c = weld(t.C);
    if (VerticesEqual(a, b) || VerticesEqual(b, c) || VerticesEqual(a, c)) continue;
    keep(a, b, c);
  }
}

char* putTriangle(char* p, const TVec3& a, const TVec3& b, const TVec3& c)
{
  p = putVec(p, TriangleNormal(a, b, c));
  p = putVec(p, a);
  p = putVec(p, b);
  p = putVec(p, c);
  *p++ = '\0'; // the attribute, 0
  *p++ = '\0';
  return p;
}

// A file image filled in place: memory that need not be cleared first.
class StlImage {
public:
  explicit StlImage(size_t triangles) : m_bytes(new char[84 + 50 * triangles]), m_end(m_bytes.get() + 84)
  {
    std::memset(m_bytes.get(), 0, 80);
    std::memcpy(m_bytes.get(), kStlHeaderText, sizeof(kStlHeaderText) - 1);
  }
  void add(const TVec3& a, const TVec3& b, const TVec3& c)
  {
    m_end = putTriangle(m_end, a, b, c);
    ++m_count;
  }
  std::string_view bytes()
  {
    putU32(m_bytes.get() + 80, m_count);
    return {m_bytes.get(), size_t(m_end - m_bytes.get())};
  }

private:
  std::unique_ptr<char[]> m_bytes;
  char* m_end;
  uint32_t m_count = 0;
};

} // namespace

TTriangleList WeldedCopy(const TTriangleList& triangles, double tolerance)
{
  TTriangleList kept;
  kept.reserve(triangles.size());
  forEachWelded(triangles, tolerance, [&](const TVec3& a, const TVec3& b, const TVec3& c) {
    kept.push_back({a, b, c});
  });
  return kept;
}

void WeldTriangles(TTriangleList& triangles, double tolerance)
{
  if (triangles.empty()) return;
  triangles = WeldedCopy(triangles, tolerance);
}

std::string EncodeBinarySTL(const TTriangleList& triangles)
{
  StlImage image(triangles.size());
  for (const TTriangle3D& t : triangles) image.add(t.A, t.B, t.C);
  return std::string(image.bytes());
}

std::string WeldedBinarySTL(const TTriangleList& triangles)
{
  // Welded straight into the file image: the welded list itself is never needed.
  StlImage image(triangles.size());
  forEachWelded(triangles, kStlWriteWeldTolerance,
                [&](const TVec3& a, const TVec3& b, const TVec3& c) { image.add(a, b, c); });
  return std::string(image.bytes());
}

std::string SavedBinarySTL(const TTriangleList& triangles)
{
  return WeldedBinarySTL(WeldedCopy(triangles, kStlSaveWeldTolerance));
}

uint32_t BinarySTLTriangleCount(std::string_view bytes)
{
  if (bytes.size() < 84) return 0;
  uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = count << 8 | uint8_t(bytes[80 + size_t(i)]);
  return count;
}

void WriteBinarySTL(const std::filesystem::path& fileName, const TTriangleList& triangles)
{
  replaceFileContent(fileName, WeldedBinarySTL(triangles));
}

void SaveTrianglesAsSTL(const std::filesystem::path& fileName, const TTriangleList& triangles)
{
  replaceFileContent(fileName, SavedBinarySTL(triangles));
}

} // namespace skivora
