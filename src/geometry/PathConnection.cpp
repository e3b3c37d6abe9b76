#include "geometry/PathConnection.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace {

// Tolerances of the route network.
constexpr float kNear = 0.05f;  // shape ends, hasPoint, goal intersections, closed outlines
constexpr float kOnPath = 0.1f; // last resort: a shape passing through the point
constexpr float kSlackRatio = 0.005f;
constexpr float kMinSlack = 0.0001f;
constexpr float kEndHit = 0.005f; // getPointOfSpecifiedDistance: a segment end counts as hit

// The helpers' rounding and distance written out here so that the search, which asks them
// several times per vertex, does not call out for them; each gives exactly the helper's answer.

// RoundTo2Decimals: half away from zero on the value times 100, in double.
inline float round2(float x)
{
  const double scaled = double(x) * 100.0;
  return float(std::trunc(scaled < 0 ? scaled - 0.5 : scaled + 0.5) / 100.0);
}

// Comparing rounded values without dividing: round2 is the whole number of hundredths (rounded
// half away from zero) divided by 100, and below 10^5 (10^7 hundredths) whole numbers that
// differ stay apart, in the same order, as floats, whose spacing there is under 0.008. Farther
// out the rounded values themselves are compared.
constexpr double kExactHundredths = 1.0e7;

