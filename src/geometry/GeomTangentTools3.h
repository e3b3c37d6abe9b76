#pragma once
// Circles tangent to three primitives (closed form for three lines, multi-start Newton
// otherwise), circles through a point tangent to two primitives, common tangents of two circles,
// and the resolved form of a chosen solution (tangent points, the arc between them in degrees).
//
// Its own conventions, different from the two-primitive tools in GeomTangentTools.h, hence the
// separate namespace:
// - Lines always go through LineEqOfLine (a degenerate segment is a vertical line); sign s puts
//   the centre at signed distance s·r.
// - Circle primitive (Q, R): sign +1 is external tangency, |c − Q| = R + r; sign −1 puts the new
//   circle inside the primitive, |c − Q| = R − r. A circle enclosing a primitive circle is never
//   a solution here.
// - Sign sets are enumerated from [−1, +1], the first sign outermost.
// - Newton pivots below 1e-12 count as singular.
// Pure functions: no state, nothing throws; results are fixed arrays filled in place.
#include "geometry/GeomTangentCommon.h"

#include <array>

namespace skivora::tangent3 {

// The same 32-entry list as the two-primitive tools use.
using TGeomTangentCircleSolutionArray = std::array<TGeomTangentCircleSolution, 32>;

struct TGeomTangentCircleSolution3 {
  bool Valid = false;
  TGeomCircle Circle;
  int Sign1 = 0;
  int Sign2 = 0;
  int Sign3 = 0;
};

using TGeomTangentCircleSolution3Array = std::array<TGeomTangentCircleSolution3, 64>;

// Not the two-primitive record of the same name: a segment between the two touch points, no line
// equation, no branch index.
struct TGeomCommonTangentSolution {
  bool Valid = false;
  TGeomLine Line; // StartPoint on the first circle, EndPoint on the second
  int Sign1 = 0;
  int Sign2 = 0;
};

using TGeomCommonTangentSolutionArray = std::array<TGeomCommonTangentSolution, 16>;

struct TGeomResolvedTangentCircle {
  bool Valid = false;
  TGeomCircle Circle;
  TPointF TangentPoint1;
  TPointF TangentPoint2;
  bool HasThirdTangent = false;
  TPointF TangentPoint3;
  int Sign1 = 0;
  int Sign2 = 0;
  int Sign3 = 0;
  bool HasArc12 = false;
  TGeomResolvedArc Arc12; // StartAngle and SweepAngle in degrees
};

struct TGeomResolvedCommonTangent {
  bool Valid = false;
  TGeomLine Line;
  TPointF TouchPoint1;
  TPointF TouchPoint2;
};

// All circles tangent to the three primitives (at most 64); true when Count > 0.
bool FindTangentCircles3(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TGeomPrimitive& APrim3,
                         int& Count, TGeomTangentCircleSolution3Array& Solutions);
// Incircle and excircles of three lines, in sign order; none for parallel lines.
bool SolveThreeLinesCircles(const TGeomLine& L1, const TGeomLine& L2, const TGeomLine& L3, int& Count,
                            TGeomTangentCircleSolution3Array& Solutions);
// The 79 start centres of the three-primitive search around the anchors' centroid.
void BuildApolloniusSeeds(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TGeomPrimitive& APrim3,
                          TPointF& Centroid, double& Scale, TPointFArray& Seeds);
bool SolveApolloniusNewton(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TGeomPrimitive& APrim3,
                           TGeomTangentCircleSolution3& Solution, double StartRadius, const TPointF& StartCenter,
                           int Sign1, int Sign2, int Sign3);
double ThreePrimResidualNorm(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TGeomPrimitive& APrim3,
                             int Sign1, int Sign2, int Sign3, double r, double cx, double cy);

// Circles through M tangent to both primitives (at most 32); Sign1 always belongs to APrim1.
bool TangentCirclesThroughPoint(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TPointF& M,
                                int& Count, TGeomTangentCircleSolutionArray& Solutions);
bool TangentCirclesThroughPointCC(const TGeomCircle& C1, const TGeomCircle& C2, const TPointF& M, int& Count,
                                  TGeomTangentCircleSolutionArray& Solutions);
bool TangentCirclesThroughPointCL(const TGeomCircle& C, const TGeomLine& L, const TPointF& M, int& Count,
                                  TGeomTangentCircleSolutionArray& Solutions);
bool TangentCirclesThroughPointLL(const TGeomLine& L1, const TGeomLine& L2, const TPointF& M, int& Count,
                                  TGeomTangentCircleSolutionArray& Solutions);
bool SolveTangentCircleNewton(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TPointF& M,
                              TGeomTangentCircleSolution& Solution, double StartRadius, const TPointF& StartCenter,
                              int Sign1, int Sign2);

double TangencyResidual(const TGeomPrimitive& P, int Sign, double r, double cx, double cy);
double TangentResidualNorm(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TPointF& M, int Sign1,
                           int Sign2, double r, double cx, double cy);
// False when the largest pivot of a column is below 1e-12.
bool SolveLinear3x3(const Matrix3x3& M, const Vector3& b, double& x, double& y, double& z);

// The unit vectors u with V·u = k; |k/|V|| up to 1.000000001 counts as tangent (one direction).
bool LineCircleIntersections(const TPointF& V, double k, TPointF& U1, TPointF& U2, int& Count);
// Adds the circle through M with centre M + t·u and radius t when it is tangent to both.
void AddCandidateIfNew(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TPointF& M,
                       TGeomTangentCircleSolutionArray& List, int& Count, int Sign1, int Sign2, double t,
                       const TPointF& u);

// Common tangents of two circle primitives, the crossing ones first; false for any line.
bool CommonTangents(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, TGeomCommonTangentSolutionArray& List,
                    int& Count);
bool CommonTangentsCC(const TGeomCircle& C1, const TGeomCircle& C2, TGeomCommonTangentSolutionArray& List, int& Count);

// Where the circle touches the primitive with the given sign.
TPointF TangentPointOnPrimitive(const TGeomCircle& Candidate, const TGeomPrimitive& P, int Sign);
// The arc from P1 to P2 that goes round the side whose middle lies nearer Ref (degrees).
TGeomResolvedArc ResolveArcFromPoints(const TGeomCircle& Circle, const TPointF& P1, const TPointF& P2,
                                      const TPointF& Ref);
TGeomResolvedTangentCircle ResolveTangentCircle(const TGeomTangentCircleSolution& Sol, const TGeomPrimitive& APrim1,
                                                const TGeomPrimitive& APrim2, const TPointF& Ref);
TGeomResolvedTangentCircle ResolveTangentCircle3(const TGeomTangentCircleSolution3& Sol, const TGeomPrimitive& APrim1,
                                                 const TGeomPrimitive& APrim2, const TGeomPrimitive& APrim3);
TGeomResolvedCommonTangent ResolveCommonTangent(const TGeomCommonTangentSolution& Sol);

// A circle's centre, or the point of a line nearest the origin.
TPointF PrimitiveFootPoint(const TGeomPrimitive& P);
TPointF SafeNormalize(const TPointF& V);
float VectorAngleDeg(const TPointF& V);
// Into [0, 360).
double NormalizeDeg(double A);
// a − b in (−180, 180].
double SignedAngleDiffDeg(double A, double B);

} // namespace skivora::tangent3
