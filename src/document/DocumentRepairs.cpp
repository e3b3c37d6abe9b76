#include "document/DocumentRepairs.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/FlatSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace skivora {

std::vector<std::unique_ptr<TSK_Path>> ArcToBezierSegments(TPointF C, TPointF A, TPointF B, float startAngle,
                                                           float sweep, const ShapePen& pen)
{
  std::vector<std::unique_ptr<TSK_Path>> out;
  if (sweep == 0.0f) return out;
  constexpr float kTwoPi = float(2.0 * std::numbers::pi);
  constexpr float kHalfPi = float(std::numbers::pi / 2.0);

  TPointF a = A - C;
  TPointF b = B - C;
  if (startAngle != 0.0f) {
    const float c = std::cos(startAngle), s = std::sin(startAngle);
    const TPointF a2 = a * c + b * s;
    const TPointF b2 = b * c - a * s;
    a = a2;
    b = b2;
  }
  if (sweep < 0.0f) {
    b = b * -1.0f;
    sweep = -sweep;
  }
  if (sweep > kTwoPi) sweep = kTwoPi;

  int n = 1;
  float theta = sweep;
  if (sweep > kHalfPi) {
    n = std::fabs(sweep - kTwoPi) <= 0.001f ? 4 : int(std::ceil(sweep / kHalfPi));
    theta = sweep / float(n);
  }
  const float k = 4.0f / 3.0f * std::tan(theta / 4.0f);
  const float ct = std::cos(theta), st = std::sin(theta);
  TPointF p = C + a;
  TPointF q = p - b * k;
  for (int i = 0; i < n; ++i) {
    const TPointF p0 = p;
    const TPointF cp1 = p0 + (p0 - q);
    const TPointF a2 = a * ct + b * st;
    const TPointF b2 = b * ct - a * st;
    a = a2;
    b = b2;
    p = C + a;
    q = p - b * k;
    auto shape = std::make_unique<TSK_Path>(pen.paletteIndex, pen.color, pen.thickness, pen.dash, 0);
    shape->drawBezierPath(p0, cp1, q, p);
    out.push_back(std::move(shape));
  }
  return out;
}

void RoundLineEnds(TSK_Path& shape)
{
  if (!isKind(shape, TShapeKind::Line)) return;
  const TPointF st = RoundPointTo4Decimals(shape.FStartPt);
  const TPointF ep = RoundPointTo4Decimals(shape.FEndPt);
  // Every undo snapshot rounds every LINE: one whose outline already is its rounded ends keeps
  // its cached bounds.
  const TPathData& outline = shape.Data();
  const bool current = st == shape.FStartPt && ep == shape.FEndPt && outline.Count() == 2 &&
                       outline.Points(0) == TPathPoint{TPathPointKind::MoveTo, st} &&
                       outline.Points(1) == TPathPoint{TPathPointKind::LineTo, ep};
  if (!current) shape.drawLinePath(st, ep);
  shape.FCenter = RoundPointTo4Decimals((st + ep) / 2.0f);
}

void RepairStitchLinks(const TShapeList& document)
{
  // One walk over the document finds the holes; the repairs then walk the holes alone.
  std::vector<TSK_Path*> inOrder;
  std::unordered_map<int32_t, TSK_Path*> holes;
  for (TSK_Path* s : document) {
    if (!isKind(*s, TShapeKind::StitchHole)) continue;
    inOrder.push_back(s);
    holes[s->ID()] = s; // the later of two holes with one id wins
  }
  for (TSK_Path* s : inOrder) {
    if (s->FPrevStitchID >= 0 && !holes.count(s->FPrevStitchID)) s->FPrevStitchID = -1;
    if (s->FNextStitchID >= 0 && !holes.count(s->FNextStitchID)) s->FNextStitchID = -1;
  }
  for (TSK_Path* s : inOrder) {
    if (s->FPrevStitchID < 0) continue;
    TSK_Path* prev = holes.at(s->FPrevStitchID);
    if (prev->FNextStitchID < 0) prev->FNextStitchID = s->ID();
  }
}

