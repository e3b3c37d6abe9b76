/*
 * Picks the tangent circle or common tangent line that best suits the mouse between two
 * primitives, and paints it. Each mouse move is mapped to drawing coordinates, smoothed, and
 * passed to Recompute, which rebuilds the candidates and then chooses one. The chosen circle stays
 * in FCircleSol and steers the next choice, so the highlight does not flicker between near-equal
 * candidates. Touch points and arcs are not stored: painting, mouse release and queries resolve
 * them from the chosen solution when needed. Nothing is computed until both the primitives and a
 * first mouse move have arrived.
 */
#include "geometry/GeomTangentScene.h"

#include "geometry/GeomTangentPainting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skivora {
using namespace tangentpaint;

namespace {

constexpr double kPi = std::numbers::pi;
// The two shares add up to 1, so the smoothed point settles on a resting mouse. After a jump from
// 0 to 100 it moves to 28, then 0.72 · 28 + 28 = 48.16, then about 62.7.
constexpr float kSmoothKeep = 0.72f; // share of the previous smoothed mouse position
constexpr float kSmoothTake = 0.28f; // share of the new one
// Selection margins of the through-point candidates: arc distance, then distance of the arc's
// middle from the mouse, then closeness to the previous highlight.
constexpr double kArcDistanceMargin = 0.75;
constexpr double kArcMiddleMargin = 0.5;
constexpr double kFixedRadiusPull = 0.25; // pull of a fixed-radius candidate towards the highlight
constexpr double kSweepSlack = 1e-9;      // radians
constexpr float kUnitDirectionMin = 1e-6f;
constexpr double kCoincidentAnchors = 1e-9;
constexpr double kOffSweepRadialShare = 0.15;

constexpr TAlphaColor kMouseCrossColor = 0xFF666666;
constexpr TAlphaColor kSmoothedDotColor = 0xFF222222;
constexpr TAlphaColor kFootLineColor = 0x996A1B9A;
constexpr TAlphaColor kFootDotColor = 0xFF6A1B9A;
// These sizes are canvas units and do not pass through the view mapping, so marks keep their size
// at any zoom.
constexpr float kMouseCrossPx = 7.0f;
constexpr float kSmoothedDotPx = 2.5f;
constexpr float kFootDotPx = 3.0f;
constexpr float kFootLineThickness = 1.2f;
constexpr float kCrossThickness = 1.5f;
constexpr float kBaseLineExtension = 4.0f;     // base lines drawn nine times their length
constexpr float kTangentLineExtension = 0.25f; // tangent lines one and a half times

// Points closer than 1e-6 have no usable direction and give the zero vector instead of a division
// by almost zero. A touch point built from it then falls on the circle's centre.
TPointF UnitDirection(const TPointF& A, const TPointF& B)
{
  const TPointF d = B - A;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len < kUnitDirectionMin) return {0.0f, 0.0f};
  return d / len;
}

double Distance(const TPointF& A, const TPointF& B)
{
  return GeomPointDistance(A, B);
}

// Between −π and π; with y pointing down, growing angles turn clockwise on the screen.
double AngleTo(const TPointF& Q, const TPointF& P)
{
  return std::atan2(double(P.y) - Q.y, double(P.x) - Q.x);
}

// Shifts by whole turns into (−π, π]; −π itself becomes π, so one direction has one value.
double NormalizeAngle(double A)
{
  while (A <= -kPi) A += 2.0 * kPi;
  while (A > kPi) A -= 2.0 * kPi;
  return A;
}

TPointF PointOnCircleAt(const TPointF& Q, double Radius, double A)
{
  return {float(Q.x + Radius * std::cos(A)), float(Q.y + Radius * std::sin(A))};
}

// A line's anchor is its start point, so the symmetry axis depends on how the segment was drawn,
// although the solvers treat it as infinite.
TPointF PrimitiveAnchor(const TGeomPrimitive& Prim)
{
  switch (Prim.Kind) {
  case gpkCircle:
    return Prim.Circle.Center;
  case gpkLine:
    return Prim.Line.StartPoint;
  }
  return {0.0f, 0.0f};
}

bool BothCircles(const TGeomPrimitive& A, const TGeomPrimitive& B)
{
  return A.Kind == gpkCircle && B.Kind == gpkCircle;
}

} // namespace

TGeomTangentScene::TGeomTangentScene()
{
  Clear();
}

// The stored mouse positions can stay as they are: with FHasMouse off, the next move overwrites
// both before they are used. Handlers, colours and the fixed-radius settings are kept.
void TGeomTangentScene::Clear()
{
  FPrim1 = TGeomPrimitive::FromCircle(TGeomCircle::Create({0.0f, 0.0f}, 0.0));
  FPrim2 = FPrim1;
  FHasPrimitives = false;
  FMode = gmTangentCircle;
  FCircleFilter = tcfAll;
  FHasMouse = false;
  UseSticky = true;
  ResetSolutions();
}

