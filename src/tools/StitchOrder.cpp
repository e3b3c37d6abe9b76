#include "tools/StitchOrder.h"

#include "canvas/EditingQueries.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/StitchState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/LintTarget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace skivora {
namespace {

constexpr float kHostReach = 0.6f;       // a hole this far from a path or farther is not on it
constexpr float kHostTie = 0.1f;         // hosts this much farther than the nearest still compete
constexpr float kLinkGapSpacings = 3.0f; // consecutive holes farther apart are not linked
constexpr float kLooseHoleSpacings = 2.0f;
constexpr float kJointCellSize = 0.1f; // grid of host ends, twice IsClosePoint's 0.05 mm
constexpr int kSpacingSamples = 200;

TRectF pointBox(TPointF p)
{
  return {p, p};
}

bool isHole(const TSK_Path& shape)
{
  return isKind(shape, TShapeKind::StitchHole);
}

} // namespace

// ---- host search ---------------------------------------------------------------------------------

StitchHostFinder::StitchHostFinder(const TShapeList& document) : m_boxes(20.0f)
{
  for (TSK_Path* shape : document) {
    if (!IsLineArcOrBezier(*shape) || shape->FIsDimensionLine || !IsLintTarget(document, shape)) continue;
    m_boxes.insert(int(m_candidates.size()), shape->getBoundary(false));
    m_candidates.push_back(shape);
  }
}

TSK_Path* StitchHostFinder::FindStitchHost(TSK_Path& hole, float& param, const StitchHostVotes* votes) const
{
  param = 0;
  const TPointF c = hole.GetCenter();
  struct Kept {
    TSK_Path* shape;
    float d;
    TPointF p;
  };
  std::vector<Kept> kept;
  float dmin = FLT_MAX;
  for (int index : m_boxes.query(pointBox(c), kHostReach)) {
    TSK_Path* shape = m_candidates[size_t(index)];
    const TRectF box = shape->getBoundary(false);
    if (c.x < box.Left - kHostReach || c.x > box.Right + kHostReach || c.y < box.Top - kHostReach ||
        c.y > box.Bottom + kHostReach)
      continue;
    const TPointF p = NearestPointOnShape(shape, c);
    if (isKind(*shape, TShapeKind::Arc) && !IsPointOnArc(p, shape)) continue;
    const float d = PointDistance(c, p);
    if (!(d < kHostReach)) continue;
    kept.push_back({shape, d, p});
    dmin = std::min(dmin, d);
  }
  const Kept* taken = nullptr;
  int takenVotes = -1;
  for (const Kept& k : kept) {
    if (k.d > dmin + kHostTie) continue;
    int v = 0;
    if (votes) {
      auto it = votes->find(k.shape);
      if (it != votes->end()) v = it->second;
    }
    if (v > takenVotes || (v == takenVotes && k.d < taken->d)) {
      taken = &k;
      takenVotes = v;
    }
  }
  if (!taken) return nullptr;
  param = StitchParamOnHost(*taken->shape, taken->p);
  return taken->shape;
}

TSK_Path* FindStitchHost(const TShapeList& document, TSK_Path& hole, float& param, const StitchHostVotes* votes)
{
  return StitchHostFinder(document).FindStitchHost(hole, param, votes);
}