int ResyncBezierPaths(const TShapeList& document, const std::function<void(TSK_Path&)>& renewIntersections)
{
  constexpr float kEndTolerance = 0.01f;
  int rebuilt = 0;
  for (TSK_Path* s : document) {
    if (!isKind(*s, TShapeKind::Bezier) || s->Data().IsEmpty()) continue;
    const auto& pts = s->Data().points();
    if (PointDistance(s->FStartPt, pts.front().Point) <= kEndTolerance &&
        PointDistance(s->FEndPt, pts.back().Point) <= kEndTolerance)
      continue;
    s->drawBezierPath(s->FStartPt, s->FBezierCp1, s->FBezierCp2, s->FEndPt);
    if (renewIntersections) renewIntersections(*s);
    ++rebuilt;
  }
  return rebuilt;
}

namespace {

// Where TSK_Path::isIdentical compares two shapes, its tests are of two sorts: exact ones
// (kind, layer, rounded ends, sizes, outline text) and at most one tolerant point per kind
// (sameValueF, which allows some 10 to 21 steps between neighbouring floats). So every shape
// gets a key of its exact part and, where a point is compared tolerantly, a cell of that point
// 64 float steps wide: identical shapes share the key and lie in the same or a neighbouring
// cell. Shapes that merely share an end or a centre (a fan of lines, concentric circles) land
// apart, so each shape is compared with its near-copies alone.
constexpr int kFloatStepsPerCell = 6; // 2^6 steps

// The float's place among all floats, 0 and -0 alike: neighbouring floats are one step apart.
int64_t floatOrdinal(float value)
{
  int32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits >= 0 ? int64_t(bits) : -int64_t(bits & 0x7FFFFFFF);
}

int64_t cellOf(float value)
{
  return floatOrdinal(value) >> kFloatStepsPerCell;
}

class IdentityKey {
public:
  void reset(const TSK_Path& s, bool byLayer)
  {
    m_key.assign(s.TypeText());
    m_key.push_back('\0');
    append(int32_t(s.FShapeType));
    if (byLayer) append(s.FLayerID);
    m_tolerant.reset();
    m_exactHash.reset();
  }
  // -0 and 0 are equal wherever numbers are compared exactly.
  void exact(float value) { append(value + 0.0f); }
  void exact(const TPointF& p)
  {
    exact(p.x);
    exact(p.y);
  }
  void exact(const std::string& text) { m_key += text; }
  void tolerant(const TPointF& p) { m_tolerant = p; }

  // A hash of the exact part and of the tolerant point's cell moved by (dx, dy) cells. The exact
  // part (an outline's whole text for some kinds) is hashed once for all the cells asked.
  uint64_t inCell(int dx, int dy) const
  {
    if (!m_exactHash) m_exactHash = std::hash<std::string_view>{}(m_key);
    uint64_t h = *m_exactHash;
    if (m_tolerant) {
      h = mix(h, uint64_t(cellOf(m_tolerant->x) + dx));
      h = mix(h, uint64_t(cellOf(m_tolerant->y) + dy));
    }
    return h;
  }
  bool hasTolerantPoint() const { return m_tolerant.has_value(); }

private:
  std::string m_key;
  std::optional<TPointF> m_tolerant;
  mutable std::optional<uint64_t> m_exactHash;

