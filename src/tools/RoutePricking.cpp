/*
 * Lays a row of holes along a clicked route in two phases. SearchRoutePitch walks the route at a
 * series of pitches and keeps the best row in a RoutePitchSearch; PlaceRouteHoles then turns the
 * kept centres into holes, chaining them through the stitch state's last stitch. The search has to
 * run first, and a bestCount of 0 makes the second phase lay nothing.
 */
#include "tools/RoutePricking.h"

#include "canvas/EditingQueries.h"
#include "document/StitchLinks.h"
#include "document/StitchState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "tools/StitchPlacement.h"

#include <algorithm>

namespace skivora {

namespace {

// Holds references only, so the context, the click and the search must outlive it. The best row so
// far lives in the caller's search.
class PitchTrials {
public:
  PitchTrials(const HolePlacementContext& ctx, const RouteClick& click, RoutePitchSearch& search)
      : m_ctx(ctx), m_click(click), m_search(search), m_longest(LongestRoutePitch(click.routeLength))
  {
  }

  // One trial at the pitch (and its take-first twin when the first step had a choice); returns
  // the first walk's estimate.
  float tryPitch(float pitch)
  {
    ++m_search.trials;
    const PathWalkResult r = walk(pitch, false);
    // The twin goes through the same isBetter test, so it replaces the first row only when it
    // beats it.
    if (r.alternative && !r.aborted) walk(pitch, true);
    return r.bestPitch;
  }

private:
  PathWalkResult walk(float pitch, bool takeFirst)
  {
    std::vector<TPointF> centres, directions;
    const PathWalkResult r = PlaceStitchesAlongPath(m_ctx, m_click.pieces, m_click.start, m_click.end, m_click.toward,
                                                    true, pitch, centres, directions, takeFirst);
    // A pitch of 0 or less is a failed trial too, but it must not raise the flag, which stands for
    // the length guard.
    if (r.aborted && pitch > 0) m_search.aborted = true;
    if (r.bestPitch > 0 && r.bestPitch <= m_longest && isBetter(r.remaining, int(centres.size()))) {
      m_search.bestGap = r.remaining;
      m_search.bestCount = int(centres.size());
      m_search.bestPitch = r.bestPitch;
      m_search.centres = std::move(centres);
      m_search.directions = std::move(directions);
    }
    return r;
  }

  // In hole-count mode the count outranks the gap. With 8 wanted, a first row of 7 is kept, a row
  // of 8 replaces it whatever its gap, and after that only a row of 8 with a smaller gap does.
  bool isBetter(float gap, int n) const
  {
    const bool holeCount = m_click.mode == PitchMode::HoleCount;
    return m_search.bestCount == 0 || (!holeCount && gap < m_search.bestGap) ||
           (holeCount && gap < m_search.bestGap && n == m_click.wantedHoles) ||
           (n == m_click.wantedHoles && m_search.bestCount != m_click.wantedHoles);
  }

  const HolePlacementContext& m_ctx;
  const RouteClick& m_click;
  RoutePitchSearch& m_search;
  float m_longest;
};

} // namespace

float LongestRoutePitch(float routeLength)
{
  constexpr float kLengthSlack = 1.001f; // relative
  constexpr float kLengthSlackMm = 0.01f;
  if (!(routeLength > 0)) return kMaxWalkLength;
  return std::min(kMaxWalkLength, routeLength * kLengthSlack + kLengthSlackMm);
}

RoutePitchSearch SearchRoutePitch(const HolePlacementContext& ctx, const RouteClick& click,
                                  const PitchSearchSettings& settings)
{
  RoutePitchSearch search;
  float pitch = click.pitch;
  if (click.mode == PitchMode::HoleCount) {
    if (click.wantedHoles <= 1 || !(click.routeLength > 0)) return search;
    // N holes have N - 1 gaps between them: 10 holes on 90 mm start at 10 mm.
    pitch = click.routeLength / float(click.wantedHoles - 1);
  }
  PitchTrials trials(ctx, click, search);
  search.firstEstimate = trials.tryPitch(pitch);
  // The centre of the search stays at the first estimate even when a later trial improves
  // bestPitch.
  const float out = search.bestPitch;
  if (click.mode == PitchMode::Fixed || !(out > 0)) return search;

  const float step = settings.precision;
  // Round 0 walks the estimate itself, later rounds step outwards on both sides: 4.000, then 4.001
  // and 3.999, then 4.002 and 3.998.
  for (int i = 0; i < settings.steps; ++i) {
    const bool searching = search.bestGap >= settings.stopGap ||
                           (click.mode == PitchMode::HoleCount && search.bestCount != click.wantedHoles);
    if (!searching) break;
    trials.tryPitch(out + float(i) * step);
    if (i > 0) trials.tryPitch(out - float(i) * step);
  }
  return search;
}

RouteHoles PlaceRouteHoles(const HolePlacementContext& ctx, const RouteClick& click, const RoutePitchSearch& search,
                           const PitchSearchSettings& settings)
{
  RouteHoles holes;
  if (search.bestCount == 0) return holes;
  const float pitch = search.bestPitch;
  float summed = 0;
  TPointF lastMade;
  for (size_t k = 0; k < search.centres.size(); ++k) {
    TPointF at = search.centres[k];
    const bool last = k + 1 == search.centres.size();
    // Moved before the HoleNear test, so that test sees the final position. At a pitch of 4 mm a
    // centre 1.9 mm away moves, one 2 mm away stays.
    if (last && click.mode == PitchMode::Auto && settings.forceFitLastPrick && PointDistance(at, click.end) < pitch / 2)
      at = click.end;
    // A skipped centre leaves FLastStitch alone, so the next hole links across it and the distance
    // summed spans both steps.
    if (HoleNear(ctx, at, pitch)) continue;
    TPointF unit;
    float rotation = 0;
    DirectionAndAngle(TPointF{0, 0}, search.directions[k], unit, rotation);
    TSK_Path* hole = AddStitchHole(ctx, at, rotation);
    if (!hole) break;
    // Link first: once FLastStitch is this hole, the previous one is no longer known.
    LinkToLastStitch(ctx.stitch, ctx.query.PathList, *hole, pitch);
    ctx.stitch.FLastStitch = hole;
    if (holes.made > 0) summed += PointDistance(lastMade, at);
    lastMade = at;
    ++holes.made;
  }
  holes.spacing = holes.made > 1 ? summed / float(holes.made - 1) : pitch;
  return holes;
}

std::string PrickedHolesText(const Translate& translate, int count)
{
  return translate("#ofAutoPricks") + std::to_string(count) + "  ";
}

std::string PrickPitchText(const Translate& translate, std::string_view key, float pitchMm,
                           const TLengthFormatSettings& units)
{
  return translate(key) + FormatLength(units, pitchMm, true, false) + "  ";
}

} // namespace skivora