float StitchParamOnHost(const TSK_Path& host, TPointF p)
{
  switch (host.Kind()) {
  case TShapeKind::Line: {
    const double dx = double(host.FEndPt.x) - host.FStartPt.x;
    const double dy = double(host.FEndPt.y) - host.FStartPt.y;
    const double len = std::hypot(dx, dy);
    if (len == 0) return 0;
    return float(((double(p.x) - host.FStartPt.x) * dx + (double(p.y) - host.FStartPt.y) * dy) / len);
  }
  case TShapeKind::Bezier: {
    const auto& pts = host.Data().points();
    if (pts.size() <= 1) return 0;
    double before = 0;
    double best = DBL_MAX;
    double result = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const TPointF a = pts[i].Point;
      const TPointF b = pts[i + 1].Point;
      const double abx = double(b.x) - a.x;
      const double aby = double(b.y) - a.y;
      const double len2 = abx * abx + aby * aby;
      const double len = std::sqrt(len2);
      if (len > 0) {
        const double t = std::clamp(((double(p.x) - a.x) * abx + (double(p.y) - a.y) * aby) / len2, 0.0, 1.0);
        const double dist = std::hypot(double(p.x) - (a.x + t * abx), double(p.y) - (a.y + t * aby));
        if (dist < best) {
          best = dist;
          result = before + t * len;
        }
      }
      before += len;
    }
    return float(result);
  }
  case TShapeKind::Arc:
  case TShapeKind::Ellipse: {
    const TPointF c = host.FCenter;
    double a = std::atan2(double(p.y) - c.y, double(p.x) - c.x) -
               std::atan2(double(host.FStartPt.y) - c.y, double(host.FStartPt.x) - c.x);
    if (host.FSweepAngle < 0) a = -a;
    constexpr double turn = 2 * std::numbers::pi;
    while (a < 0) a += turn;
    while (a >= turn) a -= turn;
    return float(a);
  }
  default:
    return 0;
  }
}

// ---- spacing -------------------------------------------------------------------------------------

namespace {

// The nearest squared distance from p to the centres [from, to), in float, which the loop can
// run on vector lanes.
float nearestSquared(const std::vector<TPointF>& centres, size_t from, size_t to, TPointF p)
{
  float best = FLT_MAX;
  for (size_t j = from; j < to; ++j) {
    const float dx = p.x - centres[j].x;
    const float dy = p.y - centres[j].y;
    best = std::min(best, dx * dx + dy * dy);
  }
  return best;
}

// The spacing of holes given by their centres.
float typicalSpacingOf(const std::vector<TPointF>& centres)
{
  const size_t n = centres.size();
  if (n <= 1) return 0;
  const size_t step = n / kSpacingSamples + 1;
  std::vector<float> samples;
  samples.reserve(n / step + 1);
  for (size_t i = 0; i < n; i += step) {
    const TPointF p = centres[i];
    const float nearest = std::min(nearestSquared(centres, 0, i, p), nearestSquared(centres, i + 1, n, p));
    samples.push_back(std::sqrt(nearest));
  }
  const auto middle = samples.begin() + std::ptrdiff_t(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle;
}

std::vector<TPointF> centresOf(const std::vector<TSK_Path*>& holes)
{
  std::vector<TPointF> centres;
  centres.reserve(holes.size());
  for (TSK_Path* h : holes) centres.push_back(h->GetCenter());
  return centres;
}

} // namespace

float TypicalStitchSpacing(const std::vector<TSK_Path*>& holes)
{
  return typicalSpacingOf(centresOf(holes));
}

// ---- reorder -------------------------------------------------------------------------------------

namespace {

// The hosts of one run in order of first appearance, with their holes sorted along them.
struct HostRun {
  TSK_Path* host;
  std::vector<std::pair<float, TSK_Path*>> holes; // (parameter, hole)
};

// Chains the hosts end to end: each chain starts at a free end (a start point, else an end point,
// that touches no other unchained host; on loops the first host) and goes on through touching
// ends. Appends the holes in the direction of travel.
class HostChainer {
public:
  explicit HostChainer(std::vector<HostRun>& runs) : m_runs(runs), m_chained(runs.size(), false), m_ends(kJointCellSize)
  {
    for (size_t i = 0; i < runs.size(); ++i) {
      m_ends.insert(int(2 * i), pointBox(runs[i].host->FStartPt));
      m_ends.insert(int(2 * i + 1), pointBox(runs[i].host->FEndPt));
    }
  }

  void appendTo(std::vector<TSK_Path*>& order)
  {
    size_t left = m_runs.size();
    while (left > 0) {
      size_t run = 0;
      bool forward = true;
      pickStart(run, forward);
      for (;;) {
        m_chained[run] = true;
        --left;
        auto& holes = m_runs[run].holes;
        if (forward)
          for (auto& h : holes) order.push_back(h.second);
        else
          for (auto it = holes.rbegin(); it != holes.rend(); ++it) order.push_back(it->second);
        const TSK_Path& host = *m_runs[run].host;
        const TPointF far = forward ? host.FEndPt : host.FStartPt;
        if (!nextAt(far, run, forward)) break;
      }
    }
  }

private:
  // Whether p touches an end of an unchained host other than self.
  bool touchesOther(TPointF p, size_t self) const
  {
    for (int e : m_ends.query(pointBox(p), 0.05f)) {
      const size_t other = size_t(e) / 2;
      if (other == self || m_chained[other]) continue;
      const TSK_Path& h = *m_runs[other].host;
      if (IsClosePoint(p, (e % 2) == 0 ? h.FStartPt : h.FEndPt)) return true;
    }
    return false;
  }