inline double hundredths(double scaled)
{
  return std::trunc(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

// round2(a) == round2(b); equal values round alike.
inline bool sameRounded(float a, float b)
{
  if (a == b) return true;
  const double sa = double(a) * 100.0;
  const double sb = double(b) * 100.0;
  if (std::fabs(sa) < kExactHundredths && std::fabs(sb) < kExactHundredths) return hundredths(sa) == hundredths(sb);
  return round2(a) == round2(b);
}

// round2(a) < round2(b).
inline bool roundedLess(float a, float b)
{
  const double sa = double(a) * 100.0;
  const double sb = double(b) * 100.0;
  if (std::fabs(sa) < kExactHundredths && std::fabs(sb) < kExactHundredths) return hundredths(sa) < hundredths(sb);
  return round2(a) < round2(b);
}

// IsSamePoint(a, b, 0): equal after rounding to 0.01.
inline bool samePoint(const TPointF& a, const TPointF& b)
{
  return sameRounded(a.x, b.x) && sameRounded(a.y, b.y);
}

// IsSamePoint(a, b, kNear): PointDistance below kNear. A difference of kNear or more along
// either axis makes the distance at least kNear, so the square root is taken only for points
// close on both axes.
inline bool near(const TPointF& a, const TPointF& b)
{
  const double dx = double(a.x) - b.x;
  const double dy = double(a.y) - b.y;
  if (std::fabs(dx) >= double(kNear) || std::fabs(dy) >= double(kNear)) return false;
  return float(std::sqrt(dx * dx + dy * dy)) < kNear;
}

// The outline as straight segments: the first point of any kind is the current point, a
// line-to makes a segment, any other kind only moves the current point; empty segments are
// skipped.
struct Segment {
  TPointF a, b;
  float length;
  float start; // running length before the segment
};

struct OutlineWalk {
  std::vector<Segment> segments;
  float total = 0.0f;
  bool closed = false;

  explicit OutlineWalk(const TSK_Path& shape)
  {
    const auto& pts = shape.Data().points();
    if (pts.empty()) return;
    TPointF current = pts[0].Point;
    for (size_t i = 1; i < pts.size(); ++i) {
      const TPointF p = pts[i].Point;
      if (pts[i].Kind == TPathPointKind::LineTo) {
        const float g = PointDistance(current, p);
        if (g > 0.0f) {
          segments.push_back({current, p, g, total});
          total += g;
        }
      }
      current = p;
    }
    closed = !segments.empty() && near(segments.front().a, segments.back().b);
  }

  // Position of P along the outline: the straight distance from the first segment that holds
  // it (within its length plus a small slack) added to the length before that segment.
  std::optional<float> place(const TPointF& P) const
  {
    for (const auto& s : segments) {
      const float m = std::max(s.length * kSlackRatio, kMinSlack);
      const float da = PointDistance(s.a, P);
      const float db = PointDistance(s.b, P);
      if (da <= s.length + m && db <= s.length + m) return s.start + std::min(da, s.length);
    }
    return std::nullopt;
  }
};

TPointF lerp(const TPointF& a, const TPointF& b, float f)
{
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

// Emits the part of the outline between two positions; the first emitted part starts with a
// move, every part ends with a line.
struct PieceCutter {
  TSK_Path& piece;
  bool emitted = false;

  void cut(const OutlineWalk& walk, float from, float to)
  {
    for (const auto& s : walk.segments) {
      const float e = s.start + s.length;
      if (e < from || to < s.start) continue;
      const TPointF first = s.start >= from ? s.a : lerp(s.a, s.b, (from - s.start) / s.length);
      const TPointF last = to >= e ? s.b : lerp(s.a, s.b, (to - s.start) / s.length);
      if (!emitted) {
        piece.Data().MoveTo(first);
        piece.FStartPt = first;
        emitted = true;
      }
      piece.Data().LineTo(last);
      piece.FEndPt = last;
    }
  }
};

} // namespace

// A long search writes a joint and a vertex per shape and reads them again: on a 64-bit
// system the bookkeeping fits in the points' padding and a vertex takes 40 bytes.
static_assert(sizeof(void*) != 8 || sizeof(TConnectionPointInfo) == 32);
static_assert(sizeof(void*) != 8 || sizeof(TJointInfo) == 80);
static_assert(sizeof(void*) != 8 || sizeof(TRouteVertex) == 40);

// ---- TConnectionPointInfo ----

void TConnectionPointInfo::SetPoint(TSK_Path* APath, const TPointF& Pt)
{
  FPath = APath;
  FPoint = Pt;
  if (!APath) return;
  if (near(Pt, APath->FStartPt))
    FIsStartPt = true;
  else if (near(Pt, APath->FEndPt))
    FIsEndPt = true;
}

void TConnectionPointInfo::SetPoint(TSK_Path* APath, TIntersection* AIntersection, const TPointF& Pt)
{
  FPath = APath;
  FIntersection = AIntersection;
  FPoint = Pt;
}

std::unique_ptr<TConnectionPointInfo> TConnectionPointInfo::Clone() const
{
  return std::make_unique<TConnectionPointInfo>(*this);
}

// ---- TJointInfo ----

void TJointInfo::SetJoint(const TConnectionPointInfo& Pt1, const TConnectionPointInfo& Pt2)
{
  FPoints[0] = Pt1;
  FPoints[1] = Pt2;
  // The points come without the network's bookkeeping of another joint.
  for (TConnectionPointInfo& p : FPoints) {
    p.m_jointMarks = 0;
    p.m_vertex = -1;
  }
  marks() = kJoined;
}

bool TJointInfo::hasPoint(const TSK_Path* APath, const TPointF& Pt) const
{
  if (APath != Path() || !(marks() & kJoined)) return false;
  return near(Pt, FPoints[0].Point()) || near(Pt, FPoints[1].Point());
}

TPointF TJointInfo::getOpponent(const TPointF& pt) const
{
  return samePoint(pt, FPoints[0].Point()) ? FPoints[1].Point() : FPoints[0].Point();
}

std::unique_ptr<TSK_Path> TJointInfo::getActualPath() const
{
  TSK_Path* const shape = Path();
  auto piece = shape->createCopy();
  piece->Data().Clear();
  const TConnectionPointInfo& c0 = FPoints[0];
  const TConnectionPointInfo& c1 = FPoints[1];
  const TPointF P0 = c0.Point();
  const TPointF P1 = c1.Point();
  auto straight = [&] {
    piece->Data().Clear();
    piece->Data().MoveTo(P0);
    piece->Data().LineTo(P1);
    piece->FStartPt = P0;
    piece->FEndPt = P1;
  };

  if ((c0.IsStartPt() && c1.IsEndPt()) || (c0.IsEndPt() && c1.IsStartPt())) {
    piece->Data().setData(shape->Data().Data());
  } else if (isKind(*shape, TShapeKind::Line)) {
    straight();
  } else {
    const OutlineWalk walk(*shape);
    auto position = [&](const TConnectionPointInfo& cp) {
      if (auto placed = walk.place(cp.Point())) return *placed;
      if (cp.IsStartPt()) return 0.0f;
      if (PointDistance(cp.Point(), shape->FStartPt) < PointDistance(cp.Point(), shape->FEndPt)) return 0.0f;
      return walk.total;
    };
    const float p0 = position(c0);
    const float p1 = position(c1);
    const float lo = std::min(p0, p1);
    const float hi = std::max(p0, p1);
    const float d = hi - lo;
    const float rest = walk.total - d;
    const bool wayRound =
        walk.closed && walk.total > 0.0f && FLength > 0.0f && std::fabs(d - FLength) > std::fabs(rest - FLength);
    PieceCutter cutter{*piece};
    if (wayRound) {
      cutter.cut(walk, hi, walk.total);
      cutter.cut(walk, 0.0f, lo);
    } else {
      cutter.cut(walk, lo, hi);
    }
    if (!cutter.emitted) straight();
  }
  return piece;
}

// ---- TRouteVertex ----

TRouteVertex::TRouteVertex(const TPointF& pt) : FPoint(round2(pt.x), round2(pt.y)) {}

// ---- TVertexNetwork ----

size_t TVertexNetwork::PointKeyHash::operator()(const PointKey& k) const
{
  // The bits of both coordinates, mixed by one multiplication: the library's float hash hashes
  // bytes and cost a fifth of a route search. +0.0f folds -0 onto 0, which compare equal.
  const uint64_t x = std::bit_cast<uint32_t>(k.x + 0.0f);
  const uint64_t y = std::bit_cast<uint32_t>(k.y + 0.0f);
  const uint64_t mixed = ((x << 32) | y) * 0x9E3779B97F4A7C15ull;
  return size_t(mixed ^ (mixed >> 29));
}

size_t TVertexNetwork::PointerHash::operator()(const void* p) const
{
  const uint64_t mixed = uint64_t(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
  return size_t(mixed ^ (mixed >> 29));
}

namespace {
// Spreads a hash over all its bits before the low ones pick a slot: the point hashes of
// round coordinates differ only in their high bits.
size_t spread(size_t h)
{
  uint64_t x = h;
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return size_t(x);
}
} // namespace

template <class Key, class Value, class Hash>
void TVertexNetwork::FlatMultiMap<Key, Value, Hash>::build(const std::vector<std::pair<Key, Value>>& entries)
{
  size_t buckets = 1;
  while (buckets < entries.size()) buckets *= 2;
  m_bucketOf.resize(entries.size());
  m_start.assign(buckets + 1, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    m_bucketOf[i] = uint32_t(spread(Hash()(entries[i].first)) & (buckets - 1));
    ++m_start[m_bucketOf[i] + 1];
  }
  for (size_t b = 0; b < buckets; ++b) m_start[b + 1] += m_start[b];
  m_fill.assign(m_start.begin(), m_start.end() - 1);
  m_entries.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) m_entries[m_fill[m_bucketOf[i]]++] = entries[i];
}

template <class Key, class Value, class Hash>
template <class F>
void TVertexNetwork::FlatMultiMap<Key, Value, Hash>::forEach(const Key& key, F&& f) const
{
  if (m_entries.empty()) return;
  const size_t b = spread(Hash()(key)) & (m_start.size() - 2);
  for (uint32_t i = m_start[b]; i < m_start[b + 1]; ++i)
    if (m_entries[i].first == key) f(m_entries[i].second);
}

template <class Key, class Hash> void TVertexNetwork::FlatIndex<Key, Hash>::clear()
{
  m_slots.clear();
  m_used = 0;
}

template <class Key, class Hash> void TVertexNetwork::FlatIndex<Key, Hash>::reserve(size_t n)
{
  size_t size = 16;
  while (size < 2 * n) size *= 2;
  if (size <= m_slots.size()) return;
  if (m_used == 0) {
    // Nothing to move over: the memory the array has serves.
    m_slots.assign(size, {Key{}, -1});
    return;
  }
  std::vector<std::pair<Key, int32_t>> old = std::move(m_slots);
  m_slots.assign(size, {Key{}, -1});
  m_used = 0;
  for (const auto& [key, value] : old)
    if (value >= 0) insert(key, value);
}

template <class Key, class Hash> void TVertexNetwork::FlatIndex<Key, Hash>::grow()
{
  reserve(std::max<size_t>(8, m_slots.size()));
}

template <class Key, class Hash> void TVertexNetwork::FlatIndex<Key, Hash>::insert(const Key& key, int32_t value)
{
  if (2 * (m_used + 1) > m_slots.size()) grow();
  const size_t mask = m_slots.size() - 1;
  for (size_t i = spread(Hash()(key)) & mask;; i = (i + 1) & mask) {
    auto& slot = m_slots[i];
    if (slot.second < 0) {
      slot = {key, value};
      ++m_used;
      return;
    }
    if (slot.first == key) return; // the first value stays
  }
}

template <class Key, class Hash> int32_t TVertexNetwork::FlatIndex<Key, Hash>::find(const Key& key) const
{
  if (m_slots.empty()) return -1;
  const size_t mask = m_slots.size() - 1;
  for (size_t i = spread(Hash()(key)) & mask;; i = (i + 1) & mask) {
    const auto& slot = m_slots[i];
    if (slot.second < 0) return -1;
    if (slot.first == key) return slot.second;
  }
}

namespace {
// A cell's coordinate as a whole number: the number itself for the usual cells, the float's
// bits for the far ones (any fixed answer serves there). A rounded -0 gives 0 either way.
inline uint32_t cellNumber(float c)
{
  return std::fabs(c) < 1.0e9f ? uint32_t(int32_t(c)) : std::bit_cast<uint32_t>(c + 0.0f);
}

constexpr uint32_t kTileBits = 5;   // tiles of 32 x 32 cells
constexpr uint32_t kBucketBits = 2; // buckets of 4 x 4 cells
constexpr uint32_t kBucketsAcross = 1u << (kTileBits - kBucketBits);
// The three bits of a bucket's column (or row) in its tile spread to the even bits:
// interleaving the two orders a tile's buckets along a Z curve, so buckets near each other
// in either direction lie near each other in the array.
constexpr uint8_t kZOrder[kBucketsAcross] = {0, 1, 4, 5, 16, 17, 20, 21};
} // namespace

inline TVertexNetwork::EndCells::Place TVertexNetwork::EndCells::placeOf(const PointKey& cell) const
{
  const uint32_t x = cellNumber(cell.x);
  const uint32_t y = cellNumber(cell.y);
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  // The tile's place: the high half of a multiplicative hash, whose bits all depend on the
  // whole tile number.
  const uint64_t tile = ((uint64_t(x >> kTileBits) << 32) | (y >> kTileBits)) * kMix;
  const uint32_t inTile =
      kZOrder[(x >> kBucketBits) % kBucketsAcross] | uint32_t(kZOrder[(y >> kBucketBits) % kBucketsAcross] << 1);
  const uint64_t key = ((uint64_t(x) << 32) | y) * kMix;
  return {(uint32_t(tile >> 32) + inTile) & m_mask, uint32_t(key >> 32)};
}

void TVertexNetwork::EndCells::clear(size_t most)
{
  size_t buckets = 16;
  while (buckets < most) buckets *= 2;
  m_mask = uint32_t(buckets - 1);
  m_buckets.assign(buckets, -1);
  m_entries.clear();
  m_entries.reserve(most);
}

void TVertexNetwork::EndCells::insert(const PointKey& cell, int32_t shape)
{
  const Place place = placeOf(cell);
  Bucket& bucket = m_buckets[place.bucket];
  m_entries.push_back({place.tag, shape, bucket});
  bucket = int32_t(m_entries.size() - 1);
}

template <class F> void TVertexNetwork::EndCells::forEach(const PointKey& cell, F&& f) const
{
  if (m_entries.empty()) return;
  const Place place = placeOf(cell);
  for (int32_t i = m_buckets[place.bucket]; i >= 0; i = m_entries[size_t(i)].next)
    if (m_entries[size_t(i)].tag == place.tag) f(m_entries[size_t(i)].shape);
}

void TVertexNetwork::EndCells::prefetch(const PointKey& cell) const
{
  if (!m_entries.empty()) __builtin_prefetch(&m_buckets[placeOf(cell).bucket]);
}

TVertexNetwork::PointKey TVertexNetwork::roundedKey(const TPointF& p)
{
  // +0.0f folds a rounded -0 onto 0, which compare equal as the scan would.
  return {round2(p.x) + 0.0f, round2(p.y) + 0.0f};
}

struct TVertexNetwork::Buffers {
  std::vector<TRouteVertex> vertices;
  JointBlocks joints;
  std::vector<int32_t> looseVertices;
  std::vector<int32_t> shapeJointChains;
  EndCells shapeEndCells;
  FlatMultiMap<PointKey, TIntersection*, PointKeyHash> intersectionsAt;
  FlatMultiMap<const void*, TIntersection*, PointerHash> intersectionsOfShape;
  FlatIndex<const void*, PointerHash> shapeIds;
  std::vector<ShapeEnds> shapeEnds;
  std::vector<std::pair<PointKey, TIntersection*>> atList;
  std::vector<std::pair<const void*, TIntersection*>> ofShapeList;
};

std::unique_ptr<TVertexNetwork::Buffers>& TVertexNetwork::spareBuffers()
{
  // One set per thread: a network is used on the thread that made it.
  thread_local std::unique_ptr<Buffers> spare;
  return spare;
}

void TVertexNetwork::takeBuffers()
{
  std::unique_ptr<Buffers> b = std::move(spareBuffers());
  if (!b) return;
  m_vertices = std::move(b->vertices);
  FJoints = std::move(b->joints);
  m_looseVertices = std::move(b->looseVertices);
  m_shapeJointChains = std::move(b->shapeJointChains);
  m_shapeEndCells = std::move(b->shapeEndCells);
  m_intersectionsAt = std::move(b->intersectionsAt);
  m_intersectionsOfShape = std::move(b->intersectionsOfShape);
  m_shapeIds = std::move(b->shapeIds);
  m_shapeEnds = std::move(b->shapeEnds);
  m_atList = std::move(b->atList);
  m_ofShapeList = std::move(b->ofShapeList);
}

void TVertexNetwork::leaveBuffers()
{
  std::unique_ptr<Buffers>& spare = spareBuffers();
  if (spare) return; // another network's are there already
  auto b = std::make_unique<Buffers>();
  b->vertices = std::move(m_vertices);
  b->joints = std::move(FJoints);
  b->looseVertices = std::move(m_looseVertices);
  b->shapeJointChains = std::move(m_shapeJointChains);
  b->shapeEndCells = std::move(m_shapeEndCells);
  b->intersectionsAt = std::move(m_intersectionsAt);
  b->intersectionsOfShape = std::move(m_intersectionsOfShape);
  b->shapeIds = std::move(m_shapeIds);
  b->shapeEnds = std::move(m_shapeEnds);
  b->atList = std::move(m_atList);
  b->ofShapeList = std::move(m_ofShapeList);
  spare = std::move(b);
}

TVertexNetwork::TVertexNetwork(const std::vector<TSK_Path*>& APathList, const TIntersections& AIntersections)
    : FPathList(APathList), FIntersections(AIntersections)
{
  takeBuffers();
  m_shapeIds.clear();
}

TVertexNetwork::~TVertexNetwork()
{
  // The next network fills the shape records anew before it reads them.
  m_endVerticesSet = false;
  m_shapeJointsSet = false;
  clearAll();
  leaveBuffers();
}

void TVertexNetwork::clearAll()
{
  FVertexQueue.clear();
  m_queueHead = 0;
  FJoints.clear();
  m_listedJoints = 0;
  m_shapeJointChains.clear();
  m_vertices.clear();
  if (m_endVerticesSet || m_shapeJointsSet)
    for (ShapeEnds& ends : m_shapeEnds) ends.vertexAt[0] = ends.vertexAt[1] = ends.joints = -1;
  m_endVerticesSet = false;
  m_shapeJointsSet = false;
  m_looseVertices.clear();
}

namespace {
constexpr float kEndCell = 1.0f; // grid cell of the shape-end index, far wider than kNear

// The cell of the shape-end index along one axis. Cells are centred on whole multiples of the
// cell size: points at round coordinates, the usual ones, lie in the middle of a cell, and the
// neighbourhood of such a point is one cell instead of four.
float endCell(float v)
{
  // std::floor, which the compiler expands into a long sequence for a processor without a
  // rounding instruction: below 2^23 the integer conversion truncates, one less for a negative
  // value with a fraction; from there on (and for infinities and NaN) the value is its own floor.
  // Which zero comes back does not matter: cells are compared by value.
  const float c = v / kEndCell + 0.5f;
  if (!(std::fabs(c) < 8388608.0f)) return c;
  const float t = float(int32_t(c));
  return t > c ? t - 1.0f : t;
}
} // namespace

void TVertexNetwork::buildIndexes() const
{
  if (m_indexed) return;
  m_indexed = true;
  m_shapeEndCells.clear(2 * FPathList.size());
  m_shapeEnds.resize(FPathList.size());
  // The list is read from its end: a search along shapes listed in order starts at the front,
  // whose records were then written last and are the ones still in the cache. Shapes lie apart
  // in memory: each is asked for well ahead of its turn, both cache lines that what is read of
  // it (its kind and ends, side by side) may straddle.
  constexpr size_t kAhead = 16;
  for (int i = int(FPathList.size()) - 1; i >= 0; --i) {
    if (size_t(i) >= kAhead)
      if (const TSK_Path* ahead = FPathList[size_t(i) - kAhead]) {
        __builtin_prefetch(&ahead->FShapeType);
        __builtin_prefetch(&ahead->FEndPt.y);
      }
    const TSK_Path* s = FPathList[size_t(i)];
    if (!s) {
      m_shapeEnds[size_t(i)] = {};
      continue;
    }
    const bool indexed = hasIndexedEnds(*s);
    m_shapeEnds[size_t(i)] = {s->FStartPt, s->FEndPt, {-1, -1}, -1, isKind(*s, TShapeKind::Line), indexed};
    if (!indexed) continue;
    std::optional<PointKey> previous;
    for (const TPointF& end : {s->FStartPt, s->FEndPt}) {
      if (!std::isfinite(end.x) || !std::isfinite(end.y)) continue;
      const PointKey cell{endCell(end.x), endCell(end.y)};
      if (previous && *previous == cell) continue; // both ends in one cell: listed once
      previous = cell;
      m_shapeEndCells.insert(cell, i);
    }
  }

  std::vector<std::pair<PointKey, TIntersection*>>& at = m_atList;
  std::vector<std::pair<const void*, TIntersection*>>& ofShape = m_ofShapeList;
  at.clear();
  ofShape.clear();
  at.reserve(size_t(FIntersections.Count()));
  ofShape.reserve(2 * size_t(FIntersections.Count()));
  for (const auto& rec : FIntersections) {
    at.push_back({roundedKey(rec->FPoint), rec.get()});
    if (rec->FPath1) ofShape.push_back({rec->FPath1, rec.get()});
    if (rec->FPath2 && rec->FPath2 != rec->FPath1) ofShape.push_back({rec->FPath2, rec.get()});
  }
  m_intersectionsAt.build(at);
  m_intersectionsOfShape.build(ofShape);
}

TRouteVertex* TVertexNetwork::addVertex(const TPointF& Pt)
{
  return &m_vertices[size_t(addVertexAt(Pt, {round2(Pt.x), round2(Pt.y)}, -1, -1))];
}

int32_t TVertexNetwork::addVertexAt(const TPointF& pt, const TPointF& rounded, int32_t shapeId, int end)
{
  if (m_vertices.empty()) m_vertices.reserve(FPathList.size() + 1);
  const int32_t vertex = int32_t(m_vertices.size());
  m_vertices.push_back(TRouteVertex(TRouteVertex::Rounded{}, rounded));
  // A vertex at a shape end is found through that shape, whose end rounds to the vertex's
  // point; only an end that the shape-end index holds serves.
  const bool atIndexedEnd = end >= 0 && size_t(shapeId) < FPathList.size() && std::isfinite(pt.x) &&
                            std::isfinite(pt.y) && m_shapeEnds[size_t(shapeId)].indexed;
  if (atIndexedEnd) {
    int32_t& slot = m_shapeEnds[size_t(shapeId)].vertexAt[end];
    if (slot < 0) {
      slot = vertex;
      m_endVerticesSet = true;
      return vertex;
    }
  }
  m_looseVertices.push_back(vertex);
  return vertex;
}

template <class F> void TVertexNetwork::forEachShapeEndNear(const TPointF& Pt, F&& f) const
{
  // Only the cells that an end nearer than kNear can lie in (with room for rounding).
  const float reach = 2.0f * kNear;
  const float x0 = endCell(Pt.x - reach), x1 = endCell(Pt.x + reach);
  const float y0 = endCell(Pt.y - reach), y1 = endCell(Pt.y + reach);
  // A point that is not finite has no end near it.
  const int nx = std::isfinite(Pt.x) && std::isfinite(Pt.y) ? (x1 > x0 ? 1 : 0) : -1;
  const int ny = y1 > y0 ? 1 : 0;
  for (int i = 0; i <= nx; ++i)
    for (int j = 0; j <= ny; ++j) m_shapeEndCells.forEach(PointKey{x0 + float(i), y0 + float(j)}, f);
}

int32_t TVertexNetwork::vertexAmong(const PointKey& key, const int* shapes, size_t count) const
{
  // Vertices have distinct points, but one added by hand may repeat one: the first is found.
  int32_t found = -1;
  const auto consider = [&](int32_t v) {
    if (v >= 0 && (found < 0 || v < found) && m_vertices[size_t(v)].Point().x == key.x &&
        m_vertices[size_t(v)].Point().y == key.y)
      found = v;
  };
  if (m_endVerticesSet)
    for (size_t i = 0; i < count; ++i) {
      consider(m_shapeEnds[size_t(shapes[i])].vertexAt[0]);
      consider(m_shapeEnds[size_t(shapes[i])].vertexAt[1]);
    }
  for (const int32_t v : m_looseVertices) consider(v);
  return found;
}

TRouteVertex* TVertexNetwork::GetVertex(const TPointF& Pt) const
{
  std::vector<int> shapes;
  if (m_endVerticesSet) forEachShapeEndNear(Pt, [&](int shape) { shapes.push_back(shape); });
  const int32_t found = vertexAmong(roundedKey(Pt), shapes.data(), shapes.size());
  return found < 0 ? nullptr : const_cast<TRouteVertex*>(&m_vertices[size_t(found)]);
}

std::vector<std::unique_ptr<TConnectionPointInfo>> TVertexNetwork::searchEdgeAndIntersections(const TPointF& Pt) const
{
  std::vector<TConnectionPointInfo> found;
  collectConnectionPoints(Pt, found, nullptr);
  std::vector<std::unique_ptr<TConnectionPointInfo>> out;
  out.reserve(found.size());
  for (const TConnectionPointInfo& cp : found) out.push_back(std::make_unique<TConnectionPointInfo>(cp));
  return out;
}

TVertexNetwork::ShapeEnds TVertexNetwork::endsOf(int32_t shapeId, const TSK_Path& s) const
{
  if (size_t(shapeId) < m_shapeEnds.size()) return m_shapeEnds[size_t(shapeId)];
  return {s.FStartPt, s.FEndPt, {-1, -1}, -1, isKind(s, TShapeKind::Line)};
}

TConnectionPointInfo TVertexNetwork::pointOn(TSK_Path* s, const ShapeEnds& ends, const TPointF& pt)
{
  TConnectionPointInfo cp;
  cp.SetPoint(s, nullptr, pt);
  if (near(pt, ends.start))
    cp.setIsStartPt(true);
  else if (near(pt, ends.end))
    cp.setIsEndPt(true);
  return cp;
}

bool TVertexNetwork::hasIndexedEnds(const TSK_Path& s)
{
  return !isKind(s, TShapeKind::StitchHole) && !isKind(s, TShapeKind::Text) && !isKind(s, TShapeKind::Dot);
}

int32_t TVertexNetwork::shapeIdOf(const TSK_Path* s) const
{
  buildIndexes();
  if (const int32_t known = m_shapeIds.find(s); known >= 0) return known;
  int32_t id = -1;
  if (hasIndexedEnds(*s)) {
    // The shape-end index lists the shape under the cell of its first finite end, at every
    // place it has in the list.
    for (const TPointF& end : {s->FStartPt, s->FEndPt}) {
      if (!std::isfinite(end.x) || !std::isfinite(end.y)) continue;
      m_shapeEndCells.forEach(PointKey{endCell(end.x), endCell(end.y)}, [&](int32_t i) {
        if (FPathList[size_t(i)] == s && (id < 0 || i < id)) id = i;
      });
      break;
    }
  }
  if (id < 0) id = int32_t(FPathList.size()) + m_extraShapeIds++;
  m_shapeIds.insert(s, id);
  return id;
}

void TVertexNetwork::collectConnectionPoints(const TPointF& Pt, std::vector<TConnectionPointInfo>& out,
                                             std::vector<int32_t>* shapeIds, int32_t* vertex, TPointF* rounded) const
{
  buildIndexes();
  const size_t first = out.size();
  // The point as a vertex there stands, and as a key (which folds -0 onto 0).
  const TPointF roundedPt{round2(Pt.x), round2(Pt.y)};
  const PointKey key{roundedPt.x + 0.0f, roundedPt.y + 0.0f};
  if (rounded) *rounded = roundedPt;

  // Pass 1: shapes with an end at the point, in list order.
  int candidates[64];
  size_t count = 0;
  std::vector<int> more;
  forEachShapeEndNear(Pt, [&](int shape) {
    if (count < std::size(candidates))
      candidates[count++] = shape;
    else
      more.push_back(shape);
  });
  if (!more.empty()) {
    more.insert(more.end(), candidates, candidates + count);
    std::sort(more.begin(), more.end());
    more.erase(std::unique(more.begin(), more.end()), more.end());
  } else {
    // Few shapes end at one point: sorted in place, without a call.
    for (size_t a = 1; a < count; ++a)
      for (size_t b = a; b > 0 && candidates[b] < candidates[b - 1]; --b) std::swap(candidates[b], candidates[b - 1]);
    count = size_t(std::unique(candidates, candidates + count) - candidates);
  }
  const int* begin = more.empty() ? candidates : more.data();
  const int* end = more.empty() ? candidates + count : more.data() + more.size();
  if (vertex) *vertex = vertexAmong(key, begin, size_t(end - begin));
  for (const int* i = begin; i != end; ++i) {
    const ShapeEnds& ends = m_shapeEnds[size_t(*i)];
    // The start or end mark pointOn gives, from the same two tests that pick the shape.
    const bool atStart = near(Pt, ends.start);
    if (atStart || near(Pt, ends.end)) {
      TConnectionPointInfo& cp = out.emplace_back();
      cp.SetPoint(FPathList[size_t(*i)], nullptr, Pt);
      if (atStart)
        cp.setIsStartPt(true);
      else
        cp.setIsEndPt(true);
      if (shapeIds) shapeIds->push_back(*i);
    }
  }
  if (shapeIds && out.size() - first > 1) {
    // A shape listed twice has both places here (its ends are the same); both take its first.
    const size_t n = out.size() - first;
    int32_t* ids = shapeIds->data() + first;
    if (n <= 8) {
      for (size_t a = 1; a < n; ++a)
        for (size_t b = 0; b < a; ++b)
          if (out[first + a].Path() == out[first + b].Path()) {
            ids[a] = ids[b];
            break;
          }
    } else {
      std::vector<std::pair<const TSK_Path*, int32_t>> byShape;
      byShape.reserve(n);
      for (size_t a = 0; a < n; ++a) byShape.push_back({out[first + a].Path(), ids[a]});
      std::sort(byShape.begin(), byShape.end());
      for (size_t a = 0; a < n; ++a) {
        const auto it = std::lower_bound(byShape.begin(), byShape.end(),
                                         std::pair<const TSK_Path*, int32_t>{out[first + a].Path(), INT32_MIN});
        ids[a] = it->second;
      }
    }
  }

  // Pass 2: intersections standing at the point, unless it is an end of both their shapes.
  m_intersectionsAt.forEach(key, [&](TIntersection* rec) {
    auto atEnd = [&](const TSK_Path* s) { return s && (near(Pt, s->FStartPt) || near(Pt, s->FEndPt)); };
    if (atEnd(rec->FPath1) && atEnd(rec->FPath2)) return;
    TConnectionPointInfo cp;
    cp.SetPoint(rec->FPath1, rec, Pt);
    cp.SetPoint(rec->FPath2, rec, Pt);
    out.push_back(cp);
    if (shapeIds) shapeIds->push_back(-1);
  });

  // Pass 3: only when nothing else connects, any shape passing within 0.1 of the point.
  if (out.size() == first) {
    for (TSK_Path* s : FPathList) {
      if (!s) continue;
      TRectF box = s->getBoundary(false);
      if (Pt.x < box.Left - 2 * kOnPath || Pt.x > box.Right + 2 * kOnPath || Pt.y < box.Top - 2 * kOnPath ||
          Pt.y > box.Bottom + 2 * kOnPath)
        continue;
      int intervalIdx = 0;
      if (s->isOnPath(Pt, intervalIdx, kOnPath)) {
        TConnectionPointInfo cp;
        cp.SetPoint(s, Pt);
        out.push_back(cp);
        if (shapeIds) shapeIds->push_back(shapeIdOf(s));
      }
    }
  }
}

TJointInfo* TVertexNetwork::findJoint(const TSK_Path* APath, const TPointF& pt1, const TPointF& pt2) const
{
  // The first in creation order, as the search's own look-up finds it.
  for (size_t i = 0; i < FJoints.size(); ++i) {
    const TJointInfo& j = FJoints[i];
    if (j.hasPoint(APath, pt1) && j.hasPoint(APath, pt2)) return const_cast<TJointInfo*>(&j);
  }
  return nullptr;
}

bool TVertexNetwork::hasIntersectionGoal(const TSK_Path* APath, const TPointF& FromPt, const TPointF& /*ToPt*/,
                                         const TPointF& GoalPt) const
{
  buildIndexes();
  bool found = false;
  m_intersectionsOfShape.forEach(APath, [&](const TIntersection* rec) {
    found = found || (near(rec->FPoint, GoalPt) && !near(rec->FPoint, FromPt));
  });
  return found;
}

float TVertexNetwork::calcPathLen(TSK_Path* p, const TPointF& FromPt, const TPointF& ToPt, float& Len2FromPt,
                                  float& Len2ToPt) const
{
  if (isKind(*p, TShapeKind::Line)) {
    Len2FromPt = PointDistance(p->FStartPt, FromPt);
    Len2ToPt = PointDistance(p->FStartPt, ToPt);
    return PointDistance(FromPt, ToPt);
  }
  if ((near(FromPt, p->FStartPt) && near(ToPt, p->FEndPt)) || (near(FromPt, p->FEndPt) && near(ToPt, p->FStartPt)))
    return p->calcTotalLength();

  const OutlineWalk walk(*p);
  const auto from = walk.place(FromPt);
  const auto to = walk.place(ToPt);
  Len2FromPt = from ? *from : (to ? 0.0f : walk.total);
  Len2ToPt = to ? *to : 0.0f;
  if ((Len2FromPt == 0.0f && Len2ToPt == 0.0f) || Len2FromPt == Len2ToPt) return walk.total;
  const float r = std::fabs(Len2ToPt - Len2FromPt);
  if (walk.closed && walk.total > 0.0f && r > walk.total / 2.0f) return walk.total - r;
  return r;
}

void TVertexNetwork::addJointsAt(int32_t fromVertex, const TConnectionPointInfo& cp, TSK_Path* shape, int32_t shapeId,
                                 int end, const TPointF& targetPt, const TPointF& goalPt,
                                 std::vector<TPointF>& recurseTo, int& toEnd)
{
  TPointF target = targetPt;
  toEnd = end;
  // A drawing without crossings (the indexes are built by now) has no goal on one.
  if (!m_intersectionsOfShape.empty() && hasIntersectionGoal(shape, cp.Point(), target, goalPt)) {
    target = goalPt;
    toEnd = -1;
  }
  // findJoint over the shape's own joints, latest first: any match means the joint is there.
  int32_t* latest = nullptr;
  if (size_t(shapeId) < m_shapeEnds.size()) {
    latest = &m_shapeEnds[size_t(shapeId)].joints;
    m_shapeJointsSet = true;
  } else {
    const size_t extra = size_t(shapeId) - m_shapeEnds.size();
    if (extra >= m_shapeJointChains.size()) m_shapeJointChains.resize(extra + 1, -1);
    latest = &m_shapeJointChains[extra];
  }
  for (int32_t i = *latest; i >= 0; i = FJoints[size_t(i)].m_nextOfShape)
    if (FJoints[size_t(i)].hasPoint(shape, cp.Point()) && FJoints[size_t(i)].hasPoint(shape, target)) return;

  const ShapeEnds ends = endsOf(shapeId, *shape);
  const TConnectionPointInfo far = pointOn(shape, ends, target);
  float unusedFrom = 0, unusedTo = 0;
  // calcPathLen's answer for a line, without reading the shape.
  const float length =
      ends.line ? PointDistance(cp.Point(), target) : calcPathLen(shape, cp.Point(), target, unusedFrom, unusedTo);
  TJointInfo& joint = FJoints.emplace_back();
  joint.SetJoint(cp, far);
  joint.setLength(length);
  const int32_t index = int32_t(FJoints.size() - 1);
  TRouteVertex& from = m_vertices[size_t(fromVertex)];
  appendJoint(from.m_firstOut, from.m_lastOut, &TJointInfo::m_nextOut, index);
  // The joint starts at the vertex of this point: checkJoints need not look it up.
  joint.vertexAt(0) = fromVertex;
  joint.m_nextOfShape = *latest;
  *latest = index;
  recurseTo.push_back(target);
}

bool TVertexNetwork::dpConnectAddJoints(const TPointF& pt, const TPointF& goalPt)
{
  // Depth first over an explicit stack, in exactly the order of the recursive description: a
  // frame holds the connection points found when its vertex was entered and works through
  // their attempts one by one; an attempt that makes a joint enters the joint's far point
  // before the next attempt runs. The frames' points and attempts lie in two arrays used as
  // stacks, so entering a vertex allocates nothing once they have grown.
  struct Attempt {
    size_t cp;
    TSK_Path* shape;
    int32_t shapeId;
    int end; // the target is the shape's start (0) or end (1)
    TPointF target;
  };
  struct Frame {
    int32_t vertex;
    size_t cpsBegin;
    size_t attemptsBegin;
    size_t attemptsEnd;
    size_t next;
  };
  std::vector<TConnectionPointInfo> cps;
  std::vector<int32_t> cpShapeIds;
  std::vector<Attempt> attempts;
  std::vector<Frame> stack;
  // p is the end `end` of the shape with the id, or (end -1) no shape end.
  auto enter = [&](const TPointF& p, int32_t shapeId, int end) {
    const size_t cpsBegin = cps.size();
    const size_t attemptsBegin = attempts.size();
    cpShapeIds.resize(cpsBegin);
    int32_t vertex = -1;
    TPointF rounded;
    collectConnectionPoints(p, cps, &cpShapeIds, &vertex, &rounded);
    if (vertex < 0) vertex = addVertexAt(p, rounded, shapeId, end);
    for (size_t i = cpsBegin; i < cps.size(); ++i) {
      const TConnectionPointInfo& cp = cps[i];
      TSK_Path* s = cp.Path();
      const int32_t id = cpShapeIds[i];
      if (cp.IsStartPt()) {
        attempts.push_back({i, s, id, 1, endsOf(id, *s).end});
      } else if (cp.IsEndPt()) {
        attempts.push_back({i, s, id, 0, endsOf(id, *s).start});
      } else if (TIntersection* rec = cp.Intersection()) {
        for (TSK_Path* t : {rec->FPath1, rec->FPath2}) {
          if (!t) continue;
          const int32_t tId = shapeIdOf(t);
          const ShapeEnds ends = endsOf(tId, *t);
          attempts.push_back({i, t, tId, 0, ends.start});
          attempts.push_back({i, t, tId, 1, ends.end});
        }
      } else if (s) {
        // A point inside a shape: along it both ways, the farther end first (the start at equal
        // distances), so a goal on either side is reached the short way.
        const ShapeEnds ends = endsOf(id, *s);
        const bool towardsEnd = PointDistance(p, ends.end) > PointDistance(p, ends.start);
        attempts.push_back({i, s, id, towardsEnd ? 1 : 0, towardsEnd ? ends.end : ends.start});
        attempts.push_back({i, s, id, towardsEnd ? 0 : 1, towardsEnd ? ends.start : ends.end});
      }
    }
    // The search enters the attempts' far points soon: their cells of the shape-end index are
    // asked for now and arrive while the frame's first attempts run.
    for (size_t i = attemptsBegin; i < attempts.size(); ++i)
      if (std::isfinite(attempts[i].target.x) && std::isfinite(attempts[i].target.y))
        m_shapeEndCells.prefetch(PointKey{endCell(attempts[i].target.x), endCell(attempts[i].target.y)});
    stack.push_back({vertex, cpsBegin, attemptsBegin, attempts.size(), attemptsBegin});
  };

  enter(pt, -1, -1);
  std::vector<TPointF> recurseTo;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.attemptsEnd) {
      cps.resize(top.cpsBegin);
      attempts.resize(top.attemptsBegin);
      stack.pop_back();
      continue;
    }
    const Attempt a = attempts[top.next++];
    // The joint's from end is this frame's point; its vertex was made on entering the frame.
    recurseTo.clear();
    int toEnd = -1;
    addJointsAt(top.vertex, cps[a.cp], a.shape, a.shapeId, a.end, a.target, goalPt, recurseTo, toEnd);
    // A frame whose last attempt this was has nothing left to do after the far point: it goes
    // before the far point is entered, so a long chain of shapes keeps the stack short.
    if (top.next >= top.attemptsEnd) {
      cps.resize(top.cpsBegin);
      attempts.resize(top.attemptsBegin);
      stack.pop_back();
    }
    if (!recurseTo.empty()) {
      enter(recurseTo.front(), a.shapeId, toEnd);
      // The new joint ends at the vertex just entered, where it is listed now: in the order
      // joints are made, as checkJoints would list it.
      FJoints[FJoints.size() - 1].vertexAt(1) = stack.back().vertex;
      listArrival(int32_t(FJoints.size() - 1));
    }
  }
  return false;
}