// FCircleSol must go together with the candidates, because the next selection prefers circles
// close to it and would otherwise be pulled towards a solution of the old problem.
void TGeomTangentScene::ResetSolutions()
{
  FTracker.Reset();
  FCircleSol = {};
  FLineSol = {};
  FCandidateCount = 0;
  FSelectedCandidateIndex = -1;
  FLineCandidateCount = 0;
}

// The mouse position survives the change, so a new highlight appears at once if the mouse has
// already moved over the scene.
void TGeomTangentScene::SetPrimitives(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2)
{
  FPrim1 = APrim1;
  FPrim2 = APrim2;
  FHasPrimitives = true;
  ResetSolutions();
  Recompute();
}

void TGeomTangentScene::SetCircles(const TGeomCircle& AC1, const TGeomCircle& AC2)
{
  SetPrimitives(TGeomPrimitive::FromCircle(AC1), TGeomPrimitive::FromCircle(AC2));
}

void TGeomTangentScene::SetMode(TTangentMode AMode)
{
  // Leaving early keeps the current highlight and the tracker's state when the same mode is set
  // again.
  if (AMode == FMode) return;
  FMode = AMode;
  ResetSolutions();
  Recompute();
}

void TGeomTangentScene::SetCircleFilter(TGeomTangentCircleFilter AFilter)
{
  if (AFilter == FCircleFilter) return;
  FCircleFilter = AFilter;
  ResetSolutions();
  if (FMode == gmTangentCircle) Recompute();
}

void TGeomTangentScene::Recompute()
{
  // Every path that changes the input ends here, so this guard lets the setters be called in any
  // order.
  if (!FHasPrimitives || !FHasMouse) return;
  if (FMode == gmTangentCircle) {
    // The candidates must be rebuilt first: the selection reads only FCandidates and its count.
    UpdateCircleCandidates();
    UpdateSelection();
  } else if (FMode == gmCommonTangent && BothCircles(FPrim1, FPrim2)) {
    UpdateLineCandidates();
    // In this mode the highlighted line in FLineSol comes from the tracker, not from
    // UpdateSelection. It follows the smoothed mouse, as the circle search does.
    FTracker.Update(FPrim1.Circle, FPrim2.Circle, FSmoothedMouseReal, FMode, FCircleSol, FLineSol);
  }
}

TPointF TGeomTangentScene::ToRealPos(const TPointF& VirtualPos) const
{
  return GetRealPos(VirtualPos, UseSticky, true);
}

void TGeomTangentScene::MouseDown(const TPointF& VirtualPos)
{
  // Only the raw position changes here; the smoothed one and the highlight wait for the next move.
  FMouseReal = ToRealPos(VirtualPos);
}

void TGeomTangentScene::MouseMove(const TPointF& VirtualPos)
{
  FMouseReal = ToRealPos(VirtualPos);
  // The first move seeds the smoothed position directly, otherwise it would glide in from a stale
  // point and pick candidates along the way.
  if (!FHasMouse) {
    FSmoothedMouseReal = FMouseReal;
    FHasMouse = true;
  } else {
    FSmoothedMouseReal = {kSmoothKeep * FSmoothedMouseReal.x + kSmoothTake * FMouseReal.x,
                          kSmoothKeep * FSmoothedMouseReal.y + kSmoothTake * FMouseReal.y};
  }
  Recompute();
}

void TGeomTangentScene::MouseUp(const TPointF& VirtualPos)
{
  // The release point does not trigger a new search. What is reported is the highlight from the
  // last recompute, the same one Paint shows.
  FMouseReal = ToRealPos(VirtualPos);
  TGeomResolvedResult res;
  if (!OnResolved || !TryGetHighlightedResult(res)) return;
  // The handler may free this scene: nothing of it is touched afterwards.
  OnResolved(*this, res);
}