  void pickStart(size_t& run, bool& forward) const
  {
    size_t firstFree = m_runs.size();
    for (size_t i = 0; i < m_runs.size(); ++i) {
      if (m_chained[i]) continue;
      if (firstFree == m_runs.size()) firstFree = i;
      if (!touchesOther(m_runs[i].host->FStartPt, i)) {
        run = i;
        forward = true;
        return;
      }
    }
    for (size_t i = firstFree; i < m_runs.size(); ++i) {
      if (!m_chained[i] && !touchesOther(m_runs[i].host->FEndPt, i)) {
        run = i;
        forward = false;
        return;
      }
    }
    run = firstFree; // every host left lies on a loop
    forward = true;
  }

  // The first unchained host with an end touching p; forward when its start touches.
  bool nextAt(TPointF p, size_t& run, bool& forward) const
  {
    size_t best = m_runs.size();
    for (int e : m_ends.query(pointBox(p), 0.05f)) {
      const size_t i = size_t(e) / 2;
      if (m_chained[i] || i >= best) continue;
      const TSK_Path& h = *m_runs[i].host;
      if (IsClosePoint(p, h.FStartPt) || IsClosePoint(p, h.FEndPt)) best = i;
    }
    if (best == m_runs.size()) return false;
    run = best;
    forward = IsClosePoint(p, m_runs[best].host->FStartPt);
    return true;
  }