void TVertexNetwork::appendJoint(int32_t& first, int32_t& last, int32_t TJointInfo::*next, int32_t index)
{
  if (last < 0)
    first = index;
  else
    FJoints[size_t(last)].*next = index;
  last = index;
}

void TVertexNetwork::listArrival(int32_t index)
{
  TJointInfo& joint = FJoints[size_t(index)];
  const int32_t at = joint.vertexAt(1);
  if (at >= 0 && at != joint.vertexAt(0)) {
    TRouteVertex& v = m_vertices[size_t(at)];
    appendJoint(v.m_firstIn, v.m_lastIn, &TJointInfo::m_nextIn, index);
  }
  joint.marks() |= TJointInfo::kVerticesKnown;
  // Joints are listed in the order they are made.
  m_listedJoints = size_t(index) + 1;
}

void TVertexNetwork::checkJoints()
{
  // The search lists each joint as it makes it; this lists any it has not. A joint is listed
  // at the vertex it was made from when it is made.
  for (size_t i = m_listedJoints; i < FJoints.size(); ++i) {
    TJointInfo& joint = FJoints[i];
    // A vertex found once stays the first at its point; a point without one may have got one.
    if (joint.vertexAt(1) < 0) joint.vertexAt(1) = indexOf(GetVertex(joint.Points(1)->Point()));
    listArrival(int32_t(i));
  }
}

