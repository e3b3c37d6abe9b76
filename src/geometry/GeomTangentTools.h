#pragma once
// Two-primitive tangent constructions: circles through a point tangent to two primitives (damped
// Newton from many starts), circles of a fixed radius tangent to two primitives (closed form),
// the common tangent lines of two circles, and a tracker that keeps the chosen solution stable
// while the mouse moves.
//
// Sign conventions. Line primitive: sign s puts the centre at signed distance s·r from the line,
// oriented by the normal (−dy, dx)/length of its direction. Circle primitive (Q, R): sign +1 is
// external tangency, |c − Q| = R + r. Sign −1 differs by routine: the through-point residual
// means a circle enclosing the base circle (|c − Q| = r − R), the fixed-radius solver a circle
// inside it (|c − Q| = R − r). Sign pairs are always enumerated (−1,−1), (−1,+1), (+1,−1), (+1,+1).
//
// Everything here is a pure function of its arguments (the tracker apart); nothing allocates,
// nothing throws. Failures come back as false, a zero count, or the sentinel 1e100.
#include "geometry/GeomTangentCommon.h"

#include <array>

namespace skivora {

inline constexpr double kTangentImpossible = 1e100; // residual/score of an impossible configuration

using TGeomTangentCircleSolutionArray = std::array<TGeomTangentCircleSolution, 32>;

struct TGeomCommonTangentSolution {
  bool Valid = false;
  TGeomLineEq Line;
  TPointF TangentPoint1; // touch point on circle 1
  TPointF TangentPoint2; // touch point on circle 2
  int Sign1 = 0;
  int Sign2 = 0;
  int BranchIndex = 0; // 0..7: the sign-and-branch combination that produced the line
};

using TGeomCommonTangentSolutionArray = std::array<TGeomCommonTangentSolution, 8>;

TPointF FootOnLineEq(const TGeomLineEq& L, const TPointF& P);

// False when the largest pivot of a column is below 1e-9.
bool SolveLinear3x3(const Matrix3x3& M, const Vector3& b, double& x, double& y, double& z);

bool PassesCircleFilter(int Sign1, int Sign2, TGeomTangentCircleFilter Filter);

// Tangency error of the circle (cx, cy, r) against one primitive; 1e100 when impossible.
double TangencyResidual(const TGeomPrimitive& Prim, int Sign, double cx, double cy, double r);
// Sum of the squared errors of "tangent to both primitives and passing through P".
double TangentResidualNorm(const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2, const TPointF& P, double cx,
                           double cy, double r, int Sign1, int Sign2);

// One damped Newton solve for a circle through P tangent to both primitives with the given signs.
bool SolveTangentCircleNewton(const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2, const TPointF& P, int Sign1,
                              int Sign2, const TPointF& StartCenter, double StartRadius,
                              TGeomTangentCircleSolution& Solution);

// Every circle through P tangent to both primitives that 64 starts around P reach.
bool FindTangentCirclesMultiStart(const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2, const TPointF& P,
                                  TGeomTangentCircleSolutionArray& List, int& Count);

// Lower is better: small, near M and, with a previous choice, close to it on the same sides.
double ScoreTangentCandidate(const TGeomTangentCircleSolution& S, const TPointF& M, bool HasPrev,
                             const TGeomTangentCircleSolution& Prev);
bool SolveBestTangentCircle(const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2, const TPointF& M, bool HasPrev,
                            const TGeomTangentCircleSolution& Prev, TGeomTangentCircleSolution& Best);
bool FindTangentCirclesForCircles(const TGeomCircle& C1, const TGeomCircle& C2, const TPointF& M, bool HasPrev,
                                  const TGeomTangentCircleSolution& Prev, TGeomTangentCircleSolution& Best);

// Largest absolute error of the three conditions; 1e100 for an invalid solution.
double CandidateResidual(const TGeomTangentCircleSolution& S, const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2,
                         const TPointF& P);
TGeomTangentCircleSolution PolishTangentCircle(const TGeomTangentCircleSolution& S, const TGeomPrimitive& Prim1,
                                               const TGeomPrimitive& Prim2, const TPointF& P);

// The line at signed distance D1 from P1 and D2 from P2; Branch picks one of the two.
bool TangentLineOfCircles(const TPointF& P1, const TPointF& P2, bool Branch, double D1, double D2, TGeomLineEq& L);
TGeomLineEq NormalizeLineEqSign(const TGeomLineEq& L);
// Up to 8 entries, every geometric tangent twice (BranchIndex 0..7 in order of sign pair and branch).
bool CircleCircleCommonTangents(const TGeomCircle& C1, const TGeomCircle& C2, TGeomCommonTangentSolutionArray& List,
                                int& Count);
// The common tangent nearest P; with a previous choice its branch is kept while it is at most
// 6.0 farther from P than the nearest.
bool FindNearestCommonTangent(const TGeomCircle& C1, const TGeomCircle& C2, const TPointF& P, bool HasPrev,
                              const TGeomCommonTangentSolution& Prev, TGeomCommonTangentSolution& Solution);

void IntersectCircles(const TPointF& Q1, const TPointF& Q2, double R1, double R2, TPointF& P1, TPointF& P2, int& Count);
void IntersectLineEqCircle(const TGeomLineEq& L, const TPointF& Q, double R, TPointF& P1, TPointF& P2, int& Count);
bool IntersectLineEqs(const TGeomLineEq& L1, const TGeomLineEq& L2, TPointF& P);
// The parallel line whose points lie at signed distance D from L.
TGeomLineEq OffsetLineEq(const TGeomLineEq& L, double D);

// Circles of radius R tangent to both (sign −1 of a circle: the new circle lies inside it).
void TangentCirclesFixedRadiusCC(const TGeomCircle& C1, const TGeomCircle& C2, double R,
                                 TGeomTangentCircleSolutionArray& List, int& Count);
void TangentCirclesFixedRadiusCL(const TGeomCircle& C, const TGeomLine& L, double R,
                                 TGeomTangentCircleSolutionArray& List, int& Count);
void TangentCirclesFixedRadiusLL(const TGeomLine& L1, const TGeomLine& L2, double R,
                                 TGeomTangentCircleSolutionArray& List, int& Count);
// Sign1 always belongs to Prim1.
bool TangentCirclesFixedRadius(const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2, double R,
                               TGeomTangentCircleSolutionArray& List, int& Count);

// Keeps the previous choice of each mode so that the chosen solution stays put while the mouse
// moves: warm start and score continuity for circles, branch stickiness for lines.
class TGeomTangentTracker {
public:
  void Reset();
  // The stable choice for two circles and the point M. A failure leaves the previous choice.
  bool Update(const TGeomCircle& C1, const TGeomCircle& C2, const TPointF& M, TTangentMode Mode,
              TGeomTangentCircleSolution& CircleSol, TGeomCommonTangentSolution& LineSol);

private:
  bool FHasPrevCircle = false;
  TGeomTangentCircleSolution FPrevCircle;
  bool FHasPrevLine = false;
  TGeomCommonTangentSolution FPrevLine;
};

} // namespace skivora