  template <class T> void append(const T& value) { m_key.append(reinterpret_cast<const char*>(&value), sizeof value); }
  static uint64_t mix(uint64_t h, uint64_t v)
  {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
  }
};

TPointF roundedPoint(const TPointF& p)
{
  return {RoundTo2Decimals(p.x), RoundTo2Decimals(p.y)};
}

// The two rounded ends, the lesser first: the same either way round.
void exactEnds(const TSK_Path& s, IdentityKey& key)
{
  TPointF a = roundedPoint(s.FStartPt), b = roundedPoint(s.FEndPt);
  if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
  key.exact(a);
  key.exact(b);
}

// False for the kinds isIdentical never finds alike.
bool identityKeyOf(const TSK_Path& s, bool byLayer, IdentityKey& key)
{
  key.reset(s, byLayer);
  switch (s.Kind()) {
  case TShapeKind::Line:
    exactEnds(s, key);
    return true;
  case TShapeKind::Arc: // radii are compared with a tolerance of their own, so they stay out
    exactEnds(s, key);
    key.exact(roundedPoint(s.FCenter));
    return true;
  case TShapeKind::Bezier:
    exactEnds(s, key);
    key.tolerant(s.FBezierCp1);
    return true;
  case TShapeKind::Dot:
    key.tolerant(s.FCenter);
    return true;
  case TShapeKind::Ellipse:
    key.exact(s.FWidth);
    key.exact(s.FHeight);
    key.exact(s.FRotation);
    key.tolerant(s.FCenter);
    return true;
  case TShapeKind::StitchHole:
    key.tolerant(s.FStartPt);
    return true;
  case TShapeKind::Text:
  case TShapeKind::Other:
    key.exact(s.Data().Data());
    return true;
  default:
    return false;
  }
}

// Later shapes identical to an earlier one. byLayer: only shapes of one layer are compared, and
// a mandala member stands for its mandala.
DuplicateShapes findIdentical(const std::vector<TSK_Path*>& document, bool byLayer)
{
  DuplicateShapes out;
  std::unordered_set<int32_t> listedMandalas;
  auto list = [&](TSK_Path* s) {
    if (byLayer && s->FMandalaID > 0) {
      if (listedMandalas.insert(s->FMandalaID).second) out.mandalaIds.push_back(s->FMandalaID);
    } else {
      out.shapes.push_back(s); // each shape is met once
    }
  };

  // The shapes of each hash, newest first, chained through `earlierInCell`: a new copy of a pile
  // is answered by the copy before it. Unequal keys that share a hash only cost comparisons.
  std::unordered_map<uint64_t, int32_t> newestInCell;
  newestInCell.reserve(document.size());
  std::vector<int32_t> earlierInCell(document.size(), -1);
  IdentityKey key;
  for (int32_t k = 0; k < int32_t(document.size()); ++k) {
    TSK_Path* s = document[size_t(k)];
    if (!identityKeyOf(*s, byLayer, key)) continue;
    const auto isCopyIn = [&](uint64_t cell) {
      const auto found = newestInCell.find(cell);
      for (int32_t j = found == newestInCell.end() ? -1 : found->second; j >= 0; j = earlierInCell[size_t(j)]) {
        const TSK_Path* e = document[size_t(j)];
        if ((!byLayer || e->FLayerID == s->FLayerID) && e->isIdentical(*s)) return true;
      }
      return false;
    };
    const int reach = key.hasTolerantPoint() ? 1 : 0;
    bool copy = false;
    for (int dx = -reach; dx <= reach && !copy; ++dx)
      for (int dy = -reach; dy <= reach && !copy; ++dy) copy = isCopyIn(key.inCell(dx, dy));
    if (copy) list(s);
    const auto [newest, isFirst] = newestInCell.try_emplace(key.inCell(0, 0), k);
    if (!isFirst) earlierInCell[size_t(k)] = std::exchange(newest->second, k);
  }
  return out;
}

} // namespace

DuplicateShapes FindDuplicateShapes(const TShapeList& document)
{
  return findIdentical(document.items(), true);
}

std::vector<TSK_Path*> FindIdenticalShapes(const std::vector<TSK_Path*>& shapes)
{
  return findIdentical(shapes, false).shapes;
}

std::vector<TSK_Path*> DuplicateShapes::shapesIn(const TShapeList& document) const
{
  if (count() == 0) return {};
  const std::unordered_set<int32_t> mandalas(mandalaIds.begin(), mandalaIds.end());
  const auto inListedMandala = [&mandalas](const TSK_Path* s) {
    return s->FMandalaID > 0 && !mandalas.empty() && mandalas.count(s->FMandalaID);
  };
  std::vector<TSK_Path*> doomed;
  doomed.reserve(shapes.size());
  // The listed shapes come in document order while the document is as it was searched: then one
  // walk beside the list finds them, without a table of every listed shape.
  size_t next = 0;
  for (TSK_Path* s : document) {
    if (next < shapes.size() && shapes[next] == s) {
      ++next;
      doomed.push_back(s);
    } else if (inListedMandala(s)) {
      doomed.push_back(s);
    }
  }
  if (next == shapes.size()) return doomed;
  // The document has changed since: ask a table.
  const PointerSet<const TSK_Path> listed(shapes);
  doomed.clear();
  for (TSK_Path* s : document)
    if (listed.contains(s) || inListedMandala(s)) doomed.push_back(s);
  return doomed;
}

void DeleteDuplicateShapes(TShapeList& document, const DuplicateShapes& duplicates)
{
  document.removeShapes(duplicates.shapesIn(document));
}

} // namespace skivora
