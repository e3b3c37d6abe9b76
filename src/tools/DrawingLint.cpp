#include "tools/DrawingLint.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/FlatBoxIndex.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeBoxIndex.h"
#include "geometry/ShapeEndEdits.h"
#include "geometry/ShapeList.h"
#include "tools/EditContext.h"
#include "tools/LintTarget.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace skivora {

namespace {

constexpr float kNear = 0.2f;
// Grid cells of the T-junction search, in millimetres: most outlines' boxes cover a few of them.
constexpr float kTGapCell = 16.0f;

// The finest cells of a search over boxes with these longer sides: about the middle one, so that
// a fine drawing's tiny outlines do not crowd thousands into a cell sized for a drawn pattern,
// and never finer than `finest` (or coarser than `coarsest`). An empty list gives `otherwise`.
float cellForSides(std::vector<float>& sides, float finest, float coarsest, float otherwise)
{
  if (sides.empty()) return otherwise;
  const auto middle = sides.begin() + std::ptrdiff_t(sides.size() / 2);
  std::nth_element(sides.begin(), middle, sides.end());
  return std::clamp(*middle, finest, coarsest);
}
// The cells of the T-junction search: a query reaches 0.2 mm each way, so finer cells would
// only add cells to look up.
constexpr float kFinestTGapCell = 0.25f;
constexpr float kCoarsestTGapCell = 1000.0f;

float longerSide(const TRectF& box)
{
  const float side = std::max(box.Right - box.Left, box.Bottom - box.Top);
  return std::isfinite(side) ? side : 0.0f;
}

bool isLine(const TSK_Path& s)
{
  return isKind(s, TShapeKind::Line);
}
bool isArc(const TSK_Path& s)
{
  return isKind(s, TShapeKind::Arc);
}

bool nearEnd(const TSK_Path& s, TPointF p)
{
  return IsClosePoint(p, s.FStartPt) || IsClosePoint(p, s.FEndPt);
}

TPointF midpoint(TPointF a, TPointF b)
{
  return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
}

float arcRadius(const TSK_Path& arc)
{
  return (arc.FWidth + arc.FHeight) / 2.0f;
}

// The point of the segment nearest p with its parameter, unclamped.
TPointF projectOnLine(const TSK_Path& line, TPointF p, double& t)
{
  const double dx = double(line.FEndPt.x) - line.FStartPt.x;
  const double dy = double(line.FEndPt.y) - line.FStartPt.y;
  const double q = dx * dx + dy * dy;
  t = q > 0 ? ((double(p.x) - line.FStartPt.x) * dx + (double(p.y) - line.FStartPt.y) * dy) / q : 0.0;
  return {float(line.FStartPt.x + t * dx), float(line.FStartPt.y + t * dy)};
}

// The point of the arc's circle towards p when it lies on the arc, away from its ends, and
// 0.05 to 0.2 from p.
bool arcPointBeside(const TSK_Path& arc, TPointF p, TPointF& c)
{
  const float r = arcRadius(arc);
  if (!(r > 0.0f) || p == arc.FCenter) return false;
  c = arc.FCenter + UnitVector(arc.FCenter, p) * r;
  // The cheap distance test first: most candidate arcs are not beside p at all.
  return IsNearPoint(p, c) && !nearEnd(arc, c) && IsPointOnArc(c, const_cast<TSK_Path*>(&arc));
}

// A line more than about half a degree off both axes needs no angle worked out (tan 0.5° is
// 0.00873; the bound leaves room for rounding).
constexpr float kOffAxisSlope = 0.0088f;

bool almostOnAxis(const TSK_Path& s)
{
  if (!isLine(s)) return false;
  const float dx = std::fabs(s.FEndPt.x - s.FStartPt.x);
  const float dy = std::fabs(s.FEndPt.y - s.FStartPt.y);
  if (std::min(dx, dy) > kOffAxisSlope * std::max(dx, dy)) return false;
  return IsAlmostAxisAligned(LineAngleDeg(s));
}

// A crossing record between two lint targets whose point is close to an end of each.
bool isEndOverlap(const TShapeList& document, const TIntersection& ix)
{
  return ix.FIsCrossing && ix.FPath1 && ix.FPath2 && nearEnd(*ix.FPath1, ix.FPoint) && nearEnd(*ix.FPath2, ix.FPoint) &&
         IsLintTarget(document, ix.FPath1) && IsLintTarget(document, ix.FPath2);
}

TRectF boxAround(TPointF a, TPointF b)
{
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

TRectF arcBox(const TSK_Path& arc)
{
  const float r = std::fabs(arcRadius(arc));
  return {arc.FCenter.x - r, arc.FCenter.y - r, arc.FCenter.x + r, arc.FCenter.y + r};
}

// A warning of a kind already listed within 0.05 of it is left out. The listed warnings of each
// kind are kept in a grid of 0.1 mm cells, so that a new one is compared with its neighbours
// only: any two points within 0.05 lie in the same or in adjacent cells. A point that is not
// finite is never close to anything.
// The cell of a finite coordinate on a grid; far coordinates share the outermost cells, which
// keeps neighbours neighbours.
int64_t gridCell(double v, double cell)
{
  constexpr double kFar = double(1 << 30);
  return int64_t(std::clamp(std::floor(v / cell), -kFar, kFar));
}
uint64_t cellKey(int64_t x, int64_t y)
{
  return (uint64_t(x) << 32) ^ (uint64_t(y) & 0xFFFFFFFFu);
}

class WarningCollector {
public:
  explicit WarningCollector(const SettingsState& settings) : m_settings(settings) {}

  void add(TLintKind kind, TPointF at, const std::string& key, const std::vector<PhraseArg>& args)
  {
    addWith(kind, at, [&] { return m_settings.translateFormatted(key, args); });
  }
  // The same with the text from `text`, asked for only when the warning is listed.
  template <typename Text> void addWith(TLintKind kind, TPointF at, Text&& text)
  {
    const bool finite = std::isfinite(at.x) && std::isfinite(at.y);
    int64_t cx = 0, cy = 0;
    auto& cells = m_cells[size_t(kind)];
    if (finite) {
      cx = gridCell(at.x, kDedupeCell);
      cy = gridCell(at.y, kDedupeCell);
      for (int64_t x = cx - 1; x <= cx + 1; ++x)
        for (int64_t y = cy - 1; y <= cy + 1; ++y) {
          const auto it = cells.find(cellKey(x, y));
          if (it == cells.end()) continue;
          for (uint32_t i = it->second; i != 0; i = m_before[i - 1])
            if (IsClosePoint(m_list[i - 1].Point, at)) return;
        }
    }
    uint32_t before = 0;
    if (finite) {
      uint32_t& newest = cells[cellKey(cx, cy)];
      before = newest;
      newest = uint32_t(m_list.size()) + 1;
    }
    m_before.push_back(before);
    m_list.push_back({at, kind, std::string(text())});
  }
  std::vector<TLintWarning> take() { return std::move(m_list); }

private:
  static constexpr double kDedupeCell = 0.1;

  const SettingsState& m_settings;
  std::vector<TLintWarning> m_list;
  // The warnings listed in each cell, by kind, as chains: the cell names its newest warning and
  // each warning the one listed in its cell before it (all one more than their places in m_list,
  // 0 for none).
  std::unordered_map<uint64_t, uint32_t> m_cells[4];
  std::vector<uint32_t> m_before;
};

// The key of a point's exact coordinates (-0 and 0 alike): ends at one point share it.
uint64_t pointKey(TPointF p)
{
  return (uint64_t(std::bit_cast<uint32_t>(p.x + 0.0f)) << 32) | std::bit_cast<uint32_t>(p.y + 0.0f);
}

// Shapes a hair apart count as over one another up to the gap distance, with room for rounding.
constexpr float kOverReach = kNear + 1e-3f;

// Five points along a target from its start to its end, and the longer side of their box: what
// the test of shapes lying over one another compares.
struct LintTrace {
  std::array<TPointF, 5> points{};
  float size = 0.0f;
  // The square of the farthest its points may lie from another shape's for the two to lie over
  // one another, as far as this shape's size allows (lieOver takes the smaller of the two).
  float reach2 = 0.0f;
};

// The trace of a target of this kind: `a` and `b` are a curve's control points; `a` is an arc's,
// an ellipse's or a dot's centre, `w` and `h` its radii (an arc) or its sizes, `sweep` an arc's.
// The points between the ends lie a quarter, half and three quarters along the curve's parameter,
// the arc's sweep, or the ellipse's turn from its start.
LintTrace traceFrom(TShapeKind kind, TPointF start, TPointF end, TPointF a, TPointF b, float w, float h, float sweep)
{
  LintTrace t;
  t.points[0] = start;
  t.points[4] = end;
  const double sx = start.x, sy = start.y, ex = end.x, ey = end.y;
  for (int k = 1; k < 4; ++k) {
    const double f = k / 4.0, g = 1.0 - f;
    double x = g * sx + f * ex, y = g * sy + f * ey;
    if (kind == TShapeKind::Bezier) {
      x = g * g * g * sx + 3 * g * g * f * a.x + 3 * g * f * f * b.x + f * f * f * ex;
      y = g * g * g * sy + 3 * g * g * f * a.y + 3 * g * f * f * b.y + f * f * f * ey;
    } else if (kind == TShapeKind::Arc && w != 0.0f && h != 0.0f) {
      const double from = std::atan2((sy - a.y) / h, (sx - a.x) / w);
      const double angle = from + double(sweep) * f * 3.14159265358979323846 / 180.0;
      x = a.x + double(w) * std::cos(angle);
      y = a.y + double(h) * std::sin(angle);
    } else if (kind == TShapeKind::Ellipse || kind == TShapeKind::Dot) {
      // From the leftmost point (the start) over the top, the right and the bottom.
      const double hw = double(w) / 2.0, hh = double(h) / 2.0;
      x = a.x + (k == 2 ? hw : 0.0);
      y = a.y + (k == 1 ? -hh : k == 3 ? hh : 0.0);
    }
    t.points[size_t(k)] = {float(x), float(y)};
  }
  float left = start.x, right = start.x, top = start.y, bottom = start.y;
  for (const TPointF& p : t.points) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const float size = std::max(right - left, bottom - top);
  t.size = std::isfinite(size) ? size : 0.0f;
  const float reach = std::min(kOverReach, t.size / 2.0f);
  t.reach2 = reach * reach;
  return t;
}

LintTrace traceOf(const TSK_Path& s)
{
  const bool curve = s.Kind() == TShapeKind::Bezier;
  return traceFrom(s.Kind(), s.FStartPt, s.FEndPt, curve ? s.FBezierCp1 : s.FCenter, curve ? s.FBezierCp2 : TPointF{},
                   s.FWidth, s.FHeight, s.FSweepAngle);
}

bool lieOver(const LintTrace& a, const LintTrace& b)
{
  const float most2 = std::min(a.reach2, b.reach2);
  // The ends first: most shapes near one end of another part at the other. No root is taken, as
  // a pile asks this of every pair of its near ends; a point that is not finite matches nothing.
  const auto within = [&](TPointF p, TPointF q) {
    const float dx = p.x - q.x, dy = p.y - q.y;
    return dx * dx + dy * dy <= most2;
  };
  const auto& u = a.points;
  const auto& v = b.points;
  if (within(u[0], v[0]) && within(u[4], v[4]) && within(u[2], v[2]) && within(u[1], v[1]) && within(u[3], v[3]))
    return true;
  return within(u[0], v[4]) && within(u[4], v[0]) && within(u[2], v[2]) && within(u[1], v[3]) && within(u[3], v[1]);
}

// Whether two points are near, as IsNearPoint tells it: only a distance within rounding of 0.05
// or 0.2 needs the root it takes.
bool nearPoints(TPointF p, TPointF q)
{
  const double dx = double(p.x) - q.x, dy = double(p.y) - q.y;
  const double d2 = dx * dx + dy * dy;
  if (!(d2 <= 0.04 * (1 + 1e-5))) return false;
  if (d2 > 0.0025 * (1 + 1e-5) && d2 < 0.04 * (1 - 1e-5)) return true;
  return IsNearPoint(p, q);
}

// Every pair of ends of different targets that are near, each pair once in document order, but
// none of two shapes lying over one another; the ends are found through a grid of their points,
// not by comparing every pair. Ends at one point (copies over one another, the rays of a star)
// are one entry of the grid, looked at once, so a point costs its near neighbours and not its
// pile. `overlaid` tells each end (2 × target + which) whether it had a gap to a shape lying over
// its own left out; gives how many did. `looks` counts the entries and the pairs of ends looked at.
size_t collectGaps(const std::vector<TSK_Path*>& targets, const std::vector<LintTrace>& traces, WarningCollector& out,
                   size_t& looks, std::vector<char>& overlaid)
{
  const int endCount = int(targets.size()) * 2;
  const auto endPoint = [&](int e) {
    const TSK_Path& s = *targets[size_t(e / 2)];
    return e % 2 == 0 ? s.FStartPt : s.FEndPt;
  };
  // The points with their ends, the ends of point u at ends[first[u]] up to ends[first[u + 1]];
  // a point that is not finite is near nothing and left out.
  std::vector<TPointF> spots;
  std::vector<int> first, ends;
  {
    std::vector<int> spotOf(size_t(endCount), -1);
    std::unordered_map<uint64_t, int> byKey;
    byKey.reserve(size_t(endCount));
    for (int e = 0; e < endCount; ++e) {
      const TPointF p = endPoint(e);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      const auto [it, added] = byKey.try_emplace(pointKey(p), int(spots.size()));
      if (added) spots.push_back(p);
      spotOf[size_t(e)] = it->second;
    }
    first.assign(spots.size() + 1, 0);
    for (const int u : spotOf)
      if (u >= 0) ++first[size_t(u) + 1];
    for (size_t u = 0; u < spots.size(); ++u) first[u + 1] += first[u];
    ends.resize(size_t(first.back()));
    std::vector<int> next(first.begin(), first.end() - 1);
    for (int e = 0; e < endCount; ++e)
      if (const int u = spotOf[size_t(e)]; u >= 0) ends[size_t(next[size_t(u)]++)] = e;
  }
  // The points in cells at least as wide as the reach, sorted by cell: a point's near points lie
  // in its own cell and the eight around it, so each pair of cells that touch is looked at once,
  // from the first of them.
  const double cell = double(kNear) * 1.01 + 1e-4;
  struct Placed {
    int64_t x, y;
    int spot;
  };
  std::vector<Placed> placed;
  placed.reserve(spots.size());
  for (int u = 0; u < int(spots.size()); ++u)
    placed.push_back({gridCell(spots[size_t(u)].x, cell), gridCell(spots[size_t(u)].y, cell), u});
  std::sort(placed.begin(), placed.end(),
            [](const Placed& a, const Placed& b) { return std::tie(a.x, a.y, a.spot) < std::tie(b.x, b.y, b.spot); });
  std::unordered_map<uint64_t, std::pair<size_t, size_t>> cells; // cell: its run in `placed`
  cells.reserve(placed.size());
  for (size_t i = 0; i < placed.size();) {
    size_t end = i;
    while (end < placed.size() && placed[end].x == placed[i].x && placed[end].y == placed[i].y) ++end;
    cells.emplace(cellKey(placed[i].x, placed[i].y), std::make_pair(i, end));
    i = end;
  }

  overlaid.assign(size_t(endCount), 0);
  std::vector<std::tuple<int, int, int, int>> pairs; // first shape, second shape, their ends
  const auto meet = [&](int u, int v) {
    ++looks;
    if (!nearPoints(spots[size_t(u)], spots[size_t(v)])) return;
    for (int j = first[size_t(v)]; j < first[size_t(v) + 1]; ++j)
      for (int i = first[size_t(u)]; i < first[size_t(u) + 1]; ++i) {
        const int a = ends[size_t(i)], b = ends[size_t(j)];
        if (a / 2 == b / 2) continue;
        ++looks;
        if (lieOver(traces[size_t(a / 2)], traces[size_t(b / 2)])) {
          overlaid[size_t(a)] = overlaid[size_t(b)] = 1;
          continue;
        }
        const auto [first, second] = std::minmax(a, b);
        pairs.emplace_back(first / 2, second / 2, first % 2, second % 2);
      }
  };
  static constexpr std::array<std::pair<int, int>, 4> kForward = {{{1, -1}, {1, 0}, {1, 1}, {0, 1}}};
  for (const auto& [key, run] : cells) {
    const auto [begin, end] = run;
    const int64_t x = placed[begin].x, y = placed[begin].y;
    for (size_t i = begin; i < end; ++i)
      for (size_t j = i + 1; j < end; ++j) meet(placed[i].spot, placed[j].spot);
    for (const auto& [dx, dy] : kForward) {
      const auto other = cells.find(cellKey(x + dx, y + dy));
      if (other == cells.end()) continue;
      for (size_t i = begin; i < end; ++i)
        for (size_t j = other->second.first; j < other->second.second; ++j) meet(placed[i].spot, placed[j].spot);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  for (const auto& [i, j, wi, wj] : pairs) {
    const TPointF p = wi == 0 ? targets[size_t(i)]->FStartPt : targets[size_t(i)]->FEndPt;
    const TPointF q = wj == 0 ? targets[size_t(j)]->FStartPt : targets[size_t(j)]->FEndPt;
    out.add(TLintKind::lkGap, midpoint(p, q), "lintInfoGap",
            {PointDistance(p, q), double(p.x), double(p.y), double(q.x), double(q.y)});
  }
  return size_t(std::count(overlaid.begin(), overlaid.end(), 1));
}

// Of the candidates other than the shape for which `beside` gives a point, the one whose point
// is nearest p (the first on a tie).
template <typename Candidates, typename Beside>
TSK_Path* nearestBeside(const Candidates& candidates, TPointF p, const TSK_Path& shape, TPointF& c, Beside beside)
{
  TSK_Path* best = nullptr;
  float bestDistance = 0;
  for (TSK_Path* other : candidates) {
    TPointF q;
    if (other == &shape || !beside(*other, q)) continue;
    const float d = PointDistance(p, q);
    if (!best || d < bestDistance) {
      best = other;
      bestDistance = d;
      c = q;
    }
  }
  return best;
}

// A line or arc lying over the end's own shape gives it no warning, as the gaps between such
// shapes are not listed; every other line and arc beside the end does, also at an end in a pile.
void collectTGaps(const std::vector<TSK_Path*>& targets, const std::vector<LintTrace>& traces, WarningCollector& out)
{
  std::vector<std::pair<int, TRectF>> lineBoxes;
  std::vector<std::pair<int, TRectF>> arcBoxes;
  std::vector<float> lineSides, arcSides;
  for (int i = 0; i < int(targets.size()); ++i) {
    const TSK_Path& s = *targets[size_t(i)];
    if (isLine(s)) {
      lineBoxes.emplace_back(i, boxAround(s.FStartPt, s.FEndPt));
      lineSides.push_back(longerSide(lineBoxes.back().second));
    }
    if (isArc(s)) {
      arcBoxes.emplace_back(i, arcBox(s));
      arcSides.push_back(longerSide(arcBoxes.back().second));
    }
  }
  const FlatBoxIndex lines(lineBoxes, cellForSides(lineSides, kFinestTGapCell, kCoarsestTGapCell, kTGapCell));
  const FlatBoxIndex arcs(arcBoxes, cellForSides(arcSides, kFinestTGapCell, kCoarsestTGapCell, kTGapCell));
  const auto report = [&](TPointF p, TPointF c) {
    out.add(TLintKind::lkTGap, c, "lintInfoTGap", {PointDistance(p, c), double(p.x), double(p.y)});
  };
  std::vector<int> candidates;
  for (int i = 0; i < int(targets.size()); ++i) {
    const TSK_Path& s = *targets[size_t(i)];
    if (!IsLineArcOrBezier(s)) continue;
    for (int w = 0; w < 2; ++w) {
      const TPointF p = w == 0 ? s.FStartPt : s.FEndPt;
      const TRectF at{p.x, p.y, p.x, p.y};
      lines.query(at, kNear + 1e-3f, candidates);
      for (int j : candidates) {
        if (j == i) continue;
        const TSK_Path& line = *targets[size_t(j)];
        double t = 0;
        projectOnLine(line, p, t);
        t = std::clamp(t, 0.0, 1.0);
        const TPointF c{float(line.FStartPt.x + t * (double(line.FEndPt.x) - line.FStartPt.x)),
                        float(line.FStartPt.y + t * (double(line.FEndPt.y) - line.FStartPt.y))};
        if (IsNearPoint(p, c) && !nearEnd(line, c) && !lieOver(traces[size_t(i)], traces[size_t(j)])) report(p, c);
      }
      // Of the arcs only the nearest one beside the end (the first on a tie), as FindTGapArc.
      arcs.query(at, kNear + 1e-3f, candidates);
      std::vector<TSK_Path*> arcsNear;
      for (int j : candidates)
        if (j != i && !lieOver(traces[size_t(i)], traces[size_t(j)])) arcsNear.push_back(targets[size_t(j)]);
      TPointF c;
      if (nearestBeside(arcsNear, p, s, c, [&](const TSK_Path& arc, TPointF& q) { return arcPointBeside(arc, p, q); }))
        report(p, c);
    }
  }
}

} // namespace

LintFindings CheckDrawing(const TShapeList& document, const TIntersections& intersections,
                          const SettingsState& settings, const LintBound& bound, const LintLeftOut* leftOut)
{
  std::vector<TSK_Path*> targets;
  for (TSK_Path* s : document)
    if (IsLintTarget(document, s)) targets.push_back(s);
  WarningCollector out(settings);
  for (const TSK_Path* s : targets) {
    if (!almostOnAxis(*s)) continue;
    out.add(TLintKind::lkAxis, midpoint(s->FStartPt, s->FEndPt), "lintInfoAxis",
            {FoldAngleTo45(LineAngleDeg(*s)), double(s->FStartPt.x), double(s->FStartPt.y), double(s->FEndPt.x),
             double(s->FEndPt.y)});
  }
  LintFindings found;
  // The gaps and T-junctions of the targets taken in.
  std::vector<TSK_Path*> checked;
  if (leftOut) {
    for (TSK_Path* s : targets)
      if (!leftOut->count(s)) checked.push_back(s);
  } else {
    const size_t reach = LintReach(std::vector<const TSK_Path*>(targets.begin(), targets.end()), bound);
    checked.assign(targets.begin(), targets.begin() + std::ptrdiff_t(reach));
  }
  found.shapesLeftOut = targets.size() - checked.size();
  std::vector<LintTrace> traces;
  traces.reserve(checked.size());
  for (const TSK_Path* s : checked) traces.push_back(traceOf(*s));
  std::vector<char> overlaid;
  found.overlaidEnds = collectGaps(checked, traces, out, found.pairLooks, overlaid);
  for (const auto& ix : intersections) {
    if (!isEndOverlap(document, *ix)) continue;
    out.add(TLintKind::lkOverlap, ix->FPoint, "lintInfoOverlap", {double(ix->FPoint.x), double(ix->FPoint.y)});
  }
  collectTGaps(checked, traces, out);
  found.warnings = out.take();
  return found;
}

std::vector<TLintWarning> RunDrawingLint(const TShapeList& document, const TIntersections& intersections,
                                         const SettingsState& settings)
{
  return CheckDrawing(document, intersections, settings).warnings;
}

bool LieOverOneAnother(const TSK_Path& a, const TSK_Path& b)
{
  return lieOver(traceOf(a), traceOf(b));
}

namespace {

// What the check reads of a target: its kind and ends, an arc's circle and sweep, a curve's
// control points, an ellipse's or a dot's centre and sizes. Floats compare bit for bit.
struct LintPrint {
  TShapeKind kind = TShapeKind::Line;
  std::array<uint32_t, 9> bits{};

  bool operator==(const LintPrint&) const = default;
  TPointF start() const { return {std::bit_cast<float>(bits[0]), std::bit_cast<float>(bits[1])}; }
  TPointF end() const { return {std::bit_cast<float>(bits[2]), std::bit_cast<float>(bits[3])}; }
  TPointF center() const { return {std::bit_cast<float>(bits[4]), std::bit_cast<float>(bits[5])}; }
  float radius() const { return (std::bit_cast<float>(bits[6]) + std::bit_cast<float>(bits[7])) / 2.0f; }
};

LintPrint printOf(const TSK_Path& s)
{
  LintPrint p;
  p.kind = s.Kind();
  const auto b = [](float v) { return std::bit_cast<uint32_t>(v); };
  p.bits[0] = b(s.FStartPt.x);
  p.bits[1] = b(s.FStartPt.y);
  p.bits[2] = b(s.FEndPt.x);
  p.bits[3] = b(s.FEndPt.y);
  if (p.kind == TShapeKind::Arc || p.kind == TShapeKind::Ellipse || p.kind == TShapeKind::Dot) {
    p.bits[4] = b(s.FCenter.x);
    p.bits[5] = b(s.FCenter.y);
    p.bits[6] = b(s.FWidth);
    p.bits[7] = b(s.FHeight);
    if (p.kind == TShapeKind::Arc) p.bits[8] = b(s.FSweepAngle);
  } else if (p.kind == TShapeKind::Bezier) {
    p.bits[4] = b(s.FBezierCp1.x);
    p.bits[5] = b(s.FBezierCp1.y);
    p.bits[6] = b(s.FBezierCp2.x);
    p.bits[7] = b(s.FBezierCp2.y);
  }
  return p;
}

// The trace of a target from its print, as traceOf gives it from the target.
LintTrace traceOf(const LintPrint& p)
{
  const auto f = [&](size_t i) { return std::bit_cast<float>(p.bits[i]); };
  if (p.kind == TShapeKind::Bezier) return traceFrom(p.kind, p.start(), p.end(), {f(4), f(5)}, {f(6), f(7)}, 0, 0, 0);
  return traceFrom(p.kind, p.start(), p.end(), {f(4), f(5)}, {}, f(6), f(7), f(8));
}

// False for a target that almostOnAxis certainly refuses, from its print alone.
bool mayBeOnAxis(const LintPrint& p)
{
  if (p.kind != TShapeKind::Line) return false;
  const float dx = std::fabs(p.end().x - p.start().x);
  const float dy = std::fabs(p.end().y - p.start().y);
  return !(std::min(dx, dy) > kOffAxisSlope * std::max(dx, dy));
}

// The box in which a line or an arc can give a T-junction warning to an end, before growing.
TRectF reachBox(const LintPrint& p)
{
  if (p.kind == TShapeKind::Arc) {
    const float r = std::fabs(p.radius());
    const TPointF c = p.center();
    return {c.x - r, c.y - r, c.x + r, c.y + r};
  }
  return boxAround(p.start(), p.end());
}

// Queries reach this far beyond the check's 0.2 mm, as the whole check's index queries do.
constexpr float kReach = kNear + 1e-3f;
// The ends that a changed line or arc may have given or taken a warning: a little wider still.
constexpr float kDirtyReach = kNear + 1e-2f;
// False for an end that the line or arc certainly passes too far from to give it a warning: of
// the ends in a long line's box or in an arc's circle's, only those along it are looked at again.
bool mayReach(const LintPrint& p, TPointF q)
{
  double distance = 0;
  if (p.kind == TShapeKind::Arc) {
    distance = std::fabs(double(PointDistance(q, p.center())) - double(p.radius()));
  } else {
    const double ax = p.start().x, ay = p.start().y;
    const double dx = double(p.end().x) - ax, dy = double(p.end().y) - ay;
    const double length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp(((q.x - ax) * dx + (q.y - ay) * dy) / length, 0.0, 1.0) : 0.0;
    distance = std::hypot(q.x - (ax + t * dx), q.y - (ay + t * dy));
  }
  // Not finite: nothing is ruled out.
  return !(distance > double(kDirtyReach));
}

bool meetsEnds(const LintPrint& p)
{
  return p.kind == TShapeKind::Line || p.kind == TShapeKind::Arc;
}

// One end of a target: its point, its shape's trace, and how many near ends of shapes lying over
// its own it has (its gaps to them are left out).
struct EndItem {
  const TSK_Path* shape;
  int which;
  TPointF at{};
  LintTrace trace{};
  uint32_t overPartners = 0;
};
// The ends at one point: a pile of copies, or the rays of a star, is one item of the grid. A
// point with many ends also keeps where each lies, so that finding one end among a pile of
// exact copies costs no walk over the pile.
struct EndSpot {
  static constexpr size_t kIndexedFrom = 32;
  std::vector<EndItem> ends;
  std::unique_ptr<std::unordered_map<uint64_t, size_t>> where;

  static uint64_t keyOf(const TSK_Path* shape, int which)
  {
    return (uint64_t(uintptr_t(shape)) << 1) | uint64_t(which);
  }
  void add(const EndItem& end)
  {
    ends.push_back(end);
    if (where)
      (*where)[keyOf(end.shape, end.which)] = ends.size() - 1;
    else if (ends.size() >= kIndexedFrom) {
      where = std::make_unique<std::unordered_map<uint64_t, size_t>>();
      for (size_t i = 0; i < ends.size(); ++i) (*where)[keyOf(ends[i].shape, ends[i].which)] = i;
    }
  }
  EndItem* find(const TSK_Path* shape, int which)
  {
    if (where) {
      const auto it = where->find(keyOf(shape, which));
      return it == where->end() ? nullptr : &ends[it->second];
    }
    for (EndItem& e : ends)
      if (e.shape == shape && e.which == which) return &e;
    return nullptr;
  }
  // Drops the end (kept in `dropped`); false when it is not here.
  bool remove(const TSK_Path* shape, int which, EndItem& dropped)
  {
    EndItem* end = find(shape, which);
    if (!end) return false;
    dropped = *end;
    const size_t at = size_t(end - ends.data());
    if (where) where->erase(keyOf(shape, which));
    if (at + 1 != ends.size()) {
      ends[at] = ends.back();
      if (where) (*where)[keyOf(ends[at].shape, ends[at].which)] = at;
    }
    ends.pop_back();
    return true;
  }
};

struct GridItem {
  const TSK_Path* shape;
  int which;
  // In the grid of ends: the point of its ends, none of which is kept as `shape`.
  TPointF at{};
  EndSpot* spot = nullptr;
  // An item is its shape's end, or its point's ends, wherever it lies.
  bool operator==(const GridItem& other) const
  {
    return shape == other.shape && which == other.which && spot == other.spot;
  }
};

// Items by the grid cells their boxes cover, on levels of ever coarser cells: a box goes to the
// finest level where it covers a few cells, so long lines among tiny outlines neither fill
// thousands of fine cells nor are offered to every query. A box too large for every level (or
// not finite) is listed apart and offered to every query. A query may offer an item more than
// once.
class ItemGrid {
public:
  explicit ItemGrid(double cell) : m_cell(cell) {}

  void insert(const TRectF& box, GridItem item)
  {
    Range r;
    const int level = levelOf(box, r);
    if (level < 0) {
      m_large.push_back(item);
      return;
    }
    if (m_levels.size() <= size_t(level)) m_levels.resize(size_t(level) + 1);
    Level& l = m_levels[size_t(level)];
    ++l.items;
    for (int64_t x = r.x0; x <= r.x1; ++x)
      for (int64_t y = r.y0; y <= r.y1; ++y) l.cells[cellKey(x, y)].push_back(item);
  }
  // Gives the item as it was kept, if it was.
  std::optional<GridItem> erase(const TRectF& box, GridItem item)
  {
    Range r;
    const int level = levelOf(box, r);
    std::optional<GridItem> found;
    if (level < 0) {
      eraseFrom(m_large, item, found);
      return found;
    }
    if (m_levels.size() <= size_t(level)) return found;
    Level& l = m_levels[size_t(level)];
    for (int64_t x = r.x0; x <= r.x1; ++x)
      for (int64_t y = r.y0; y <= r.y1; ++y) {
        const auto it = l.cells.find(cellKey(x, y));
        if (it == l.cells.end()) continue;
        eraseFrom(it->second, item, found);
        if (it->second.empty()) l.cells.erase(it);
      }
    if (found) --l.items;
    return found;
  }
  template <typename F> void visit(const TRectF& box, float margin, F&& f) const
  {
    walk(*this, box, margin, [&](const GridItem& item) {
      f(item);
      return true;
    });
  }
  // The same with the items as kept, for noting on them, until `f` returns false.
  template <typename F> void visitUntil(const TRectF& box, float margin, F&& f) { walk(*this, box, margin, f); }
  // The item kept for this point (of a box of no size); null when there is none.
  GridItem* find(TPointF p, const GridItem& item)
  {
    GridItem* found = nullptr;
    visitUntil({p.x, p.y, p.x, p.y}, 0.0f, [&](GridItem& kept) {
      if (kept == item) found = &kept;
      return !found;
    });
    return found;
  }
  size_t size() const
  {
    size_t items = m_large.size();
    for (const Level& l : m_levels) items += l.items;
    return items;
  }
  // Every item as kept, once for each cell it is kept in.
  template <typename F> void forEach(F&& f)
  {
    for (Level& l : m_levels)
      for (auto& [key, items] : l.cells)
        for (GridItem& item : items) f(item);
    for (GridItem& item : m_large) f(item);
  }
  void clear()
  {
    m_levels.clear();
    m_large.clear();
  }
  // Empties the grid and gives its finest level cells of this size.
  void layOut(double cell)
  {
    clear();
    m_cell = cell;
  }

private:
  // A box over more cells than this goes a level up; a query over more looks at every cell of
  // the level.
  static constexpr int64_t kMaxCells = 64;
  static constexpr int64_t kMaxVisitedCells = 1 << 14;
  // Each level's cells are this many times as wide as the level's below.
  static constexpr double kLevelRatio = 4.0;
  static constexpr int kLevels = 16;
  struct Range {
    int64_t x0, y0, x1, y1;
  };
  struct Level {
    std::unordered_map<uint64_t, std::vector<GridItem>> cells;
    size_t items = 0;
  };
  double cellOf(int level) const
  {
    double cell = m_cell;
    for (int k = 0; k < level; ++k) cell *= kLevelRatio;
    return cell;
  }
  // The level a box is kept on, with its cells there; -1 for none.
  int levelOf(const TRectF& box, Range& r) const
  {
    double cell = m_cell;
    for (int level = 0; level < kLevels; ++level, cell *= kLevelRatio)
      if (range(box, 0.0f, r, kMaxCells, cell)) return level;
    return -1;
  }
  static bool range(const TRectF& box, float margin, Range& r, int64_t maxCells, double cell)
  {
    const double l = double(box.Left) - margin, t = double(box.Top) - margin;
    const double rt = double(box.Right) + margin, b = double(box.Bottom) + margin;
    if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(rt) || !std::isfinite(b)) return false;
    // Boxes stored and asked for go through the same rounding, so boxes that meet share a cell.
    r = {gridCell(l, cell), gridCell(t, cell), gridCell(rt, cell), gridCell(b, cell)};
    return (r.x1 - r.x0 + 1) <= maxCells && (r.y1 - r.y0 + 1) <= maxCells &&
           (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) <= maxCells;
  }
  static void eraseFrom(std::vector<GridItem>& items, GridItem item, std::optional<GridItem>& found)
  {
    const auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end()) return;
    if (!found) found = *it;
    *it = items.back();
    items.pop_back();
  }
  // Offers the items that may lie within `margin` of the box until `f` returns false.
  template <typename Grid, typename F> static void walk(Grid& grid, const TRectF& box, float margin, F&& f)
  {
    for (size_t level = 0; level < grid.m_levels.size(); ++level) {
      auto& l = grid.m_levels[level];
      if (l.items == 0) continue;
      Range r;
      if (range(box, margin, r, kMaxVisitedCells, grid.cellOf(int(level)))) {
        for (int64_t x = r.x0; x <= r.x1; ++x)
          for (int64_t y = r.y0; y <= r.y1; ++y) {
            const auto it = l.cells.find(cellKey(x, y));
            if (it != l.cells.end())
              for (auto& item : it->second)
                if (!f(item)) return;
          }
      } else {
        for (auto& [key, items] : l.cells)
          for (auto& item : items)
            if (!f(item)) return;
      }
    }
    for (auto& item : grid.m_large)
      if (!f(item)) return;
  }

  double m_cell; // the finest level's
  std::vector<Level> m_levels;
  std::vector<GridItem> m_large;
};

// The points of ends by cells as wide as the gap search reaches, so that an end's near points
// lie in its own cell and the eight around it: finding them costs the points a hair around the
// end, however long the shapes are. A point that is not finite is near nothing and not kept.
class NearPointGrid {
public:
  void insert(TPointF p, EndSpot* spot)
  {
    if (!finite(p)) return;
    m_cells[keyOf(p)].push_back(spot);
  }
  void erase(TPointF p, EndSpot* spot)
  {
    if (!finite(p)) return;
    const auto it = m_cells.find(keyOf(p));
    if (it == m_cells.end()) return;
    std::vector<EndSpot*>& spots = it->second;
    const auto at = std::find(spots.begin(), spots.end(), spot);
    if (at == spots.end()) return;
    *at = spots.back();
    spots.pop_back();
    if (spots.empty()) m_cells.erase(it);
  }
  // Every point kept in the cells round p, for `f`.
  template <typename F> void visit(TPointF p, F&& f) const
  {
    if (!finite(p)) return;
    const int64_t x = gridCell(p.x, kCell), y = gridCell(p.y, kCell);
    for (int64_t cx = x - 1; cx <= x + 1; ++cx)
      for (int64_t cy = y - 1; cy <= y + 1; ++cy) {
        const auto it = m_cells.find(cellKey(cx, cy));
        if (it != m_cells.end())
          for (EndSpot* spot : it->second) f(*spot);
      }
  }
  void clear() { m_cells.clear(); }

private:
  static constexpr double kCell = double(kNear) * 1.01 + 1e-4;
  static bool finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }
  static uint64_t keyOf(TPointF p) { return cellKey(gridCell(p.x, kCell), gridCell(p.y, kCell)); }
  std::unordered_map<uint64_t, std::vector<EndSpot*>> m_cells;
};

// Grid cells of the end search, in millimetres: a few ends per cell in a drawn pattern.
constexpr double kEndCell = 1.0;
// The finest cells of the end search: a query covers at most three of them each way.
constexpr double kFinestEndCell = 0.25;

TPointF endOf(const LintPrint& p, int which)
{
  return which == 0 ? p.start() : p.end();
}

// The point of the line's segment nearest p when it lies 0.05 to 0.2 from p and away from the
// line's ends.
bool linePointBeside(const TSK_Path& line, TPointF p, TPointF& c)
{
  double t = 0;
  projectOnLine(line, p, t);
  t = std::clamp(t, 0.0, 1.0);
  c = {float(line.FStartPt.x + t * (double(line.FEndPt.x) - line.FStartPt.x)),
       float(line.FStartPt.y + t * (double(line.FEndPt.y) - line.FStartPt.y))};
  return IsNearPoint(p, c) && !nearEnd(line, c);
}

// Cells sized to the targets: a fine drawing's ends and outlines would crowd thousands into
// cells sized for a drawn pattern, and each end would be compared with them all.
void layOutGrids(const std::vector<LintPrint>& prints, ItemGrid& lines, ItemGrid& arcs, ItemGrid& ends)
{
  std::vector<float> lineSides, arcSides, endSides;
  for (const LintPrint& p : prints) {
    endSides.push_back(longerSide(boxAround(p.start(), p.end())));
    if (p.kind == TShapeKind::Line) lineSides.push_back(longerSide(reachBox(p)));
    if (p.kind == TShapeKind::Arc) arcSides.push_back(longerSide(reachBox(p)));
  }
  lines.layOut(cellForSides(lineSides, kFinestTGapCell, kCoarsestTGapCell, kTGapCell));
  arcs.layOut(cellForSides(arcSides, kFinestTGapCell, kCoarsestTGapCell, kTGapCell));
  ends.layOut(cellForSides(endSides, float(kFinestEndCell), float(kEndCell), float(kEndCell)));
}

size_t grownBound(size_t least, size_t perShape, size_t taken)
{
  if (perShape != 0 && taken > (SIZE_MAX - least) / perShape) return SIZE_MAX;
  return least + perShape * taken;
}

} // namespace