void TGeomTangentScene::UpdateCircleCandidates()
{
  // Emptied before the guards, so an early return leaves no stale candidates. FCircleSol is left
  // alone on purpose: the selection still needs it as the previous highlight.
  FCandidateCount = 0;
  FSelectedCandidateIndex = -1;
  if (!FHasPrimitives || !FHasMouse || FMode != gmTangentCircle) return;

  TGeomTangentCircleSolutionArray source{};
  int count = 0;
  const bool found = UseFixedRadius ? TangentCirclesFixedRadius(FPrim1, FPrim2, FixedRadius, source, count)
                                    : FindTangentCirclesMultiStart(FPrim1, FPrim2, FSmoothedMouseReal, source, count);
  if (!found) return;
  // The inscribed / circumscribed filter only means something for two circles.
  const bool filtered = BothCircles(FPrim1, FPrim2);
  for (int i = 0; i < count && FCandidateCount < int(FCandidates.size()); ++i) {
    const TGeomTangentCircleSolution& s = source[size_t(i)];
    if (filtered && !PassesCircleFilter(s.Sign1, s.Sign2, FCircleFilter)) continue;
    FCandidates[size_t(FCandidateCount++)] = s;
  }
  // Must run after the filter, since it moves its choice to index 0, where UpdateSelection expects
  // it.
  if (UseFixedRadius) SelectNearestFixedRadiusCandidate();
}

void TGeomTangentScene::UpdateLineCandidates()
{
  // Reads the Circle member of both primitives without looking at their kind; Recompute calls it
  // only when both are circles.
  FLineCandidateCount = 0;
  CircleCircleCommonTangents(FPrim1.Circle, FPrim2.Circle, FLineCandidates, FLineCandidateCount);
}

