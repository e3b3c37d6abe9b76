#include "tools/StitchPlacement.h"

#include "canvas/EditingQueries.h"
#include "canvas/HitTest.h"
#include "document/DocumentFile.h" // kStitchHolePaletteIndex
#include "document/StitchLinks.h"
#include "document/StitchState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

namespace skivora {

namespace {

float Dot(TPointF a, TPointF b)
{
  return a.x * b.x + a.y * b.y;
}

// The hole's rotation from the outline's direction at the centre; a centre on no target segment
// turns along the way the walk goes there (fallback).
float HoleRotation(const std::vector<TSK_Path*>& targets, TPointF centre, TPointF fallback, TPointF& direction)
{
  TSK_Path* under = nullptr;
  direction = fallback;
  FindNearestPathVertex(targets, centre, under, direction);
  TPointF unit;
  float angle = 0;
  DirectionAndAngle(TPointF{0, 0}, direction, unit, angle);
  return angle;
}

// p lies between a and b: no farther from either than they are from each other (to 0.01 mm).
bool StepCovers(TPointF a, TPointF b, TPointF p)
{
  const float ab = RoundTo2Decimals(PointDistance(a, b));
  return ab >= RoundTo2Decimals(PointDistance(a, p)) && ab >= RoundTo2Decimals(PointDistance(b, p));
}

// One walk of PlaceStitchesAlongPath: its fixed inputs and what it has gathered so far.
class PathWalker {
public:
  PathWalker(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& targets, TPointF end, TPointF toward,
             bool dry, float pitch, bool takeFirst, std::vector<TPointF>& centres, std::vector<TPointF>& directions)
      : m_ctx(ctx), m_targets(targets), m_end(end), m_toward(toward), m_dry(dry), m_pitch(pitch),
        m_takeFirst(takeFirst), m_centres(centres), m_directions(directions)
  {
  }

  bool alternative() const { return m_alternative; }

  // Records the current centre (and makes its hole) and finds the next one.
  bool nextHole(int step, TPointF previous, TPointF current, TPointF& next)
  {
    const TPointF reference = step == 0 ? m_toward - current : current - previous;
    const bool useReference = Dot(reference, reference) > 1e-12f;
    float best = 100000.0f;
    bool found = false;
    for (const CircleCrossing& c : PitchCircleCrossings(m_targets, current, m_pitch)) {
      const TPointF x = c.point;
      if (isNearPlacedHole(x) || HoleNear(m_ctx, x, m_pitch)) continue;
      if (useReference && Dot(reference, x - current) < 0) continue;
      // The walk never returns to a shape it has left.
      auto seen = std::find(m_crossed.begin(), m_crossed.end(), c.target);
      if (seen == m_crossed.end())
        m_crossed.push_back(c.target);
      else if (seen != m_crossed.end() - 1)
        continue;
      const float l = PointDistance(x, m_end);
      if (!(l < best)) continue;
      best = l;
      if (!found || step > 0) {
        next = x;
        found = true;
      } else {
        m_alternative = true;
        if (!m_takeFirst) next = x;
      }
    }

    TPointF direction;
    const TPointF way = found ? next - current : current - previous;
    const float rotation = HoleRotation(m_targets, current, way, direction);
    m_centres.push_back(current);
    m_directions.push_back(direction);
    if (!m_dry && !HoleNear(m_ctx, current, m_pitch)) AddStitchHole(m_ctx, current, rotation);
    return found;
  }

private:
  bool isNearPlacedHole(TPointF p) const
  {
    return std::any_of(m_centres.begin(), m_centres.end(),
                       [&](TPointF c) { return PointDistance(c, p) < m_pitch / 2; });
  }