size_t LintReach(const std::vector<const TSK_Path*>& targets, const LintBound& bound)
{
  if (bound.unbounded()) return targets.size();
  std::vector<LintPrint> prints;
  std::vector<LintTrace> traces;
  prints.reserve(targets.size());
  traces.reserve(targets.size());
  for (const TSK_Path* s : targets) {
    prints.push_back(printOf(*s));
    traces.push_back(traceOf(prints.back()));
  }
  ItemGrid lines{kTGapCell}, arcs{kTGapCell}, ends{kEndCell};
  layOutGrids(prints, lines, arcs, ends);
  NearPointGrid near;
  std::unordered_map<uint64_t, EndSpot> spots;
  size_t pairs = 0, looks = 0;
  for (size_t k = 0; k < targets.size(); ++k) {
    const TSK_Path& s = *targets[k];
    const LintPrint& print = prints[k];
    const LintTrace& trace = traces[k];
    // Its gaps with the ends taken before it, found as the gap search finds them.
    for (int w = 0; w < 2; ++w) {
      const TPointF p = endOf(print, w);
      near.visit(p, [&](EndSpot& spot) {
        ++looks;
        if (spot.ends.empty() || !nearPoints(p, spot.ends.front().at)) return;
        for (const EndItem& other : spot.ends) {
          ++looks;
          if (!lieOver(trace, other.trace)) ++pairs;
        }
      });
    }
    // Its ends beside the lines and arcs taken before it, and its line or arc beside their ends.
    if (IsLineArcOrBezier(s))
      for (int w = 0; w < 2; ++w) {
        const TPointF p = endOf(print, w);
        const TRectF at{p.x, p.y, p.x, p.y};
        lines.visit(at, kReach, [&](const GridItem& item) {
          ++looks;
          TPointF c;
          if (linePointBeside(*item.shape, p, c) && !lieOver(trace, traces[size_t(item.which)])) ++pairs;
        });
        arcs.visit(at, kReach, [&](const GridItem& item) {
          ++looks;
          TPointF c;
          if (arcPointBeside(*item.shape, p, c) && !lieOver(trace, traces[size_t(item.which)])) ++pairs;
        });
      }
    if (meetsEnds(print))
      ends.visit(reachBox(print), kReach, [&](const GridItem& item) {
        ++looks;
        if (!mayReach(print, item.at)) return;
        for (const EndItem& end : item.spot->ends) {
          if (!IsLineArcOrBezier(*end.shape)) continue;
          ++looks;
          TPointF c;
          const bool beside =
              print.kind == TShapeKind::Line ? linePointBeside(s, end.at, c) : arcPointBeside(s, end.at, c);
          if (beside && !lieOver(trace, end.trace)) ++pairs;
        }
      });
    if (pairs > grownBound(bound.mostPairs, bound.pairsPerShape, k + 1) ||
        looks > grownBound(bound.mostLooks, bound.looksPerShape, k + 1))
      return k;
    for (int w = 0; w < 2; ++w) {
      const TPointF p = endOf(print, w);
      const auto [it, added] = spots.try_emplace(pointKey(p));
      if (added) {
        ends.insert({p.x, p.y, p.x, p.y}, {nullptr, 0, p, &it->second});
        near.insert(p, &it->second);
      }
      it->second.add({&s, w, p, trace, 0});
    }
    if (print.kind == TShapeKind::Line) lines.insert(reachBox(print), {&s, int(k)});
    if (print.kind == TShapeKind::Arc) arcs.insert(reachBox(print), {&s, int(k)});
  }
  return targets.size();
}

