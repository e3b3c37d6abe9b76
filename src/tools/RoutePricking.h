#pragma once
// Pricking a route between the row's last hole and a clicked point: a dry walk is tried at a
// series of pitches around the first estimate and the best row is laid. Fixed pitch lays the
// first trial as it stands; automatic pitch moves the pitch until the row ends within the stop
// gap of the clicked point; the hole-count mode looks for a row of the wanted number of holes.
#include "canvas/StatusTexts.h" // Translate
#include "document/UnitLengthFormat.h"
#include "platform/PointF.h"

#include <string>
#include <string_view>
#include <vector>

class TSK_Path;

namespace skivora {

struct HolePlacementContext;

// rbFixedPitch, rbAutoPitchAdjust, rbSetNumOfHoles.
enum class PitchMode { Fixed, Auto, HoleCount };

// The pitch search's settings ("AutoPitch" section of the settings file).
struct PitchSearchSettings {
  int steps = 50;                // AutoPitchSteps2: rounds of the search
  float precision = 0.001f;      // AutoPitchPrecision2: pitch step, mm
  float stopGap = 0.1f;          // AutoPitchStopGap: a gap below this ends the search, mm
  bool forceFitLastPrick = true; // ForceFitLastPrick: the last hole goes on the clicked point
};

// One route click: the route pieces from the last hole to the clicked point.
struct RouteClick {
  std::vector<TSK_Path*> pieces;
  TPointF start;  // FStitchRealLastPos
  TPointF end;    // the clicked point
  TPointF toward; // fixes the first step's side
  PitchMode mode = PitchMode::Auto;
  float pitch = 4.0f;    // nbFixedPitchLen1 in mm
  int wantedHoles = 0;   // nbNumOfStitchingHoles
  float routeLength = 0; // along the route, for the hole-count mode's first pitch
};

// The best trial of a search.
struct RoutePitchSearch {
  float firstEstimate = 0; // the pitch that would have ended the first trial on the clicked point
  float bestPitch = 0;
  float bestGap = 2147483648.0f;
  int bestCount = 0; // 0: no trial was accepted
  std::vector<TPointF> centres;
  std::vector<TPointF> directions;
  bool aborted = false; // a walk ran past the length guard (show "endlessloop" once)
  int trials = 0;
};

// The widest pitch a row along a route of that length (0: not known) can be laid at. A row spaced
// wider than the walk may go, or than the route is long, cannot be laid as estimated: a trial
// estimating it fails like an aborted one. The route's own length is measured apart from the
// walk, so a row of two holes at its two ends may come out a little longer.
float LongestRoutePitch(float routeLength);

// Runs the trials of one route click; every walk is dry. A trial at a pitch of 0 or less fails,
// and so does one whose row would be spaced wider than the route is long or than a walk may go
// (kMaxWalkLength): when no trial succeeds, bestCount stays 0 and no hole is laid.
RoutePitchSearch SearchRoutePitch(const HolePlacementContext& ctx, const RouteClick& click,
                                  const PitchSearchSettings& settings);

// What laying the best row made.
struct RouteHoles {
  int made = 0;
  float spacing = 0; // the mean distance between consecutive holes made; the best pitch for one
};

// Lays a hole on each best centre where none stands, each linked to the last stitch at the best
// pitch; in automatic pitch, with forceFitLastPrick, the last hole goes on the clicked point
// when its centre lies within half a pitch of it.
RouteHoles PlaceRouteHoles(const HolePlacementContext& ctx, const RouteClick& click, const RoutePitchSearch& search,
                           const PitchSearchSettings& settings);

// lblNumOfStitches after a pricking: "# of Pricked Holes:" and the count, two blanks after.
std::string PrickedHolesText(const Translate& translate, int count);
// lblLength after a pricking: the text of the key ("AutoPitch" or "EstimatedBestPitch") and the
// pitch with its unit, two blanks after.
std::string PrickPitchText(const Translate& translate, std::string_view key, float pitchMm,
                           const TLengthFormatSettings& units);

} // namespace skivora
