#pragma once
// The interactive three-primitive tangent tool: circles tangent to three base primitives
// (circles or lines), one of them picked by the mouse. It also carries a two-primitive mode
// (circles through the mouse tangent to two primitives, or common tangents of two circles), a
// symmetry option and an arc highlight. The solving is that of GeomTangentTools3.h, with its
// conventions (a tangent circle never encloses a base circle; arcs in degrees).
//
// Unlike the two-primitive scene the mouse is not smoothed. The three-primitive candidates do
// not depend on the mouse, so they are found once per set of primitives and kept (up to 3,792
// Newton solves); the choice among them is redone on every move.
//
// MouseUp fires OnResolved as its very last act, so the handler may end the scene's life.
#include "geometry/GeomTangentScene.h"
#include "geometry/GeomTangentTools3.h"

#include <functional>
#include <span>

namespace skivora {

class TGeomTangentScene3;

using TGeomResolvedEvent3 =
    std::function<void(TGeomTangentScene3& Sender, const tangent3::TGeomResolvedTangentCircle& TangentCircle)>;

struct TGeomResolvedResult3 {
  TGeomResolvedKind Kind = grkNone;
  tangent3::TGeomResolvedTangentCircle CircleRes;
  tangent3::TGeomResolvedTangentCircle CircleRes3;
  tangent3::TGeomResolvedCommonTangent LineRes;
};

// The three-primitive choice: the first candidate, replaced only by a later one scoring more
// than 0.75 below the running choice. -1 for no candidates.
int ChooseThreePrimCandidate(std::span<const double> Scores);

class TGeomTangentScene3 {
public:
  TGeomTangentScene3();
  TGeomTangentScene3(const TGeomTangentScene3&) = delete;
  TGeomTangentScene3& operator=(const TGeomTangentScene3&) = delete;

  // Forgets mouse, primitives and every solution, and unassigns OnResolved.
  void Clear();
  // As Clear, but keeps the primitive flags and OnResolved.
  void ResetTracking();
  void SetCircles(const TGeomCircle& C1, const TGeomCircle& C2);
  void SetPrimitives(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2);
  void SetThreePrimitives(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TGeomPrimitive& APrim3);
  void SetThreeLines(const TGeomLine& L1, const TGeomLine& L2, const TGeomLine& L3);

  void MouseDown(const TPointF& VirtualMousePos);
  void MouseMove(const TPointF& VirtualMousePos);
  // Reports the selected three-primitive circle through OnResolved; nothing is touched after.
  void MouseUp(const TPointF& VirtualMousePos);

  void Paint(CanvasPainter& Canvas, bool DoClear, TAlphaColor ClearColor) const;
  TGeomResolvedResult3 BuildResolvedResult() const;

  // Read-only state.
  bool HasMouse() const { return FHasMouse; }
  bool HasPrimitives() const { return FHasPrimitives; }
  bool HasThreePrimitives() const { return FHasThreePrimitives; }
  TPointF MouseReal() const { return FMouseReal; }
  TPointF SmoothedMouseReal() const { return FSmoothedMouseReal; }
  int CandidateCount() const { return FCandidateCount; }
  const TGeomTangentCircleSolution& Candidate(int Index) const { return FCandidates[size_t(Index)]; }
  int SelectedIndex() const { return FSelectedIndex; }
  int LineCandidateCount() const { return FLineCandidateCount; }
  int SelectedLineIndex() const { return FSelectedLineIndex; }
  int ThreePrimCandidateCount() const { return FThreePrimCandidateCount; }
  const tangent3::TGeomTangentCircleSolution3& ThreePrimCandidate(int Index) const
  {
    return FThreePrimCandidates[size_t(Index)];
  }
  int SelectedThreePrimIndex() const { return FSelectedThreePrimIndex; }
  const TGeomTangentCircleSolution& CircleSolution() const { return FCircleSol; }
  const tangent3::TGeomTangentCircleSolution3& CircleSolution3() const { return FCircleSol3; }
  const tangent3::TGeomCommonTangentSolution& LineSolution() const { return FLineSol; }
  // The mirror image across the line through the first two primitives' anchors.
  TPointF MirrorPoint(const TPointF& P) const;
  tangent3::TGeomResolvedTangentCircle MirrorTangentCircle(const tangent3::TGeomResolvedTangentCircle& R) const;
  tangent3::TGeomResolvedCommonTangent MirrorCommonTangent(const tangent3::TGeomResolvedCommonTangent& R) const;

