#pragma once
// The interactive two-primitive tangent tool: two base primitives (circles or lines), the mouse,
// a list of candidate solutions with one highlighted, all drawn over the canvas; a click hands
// the highlighted solution, resolved into tangent points and arcs, to the owner.
//
// Two modes: a circle through the (smoothed) mouse position tangent to both primitives, or with
// a fixed radius a circle of that radius tangent to both; and a common tangent line of two
// circles. An optional line symmetry also shows the mirror image of the highlighted solution.
//
// The scene knows nothing of the document. Mouse positions arrive in canvas pixels and become
// drawing millimetres through OnGetRealPos; drawing points go back to canvas pixels through
// OnGetVirtualPos. Without handlers both mappings are the identity. Angles of the resolved arcs
// are radians (y down: clockwise on the screen).
//
// Nothing throws and nothing is allocated per mouse move: every list is a fixed array inside the
// scene. MouseUp fires OnResolved as its very last act, so the handler may end the scene's life.
#include "geometry/GeomTangentTools.h"
#include "platform/AlphaColor.h"
#include "platform/StrokeDash.h"

#include <functional>

namespace skivora {

class CanvasPainter;
class TGeomTangentScene;

struct TGeomResolvedCircle {
  bool Valid = false;
  TGeomCircle Circle;
  TPointF TangentPoint1; // where the circle touches primitive 1
  TPointF TangentPoint2; // ... and primitive 2
  int Sign1 = 0;
  int Sign2 = 0;
  // The two arcs of the circle between the tangent points.
  TGeomResolvedArc PreferredArc;
  TGeomResolvedArc OppositeArc;
};

struct TGeomResolvedLine {
  bool Valid = false;
  TGeomLineEq Line;
  TPointF TangentPoint1;
  TPointF TangentPoint2;
  int BranchIndex = 0;
};

// Only the member named by Kind is filled; the rest stays zero.
struct TGeomResolvedResult {
  TGeomResolvedKind Kind = grkNone;
  TGeomResolvedCircle TangentCircle;
  TGeomResolvedLine CommonTangent;
};

// Drawing point (mm) to canvas point (px).
using TGetVirtualPosEvent = std::function<TPointF(const TPointF& RealPos)>;
// Canvas point (px) to drawing point (mm), optionally snapped to the drawing.
using TGetRealPosEvent = std::function<TPointF(const TPointF& VirtualPos, bool UseSticky, bool IgnoreStitchingHoles)>;
using TGeomResolvedEvent = std::function<void(TGeomTangentScene& Sender, const TGeomResolvedResult& Res)>;

class TGeomTangentScene {
public:
  TGeomTangentScene();
  TGeomTangentScene(const TGeomTangentScene&) = delete;
  TGeomTangentScene& operator=(const TGeomTangentScene&) = delete;
  virtual ~TGeomTangentScene() = default;

  // Forgets primitives, mouse and every solution; mode, filter and UseSticky back to defaults.
  // The mouse positions keep their values.
  void Clear();
  // New base primitives; the history is forgotten and, with a mouse position, all is recomputed.
  void SetPrimitives(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2);
  void SetCircles(const TGeomCircle& AC1, const TGeomCircle& AC2);
  // Nothing at all when the value is unchanged; else the history is forgotten and recomputed.
  void SetMode(TTangentMode AMode);
  // As SetMode; only circle mode recomputes.
  void SetCircleFilter(TGeomTangentCircleFilter AFilter);

  void MouseDown(const TPointF& VirtualPos);
  // Follows the smoothed mouse (0.72 old + 0.28 new) and recomputes, keeping the history.
  void MouseMove(const TPointF& VirtualPos);
  // Reports the highlighted solution through OnResolved; nothing of the scene is touched after.
  void MouseUp(const TPointF& VirtualPos);

  bool TryGetHighlightedResult(TGeomResolvedResult& Res) const;
  void Paint(CanvasPainter& Canvas, bool DoClear, TAlphaColor ClearColor) const;

