#pragma once
// Stitching: the pricking-iron groups, the irons of stored holes the groups lack, and the run of
// holes being laid or linked. The last stitches let go of holes that leave the document.
#include "document/PrickingIronLookup.h"
#include "document/SharedSideFile.h"
#include "geometry/ShapeListListener.h"
#include "platform/PointF.h"

#include <limits>
#include <unordered_map>

namespace skivora {

struct StitchState : ShapeListListener {
  PrickingIronGroupList FPrickingIronGroups;
  UnknownPrickingIrons FUnknownPrickingIrons; // irons of stored holes that the list lacks
  // The iron file's groups as this copy read or last wrote it and its own groups then, so that
  // each write keeps the groups other copies added, changed or deleted meanwhile; and the bytes of
  // a file that did not read completely, kept aside before it is first rewritten.
  SharedSideFileBaseline FPrickingIronFileBaseline;
  std::shared_ptr<const TPrickingIron> FSelectedPrickingIron; // the iron of the stamp and the pricking tools
  int FSelectedNumOfBlades = 1;
  // "Reverse" under the pricking options: new holes are laid with their slant mirrored.
  bool FIsInvertedStitchMode = false;
  bool FStitchIsecOverflowLogged = false;
  int FStitchingCount = 0;       // clicks of the row under way: 0 none, 1 origin set, 2 and more stamps
  int FNextHoleCnt = 0;          // pitches the next stamp covers from the last hole
  TPointF FStitchRealOrigin;     // the row's origin (mm)
  TPointF FStitchRealLastPos;    // the row's last hole (mm)
  TPointF FStitchNextPos;        // one pitch past the last prong of the last stamp
  TPointF FStitchLastDirection;  // the last stamp's unit direction
  bool FSkipFirstStitch = false; // the next stamp leaves out its first prong position
  TSK_Path* FSkippedStartStitch = nullptr;
  TSK_Path* FLastStitch = nullptr;
  bool FSelectNextStitchingHoleMode = false;
  TPointF FSortChainPreferStart{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
  int FThreadListHover = -1;
  // The simulation's "Even" and "Odd" boxes: which passes of the saddle stitch are drawn.
  bool FShowEvenStitches = true;
  bool FShowOddStitches = true;
  // The thread picker is open: selection halos are drawn fainter and nothing is auto-saved.
  bool FThreadDialogOpen = false;
  // Holes that projecting holes started from, each with the unit direction of its source path
  // there: the canvas marks them across that path until they are deselected or leave.
  std::unordered_map<const TSK_Path*, TPointF> FProjectionMarks;

  // The group's iron with that blade count becomes the iron of the stamp and the pricking tools.
  void SelectPrickingIron(const TPrickingIronGroup& group, int numOfBlades)
  {
    FSelectedPrickingIron = group.sharedPrickingIron();
    FSelectedNumOfBlades = numOfBlades;
  }

  void shapesLeaving(const ShapeRemoval& removal) override
  {
    removal.release(FSkippedStartStitch);
    removal.release(FLastStitch);
    std::erase_if(FProjectionMarks, [&](const auto& mark) { return removal.contains(mark.first); });
  }
};

} // namespace skivora