  // Settings, read and written directly: nothing is recomputed.
  TGetRealPosEvent OnGetRealPos;
  TGetVirtualPosEvent OnGetVirtualPos;
  TGeomResolvedEvent3 OnResolved;
  TTangentMode Mode = gmTangentCircle;
  bool UseSticky = true;
  bool IsSymmetryMode = false;
  bool DrawEnabled = true;
  bool DrawBaseCircles = false;
  bool HighlightArc = true;
  TGeomTangentCircleFilter CircleFilter = tcfAll;
  float HighlightThicknessScale = 1.0f;
  float ArcThicknessScale = 1.0f;
  TAlphaColor CircleCandidateColor = 0x66FFFFFF;
  float CircleCandidateThickness = 1.0f;
  TAlphaColor CircleSelectedColor = 0xFFFFD54F;
  float CircleSelectedThickness = 2.5f;
  TStrokeDash CircleSelectedDash = TStrokeDash::Solid;
  TAlphaColor BasePrimitiveColor = 0xAA90CAF9;
  float BasePrimitiveThickness = 1.2f;
  TStrokeDash BasePrimitiveDash = TStrokeDash::Dash;

private:
  TPointF FMouseVirtual;
  TPointF FMouseReal;
  TPointF FSmoothedMouseReal; // the same as FMouseReal: no smoothing here
  bool FHasMouse = false;
  bool FHasPrimitives = false;
  TGeomPrimitive FPrim1;
  TGeomPrimitive FPrim2;
  bool FHasThreePrimitives = false;
  TGeomPrimitive FPrim3;
  tangent3::TGeomTangentCircleSolutionArray FCandidates{};
  int FCandidateCount = 0;
  int FSelectedIndex = -1;
  tangent3::TGeomCommonTangentSolutionArray FLineCandidates{};
  int FLineCandidateCount = 0;
  int FSelectedLineIndex = -1;
  tangent3::TGeomTangentCircleSolution3Array FThreePrimCandidates{};
  int FThreePrimCandidateCount = 0;
  int FSelectedThreePrimIndex = -1;
  TGeomTangentCircleSolution FCircleSol;
  tangent3::TGeomTangentCircleSolution3 FCircleSol3;
  tangent3::TGeomCommonTangentSolution FLineSol;
  // The three-primitive search's result for the present primitives, while it is known.
  bool FThreePrimFound = false;
  tangent3::TGeomTangentCircleSolution3Array FThreePrimFoundList{};
  int FThreePrimFoundCount = 0;

  void TakeMouse(const TPointF& VirtualMousePos);
  TPointF GetRealPos(const TPointF& VirtualPos) const;
  TPointF GetVirtualPos(const TPointF& P) const;
  float RealLengthToVirtual(const TPointF& P, float Len) const;
  void UpdateCircleCandidates();
  void ApplyCircleFilter();
  void SelectNearestCandidate();
  void UpdateThreePrimCandidates();
  void SelectNearestThreePrimCandidate();
  double DistanceToLine(const tangent3::TGeomCommonTangentSolution& L) const;
  TPointF FootOnFirstPrimitive() const;
  TPointF FootOnSecondPrimitive() const;
  TGeomCircle MirrorCircle(const TGeomCircle& C) const;
  TGeomLine MirrorLine(const TGeomLine& L) const;

  void PaintCircle(CanvasPainter& Canvas, const TGeomCircle& C, TAlphaColor Color, float Thickness,
                   TStrokeDash Dash) const;
  void PaintLine(CanvasPainter& Canvas, const TGeomLine& L, TAlphaColor Color, float Thickness, TStrokeDash Dash) const;
  void PaintDot(CanvasPainter& Canvas, const TPointF& P, float Radius, TAlphaColor Color) const;
  void PaintArc(CanvasPainter& Canvas, const TGeomResolvedArc& Arc, TAlphaColor Color, float Thickness,
                TStrokeDash Dash) const;
};

} // namespace skivora
