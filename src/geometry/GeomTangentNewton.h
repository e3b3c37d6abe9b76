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

} // namespace skivora::tangentdetail
