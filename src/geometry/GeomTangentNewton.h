#pragma once
// The damped Newton iteration behind both tangent solvers. Each solver supplies its own three
// residuals, its own error norm and its own pivot threshold; the iteration, its constants and
// its backtracking are the same for both. Internal to the tangent units.
#include "geometry/GeomTangentCommon.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace skivora::tangentdetail {

// Gauss–Jordan elimination with partial pivoting on [M | b]. A later row replaces the pivot
// only when strictly larger; a largest pivot below pivotTol means singular.
inline bool solveLinear3x3(const Matrix3x3& M, const Vector3& b, double pivotTol, double& x, double& y, double& z)
{
  double a[3][4];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a[i][j] = M[i][j];
    a[i][3] = b[i];
  }
  for (int k = 0; k < 3; ++k) {
    int p = k;
    double best = std::fabs(a[k][k]);
    for (int i = k + 1; i < 3; ++i) {
      const double v = std::fabs(a[i][k]);
      if (v > best) {
        best = v;
        p = i;
      }
    }
    if (best < pivotTol) return false;
    if (p != k)
      for (int j = k; j < 4; ++j) std::swap(a[p][j], a[k][j]);
    const double pivot = a[k][k];
    for (int j = k; j < 4; ++j) a[k][j] /= pivot;
    for (int i = 0; i < 3; ++i) {
      if (i == k) continue;
      const double f = a[i][k];
      for (int j = k; j < 4; ++j) a[i][j] -= f * a[k][j];
    }
  }
  x = a[0][3];
  y = a[1][3];
  z = a[2][3];
  return true;
}

inline constexpr int kNewtonMaxIterations = 50;
inline constexpr double kNewtonConverged = 1e-14; // squared error that ends the iteration
inline constexpr double kNewtonDiffStep = 1e-5;   // forward-difference step of the Jacobian
inline constexpr int kNewtonBacktrackTrials = 10; // t = 1, 1/2, ..., 1/512
inline constexpr double kNewtonMinStep = 1e-7;    // a smaller step ends the iteration
inline constexpr double kNewtonMinRadius = 1e-9;  // a final radius at or below this fails
inline constexpr double kNewtonAcceptNorm = 1e-8; // a final error norm above this fails

// residuals(x, y, r) returns the three residuals; norm(x, y, r) the error norm the solver
// judges trial steps and the final point with. On entry x, y, r hold the start (r below 0.5 is
// raised to 0.5); on success they hold the solution.
template <class Residuals, class Norm>
bool dampedNewton(const Residuals& residuals, const Norm& norm, double pivotTol, double& x, double& y, double& r)
{
  if (r < 0.5) r = 0.5;
  for (int iter = 0; iter < kNewtonMaxIterations; ++iter) {
    const Vector3 e = residuals(x, y, r);
    const double F = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    if (F < kNewtonConverged) break;

    const double h = kNewtonDiffStep;
    const Vector3 ex = residuals(x + h, y, r);
    const Vector3 ey = residuals(x, y + h, r);
    const Vector3 er = residuals(x, y, r + h);
    Matrix3x3 J;
    for (int i = 0; i < 3; ++i) {
      J[i][0] = (ex[i] - e[i]) / h;
      J[i][1] = (ey[i] - e[i]) / h;
      J[i][2] = (er[i] - e[i]) / h;
    }
    double dx = 0.0, dy = 0.0, dr = 0.0;
    if (!solveLinear3x3(J, {-e[0], -e[1], -e[2]}, pivotTol, dx, dy, dr)) return false;

    double t = 1.0;
    bool taken = false;
    for (int trial = 0; trial < kNewtonBacktrackTrials; ++trial) {
      if (norm(x + t * dx, y + t * dy, r + t * dr) < F) {
        taken = true;
        break;
      }
      t *= 0.5;
    }
    if (!taken) return false;

    x += t * dx;
    y += t * dy;
    r += t * dr;
    if (std::max(std::fabs(t * dx), std::max(std::fabs(t * dy), std::fabs(t * dr))) < kNewtonMinStep) break;
  }
  if (!(r > kNewtonMinRadius)) return false;
  return norm(x, y, r) <= kNewtonAcceptNorm;
}