  // One-shot solves that read and change nothing of the scene.
  bool TrySolveTangentCircle(const TGeomCircle& AC1, const TGeomCircle& AC2, const TPointF& P,
                             TGeomResolvedCircle& Res) const;
  bool TrySolveTangentCircle_PrimPrim(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TPointF& P,
                                      TGeomResolvedCircle& Res) const;
  bool TrySolveNearestCommonTangent(const TGeomCircle& AC1, const TGeomCircle& AC2, const TPointF& P,
                                    TGeomResolvedLine& Res) const;

  // Mirror images across the line through the two primitives' anchors (a circle's centre, a
  // line's start point); the horizontal line through the first anchor when they coincide.
  TPointF getSymmetricalPoint(const TPointF& P) const;
  TGeomCircle getSymmetricalCircle(const TGeomCircle& C) const;
  TGeomLine getSymmetricalLine(const TGeomLine& L) const;
  TGeomLineEq getSymmetricalCommonLineEq(const TGeomLineEq& L) const;
  TGeomResolvedCircle getSymmetricalTangentCircle(const TGeomResolvedCircle& R) const;
  TGeomResolvedLine getSymmetricalCommonTangent(const TGeomResolvedLine& R) const;

  // Resolving a solution (pure).
  // The arc of the circle from P1 to P2, the minor or the major one; invalid for a radius ≤ 0.
  static TGeomResolvedArc ResolveArc(const TGeomCircle& Circle, const TPointF& P1, const TPointF& P2, bool Minor);
  // Distance of P from the arc: radial inside the sweep, else to the nearer end plus 0.15 radial.
  static double DistanceToResolvedArc(const TGeomResolvedArc& Arc, const TPointF& P);
  static bool IsAngleInSweep(double Theta, double Start, double Sweep);
  // Where the circle touches the primitive with the given sign. For sign −1 on a circle the
  // touch point is whichever of Q ± R·u lies nearer the distance r from the circle's centre: the
  // through-point search encloses the base circle, the fixed-radius solver lies inside it.
  static TPointF TangentPointOnPrimitive(const TGeomPrimitive& Prim, const TGeomCircle& Circle, int Sign);
  static TGeomResolvedCircle ResolveTangentCircle(const TGeomTangentCircleSolution& S, const TGeomPrimitive& Prim1,
                                                  const TGeomPrimitive& Prim2);
  static TGeomResolvedLine ResolveLine(const TGeomCommonTangentSolution& S);

  // Read-only state.
  const TGeomPrimitive& Primitive1() const { return FPrim1; }
  const TGeomPrimitive& Primitive2() const { return FPrim2; }
  bool HasPrimitives() const { return FHasPrimitives; }
  TTangentMode Mode() const { return FMode; }
  TGeomTangentCircleFilter CircleFilter() const { return FCircleFilter; }
  bool HasMouse() const { return FHasMouse; }
  TPointF MouseReal() const { return FMouseReal; }
  TPointF SmoothedMouseReal() const { return FSmoothedMouseReal; }
  int CandidateCount() const { return FCandidateCount; }
  const TGeomTangentCircleSolution& Candidate(int Index) const { return FCandidates[size_t(Index)]; }
  int SelectedCandidateIndex() const { return FSelectedCandidateIndex; }
  int LineCandidateCount() const { return FLineCandidateCount; }
  const TGeomCommonTangentSolution& LineCandidate(int Index) const { return FLineCandidates[size_t(Index)]; }
  const TGeomTangentCircleSolution& CircleSolution() const { return FCircleSol; }
  const TGeomCommonTangentSolution& LineSolution() const { return FLineSol; }