  const HolePlacementContext& m_ctx;
  const std::vector<TSK_Path*>& m_targets;
  TPointF m_end;
  TPointF m_toward;
  bool m_dry;
  float m_pitch;
  bool m_takeFirst;
  std::vector<TPointF>& m_centres;
  std::vector<TPointF>& m_directions;
  std::vector<TSK_Path*> m_crossed; // in the order first crossed
  bool m_alternative = false;
};

// The candidate that turns least from the way in: the largest angle between current → previous
// and current → candidate (the first on a tie).
TPointF StraightestCandidate(const std::vector<TPointF>& candidates, TPointF previous, TPointF current)
{
  const TPointF back = UnitVector(current, previous);
  TPointF chosen = candidates.front();
  float largest = -1;
  for (TPointF x : candidates) {
    const float cosine = std::clamp(CosAngleBetween(back, UnitVector(current, x)), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    if (angle > largest) {
      largest = angle;
      chosen = x;
    }
  }
  return chosen;
}

} // namespace

TSK_Path* AddStitchHole(const HolePlacementContext& ctx, TPointF centre, float rotation)
{
  if (!ctx.stitch.FSelectedPrickingIron) return nullptr;
  TShapeList& document = ctx.query.PathList;
  auto hole = std::make_unique<TSK_Path>(kStitchHolePaletteIndex, ctx.holeColor, ctx.holeThickness, ctx.holeDash,
                                         document.getNextID());
  hole->createStichPath(centre, ctx.inverted, ctx.stitch.FSelectedPrickingIron, rotation, 0.0f);
  TSK_Path* added = hole.get();
  document.add(std::move(hole), ctx.query.FActiveLayer);
  return added;
}

TSK_Path* HoleNear(const HolePlacementContext& ctx, TPointF p, float pitch)
{
  return ctx.holes ? ctx.holes->holeAt(p, pitch / 2) : StitchHoleAt(ctx.query, p, pitch / 2);
}

std::vector<CircleCrossing> PitchCircleCrossings(const std::vector<TSK_Path*>& targets, TPointF centre, float radius)
{
  TSK_Path circle(0, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, -1);
  circle.drawEllipsePath(centre, 2 * radius, 2 * radius);
  circle.flattenAndClean(0.5f);
  std::vector<CircleCrossing> crossings;
  for (TSK_Path* target : targets) {
    if (!target) continue;
    for (const auto& rec : GetPathIntersections(&circle, target)) crossings.push_back({rec->FPoint, target});
  }
  return crossings;
}

PathWalkResult PlaceStitchesAlongPath(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& targets,
                                      TPointF start, TPointF end, TPointF toward, bool dry, float pitch,
                                      std::vector<TPointF>& centres, std::vector<TPointF>& directions, bool takeFirst)
{
  centres.clear();
  directions.clear();
  PathWalkResult result;
  if (!(pitch > 0)) {
    result.aborted = true;
    return result;
  }
  PathWalker walker(ctx, targets, end, toward, dry, pitch, takeFirst, centres, directions);
  TPointF previous{0, 0};
  TPointF current = start;
  float walked = -pitch;
  float d = 0;
  int step = 0;
  for (;;) {
    TPointF next;
    const bool found = walker.nextHole(step, previous, current, next);
    walked += pitch;
    if (walked > kMaxWalkLength) {
      result.alternative = walker.alternative();
      result.aborted = true;
      return result;
    }
    d = PointDistance(current, end);
    ++step;
    if (d < pitch || !found) break;
    previous = current;
    current = next;
  }
  result.alternative = walker.alternative();
  result.remaining = d;
  const float count = float(centres.size());
  if (d < pitch / 2) {
    // The last centre ends the row; with a single centre there is no interval to spread over.
    result.bestPitch = count > 1 ? pitch + d / (count - 1) : pitch;
  } else {
    result.bestPitch = pitch - (pitch - d) / count;
    TPointF unused;
    walker.nextHole(step, current, end, unused);
    if (d > pitch / 2) result.remaining = std::fabs(d - pitch);
  }
  return result;
}

bool StepRepeated(TPointF p, const std::vector<TPointF>& visited)
{
  for (size_t i = 0; i + 1 < visited.size(); ++i)
    if (StepCovers(visited[i], visited[i + 1], p)) return true;
  return false;
}

VisitedCentres::VisitedCentres(float cellSize) : m_cell(cellSize > 0 ? double(cellSize) : 1.0) {}

std::optional<VisitedCentres::CellRange> VisitedCentres::cellsAround(TPointF p, double reach) const
{
  // Cell numbers stay well inside 32 bits, so that two of them make one key.
  constexpr double kLimit = 1e9;
  const double x0 = std::floor((double(p.x) - reach) / m_cell), x1 = std::floor((double(p.x) + reach) / m_cell);
  const double y0 = std::floor((double(p.y) - reach) / m_cell), y1 = std::floor((double(p.y) + reach) / m_cell);
  for (const double v : {x0, x1, y0, y1})
    if (!(std::fabs(v) < kLimit)) return std::nullopt;
  return CellRange{int64_t(x0), int64_t(x1), int64_t(y0), int64_t(y1)};
}

namespace {

uint64_t CellKey(int64_t x, int64_t y)
{
  return (uint64_t(uint32_t(int32_t(x))) << 32) | uint64_t(uint32_t(int32_t(y)));
}

} // namespace

void VisitedCentres::add(TPointF p)
{
  if (!m_centres.empty()) m_longestStep = std::max(m_longestStep, RoundTo2Decimals(PointDistance(m_centres.back(), p)));
  m_centres.push_back(p);
  if (m_unfiled) return;
  const std::optional<CellRange> cell = cellsAround(p, 0);
  if (!cell || !std::isfinite(m_longestStep)) {
    m_unfiled = true;
    m_cells.clear();
    return;
  }
  m_cells[CellKey(cell->x0, cell->y0)].push_back(uint32_t(m_centres.size() - 1));
}

bool VisitedCentres::repeated(TPointF p) const
{
  if (m_centres.size() < 2) return false;
  // A step that covers p starts within its own length of p (give or take the rounding).
  const std::optional<CellRange> cells = m_unfiled ? std::nullopt : cellsAround(p, double(m_longestStep) + 0.01);
  if (!cells || double(cells->x1 - cells->x0 + 1) * double(cells->y1 - cells->y0 + 1) > double(m_centres.size()))
    return StepRepeated(p, m_centres);
  for (int64_t x = cells->x0; x <= cells->x1; ++x) {
    for (int64_t y = cells->y0; y <= cells->y1; ++y) {
      const auto found = m_cells.find(CellKey(x, y));
      if (found == m_cells.end()) continue;
      for (const uint32_t i : found->second)
        if (i + 1 < m_centres.size() && StepCovers(m_centres[i], m_centres[i + 1], p)) return true;
    }
  }
  return false;
}

float PlaceStitchesAlongRoute(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& chain, TPointF start,
                              bool dry, float pitch, int& count, bool* aborted, bool* openEnd)
{
  count = 0;
  if (aborted) *aborted = false;
  if (openEnd) *openEnd = false;
  if (!(pitch > 0)) return 0;
  TPointF current = start;
  TPointF previous{0, 0};
  VisitedCentres visited(pitch);
  TSK_Path* firstHole = nullptr;
  std::unordered_set<const TSK_Path*> made;
  // A chain too long to walk (or a walk that never closes) stops like the path walk does.
  const size_t maxSteps = size_t(kMaxWalkLength / pitch) + 1;
  bool closedOrEnded = false;
  while (!visited.repeated(current) && visited.size() < maxSteps) {
    std::vector<TPointF> candidates;
    for (const CircleCrossing& c : PitchCircleCrossings(chain, current, pitch)) candidates.push_back(c.point);
    TSK_Path* under = nullptr;
    TPointF unused;
    if (candidates.size() == 1 && FindNearestPathVertex(chain, current, under, unused) && under) {
      // At an open end the outline's own nearer end is the other way on.
      const bool startNearer = PointDistance(current, under->FEndPt) > PointDistance(current, under->FStartPt);
      candidates.push_back(startNearer ? under->FStartPt : under->FEndPt);
    }
    const bool hasNext = candidates.size() >= 2;
    const TPointF next = hasNext ? StraightestCandidate(candidates, previous, current) : current;

    // Only a hole made needs its turn: the dry walks of the pitch search skip the outline search.
    bool onOwnHole = false;
    if (!dry) {
      if (const TSK_Path* standing = HoleNear(ctx, current, pitch)) {
        // A closing centre on the row's own first hole is no hole of the row.
        onOwnHole = made.count(standing) > 0;
      } else {
        TPointF direction;
        const float rotation = HoleRotation(chain, current, hasNext ? next - current : current - previous, direction);
        if (TSK_Path* hole = AddStitchHole(ctx, current, rotation)) {
          LinkToLastStitch(ctx.stitch, ctx.query.PathList, *hole, pitch);
          ctx.stitch.FLastStitch = hole;
          if (!firstHole) firstHole = hole;
          made.insert(hole);
        }
      }
    }
    if (!onOwnHole) ++count;
    visited.add(current);
    previous = current;
    if (!hasNext) {
      closedOrEnded = true;
      if (openEnd) *openEnd = true;
      break;
    }
    current = next;
  }
  if (aborted) *aborted = !closedOrEnded && !visited.repeated(current);
  // Close the row as a loop; a single hole is not its own neighbour.
  if (firstHole && ctx.stitch.FLastStitch && ctx.stitch.FLastStitch != firstHole)
    ctx.stitch.FLastStitch->FNextStitchID = firstHole->ID();
  return PointDistance(start, previous);
}

TPointF NearestIntersection(const TIntersections& intersections, TPointF p)
{
  TPointF nearest{0, 0};
  float best = 0;
  bool any = false;
  for (const auto& rec : intersections) {
    const float d = PointDistance(rec->FPoint, p);
    if (!any || d < best) {
      best = d;
      nearest = rec->FPoint;
      any = true;
    }
  }
  return nearest;
}

bool HasIntersectionAt(const TIntersections& intersections, TPointF p)
{
  return std::any_of(intersections.begin(), intersections.end(),
                     [&](const auto& rec) { return IsSamePoint(rec->FPoint, p, 0); });
}

} // namespace skivora
