#pragma once
// Records shared by every tangent construction (circles tangent to primitives, common tangent
// lines). Points are single-precision TPointF in drawing coordinates (y down); radii,
// line-equation coefficients and residuals are doubles. Angles are radians unless a field says
// otherwise.
#include "platform/PointF.h"

#include <array>

namespace skivora {

struct TGeomCircle {
  TPointF Center;
  double Radius = 0.0;

  static TGeomCircle Create(const TPointF& ACenter, double ARadius);
};

// The line A·x + B·y + C = 0, normalised so that hypot(A, B) = 1, or all zero when degenerate.
struct TGeomLineEq {
  double A = 0.0;
  double B = 0.0;
  double C = 0.0;

  // Normalises (AA, AB, AC); all zero when hypot(AA, AB) < 1e-9.
  static TGeomLineEq Create(double AA, double AB, double AC);
  // Oriented by the normal (−dy, dx) of P1→P2; a degenerate pair gives the vertical line x = P1.x.
  static TGeomLineEq FromPoints(const TPointF& P1, const TPointF& P2);

  double SignedDistanceToPoint(const TPointF& P) const { return A * P.x + B * P.y + C; }
  double SignedDistance(const TPointF& P) const { return SignedDistanceToPoint(P); }
  double DistanceToPoint(const TPointF& P) const;
  TPointF FootPoint(const TPointF& P) const;
};

// A segment; every solver uses it as its infinite line.
struct TGeomLine {
  TPointF StartPoint;
  TPointF EndPoint;

  static TGeomLine Create(const TPointF& AStartPoint, const TPointF& AEndPoint);
  TPointF Direction() const { return EndPoint - StartPoint; }
  double Length() const;
  // Same orientation as TGeomLineEq::FromPoints, but all zero for a degenerate segment.
  TGeomLineEq ToLineEq() const;
};

enum TGeomPrimitiveKind : int { gpkCircle = 0, gpkLine = 1 };

// Only the member named by Kind is meaningful; the other one is zero.
struct TGeomPrimitive {
  TGeomPrimitiveKind Kind = gpkCircle;
  TGeomCircle Circle;
  TGeomLine Line;

  static TGeomPrimitive FromCircle(const TGeomCircle& C);
  static TGeomPrimitive FromLine(const TGeomLine& L);
};

// Sign1 and Sign2 (−1 or +1) tell on which side the circle touches primitive 1 and 2.
struct TGeomTangentCircleSolution {
  bool Valid = false;
  TGeomCircle Circle;
  int Sign1 = 0;
  int Sign2 = 0;
};

// An arc of a solved circle between two tangent points. Angles are in radians for the
// two-primitive tool and in degrees where the three-primitive solver fills it.
struct TGeomResolvedArc {
  bool Valid = false;
  TPointF Center;
  float Radius = 0.0f;
  TPointF StartPos;
  TPointF EndPos;
  TPointF MidPos;
  double StartAngle = 0.0;
  double EndAngle = 0.0;
  double SweepAngle = 0.0; // signed
  bool IsMinorArc = false;
};

enum TGeomResolvedKind : int { grkNone = 0, grkTangentCircle = 1, grkTangentCircle3 = 2, grkCommonTangent = 3 };

enum TTangentMode : int { gmTangentCircle = 0, gmCommonTangent = 1 };

enum TGeomTangentCircleFilter : int { tcfAll = 0, tcfExternalOnly = 1, tcfInternalOnly = 2 };

// Two solutions are the same circle when their centres lie at most CenterTol apart and their
// radii differ by at most RadiusTol (signs are not compared).
bool SameCircle(const TGeomTangentCircleSolution& S1, const TGeomTangentCircleSolution& S2, double CenterTol,
                double RadiusTol);

double VecLength(const TPointF& V);
// The difference is taken in single precision, as TPointF subtraction does.
double GeomPointDistance(const TPointF& P1, const TPointF& P2);
// TGeomLineEq::FromPoints of the segment: a degenerate segment becomes a vertical line, unlike
// TGeomLine::ToLineEq. Each solver states which of the two it uses.
TGeomLineEq LineEqOfLine(const TGeomLine& L);

// Plain 3×3 systems for the Newton solvers.
using Matrix3x3 = std::array<std::array<double, 3>, 3>;
using Vector3 = std::array<double, 3>;

} // namespace skivora