template <class F> void TVertexNetwork::forEachJoint(const TRouteVertex& v, F&& f)
{
  for (int32_t i = v.m_firstOut; i >= 0;) {
    TJointInfo& j = FJoints[size_t(i)];
    i = j.m_nextOut;
    f(&j);
  }
  for (int32_t i = v.m_firstIn; i >= 0;) {
    TJointInfo& j = FJoints[size_t(i)];
    i = j.m_nextIn;
    f(&j);
  }
}

TRouteVertex* TVertexNetwork::farVertex(const TJointInfo& j, const TPointF& pt, TPointF& farPt) const
{
  const int k = samePoint(pt, j.FPoints[0].Point()) ? 1 : 0;
  farPt = j.FPoints[k].Point();
  if (!(j.marks() & TJointInfo::kVerticesKnown)) return GetVertex(farPt);
  const int32_t i = j.vertexAt(k);
  return i < 0 ? nullptr : const_cast<TRouteVertex*>(&m_vertices[size_t(i)]);
}

uint8_t TVertexNetwork::queueMark(const TRouteVertex* v, const TJointInfo& j) const
{
  // The queue pairs a joint with the vertex at one of its points (farVertex), and every joint
  // knows its vertices before the queue is filled; a vertex at both points is the first's.
  const int32_t i = indexOf(v);
  if (j.vertexAt(0) == i) return TJointInfo::kQueuedTowards0;
  if (j.vertexAt(1) == i) return TJointInfo::kQueuedTowards0 << 1;
  return 0;
}

