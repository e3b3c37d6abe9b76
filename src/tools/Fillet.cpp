/*
 * Rounds the corner between two lines with an arc that touches both, and shortens the lines to the
 * points of contact. FilletSelectedCorners feeds pairs to FilletSelectedLines through the
 * selection flags; that merges collinear lines, then ExtendAndFilletLines makes the two meet and
 * FilletLines does the geometry. Of the four circles that touch both lines, the one on the side of
 * the clicked points wins. Refusals travel back up as a FilletOutcome, each level putting back the
 * line ends it saved, so the clicked points must be set before the geometry starts.
 */
#include "tools/Fillet.h"

#include "canvas/EditingQueries.h"
#include "canvas/Selection.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/OutlineIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeEndEdits.h"
#include "geometry/ShapeList.h"
#include "tools/EditContext.h"
#include "tools/MandalaCopies.h"
#include "tools/ShapeCutting.h"
#include "tools/TrimCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace skivora {
namespace {

// A tangent point may lie this much (mm) beyond a line's far end before the fillet is refused:
// a line exactly as long as the tangent distance still disappears.
constexpr double kPastEndTolerance = 0.005;

// A circle that touches both lines, with its points of contact. candidatesFor sets onR and onQ
// only for a vertical r; otherwise FilletLines works them out for the chosen circle alone.
struct Candidate {
  TPointF centre;
  TPointF onR;
  TPointF onQ;
};

// A vector of no length gives (0, 0) instead of a division by zero. chooseCandidate can meet this
// when the two clicked points lie in opposite directions from the corner.
TPointF unitOf(double x, double y)
{
  const double len = std::hypot(x, y);
  if (len == 0.0) return {0.0f, 0.0f};
  return {float(x / len), float(y / len)};
}

// y = a·x + b of a LINE that is not vertical, in double.
void lineParams(const TSK_Path& line, double& a, double& b)
{
  a = (double(line.FEndPt.y) - line.FStartPt.y) / (double(line.FEndPt.x) - line.FStartPt.x);
  b = line.FStartPt.y - a * line.FStartPt.x;
}

bool isVertical(const TSK_Path& line)
{
  // The comparison is exact because lineParams divides by this very difference: any other x
  // difference, however small, still gives a slope.
  return line.FStartPt.x == line.FEndPt.x;
}

// The four circles of radius R touching both lines, in the order (−,−), (−,+), (+,+), (+,−) of
// the parallels; with a vertical r the tangent points come from the half angle.
std::array<Candidate, 4> candidatesFor(const TSK_Path& r, const TSK_Path& q, TPointF x, double radius)
{
  std::array<Candidate, 4> out{};
  double a2 = 0, b2 = 0;
  lineParams(q, a2, b2);
  if (isVertical(r)) {
    const double theta = std::atan(a2);
    const double t = std::numbers::pi / 2.0 - theta;
    // t is the angle between the vertical and q. The distance from the corner to the points of
    // contact is h1 for the two circles in the wider angle and h2 for those in the narrower one
    // when q rises. With radius 5 and q at 30 degrees, t is 60 degrees, h1 = 5·tan 30° = 2.89 and
    // h2 = 5·tan 60° = 8.66.
    const double h1 = radius * std::tan(t / 2.0);
    const double h2 = radius * std::tan(std::numbers::pi / 2.0 - t / 2.0);
    const double xr = r.FStartPt.x;
    const TPointF u{float(std::cos(theta)), float(std::sin(theta))};
    const auto make = [&](double sx, double h, double sy, double su) {
      return Candidate{{float(xr + sx * radius), float(x.y + sy * h)},
                       {x.x, float(x.y + sy * h)},
                       {float(x.x + su * h * u.x), float(x.y + su * h * u.y)}};
    };
    out[0] = make(+1, h1, -1, +1);
    out[1] = make(-1, h1, +1, -1);
    out[2] = make(-1, h2, -1, -1);
    out[3] = make(+1, h2, +1, +1);
    return out;
  }
  double a1 = 0, b1 = 0;
  lineParams(r, a1, b1);
  // A parallel at distance radius is shifted in y by radius·√(a²+1); each centre is where one
  // parallel of r crosses one of q. For y = 0, y = x and radius 5, k1 = 5 and k2 = 7.07, so signs
  // (−,−) give cx = (−7.07 + 5) / (0 − 1) = 2.07 and cy = −5. Equal slopes would divide by zero,
  // so the lines must cross.
  const double k1 = radius * std::sqrt(a1 * a1 + 1.0);
  const double k2 = radius * std::sqrt(a2 * a2 + 1.0);
  const int signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int i = 0; i < 4; ++i) {
    const double cx = (b2 + signs[i][1] * k2 - b1 - signs[i][0] * k1) / (a1 - a2);
    const double cy = a1 * cx + b1 + signs[i][0] * k1;
    out[size_t(i)].centre = {float(cx), float(cy)};
  }
  return out;
}

