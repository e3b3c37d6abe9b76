#pragma once
// The watch band wizard's model: the lengths of a leather strap sized from the wrist and the
// watch, and the outline of the strap's hole side with its five adjustment holes, the fold-over
// strip that wraps the spring bar and a centre line. Millimetres throughout.
#include "tools/EditContext.h"

#include <vector>

class TSK_Path;

namespace skivora {

class LinePalette;

struct WatchBandInputs {
  float watchLength = 44.0f;  // watch body length
  float lugWidth = 24.0f;     // inner width between the watch's lugs
  float buckleWidth = 18.0f;  // inner width of the buckle
  float buckleLength = 10.0f; // inner length of the buckle
  float wrist = 185.0f;       // wrist circumference
};

// The results of one calculation.
struct WatchBandLengths {
  float A_plus_B = 0.0f;     // strap length without the watch
  float B_Len_center = 0.0f; // position of the middle adjustment hole
  float B_Len_end = 0.0f;    // length of the hole side
  float Y_Center = 0.0f;     // half the lug width
  float EndTaperLen = 23.0f; // the pointed tip
  float CenterToEndLen = 55.0f;
  float total = 0.0f; // watch body, two 4 mm allowances and the strap
};

// The strap's share of the wrist: 0.827027 at 185 mm, growing by 0.0011869273 per millimetre less.
float WatchBandRatio(float wrist);
WatchBandLengths CalculateWatchBand(const WatchBandInputs& inputs);

// The palette entry of the fold and centre lines.
inline constexpr int kWatchBandFoldEntry = 4;

// Draws the hole side into an empty document: six outline lines, five holes and the fold strip's
// two edges with the current pen, the two fold lines and the centre line on entry 4; every shape
// with its intersections, one undo step; then entry 0 is the palette's current entry. Uses the
// lug and buckle widths of `inputs` and the lengths of `lengths`. Nothing is drawn, and the
// result is empty, when the document holds any shape.
std::vector<TSK_Path*> DrawWatchBand(const EditContext& ctx, LinePalette& palette, const WatchBandInputs& inputs,
                                     const WatchBandLengths& lengths);

} // namespace skivora