// How a solver measures tangency. The two-primitive tools and the three-primitive solver were
// built with different conventions; each keeps its own, so each keeps its results:
// - EnclosingCircle (GeomTangentTools): sign −1 of a circle primitive (Q, R) asks for a circle
//   enclosing it, |c − Q| = r − R, and a centre on Q is impossible; lines go through
//   TGeomLine::ToLineEq (all zero when degenerate) with the centre in double precision; a centre
//   on the point passed through is impossible.
// - InscribedCircle (GeomTangentTools3): sign −1 asks for a circle inside the primitive,
//   |c − Q| = R − r; lines go through LineEqOfLine (a degenerate segment is a vertical line) with
//   the centre taken at single precision, as a TPointF would hold it.
// Sign +1 of a circle is external tangency in both; a line's sign s puts the centre at signed
// distance s·r.
enum class TangencyConvention { EnclosingCircle, InscribedCircle };

inline constexpr double kTangencyImpossible = 1e100; // residual of an impossible configuration
inline constexpr double kTangencyCoincident = 1e-9;  // centres this close coincide

// A primitive with its line equation worked out once, for the many residual evaluations of a
// Newton solve.
struct TangencyPrimitive {
  TGeomPrimitiveKind kind;
  double qx, qy, radius;
  TGeomLineEq line;
  TangencyConvention convention;

  TangencyPrimitive(const TGeomPrimitive& p, TangencyConvention c)
      : kind(p.Kind), qx(p.Circle.Center.x), qy(p.Circle.Center.y), radius(p.Circle.Radius),
        line(p.Kind != gpkLine                          ? TGeomLineEq{}
             : c == TangencyConvention::InscribedCircle ? LineEqOfLine(p.Line)
                                                        : p.Line.ToLineEq()),
        convention(c)
  {
  }

  // Tangency error of the circle (cx, cy, r) with sign s.
  double residual(int s, double cx, double cy, double r) const
  {
    const bool inscribed = convention == TangencyConvention::InscribedCircle;
    switch (kind) {
    case gpkCircle: {
      const double dx = cx - qx, dy = cy - qy;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (inscribed) return d - (radius + s * r);
      if (d < kTangencyCoincident) return kTangencyImpossible;
      return d - (r + s * radius);
    }
    case gpkLine:
      if (inscribed) return line.A * double(float(cx)) + line.B * double(float(cy)) + line.C - s * r;
      return line.A * cx + line.B * cy + line.C - s * r;
    }
    return kTangencyImpossible;
  }
};

// The through-point problem of both solvers: a circle tangent to two primitives (with signs s1,
// s2) that passes through the point (px, py).
struct ThroughPointProblem {
  TangencyPrimitive p1, p2;
  double px, py;
  int s1, s2;

  double distanceTo(double x, double y) const
  {
    const double dx = x - px, dy = y - py;
    return std::sqrt(dx * dx + dy * dy);
  }

  Vector3 residuals(double x, double y, double r) const
  {
    const double dp = distanceTo(x, y);
    const bool guarded = p1.convention == TangencyConvention::EnclosingCircle;
    return {p1.residual(s1, x, y, r), p2.residual(s2, x, y, r),
            guarded && dp < kTangencyCoincident ? kTangencyImpossible : dp - r};
  }

  // Sum of the squared errors; impossible for a radius at or below 0 or a centre on the point.
  double norm(double x, double y, double r) const
  {
    if (r <= 0.0) return kTangencyImpossible;
    const double dp = distanceTo(x, y);
    if (dp < kTangencyCoincident) return kTangencyImpossible;
    const double e1 = p1.residual(s1, x, y, r);
    const double e2 = p2.residual(s2, x, y, r);
    const double e3 = dp - r;
    return e1 * e1 + e2 * e2 + e3 * e3;
  }
};

// dampedNewton over any problem with residuals() and norm(), from the start centre and radius.
template <class Problem>
bool solveProblem(const Problem& pb, double pivotTol, const TPointF& startCenter, double startRadius, double& x,
                  double& y, double& r)
{
  x = startCenter.x;
  y = startCenter.y;
  r = startRadius;
  return dampedNewton([&](double a, double b, double c) { return pb.residuals(a, b, c); },
                      [&](double a, double b, double c) { return pb.norm(a, b, c); }, pivotTol, x, y, r);
}

} // namespace skivora::tangentdetail