// The point X ± L·(direction of the line) nearer the centre.
TPointF tangentPointOn(const TSK_Path& line, TPointF x, TPointF centre, double radius)
{
  const double cx = double(centre.x) - x.x, cy = double(centre.y) - x.y;
  // Corner, centre and point of contact form a right-angled triangle, so the tangent length is
  // √(d² − radius²): a centre at (5, 5) from the corner with radius 5 gives √(50 − 25) = 5.
  // Rounding could push the difference just below zero, hence the max.
  const double l = std::sqrt(std::max(0.0, cx * cx + cy * cy - radius * radius));
  const TPointF u = unitOf(double(line.FEndPt.x) - line.FStartPt.x, double(line.FEndPt.y) - line.FStartPt.y);
  const TPointF plus{float(x.x + l * u.x), float(x.y + l * u.y)};
  const TPointF minus{float(x.x - l * u.x), float(x.y - l * u.y)};
  return PointDistance(minus, centre) < PointDistance(plus, centre) ? minus : plus;
}

// A clicked point on the corner itself says nothing about the side: it moves a quarter of the
// way along the line.
void moveClickedPointOffCorner(TSK_Path& line, TPointF x)
{
  if (IsSamePoint(x, line.FStartPt, 0.0f))
    line.SetClickedPoint(line.FStartPt + (line.FEndPt - line.FStartPt) * 0.25f);
  else if (IsSamePoint(x, line.FEndPt, 0.0f))
    line.SetClickedPoint(line.FEndPt + (line.FStartPt - line.FEndPt) * 0.25f);
}

// Compares directions, not distances: the bisector of the two clicked directions and the direction
// to each centre are both set off one unit from the corner, and the closest pair wins. In a sharp
// corner the centres lie at very different distances, which would otherwise sway the choice. On a
// tie the earlier candidate stays.
size_t chooseCandidate(const std::array<Candidate, 4>& candidates, const TSK_Path& r, const TSK_Path& q, TPointF x)
{
  const TPointF ur = UnitVector(x, r.FClickedPoint);
  const TPointF uq = UnitVector(x, q.FClickedPoint);
  const TPointF bisector = unitOf(double(ur.x) + uq.x, double(ur.y) + uq.y);
  const TPointF target = x + bisector;
  size_t best = 0;
  double nearest = std::numeric_limits<double>::max();
  for (size_t i = 0; i < candidates.size(); ++i) {
    const TPointF c = candidates[i].centre;
    const TPointF toward = x + unitOf(double(c.x) - x.x, double(c.y) - x.y);
    const double d = PointDistance(toward, target);
    if (d < nearest) {
      nearest = d;
      best = i;
    }
  }
  return best;
}

// The line's end on the corner side runs to its tangent point t.
bool movesStart(const TSK_Path& line, TPointF t, TPointF x)
{
  // On a line from 0 to 10 with the corner at 4, a tangent point at 7 is farther from the start
  // than the corner (7 > 4), so the start moves and 7 to 10 remains. A tangent point at 1 moves
  // the end instead and leaves 0 to 1.
  return PointDistance(t, line.FStartPt) > PointDistance(x, line.FStartPt);
}

bool tangentPastFarEnd(const TSK_Path& line, TPointF t, TPointF x)
{
  const TPointF farEnd = movesStart(line, t, x) ? line.FEndPt : line.FStartPt;
  // With the corner at 0 and the far end at 10, a tangent point at 10.004 still passes and one at
  // 10.01 is refused.
  return double(PointDistance(t, x)) > double(PointDistance(farEnd, x)) + kPastEndTolerance;
}

// The ends of a line as they were before an attempt; restore redraws the line from them and
// recalculates its parameters.
struct LineGeometry {
  TSK_Path* line;
  TPointF start;
  TPointF end;
  void restore() const
  {
    line->drawLinePath(start, end);
    line->calcLineParam();
  }
};

} // namespace

