#pragma once
// One blow of a multi-prong pricking iron: from the row's last hole the prongs of the selected
// iron are laid in a straight line towards a point, one hole per prong at the iron's own pitch.
// The reach is the circle about the last hole on which the last prong would land; its crossings
// with the drawing are where the user clicks to stamp.
#include "platform/PointF.h"

#include <cstdint>
#include <vector>

class TShapeList;

namespace skivora {

class ReachCircleIntersections;
struct HolePlacementContext;
struct StitchState;

// The pitches the next stamp covers from the last hole: the blade count for irons below two
// blades; one less on the first stamp after the origin (the first prong stands on the origin)
// or with "Reduce 1 Blade" (the first prong goes back into the last hole); else the blade count.
int NextHoleCount(const StitchState& stitch, bool reduceOneBlade);

// Sets FNextHoleCnt and refills the reach circle's crossings with the drawing. The crossings are
// emptied when no iron is selected.
void UpdatePrickingIronReach(StitchState& stitch, bool reduceOneBlade, const TShapeList& document,
                             ReachCircleIntersections& reach, int32_t layerId);

// Where one stamp puts its prongs: positions[i] is p(i), from the last hole (p(0)) one iron pitch
// apart along the direction, for i = 0 .. FNextHoleCnt + 1; the prongs first .. last of them
// (clipped to 0 .. FNextHoleCnt) are laid.
struct StampLayout {
  TPointF direction;  // unit direction of the stamp
  float rotation = 0; // of its holes, degrees
  int first = 0;
  int last = -1;
  std::vector<TPointF> positions;
  float reachRadius = 0; // FNextHoleCnt × iron pitch: the preview's reach ellipse

  // The prong indexes laid, in order.
  std::vector<int> laid() const;
};

// The layout of the stamp towards the target: for the preview under the mouse (the direction
// from the origin while only the origin is set) or for placing at a click. Shift held, or a hole
// found at the origin (FSkipFirstStitch), leaves out the first position. Empty without an iron.
StampLayout LayOutStamp(const StitchState& stitch, TPointF target, bool preview, bool shiftHeld);

// Stamps the iron towards the point: each laid prong makes a hole, linked to the last stitch at
// the pitch, unless a hole of the active layer stands within half the pitch; the last hole made
// becomes FLastStitch and FStitchRealLastPos. FStitchNextPos and FStitchLastDirection follow the
// stamp. True when at least one hole was placed; nothing is placed without an iron.
bool PlacePrickingIronStamp(const HolePlacementContext& ctx, float pitch, TPointF point, bool shiftHeld);

// What a click of the pricking tool did with the iron.
enum class IronClick { Nothing, Origin, Stamped, NothingStamped };

// A click that starts a row (none under way) or lands on a crossing of the reach circle: the
// first sets the origin, remembering a hole standing within half the pitch there so that the
// first stamp does not lay a second one and links through it; a later one stamps the iron
// towards the point. The reach follows either. Clicks elsewhere during a row do nothing. Route
// vertices are the route pricking's, not handled here.
IronClick PrickingIronClick(const HolePlacementContext& ctx, ReachCircleIntersections& reach, TPointF point,
                            bool onReachCrossing, bool shiftHeld, float pitch, bool reduceOneBlade);

} // namespace skivora
