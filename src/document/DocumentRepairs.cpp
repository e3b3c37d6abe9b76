#include "document/DocumentRepairs.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeBoxIndex.h"
#include "geometry/ShapeList.h"
#include "platform/FlatSet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <unordered_map>
#include <unordered_set>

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

// A point that two identical shapes share: equal after rounding for the kinds compared by their
// rounded ends (either way round), nearly equal for the others.
TPointF anchorOf(const TSK_Path& s)
{
  if (IsLineArcOrBezier(s)) {
    const TPointF a(RoundTo2Decimals(s.FStartPt.x), RoundTo2Decimals(s.FStartPt.y));
    const TPointF b(RoundTo2Decimals(s.FEndPt.x), RoundTo2Decimals(s.FEndPt.y));
    return (a.x < b.x || (a.x == b.x && a.y < b.y)) ? a : b;
  }
  if (isKind(s, TShapeKind::StitchHole)) return s.FStartPt;
  return s.FCenter;
}

bool comparedByOutline(const TSK_Path& s)
{
  return isKind(s, TShapeKind::Text) || isKind(s, TShapeKind::Other);
}

bool comparedByPoints(const TSK_Path& s)
{
  return IsLineArcOrBezier(s) || isKind(s, TShapeKind::Dot) || isKind(s, TShapeKind::Ellipse) ||
         isKind(s, TShapeKind::StitchHole);
}

// Everything TSK_Path::isIdentical reads of a shape, bit for bit (with the layer when layers are
// compared): two shapes of one key compare alike with every other shape. Written into `key`, whose
// room serves shape after shape.
void exactGeometryKey(const TSK_Path& s, bool byLayer, std::string& key)
{
  key.assign(s.TypeText());
  key.push_back('\0');
  const auto append = [&key](const auto& value) {
    const char* bytes = reinterpret_cast<const char*>(&value);
    key.append(bytes, sizeof value);
  };
  if (byLayer) append(s.FLayerID);
  for (const TPointF& p : {s.FStartPt, s.FEndPt, s.FCenter, s.FBezierCp1, s.FBezierCp2}) {
    append(p.x);
    append(p.y);
  }
  append(s.FWidth);
  append(s.FHeight);
  append(s.FRotation);
  if (comparedByOutline(s)) key += s.Data().Data();
}

} // namespace

namespace {

// Later shapes identical to an earlier one. Every pair j < k would do; only shapes sharing an
// anchor point (or an outline text) can be identical, so each shape is compared with those
// earlier shapes alone. byLayer: only shapes of one layer are compared, and a mandala member
// stands for its mandala.
DuplicateShapes findIdentical(const std::vector<TSK_Path*>& document, bool byLayer)
{
  DuplicateShapes out;
  std::unordered_set<int32_t> listedMandalas;
  ShapeBoxIndex anchors(1.0f);
  std::vector<int32_t> anchorShape; // document index by anchor index
  std::unordered_map<std::string, std::vector<int32_t>> byOutline;

  auto list = [&](TSK_Path* s) {
    if (byLayer && s->FMandalaID > 0) {
      if (listedMandalas.insert(s->FMandalaID).second) out.mandalaIds.push_back(s->FMandalaID);
    } else {
      out.shapes.push_back(s); // each shape is met once
    }
  };

  // The first shape of each exact geometry. A later shape of the same key is a duplicate when it
  // is identical to that one, and then needs no place in the index: the first one answers for
  // it. A pile of copies so costs one lookup each.
  std::unordered_map<std::string, int32_t> firstOfKey;
  std::string key;

  for (int32_t k = 0; k < int32_t(document.size()); ++k) {
    TSK_Path* s = document[size_t(k)];
    auto isDuplicateOf = [&](int32_t j) {
      const TSK_Path* e = document[size_t(j)];
      return (!byLayer || e->FLayerID == s->FLayerID) && e->isIdentical(*s);
    };
    if (comparedByPoints(*s) || comparedByOutline(*s)) {
      exactGeometryKey(*s, byLayer, key);
      const auto [first, isNew] = firstOfKey.try_emplace(key, k);
      if (!isNew && isDuplicateOf(first->second)) {
        list(s);
        continue;
      }
    }
    if (comparedByPoints(*s)) {
      const TPointF p = anchorOf(*s);
      const float margin = 0.001f + 2.5e-6f * std::max(std::fabs(p.x), std::fabs(p.y));
      for (int i : anchors.query(TRectF(p, p), margin)) {
        if (isDuplicateOf(anchorShape[size_t(i)])) {
          list(s);
          break;
        }
      }
      anchors.insert(int(anchorShape.size()), TRectF(p, p));
      anchorShape.push_back(k);
    } else if (comparedByOutline(*s)) {
      auto& earlier = byOutline[s->Data().Data()];
      for (int32_t j : earlier) {
        if (isDuplicateOf(j)) {
          list(s);
          break;
        }
      }
      earlier.push_back(k);
    }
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
