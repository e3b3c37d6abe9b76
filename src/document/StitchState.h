#pragma once
// Stitching: the pricking-iron groups, the irons of stored holes the groups lack, and the run of
// holes being laid or linked. The last stitches let go of holes that leave the document.
#include "document/PrickingIronLookup.h"
#include "geometry/ShapeListListener.h"
#include "platform/PointF.h"

#include <limits>

namespace skivora {

struct StitchState : ShapeListListener {
  PrickingIronGroupList FPrickingIronGroups;
  UnknownPrickingIrons FUnknownPrickingIrons; // irons of stored holes that the list lacks
  bool FStitchIsecOverflowLogged = false;
  int FStitchingCount = 0;
  TSK_Path* FSkippedStartStitch = nullptr;
  TSK_Path* FLastStitch = nullptr;
  bool FSelectNextStitchingHoleMode = false;
  TPointF FSortChainPreferStart{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
  int FThreadListHover = -1;

  void shapesLeaving(const ShapeRemoval& removal) override
  {
    removal.release(FSkippedStartStitch);
    removal.release(FLastStitch);
  }
};

} // namespace skivora