namespace {

// The order of a warning among those of its kind, as the whole check lists them: an axis line by
// its target; a gap by its two targets and their ends; an overlap by its record; a T-junction by
// its end's target and end, then the line (or, after every line, the arc) beside it. Targets are
// told by their labels, which follow the document's order.
using WarnKey = std::array<uint64_t, 4>;
constexpr uint64_t kArcAfterLines = UINT64_MAX;

// One warning found: listed, or hidden by one of its kind listed before it within 0.05.
struct Found {
  TLintKind kind = TLintKind::lkGap;
  WarnKey key{};
  TPointF at{};
  // The targets it belongs to (a gap's two in their order, a T-junction's end and line or arc, an
  // axis line's one), with its place in each one's list.
  std::array<const TSK_Path*, 2> owners{};
  std::array<uint32_t, 2> ownerSlot{};
  uint32_t cellSlot = 0;
  uint32_t listedSlot = 0;
  uint8_t which = 0;   // a T-junction's end
  bool placed = false; // finite, in the grid of its kind
  bool alive = false;
  bool listed = false;
  bool queued = false;
};

} // namespace

class KeptDrawingLint::Kept {
public:
  Kept() = default;

  std::vector<TLintWarning> run(const TShapeList& document, const TIntersections& intersections,
                                const SettingsState& settings)
  {
    update(document);
    readRecords(document, intersections);
    m_step = 0;
    return warnings(settings, false);
  }