FilletOutcome FilletLines(const EditContext& ctx, TSK_Path& r0, TSK_Path& q0, TPointF reference, float radius)
{
  // Saved before the snapping below, which already changes the lines, so that every refusal can
  // undo it.
  const LineGeometry saved[2] = {{&r0, r0.FStartPt, r0.FEndPt}, {&q0, q0.FStartPt, q0.FEndPt}};
  const auto refuse = [&](FilletOutcome outcome) {
    for (const LineGeometry& g : saved) g.restore();
    return outcome;
  };
  for (TSK_Path* line : {&r0, &q0}) {
    // True when the end is at least as near the reference as the start, so that the snapping is
    // told which end lies at the corner.
    const bool moveEnd = PointDistance(line->FEndPt, reference) <= PointDistance(line->FStartPt, reference);
    SnapLineToAxis(*line, LineAxis::Automatic, -1.0f, moveEnd);
    line->calcLineParam();
  }
  TPointF x;
  if (!CalcLinesCrossPoint(r0.FStartPt, r0.FEndPt, q0.FStartPt, q0.FEndPt, x))
    return refuse(FilletOutcome::NotCrossing);

  TSK_Path* r = &r0;
  TSK_Path* q = &q0;
  // candidatesFor takes the slope of q without a check, so a vertical line has to be r. If q is
  // still vertical after the swap, both are, and they have no single crossing.
  if (isVertical(*q)) std::swap(r, q);
  if (isVertical(*q)) return refuse(FilletOutcome::NotCrossing);

  moveClickedPointOffCorner(*r, x);
  moveClickedPointOffCorner(*q, x);
  const std::array<Candidate, 4> candidates = candidatesFor(*r, *q, x, radius);
  Candidate chosen = candidates[chooseCandidate(candidates, *r, *q, x)];
  if (!isVertical(*r)) {
    chosen.onR = tangentPointOn(*r, x, chosen.centre, radius);
    chosen.onQ = tangentPointOn(*q, x, chosen.centre, radius);
  }
  if (tangentPastFarEnd(*r, chosen.onR, x) || tangentPastFarEnd(*q, chosen.onQ, x))
    return refuse(FilletOutcome::RadiusTooLarge);

  // The pen comes from r, which is the second line passed in when the swap took place.
  auto arc = ShapeWithPenOf(*r, ctx.document().getNextID());
  arc->drawArcPath(chosen.centre, {radius, radius}, chosen.onR, chosen.onQ,
                   CalcAngleBetween(chosen.centre, chosen.onR, chosen.onQ, false, 0.0f));
  TSK_Path* added = ctx.addToDocument(std::move(arc));

  const std::pair<TSK_Path*, TPointF> ends[2] = {{r, chosen.onR}, {q, chosen.onQ}};
  for (const auto& [line, t] : ends) {
    if (movesStart(*line, t, x))
      line->drawLinePath(t, line->FEndPt);
    else
      line->drawLinePath(line->FStartPt, t);
    line->calcLineParam();
  }
  // Both lines get their final ends before any intersections are worked out, so neither is
  // compared with the other's old shape. A line used up entirely by the fillet is removed, after
  // its intersection records.
  for (const auto& [line, t] : ends) {
    ctx.RemoveIntersectionsOf(line);
    if (IsSamePoint(line->FStartPt, line->FEndPt, 0.0f))
      ctx.document().removeShapes({line});
    else
      ctx.UpdateIntersectionsOf(line);
  }
  ctx.UpdateIntersectionsOf(added);
  TakeUndoSnapshot(ctx);
  ctx.DeselectAll();
  ctx.services.RefreshCanvas();
  return FilletOutcome::Made;
}

FilletOutcome ExtendAndFilletLines(const EditContext& ctx, TSK_Path& first, TSK_Path& second, float radius)
{
  // The extension is only a step towards the fillet: a refusal puts the lines back.
  const LineGeometry saved[2] = {{&first, first.FStartPt, first.FEndPt}, {&second, second.FStartPt, second.FEndPt}};
  const auto refuse = [&](FilletOutcome outcome) {
    for (const LineGeometry& g : saved) g.restore();
    return outcome;
  };
  TPointF crossing;
  // Lines that already meet keep their ends; only a gap is closed by extending.
  if (!first.doesItIntersectWith(&second)) ExtendLinesToIntersection(ctx, first, second, false, crossing);
  if (first.calcIntersectionsWith(&second, &ctx.document(), true).empty()) return refuse(FilletOutcome::NotCrossing);
  if (!first.calcCrossPointWith(second, crossing)) return refuse(FilletOutcome::NoCrossPoint);
  const FilletOutcome outcome = FilletLines(ctx, first, second, crossing, radius);
  // FilletLines restores the extended lines, this refusal the ones before the extension. After
  // Made nothing may be restored: the trimmed lines would grow back, and one may have left the
  // document.
  return outcome == FilletOutcome::Made ? outcome : refuse(outcome);
}

