#include "tools/DrawingLint.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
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
#include <cmath>
#include <tuple>

namespace skivora {

namespace {

constexpr float kNear = 0.2f;
// Grid cells of the T-junction search, in millimetres: most outlines' boxes cover a few of them.
constexpr float kTGapCell = 16.0f;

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

bool almostOnAxis(const TSK_Path& s)
{
  if (!isLine(s)) return false;
  // A line more than about half a degree off both axes needs no angle worked out (tan 0.5° is
  // 0.00873; the bound leaves room for rounding).
  const float dx = std::fabs(s.FEndPt.x - s.FStartPt.x);
  const float dy = std::fabs(s.FEndPt.y - s.FStartPt.y);
  if (std::min(dx, dy) > 0.0088f * std::max(dx, dy)) return false;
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

class WarningCollector {
public:
  explicit WarningCollector(const SettingsState& settings) : m_settings(settings) {}

  void add(TLintKind kind, TPointF at, const std::string& key, const std::vector<PhraseArg>& args)
  {
    for (const TLintWarning& w : m_list)
      if (w.Kind == kind && IsClosePoint(w.Point, at)) return;
    m_list.push_back({at, kind, m_settings.translateFormatted(key, args)});
  }
  std::vector<TLintWarning> take() { return std::move(m_list); }

private:
  const SettingsState& m_settings;
  std::vector<TLintWarning> m_list;
};

// Every pair of ends of different targets that are near, each pair once in document order;
// the ends are found through a grid of their points, not by comparing every pair.
void collectGaps(const std::vector<TSK_Path*>& targets, WarningCollector& out)
{
  struct End {
    TPointF p;
    int shape;
    int which;
  };
  std::vector<End> ends;
  ends.reserve(targets.size() * 2);
  for (int i = 0; i < int(targets.size()); ++i) {
    ends.push_back({targets[size_t(i)]->FStartPt, i, 0});
    ends.push_back({targets[size_t(i)]->FEndPt, i, 1});
  }
  std::vector<TPointF> points;
  points.reserve(ends.size());
  for (const End& e : ends) points.push_back(e.p);
  std::vector<std::tuple<int, int, int, int>> pairs; // first shape, second shape, their ends
  for (const auto& [a, b] : PointPairsWithin(points, kNear)) {
    const End& ea = ends[size_t(a)];
    const End& eb = ends[size_t(b)];
    if (ea.shape == eb.shape || !IsNearPoint(ea.p, eb.p)) continue;
    pairs.emplace_back(ea.shape, eb.shape, ea.which, eb.which);
  }
  std::sort(pairs.begin(), pairs.end());
  for (const auto& [i, j, wi, wj] : pairs) {
    const TPointF p = wi == 0 ? targets[size_t(i)]->FStartPt : targets[size_t(i)]->FEndPt;
    const TPointF q = wj == 0 ? targets[size_t(j)]->FStartPt : targets[size_t(j)]->FEndPt;
    out.add(TLintKind::lkGap, midpoint(p, q), "lintInfoGap",
            {PointDistance(p, q), double(p.x), double(p.y), double(q.x), double(q.y)});
  }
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

void collectTGaps(const std::vector<TSK_Path*>& targets, WarningCollector& out)
{
  std::vector<std::pair<int, TRectF>> lineBoxes;
  std::vector<std::pair<int, TRectF>> arcBoxes;
  for (int i = 0; i < int(targets.size()); ++i) {
    const TSK_Path& s = *targets[size_t(i)];
    if (isLine(s)) lineBoxes.emplace_back(i, boxAround(s.FStartPt, s.FEndPt));
    if (isArc(s)) arcBoxes.emplace_back(i, arcBox(s));
  }
  const FlatBoxIndex lines(lineBoxes, kTGapCell);
  const FlatBoxIndex arcs(arcBoxes, kTGapCell);
  const auto report = [&](TPointF p, TPointF c) {
    out.add(TLintKind::lkTGap, c, "lintInfoTGap", {PointDistance(p, c), double(p.x), double(p.y)});
  };
  std::vector<int> candidates;
  for (int i = 0; i < int(targets.size()); ++i) {
    const TSK_Path& s = *targets[size_t(i)];
    if (!IsLineArcOrBezier(s)) continue;
    for (const TPointF p : {s.FStartPt, s.FEndPt}) {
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
        if (IsNearPoint(p, c) && !nearEnd(line, c)) report(p, c);
      }
      // Of the arcs only the nearest one beside the end (the first on a tie), as FindTGapArc.
      arcs.query(at, kNear + 1e-3f, candidates);
      std::vector<TSK_Path*> arcsNear;
      for (int j : candidates)
        if (j != i) arcsNear.push_back(targets[size_t(j)]);
      TPointF c;
      if (nearestBeside(arcsNear, p, s, c, [&](const TSK_Path& arc, TPointF& q) { return arcPointBeside(arc, p, q); }))
        report(p, c);
    }
  }
}

} // namespace

std::vector<TLintWarning> RunDrawingLint(const TShapeList& document, const TIntersections& intersections,
                                         const SettingsState& settings)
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
  collectGaps(targets, out);
  for (const auto& ix : intersections) {
    if (!isEndOverlap(document, *ix)) continue;
    out.add(TLintKind::lkOverlap, ix->FPoint, "lintInfoOverlap", {double(ix->FPoint.x), double(ix->FPoint.y)});
  }
  collectTGaps(targets, out);
  return out.take();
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