bool TVertexNetwork::isQueued(TRouteVertex* v, TJointInfo* j) const
{
  return (j->marks() & queueMark(v, *j)) != 0;
}

void TVertexNetwork::setQueued(TRouteVertex* v, TJointInfo* j, bool queued)
{
  const uint8_t mark = queueMark(v, *j);
  if (queued)
    j->marks() |= mark;
  else
    j->marks() &= uint8_t(~mark);
}

void TVertexNetwork::addToQueue(TRouteVertex* AVertex, TJointInfo* excludeJoint, const TPointF& excludePoint)
{
  forEachJoint(*AVertex, [&](TJointInfo* J) {
    if (J == excludeJoint) return;
    TPointF farPt;
    TRouteVertex* V = farVertex(*J, AVertex->Point(), farPt);
    if (samePoint(farPt, excludePoint)) return;
    if (excludeJoint && J->hasPoint(J->Path(), excludeJoint->Points(0)->Point()) &&
        J->hasPoint(J->Path(), excludeJoint->Points(1)->Point()))
      return;
    if (isQueued(V, J)) return;
    FVertexQueue.push_back({V, J});
    setQueued(V, J, true);
  });
}

void TVertexNetwork::dpProcessQueue(const TPointF& excludePoint)
{
  while (m_queueHead < FVertexQueue.size()) {
    const TRouteQueuePair pair = FVertexQueue[m_queueHead++];
    if (m_queueHead == FVertexQueue.size()) {
      FVertexQueue.clear();
      m_queueHead = 0;
    } else if (m_queueHead >= 1024 && 2 * m_queueHead >= FVertexQueue.size()) {
      // Most of the array has been taken out: the rest moves to its start.
      FVertexQueue.erase(FVertexQueue.begin(), FVertexQueue.begin() + ptrdiff_t(m_queueHead));
      m_queueHead = 0;
    }
    setQueued(pair.Vertex, pair.Joint, false);
    TRouteVertex* A = pair.Vertex;
    TJointInfo* J = pair.Joint;
    if (!A) continue; // a far point without a vertex cannot be reached
    TPointF farPt;
    TRouteVertex* F = farVertex(*J, A->Point(), farPt);
    if (!F) continue;
    // The distances by way of the joint, rounded only where one is kept.
    const float toA = F->MinDist() + J->Length();
    const float toF = A->MinDist() + J->Length();
    if (A->MinDist() == 0.0f) {
      A->setMinDist(toA);
      A->setMinDistJoint(J);
      A->setMinDistFromVertex(F);
      addToQueue(A, J, excludePoint);
    } else if (roundedLess(toA, A->MinDist())) {
      A->setMinDist(round2(toA));
      A->setMinDistJoint(J);
      A->setMinDistFromVertex(F);
      addToQueue(A, J, excludePoint);
    } else if (roundedLess(toF, F->MinDist())) {
      F->setMinDist(round2(toF));
      F->setMinDistJoint(J);
      F->setMinDistFromVertex(A);
      addToQueue(F, J, excludePoint);
    }
  }
}