// Takes the first two selected, ungrouped LINEs in document order and ignores any further ones, so
// a caller with a certain pair in mind must select just that pair.
FilletOutcome FilletSelectedLines(const EditContext& ctx, float radius)
{
  std::vector<TSK_Path*> lines;
  for (TSK_Path* shape : ctx.document()) {
    if (!shape->FSelected || !isKind(*shape, TShapeKind::Line) || shape->FGroupID != 0) continue;
    lines.push_back(shape);
    if (lines.size() == 2) break;
  }
  if (lines.size() < 2) return FilletOutcome::TooFewLines;
  TSK_Path& first = *lines[0];
  TSK_Path& second = *lines[1];
  first.calcLineParam();
  second.calcLineParam();

  const ShapeEditContext edit{
      ctx.document(),
      ctx.state.document.FIntersections,
      nullptr,
      ctx.state.input.FIsShapeDragging,
      [&ctx](TSK_Path& member, bool withIntersections) { UpdateMandalaCopies(ctx, member, withIntersections); },
      &ctx.state.document.shapeBoxes};
  bool merged = MergeCollinearLines(edit, first);
  // A line continuing the first one in line with it is parallel to it: it cannot be filleted.
  const bool secondLeft = ctx.document().indexOf(&second) < 0;
  // The merge stands before the || so that it runs even when the first one already merged
  // something.
  if (!secondLeft) merged = MergeCollinearLines(edit, second) || merged;
  // The merge gets its own snapshot, because a fillet refused below takes none and does not undo
  // the merge.
  if (merged) TakeUndoSnapshot(ctx);
  if (secondLeft) {
    ctx.services.ShowMessage(ctx.state.settings.translate("CantMentori"));
    return FilletOutcome::NotCrossing;
  }

  const FilletOutcome outcome = ExtendAndFilletLines(ctx, first, second, radius);
  if (outcome == FilletOutcome::NotCrossing || outcome == FilletOutcome::NoCrossPoint)
    ctx.services.ShowMessage(ctx.state.settings.translate("CantMentori"));
  else if (outcome == FilletOutcome::RadiusTooLarge)
    ctx.services.setStatusText(ctx.state.settings.translate("filletRadiusTooLarge"));
  return outcome;
}

// Returns false only for fewer than two lines; true means the corners were tried, even if each
// fillet was refused.
bool FilletSelectedCorners(const EditContext& ctx, float radius)
{
  std::vector<TSK_Path*> lines;
  for (TSK_Path* shape : ctx.GetSelectedShapes(true, true))
    if (isKind(*shape, TShapeKind::Line)) lines.push_back(shape);
  // chooseCandidate needs a point on each line to tell the side; the middle stands in where the
  // user clicked none.
  for (TSK_Path* line : lines)
    if (!line->FIsManuallyClicked) line->SetClickedPoint((line->FStartPt + line->FEndPt) * 0.5f);
  if (lines.size() < 2) return false;

  UndoStep step(ctx);
  const auto select = [](TSK_Path* a, TSK_Path* b) {
    a->SetSelected(true);
    b->SetSelected(true);
  };
  if (lines.size() == 2) {
    ctx.DeselectAll();
    select(lines[0], lines[1]);
    FilletSelectedLines(ctx, radius);
    return true;
  }
  // The pairs are gathered before the first fillet, since each fillet moves line ends away from
  // the corners that IsCornerPair looks for. Three lines forming a triangle give the pairs 0-1,
  // 0-2 and 1-2.
  std::vector<std::pair<TSK_Path*, TSK_Path*>> pairs;
  for (size_t i = 0; i < lines.size(); ++i)
    for (size_t j = i + 1; j < lines.size(); ++j)
      if (IsCornerPair(*lines[i], *lines[j])) pairs.emplace_back(lines[i], lines[j]);
  ctx.DeselectAll();
  const auto inDocument = [&ctx](TSK_Path* s) { return ctx.document().indexOf(s) >= 0; };
  for (const auto& [a, b] : pairs) {
    // An earlier fillet or merge may have removed a line of this pair, so both are looked up
    // before they are touched.
    if (!inDocument(a) || !inDocument(b)) continue;
    select(a, b);
    FilletSelectedLines(ctx, radius);
    // A refused fillet leaves its pair selected, and FilletSelectedLines would then pick those
    // lines up again in place of the next pair.
    for (TSK_Path* s : {a, b})
      if (inDocument(s)) s->SetSelected(false);
  }
  return true;
}

} // namespace skivora