  std::vector<TLintWarning> runAtStep(const TShapeList& document, const TIntersections& intersections,
                                      const SettingsState& settings, const StepChanges& step)
  {
    const bool fed = step.known && m_built && m_step != 0 && step.from == m_step && updateFrom(document, step);
    if (!fed) update(document);
    readRecords(document, intersections);
    // The document is the step's snapshot now: the next step tells its changes against this one.
    m_step = step.known ? step.to : 0;
    m_shapeCount = document.count();
    std::vector<TLintWarning> found = warnings(settings, fed);
#ifndef NDEBUG
    // Where assertions are kept, the shapes the step did not name are taken at their word: the
    // whole check of the same targets must find the very same warnings.
    if (fed) {
      const LintFindings whole = CheckDrawing(document, intersections, settings, LintBound::none(), &m_leftOut);
      if (found != whole.warnings || m_overlaidEnds != whole.overlaidEnds) {
        std::fprintf(stderr,
                     "The drawing check built on the changes of undo step %llu found %zu warnings and %zu overlaid "
                     "ends where the whole drawing has %zu and %zu (or others): the step did not name every shape "
                     "it changed.\n",
                     static_cast<unsigned long long>(step.to), found.size(), m_overlaidEnds, whole.warnings.size(),
                     whole.overlaidEnds);
        std::abort();
      }
    }
#endif
    return found;
  }

  // Lines and arcs the T-junction search has compared with ends so far.
  size_t candidatesLooked() const
  {
    return m_candidates;
  }
  size_t pairLooks() const
  {
    return m_pairLooks;
  }
  size_t overlaidEnds() const
  {
    return m_overlaidEnds;
  }
  const LintLeftOut& leftOut() const
  {
    return m_leftOut;
  }
  size_t recordsTouched() const
  {
    return m_recordsTouched;
  }
  void setBound(const LintBound& bound)
  {
    m_bound = bound;
  }

  void forget()
  {
    m_built = false;
    m_step = 0;
    m_shapeCount = 0;
    m_targets.clear();
    m_prints.clear();
    m_index.clear();
    m_labels.clear();
    m_lastLabel = 0;
    m_leftOut.clear();
    m_ends.clear();
    m_nearPoints.clear();
    m_spots.clear();
    m_lines.clear();
    m_arcs.clear();
    m_overlaidEnds = 0;
    m_records = nullptr;
    m_overlaps.clear();
    m_crossings.clear();
    m_crossingStamps = 0;
    m_touched.clear();
    m_found.clear();
    m_free.clear();
    m_dropped.clear();
    m_owned.clear();
    m_arcOf.clear();
    for (auto& cells : m_foundCells) cells.clear();
    for (auto& cells : m_listedCells) cells.clear();
    for (auto& listed : m_listed) listed.clear();
    m_queue.clear();
    m_bulk = false;
    m_texts.clear();
  }

private:
  // Brings the kept targets up to the document by a walk over every shape.
  void update(const TShapeList& document)
  {
    std::vector<const TSK_Path*> targets;
    std::vector<LintPrint> prints;
    const int32_t count = document.count();
    // Room for the shapes later steps add, which join the kept lists in place.
    const size_t room = size_t(count) + size_t(count) / 8 + 16;
    targets.reserve(room);
    prints.reserve(room);
    for (int32_t i = 0; i < count; ++i) {
      // The shapes lie all over the heap: the one a few steps on is asked for now.
      if (i + 8 < count) __builtin_prefetch(document[i + 8]);
      const TSK_Path* s = document[i];
      if (IsLintTarget(document, s)) {
        targets.push_back(s);
        prints.push_back(printOf(*s));
      }
    }
    std::vector<Change> changes;
    if (!m_built || outgrown(targets.size()) || !diff(targets, prints, changes) ||
        tooManyChanges(changes.size(), targets.size()) || !label(targets, changes)) {
      rebuild(targets, prints);
    } else {
      if (!changes.empty()) apply(targets, changes);
      m_targets = std::move(targets);
      m_prints = std::move(prints);
    }
  }

