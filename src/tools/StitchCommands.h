#pragma once
// Commands on the stitching holes of the selection as a whole: count them, cut the thread after
// a hole, put the holes into thread order, give them another iron, rebuild every hole from its
// iron, project the holes of one stitching line onto the other selected lines (box stitching),
// and unroll a stitching line with its holes into a straight gusset strip. Each command that
// changes the document ends in one undo step and repaints.
#include "platform/AlphaColor.h"
#include "platform/PointF.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TPrickingIron;
class TSK_Path;
class TShapeList;

namespace skivora {

struct EditContext;

// The colour of new holes (the stitching-hole palette entry's) and whether they are reversed.
struct NewHoleLook {
  TAlphaColor color = 0xFF000000;
  bool inverted = false;
};

// The holes on the selected paths (the selection without dots and holes).
int CountHolesOnSelectedPaths(const EditContext& ctx);
// The count's message: the translated "numOfStitchingHoles" followed by the number.
std::string HoleCountMessage(std::string_view translated, int count);

// Cuts the thread after every selected hole: its next link and the previous link of the hole it
// named become -1. One undo step when a hole is selected, even when no link was set.
bool EndsStitchHere(const EditContext& ctx);

// Puts the selected holes into thread order; holes outside the selection keep their links.
// Nothing (no undo step) without a selected hole.
bool FixStitchingOrder(const EditContext& ctx);

// Rebuilds every selected hole at its centre with its rotation and the given iron, or its own
// iron when none is given; a hole with neither keeps its outline. Returns the holes rebuilt;
// one undo step when any was.
int ChangeIronOfSelectedHoles(const EditContext& ctx, const std::shared_ptr<const TPrickingIron>& iron, bool inverted);

// Rebuilds the outline of every hole of the document from its own iron (after irons were
// edited), keeping its centre, rotation and reversal; holes without an iron keep their
// outline. Returns the holes rebuilt. No undo step, no repaint.
int RebuildAllStitchHoles(TShapeList& document);

// The start or end point of the paths nearest to p: on equal distance the earlier path, and
// within a path the end point; p itself for no paths.
TPointF NearestEndPoint(const std::vector<TSK_Path*>& paths, TPointF p);

// Box stitching: for every hole on a selected path, a new hole on the other selected paths
// (those without holes) straight across, found with a probe line of half-length
// probeHalfLength across the hole's piece (else on the nearest end of those paths), turned
// along the path it lands on. Returns the holes made; one undo step when any was. Needs the
// selected iron.
int ProjectStitchingHoles(const EditContext& ctx, float probeHalfLength, const NewHoleLook& look);

// How the unrolled strip is stretched.
struct StretchCompensation {
  enum class Kind { None, Length, Ratio };
  Kind kind = Kind::None;
  double lengthMm = 0;     // the wanted length (Length)
  double ratioPercent = 0; // the stretch in percent (Ratio), -1.5 shrinks by 1.5 %
};

// Asked with the measured length L in millimetres; nullopt cancels the command.
using AskStretchCompensation = std::function<std::optional<StretchCompensation>(float measuredLengthMm)>;

// The stretch factor f of a compensation for the measured length L: the wanted length / L, or
// 1 + ratio / 100, else 1 (also for a wanted length when L is 0).
float StretchFactor(const StretchCompensation& compensation, float measuredLengthMm);

struct GussetStripResult {
  bool asked = false;     // the compensation was asked (there were selected paths)
  bool cancelled = false; // and refused
  float lengthMm = 0;     // L, the length walked along the chain
  TSK_Path* line = nullptr;
  std::vector<TSK_Path*> holes;     // the strip's new holes, in walking order
  std::vector<TSK_Path*> seamHoles; // the chain's holes they stand for, in the same order
};

// The straight gusset strip: walks the chain joined to the first selected path (or the selected
// paths), from the end nearest the pointer (mm), measuring the length L and finding the holes in
// walking order; asks the compensation; then lays, 10 mm below the drawing from its left edge, a
// LINE of L × f with a new hole for each one found (the same gaps × f, the margins shared
// equally), first and last holes light green and red on the chain and on the strip. The new
// shapes are selected, everything else not. One undo step when holes were made. The caller fits
// the view.
GussetStripResult ExtractAsBoxStitchLine(const EditContext& ctx, TPointF pointerMm, const AskStretchCompensation& ask,
                                         const NewHoleLook& look);

// The colours of the ends of an unrolled row.
inline constexpr TAlphaColor kGussetFirstHoleColor = 0xFF90EE90;
inline constexpr TAlphaColor kGussetLastHoleColor = 0xFFFF0000;
// The strip lies this far below the drawing (mm).
inline constexpr float kGussetStripGap = 10.0f;

} // namespace skivora
