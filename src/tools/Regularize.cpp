#include "tools/Regularize.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "geometry/FlatBoxIndex.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeBoxIndex.h"
#include "geometry/ShapeEndEdits.h"
#include "geometry/ShapeList.h"
#include "tools/DrawingLint.h"
#include "tools/EditContext.h"
#include "tools/LintTarget.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace skivora {

namespace {

constexpr float kNearEnds = 0.2f;
constexpr int kMaxPasses = 50;

bool isLine(const TSK_Path& s)
{
  return isKind(s, TShapeKind::Line);
}

// Disjoint sets over slot indices. Members are listed in slot order whatever the order of the
// joins, so the values worked out per set do not depend on it.
class DisjointSets {
public:
  explicit DisjointSets(size_t n) : m_parent(n) { std::iota(m_parent.begin(), m_parent.end(), size_t(0)); }
  size_t root(size_t i)
  {
    while (m_parent[i] != i) {
      m_parent[i] = m_parent[m_parent[i]];
      i = m_parent[i];
    }
    return i;
  }
  void join(size_t i, size_t j)
  {
    const size_t ri = root(i);
    const size_t rj = root(j);
    if (ri != rj) m_parent[ri] = rj;
  }

private:
  std::vector<size_t> m_parent;
};

struct Slot {
  TSK_Path* shape;
  TPointF p;
  bool anchor; // arc ends: the arc keeps its own curve, so its ends decide where a set lies
};

// Whether p lies beside the inside of an (almost) axis-aligned line L, and which axis L is on.
bool sharedAxisOf(TPointF p, const TSK_Path& line, bool& horizontal)
{
  const float angle = LineAngleDeg(line);
  if (FoldAngleTo45(angle) > 0.5f) return false;
  horizontal = std::fabs(FoldAngleToHalfTurn(angle)) <= 45.0f;
  const double dx = double(line.FEndPt.x) - line.FStartPt.x;
  const double dy = double(line.FEndPt.y) - line.FStartPt.y;
  const double q = dx * dx + dy * dy;
  if (q <= 0) return false;
  const double t = ((double(p.x) - line.FStartPt.x) * dx + (double(p.y) - line.FStartPt.y) * dy) / q;
  if (!(t > 0.001 && t < 0.999)) return false;
  const TPointF c{float(line.FStartPt.x + t * dx), float(line.FStartPt.y + t * dy)};
  return PointDistance(p, c) <= kNearEnds && !IsClosePoint(c, line.FStartPt) && !IsClosePoint(c, line.FEndPt);
}

// Every slot of a set takes the set's value: the mean of its anchored members when it has any,
// else the cluster value of all.
std::vector<float> commonCoordinates(const std::vector<Slot>& slots, DisjointSets& sets, bool xAxis)
{
  std::unordered_map<size_t, std::vector<float>> members;
  std::unordered_map<size_t, std::pair<double, int>> anchored;
  for (size_t i = 0; i < slots.size(); ++i) {
    const float v = xAxis ? slots[i].p.x : slots[i].p.y;
    const size_t r = sets.root(i);
    members[r].push_back(v);
    if (slots[i].anchor) {
      anchored[r].first += v;
      ++anchored[r].second;
    }
  }
  std::unordered_map<size_t, float> value;
  for (auto& [r, list] : members) {
    const auto a = anchored.find(r);
    value[r] = a != anchored.end() && a->second.second > 0 ? float(a->second.first / a->second.second)
                                                           : (list.size() == 1 ? list[0] : ClusterCommonValue(list));
  }
  std::vector<float> out(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) out[i] = value[sets.root(i)];
  return out;
}

// One alignment pass; decisions come from the positions at its start. Returns the shapes edited.
int alignEndPoints(const EditContext& ctx)
{
  const TShapeList& document = ctx.document();
  std::vector<Slot> slots;
  for (TSK_Path* s : document) {
    if (!IsLintTarget(document, s) || !IsLineArcOrBezier(*s)) continue;
    const bool arc = isKind(*s, TShapeKind::Arc);
    slots.push_back({s, s->FStartPt, arc});
    slots.push_back({s, s->FEndPt, arc});
  }
  if (slots.empty()) return 0;
  DisjointSets xs(slots.size());
  DisjointSets ys(slots.size());

  // Near ends of different shapes, found through a grid of the end points.
  std::vector<TPointF> points;
  points.reserve(slots.size());
  for (const Slot& slot : slots) points.push_back(slot.p);
  for (const auto& [a, b] : PointPairsWithin(points, kNearEnds)) {
    const Slot& sa = slots[size_t(a)];
    const Slot& sb = slots[size_t(b)];
    if (sa.shape == sb.shape || PointDistance(sa.p, sb.p) > kNearEnds) continue;
    xs.join(size_t(a), size_t(b));
    ys.join(size_t(a), size_t(b));
  }
  // Lines on an axis (or almost) keep both ends on one coordinate.
  ShapeBoxIndex axisLines;
  for (size_t i = 0; i < slots.size(); i += 2) {
    TSK_Path& s = *slots[i].shape;
    if (!isLine(s)) continue;
    const float angle = LineAngleDeg(s);
    if (FoldAngleTo45(angle) > 0.5f) continue;
    (std::fabs(FoldAngleToHalfTurn(angle)) <= 45.0f ? ys : xs).join(i, i + 1);
    axisLines.insert(int(i), {std::min(s.FStartPt.x, s.FEndPt.x), std::min(s.FStartPt.y, s.FEndPt.y),
                              std::max(s.FStartPt.x, s.FEndPt.x), std::max(s.FStartPt.y, s.FEndPt.y)});
  }
  // Ends beside the inside of such a line take its coordinate.
  for (size_t i = 0; i < slots.size(); ++i) {
    const TPointF p = slots[i].p;
    for (int j : axisLines.query({p.x, p.y, p.x, p.y}, kNearEnds + 1e-3f)) {
      const TSK_Path& line = *slots[size_t(j)].shape;
      bool horizontal = false;
      if (&line == slots[i].shape || !sharedAxisOf(p, line, horizontal)) continue;
      slots[i].anchor = false;
      (horizontal ? ys : xs).join(i, size_t(j));
    }
  }
  const std::vector<float> newX = commonCoordinates(slots, xs, true);
  const std::vector<float> newY = commonCoordinates(slots, ys, false);

  int count = 0;
  std::vector<TSK_Path*> touched;
  for (size_t i = 0; i < slots.size(); i += 2) {
    TSK_Path& s = *slots[i].shape;
    const TPointF st{newX[i], newY[i]};
    const TPointF ep{newX[i + 1], newY[i + 1]};
    const bool moved = PointDistance(st, s.FStartPt) > 0.001f || PointDistance(ep, s.FEndPt) > 0.001f;
    if (IsVeryClosePoint(st, ep)) continue; // never collapse a shape to a point
    if (isLine(s)) {
      if (!moved && !IsAlmostAxisAligned(LineAngleDeg(s))) continue;
      ctx.RemoveIntersectionsOf(&s);
      touched.push_back(&s);
      s.drawLinePath(st, ep);
      count += moved;
    } else if (moved) {
      ctx.RemoveIntersectionsOf(&s);
      touched.push_back(&s);
      if (isKind(s, TShapeKind::Arc)) {
        count += MoveArcEnd(s, st, ep);
      } else {
        s.drawBezierPath(st, s.FBezierCp1 + (st - s.FStartPt), s.FBezierCp2 + (ep - s.FEndPt), ep);
        ++count;
      }
    }
  }
  for (TSK_Path* s : touched) ctx.UpdateIntersectionsOf(s);
  return count;
}

bool isEndJoined(const TShapeList& document, const TSK_Path& shape, TPointF p)
{
  for (TSK_Path* other : document) {
    if (other == &shape || !IsLintTarget(document, other)) continue;
    if (PointDistance(other->FStartPt, p) <= kNearEnds || PointDistance(other->FEndPt, p) <= kNearEnds) return true;
  }
  return false;
}

// Loose ends beside arcs move onto them; returns the ends moved.
int snapTGapEnds(const EditContext& ctx)
{
  const TShapeList& document = ctx.document();
  TGapArcFinder arcs(document);
  if (arcs.empty()) return 0;
  int count = 0;
  for (TSK_Path* s : std::vector<TSK_Path*>(document.begin(), document.end())) {
    if (!IsLineArcOrBezier(*s) || !IsLintTarget(document, s)) continue;
    if (isLine(*s) && IsAlmostAxisAligned(LineAngleDeg(*s))) continue;
    for (const bool atStart : {true, false}) {
      const TPointF p = atStart ? s->FStartPt : s->FEndPt;
      TPointF c;
      // The arc search comes first only because it is the rarer hit; both tests must pass.
      if (!arcs.find(p, *s, c) || isEndJoined(document, *s, p)) continue;
      ctx.RemoveIntersectionsOf(s);
      count += MoveShapeEnd(*s, atStart, c);
      ctx.UpdateIntersectionsOf(s);
      if (isKind(*s, TShapeKind::Arc)) arcs.moved(*s);
    }
  }
  return count;
}

} // namespace

