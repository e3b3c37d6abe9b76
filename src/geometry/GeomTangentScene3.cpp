/*
 * Holds the base primitives, the mouse position and the candidate solutions of the tangent tool,
 * picks one candidate by the mouse and draws everything on a canvas. A mouse move turns pixels
 * into drawing coordinates, refills the candidate list, scores it and copies the winner into
 * FCircleSol, FCircleSol3 or FLineSol; painting, clicking and BuildResolvedResult read those
 * copies. An update has to run before its selection, since the update clears the old choice and
 * fills the list the selection scans. FHasPrimitives and FHasThreePrimitives are never both set,
 * and together with Mode they decide which path runs. Mode and CircleFilter are plain fields, so a
 * change reaches the candidates only at the next update.
 */
#include "geometry/GeomTangentScene3.h"

#include "geometry/GeomTangentPainting.h"

#include <array>
#include <cmath>
#include <tuple>

namespace skivora {

using tangent3::TGeomResolvedCommonTangent;
using tangent3::TGeomResolvedTangentCircle;
using tangent3::TGeomTangentCircleSolution3;
using tangent3::TGeomTangentCircleSolution3Array;
using namespace tangent3;
using namespace tangentpaint;

namespace {

// Weight of the distance from the centre in a candidate's score (the distance from the outline
// counts fully), and how much lower a later three-primitive candidate must score to win.
constexpr double kCentreDistanceWeight = 0.03;
constexpr double kThreePrimMargin = 0.75;
// A length in drawing units: anchors closer than this give the mirror axis no usable direction.
constexpr double kCoincidentAnchors = 1e-9;

constexpr TAlphaColor kTouchPoint3Color = 0xFF2E8B57; // green: on primitive 3

// Lower is better. For a mouse 12 from the centre of a circle of radius 10 the score is 2 + 0.36 =
// 2.36, which beats a circle of radius 100 whose outline runs right under the mouse (0 + 3 = 3).
// Circles that all pass through the mouse differ only in the second term, so the smallest of them
// wins.
double CandidateScore(const TGeomCircle& C, const TPointF& M)
{
  const double d = GeomPointDistance(M, C.Center);
  return std::abs(d - C.Radius) + kCentreDistanceWeight * d;
}

bool BothCircles(const TGeomPrimitive& A, const TGeomPrimitive& B)
{
  return A.Kind == gpkCircle && B.Kind == gpkCircle;
}

} // namespace

// The result depends on the order and need not be the lowest score. For 3.0, 2.2, 1.6 the second
// wins because 2.2 is below 2.25, and the third then loses because 1.6 is not below 1.45, so the
// answer is 1. Near ties therefore stay with the earlier candidate.
int ChooseThreePrimCandidate(std::span<const double> Scores)
{
  if (Scores.empty()) return -1;
  int best = 0;
  for (size_t i = 1; i < Scores.size(); ++i)
    if (Scores[i] < Scores[size_t(best)] - kThreePrimMargin) best = int(i);
  return best;
}

TGeomTangentScene3::TGeomTangentScene3()
{
  Clear();
}

// The constructor runs this too, so a handler has to be assigned after construction and again
// after each Clear. The mapping handlers, Mode and the drawing settings are kept.
void TGeomTangentScene3::Clear()
{
  ResetTracking();
  FHasPrimitives = false;
  FHasThreePrimitives = false;
  FThreePrimFound = false;
  OnResolved = nullptr;
}

// FThreePrimFound and the found list are left alone: the primitives have not changed, so the next
// mouse move can restore the candidates without a new search.
void TGeomTangentScene3::ResetTracking()
{
  FHasMouse = false;
  FCandidateCount = 0;
  FSelectedIndex = -1;
  FLineCandidateCount = 0;
  FSelectedLineIndex = -1;
  FThreePrimCandidateCount = 0;
  FSelectedThreePrimIndex = -1;
  FCircleSol = {};
  FCircleSol3 = {};
  FLineSol = {};
}

void TGeomTangentScene3::SetCircles(const TGeomCircle& C1, const TGeomCircle& C2)
{
  SetPrimitives(TGeomPrimitive::FromCircle(C1), TGeomPrimitive::FromCircle(C2));
}

// Without a mouse position the update leaves the lists empty, and the first mouse move fills them.
void TGeomTangentScene3::SetPrimitives(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2)
{
  FPrim1 = APrim1;
  FPrim2 = APrim2;
  FHasPrimitives = true;
  FHasThreePrimitives = false;
  FThreePrimFound = false;
  FThreePrimCandidateCount = 0;
  FSelectedThreePrimIndex = -1;
  // MouseUp looks at this solution alone, not at the primitive flags, so a leftover circle would
  // still be reported for primitives that are gone.
  FCircleSol3 = {};
  UpdateCircleCandidates();
  SelectNearestCandidate();
}

void TGeomTangentScene3::SetThreePrimitives(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2,
                                            const TGeomPrimitive& APrim3)
{
  FPrim1 = APrim1;
  FPrim2 = APrim2;
  FPrim3 = APrim3;
  FHasPrimitives = false;
  FHasThreePrimitives = true;
  // Has to be dropped before the update below, which would otherwise reuse the circles found for
  // the previous primitives.
  FThreePrimFound = false;
  // In the other modes the search is put off until a mouse move arrives with Mode set to
  // gmTangentCircle.
  if (Mode != gmTangentCircle) return;
  UpdateThreePrimCandidates();
  SelectNearestThreePrimCandidate();
}

void TGeomTangentScene3::SetThreeLines(const TGeomLine& L1, const TGeomLine& L2, const TGeomLine& L3)
{
  SetThreePrimitives(TGeomPrimitive::FromLine(L1), TGeomPrimitive::FromLine(L2), TGeomPrimitive::FromLine(L3));
}

void TGeomTangentScene3::TakeMouse(const TPointF& VirtualMousePos)
{
  FMouseVirtual = VirtualMousePos;
  FMouseReal = GetRealPos(VirtualMousePos);
  FSmoothedMouseReal = FMouseReal;
  FHasMouse = true;
}

// No pressed state is kept; a press just refreshes the choice at that position, so a click without
// a preceding move still has a current solution.
void TGeomTangentScene3::MouseDown(const TPointF& VirtualMousePos)
{
  MouseMove(VirtualMousePos);
}

void TGeomTangentScene3::MouseMove(const TPointF& VirtualMousePos)
{
  TakeMouse(VirtualMousePos);
  if (Mode == gmTangentCircle && FHasThreePrimitives) {
    UpdateThreePrimCandidates();
    SelectNearestThreePrimCandidate();
  } else {
    UpdateCircleCandidates();
    SelectNearestCandidate();
  }
}

// The position is stored but the choice is not redone: the circle reported is the one selected by
// the last update, which is also the one Paint highlights. The result is resolved into a local
// before the call, so the handler receives data that does not live in the scene.
void TGeomTangentScene3::MouseUp(const TPointF& VirtualMousePos)
{
  TakeMouse(VirtualMousePos);
  if (!OnResolved || !FCircleSol3.Valid) return;
  const TGeomResolvedTangentCircle resolved = ResolveTangentCircle3(FCircleSol3, FPrim1, FPrim2, FPrim3);
  // The handler may free this scene: nothing of it is touched afterwards.
  OnResolved(*this, resolved);
}

TPointF TGeomTangentScene3::GetRealPos(const TPointF& VirtualPos) const
{
  return OnGetRealPos ? OnGetRealPos(VirtualPos, UseSticky, true) : VirtualPos;
}

TPointF TGeomTangentScene3::GetVirtualPos(const TPointF& P) const
{
  return OnGetVirtualPos ? OnGetVirtualPos(P) : P;
}

// Maps both ends of a horizontal length and measures between them, so a shift of the view cancels
// out. At 3 pixels per millimetre a length of 10 gives 30. One figure for a radius is right only
// while the view scales x and y alike.
float TGeomTangentScene3::RealLengthToVirtual(const TPointF& P, float Len) const
{
  return float(GeomPointDistance(GetVirtualPos(P + TPointF{Len, 0.0f}), GetVirtualPos(P)));
}

// ---- two primitives ----

void TGeomTangentScene3::UpdateCircleCandidates()
{
  FCandidateCount = 0;
  FLineCandidateCount = 0;
  FSelectedIndex = -1;
  FSelectedLineIndex = -1;
  FCircleSol = {};
  FLineSol = {};
  if (!FHasPrimitives || !FHasMouse) return;
  if (Mode == gmTangentCircle) {
    TangentCirclesThroughPoint(FPrim1, FPrim2, FSmoothedMouseReal, FCandidateCount, FCandidates);
    ApplyCircleFilter();
  } else if (Mode == gmCommonTangent) {
    CommonTangents(FPrim1, FPrim2, FLineCandidates, FLineCandidateCount);
  }
}

// Signs are compared only when both primitives are circles; with a line among them every candidate
// stays. A mixed pair such as (1, -1) counts as internal, because one -1 is enough, while external
// needs 1 on both.
void TGeomTangentScene3::ApplyCircleFilter()
{
  if (!BothCircles(FPrim1, FPrim2)) return;
  int kept = 0;
  for (int i = 0; i < FCandidateCount; ++i) {
    const TGeomTangentCircleSolution& s = FCandidates[size_t(i)];
    const bool keep = CircleFilter == tcfExternalOnly   ? s.Sign1 == 1 && s.Sign2 == 1
                      : CircleFilter == tcfInternalOnly ? s.Sign1 == -1 || s.Sign2 == -1
                                                        : true;
    // Compacts in place and keeps the order. The write index never passes the read index, so no
    // candidate is overwritten before it has been read.
    if (keep) FCandidates[size_t(kept++)] = s;
  }
  FCandidateCount = kept;
}

// The absolute value makes both sides of the line count alike.
double TGeomTangentScene3::DistanceToLine(const tangent3::TGeomCommonTangentSolution& L) const
{
  return std::abs(LineEqOfLine(L.Line).SignedDistance(FSmoothedMouseReal));
}

// The comparison is strict, so equal scores keep the earlier candidate; there is no margin as in
// the three-primitive choice. With an empty list nothing is assigned, and the cleared state from
// UpdateCircleCandidates stands.
void TGeomTangentScene3::SelectNearestCandidate()
{
  if (Mode == gmTangentCircle && FCandidateCount > 0) {
    int best = 0;
    double bestScore = CandidateScore(FCandidates[0].Circle, FSmoothedMouseReal);
    for (int i = 1; i < FCandidateCount; ++i) {
      const double score = CandidateScore(FCandidates[size_t(i)].Circle, FSmoothedMouseReal);
      if (score < bestScore) {
        best = i;
        bestScore = score;
      }
    }
    FSelectedIndex = best;
    FCircleSol = FCandidates[size_t(best)];
  } else if (Mode == gmCommonTangent && FLineCandidateCount > 0) {
    int best = 0;
    double bestDistance = DistanceToLine(FLineCandidates[0]);
    for (int i = 1; i < FLineCandidateCount; ++i) {
      const double d = DistanceToLine(FLineCandidates[size_t(i)]);
      if (d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    FSelectedLineIndex = best;
    FLineSol = FLineCandidates[size_t(best)];
  }
}

// ---- three primitives ----

void TGeomTangentScene3::UpdateThreePrimCandidates()
{
  FThreePrimCandidateCount = 0;
  FSelectedThreePrimIndex = -1;
  FCircleSol3 = {};
  // Returning before the search means the costly solve waits until there is a mouse position to
  // choose with.
  if (!FHasThreePrimitives || !FHasMouse || Mode != gmTangentCircle) return;
  if (!FThreePrimFound) {
    FindTangentCircles3(FPrim1, FPrim2, FPrim3, FThreePrimFoundCount, FThreePrimFoundList);
    // Set even when the search finds nothing, so a set of primitives without solutions is not
    // searched again on every move.
    FThreePrimFound = true;
  }
  // Works on a copy, so ResetTracking can empty the candidates while the found list survives.
  FThreePrimCandidates = FThreePrimFoundList;
  FThreePrimCandidateCount = FThreePrimFoundCount;
}

void TGeomTangentScene3::SelectNearestThreePrimCandidate()
{
  // Sized like the candidate array, so every candidate index fits and no memory is allocated per
  // move.
  std::array<double, std::tuple_size_v<TGeomTangentCircleSolution3Array>> scores{};
  for (int i = 0; i < FThreePrimCandidateCount; ++i)
    scores[size_t(i)] = CandidateScore(FThreePrimCandidates[size_t(i)].Circle, FSmoothedMouseReal);
  // The span stops at the candidate count. The unused tail holds zeros, which would score as
  // perfect hits and could be chosen.
  const int best = ChooseThreePrimCandidate(std::span<const double>(scores.data(), size_t(FThreePrimCandidateCount)));
  FSelectedThreePrimIndex = best;
  FCircleSol3 = best >= 0 ? FThreePrimCandidates[size_t(best)] : TGeomTangentCircleSolution3{};
  // Paint, MouseUp and BuildResolvedResult test Valid rather than the index, so a chosen candidate
  // is marked here whatever flag it carried.
  if (best >= 0) FCircleSol3.Valid = true;
}

// At most one member is filled, and Kind names it; grkNone means nothing is selected. The
// three-primitive circle is tried first, then the two-primitive circle, then the line.
TGeomResolvedResult3 TGeomTangentScene3::BuildResolvedResult() const
{
  TGeomResolvedResult3 r;
  if (FHasThreePrimitives && FCircleSol3.Valid) {
    r.Kind = grkTangentCircle3;
    r.CircleRes3 = ResolveTangentCircle3(FCircleSol3, FPrim1, FPrim2, FPrim3);
  } else if (FCircleSol.Valid) {
    r.Kind = grkTangentCircle;
    r.CircleRes = ResolveTangentCircle(FCircleSol, FPrim1, FPrim2, FSmoothedMouseReal);
  } else if (FLineSol.Valid) {
    r.Kind = grkCommonTangent;
    r.LineRes = ResolveCommonTangent(FLineSol);
  }
  return r;
}

// ---- symmetry ----

TPointF TGeomTangentScene3::FootOnFirstPrimitive() const
{
  return PrimitiveFootPoint(FPrim1);
}

TPointF TGeomTangentScene3::FootOnSecondPrimitive() const
{
  return PrimitiveFootPoint(FPrim2);
}

// Projects P onto the line through the anchors and goes the same distance beyond the foot. With
// anchors (0,0) and (10,0), P = (3,4) gives t = 30 / 100 = 0.3, the foot (3,0) and the image
// (3,-4).
TPointF TGeomTangentScene3::MirrorPoint(const TPointF& P) const
{
  const TPointF a1 = FootOnFirstPrimitive();
  const TPointF a2 = FootOnSecondPrimitive();
  const double dx = double(a2.x) - a1.x;
  const double dy = double(a2.y) - a1.y;
  const double dd = dx * dx + dy * dy;
  // Also keeps the division by dd away from zero; such a point comes back unchanged.
  if (std::sqrt(dd) < kCoincidentAnchors) return P;
  const double t = ((double(P.x) - a1.x) * dx + (double(P.y) - a1.y) * dy) / dd;
  const double fx = a1.x + dx * t;
  const double fy = a1.y + dy * t;
  return {float(2.0 * fx - P.x), float(2.0 * fy - P.y)};
}

// A reflection preserves lengths, so only the centre moves.
TGeomCircle TGeomTangentScene3::MirrorCircle(const TGeomCircle& C) const
{
  return TGeomCircle::Create(MirrorPoint(C.Center), C.Radius);
}

TGeomLine TGeomTangentScene3::MirrorLine(const TGeomLine& L) const
{
  return TGeomLine::Create(MirrorPoint(L.StartPoint), MirrorPoint(L.EndPoint));
}

TGeomResolvedCommonTangent TGeomTangentScene3::MirrorCommonTangent(const TGeomResolvedCommonTangent& R) const
{
  TGeomResolvedCommonTangent m = R;
  m.Line = MirrorLine(R.Line);
  m.TouchPoint1 = MirrorPoint(R.TouchPoint1);
  m.TouchPoint2 = MirrorPoint(R.TouchPoint2);
  return m;
}

TGeomResolvedTangentCircle TGeomTangentScene3::MirrorTangentCircle(const TGeomResolvedTangentCircle& R) const
{
  // Starting from a copy carries over the flags, the arc radius and whatever else a reflection
  // does not change.
  TGeomResolvedTangentCircle m = R;
  m.Circle = MirrorCircle(R.Circle);
  m.TangentPoint1 = MirrorPoint(R.TangentPoint1);
  m.TangentPoint2 = MirrorPoint(R.TangentPoint2);
  if (R.HasThirdTangent) m.TangentPoint3 = MirrorPoint(R.TangentPoint3);
  if (R.HasArc12) {
    m.Arc12.Center = MirrorPoint(R.Arc12.Center);
    m.Arc12.StartPos = MirrorPoint(R.Arc12.StartPos);
    m.Arc12.EndPos = MirrorPoint(R.Arc12.EndPos);
    // Uses the start point and centre mirrored just above, so it has to follow them. A reflection
    // reverses the direction of travel, hence the negated sweep: across a horizontal axis an arc
    // from 30 with sweep 40 starts at -30 (before normalizing) and sweeps -40 to -70, the image of
    // its old end at 70.
    m.Arc12.StartAngle = NormalizeDeg(VectorAngleDeg(m.Arc12.StartPos - m.Arc12.Center));
    m.Arc12.SweepAngle = -R.Arc12.SweepAngle;
  }
  return m;
}

// ---- painting ----

void TGeomTangentScene3::Paint(CanvasPainter& Canvas, bool DoClear, TAlphaColor ClearColor) const
{
  // Comes before the clear, so a disabled scene leaves the canvas as it was.
  if (!DrawEnabled) return;
  if (DoClear) Canvas.clear(ClearColor);
  const float sel = CircleSelectedThickness * HighlightThicknessScale;

  if (DrawBaseCircles && (FHasPrimitives || FHasThreePrimitives)) {
    const TGeomPrimitive* prims[3] = {&FPrim1, &FPrim2, &FPrim3};
    for (int i = 0; i < (FHasThreePrimitives ? 3 : 2); ++i) {
      if (prims[i]->Kind == gpkCircle)
        PaintCircle(Canvas, prims[i]->Circle, BasePrimitiveColor, BasePrimitiveThickness, BasePrimitiveDash);
      else
        PaintLine(Canvas, prims[i]->Line, BasePrimitiveColor, BasePrimitiveThickness, BasePrimitiveDash);
    }
  }

  // Shared by the solution and its mirror image, so both appear in the same form. The factors
  // multiply: thickness 2.5 with scales 1.6 and 1.25 draws the arc 5 wide and a full circle 4
  // wide.
  const auto paintArcOrCircle = [&](const TGeomResolvedTangentCircle& R) {
    if (HighlightArc && R.HasArc12 && R.Arc12.Valid)
      PaintArc(Canvas, R.Arc12, CircleSelectedColor, sel * ArcThicknessScale, CircleSelectedDash);
    else
      PaintCircle(Canvas, R.Circle, CircleSelectedColor, sel, CircleSelectedDash);
  };

  if (Mode == gmTangentCircle && FHasThreePrimitives) {
    for (int i = 0; i < FThreePrimCandidateCount; ++i)
      if (i != FSelectedThreePrimIndex)
        PaintCircle(Canvas, FThreePrimCandidates[size_t(i)].Circle, CircleCandidateColor, CircleCandidateThickness,
                    TStrokeDash::Solid);
    if (FCircleSol3.Valid) {
      const TGeomResolvedTangentCircle R = ResolveTangentCircle3(FCircleSol3, FPrim1, FPrim2, FPrim3);
      // HighlightArc plays no part with three primitives: the whole circle is drawn, and its
      // centre is marked as well.
      PaintCircle(Canvas, R.Circle, CircleSelectedColor, sel, CircleSelectedDash);
      PaintDot(Canvas, R.Circle.Center, kCentreDotPx, CircleSelectedColor);
      PaintDot(Canvas, R.TangentPoint1, kTouchDotPx, kTouchPoint1Color);
      PaintDot(Canvas, R.TangentPoint2, kTouchDotPx, kTouchPoint2Color);
      if (R.HasThirdTangent) PaintDot(Canvas, R.TangentPoint3, kTouchDotPx, kTouchPoint3Color);
      if (IsSymmetryMode)
        PaintCircle(Canvas, MirrorTangentCircle(R).Circle, CircleSelectedColor, sel, CircleSelectedDash);
    }
  } else if (Mode == gmTangentCircle) {
    for (int i = 0; i < FCandidateCount; ++i)
      if (i != FSelectedIndex)
        PaintCircle(Canvas, FCandidates[size_t(i)].Circle, CircleCandidateColor, CircleCandidateThickness,
                    TStrokeDash::Solid);
    if (FCircleSol.Valid) {
      const TGeomResolvedTangentCircle R = ResolveTangentCircle(FCircleSol, FPrim1, FPrim2, FSmoothedMouseReal);
      // When only the arc is highlighted, the full circle goes underneath in the candidate style
      // so that the rest of it stays visible.
      if (HighlightArc && R.HasArc12 && R.Arc12.Valid)
        PaintCircle(Canvas, R.Circle, CircleCandidateColor, CircleCandidateThickness, TStrokeDash::Solid);
      paintArcOrCircle(R);
      PaintDot(Canvas, R.TangentPoint1, kTouchDotPx, kTouchPoint1Color);
      PaintDot(Canvas, R.TangentPoint2, kTouchDotPx, kTouchPoint2Color);
      if (IsSymmetryMode) paintArcOrCircle(MirrorTangentCircle(R));
    }
  } else if (Mode == gmCommonTangent) {
    for (int i = 0; i < FLineCandidateCount; ++i)
      if (i != FSelectedLineIndex)
        PaintLine(Canvas, FLineCandidates[size_t(i)].Line, CircleCandidateColor, CircleCandidateThickness,
                  TStrokeDash::Solid);
    if (FLineSol.Valid) {
      const TGeomResolvedCommonTangent L = ResolveCommonTangent(FLineSol);
      PaintLine(Canvas, L.Line, CircleSelectedColor, sel, CircleSelectedDash);
      PaintDot(Canvas, L.TouchPoint1, kTouchDotPx, kTouchPoint1Color);
      PaintDot(Canvas, L.TouchPoint2, kTouchDotPx, kTouchPoint2Color);
      if (IsSymmetryMode) PaintLine(Canvas, MirrorCommonTangent(L).Line, CircleSelectedColor, sel, CircleSelectedDash);
    }
  }
}

// Centre and radius are mapped to the canvas, but Thickness is passed on unscaled, so line widths
// do not follow the zoom.
void TGeomTangentScene3::PaintCircle(CanvasPainter& Canvas, const TGeomCircle& C, TAlphaColor Color, float Thickness,
                                     TStrokeDash Dash) const
{
  StrokeCircle(Canvas, GetVirtualPos(C.Center), RealLengthToVirtual(C.Center, float(C.Radius)),
               {Color, Thickness, Dash});
}

// Draws only the piece between the line's two end points, and leaves the canvas stroke changed for
// whatever is drawn next.
void TGeomTangentScene3::PaintLine(CanvasPainter& Canvas, const TGeomLine& L, TAlphaColor Color, float Thickness,
                                   TStrokeDash Dash) const
{
  Canvas.stroke = {Color, Thickness, Dash};
  Canvas.drawLine(GetVirtualPos(L.StartPoint), GetVirtualPos(L.EndPoint), 1.0f);
}

// Radius is already in canvas pixels, unlike the radius in PaintCircle, so dots keep their size at
// any zoom.
void TGeomTangentScene3::PaintDot(CanvasPainter& Canvas, const TPointF& P, float Radius, TAlphaColor Color) const
{
  FillDot(Canvas, GetVirtualPos(P), Radius, Color);
}

void TGeomTangentScene3::PaintArc(CanvasPainter& Canvas, const TGeomResolvedArc& Arc, TAlphaColor Color,
                                  float Thickness, TStrokeDash Dash) const
{
  // The stored angles are degrees already; the view neither turns nor mirrors the drawing.
  StrokeArc(Canvas, GetVirtualPos(Arc.Center), RealLengthToVirtual(Arc.Center, Arc.Radius), float(Arc.StartAngle),
            float(Arc.SweepAngle), {Color, Thickness, Dash});
}

} // namespace skivora