bool TVertexNetwork::dpConnect(const TPointF& rp1, const TPointF& rp2)
{
  if (samePoint(rp1, rp2)) return false;
  dpConnectAddJoints(rp1, rp2);
  checkJoints();
  TRouteVertex* goal = GetVertex(rp2);
  if (!goal) return false;
  FEndVertex = goal;
  FStartVertex = GetVertex(rp1);
  addToQueue(FStartVertex, nullptr, rp1);
  dpProcessQueue(rp1);
  return true;
}

std::vector<TSK_Path*> TVertexNetwork::getActualPathList(const TRouteVertex* vtx) const
{
  std::vector<TSK_Path*> out;
  // A route never revisits a vertex; the bound guards against a broken chain.
  for (size_t guard = 0; vtx && vtx->MinDistJoint() && guard <= m_vertices.size(); ++guard) {
    out.push_back(vtx->MinDistJoint()->Path());
    vtx = vtx->MinDistFromVertex();
  }
  return out;
}

bool TVertexNetwork::getPointOfSpecifiedDistance(const TRouteVertex* AVertex, float& distance, TPointF& point) const
{
  // Walks back from AVertex: whole joints are skipped while the distance exceeds the vertex's
  // MinDist, then the point lies on the piece of that vertex's joint, measured from the
  // vertex's own end of the piece.
  for (size_t guard = 0; AVertex && distance > AVertex->MinDist() && guard <= m_vertices.size(); ++guard) {
    distance -= AVertex->MinDist();
    AVertex = AVertex->MinDistFromVertex();
  }
  if (!AVertex || !AVertex->MinDistJoint()) return false;
  const auto piece = AVertex->MinDistJoint()->getActualPath();
  const OutlineWalk walk(*piece);
  std::vector<Segment> segments = walk.segments;
  // Measure from the end of the piece that stands at the vertex.
  if (!segments.empty() &&
      PointDistance(segments.back().b, AVertex->Point()) < PointDistance(segments.front().a, AVertex->Point())) {
    std::reverse(segments.begin(), segments.end());
    for (auto& s : segments) std::swap(s.a, s.b);
  }
  for (const auto& s : segments) {
    if (std::fabs(distance - s.length) <= kEndHit) {
      point = s.b;
      distance -= s.length;
      return true;
    }
    if (distance < s.length) {
      point = lerp(s.a, s.b, distance / s.length);
      return true;
    }
    distance -= s.length;
  }
  return false;
}
