#pragma once
// Laying stitching holes the way a leatherworker steps dividers along a seam: around the current
// hole a circle of the pitch is crossed with the target shapes and the next hole goes on the
// chosen crossing, so distances along the outline are chords, not arc lengths. The pitch
// searches run these walks dry (measuring only) many times per click: a dry walk touches
// neither the document nor the undo history.
#include "canvas/CanvasQueryContext.h"
#include "platform/AlphaColor.h"
#include "platform/PointF.h"
#include "platform/StrokeDash.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class TIntersections;
class TSK_Path;

namespace skivora {

class StitchHoleIndex;
struct StitchState;

// What a walk needs of the editor: the document with its active layer and the view (the hit test
// for holes already standing), the stitching state (the selected iron and the last stitch) and
// the look of new holes.
struct HolePlacementContext {
  const CanvasQueryContext& query;
  StitchState& stitch;
  TAlphaColor holeColor = 0xFF000000; // FColor_StitchingHole
  bool inverted = false;              // FIsInvertedStitchMode
  float holeThickness = 1.0f;
  TStrokeDash holeDash = TStrokeDash::Dot;
  // When set, HoleNear asks this index of the document instead of scanning it whole.
  StitchHoleIndex* holes = nullptr;
  // Whole-outline pricking files the document by position for its run (false: every hole scans
  // the whole document; the same holes, slower).
  bool indexHoles = true;
};

// A new hole of the selected iron at the centre, turned by the rotation (degrees), with the next
// free id, added to the document on the active layer. Null when no iron is selected.
TSK_Path* AddStitchHole(const HolePlacementContext& ctx, TPointF centre, float rotation);

// A hole of the active layer whose centre lies closer than half the pitch to p, if any.
TSK_Path* HoleNear(const HolePlacementContext& ctx, TPointF p, float pitch);

// Where a pitch circle meets a target shape.
struct CircleCrossing {
  TPointF point;
  TSK_Path* target = nullptr;
};

// The crossings of a circle of the radius about the centre with each target, in target order.
std::vector<CircleCrossing> PitchCircleCrossings(const std::vector<TSK_Path*>& targets, TPointF centre, float radius);

// The outcome of a walk from a start point towards an end point.
struct PathWalkResult {
  float bestPitch = 0;      // the pitch that would end the row exactly on the end point; 0 when aborted
  float remaining = 0;      // the gap left at the end point
  bool alternative = false; // the first step had a second acceptable crossing
  bool aborted = false;     // the walk passed kMaxWalkLength without reaching the end
};

// A walk along a path longer than this (mm) is taken to run in circles and is stopped.
inline constexpr float kMaxWalkLength = 5000.0f;

// Walks from start to end along the targets at the pitch; the first step goes to the side of
// the toward point. Each step takes the acceptable crossing nearest to the end point (with
// takeFirst, the first step keeps the first acceptable one); a crossing is not acceptable near a
// centre of this walk or a hole already standing, behind the current direction, or on a shape
// the walk has left. Unless dry, a hole is made on each centre where none stands yet; the holes
// are not linked. centres and directions receive every centre and the outline's direction there.
// An end point farther than half a pitch from the last centre becomes one more centre. A pitch
// of 0 or less walks nothing and counts as aborted.
PathWalkResult PlaceStitchesAlongPath(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& targets,
                                      TPointF start, TPointF end, TPointF toward, bool dry, float pitch,
                                      std::vector<TPointF>& centres, std::vector<TPointF>& directions, bool takeFirst);

// Walks along a chain from start at the pitch, at each step taking the crossing that turns
// least, until the next centre would fall between two centres already visited (a closed outline)
// or fewer than two candidates are left (an open end). Unless dry, each new hole is linked to the
// last stitch and becomes it, and the last hole is linked on to the first, closing the row.
// Returns the distance from the start to the last centre (the closing gap); count receives the
// number of centres, less a last one that fell on a hole this walk made (so a made row counts
// its holes). A pitch of 0 or less walks nothing. A walk that passes kMaxWalkLength is stopped
// there; `aborted`, when given, tells whether it was, and `openEnd` whether it ended at an open
// end instead of closing.
float PlaceStitchesAlongRoute(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& chain, TPointF start,
                              bool dry, float pitch, int& count, bool* aborted = nullptr, bool* openEnd = nullptr);

// Whether p lies between two consecutive centres of visited (distances to 0.01 mm).
bool StepRepeated(TPointF p, const std::vector<TPointF>& visited);

// The centres a route walk has visited, filed by position, so that StepRepeated's question
// looks at the centres near p instead of the whole walk: a long row costs time in proportion to
// its holes, not to their square.
class VisitedCentres {
public:
  // Cells of this size (mm, the walk's pitch) file the centres.
  explicit VisitedCentres(float cellSize);

  void add(TPointF p);
  size_t size() const { return m_centres.size(); }
  // StepRepeated(p, the centres so far): the same answer.
  bool repeated(TPointF p) const;

private:
  struct CellRange {
    int64_t x0, x1, y0, y1;
  };
  std::optional<CellRange> cellsAround(TPointF p, double reach) const;

  double m_cell;
  std::vector<TPointF> m_centres;
  std::unordered_map<uint64_t, std::vector<uint32_t>> m_cells;
  float m_longestStep = 0; // the longest distance between consecutive centres, to 0.01 mm
  bool m_unfiled = false;  // a centre or step beyond the filing's range: ask the whole walk
};

// The point of the intersection nearest to p (the first on equal distance); (0, 0) for none.
TPointF NearestIntersection(const TIntersections& intersections, TPointF p);
// Whether an intersection of the list lies at p (both coordinates equal to 0.01 mm).
bool HasIntersectionAt(const TIntersections& intersections, TPointF p);

} // namespace skivora