  // Brings the kept targets up to the document from the step's changes alone; false, with
  // nothing changed, when they do not tell enough (a target that comes or goes among the shapes
  // that stay, for one: every later target would move).
  bool updateFrom(const TShapeList& document, const StepChanges& step)
  {
    const int32_t count = document.count();
    if (count < m_shapeCount) return false;
    const size_t joined = size_t(count - m_shapeCount);
    const std::vector<TSK_Path*>& named = step.changed;
    if (named.size() < joined) return false;
    const size_t firstJoined = named.size() - joined;
    for (size_t j = 0; j < joined; ++j)
      if (document[m_shapeCount + int32_t(j)] != named[firstJoined + j]) return false;
    std::vector<Change> changes;
    std::vector<std::pair<size_t, LintPrint>> renewed;
    std::vector<const TSK_Path*> added;
    for (size_t i = 0; i < named.size(); ++i) {
      const TSK_Path* s = named[i];
      const bool target = IsLintTarget(document, s);
      const auto it = m_index.find(s);
      if (i >= firstJoined) {
        if (it != m_index.end()) return false;
        if (!target) continue;
        added.push_back(s);
        changes.push_back({s, std::nullopt, printOf(*s)});
        continue;
      }
      if ((it != m_index.end()) != target) return false;
      if (!target) continue;
      const size_t k = size_t(it->second);
      const LintPrint print = printOf(*s);
      if (print == m_prints[k]) continue;
      changes.push_back({s, m_prints[k], print});
      renewed.emplace_back(k, print);
    }
    if (tooManyChanges(changes.size(), m_targets.size() + added.size()) || outgrown(m_targets.size() + added.size()))
      return false;
    for (const auto& [k, print] : renewed) m_prints[k] = print;
    for (const Change& c : changes) {
      if (c.before) continue;
      m_index.emplace(c.shape, int(m_targets.size()));
      m_labels.emplace(c.shape, nextLabel());
      m_targets.push_back(c.shape);
      m_prints.push_back(*c.after);
    }
    if (!changes.empty()) applyChanges(changes, true);
    return true;
  }

  // The end overlaps follow the intersection list: the records new since the last read, at its
  // end, are looked at, and the crossings of the targets that changed again; the whole list is
  // read when that would be as much work, or when it is another list.
  void readRecords(const TShapeList& document, const TIntersections& intersections)
  {
    const int count = intersections.Count();
    if (m_records == &intersections && intersections.lastStamp() >= m_recordsStamp) {
      int first = count;
      while (first > 0 && intersections[first - 1]->FStamp > m_recordsStamp) --first;
      if (m_recordCount >= first && m_crossingStamps <= 2 * size_t(count) + 64 &&
          !tooManyChanges(size_t(count - first) + m_touched.size(), size_t(count))) {
        readNewRecords(document, intersections, first, m_recordCount > first);
        return;
      }
    }
    for (const auto& [stamp, id] : m_overlaps) drop(id);
    m_overlaps.clear();
    m_crossings.clear();
    m_crossingStamps = 0;
    for (int i = 0; i < count; ++i) {
      // Records and shapes lie all over the heap: those looked at a few steps on are asked for
      // now, the shapes of a crossing once its record is in.
      if (i + 8 < count) __builtin_prefetch(intersections[i + 8]);
      if (i + 4 < count && intersections[i + 4]->FIsCrossing)
        for (const TSK_Path* shape : {intersections[i + 4]->FPath1, intersections[i + 4]->FPath2})
          if (shape) __builtin_prefetch(&shape->FStartPt);
      noteRecord(document, *intersections[i]);
    }
    m_records = &intersections;
    m_recordsStamp = intersections.lastStamp();
    m_recordCount = count;
    m_touched.clear();
  }

  // The records before `first` were all read before (the stamps grow along the list); `removed`
  // tells that some records read before have left since.
  void readNewRecords(const TShapeList& document, const TIntersections& intersections, int first, bool removed)
  {
    const auto find = [&](uint64_t stamp) -> const TIntersection* {
      int low = 0, high = first;
      while (low < high) {
        const int middle = low + (high - low) / 2;
        if (intersections[middle]->FStamp < stamp)
          low = middle + 1;
        else
          high = middle;
      }
      return low < first && intersections[low]->FStamp == stamp ? intersections[low] : nullptr;
    };
    if (removed)
      for (auto it = m_overlaps.begin(); it != m_overlaps.end();) {
        if (find(it->first)) {
          ++it;
          continue;
        }
        drop(it->second);
        it = m_overlaps.erase(it);
      }
    // A crossing of a target that changed may have turned either way.
    for (const TSK_Path* shape : m_touched) {
      const auto it = m_crossings.find(shape);
      if (it == m_crossings.end()) continue;
      std::vector<uint64_t>& stamps = it->second;
      std::erase_if(stamps, [&](uint64_t stamp) {
        const TIntersection* ix = find(stamp);
        if (!ix) {
          --m_crossingStamps;
          return true;
        }
        const auto kept = m_overlaps.find(stamp);
        if (isEndOverlap(document, *ix)) {
          if (kept == m_overlaps.end()) addOverlap(*ix);
        } else if (kept != m_overlaps.end()) {
          drop(kept->second);
          m_overlaps.erase(kept);
        }
        return false;
      });
      if (stamps.empty()) m_crossings.erase(it);
    }
    const int count = intersections.Count();
    for (int i = first; i < count; ++i) noteRecord(document, *intersections[i]);
    m_recordsStamp = intersections.lastStamp();
    m_recordCount = count;
    m_touched.clear();
  }

  // A record read for the first time; it comes after every record read before.
  void noteRecord(const TShapeList& document, const TIntersection& ix)
  {
    if (!ix.FIsCrossing) return; // never an overlap, whatever its shapes do
    for (const TSK_Path* shape : {ix.FPath1, ix.FPath2}) {
      if (!shape) continue;
      m_crossings[shape].push_back(ix.FStamp);
      ++m_crossingStamps;
    }
    if (isEndOverlap(document, ix)) addOverlap(ix);
  }

  void addOverlap(const TIntersection& ix)
  {
    Found f;
    f.kind = TLintKind::lkOverlap;
    f.key = {ix.FStamp, 0, 0, 0};
    f.at = ix.FPoint;
    m_overlaps[ix.FStamp] = add(std::move(f));
  }

  // So many changes that checking the whole drawing again is quicker.
  static bool tooManyChanges(size_t changes, size_t targets)
  {
    return changes > std::max<size_t>(64, targets / 4);
  }
  // The grids' cells were sized for the targets there were: once their number has more than
  // doubled (tiny outlines poured into a drawing, step by step) the drawing is checked whole, on
  // cells laid out again.
  bool outgrown(size_t targets) const
  {
    return targets > 2 * m_laidOutFor + 64;
  }

  // A target that changed, came (no `before`) or went (no `after`).
  struct Change {
    const TSK_Path* shape;
    std::optional<LintPrint> before;
    std::optional<LintPrint> after;
  };

  bool m_built = false;
  LintBound m_bound;
  size_t m_laidOutFor = 0; // targets when the grids were laid out
  size_t m_candidates = 0;
  size_t m_pairLooks = 0;
  size_t m_recordsTouched = 0;
  // The undo step the kept targets were last brought up to, when a run was told it (0: none),
  // and the document's number of shapes then.
  uint64_t m_step = 0;
  int32_t m_shapeCount = 0;
  std::vector<const TSK_Path*> m_targets;
  std::vector<LintPrint> m_prints;
  std::unordered_map<const TSK_Path*, int> m_index; // position in m_targets
  // Labels growing along the targets' order, kept by a target while it stays: the warnings'
  // order needs no positions, which a deletion shifts.
  std::unordered_map<const TSK_Path*, uint64_t> m_labels;
  uint64_t m_lastLabel = 0;
  static constexpr uint64_t kLabelStep = uint64_t(1) << 24;
  // The targets the last whole check left out of the gap and T-junction search.
  LintLeftOut m_leftOut;
  // The points of the ends by their exact coordinates, each kept once in the grid.
  std::unordered_map<uint64_t, EndSpot> m_spots;
  ItemGrid m_ends{kEndCell};
  NearPointGrid m_nearPoints;
  ItemGrid m_lines{kTGapCell};
  ItemGrid m_arcs{kTGapCell};
  // The intersection list last read (one list for the life of the check; null: none), its
  // largest stamp and number of records then.
  const TIntersections* m_records = nullptr;
  uint64_t m_recordsStamp = 0;
  int m_recordCount = 0;
  // The end overlaps by their records' stamps.
  std::unordered_map<uint64_t, uint32_t> m_overlaps;
  // The stamps of the crossings of each shape (only a crossing can be an overlap), some maybe of
  // records that have left the list since, and how many stamps that is.
  std::unordered_map<const TSK_Path*, std::vector<uint64_t>> m_crossings;
  size_t m_crossingStamps = 0;
  // The targets that changed, came or went since the list was last read.
  std::vector<const TSK_Path*> m_touched;
  // The number of ends with a near end of a shape lying over their own (overPartners above 0).
  size_t m_overlaidEnds = 0;

  // The warnings found, listed or hidden, by number; numbers of dropped ones are taken again once
  // the listing has settled.
  std::vector<Found> m_found;
  std::vector<uint32_t> m_free;
  std::vector<uint32_t> m_dropped;
  // The warnings of each target.
  std::unordered_map<const TSK_Path*, std::vector<uint32_t>> m_owned;
  // The arc's T-junction of each end (2 × label's target, which), by the end's target.
  std::unordered_map<const TSK_Path*, std::array<uint32_t, 2>> m_arcOf;
  static constexpr uint32_t kNone = UINT32_MAX;
  // By kind: the warnings found and the ones listed, by cells of 0.1 mm, and the listed ones in
  // their order.
  static constexpr double kListCell = 0.1;
  std::array<std::unordered_map<uint64_t, std::vector<uint32_t>>, 4> m_foundCells;
  std::array<std::unordered_map<uint64_t, std::vector<uint32_t>>, 4> m_listedCells;
  std::array<std::set<std::pair<WarnKey, uint32_t>>, 4> m_listed;
  // Warnings whose listing may have changed, in their order; none while a whole check adds them
  // all (`m_bulk`).
  std::set<std::tuple<int, WarnKey, uint32_t>> m_queue;
  bool m_bulk = false;

  uint64_t labelOf(const TSK_Path* s) const
  {
    return m_labels.at(s);
  }
  uint64_t nextLabel()
  {
    m_lastLabel += kLabelStep;
    return m_lastLabel;
  }