float ClusterCommonValue(std::vector<float> values)
{
  if (values.empty()) return 0.0f;
  std::sort(values.begin(), values.end());
  std::vector<std::pair<size_t, size_t>> runs; // first index, length
  runs.push_back({0, 1});
  for (size_t i = 1; i < values.size(); ++i) {
    if (double(values[i]) - values[i - 1] <= 0.02 + 1e-6) {
      ++runs.back().second;
    } else {
      runs.push_back({i, 1});
    }
  }
  size_t longest = 0;
  for (const auto& r : runs) longest = std::max(longest, r.second);
  double sum = 0;
  size_t n = 0;
  for (const auto& [first, length] : runs) {
    if (length != longest) continue;
    for (size_t i = first; i < first + length; ++i) sum += values[i];
    n += length;
  }
  return float(sum / double(n));
}

int ResyncBezierPaths(const EditContext& ctx)
{
  int count = 0;
  for (TSK_Path* s : ctx.document()) {
    if (!isKind(*s, TShapeKind::Bezier) || s->Data().IsEmpty()) continue;
    const TPathData& d = s->Data();
    if (PointDistance(s->FStartPt, d.Points(0).Point) <= 0.01f &&
        PointDistance(s->FEndPt, d.Points(d.Count() - 1).Point) <= 0.01f)
      continue;
    ctx.RemoveIntersectionsOf(s);
    s->drawBezierPath(s->FStartPt, s->FBezierCp1, s->FBezierCp2, s->FEndPt);
    ctx.UpdateIntersectionsOf(s);
    ++count;
  }
  return count;
}

RegularizeResult RegularizeDrawing(const EditContext& ctx)
{
  RegularizeResult result;
  result.edits = ResyncBezierPaths(ctx);
  int last = 0;
  do {
    last = alignEndPoints(ctx) + snapTGapEnds(ctx);
    result.edits += last;
    ++result.iterations;
  } while (last != 0 && result.iterations < kMaxPasses);
  result.converged = last == 0;
  const SettingsState& settings = ctx.state.settings;
  if (result.edits == 0) {
    result.message = settings.translate("regularizeNone");
    return result;
  }
  ctx.services.RefreshCanvas();
  TakeUndoSnapshot(ctx);
  ctx.services.RefreshCanvas();
  result.message = result.converged ? settings.translateFormatted("regularizeDone", {result.edits, result.iterations})
                                    : settings.translateFormatted("regularizeNotConverged", {result.edits});
  return result;
}

} // namespace skivora
