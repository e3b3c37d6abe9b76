/*
 * Measures cubic Bézier curves and finds the point at a given distance along one. Length is the
 * numerical integral of the speed over a parameter range. The search for a point sums such lengths
 * into a table, picks the step that holds the target and halves it until the parameter is narrow
 * enough to evaluate.
 */
#include "geometry/BezierArcLength.h"

#include <array>
#include <cmath>

namespace {

// 10-point Gauss–Legendre rule on [-1, 1], nodes in ascending order.
constexpr std::array<double, 10> GaussNodes = {
    -0.9739065285171717, -0.8650633666889845, -0.6794095682990244, -0.4333953941292472, -0.1488743389816312,
    0.1488743389816312,  0.4333953941292472,  0.6794095682990244,  0.8650633666889845,  0.9739065285171717};
// Each weight belongs to the node at the same index, so the order of both arrays must match. The
// weights add up to 2, the width of [-1, 1].
constexpr std::array<double, 10> GaussWeights = {
    0.0666713443086881, 0.1494513491505806, 0.2190863625159820, 0.2692667193099963, 0.2955242247147529,
    0.2955242247147529, 0.2692667193099963, 0.2190863625159820, 0.1494513491505806, 0.0666713443086881};

// The lookup table that brackets a target length before bisecting.
constexpr int TableSteps = 64;
// Halving a table step of 1/64 this often leaves a parameter range of 2^-37, about 7e-12.
constexpr int BisectionSteps = 31;

// Speed |B'(t)|, each derivative component rounded to float first.
double speedAt(const CubicBezierCurve& c, double t)
{
  const double b = 1.0 - t;
  const double k0 = 3.0 * b * b;
  const double k1 = 6.0 * b * t;
  const double k2 = 3.0 * t * t;
  const float dx =
      float(k0 * (double(c.P1.x) - c.P0.x) + k1 * (double(c.P2.x) - c.P1.x) + k2 * (double(c.P3.x) - c.P2.x));
  const float dy =
      float(k0 * (double(c.P1.y) - c.P0.y) + k1 * (double(c.P2.y) - c.P1.y) + k2 * (double(c.P3.y) - c.P2.y));
  return std::hypot(double(dx), double(dy));
}

} // namespace

void CubicBezierPointAt(const CubicBezierCurve& curve, TPointF& pt, double t)
{
  const long double tt = t;
  const long double b = 1.0L - tt;
  const long double k0 = b * b * b;
  const long double k1 = 3.0L * b * b * tt;
  const long double k2 = 3.0L * b * tt * tt;
  const long double k3 = tt * tt * tt;
  pt.x = float(k0 * curve.P0.x + k1 * curve.P1.x + k2 * curve.P2.x + k3 * curve.P3.x);
  pt.y = float(k0 * curve.P0.y + k1 * curve.P1.y + k2 * curve.P2.y + k3 * curve.P3.y);
}

double BezierArcLengthBetween(const CubicBezierCurve& curve, double t0, double t1)
{
  // Half-width and midpoint map the nodes from [-1, 1] to [t0, t1]: for 0.25 to 0.75 they are 0.25
  // and 0.5. Swapped bounds give a negative length.
  const double h = (t1 - t0) * 0.5;
  const double m = (t1 + t0) * 0.5;
  double sum = 0.0;
  for (size_t i = 0; i < GaussNodes.size(); ++i) sum += GaussWeights[i] * speedAt(curve, h * GaussNodes[i] + m);
  return h * sum;
}

double BezierArcLength(const CubicBezierCurve& curve)
{
  return BezierArcLengthBetween(curve, 0.0, 1.0);
}

void BezierPointAtLength(const CubicBezierCurve& curve, double& total, TPointF& pt, double target)
{
  // The total is set before the early returns, so the caller gets it even when the target is
  // clamped to an end of the curve.
  total = BezierArcLength(curve);
  if (total <= 0.0 || target <= 0.0) {
    pt = curve.P0;
    return;
  }
  if (target >= total) {
    pt = curve.P3;
    return;
  }

  // Entry 0 of both arrays stays zero; each later length adds one step to the sum before it.
  std::array<double, TableSteps + 1> ts{};
  std::array<double, TableSteps + 1> lengths{};
  for (int i = 1; i <= TableSteps; ++i) {
    ts[size_t(i)] = double(i) / TableSteps;
    lengths[size_t(i)] = lengths[size_t(i - 1)] + BezierArcLengthBetween(curve, ts[size_t(i - 1)], ts[size_t(i)]);
  }

  // Finds the first entry that reaches the target. The bound on j matters because the total came
  // from one pass over the whole curve, and the table's sum may end slightly below it.
  size_t j = 1;
  while (j < TableSteps && target > lengths[j]) ++j;

  double lo = ts[j - 1];
  double hi = ts[j];
  for (int step = 0; step < BisectionSteps; ++step) {
    const double mid = (lo + hi) * 0.5;
    const double len = lengths[j - 1] + BezierArcLengthBetween(curve, ts[j - 1], mid);
    if (target > len)
      lo = mid;
    else
      hi = mid;
  }
  CubicBezierPointAt(curve, pt, (lo + hi) * 0.5);
}
