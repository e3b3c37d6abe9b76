/*
 * Turns clicks into holes laid by a pricking iron. PrickingIronClick counts the clicks of a row in
 * FStitchingCount: the first stores the origin, later ones stamp through LayOutStamp and
 * PlacePrickingIronStamp. After each accepted click the reach is refreshed, which also sets
 * FNextHoleCnt for the stamp that follows. LayOutStamp relies on that stored value, so the reach
 * must be brought up to date before a layout is asked for.
 */
#include "tools/PrickingIronStamp.h"

#include "canvas/EditingQueries.h"
#include "canvas/IntersectionUpkeep.h"
#include "document/StitchLinks.h"
#include "document/StitchState.h"
#include "geometry/SKPath.h"
#include "stitching/PrickingIron.h"
#include "tools/StitchPlacement.h"

#include <algorithm>

namespace skivora {

int NextHoleCount(const StitchState& stitch, bool reduceOneBlade)
{
  // Returned before the subtraction, so that a single prong never gets a reach of 0.
  const int blades = stitch.FSelectedNumOfBlades;
  if (blades < 2) return blades;
  // A count of 1 means only the origin is set. With 4 blades the first stamp covers 3 pitches and
  // later ones 4, or 3 when a blade is reduced.
  if (stitch.FStitchingCount == 1 || reduceOneBlade) return blades - 1;
  return blades;
}

void UpdatePrickingIronReach(StitchState& stitch, bool reduceOneBlade, const TShapeList& document,
                             ReachCircleIntersections& reach, int32_t layerId)
{
  stitch.FNextHoleCnt = NextHoleCount(stitch, reduceOneBlade);
  reach.clear();
  if (!stitch.FSelectedPrickingIron) return;
  reach.fill(document, stitch.FStitchRealLastPos, stitch.FSelectedPrickingIron->FPitch * float(stitch.FNextHoleCnt),
             layerId);
}

std::vector<int> StampLayout::laid() const
{
  std::vector<int> out;
  // The last position is the point after the stamp and is never laid, hence size minus 2. An empty
  // layout gives -2 here and so no indexes.
  const int top = std::min(last, int(positions.size()) - 2);
  for (int i = std::max(first, 0); i <= top; ++i) out.push_back(i);
  return out;
}

StampLayout LayOutStamp(const StitchState& stitch, TPointF target, bool preview, bool shiftHeld)
{
  StampLayout layout;
  if (!stitch.FSelectedPrickingIron) return layout;
  const int blades = stitch.FSelectedNumOfBlades;
  const int count = stitch.FStitchingCount;
  // The click raises FStitchingCount before it places, so the same first stamp is seen at count 1
  // by the preview and at count 2 by the placing.
  const bool fromOrigin = preview ? count == 1 : count == 2;
  if (blades == 1) {
    // A single prong: the first stamp lays the origin and one pitch on, later stamps one hole.
    layout.first = preview ? (count > 1 ? 1 : 0) : (count > 2 ? 1 : 0);
    layout.last = preview ? layout.first : 1;
  } else {
    // With 4 blades the first stamp lays 0 to 3 and later ones 1 to 4. With a blade reduced
    // FNextHoleCnt is 3, so laid() clips a later stamp to 1 to 3.
    layout.first = fromOrigin ? 0 : 1;
    layout.last = fromOrigin ? blades - 1 : blades;
  }
  if (shiftHeld || stitch.FSkipFirstStitch) ++layout.first;

  const TPointF from = preview && count == 1 ? stitch.FStitchRealOrigin : stitch.FStitchRealLastPos;
  DirectionAndAngle(from, target, layout.direction, layout.rotation);
  const float ironPitch = stitch.FSelectedPrickingIron->FPitch;
  layout.reachRadius = float(stitch.FNextHoleCnt) * ironPitch;
  TPointF p = stitch.FStitchRealLastPos;
  layout.positions.push_back(p);
  for (int i = 0; i <= stitch.FNextHoleCnt; ++i) {
    p = p + TPointF{layout.direction.x * ironPitch, layout.direction.y * ironPitch};
    layout.positions.push_back(p);
  }
  return layout;
}

bool PlacePrickingIronStamp(const HolePlacementContext& ctx, float pitch, TPointF point, bool shiftHeld)
{
  StitchState& stitch = ctx.stitch;
  const StampLayout layout = LayOutStamp(stitch, point, false, shiftHeld);
  if (layout.positions.empty()) return false;
  bool placed = false;
  for (int i : layout.laid()) {
    const TPointF at = layout.positions[size_t(i)];
    // A prong passed over leaves the last stitch and last position alone, so the next hole made
    // links back to the last one made.
    if (HoleNear(ctx, at, pitch)) continue;
    TSK_Path* hole = AddStitchHole(ctx, at, layout.rotation);
    if (!hole) continue;
    // Must come before FLastStitch is replaced, or the hole would be linked to itself.
    LinkToLastStitch(stitch, ctx.query.PathList, *hole, pitch);
    stitch.FLastStitch = hole;
    stitch.FStitchRealLastPos = at;
    placed = true;
  }
  if (stitch.FNextHoleCnt >= 0) {
    // The back is one pitch beyond the last prong, and it is stored even when no hole was placed.
    stitch.FStitchNextPos = layout.positions.back();
    stitch.FStitchLastDirection = layout.direction;
  }
  return placed;
}

IronClick PrickingIronClick(const HolePlacementContext& ctx, ReachCircleIntersections& reach, TPointF point,
                            bool onReachCrossing, bool shiftHeld, float pitch, bool reduceOneBlade)
{
  StitchState& stitch = ctx.stitch;
  if (stitch.FStitchingCount >= 1 && !onReachCrossing) return IronClick::Nothing;
  ++stitch.FStitchingCount;
  IronClick outcome = IronClick::Origin;
  if (stitch.FStitchingCount == 1) {
    stitch.FStitchRealOrigin = point;
    stitch.FStitchRealLastPos = point;
    stitch.FSkippedStartStitch = HoleNear(ctx, point, pitch);
    stitch.FSkipFirstStitch = stitch.FSkippedStartStitch != nullptr;
  } else {
    // With several prongs the flag falls before the first stamp, and HoleNear then passes over the
    // hole at the origin. A single prong keeps it for that stamp and lays only one pitch on.
    if (stitch.FSelectedNumOfBlades > 1 || stitch.FStitchingCount > 2) stitch.FSkipFirstStitch = false;
    outcome = PlacePrickingIronStamp(ctx, pitch, point, shiftHeld) ? IronClick::Stamped : IronClick::NothingStamped;
  }
  // Comes last, because the reach depends on the raised count and on the last position the stamp
  // has just moved.
  UpdatePrickingIronReach(stitch, reduceOneBlade, ctx.query.PathList, reach, ctx.query.FActiveLayer);
  return outcome;
}

} // namespace skivora
