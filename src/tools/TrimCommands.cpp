/*
 * Cuts the shape under a click down to what lies outside its two cut points, brings two lines
 * together at their crossing, and builds V-shaped notches. A trim picks a helper by the shape's
 * kind; the helper returns the surviving pieces, and addTrimPieces then applies them to the
 * document or to the mandala. Cut points and notch stops are looked up in the document's
 * intersection list, so that list must be current before a lookup and renewed after the geometry
 * changes. A notch takes two clicks, and the first point waits in Clicked_Points between them.
 */
#include "tools/TrimCommands.h"

#include "canvas/CanvasQueryContext.h"
#include "canvas/EditingQueries.h"
#include "canvas/HitTest.h"
#include "canvas/Selection.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/ClipboardCommands.h"
#include "tools/EditContext.h"
#include "tools/MandalaCopies.h"
#include "tools/ShapeCutting.h"

#include <cmath>
#include <limits>
#include <optional>

namespace skivora {
namespace {

// A line piece must be longer than this (mm, rounded to 0.01) to be kept.
constexpr float kShortestLinePiece = 0.1f;
// A Bézier bound lies inside the curve when at least this far (mm) from its end.
constexpr float kBezierBoundClearance = 0.1f;
// The click lies on a candidate arc of a circle within this distance (mm).
constexpr float kOnCandidateArc = 0.1f;
// A notch's first click must lie this near (mm) the edge under it.
constexpr float kNotchOnEdge = 0.06f;

ShapePen penOf(const TSK_Path& shape)
{
  return {shape.FPalletIndex, shape.FColor, shape.FThickness, shape.FDash};
}

// Null when the piece is too short to keep: 0.08 mm gives nothing, 0.12 mm gives a line. A bound
// still sitting on the line's own end gives length 0 and so no piece on that side.
std::unique_ptr<TSK_Path> linePiece(const TSK_Path& line, TPointF from, TPointF to)
{
  if (!(RoundTo2Decimals(PointDistance(from, to)) > kShortestLinePiece)) return nullptr;
  auto piece = ShapeWithPenOf(line, 0);
  piece->drawLinePath(from, to);
  return piece;
}

// What a trim leaves: the pieces to add and whether the trimmed shape itself stays (a Bézier
// curve that keeps its first part).
struct TrimPieces {
  std::vector<std::unique_ptr<TSK_Path>> added;
  bool shapeStays = false;
};

// Takes the null a cutting helper returns for a missing side, so the callers need not test for it.
void keep(TrimPieces& pieces, std::unique_ptr<TSK_Path> piece)
{
  if (piece) pieces.added.push_back(std::move(piece));
}

// p4 starts as the line's start and p3 as its end, and the split moves them to the cut points
// around p. On a line from 0 to 100 with cut points 30 and 60, the pieces are 0–30 and 100–60, the
// second drawn from the far end inwards. If both bounds stay on the ends, neither piece is long
// enough and the whole line goes.
TrimPieces trimLine(const EditContext& ctx, TSK_Path& line, TPointF p)
{
  TPointF p4 = line.FStartPt, p3 = line.FEndPt;
  SplitAtIntersections(ctx.document(), ctx.state.document.FIntersections, line, p, p4, p3, CutPointSources::EveryShape);
  TrimPieces pieces;
  // With both bounds on one point nothing lies between them: the two pieces meet there and the
  // line is merely split.
  const bool same = IsSamePoint(p3, p4, 0.0f);
  keep(pieces, linePiece(line, line.FStartPt, same ? p3 : p4));
  keep(pieces, linePiece(line, line.FEndPt, same ? p4 : p3));
  return pieces;
}

// Either side of the cut may be missing; with both missing the result is empty and the caller
// removes the whole arc.
TrimPieces trimArc(const EditContext& ctx, TSK_Path& arc)
{
  TPointF p4 = arc.FStartPt, p3 = arc.FEndPt;
  GetTrimBounds(ctx.document(), ctx.state.document.FIntersections, arc, p4, p3, CutPointSources::EveryShape);
  ArcCutPieces cut = TrimArcAtPoint(arc, p4, p3);
  TrimPieces pieces;
  keep(pieces, std::move(cut.before));
  keep(pieces, std::move(cut.after));
  return pieces;
}

// The arc of the circle from p4 to p3 that does not hold the clicked place; nothing when the
// cut points coincide (the circle is then left whole).
std::optional<TrimPieces> trimCircle(const EditContext& ctx, TSK_Path& circle)
{
  TPointF p4 = circle.FStartPt, p3 = circle.FEndPt;
  GetTrimBounds(ctx.document(), ctx.state.document.FIntersections, circle, p4, p3, CutPointSources::EveryShape);
  if (IsSamePoint(p4, p3, 0.0f)) return std::nullopt;
  const TPointF centre = circle.GetCenter();
  const TPointF radius{circle.FWidth / 2.0f, circle.FHeight / 2.0f};
  const auto candidate = [&](bool reflex) {
    auto arc = ShapeWithPenOf(circle, 0);
    arc->drawArcPath(centre, radius, p4, p3, CalcAngleBetween(centre, p4, p3, reflex, 0.0f));
    return arc;
  };
  // Two cut points divide the circle into two arcs, so both are built, the one up to half a turn
  // and the reflex one, and the click decides between them.
  auto minor = candidate(false);
  auto major = candidate(true);
  const int index = circle.FClickedPathIndex;
  TrimPieces pieces;
  // The clicked place is an outline point looked up by index, so the index must be checked against
  // the outline's count first.
  if (index < 0 || index >= circle.Data().Count()) return pieces;
  const TPointF clicked = circle.Data().Points(index).Point;
  int interval = 0;
  // The arc holding the click is dropped and the other kept. Near a cut point the click can lie
  // within reach of both; the smaller arc is tested first, so then it is the one that goes.
  if (minor->isOnPath(clicked, interval, kOnCandidateArc))
    keep(pieces, std::move(major));
  else if (major->isOnPath(clicked, interval, kOnCandidateArc))
    keep(pieces, std::move(minor));
  return pieces;
}

TrimPieces trimBezier(const EditContext& ctx, TSK_Path& curve)
{
  TPointF p4 = curve.FStartPt, p3 = curve.FEndPt;
  GetTrimBounds(ctx.document(), ctx.state.document.FIntersections, curve, p4, p3, CutPointSources::EveryShape);
  const bool p4Inside = PointDistance(p4, curve.FStartPt) >= kBezierBoundClearance;
  const bool p3Inside = PointDistance(p3, curve.FEndPt) >= kBezierBoundClearance;
  TrimPieces pieces;
  // The split below shortens the curve itself, so its records go while they still belong to the
  // old geometry; addTrimPieces renews them if the curve stays.
  ctx.RemoveIntersectionsOf(&curve);
  if (p4Inside) {
    // The curve keeps its part up to p4 and rest takes the remainder. Splitting rest at p3 returns
    // the tail to keep, while the clicked stretch stays in rest and is freed with it.
    std::unique_ptr<TSK_Path> rest = SplitBezierCurve(curve, p4);
    if (rest) {
      pieces.shapeStays = true;
      if (p3Inside) keep(pieces, SplitBezierCurve(*rest, p3));
      return pieces;
    }
  }
  // Reached when the clicked stretch begins at the curve's start, or when the split at p4 failed.
  // Only the tail after p3 survives; it is cut from a copy, and as shapeStays is false the
  // original is removed.
  if (p3Inside) {
    auto probe = curve.createCopy();
    keep(pieces, SplitBezierCurve(*probe, p3));
  }
  return pieces;
}

// Puts the result of a trim into the document. For a mandala member the pieces are added through
// the mandala functions, so that the other sections are trimmed alike; a lone shape is replaced
// directly.
void addTrimPieces(const EditContext& ctx, TSK_Path* shape, TrimPieces pieces)
{
  const int32_t mandala = shape->FMandalaID;
  const bool isBezier = isKind(*shape, TShapeKind::Bezier);
  if (mandala > 0) {
    if (isBezier && pieces.shapeStays) {
      ctx.UpdateIntersectionsOf(shape);
      UpdateMandalaCopies(ctx, *shape, true);
    } else
      RemoveMandalaShapes(ctx, mandala);
    for (const auto& piece : pieces.added) {
      // The pen is read from the piece, so the loop does not touch the trimmed shape after its
      // mandala has been removed.
      const ShapePen pen = penOf(*piece);
      if (isKind(*piece, TShapeKind::Line))
        AddMandalaLine(ctx, piece->FStartPt, piece->FEndPt, pen, true, false);
      else if (isKind(*piece, TShapeKind::Arc))
        AddMandalaArc(ctx, *piece, false, true);
      else
        AddMandalaBezier(ctx, piece->FStartPt, piece->FBezierCp1, piece->FBezierCp2, piece->FEndPt, pen, true, false);
    }
    return;
  }
  // The trimmed shape leaves before the pieces enter; otherwise their crossings would be worked
  // out against a shape that is about to go.
  if (pieces.shapeStays)
    ctx.UpdateIntersectionsOf(shape);
  else
    ctx.document().removeShapes({shape});
  for (auto& piece : pieces.added) {
    piece->updateId(ctx.document().getNextID());
    ctx.UpdateIntersectionsOf(ctx.addToDocument(std::move(piece)));
  }
}

// The crossings of the arm with other shapes that can stop it: not with the other arm, not at
// the first point, and lying along one of the arm directions from the tip.
std::vector<TIntersection*> armCrossings(const EditContext& ctx, const TSK_Path& arm, const TSK_Path& otherArm,
                                         const NotchShape& notch)
{
  std::vector<TIntersection*> kept;
  for (TIntersection* rec : GetIntersectionsOfShape(ctx.state.document.FIntersections, &arm)) {
    const TSK_Path* other = rec->FPath1 == &arm ? rec->FPath2 : rec->FPath1;
    if (other == &otherArm || IsSamePoint(rec->FPoint, notch.first, 0.0f)) continue;
    // Unit vectors compare direction alone: crossings 2 mm and 5 mm along an arm give the same
    // vector, while one behind the tip gives the opposite vector and is dropped.
    const TPointF u = UnitVector(notch.tip, rec->FPoint);
    if (!IsSamePoint(u, notch.armDirection[0], 0.0f) && !IsSamePoint(u, notch.armDirection[1], 0.0f)) continue;
    kept.push_back(rec);
  }
  return kept;
}

// Chooses where an arm ends. A single crossed shape wins outright; otherwise a single shape under
// the first point that shares its colour with a crossed one. If that settles nothing, the angle
// seen from the first point decides. Null when there are no crossings.
TIntersection* stoppingCrossing(const EditContext& ctx, const CanvasQueryContext& query, const TSK_Path& arm,
                                const std::vector<TIntersection*>& crossings, const NotchShape& notch)
{
  std::vector<const TSK_Path*> crossed;
  for (TIntersection* rec : crossings) {
    const TSK_Path* other = rec->FPath1 == &arm ? rec->FPath2 : rec->FPath1;
    if (std::find(crossed.begin(), crossed.end(), other) == crossed.end()) crossed.push_back(other);
  }
  std::vector<const TSK_Path*> candidates;
  if (crossed.size() == 1) {
    candidates = crossed;
  } else {
    for (TSK_Path* under : ShapesAtPoint(query, ctx.document(), false, notch.first, false, false, false))
      for (const TSK_Path* c : crossed)
        if (c->FColor == under->FColor) {
          candidates.push_back(under);
          break;
        }
  }
  if (candidates.size() == 1) {
    // The first record with the candidate is taken. A candidate matched by colour need not itself
    // be crossed by the arm; then no record fits and the search below decides.
    for (TIntersection* rec : crossings)
      if (rec->FPath1 == candidates.front() || rec->FPath2 == candidates.front()) return rec;
  }
  TIntersection* best = nullptr;
  float smallest = std::numeric_limits<float>::max();
  // The smallest dot product marks the crossing turned furthest from the notch's axis. With the
  // first point at (0,0) and the axis (1,0), a crossing at (0,2) gives 0 and one at (1,1) about
  // 0.71, so (0,2) is chosen. On a tie the earlier record stays.
  const TPointF axis = UnitVector(notch.first, notch.tip);
  for (TIntersection* rec : crossings) {
    const TPointF u = UnitVector(notch.first, rec->FPoint);
    const float dot = u.x * axis.x + u.y * axis.y;
    if (dot < smallest) {
      smallest = dot;
      best = rec;
    }
  }
  return best;
}

} // namespace

TrimOutcome TrimShapeAtPoint(const EditContext& ctx, const CanvasQueryContext& query, TPointF p)
{
  const std::vector<TSK_Path*> hits = ShapesAtPoint(query, ctx.document(), false, p, true, false, false);
  if (hits.empty()) return TrimOutcome::NothingThere;
  TSK_Path* shape = hits.front();
  // The cut points come from the stored intersections, so a mandala member's records are rebuilt
  // before they are read.
  if (shape->FMandalaID > 0) {
    ctx.RemoveIntersectionsOf(shape);
    ctx.UpdateIntersectionsOf(shape);
  }

  TrimPieces pieces;
  if (isKind(*shape, TShapeKind::Line)) {
    pieces = trimLine(ctx, *shape, p);
  } else if (isKind(*shape, TShapeKind::Arc)) {
    pieces = trimArc(ctx, *shape);
  } else if (isKind(*shape, TShapeKind::Bezier)) {
    pieces = trimBezier(ctx, *shape);
  } else if (IsCircle(*shape)) {
    // Compared at 0.01 mm, so a width and height that differ only by rounding still count as a
    // circle.
    if (RoundTo2Decimals(shape->FWidth) != RoundTo2Decimals(shape->FHeight)) return TrimOutcome::OvalNotSupported;
    std::optional<TrimPieces> circlePieces = trimCircle(ctx, *shape);
    // Fewer than two distinct cut points: there is no stretch between two of them to take away.
    if (!circlePieces) return TrimOutcome::NothingThere;
    pieces = std::move(*circlePieces);
  } else {
    return TrimOutcome::KindNotSupported;
  }

  // Opened only after the refusals above have returned, so a refused trim leaves no undo step.
  UndoStep step(ctx);
  addTrimPieces(ctx, shape, std::move(pieces));
  step.changed();
  return TrimOutcome::Trimmed;
}

// A click that finds nothing to trim stays silent; only an unsupported kind brings up a message.
bool TrimAtPoint(const EditContext& ctx, const CanvasQueryContext& query, TPointF p)
{
  const TrimOutcome outcome = TrimShapeAtPoint(ctx, query, p);
  if (outcome == TrimOutcome::OvalNotSupported)
    ctx.services.ShowMessage(ctx.state.settings.translate("OvalTrimmingNotSupported"));
  else if (outcome == TrimOutcome::KindNotSupported)
    ctx.services.ShowMessage(ctx.state.settings.translate("TrimmingNotSupported"));
  return outcome == TrimOutcome::Trimmed;
}

bool ExtendLinesToIntersection(const EditContext& ctx, TSK_Path& first, TSK_Path& second, bool update,
                               TPointF& crossing)
{
  if (!isKind(first, TShapeKind::Line) || !isKind(second, TShapeKind::Line)) return false;
  const TIntersectionList crossings = first.calcIntersectionsWith(&second, &ctx.document(), true);
  if (crossings.size() != 1) return false;
  const TPointF x = crossings.front()->FPoint;
  const auto atAnEnd = [&x](const TSK_Path& line) {
    return IsSamePoint(x, line.FStartPt, 0.0f) || IsSamePoint(x, line.FEndPt, 0.0f);
  };
  // If only one of the lines already ends at the crossing, the other still has to move, so both
  // must end there to refuse.
  if (atAnEnd(first) && atAnEnd(second)) return false;
  for (TSK_Path* line : {&first, &second}) {
    // A line from 0 to 10 with the crossing at 13 becomes 0–13; with the crossing at 4 its start
    // is nearer and it becomes 4–10, losing the shorter side. At equal distances the end moves.
    const bool startNearer = PointDistance(line->FStartPt, x) < PointDistance(line->FEndPt, x);
    line->drawLinePath(startNearer ? x : line->FStartPt, startNearer ? line->FEndPt : x);
    line->calcLineParam();
  }
  // Without update the stored intersections still describe the old lines, and renewing them is
  // left to the caller.
  if (update) {
    ctx.RemoveIntersectionsOf(std::vector<TSK_Path*>{&first, &second});
    ctx.UpdateIntersectionsOf(std::vector<TSK_Path*>{&first, &second});
  }
  crossing = x;
  return true;
}

// Lines that could not be changed return before the snapshot, so no empty undo step is taken.
bool ExtendOrTrimSelectedLines(const EditContext& ctx)
{
  const std::vector<TSK_Path*> selected = ctx.GetSelectedShapes(true, true);
  if (selected.size() != 2 || !isKind(*selected[0], TShapeKind::Line) || !isKind(*selected[1], TShapeKind::Line))
    return false;
  TPointF crossing;
  if (!ExtendLinesToIntersection(ctx, *selected[0], *selected[1], true, crossing)) return false;
  TakeUndoSnapshot(ctx);
  ctx.services.RefreshCanvas();
  return true;
}

NotchShape NotchShapeFor(TPointF a, TPointF m, float depth, float angleDegrees)
{
  NotchShape notch;
  notch.first = a;
  // dir points from m back to a, out of the notch. With a at (0,0), m at (10,0) and depth 5 it is
  // (−1,0), which puts the tip at (5,0).
  const TPointF dir = IsSamePoint(m, a, 0.0f) ? TPointF{-1.0f, 0.0f} : UnitVector(m, a);
  notch.tip = a - dir * depth;
  const float half = angleDegrees / 2.0f;
  notch.armDirection[0] = RotateDirection(dir, half);
  notch.armDirection[1] = RotateDirection(dir, -half);
  // The arms must overshoot the edge to cross it. At depth 2 and 60° an arm is 3 long and reaches
  // 3·cos 30° ≈ 2.6 back along the axis, past the 2 needed for a straight edge square to it. That
  // holds up to an angle of about 96°.
  for (int i = 0; i < 2; ++i) notch.armEnd[i] = notch.tip + notch.armDirection[i] * (1.5f * depth);
  return notch;
}

bool PickNotchPoint(const EditContext& ctx, const CanvasQueryContext& query, TPointF p, float depth, float angleDegrees)
{
  std::vector<TPointF>& picked = ctx.state.input.Clicked_Points;
  if (picked.empty()) {
    const std::vector<TSK_Path*> hits = ShapesAtPoint(query, ctx.document(), false, p, true, false, false);
    int interval = 0;
    // The hit search finds shapes further away than a notch allows, so the distance is tested
    // again with the tighter limit. The point is kept as clicked, not moved onto the edge.
    if (hits.empty() || !hits.front()->isOnPath(p, interval, kNotchOnEdge)) return false;
    picked.push_back(p);
    ctx.services.RefreshCanvas();
    return true;
  }
  const NotchShape notch = NotchShapeFor(picked.front(), p, depth, angleDegrees);
  const bool made = CutNotch(ctx, query, notch);
  // Forgotten even when no notch was made, so the next click counts as a first click again.
  picked.clear();
  if (made) {
    ctx.services.RefreshCanvas();
    TakeUndoSnapshot(ctx);
  }
  return made;
}

bool CutNotch(const EditContext& ctx, const CanvasQueryContext& query, const NotchShape& notch)
{
  if (ShapesAtPoint(query, ctx.document(), false, notch.first, false, false, false).empty()) return false;
  TSK_Path* arms[2];
  for (int i = 0; i < 2; ++i) {
    auto arm = ctx.newShape();
    arm->drawLinePath(notch.tip, notch.armEnd[i]);
    arms[i] = ctx.addToDocument(std::move(arm));
  }
  // Both arms need their records before the loop, since the search for a stop reads only stored
  // intersections.
  ctx.UpdateIntersectionsOf(std::vector<TSK_Path*>{arms[0], arms[1]});
  for (int i = 0; i < 2; ++i) {
    TSK_Path& arm = *arms[i];
    const std::vector<TIntersection*> crossings = armCrossings(ctx, arm, *arms[1 - i], notch);
    TIntersection* stop = stoppingCrossing(ctx, query, arm, crossings, notch);
    // An arm without a stop keeps its full length and the current pen.
    if (!stop) continue;
    const TSK_Path* edge = stop->FPath1 == &arm ? stop->FPath2 : stop->FPath1;
    // The edge and the end point are copied out of the record first, because removing the arm's
    // intersections drops the record that stop points to.
    const TPointF end = stop->FPoint;
    arm.copyPalletValuesFrom(*edge);
    ctx.RemoveIntersectionsOf(&arm);
    arm.drawLinePath(notch.tip, end);
    ctx.UpdateIntersectionsOf(&arm);
  }
  return true;
}

} // namespace skivora
