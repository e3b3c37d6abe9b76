/*
 * Decides what a click of the pricking tool means and carries it out. AutoPrickAt settles the
 * point, then picks between pricking a whole outline, setting an origin, following a route and
 * stamping the iron. The row's state lives in the shared StitchState, where FStitchingCount above
 * 0 means a row is under way; the tool itself owns just the reach crossings. A route is read
 * backwards from the clicked vertex, turned into holes by one of two ways of fitting the pitch,
 * and then ends the row through endRow.
 */
#include "tools/PrickingTool.h"

#include "canvas/EditingQueries.h"
#include "canvas/HitTest.h"
#include "canvas/IntersectionUpkeep.h"
#include "document/StitchState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/PathConnection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/PrickingIronStamp.h"
#include "tools/StitchPlacement.h"

#include <cmath>
#include <limits>

namespace skivora {

namespace {

// A crossing of the drawing this many canvas pixels from the click takes the click over.
constexpr float kCrossingPullPx = 10.0f;
// Route vertices stand on points rounded to 0.01 mm.
constexpr float kVertexTolerance = 0.01f;

} // namespace

TPointF PrickClickPoint(const CanvasQueryContext& query, const PrickClick& click)
{
  TPointF point = click.sticky ? *click.sticky : query.ScreenToWorldSnapped(click.canvasPos);
  // NearestIntersection is asked only when there is a crossing to find. The pull also applies to a
  // sticky point.
  if (query.FIntersections.Count() > 0) {
    const TPointF nearest = NearestIntersection(query.FIntersections, point);
    // Dividing by the scale turns pixels into drawing units: at a scale of 5 the 10 pixels reach 2
    // units.
    if (PointDistance(nearest, point) <= kCrossingPullPx / query.view.scale.x) point = nearest;
  }
  return point;
}

std::unique_ptr<TVertexNetwork> ConnectRow(const CanvasQueryContext& query, TPointF origin, TPointF to)
{
  auto network = std::make_unique<TVertexNetwork>(query.PathList.items(), query.FIntersections);
  network->dpConnect(origin, to);
  return network;
}

// Follows the shortest-distance links from the vertex until one has no joint, which is the start.
// For a route S, A, B clicked at B it collects the piece A-B, then S-A, and leaves first at A. A
// vertex without a joint gives no pieces and a null first.
RoutePieces CollectRoutePieces(const TVertexNetwork& network, const TRouteVertex& vertex)
{
  RoutePieces route;
  const TRouteVertex* v = &vertex;
  // Each step goes one vertex nearer the start; more steps than vertices would be a cycle.
  for (int steps = 0; v && v->MinDistJoint() && steps < network.Count(); ++steps) {
    if (std::unique_ptr<TSK_Path> piece = v->MinDistJoint()->getActualPath()) {
      // The raw pointer stays valid after the move below, since moving a unique_ptr does not move
      // the shape it owns.
      route.pieces.push_back(piece.get());
      route.owned.push_back(std::move(piece));
    }
    // Overwritten at every step, so the value left is the vertex visited last before the start.
    route.first = v;
    v = v->MinDistFromVertex();
  }
  return route;
}

TPointF RouteToward(const RoutePieces& route, TPointF start, TPointF end)
{
  if (!route.first || PointDistance(route.first->Point(), start) < kVertexTolerance) return end;
  return route.first->Point();
}

PrickingTool::PrickingTool() : m_reach(std::make_unique<ReachCircleIntersections>()) {}

// Defined here, where ReachCircleIntersections is a complete type; the header only declares it,
// and unique_ptr needs the full type to delete it.
PrickingTool::~PrickingTool() = default;

const TIntersections* PrickingTool::reachCrossings(const HolePlacementContext& ctx) const
{
  // The pointer refers to the tool's own list, whose content changes whenever the reach is
  // refilled or cleared.
  return ctx.stitch.FStitchingCount > 0 ? &m_reach->list() : nullptr;
}

void PrickingTool::UpdatePrickingIronReach(const HolePlacementContext& ctx, bool reduceOneBlade)
{
  // The qualifier is needed because the member of the same name hides the free function.
  skivora::UpdatePrickingIronReach(ctx.stitch, reduceOneBlade, ctx.query.PathList, *m_reach, ctx.query.FActiveLayer);
}

PrickClickResult PrickingTool::AutoPrickAt(const HolePlacementContext& ctx, const PrickClick& click,
                                           const PrickingToolOptions& options)
{
  PrickClickResult result;
  StitchState& stitch = ctx.stitch;
  if (!stitch.FSelectedPrickingIron) {
    // Without an iron every hole would be built from nothing: ask for one instead.
    result.action = PrickAction::NoIron;
    result.statusText = options.translate("choosePrickingIronFirst");
    return result;
  }
  const TPointF point = PrickClickPoint(ctx.query, click);
  // The handle test matters only without a row: it tells an origin on a shape's end from a click
  // meant for a whole outline.
  const bool onHandle = !GetEdgeDragInfos(ctx.query, point).empty();
  if (stitch.FStitchingCount < 1 && !onHandle) return prickWholeOutline(ctx, click, options);

  // Tried before the reach, so a point that is both a route vertex and a reach crossing pricks the
  // route. The network starts at the row's origin, even when stamps have moved the last position
  // on.
  if (stitch.FStitchingCount >= 1) {
    const std::unique_ptr<TVertexNetwork> network = ConnectRow(ctx.query, stitch.FStitchRealOrigin, point);
    if (const TRouteVertex* vertex = network->GetVertex(point)) {
      ++stitch.FStitchingCount;
      // The same rule as in PrickingIronClick, because a route click counts as a click of the row
      // too.
      if (stitch.FSelectedNumOfBlades > 1 || stitch.FStitchingCount > 2) stitch.FSkipFirstStitch = false;
      return prickRoute(ctx, *network, *vertex, point, options);
    }
  }

  // Tested before the call, since PrickingIronClick refills the reach about the new last hole.
  const bool onReach = HasIntersectionAt(m_reach->list(), point);
  switch (
      PrickingIronClick(ctx, *m_reach, point, onReach, click.shiftHeld, options.chain.pitch, options.reduceOneBlade)) {
  case IronClick::Origin:
    result.action = PrickAction::Origin;
    break;
  case IronClick::Stamped:
    result.action = PrickAction::Stamp;
    result.changed = true;
    break;
  case IronClick::NothingStamped:
    // Still reported as a stamp, but changed stays false, so it makes no undo step.
    result.action = PrickAction::Stamp;
    break;
  case IronClick::Nothing:
    break;
  }
  return result;
}

PrickClickResult PrickingTool::ConnectRoutePoints(const HolePlacementContext& ctx, TPointF a, TPointF b,
                                                  const PrickingToolOptions& options)
{
  // Each point is passed as sticky too, so that snapping of the mouse position does not shift it;
  // a crossing close by can still take it over. The clicks must run in this order, as the second
  // reads the row the first began.
  const PrickClickResult first = AutoPrickAt(ctx, {ctx.query.WorldToScreen(a), a, false}, options);
  PrickClickResult second = AutoPrickAt(ctx, {ctx.query.WorldToScreen(b), b, false}, options);
  second.changed = second.changed || first.changed;
  second.walkAborted = second.walkAborted || first.walkAborted;
  return second;
}

PrickClickResult PrickingTool::prickWholeOutline(const HolePlacementContext& ctx, const PrickClick& click,
                                                 const PrickingToolOptions& options)
{
  PrickClickResult result;
  const std::vector<TSK_Path*> hits = ShapesAtScreenPoint(ctx.query, ctx.query.PathList, false, click.canvasPos.x,
                                                          click.canvasPos.y, false, false, false);
  // Several shapes under the mouse leave it open which one is meant, so nothing is pricked.
  if (hits.size() != 1) return result;
  const ChainPrickResult pricked = PrickWholeOutline(ctx, *hits.front(), options.chain);
  if (pricked.count == 0) return result; // another kind, or an outline that is not closed
  result.action = PrickAction::WholeOutline;
  result.changed = true;
  result.backToSelect = true;
  result.holesText = PrickedHolesText(options.translate, pricked.count);
  result.pitchText = PrickPitchText(options.translate, "AutoPitch", pricked.pitch, options.units);
  return result;
}

PrickClickResult PrickingTool::prickRoute(const HolePlacementContext& ctx, const TVertexNetwork& network,
                                          const TRouteVertex& end, TPointF point, const PrickingToolOptions& options)
{
  PrickClickResult result;
  result.action = PrickAction::Route;
  StitchState& stitch = ctx.stitch;
  const ChainPrickOptions& o = options.chain;
  // Must live until the holes are placed: the pieces handed on below are plain pointers into the
  // shapes it owns.
  const RoutePieces route = CollectRoutePieces(network, end);
  const TPointF toward = RouteToward(route, stitch.FStitchRealLastPos, point);

  // Automatic pitch with corner mode 0 or 1 places holes along the ordered chain. Other choices,
  // and a chain that yields no holes, go on to the pitch search below.
  if (o.cornerMode <= 1 && o.mode == PitchMode::Auto && !route.pieces.empty()) {
    // The pieces were collected from the clicked end, so they are reversed to run from the start.
    const std::vector<TSK_Path*> startFirst(route.pieces.rbegin(), route.pieces.rend());
    OrderedChain chain;
    stitch.FSortChainPreferStart = stitch.FStitchRealLastPos;
    OrderChain(startFirst, chain, stitch.FSortChainPreferStart);
    // Back to NaN, so that this row's start does not steer a later ordering.
    stitch.FSortChainPreferStart = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    if (!chain.pieces.empty()) {
      const size_t before = size_t(ctx.query.PathList.count());
      int count = 0;
      if (o.cornerMode == 0)
        PlaceHolesByPitch(ctx, chain.pieces, false, count, false, o.cornerThreshold, o.pitch);
      else
        PlaceHolesPerPiece(ctx, chain.pieces, false, count, false, o.pitch);
      if (count > 0) {
        endRow(ctx, result);
        // Judged by the size of the document and not by count, so a run that adds no shape makes
        // no undo step.
        result.changed = size_t(ctx.query.PathList.count()) != before;
        result.holesText = PrickedHolesText(options.translate, count);
        // Holes along the route have one gap fewer than their number: a length of 30 with 11 holes
        // shows a pitch of 3. A single hole has no gap, so the set pitch is shown.
        const float pitch = count > 1 ? ChainLength(chain.pieces) / float(count - 1) : o.pitch;
        result.pitchText = PrickPitchText(options.translate, "AutoPitch", pitch, options.units);
        return result;
      }
    }
  }

  RouteClick routeClick;
  routeClick.pieces = route.pieces;
  routeClick.start = stitch.FStitchRealLastPos;
  routeClick.end = point;
  routeClick.toward = toward;
  routeClick.mode = o.mode;
  routeClick.pitch = o.pitch;
  routeClick.wantedHoles = int(std::lround(o.wantedHoles));
  routeClick.routeLength = end.MinDist();
  // One hole leaves no gap to fit a pitch to. The negated comparison also catches a NaN length.
  // Returning before endRow is what keeps the row.
  if (o.mode == PitchMode::HoleCount && (routeClick.wantedHoles <= 1 || !(routeClick.routeLength > 0)))
    return result; // nothing to fit: the row stays under way

  const RoutePitchSearch search = SearchRoutePitch(ctx, routeClick, o.search);
  // Works from the same RouteClick as the search, whose start was copied from the row beforehand.
  const RouteHoles holes = PlaceRouteHoles(ctx, routeClick, search, o.search);
  endRow(ctx, result);
  result.changed = holes.made > 0;
  result.walkAborted = search.aborted;
  // In hole count mode the text gives the centres the search found, while changed above depends on
  // the holes really made.
  const int shown = o.mode == PitchMode::HoleCount ? int(search.centres.size()) : holes.made;
  result.holesText = PrickedHolesText(options.translate, shown);
  // Fixed mode shows the search's first estimate as a suggestion. Otherwise the real spacing is
  // shown, which takes at least two holes; with fewer the best pitch found stands in.
  if (o.mode == PitchMode::Fixed)
    result.pitchText = PrickPitchText(options.translate, "EstimatedBestPitch", search.firstEstimate, options.units);
  else
    result.pitchText = PrickPitchText(options.translate, "AutoPitch", holes.made > 1 ? holes.spacing : search.bestPitch,
                                      options.units);
  return result;
}

void PrickingTool::endRow(const HolePlacementContext& ctx, PrickClickResult& result)
{
  // Only the count and the reach are reset. A count of 0 makes the next click start afresh, and
  // the last stitch and its position stay as they are.
  ctx.stitch.FStitchingCount = 0;
  m_reach->clear();
  result.rowEnded = true;
}

} // namespace skivora