  // Settings, read and written directly: nothing is recomputed.
  TGetVirtualPosEvent OnGetVirtualPos;
  TGetRealPosEvent OnGetRealPos;
  TGeomResolvedEvent OnResolved;
  bool UseSticky = true; // passed to OnGetRealPos
  bool DrawEnabled = true;
  bool DrawBaseCircles = false;
  TAlphaColor BaseCircleColor1 = 0xFF1565C0;
  TAlphaColor BaseCircleColor2 = 0xFFC62828;
  float BaseCircleThickness = 2.2f;
  TStrokeDash BaseCircleDash = TStrokeDash::Solid;
  TAlphaColor CircleCandidateColor = 0x552E7D32;
  float CircleCandidateThickness = 1.2f;
  TAlphaColor CircleSelectedColor = 0xFF2E7D32;
  float CircleSelectedThickness = 2.5f;
  TAlphaColor LineCandidateColor = 0x556A1B9A;
  float LineCandidateThickness = 1.2f;
  TStrokeDash LineCandidateDash = TStrokeDash::Dash;
  TAlphaColor LineSelectedColor = 0xFF6A1B9A;
  float LineSelectedThickness = 2.5f;
  TStrokeDash LineSelectedDash = TStrokeDash::Solid;
  bool IsSymmetryMode = false;
  bool HighlightArc = false; // the highlighted circle shows as its preferred arc
  float HighlightThicknessScale = 1.6f;
  float ArcThicknessScale = 1.25f;
  bool UseFixedRadius = false;
  double FixedRadiusTolerance = 0.5; // kept for the owner; the scene does not read it
  double FixedRadius = 10.0;

protected:
  virtual TPointF GetVirtualPos(const TPointF& RealPos) const;
  // The canvas length of the drawing length L at P, measured along +x.
  virtual float RealLengthToVirtual(const TPointF& P, float L) const;
  virtual TPointF GetRealPos(const TPointF& VirtualPos, bool AUseSticky, bool IgnoreStitchingHoles) const;

private:
  TGeomPrimitive FPrim1;
  TGeomPrimitive FPrim2;
  bool FHasPrimitives = false;
  TTangentMode FMode = gmTangentCircle;
  TGeomTangentTracker FTracker;
  TPointF FMouseReal;
  TPointF FSmoothedMouseReal; // the point the solutions follow
  bool FHasMouse = false;
  TGeomTangentCircleSolution FCircleSol;
  TGeomCommonTangentSolution FLineSol;
  TGeomTangentCircleFilter FCircleFilter = tcfAll;
  TGeomTangentCircleSolutionArray FCandidates{};
  int FCandidateCount = 0;
  int FSelectedCandidateIndex = -1;
  TGeomCommonTangentSolutionArray FLineCandidates{};
  int FLineCandidateCount = 0;

  void ResetSolutions();
  void Recompute();
  TPointF ToRealPos(const TPointF& VirtualPos) const;
  void UpdateCircleCandidates();
  void UpdateLineCandidates();
  void UpdateSelection();
  void SelectNearestFixedRadiusCandidate();
  TGeomLineEq SymmetryAxis() const;
  TPointF MirrorPoint(const TPointF& P) const;

  void PaintResolvedCircle(CanvasPainter& Canvas, const TGeomResolvedCircle& R) const;
  void PaintResolvedLine(CanvasPainter& Canvas, const TGeomResolvedLine& R) const;
  void PaintCircle(CanvasPainter& Canvas, const TGeomCircle& C, TAlphaColor Color, float Thickness,
                   TStrokeDash Dash) const;
  void PaintDot(CanvasPainter& Canvas, const TPointF& P, float Radius, TAlphaColor Color) const;
  void PaintCross(CanvasPainter& Canvas, const TPointF& P, float HalfSize, TAlphaColor Color) const;
  void PaintLine(CanvasPainter& Canvas, const TPointF& P1, const TPointF& P2, float K, TAlphaColor Color,
                 float Thickness, TStrokeDash Dash) const;
  void PaintArc(CanvasPainter& Canvas, const TGeomResolvedArc& Arc, TAlphaColor Color, float Thickness,
                TStrokeDash Dash) const;
  void PaintPrimitive(CanvasPainter& Canvas, const TGeomPrimitive& Prim, TAlphaColor Color, float Thickness,
                      TStrokeDash Dash) const;
};

} // namespace skivora