void TGeomTangentScene::SelectNearestFixedRadiusCandidate()
{
  if (FCandidateCount == 0) return;
  int best = 0;
  double bestScore = 0.0;
  for (int i = 0; i < FCandidateCount; ++i) {
    const TGeomCircle& c = FCandidates[size_t(i)].Circle;
    // The score is the distance to the mouse plus a quarter of the change from the highlight. A
    // centre 10 from the mouse but 8 from the highlight scores 12 and loses to the highlighted
    // circle itself at 11 from the mouse, which scores 11.
    double score = Distance(c.Center, FSmoothedMouseReal);
    if (FCircleSol.Valid)
      score += kFixedRadiusPull * Distance(c.Center, FCircleSol.Circle.Center) +
               kFixedRadiusPull * std::abs(c.Radius - FCircleSol.Circle.Radius);
    // The first candidate is taken unconditionally, so the initial bestScore of 0 is never
    // compared; on a tie the earlier one stays.
    if (i == 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  std::swap(FCandidates[0], FCandidates[size_t(best)]);
}

void TGeomTangentScene::UpdateSelection()
{
  if (FCandidateCount == 0) {
    FCircleSol = {};
    FSelectedCandidateIndex = -1;
    return;
  }
  // A fixed radius leaves nothing to weigh here: the nearest candidate was already swapped to the
  // front.
  if (UseFixedRadius) {
    FSelectedCandidateIndex = 0;
    FCircleSol = FCandidates[0];
    return;
  }
  const TPointF M = FSmoothedMouseReal;
  const bool hasCurrent = FCircleSol.Valid;
  // Worked out before FCircleSol is replaced below. Comparing arc middles rather than centres
  // measures the part of the circle the user sees highlighted.
  const TPointF currentMid =
      hasCurrent ? ResolveTangentCircle(FCircleSol, FPrim1, FPrim2).PreferredArc.MidPos : TPointF{0.0f, 0.0f};
  int best = 0;
  double aBest = 0.0, mBest = 0.0, pBest = 0.0;
  for (int i = 0; i < FCandidateCount; ++i) {
    const TGeomResolvedArc arc = ResolveTangentCircle(FCandidates[size_t(i)], FPrim1, FPrim2).PreferredArc;
    const double a = DistanceToResolvedArc(arc, M);
    const double m = Distance(arc.MidPos, M);
    const double p = hasCurrent ? Distance(arc.MidPos, currentMid) : 0.0;
    bool take = i == 0;
    if (!take) {
      // A clear win on arc distance decides at once. Within 0.75 the arc middles decide: against a
      // best with a = 5.0 and m = 10.0, a candidate with a = 5.6 and m = 9.2 is taken, since 9.2 <
      // 9.5, and aBest becomes 5.6.
      if (a < aBest - kArcDistanceMargin) {
        take = true;
      } else if (std::abs(a - aBest) <= kArcDistanceMargin) {
        // Within 0.5 on the middle as well, the one nearer the previous highlight wins. Without a
        // highlight every p is 0, so the earlier candidate stays.
        if (m < mBest - kArcMiddleMargin)
          take = true;
        else if (std::abs(m - mBest) <= kArcMiddleMargin && p < pBest)
          take = true;
      }
    }
    if (take) {
      best = i;
      aBest = a;
      mBest = m;
      pBest = p;
    }
  }
  // The index refers to the unpolished entry in FCandidates, while FCircleSol holds the polished
  // circle. Paint uses the index to leave that entry out and draws FCircleSol in its place.
  FSelectedCandidateIndex = best;
  FCircleSol = PolishTangentCircle(FCandidates[size_t(best)], FPrim1, FPrim2, M);
  // Painting, resolving and the next selection all test this flag, so it is set whatever the
  // polishing step left in it.
  FCircleSol.Valid = true;
}

// ---- resolving ----

TPointF TGeomTangentScene::TangentPointOnPrimitive(const TGeomPrimitive& Prim, const TGeomCircle& Circle, int Sign)
{
  const TPointF c = Circle.Center;
  switch (Prim.Kind) {
  case gpkCircle: {
    const TPointF Q = Prim.Circle.Center;
    const float R = float(Prim.Circle.Radius);
    const TPointF u = UnitDirection(Q, c);
    // The point of the base circle that faces the tangent circle's centre, which is where external
    // tangency touches.
    const TPointF towards = Q + u * R;
    if (Sign >= 0) return towards;
    // Sign −1: the tangent circle encloses the base circle (through-point search) or lies
    // inside it (fixed radius); the touch point is the one at distance r from the centre.
    const TPointF away = Q - u * R;
    // The true touch point lies at the tangent circle's radius from c. With Q = (0, 0) and R = 2,
    // an enclosing circle at (3, 0) with radius 5 misses by 0 at (−2, 0) and by 4 at (2, 0); an
    // inner one at (1, 0) with radius 1 misses by 2 and by 0.
    const double missAway = std::abs(Distance(away, c) - Circle.Radius);
    const double missTowards = std::abs(Distance(towards, c) - Circle.Radius);
    return missTowards < missAway ? towards : away;
  }
  case gpkLine:
    // The perpendicular foot is the touch point from either side, so the sign plays no part for a
    // line.
    return FootOnLineEq(Prim.Line.ToLineEq(), c);
  }
  return c;
}

TGeomResolvedArc TGeomTangentScene::ResolveArc(const TGeomCircle& Circle, const TPointF& P1, const TPointF& P2,
                                               bool Minor)
{
  TGeomResolvedArc arc;
  // Without a positive radius the arc stays invalid, and painting and distance tests check for
  // that.
  if (Circle.Radius <= 0.0) return arc;
  const double a1 = AngleTo(Circle.Center, P1);
  const double a2 = AngleTo(Circle.Center, P2);
  // Brought into [0, 2π), this is the turn from P1 to P2 in the direction of growing angles.
  double d = a2 - a1;
  while (d < 0.0) d += 2.0 * kPi;
  while (d >= 2.0 * kPi) d -= 2.0 * kPi;
  // Both arcs run from P1 to P2 and their sweeps differ by one full turn. For d = 270° the minor
  // sweep is −90° and the major 270°; for d = 90° they are 90° and −270°. At exactly 180° each
  // takes one half, and coinciding points give 0 and a full negative turn.
  double sweep;
  if (Minor)
    sweep = d <= kPi ? d : d - 2.0 * kPi;
  else
    sweep = d > kPi ? d : d - 2.0 * kPi;
  arc.Valid = true;
  arc.Center = Circle.Center;
  arc.Radius = float(Circle.Radius);
  arc.StartPos = P1;
  arc.EndPos = P2;
  arc.StartAngle = a1;
  arc.EndAngle = NormalizeAngle(a1 + sweep);
  arc.SweepAngle = sweep;
  arc.IsMinorArc = Minor;
  // Going half the signed sweep from the start lands on the arc itself; averaging the two end
  // angles could land on the opposite side.
  arc.MidPos = PointOnCircleAt(Circle.Center, Circle.Radius, NormalizeAngle(a1 + sweep / 2.0));
  return arc;
}

bool TGeomTangentScene::IsAngleInSweep(double Theta, double Start, double Sweep)
{
  // The angle is measured from the start in the direction of the sweep, so crossing ±π does no
  // harm. With start 170°, sweep 40° and theta −170°, the difference of −340° becomes 20°, which
  // is inside.
  double rel = NormalizeAngle(Theta - Start);
  if (Sweep >= 0.0) {
    if (rel < 0.0) rel += 2.0 * kPi;
    return rel >= -kSweepSlack && rel <= Sweep + kSweepSlack;
  }
  if (rel > 0.0) rel -= 2.0 * kPi;
  return rel >= Sweep - kSweepSlack && rel <= kSweepSlack;
}

// A score for ranking rather than a plain distance. Beyond the sweep it is the distance to the
// nearer end plus 15% of the radial error: for radius 10, a point 14 from the centre and 6 from
// the nearer end gives 6 + 0.15 · 4 = 6.6.
double TGeomTangentScene::DistanceToResolvedArc(const TGeomResolvedArc& Arc, const TPointF& P)
{
  if (!Arc.Valid) return kTangentImpossible;
  const double d = Distance(P, Arc.Center);
  const double radial = std::abs(d - Arc.Radius);
  if (IsAngleInSweep(AngleTo(Arc.Center, P), Arc.StartAngle, Arc.SweepAngle)) return radial;
  return std::min(Distance(P, Arc.StartPos), Distance(P, Arc.EndPos)) + kOffSweepRadialShare * radial;
}

// Joins the two touch points by both possible arcs and sorts them into preferred and opposite. An
// invalid solution gives a result with only Valid set, to false.
TGeomResolvedCircle TGeomTangentScene::ResolveTangentCircle(const TGeomTangentCircleSolution& S,
                                                            const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2)
{
  TGeomResolvedCircle r;
  r.Valid = S.Valid;
  if (!S.Valid) return r;
  r.Circle = S.Circle;
  r.Sign1 = S.Sign1;
  r.Sign2 = S.Sign2;
  r.TangentPoint1 = TangentPointOnPrimitive(Prim1, S.Circle, S.Sign1);
  r.TangentPoint2 = TangentPointOnPrimitive(Prim2, S.Circle, S.Sign2);
  const TGeomResolvedArc minor = ResolveArc(S.Circle, r.TangentPoint1, r.TangentPoint2, true);
  const TGeomResolvedArc major = ResolveArc(S.Circle, r.TangentPoint1, r.TangentPoint2, false);
  // The arc that faces the middle of the two anchors (a circle's centre, a line's touch point).
  const TPointF anchor1 = Prim1.Kind == gpkCircle ? Prim1.Circle.Center : r.TangentPoint1;
  const TPointF anchor2 = Prim2.Kind == gpkCircle ? Prim2.Circle.Center : r.TangentPoint2;
  const TPointF ref = (anchor1 + anchor2) * 0.5f;
  // Equal distances favour the minor arc.
  const bool majorNearer = Distance(major.MidPos, ref) < Distance(minor.MidPos, ref);
  r.PreferredArc = majorNearer ? major : minor;
  r.OppositeArc = majorNearer ? minor : major;
  return r;
}

TGeomResolvedLine TGeomTangentScene::ResolveLine(const TGeomCommonTangentSolution& S)
{
  TGeomResolvedLine r;
  r.Valid = S.Valid;
  if (!S.Valid) return r;
  r.Line = S.Line;
  r.TangentPoint1 = S.TangentPoint1;
  r.TangentPoint2 = S.TangentPoint2;
  r.BranchIndex = S.BranchIndex;
  return r;
}

bool TGeomTangentScene::TryGetHighlightedResult(TGeomResolvedResult& Res) const
{
  // Cleared first, so after a false return the caller holds an empty result of kind grkNone, not
  // an older one.
  Res = {};
  if (FHasPrimitives) {
    if (FMode == gmTangentCircle && FCircleSol.Valid) {
      Res.Kind = grkTangentCircle;
      Res.TangentCircle = ResolveTangentCircle(FCircleSol, FPrim1, FPrim2);
    } else if (FMode == gmCommonTangent && FLineSol.Valid) {
      Res.Kind = grkCommonTangent;
      Res.CommonTangent = ResolveLine(FLineSol);
    }
  }
  return Res.Kind != grkNone;
}

bool TGeomTangentScene::TrySolveTangentCircle(const TGeomCircle& AC1, const TGeomCircle& AC2, const TPointF& P,
                                              TGeomResolvedCircle& Res) const
{
  return TrySolveTangentCircle_PrimPrim(TGeomPrimitive::FromCircle(AC1), TGeomPrimitive::FromCircle(AC2), P, Res);
}

// Works on the given primitives and point alone: the scene's mouse, highlight and circle filter
// are not consulted, so equal arguments give the same answer while the user moves about. Res is
// left empty on failure.
bool TGeomTangentScene::TrySolveTangentCircle_PrimPrim(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2,
                                                       const TPointF& P, TGeomResolvedCircle& Res) const
{
  Res = {};
  TGeomTangentCircleSolution best;
  if (!SolveBestTangentCircle(APrim1, APrim2, P, false, {}, best)) return false;
  Res = ResolveTangentCircle(best, APrim1, APrim2);
  return true;
}

bool TGeomTangentScene::TrySolveNearestCommonTangent(const TGeomCircle& AC1, const TGeomCircle& AC2, const TPointF& P,
                                                     TGeomResolvedLine& Res) const
{
  Res = {};
  TGeomCommonTangentSolution line;
  if (!FindNearestCommonTangent(AC1, AC2, P, false, {}, line)) return false;
  Res = ResolveLine(line);
  return true;
}

// ---- symmetry ----

TGeomLineEq TGeomTangentScene::SymmetryAxis() const
{
  const TPointF a1 = PrimitiveAnchor(FPrim1);
  const TPointF a2 = PrimitiveAnchor(FPrim2);
  const double dx = double(a2.x) - a1.x;
  const double dy = double(a2.y) - a1.y;
  // Coinciding anchors define no direction, so the horizontal line through them serves as the
  // axis.
  if (std::hypot(dx, dy) < kCoincidentAnchors) return TGeomLineEq::Create(0.0, 1.0, -double(a1.y));
  // The normal (dy, −dx) is perpendicular to the line between the anchors, and the constant makes
  // a1 satisfy the equation. Anchors (0, 0) and (10, 0) give (0, −1, 0) after normalising.
  return TGeomLineEq::Create(dy, -dx, dx * a1.y - dy * a1.x);
}

TPointF TGeomTangentScene::MirrorPoint(const TPointF& P) const
{
  if (!FHasPrimitives) return P;
  const TGeomLineEq axis = SymmetryAxis();
  const float s = float(axis.SignedDistance(P));
  // Steps back twice the signed distance along the unit normal. With the axis (0, −1, 0), the
  // point (3, 4) has s = −4 and lands on (3, −4). Reversing the normal flips s as well, so the
  // axis's orientation does not matter.
  return {P.x - 2.0f * s * float(axis.A), P.y - 2.0f * s * float(axis.B)};
}

TPointF TGeomTangentScene::getSymmetricalPoint(const TPointF& P) const
{
  return MirrorPoint(P);
}

TGeomCircle TGeomTangentScene::getSymmetricalCircle(const TGeomCircle& C) const
{
  return TGeomCircle::Create(MirrorPoint(C.Center), C.Radius);
}

TGeomLine TGeomTangentScene::getSymmetricalLine(const TGeomLine& L) const
{
  return TGeomLine::Create(MirrorPoint(L.StartPoint), MirrorPoint(L.EndPoint));
}

TGeomLineEq TGeomTangentScene::getSymmetricalCommonLineEq(const TGeomLineEq& L) const
{
  // A line has no end points to mirror, so two of its points one unit apart stand in: the foot of
  // the origin and a step along the direction (−B, A).
  const TPointF F = L.FootPoint({0.0f, 0.0f});
  const TPointF G = F + TPointF{float(-L.B), float(L.A)};
  const TPointF F2 = MirrorPoint(F);
  const TPointF G2 = MirrorPoint(G);
  const double dx = double(G2.x) - F2.x;
  const double dy = double(G2.y) - F2.y;
  // This order of signs keeps the sides: once primitives are set, a mirrored point has the same
  // signed distance to the mirrored line as the original had to L.
  return TGeomLineEq::Create(-dy, dx, dy * F2.x - dx * F2.y);
}

TGeomResolvedCircle TGeomTangentScene::getSymmetricalTangentCircle(const TGeomResolvedCircle& R) const
{
  TGeomResolvedCircle m = R;
  if (!R.Valid) return m;
  m.Circle = getSymmetricalCircle(R.Circle);
  m.TangentPoint1 = MirrorPoint(R.TangentPoint1);
  m.TangentPoint2 = MirrorPoint(R.TangentPoint2);
  const auto mirrorArc = [&](const TGeomResolvedArc& arc) {
    if (!arc.Valid) return arc;
    // The angles cannot be copied, because mirroring reverses the sense of rotation. The arc is
    // rebuilt from its mirrored ends, and the minor flag keeps it on the matching part of the
    // circle.
    return ResolveArc(m.Circle, MirrorPoint(arc.StartPos), MirrorPoint(arc.EndPos), arc.IsMinorArc);
  };
  m.PreferredArc = mirrorArc(R.PreferredArc);
  m.OppositeArc = mirrorArc(R.OppositeArc);
  return m;
}

TGeomResolvedLine TGeomTangentScene::getSymmetricalCommonTangent(const TGeomResolvedLine& R) const
{
  TGeomResolvedLine m = R;
  // BranchIndex is carried over, so the mirrored line still names the branch it came from.
  if (!R.Valid) return m;
  m.Line = getSymmetricalCommonLineEq(R.Line);
  m.TangentPoint1 = MirrorPoint(R.TangentPoint1);
  m.TangentPoint2 = MirrorPoint(R.TangentPoint2);
  return m;
}

// ---- coordinates ----

TPointF TGeomTangentScene::GetVirtualPos(const TPointF& RealPos) const
{
  // Without a handler, drawing and canvas coordinates are the same.
  return OnGetVirtualPos ? OnGetVirtualPos(RealPos) : RealPos;
}

float TGeomTangentScene::RealLengthToVirtual(const TPointF& P, float L) const
{
  // Measured as the mapped length of a horizontal step at P, so a view scaled by 2 turns 5 into
  // 10. Circles stay true only where the view scales both directions alike.
  const TPointF a = GetVirtualPos(TPointF{P.x + L, P.y});
  const TPointF b = GetVirtualPos(P);
  return float(Distance(a, b));
}

TPointF TGeomTangentScene::GetRealPos(const TPointF& VirtualPos, bool AUseSticky, bool IgnoreStitchingHoles) const
{
  return OnGetRealPos ? OnGetRealPos(VirtualPos, AUseSticky, IgnoreStitchingHoles) : VirtualPos;
}

// ---- painting ----

void TGeomTangentScene::Paint(CanvasPainter& Canvas, bool DoClear, TAlphaColor ClearColor) const
{
  // Switched off, the scene does not even clear the canvas. Otherwise the drawing order runs from
  // back to front: primitives, mouse marks, candidates, then the highlight on top.
  if (!DrawEnabled) return;
  if (DoClear) Canvas.clear(ClearColor);
  if (!FHasPrimitives) return;

  if (DrawBaseCircles) {
    const TAlphaColor colors[2] = {BaseCircleColor1, BaseCircleColor2};
    const TGeomPrimitive* prims[2] = {&FPrim1, &FPrim2};
    for (int i = 0; i < 2; ++i) {
      PaintPrimitive(Canvas, *prims[i], colors[i], BaseCircleThickness, BaseCircleDash);
      if (prims[i]->Kind == gpkCircle) PaintDot(Canvas, prims[i]->Circle.Center, kCentreDotPx, colors[i]);
    }
  }
  if (FHasMouse) {
    PaintCross(Canvas, FMouseReal, kMouseCrossPx, kMouseCrossColor);
    PaintDot(Canvas, FSmoothedMouseReal, kSmoothedDotPx, kSmoothedDotColor);
  }

  if (FMode == gmTangentCircle) {
    for (int i = 0; i < FCandidateCount; ++i)
      if (i != FSelectedCandidateIndex)
        PaintCircle(Canvas, FCandidates[size_t(i)].Circle, CircleCandidateColor, CircleCandidateThickness,
                    TStrokeDash::Solid);
    // FCircleSol is resolved afresh on each paint; the mirrored copy is derived from that result,
    // not solved again.
    if (FCircleSol.Valid) {
      const TGeomResolvedCircle R = ResolveTangentCircle(FCircleSol, FPrim1, FPrim2);
      PaintResolvedCircle(Canvas, R);
      if (IsSymmetryMode) PaintResolvedCircle(Canvas, getSymmetricalTangentCircle(R));
    }
  } else if (FMode == gmCommonTangent && BothCircles(FPrim1, FPrim2)) {
    for (int i = 0; i < FLineCandidateCount; ++i) {
      const TGeomCommonTangentSolution& l = FLineCandidates[size_t(i)];
      // Matched by branch, as the tracker supplies a solution and not an index into
      // FLineCandidates.
      if (FLineSol.Valid && l.BranchIndex == FLineSol.BranchIndex) continue;
      PaintLine(Canvas, l.TangentPoint1, l.TangentPoint2, kTangentLineExtension, LineCandidateColor,
                LineCandidateThickness, LineCandidateDash);
    }
    if (FLineSol.Valid) {
      const TGeomResolvedLine RL = ResolveLine(FLineSol);
      PaintResolvedLine(Canvas, RL);
      if (FHasMouse) {
        // The foot is taken on the infinite line, so it may lie beyond the stretch that is drawn.
        const TPointF F = RL.Line.FootPoint(FSmoothedMouseReal);
        Canvas.stroke = {kFootLineColor, kFootLineThickness, TStrokeDash::Solid};
        Canvas.drawLine(GetVirtualPos(FSmoothedMouseReal), GetVirtualPos(F), 1.0f);
        PaintDot(Canvas, F, kFootDotPx, kFootDotColor);
      }
      if (IsSymmetryMode) PaintResolvedLine(Canvas, getSymmetricalCommonTangent(RL));
    }
  }
}

void TGeomTangentScene::PaintResolvedCircle(CanvasPainter& Canvas, const TGeomResolvedCircle& R) const
{
  const float selected = CircleSelectedThickness * HighlightThicknessScale;
  // The full circle goes first in the muted candidate style, so that the thick preferred arc lies
  // over it. An invalid arc falls back to highlighting the whole circle.
  if (HighlightArc && R.PreferredArc.Valid) {
    PaintCircle(Canvas, R.Circle, CircleCandidateColor, CircleCandidateThickness, TStrokeDash::Solid);
    PaintArc(Canvas, R.PreferredArc, CircleSelectedColor, selected * ArcThicknessScale, TStrokeDash::Solid);
  } else {
    PaintCircle(Canvas, R.Circle, CircleSelectedColor, selected, TStrokeDash::Solid);
  }
  PaintDot(Canvas, R.Circle.Center, kCentreDotPx, CircleSelectedColor);
  PaintDot(Canvas, R.TangentPoint1, kTouchDotPx, kTouchPoint1Color);
  PaintDot(Canvas, R.TangentPoint2, kTouchDotPx, kTouchPoint2Color);
}

void TGeomTangentScene::PaintResolvedLine(CanvasPainter& Canvas, const TGeomResolvedLine& R) const
{
  PaintLine(Canvas, R.TangentPoint1, R.TangentPoint2, kTangentLineExtension, LineSelectedColor,
            LineSelectedThickness * HighlightThicknessScale, LineSelectedDash);
  PaintDot(Canvas, R.TangentPoint1, kTouchDotPx, kTouchPoint1Color);
  PaintDot(Canvas, R.TangentPoint2, kTouchDotPx, kTouchPoint2Color);
}

void TGeomTangentScene::PaintCircle(CanvasPainter& Canvas, const TGeomCircle& C, TAlphaColor Color, float Thickness,
                                    TStrokeDash Dash) const
{
  // Centre and radius are drawing units and get mapped; the thickness is used as given.
  StrokeCircle(Canvas, GetVirtualPos(C.Center), RealLengthToVirtual(C.Center, float(C.Radius)),
               {Color, Thickness, Dash});
}

void TGeomTangentScene::PaintDot(CanvasPainter& Canvas, const TPointF& P, float Radius, TAlphaColor Color) const
{
  FillDot(Canvas, GetVirtualPos(P), Radius, Color);
}

void TGeomTangentScene::PaintCross(CanvasPainter& Canvas, const TPointF& P, float HalfSize, TAlphaColor Color) const
{
  Canvas.stroke = {Color, kCrossThickness, TStrokeDash::Solid};
  const TPointF v = GetVirtualPos(P);
  // The arms are added after mapping, which keeps the cross upright and equally large in every
  // view.
  Canvas.drawLine({v.x - HalfSize, v.y}, {v.x + HalfSize, v.y}, 1.0f);
  Canvas.drawLine({v.x, v.y - HalfSize}, {v.x, v.y + HalfSize}, 1.0f);
}

void TGeomTangentScene::PaintLine(CanvasPainter& Canvas, const TPointF& P1, const TPointF& P2, float K,
                                  TAlphaColor Color, float Thickness, TStrokeDash Dash) const
{
  Canvas.stroke = {Color, Thickness, Dash};
  // K is the share of the length added at each end: (0, 0) to (10, 0) with K = 0.25 runs from −2.5
  // to 12.5, 15 in all. Coinciding points give a line of no length.
  const TPointF D = P2 - P1;
  Canvas.drawLine(GetVirtualPos(P1 - D * K), GetVirtualPos(P2 + D * K), 1.0f);
}

void TGeomTangentScene::PaintArc(CanvasPainter& Canvas, const TGeomResolvedArc& Arc, TAlphaColor Color, float Thickness,
                                 TStrokeDash Dash) const
{
  if (!Arc.Valid) return;
  // Only the centre and radius pass through the view mapping, the angles do not, so the arc lies
  // on its circle's right part only in a view that neither rotates nor mirrors.
  StrokeArc(Canvas, GetVirtualPos(Arc.Center), RealLengthToVirtual(Arc.Center, Arc.Radius),
            float(Arc.StartAngle * 180.0 / kPi), float(Arc.SweepAngle * 180.0 / kPi), {Color, Thickness, Dash});
}

void TGeomTangentScene::PaintPrimitive(CanvasPainter& Canvas, const TGeomPrimitive& Prim, TAlphaColor Color,
                                       float Thickness, TStrokeDash Dash) const
{
  // A segment is drawn far beyond its ends because the solvers use its infinite line, and touch
  // points may lie outside the segment.
  if (Prim.Kind == gpkCircle)
    PaintCircle(Canvas, Prim.Circle, Color, Thickness, Dash);
  else if (Prim.Kind == gpkLine)
    PaintLine(Canvas, Prim.Line.StartPoint, Prim.Line.EndPoint, kBaseLineExtension, Color, Thickness, Dash);
}

} // namespace skivora