  // Gives the targets that came labels between their neighbours'; false when there is no room
  // (the drawing is checked whole then, labelled afresh).
  bool label(const std::vector<const TSK_Path*>& targets, const std::vector<Change>& changes)
  {
    bool came = false;
    for (const Change& c : changes)
      if (!c.before) came = true;
    if (!came) return true;
    std::unordered_map<const TSK_Path*, uint64_t> given;
    uint64_t previous = 0;
    for (size_t k = 0; k < targets.size(); ++k) {
      const auto known = m_labels.find(targets[k]);
      // A target that went keeps no label: it is known here only when it stays.
      if (known != m_labels.end() && m_index.count(targets[k])) {
        previous = known->second;
        continue;
      }
      // A run of targets that came, up to the next one that stays.
      size_t end = k;
      while (end < targets.size() && !(m_labels.count(targets[end]) && m_index.count(targets[end]))) ++end;
      const uint64_t next = end < targets.size() ? m_labels.at(targets[end])
                                                 : std::max(previous, m_lastLabel) + kLabelStep * (end - k + 1);
      const uint64_t room = next - previous;
      if (room <= uint64_t(end - k)) return false;
      const uint64_t step = room / uint64_t(end - k + 1);
      for (size_t j = k; j < end; ++j) given[targets[j]] = previous + step * uint64_t(j - k + 1);
      previous = given[targets[end - 1]];
      k = end - 1;
    }
    for (const auto& [shape, value] : given) {
      m_labels[shape] = value;
      m_lastLabel = std::max(m_lastLabel, value);
    }
    return true;
  }

  // The changes from the kept targets; false when the targets that stay are not in their kept
  // order (the whole drawing is checked again then).
  bool diff(const std::vector<const TSK_Path*>& targets, const std::vector<LintPrint>& prints,
            std::vector<Change>& changes) const
  {
    // Most edits keep every target in its place and may add some at the end.
    size_t k = 0;
    for (; k < std::min(targets.size(), m_targets.size()) && targets[k] == m_targets[k]; ++k)
      if (!(prints[k] == m_prints[k])) changes.push_back({targets[k], m_prints[k], prints[k]});
    if (k == m_targets.size()) {
      for (; k < targets.size(); ++k) changes.push_back({targets[k], std::nullopt, prints[k]});
      return true;
    }
    if (targets.size() == m_targets.size()) {
      for (; k < targets.size(); ++k) {
        if (targets[k] == m_targets[k]) {
          if (!(prints[k] == m_prints[k])) changes.push_back({targets[k], m_prints[k], prints[k]});
          continue;
        }
        if (m_index.count(targets[k])) return false; // moved in the order
        changes.push_back({m_targets[k], m_prints[k], std::nullopt});
        changes.push_back({targets[k], std::nullopt, prints[k]});
      }
      return true;
    }
    changes.clear();
    std::vector<char> stays(m_targets.size(), 0);
    int last = -1;
    for (k = 0; k < targets.size(); ++k) {
      const auto it = m_index.find(targets[k]);
      if (it == m_index.end()) {
        changes.push_back({targets[k], std::nullopt, prints[k]});
        continue;
      }
      const int j = it->second;
      if (j <= last) return false;
      last = j;
      stays[size_t(j)] = 1;
      if (!(prints[k] == m_prints[size_t(j)])) changes.push_back({targets[k], m_prints[size_t(j)], prints[k]});
    }
    for (size_t j = 0; j < m_targets.size(); ++j)
      if (!stays[j]) changes.push_back({m_targets[j], m_prints[j], std::nullopt});
    return true;
  }

  // The whole drawing checked again, within the bound: the targets past it are left out.
  void rebuild(std::vector<const TSK_Path*>& targets, std::vector<LintPrint>& prints)
  {
    forget();
    layOutGrids(prints, m_lines, m_arcs, m_ends);
    m_laidOutFor = prints.size();
    const size_t reach = LintReach(targets, m_bound);
    m_bulk = true;
    for (size_t k = reach; k < targets.size(); ++k) m_leftOut.insert(targets[k]);
    std::vector<Change> changes;
    changes.reserve(targets.size());
    m_labels.reserve(targets.size());
    for (size_t k = 0; k < targets.size(); ++k) {
      changes.push_back({targets[k], std::nullopt, prints[k]});
      m_labels.emplace(targets[k], nextLabel());
    }
    apply(targets, changes);
    m_targets = std::move(targets);
    m_prints = std::move(prints);
    m_built = true;
  }

  void apply(const std::vector<const TSK_Path*>& targets, const std::vector<Change>& changes)
  {
    // Positions first, as the order of the targets that stay tells it.
    if (m_built && targets.size() == m_targets.size()) {
      for (const Change& c : changes)
        if (!c.after) m_index.erase(c.shape);
      for (size_t k = 0; k < targets.size(); ++k)
        if (targets[k] != m_targets[k]) m_index[targets[k]] = int(k);
    } else if (m_built && targets.size() > m_targets.size() &&
               std::equal(m_targets.begin(), m_targets.end(), targets.begin())) {
      for (size_t k = m_targets.size(); k < targets.size(); ++k) m_index.emplace(targets[k], int(k));
    } else {
      m_index.clear();
      m_index.reserve(targets.size());
      for (size_t k = 0; k < targets.size(); ++k) m_index.emplace(targets[k], int(k));
    }
    applyChanges(changes, m_built);
  }

  // The grids, the warnings and the overlaid ends follow the changes; the positions and labels of
  // the targets are already those after them. The warnings of a changed target go with its old
  // ends, which let go of the near ends of shapes lying over it; its new ends find their gaps and
  // hold those ends again. Ends join one target after another, each meeting the ends there
  // already, so every pair of ends is met once. A target left out that changes is checked from
  // now on (`joining`); one that goes is forgotten.
  void applyChanges(const std::vector<Change>& changes, bool joining)
  {
    std::unordered_set<const TSK_Path*> changed;
    changed.reserve(changes.size());
    for (const Change& c : changes) changed.insert(c.shape);
    // Ends whose nearest arc may have changed: the old arc went.
    std::vector<std::pair<const TSK_Path*, int>> arcEnds;
    for (const Change& c : changes) {
      if (joining) m_leftOut.erase(c.shape);
      if (!c.before) continue;
      dropOwned(c.shape, changed, arcEnds);
      for (int w = 0; w < 2; ++w) dropEnd(endOf(*c.before, w), c.shape, w);
      if (c.before->kind == TShapeKind::Line) m_lines.erase(reachBox(*c.before), {c.shape, 0});
      if (c.before->kind == TShapeKind::Arc) m_arcs.erase(reachBox(*c.before), {c.shape, 0});
    }
    for (const Change& c : changes) {
      m_touched.push_back(c.shape);
      if (!c.after) {
        m_labels.erase(c.shape);
        m_leftOut.erase(c.shape);
        m_arcOf.erase(c.shape);
      }
    }
    std::vector<const Change*> checked;
    for (const Change& c : changes) {
      if (!c.after) continue;
      // The print holds what the axis test reads: only the lines near an axis are looked at.
      if (mayBeOnAxis(*c.after) && almostOnAxis(*c.shape)) addAxis(*c.shape);
      if (m_leftOut.count(c.shape)) continue;
      checked.push_back(&c);
      const LintTrace trace = traceOf(*c.after);
      for (int w = 0; w < 2; ++w) insertEnd(endOf(*c.after, w), c.shape, w, trace);
      for (int w = 0; w < 2; ++w) meetPartners(endOf(*c.after, w), c.shape, w);
      if (c.after->kind == TShapeKind::Line) m_lines.insert(reachBox(*c.after), {c.shape, 0});
      if (c.after->kind == TShapeKind::Arc) m_arcs.insert(reachBox(*c.after), {c.shape, 0});
    }

    // T-junctions: the changed targets' own ends against every line and arc; the ends of the
    // targets that stay against the changed lines, and against the arcs when a changed arc may
    // have become or stopped being the nearest.
    for (const Change* c : checked) {
      if (!IsLineArcOrBezier(*c->shape)) continue;
      for (int w = 0; w < 2; ++w) {
        findLineTGaps(*c->shape, w);
        findArcTGap(*c->shape, w);
      }
    }
    // Checking the whole drawing, every end looks for itself.
    for (const Change* c : checked) {
      const LintPrint& print = *c->after;
      if (!m_built || !meetsEnds(print)) continue;
      const TSK_Path& shape = *c->shape;
      std::optional<LintTrace> ownTrace;
      m_ends.visit(reachBox(print), kReach, [&](const GridItem& item) {
        ++m_candidates;
        if (!mayReach(print, item.at)) return;
        for (const EndItem& end : item.spot->ends) {
          if (changed.count(end.shape) || !IsLineArcOrBezier(*end.shape)) continue;
          ++m_candidates;
          if (print.kind == TShapeKind::Arc) {
            arcEnds.emplace_back(end.shape, end.which);
            continue;
          }
          TPointF c;
          if (!linePointBeside(shape, end.at, c)) continue;
          if (!ownTrace) ownTrace = traceOf(print);
          if (!lieOver(end.trace, *ownTrace)) addLineTGap(*end.shape, end.which, shape, c);
        }
      });
    }
    std::sort(arcEnds.begin(), arcEnds.end());
    arcEnds.erase(std::unique(arcEnds.begin(), arcEnds.end()), arcEnds.end());
    for (const auto& [shape, w] : arcEnds) {
      if (changed.count(shape) || !m_index.count(shape) || m_leftOut.count(shape)) continue;
      const auto it = m_arcOf.find(shape);
      if (it != m_arcOf.end() && it->second[size_t(w)] != kNone) drop(it->second[size_t(w)]);
      findArcTGap(*shape, w);
    }
  }

  // Drops the warnings of a target that changed or went. An arc's T-junction of an end that
  // stays leaves that end to look for its nearest arc again.
  void dropOwned(const TSK_Path* shape, const std::unordered_set<const TSK_Path*>& changed,
                 std::vector<std::pair<const TSK_Path*, int>>& arcEnds)
  {
    const auto it = m_owned.find(shape);
    if (it == m_owned.end()) return;
    const std::vector<uint32_t> owned = it->second;
    for (const uint32_t id : owned) {
      const Found& f = m_found[id];
      if (f.kind == TLintKind::lkTGap && f.key[2] == kArcAfterLines && f.owners[1] == shape &&
          !changed.count(f.owners[0]))
        arcEnds.emplace_back(f.owners[0], f.which);
      drop(id);
    }
  }

  void addAxis(const TSK_Path& s)
  {
    Found f;
    f.kind = TLintKind::lkAxis;
    f.key = {labelOf(&s), 0, 0, 0};
    f.at = midpoint(s.FStartPt, s.FEndPt);
    f.owners = {&s, nullptr};
    add(std::move(f));
  }

  void addGap(const EndItem& a, const EndItem& b)
  {
    const uint64_t la = labelOf(a.shape), lb = labelOf(b.shape);
    const EndItem& first = la < lb ? a : b;
    const EndItem& second = la < lb ? b : a;
    Found f;
    f.kind = TLintKind::lkGap;
    f.key = {std::min(la, lb), std::max(la, lb), uint64_t(first.which), uint64_t(second.which)};
    f.at = midpoint(first.at, second.at);
    f.owners = {first.shape, second.shape};
    add(std::move(f));
  }

  void addLineTGap(const TSK_Path& s, int w, const TSK_Path& line, TPointF c)
  {
    Found f;
    f.kind = TLintKind::lkTGap;
    f.key = {labelOf(&s), uint64_t(w), labelOf(&line), 0};
    f.at = c;
    f.owners = {&s, &line};
    f.which = uint8_t(w);
    add(std::move(f));
  }