  std::vector<HostRun>& m_runs;
  std::vector<bool> m_chained;
  ShapeBoxIndex m_ends; // index 2i: start of run i, 2i + 1: its end
};

void appendNearestFirst(std::vector<TSK_Path*> loose, std::vector<TSK_Path*>& order)
{
  std::vector<TPointF> centres;
  centres.reserve(loose.size());
  for (TSK_Path* h : loose) centres.push_back(h->GetCenter());
  std::vector<bool> taken(loose.size(), false);
  for (size_t placed = 0; placed < loose.size(); ++placed) {
    size_t pick = 0;
    if (order.empty()) {
      while (taken[pick]) ++pick;
    } else {
      const TPointF from = order.back()->GetCenter();
      float best = FLT_MAX;
      pick = loose.size();
      for (size_t i = 0; i < loose.size(); ++i) {
        if (taken[i]) continue;
        const float d = PointDistance(from, centres[i]);
        if (pick == loose.size() || d < best) {
          best = d;
          pick = i;
        }
      }
    }
    taken[pick] = true;
    order.push_back(loose[pick]);
  }
}

// The reorder; `relinked` counts the holes whose links changed.
int reorderAlongShapes(const TShapeList& document, const std::vector<TSK_Path*>& holes, int& relinked)
{
  relinked = 0;
  if (holes.empty()) return 0;
  const StitchHostFinder finder(document);

  StitchHostVotes votes;
  float param = 0;
  for (TSK_Path* hole : holes)
    if (TSK_Path* host = finder.FindStitchHost(*hole, param, nullptr)) ++votes[host];

  std::vector<HostRun> runs;
  std::unordered_map<const TSK_Path*, size_t> runOf;
  std::vector<TSK_Path*> loose;
  for (TSK_Path* hole : holes) {
    TSK_Path* host = finder.FindStitchHost(*hole, param, &votes);
    if (!host) {
      loose.push_back(hole);
      continue;
    }
    auto [it, fresh] = runOf.try_emplace(host, runs.size());
    if (fresh) runs.push_back({host, {}});
    runs[it->second].holes.push_back({param, hole});
  }
  // Holes at the same place along a host keep the order they came in.
  for (HostRun& run : runs)
    std::stable_sort(run.holes.begin(), run.holes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<TSK_Path*> order;
  order.reserve(holes.size());
  HostChainer(runs).appendTo(order);
  appendNearestFirst(std::move(loose), order);

  const float spacing = TypicalStitchSpacing(holes);
  const float limit = spacing > 0 ? kLinkGapSpacings * spacing : FLT_MAX;
  std::vector<bool> linkedToNext(order.size(), false);
  for (size_t i = 0; i + 1 < order.size(); ++i)
    linkedToNext[i] = PointDistance(order[i]->GetCenter(), order[i + 1]->GetCenter()) <= limit;
  // Through the setter: the repair runs between undo steps too, and the history and the
  // auto-save are to copy every hole it relinked.
  for (size_t i = 0; i < order.size(); ++i) {
    const int32_t prev = i > 0 && linkedToNext[i - 1] ? order[i - 1]->ID() : -1;
    const int32_t next = i + 1 < order.size() && linkedToNext[i] ? order[i + 1]->ID() : -1;
    if (order[i]->SetStitchLinks(prev, next)) ++relinked;
  }
  return int(order.size());
}

} // namespace

int reorderStitchesAlongShapes(const TShapeList& document, const std::vector<TSK_Path*>& holes)
{
  int relinked = 0;
  return reorderAlongShapes(document, holes, relinked);
}

// ---- broken order --------------------------------------------------------------------------------

bool IsStitchOrderBroken(const TShapeList& document)
{
  std::vector<TSK_Path*> holes;
  for (TSK_Path* shape : document)
    if (isHole(*shape)) holes.push_back(shape);
  std::unordered_map<int32_t, size_t> byId; // id → index into holes; the later of two holes with one id
  byId.reserve(holes.size());
  for (size_t i = 0; i < holes.size(); ++i) byId[holes[i]->ID()] = i;
  if (byId.size() < 3) return false;
  for (TSK_Path* h : holes)
    if ((h->FPrevStitchID >= 0 && !byId.count(h->FPrevStitchID)) ||
        (h->FNextStitchID >= 0 && !byId.count(h->FNextStitchID)))
      return true;

  const std::vector<TPointF> centres = centresOf(holes);
  const float s = typicalSpacingOf(centres);
  if (!(s > 0)) return false;

  for (size_t i = 0; i < holes.size(); ++i) {
    const TSK_Path& h = *holes[i];
    if (h.FNextStitchID < 0) continue;
    const size_t next = byId.at(h.FNextStitchID);
    if (holes[next]->FPrevStitchID == h.ID()) continue; // agreed both ways: a deliberate link of any length
    if (PointDistance(centres[i], centres[next]) > kLinkGapSpacings * s) return true;
  }

  // Holes without links: any two close together should have been linked.
  const float reach = kLooseHoleSpacings * s;
  ShapeBoxIndex loose(reach);
  std::vector<TPointF> looseCentres;
  for (size_t i = 0; i < holes.size(); ++i) {
    if (holes[i]->FPrevStitchID >= 0 || holes[i]->FNextStitchID >= 0) continue;
    const TPointF c = centres[i];
    for (int other : loose.query(pointBox(c), reach))
      if (PointDistance(c, looseCentres[size_t(other)]) <= reach) return true;
    loose.insert(int(looseCentres.size()), pointBox(c));
    looseCentres.push_back(c);
  }
  return false;
}

bool FixStitchOrderIfBroken(EditorState& state)
{
  if (state.stitch.FSelectNextStitchingHoleMode || !state.document.PathList) return false;
  const TShapeList& document = *state.document.PathList;
  if (!IsStitchOrderBroken(document)) return false;
  std::vector<TSK_Path*> holes;
  for (TSK_Path* shape : document)
    if (isHole(*shape)) holes.push_back(shape);
  int relinked = 0;
  const bool placed = reorderAlongShapes(document, holes, relinked) > 0;
  // New links are what a Save writes from now on: the document changed as by an edit, and the
  // auto-save is due to write them too.
  if (relinked > 0) {
    state.document.PathList->FLastOperatedTime = currentDocumentTime();
    state.document.MarkModified(true);
  }
  return placed;
}

} // namespace skivora