  // The lines beside an end of s, each once.
  void findLineTGaps(const TSK_Path& s, int w)
  {
    const TPointF p = w == 0 ? s.FStartPt : s.FEndPt;
    // Its trace is worked out the first time a line is found beside the end: most have none.
    std::optional<LintTrace> ownTrace;
    std::vector<std::pair<const TSK_Path*, TPointF>> beside;
    m_lines.visit({p.x, p.y, p.x, p.y}, kReach, [&](const GridItem& item) {
      ++m_candidates;
      TPointF c;
      if (item.shape == &s || !linePointBeside(*item.shape, p, c)) return;
      if (!ownTrace) ownTrace = traceOf(s);
      if (!lieOver(*ownTrace, traceOf(*item.shape))) beside.emplace_back(item.shape, c);
    });
    std::sort(beside.begin(), beside.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    beside.erase(
        std::unique(beside.begin(), beside.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        beside.end());
    for (const auto& [line, c] : beside) addLineTGap(s, w, *line, c);
  }

  // Of the arcs beside an end of s the nearest, the first in the targets' order on a tie.
  void findArcTGap(const TSK_Path& s, int w)
  {
    const TPointF p = w == 0 ? s.FStartPt : s.FEndPt;
    std::optional<LintTrace> ownTrace;
    std::optional<std::tuple<float, uint64_t, const TSK_Path*, TPointF>> nearest;
    m_arcs.visit({p.x, p.y, p.x, p.y}, kReach, [&](const GridItem& item) {
      ++m_candidates;
      TPointF q;
      if (item.shape == &s || !arcPointBeside(*item.shape, p, q)) return;
      if (!ownTrace) ownTrace = traceOf(s);
      if (lieOver(*ownTrace, traceOf(*item.shape))) return;
      const std::tuple<float, uint64_t, const TSK_Path*, TPointF> offer{PointDistance(p, q), labelOf(item.shape),
                                                                        item.shape, q};
      if (!nearest || std::get<0>(offer) < std::get<0>(*nearest) ||
          (std::get<0>(offer) == std::get<0>(*nearest) && std::get<1>(offer) < std::get<1>(*nearest)))
        nearest = offer;
    });
    if (!nearest) return;
    Found f;
    f.kind = TLintKind::lkTGap;
    f.key = {labelOf(&s), uint64_t(w), kArcAfterLines, 0};
    f.at = std::get<3>(*nearest);
    f.owners = {&s, std::get<2>(*nearest)};
    f.which = uint8_t(w);
    const uint32_t id = add(std::move(f));
    auto& arcs = m_arcOf.try_emplace(&s, std::array<uint32_t, 2>{kNone, kNone}).first->second;
    arcs[size_t(w)] = id;
  }

  // Keeps an end at its point.
  void insertEnd(TPointF p, const TSK_Path* shape, int which, const LintTrace& trace)
  {
    const auto [it, added] = m_spots.try_emplace(pointKey(p));
    if (added) {
      m_ends.insert({p.x, p.y, p.x, p.y}, {nullptr, 0, p, &it->second});
      m_nearPoints.insert(p, &it->second);
    }
    it->second.add({shape, which, p, trace, 0});
  }
  // Drops an end kept at its point; the near ends of shapes lying over its own let go of it.
  void dropEnd(TPointF p, const TSK_Path* shape, int which)
  {
    const auto it = m_spots.find(pointKey(p));
    if (it == m_spots.end()) return;
    if (const EndItem* end = it->second.find(shape, which)) {
      const LintTrace trace = end->trace;
      forPartners(*end, [&](EndItem& other) {
        if (lieOver(trace, other.trace)) letGo(other);
      });
    }
    EndItem dropped{};
    if (!it->second.remove(shape, which, dropped)) return;
    if (dropped.overPartners > 0) --m_overlaidEnds;
    if (it->second.ends.empty()) {
      m_ends.erase({p.x, p.y, p.x, p.y}, {nullptr, 0, p, &it->second});
      m_nearPoints.erase(p, &it->second);
      m_spots.erase(it);
    }
  }
  // An end just kept meets the near ends of other targets: a gap with each shape that does not
  // lie over its own, a hold on each that does.
  void meetPartners(TPointF p, const TSK_Path* shape, int which)
  {
    EndItem* own = findEnd(p, shape, which);
    if (!own) return;
    forPartners(*own, [&](EndItem& other) {
      if (lieOver(own->trace, other.trace)) {
        hold(*own);
        hold(other);
      } else {
        addGap(*own, other);
      }
    });
  }
  void hold(EndItem& end)
  {
    if (end.overPartners++ == 0) ++m_overlaidEnds;
  }
  void letGo(EndItem& end)
  {
    if (end.overPartners == 0 || --end.overPartners > 0) return;
    --m_overlaidEnds;
  }
  EndItem* findEnd(TPointF p, const TSK_Path* shape, int which)
  {
    const auto it = m_spots.find(pointKey(p));
    if (it == m_spots.end()) return nullptr;
    return it->second.find(shape, which);
  }

  // Calls `partner` with each near end of another target of `end`. The ends at one point are
  // looked at together, so a pile at the end's own point costs one look.
  template <typename Partner> void forPartners(const EndItem& end, Partner&& partner)
  {
    const TPointF p = end.at;
    const TSK_Path* shape = end.shape;
    m_nearPoints.visit(p, [&](EndSpot& spot) {
      ++m_pairLooks;
      if (spot.ends.empty() || !nearPoints(p, spot.ends.front().at)) return;
      for (EndItem& other : spot.ends) {
        ++m_pairLooks;
        if (other.shape != shape) partner(other);
      }
    });
  }

  // The warnings found: each is kept in the grid of its kind and with its targets, and is listed
  // unless one of its kind listed before it lies within 0.05. A warning that comes, or a listed
  // one that goes, has the listing settled again around it, in the warnings' order, when the
  // warnings are next asked for.
  static bool finite(TPointF p)
  {
    return std::isfinite(p.x) && std::isfinite(p.y);
  }
  static uint64_t listCell(int64_t x, int64_t y)
  {
    return cellKey(x, y);
  }
  static uint64_t cellOf(TPointF p)
  {
    return listCell(gridCell(p.x, kListCell), gridCell(p.y, kListCell));
  }
  template <typename F> static void aroundCells(TPointF p, F&& f)
  {
    const int64_t cx = gridCell(p.x, kListCell), cy = gridCell(p.y, kListCell);
    for (int64_t x = cx - 1; x <= cx + 1; ++x)
      for (int64_t y = cy - 1; y <= cy + 1; ++y) f(listCell(x, y));
  }
  static void eraseSlot(std::vector<uint32_t>& list, uint32_t slot,
                        const std::function<void(uint32_t, uint32_t)>& moved)
  {
    if (slot + 1 != list.size()) {
      list[slot] = list.back();
      moved(list[slot], slot);
    }
    list.pop_back();
  }

  uint32_t add(Found&& found)
  {
    ++m_recordsTouched;
    uint32_t id;
    if (!m_free.empty()) {
      id = m_free.back();
      m_free.pop_back();
    } else {
      id = uint32_t(m_found.size());
      m_found.emplace_back();
    }
    Found& f = m_found[id];
    f = std::move(found);
    f.alive = true;
    f.listed = false;
    f.queued = false;
    f.placed = finite(f.at);
    if (f.placed) {
      auto& cell = m_foundCells[size_t(f.kind)][cellOf(f.at)];
      f.cellSlot = uint32_t(cell.size());
      cell.push_back(id);
    }
    for (size_t o = 0; o < 2; ++o) {
      if (!f.owners[o] || (o == 1 && f.owners[1] == f.owners[0])) continue;
      auto& owned = m_owned[f.owners[o]];
      f.ownerSlot[o] = uint32_t(owned.size());
      owned.push_back(id);
    }
    enqueue(id);
    return id;
  }

  void drop(uint32_t id)
  {
    ++m_recordsTouched;
    Found& f = m_found[id];
    if (!f.alive) return;
    f.alive = false;
    if (f.listed) unlist(id);
    if (f.placed) {
      auto& cells = m_foundCells[size_t(f.kind)];
      const auto it = cells.find(cellOf(f.at));
      eraseSlot(it->second, f.cellSlot, [&](uint32_t other, uint32_t slot) { m_found[other].cellSlot = slot; });
      if (it->second.empty()) cells.erase(it);
    }
    for (size_t o = 0; o < 2; ++o) {
      const TSK_Path* owner = f.owners[o];
      if (!owner || (o == 1 && owner == f.owners[0])) continue;
      const auto it = m_owned.find(owner);
      eraseSlot(it->second, f.ownerSlot[o], [&](uint32_t other, uint32_t slot) {
        Found& g = m_found[other];
        g.ownerSlot[g.owners[0] == owner ? 0 : 1] = slot;
      });
      if (it->second.empty()) m_owned.erase(it);
    }
    if (f.kind == TLintKind::lkTGap && f.key[2] == kArcAfterLines) {
      const auto it = m_arcOf.find(f.owners[0]);
      if (it != m_arcOf.end() && it->second[f.which] == id) {
        it->second[f.which] = kNone;
        if (it->second[0] == kNone && it->second[1] == kNone) m_arcOf.erase(it);
      }
    }
    m_texts.erase(id);
    m_dropped.push_back(id);
  }

  void enqueue(uint32_t id)
  {
    Found& f = m_found[id];
    if (f.queued || m_bulk) return;
    f.queued = true;
    m_queue.emplace(int(f.kind), f.key, id);
  }

  // Takes a listed warning off the list; the hidden ones around it may be listed now.
  void unlist(uint32_t id)
  {
    Found& f = m_found[id];
    f.listed = false;
    m_listed[size_t(f.kind)].erase({f.key, id});
    if (!f.placed) return;
    auto& cells = m_listedCells[size_t(f.kind)];
    const auto it = cells.find(cellOf(f.at));
    eraseSlot(it->second, f.listedSlot, [&](uint32_t other, uint32_t slot) { m_found[other].listedSlot = slot; });
    if (it->second.empty()) cells.erase(it);
    const TPointF at = f.at;
    const auto& found = m_foundCells[size_t(f.kind)];
    aroundCells(at, [&](uint64_t key) {
      const auto cell = found.find(key);
      if (cell == found.end()) return;
      for (const uint32_t other : cell->second) {
        ++m_recordsTouched;
        const Found& g = m_found[other];
        if (!g.listed && g.key > f.key && IsClosePoint(at, g.at)) enqueue(other);
      }
    });
  }

  // `hiding`: listed warnings after it may lie near (not while they are listed in their order).
  void list(uint32_t id, bool hiding = true)
  {
    Found& f = m_found[id];
    f.listed = true;
    m_listed[size_t(f.kind)].emplace(f.key, id);
    if (!f.placed) return;
    auto& cell = m_listedCells[size_t(f.kind)][cellOf(f.at)];
    f.listedSlot = uint32_t(cell.size());
    cell.push_back(id);
    if (!hiding) return;
    // The listed ones after it within 0.05 are hidden by it now.
    const auto& listed = m_listedCells[size_t(f.kind)];
    aroundCells(f.at, [&](uint64_t key) {
      const auto cell = listed.find(key);
      if (cell == listed.end()) return;
      for (const uint32_t other : cell->second) {
        ++m_recordsTouched;
        const Found& g = m_found[other];
        if (other != id && g.key > f.key && IsClosePoint(f.at, g.at)) enqueue(other);
      }
    });
  }

  // Whether no warning of its kind listed before it lies within 0.05.
  bool shouldList(uint32_t id)
  {
    const Found& f = m_found[id];
    if (!f.placed) return true;
    bool hidden = false;
    const auto& listed = m_listedCells[size_t(f.kind)];
    aroundCells(f.at, [&](uint64_t key) {
      if (hidden) return;
      const auto cell = listed.find(key);
      if (cell == listed.end()) return;
      for (const uint32_t other : cell->second) {
        ++m_recordsTouched;
        const Found& g = m_found[other];
        if (other != id && g.key < f.key && IsClosePoint(g.at, f.at)) {
          hidden = true;
          return;
        }
      }
    });
    return !hidden;
  }

  // Settles the listing in the warnings' order: whatever is settled lies before what is asked.
  // After a whole check every warning is new: they are listed in their order at once.
  void settle()
  {
    if (m_bulk) {
      m_bulk = false;
      std::vector<std::tuple<int, WarnKey, uint32_t>> order;
      for (uint32_t id = 0; id < m_found.size(); ++id)
        if (m_found[id].alive) order.emplace_back(int(m_found[id].kind), m_found[id].key, id);
      std::sort(order.begin(), order.end());
      for (const auto& [kind, key, id] : order)
        if (shouldList(id)) list(id, false);
    }
    while (!m_queue.empty()) {
      const uint32_t id = std::get<2>(*m_queue.begin());
      m_queue.erase(m_queue.begin());
      Found& f = m_found[id];
      f.queued = false;
      if (!f.alive) continue;
      const bool should = shouldList(id);
      if (should == f.listed) continue;
      if (should)
        list(id);
      else
        unlist(id);
    }
    for (const uint32_t id : m_dropped) {
      m_found[id] = Found{};
      m_free.push_back(id);
    }
    m_dropped.clear();
  }

  static TPointF shapeEnd(const TSK_Path& s, uint64_t which)
  {
    return which == 0 ? s.FStartPt : s.FEndPt;
  }
  // The text of a warning, as the whole check writes it.
  static std::string textOf(const Found& f, const SettingsState& settings)
  {
    switch (f.kind) {
    case TLintKind::lkAxis: {
      const TSK_Path& s = *f.owners[0];
      return settings.translateFormatted("lintInfoAxis",
                                         {FoldAngleTo45(LineAngleDeg(s)), double(s.FStartPt.x), double(s.FStartPt.y),
                                          double(s.FEndPt.x), double(s.FEndPt.y)});
    }
    case TLintKind::lkGap: {
      const TPointF p = shapeEnd(*f.owners[0], f.key[2]), q = shapeEnd(*f.owners[1], f.key[3]);
      return settings.translateFormatted("lintInfoGap",
                                         {PointDistance(p, q), double(p.x), double(p.y), double(q.x), double(q.y)});
    }
    case TLintKind::lkOverlap:
      return settings.translateFormatted("lintInfoOverlap", {double(f.at.x), double(f.at.y)});
    case TLintKind::lkTGap: {
      const TPointF p = shapeEnd(*f.owners[0], f.which);
      return settings.translateFormatted("lintInfoTGap", {PointDistance(p, f.at), double(p.x), double(p.y)});
    }
    }
    return {};
  }

  // The texts kept were written in this language from this table, in this round.
  const void* m_textTable = nullptr;
  std::string m_textLanguage;
  uint64_t m_textRound = 1;
  // The texts of the listed warnings, with the round each was written in.
  std::unordered_map<uint32_t, std::pair<uint64_t, std::string>> m_texts;

  // The warnings listed, in the order of the whole check. The texts written for the run before
  // are taken again when `keepTexts` and the language is the same; a text is written only for a
  // warning that is listed.
  std::vector<TLintWarning> warnings(const SettingsState& settings, bool keepTexts)
  {
    if (!keepTexts || m_textTable != settings.FMultiLang || m_textLanguage != settings.FLangID) {
      ++m_textRound;
      m_textTable = settings.FMultiLang;
      m_textLanguage = settings.FLangID;
    }
    settle();
    std::vector<TLintWarning> out;
    size_t count = 0;
    for (const auto& listed : m_listed) count += listed.size();
    out.reserve(count);
    for (const TLintKind kind : {TLintKind::lkAxis, TLintKind::lkGap, TLintKind::lkOverlap, TLintKind::lkTGap}) {
      for (const auto& [key, id] : m_listed[size_t(kind)]) {
        Found& f = m_found[id];
        auto& [round, text] = m_texts[id];
        if (round != m_textRound) {
          text = textOf(f, settings);
          round = m_textRound;
        }
        out.push_back({f.at, kind, text});
      }
    }
    return out;
  }
};

KeptDrawingLint::KeptDrawingLint() : m_kept(std::make_unique<Kept>()) {}

KeptDrawingLint::~KeptDrawingLint() = default;

std::vector<TLintWarning> KeptDrawingLint::run(const TShapeList& document, const TIntersections& intersections,
                                               const SettingsState& settings)
{
  return m_kept->run(document, intersections, settings);
}

std::vector<TLintWarning> KeptDrawingLint::runAtStep(const TShapeList& document, const TIntersections& intersections,
                                                     const SettingsState& settings, const StepChanges& step)
{
  return m_kept->runAtStep(document, intersections, settings, step);
}

void KeptDrawingLint::forget()
{
  m_kept->forget();
}

size_t KeptDrawingLint::candidatesLooked() const
{
  return m_kept->candidatesLooked();
}

size_t KeptDrawingLint::pairLooks() const
{
  return m_kept->pairLooks();
}

size_t KeptDrawingLint::overlaidEnds() const
{
  return m_kept->overlaidEnds();
}

const LintLeftOut& KeptDrawingLint::leftOut() const
{
  return m_kept->leftOut();
}

size_t KeptDrawingLint::shapesLeftOut() const
{
  return m_kept->leftOut().size();
}

size_t KeptDrawingLint::recordsTouched() const
{
  return m_kept->recordsTouched();
}

void KeptDrawingLint::setBound(const LintBound& bound)
{
  m_kept->setBound(bound);
}

GapPartner FindGapPartnerEnd(const TShapeList& document, const TSK_Path& shape, TPointF p)
{
  GapPartner best;
  float bestDistance = 0;
  for (TSK_Path* other : document) {
    if (other == &shape || !IsLintTarget(document, other)) continue;
    for (const TPointF e : {other->FStartPt, other->FEndPt}) {
      if (!IsNearPoint(p, e)) continue;
      const float d = PointDistance(p, e);
      if (!best.shape || d < bestDistance) {
        best = {other, e};
        bestDistance = d;
      }
    }
  }
  return best;
}

TSK_Path* FindTGapLine(const TShapeList& document, TPointF p, const TSK_Path& shape, TPointF& c)
{
  return nearestBeside(document, p, shape, c, [&](const TSK_Path& line, TPointF& q) {
    if (!isLine(line) || !IsLintTarget(document, &line) || line.FStartPt == line.FEndPt) return false;
    double t = 0;
    q = projectOnLine(line, p, t);
    return t > 0.001 && t < 0.999 && IsNearPoint(p, q) && !nearEnd(line, q);
  });
}

TSK_Path* FindTGapArc(const TShapeList& document, TPointF p, const TSK_Path& shape, TPointF& c)
{
  return nearestBeside(document, p, shape, c, [&](const TSK_Path& arc, TPointF& q) {
    return isArc(arc) && IsLintTarget(document, &arc) && arcPointBeside(arc, p, q);
  });
}

TGapArcFinder::TGapArcFinder(const TShapeList& document) : m_index(std::make_unique<ShapeBoxIndex>())
{
  for (TSK_Path* s : document) {
    if (!isArc(*s) || !IsLintTarget(document, s)) continue;
    m_index->insert(int(m_arcs.size()), arcBox(*s));
    m_arcs.push_back(s);
  }
}

TGapArcFinder::~TGapArcFinder() = default;

TSK_Path* TGapArcFinder::find(TPointF p, const TSK_Path& shape, TPointF& c) const
{
  // Candidates come in document order, as the full scan visits them.
  std::vector<TSK_Path*> candidates;
  for (int i : m_index->query({p.x, p.y, p.x, p.y}, kNear + 1e-3f)) candidates.push_back(m_arcs[size_t(i)]);
  return nearestBeside(candidates, p, shape, c,
                       [&](const TSK_Path& arc, TPointF& q) { return arcPointBeside(arc, p, q); });
}

void TGapArcFinder::moved(const TSK_Path& arc)
{
  // The old box stays listed: it only adds a candidate that the live test then refuses.
  for (size_t i = 0; i < m_arcs.size(); ++i)
    if (m_arcs[i] == &arc) m_index->insert(int(i), arcBox(arc));
}

namespace {

// The overlaps of a LINE with other target LINEs: crossings close to an end of each.
std::vector<const TIntersection*> lineOverlapsOf(const TShapeList& document, const TIntersections& intersections,
                                                 const TSK_Path& shape)
{
  std::vector<const TIntersection*> out;
  if (!isLine(shape)) return out;
  for (const auto& ix : intersections) {
    if (ix->FPath1 != &shape && ix->FPath2 != &shape) continue;
    if (isEndOverlap(document, *ix) && isLine(*ix->FPath1) && isLine(*ix->FPath2)) out.push_back(ix.get());
  }
  return out;
}

} // namespace

bool CheckLintOf(const TShapeList& document, const TIntersections& intersections, const TSK_Path& shape)
{
  if (!IsLintTarget(document, &shape)) return false;
  if (almostOnAxis(shape)) return true;
  for (const TPointF p : {shape.FStartPt, shape.FEndPt}) {
    const GapPartner partner = FindGapPartnerEnd(document, shape, p);
    if (partner.shape && (IsLineArcOrBezier(shape) || isLine(*partner.shape))) return true;
  }
  if (!lineOverlapsOf(document, intersections, shape).empty()) return true;
  if (!IsLineArcOrBezier(shape)) return false;
  for (const TPointF p : {shape.FStartPt, shape.FEndPt}) {
    TPointF c;
    if (FindTGapLine(document, p, shape, c) || FindTGapArc(document, p, shape, c)) return true;
  }
  return false;
}

namespace {

// The shapes a fix changes: each loses its intersection records before its first change and
// gets them back at the end.
class ChangedShapes {
public:
  explicit ChangedShapes(const EditContext& ctx) : m_ctx(ctx) {}
  void touch(TSK_Path& s)
  {
    if (std::find(m_list.begin(), m_list.end(), &s) != m_list.end()) return;
    m_ctx.RemoveIntersectionsOf(&s);
    m_list.push_back(&s);
  }
  void changed() { m_any = true; }
  bool any() const { return m_any; }
  const std::vector<TSK_Path*>& list() const { return m_list; }

private:
  const EditContext& m_ctx;
  std::vector<TSK_Path*> m_list;
  bool m_any = false;
};

// The start when it is at most as far from p as the end.
bool startIsNearer(const TSK_Path& s, TPointF p)
{
  return PointDistance(s.FStartPt, p) <= PointDistance(s.FEndPt, p);
}

bool moveEnd(ChangedShapes& changed, TSK_Path& s, bool atStart, TPointF p)
{
  changed.touch(s);
  if (!MoveShapeEnd(s, atStart, p)) return false;
  changed.changed();
  return true;
}

} // namespace

bool ResolveLintIssuesOf(const EditContext& ctx, TSK_Path& shape, TPointF rightClick)
{
  const TShapeList& document = ctx.document();
  if (document.indexOf(&shape) < 0 || !IsLintTarget(document, &shape)) return false;
  ChangedShapes changed(ctx);

  struct Overlap {
    TSK_Path* a;
    TSK_Path* b;
    TPointF x;
  };
  std::vector<Overlap> overlaps;
  for (const TIntersection* ix : lineOverlapsOf(document, ctx.state.document.FIntersections, shape))
    overlaps.push_back({ix->FPath1, ix->FPath2, ix->FPoint});

  for (const bool atStart : {true, false}) {
    const TPointF p = atStart ? shape.FStartPt : shape.FEndPt;
    const GapPartner partner = FindGapPartnerEnd(document, shape, p);
    if (!partner.shape) continue;
    if (isLine(shape) || !isLine(*partner.shape)) {
      moveEnd(changed, shape, atStart, partner.end);
    } else {
      moveEnd(changed, *partner.shape, startIsNearer(*partner.shape, partner.end), p);
    }
  }
  for (const Overlap& o : overlaps) {
    for (TSK_Path* line : {o.a, o.b}) moveEnd(changed, *line, startIsNearer(*line, o.x), o.x);
  }
  if (almostOnAxis(shape)) {
    const bool horizontal = std::fabs(FoldAngleToHalfTurn(LineAngleDeg(shape))) <= 45.0f;
    changed.touch(shape);
    if (SnapLineToAxis(shape, horizontal ? LineAxis::Horizontal : LineAxis::Vertical, -1.0f,
                       !startIsNearer(shape, rightClick)))
      changed.changed();
  }
  if (IsLineArcOrBezier(shape)) {
    for (auto* find : {&FindTGapLine, &FindTGapArc}) {
      for (const bool atStart : {true, false}) {
        TPointF c;
        if (find(document, atStart ? shape.FStartPt : shape.FEndPt, shape, c)) moveEnd(changed, shape, atStart, c);
      }
    }
  }
  ctx.UpdateIntersectionsOf(changed.list());
  if (!changed.any()) return false;
  ctx.services.RefreshCanvas();
  TakeUndoSnapshot(ctx);
  ctx.services.RefreshCanvas();
  return true;
}

std::string LintHintKey(TLintKind kind)
{
  switch (kind) {
  case TLintKind::lkGap:
    return "lintHintGap";
  case TLintKind::lkAxis:
    return "lintHintAxis";
  case TLintKind::lkOverlap:
    return "lintHintOverlap";
  case TLintKind::lkTGap:
    return "lintHintTGap";
  }
  return {};
}

} // namespace skivora
