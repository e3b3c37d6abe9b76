/*
 * Finds circles tangent to three primitives, or to two primitives through a point, and turns the
 * solutions into touch points and arcs for use elsewhere. Cases that reduce to linear equations or
 * to a line cutting the unit circle are solved directly. The others run the shared solver from
 * many seed points and collect the results without duplicates. Direct candidates through a point
 * are checked against the same residual the solver uses before they are listed. The Resolve
 * functions come last and need the primitives in the order in which they were solved.
 */
#include "geometry/GeomTangentTools3.h"

#include "geometry/GeomTangentNewton.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skivora::tangent3 {

namespace {

constexpr int kSigns[2] = {-1, 1};
constexpr double kPivotTol = 1e-12;
constexpr double kImpossible = 1e100;
constexpr double kSameTol = 0.01; // centre and radius tolerance of every list
constexpr double kClosedFormAccept = 1e-6;

constexpr double kDegPerRad = 57.29577951308232;

using tangentdetail::TangencyPrimitive;
using tangentdetail::ThroughPointProblem;

// This solver measures tangency with a circle inside a sign −1 circle primitive.
TangencyPrimitive tangencyOf(const TGeomPrimitive& p)
{
  return {p, tangentdetail::TangencyConvention::InscribedCircle};
}

// Tangency to three primitives, in the form solveProblem also accepts for ThroughPointProblem. The
// signs are part of the problem, so one solve stays within one sign triple.
struct ThreePrimProblem {
  TangencyPrimitive p1, p2, p3;
  int s1, s2, s3;

  Vector3 residuals(double x, double y, double r) const
  {
    return {p1.residual(s1, x, y, r), p2.residual(s2, x, y, r), p3.residual(s3, x, y, r)};
  }

  double norm(double x, double y, double r) const
  {
    // A radius of zero or less would still give finite residuals, so it is ruled out here with a
    // value worse than any ordinary error.
    if (r <= 0.0) return kImpossible;
    const Vector3 e = residuals(x, y, r);
    return e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  }
};

// Clears the solution before solving, so after a failure it holds defaults and nothing from an
// earlier start.
bool solveThreePrim(const ThreePrimProblem& pb, const TPointF& startCenter, double startRadius,
                    TGeomTangentCircleSolution3& solution)
{
  solution = {};
  double x, y, r;
  if (!tangentdetail::solveProblem(pb, kPivotTol, startCenter, startRadius, x, y, r)) return false;
  solution = {true, {TPointF(float(x), float(y)), r}, pb.s1, pb.s2, pb.s3};
  return true;
}

bool solveThroughPoint(const ThroughPointProblem& pb, const TPointF& startCenter, double startRadius,
                       TGeomTangentCircleSolution& solution)
{
  solution = {};
  double x, y, r;
  if (!tangentdetail::solveProblem(pb, kPivotTol, startCenter, startRadius, x, y, r)) return false;
  solution = {true, {TPointF(float(x), float(y)), r}, pb.s1, pb.s2};
  return true;
}

bool sameCircle3(const TGeomTangentCircleSolution3& a, const TGeomTangentCircleSolution3& b)
{
  return GeomPointDistance(a.Circle.Center, b.Circle.Center) <= kSameTol &&
         std::fabs(a.Circle.Radius - b.Circle.Radius) <= kSameTol;
}

// Compares centre and radius only. A circle reached with a second sign triple is therefore listed
// once, with the signs found first. A full list drops further circles.
void addSolution3(TGeomTangentCircleSolution3Array& list, int& count, const TGeomTangentCircleSolution3& sol)
{
  if (count >= int(list.size())) return;
  for (int i = 0; i < count; ++i)
    if (sameCircle3(sol, list[i])) return;
  list[count++] = sol;
}

void addSolution(TGeomTangentCircleSolutionArray& list, int& count, const TGeomTangentCircleSolution& sol)
{
  if (count >= int(list.size())) return;
  for (int i = 0; i < count; ++i)
    if (SameCircle(sol, list[i], kSameTol, kSameTol)) return;
  list[count++] = sol;
}

// Computes in double and rounds once at the end. A negative length goes against the direction,
// which CommonTangentsCC uses.
TPointF offsetPoint(const TPointF& base, double dirX, double dirY, double length)
{
  return {float(base.x + dirX * length), float(base.y + dirY * length)};
}

TPointF midpoint(const TPointF& a, const TPointF& b)
{
  return {float((double(a.x) + b.x) / 2.0), float((double(a.y) + b.y) / 2.0)};
}

double dot(const TPointF& a, double bx, double by)
{
  return a.x * bx + a.y * by;
}

} // namespace

// Returns the zero vector for a length below 1e-9, so a caller that needs a real direction must
// handle that case.
TPointF SafeNormalize(const TPointF& V)
{
  const double len = VecLength(V);
  if (len < 1e-9) return {};
  return {float(V.x / len), float(V.y / len)};
}

float VectorAngleDeg(const TPointF& V)
{
  return float(std::atan2(double(V.y), double(V.x)) * kDegPerRad);
}

// Brings an angle into [0, 360). The order of the two loops matters: a tiny negative angle plus
// 360 can round to exactly 360, and the second loop then turns it into 0. NaN passes through both
// loops unchanged.
double NormalizeDeg(double A)
{
  // Beyond this the step-wise reduction below would take too long or never end (infinity); no
  // angle the program computes comes near it.
  if (!(std::fabs(A) < 1e7)) A = std::fmod(A, 360.0);
  while (A < 0.0) A += 360.0;
  while (A >= 360.0) A -= 360.0;
  return A;
}

// Gives the shortest turn from B to A, in (−180, 180]. For A = 10 and B = 350 the raw difference
// is −340, which becomes 20. Exactly opposite angles give +180.
double SignedAngleDiffDeg(double A, double B)
{
  double d = NormalizeDeg(A) - NormalizeDeg(B);
  while (d <= -180.0) d += 360.0;
  while (d > 180.0) d -= 360.0;
  return d;
}

// Gives one representative point per primitive for seeding. For a line it is the point nearest the
// origin, so it depends on where the line lies in the coordinate system and not on its end points.
TPointF PrimitiveFootPoint(const TGeomPrimitive& P)
{
  switch (P.Kind) {
  case gpkCircle:
    return P.Circle.Center;
  case gpkLine:
    return LineEqOfLine(P.Line).FootPoint({0.0f, 0.0f});
  }
  return {};
}

// The radius comes before the centre here and in the two norms below, unlike the functions of the
// same name in the outer namespace. All three are doubles, so the compiler accepts a wrong order.
double TangencyResidual(const TGeomPrimitive& P, int Sign, double r, double cx, double cy)
{
  return tangencyOf(P).residual(Sign, cx, cy, r);
}

double ThreePrimResidualNorm(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TGeomPrimitive& APrim3,
                             int Sign1, int Sign2, int Sign3, double r, double cx, double cy)
{
  const ThreePrimProblem pb{tangencyOf(APrim1), tangencyOf(APrim2), tangencyOf(APrim3), Sign1, Sign2, Sign3};
  return pb.norm(cx, cy, r);
}

double TangentResidualNorm(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TPointF& M, int Sign1,
                           int Sign2, double r, double cx, double cy)
{
  const ThroughPointProblem pb{tangencyOf(APrim1), tangencyOf(APrim2), M.x, M.y, Sign1, Sign2};
  return pb.norm(cx, cy, r);
}

bool SolveLinear3x3(const Matrix3x3& M, const Vector3& b, double& x, double& y, double& z)
{
  return tangentdetail::solveLinear3x3(M, b, kPivotTol, x, y, z);
}

bool SolveApolloniusNewton(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TGeomPrimitive& APrim3,
                           TGeomTangentCircleSolution3& Solution, double StartRadius, const TPointF& StartCenter,
                           int Sign1, int Sign2, int Sign3)
{
  const ThreePrimProblem pb{tangencyOf(APrim1), tangencyOf(APrim2), tangencyOf(APrim3), Sign1, Sign2, Sign3};
  return solveThreePrim(pb, StartCenter, StartRadius, Solution);
}

bool SolveTangentCircleNewton(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TPointF& M,
                              TGeomTangentCircleSolution& Solution, double StartRadius, const TPointF& StartCenter,
                              int Sign1, int Sign2)
{
  const ThroughPointProblem pb{tangencyOf(APrim1), tangencyOf(APrim2), M.x, M.y, Sign1, Sign2};
  return solveThroughPoint(pb, StartCenter, StartRadius, Solution);
}

// Places the start points for FindTangentCircles3: the centroid of the three representative
// points, those points and their midpoints, then three rings around the centroid. Scale is the
// perimeter of the triangle they form and also sets the start radii in the caller.
void BuildApolloniusSeeds(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TGeomPrimitive& APrim3,
                          TPointF& Centroid, double& Scale, TPointFArray& Seeds)
{
  const TPointF a1 = PrimitiveFootPoint(APrim1);
  const TPointF a2 = PrimitiveFootPoint(APrim2);
  const TPointF a3 = PrimitiveFootPoint(APrim3);
  Centroid = {float((double(a1.x) + a2.x + a3.x) / 3.0), float((double(a1.y) + a2.y + a3.y) / 3.0)};
  Scale = GeomPointDistance(a1, a2) + GeomPointDistance(a2, a3) + GeomPointDistance(a3, a1);
  // Representative points that coincide or nearly do, such as concentric circles, would shrink the
  // rings to almost nothing, so a fixed size takes over.
  if (Scale < 10.0) Scale = 100.0;

  Seeds.clear();
  // 7 points plus 24 directions with 3 rings each make 79. With a Scale of 200 the rings have
  // radii 16, 36 and 64.
  Seeds.reserve(79);
  for (const TPointF& p : {Centroid, a1, a2, a3, midpoint(a1, a2), midpoint(a2, a3), midpoint(a3, a1)})
    Seeds.push_back(p);
  for (int k = 0; k < 24; ++k) {
    const double theta = k * 15.0 * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    for (double f : {0.08, 0.18, 0.32}) Seeds.push_back(offsetPoint(Centroid, c, s, Scale * f));
  }
}

// Handles three lines directly and searches for any other mix. For each of the eight sign triples
// it starts from 79 seeds and their 79 moved copies with three radii each, 3792 solves in all. The
// cost is fixed, because a full list does not end the loops.
bool FindTangentCircles3(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TGeomPrimitive& APrim3,
                         int& Count, TGeomTangentCircleSolution3Array& Solutions)
{
  Count = 0;
  Solutions.fill({});
  if (APrim1.Kind == gpkLine && APrim2.Kind == gpkLine && APrim3.Kind == gpkLine)
    return SolveThreeLinesCircles(APrim1.Line, APrim2.Line, APrim3.Line, Count, Solutions);

  TPointF centroid;
  double scale = 0.0;
  TPointFArray seeds;
  BuildApolloniusSeeds(APrim1, APrim2, APrim3, centroid, scale, seeds);

  // Pass 1 starts every seed a little farther out from the centroid.
  TPointFArray movedSeeds;
  movedSeeds.reserve(seeds.size());
  for (const TPointF& seed : seeds) {
    TPointF dir = SafeNormalize(seed - centroid);
    double dx = dir.x, dy = dir.y;
    // The centroid is itself a seed and has no outward direction, so it moves along +x.
    if (VecLength(dir) < 1e-9) {
      dx = 1.0;
      dy = 0.0;
    }
    movedSeeds.push_back(offsetPoint(seed, dx, dy, 0.04 * scale));
  }

  const TangencyPrimitive r1 = tangencyOf(APrim1), r2 = tangencyOf(APrim2), r3 = tangencyOf(APrim3);
  const double radii[3] = {0.08 * scale, 0.16 * scale, 0.32 * scale};
  for (int s1 : kSigns) {
    for (int s2 : kSigns) {
      for (int s3 : kSigns) {
        const ThreePrimProblem pb{r1, r2, r3, s1, s2, s3};
        for (const TPointFArray* starts : {&seeds, &movedSeeds}) {
          for (const TPointF& start : *starts) {
            for (double radius : radii) {
              TGeomTangentCircleSolution3 sol;
              if (solveThreePrim(pb, start, radius, sol)) addSolution3(Solutions, Count, sol);
            }
          }
        }
      }
    }
  }
  return Count > 0;
}

// For lines the tangency conditions are linear in x, y and r, so each sign triple is one 3x3
// system. Negating all three signs negates r, so of two opposite triples at most one gives a
// positive radius, and at most four circles result, as for a triangle.
bool SolveThreeLinesCircles(const TGeomLine& L1, const TGeomLine& L2, const TGeomLine& L3, int& Count,
                            TGeomTangentCircleSolution3Array& Solutions)
{
  Count = 0;
  Solutions.fill({});
  const TGeomLineEq E[3] = {LineEqOfLine(L1), LineEqOfLine(L2), LineEqOfLine(L3)};
  for (int s1 : kSigns) {
    for (int s2 : kSigns) {
      for (int s3 : kSigns) {
        const int s[3] = {s1, s2, s3};
        Matrix3x3 M;
        Vector3 b;
        for (int i = 0; i < 3; ++i) {
          // Row i says A·x + B·y + C = s·r, with the unknowns on the left.
          M[i] = {E[i].A, E[i].B, -double(s[i])};
          b[i] = -E[i].C;
        }
        double x = 0.0, y = 0.0, r = 0.0;
        // Three parallel lines make the system singular, and three lines through one point give r
        // = 0. The negated comparison also turns away NaN.
        if (!SolveLinear3x3(M, b, x, y, r) || !(r > 1e-9)) continue;
        addSolution3(Solutions, Count, {true, {TPointF(float(x), float(y)), r}, s1, s2, s3});
      }
    }
  }
  return Count > 0;
}

bool TangentCirclesThroughPoint(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TPointF& M,
                                int& Count, TGeomTangentCircleSolutionArray& Solutions)
{
  Count = 0;
  Solutions.fill({});
  if (APrim1.Kind == gpkCircle && APrim2.Kind == gpkCircle)
    return TangentCirclesThroughPointCC(APrim1.Circle, APrim2.Circle, M, Count, Solutions);
  if (APrim1.Kind == gpkCircle && APrim2.Kind == gpkLine)
    return TangentCirclesThroughPointCL(APrim1.Circle, APrim2.Line, M, Count, Solutions);
  if (APrim1.Kind == gpkLine && APrim2.Kind == gpkCircle) {
    // The circle-line solver takes the circle first, so the result is computed in that order and
    // the signs are swapped back to follow APrim1 and APrim2.
    TGeomTangentCircleSolutionArray swapped;
    int n = 0;
    TangentCirclesThroughPointCL(APrim2.Circle, APrim1.Line, M, n, swapped);
    for (int i = 0; i < n && Count < int(Solutions.size()); ++i) {
      TGeomTangentCircleSolution e = swapped[i];
      std::swap(e.Sign1, e.Sign2);
      Solutions[Count++] = e;
    }
    return Count > 0;
  }
  if (APrim1.Kind == gpkLine && APrim2.Kind == gpkLine)
    return TangentCirclesThroughPointLL(APrim1.Line, APrim2.Line, M, Count, Solutions);
  return false;
}

// Searches with the solver instead of a direct formula, and only for equal signs: outside both
// circles or inside both. Concentric circles return false at once.
bool TangentCirclesThroughPointCC(const TGeomCircle& C1, const TGeomCircle& C2, const TPointF& M, int& Count,
                                  TGeomTangentCircleSolutionArray& Solutions)
{
  Count = 0;
  Solutions.fill({});
  const double D = GeomPointDistance(C1.Center, C2.Center);
  if (D < 1e-9) return false;
  const TPointF mid = midpoint(C1.Center, C2.Center);
  // S is the overall size of the figure and sets both the seed rings and the start radii. A very
  // small figure gets a fixed size instead.
  double S = D + C1.Radius + C2.Radius + GeomPointDistance(mid, M);
  if (S < 20.0) S = 100.0;

  // 7 seeds plus 10 per direction reach this limit before all 32 directions are done, and addSeed
  // drops what no longer fits.
  constexpr int kMaxSeeds = 256;
  std::array<TPointF, kMaxSeeds> seeds;
  int seedCount = 0;
  const auto addSeed = [&](const TPointF& p) {
    if (seedCount < kMaxSeeds) seeds[seedCount++] = p;
  };
  addSeed(M);
  addSeed(mid);
  addSeed(C1.Center);
  addSeed(C2.Center);
  addSeed(midpoint(M, C1.Center));
  addSeed(midpoint(M, C2.Center));
  addSeed(midpoint(M, mid));
  for (int k = 0; k < 32 && seedCount < kMaxSeeds; ++k) {
    const double theta = k * 11.25 * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    for (double f : {0.08, 0.18, 0.35, 0.6, 1.0}) {
      addSeed(offsetPoint(M, c, s, S * f));
      addSeed(offsetPoint(mid, c, s, S * f * 0.7));
    }
  }

  const TGeomPrimitive P1 = TGeomPrimitive::FromCircle(C1), P2 = TGeomPrimitive::FromCircle(C2);
  const TangencyPrimitive r1 = tangencyOf(P1), r2 = tangencyOf(P2);
  // Tries each seed first with its distance to M as the radius, so that the start circle passes
  // through M, and then with several fractions of S.
  const auto search = [&](int sign, double nearRadius, std::initializer_list<double> factors) {
    const ThroughPointProblem pb{r1, r2, M.x, M.y, sign, sign};
    for (int i = 0; i < seedCount; ++i) {
      const double d = GeomPointDistance(M, seeds[i]);
      TGeomTangentCircleSolution sol;
      // A seed on or close to M would start with a radius near zero, so nearRadius replaces the
      // distance.
      if (solveThroughPoint(pb, seeds[i], d < 0.5 ? nearRadius : d, sol)) addSolution(Solutions, Count, sol);
      for (double f : factors)
        if (solveThroughPoint(pb, seeds[i], f * S, sol)) addSolution(Solutions, Count, sol);
    }
  };
  search(+1, 0.1 * S, {0.06, 0.18, 0.4});
  // Circles inside both are usually smaller than ones outside, so this search starts from smaller
  // radii.
  search(-1, 0.03 * S, {0.02, 0.05, 0.1, 0.18});
  return Count > 0;
}

// Writes the centre as M + t·u with u a unit vector, so that t is also the radius and the circle
// passes through M. With n the line's normal and w = M − Q, where Q is the circle's centre, the
// conditions become t·(n·u − sl) = −dM and t·(w·u − sc·R) = h. Eliminating t leaves V·u = k, a
// line cutting the unit circle in at most two directions.
bool TangentCirclesThroughPointCL(const TGeomCircle& C, const TGeomLine& L, const TPointF& M, int& Count,
                                  TGeomTangentCircleSolutionArray& Solutions)
{
  Count = 0;
  Solutions.fill({});
  const TGeomPrimitive PC = TGeomPrimitive::FromCircle(C), PL = TGeomPrimitive::FromLine(L);
  const TGeomLineEq E = LineEqOfLine(L);
  const double R = C.Radius;
  const double wx = double(M.x) - C.Center.x, wy = double(M.y) - C.Center.y;
  const double dM = E.SignedDistance(M);
  const double h = (R * R - (wx * wx + wy * wy)) / 2.0;
  for (int sc : kSigns) {
    for (int sl : kSigns) {
      const TPointF V(float(h * E.A + dM * wx), float(h * E.B + dM * wy));
      const double k = sl * h + sc * R * dM;
      TPointF u[2];
      int n = 0;
      if (!LineCircleIntersections(V, k, u[0], u[1], n)) continue;
      for (int i = 0; i < n; ++i) {
        // When den is near zero no finite radius fits this direction. Otherwise the line condition
        // gives t = −dM / den.
        const double den = dot(u[i], E.A, E.B) - sl;
        if (std::fabs(den) > 1e-9) AddCandidateIfNew(PC, PL, M, Solutions, Count, sc, sl, -dM / den, u[i]);
      }
    }
  }
  return Count > 0;
}

// Uses the same substitution as TangentCirclesThroughPointCL with two line conditions, t·(n1·u −
// s1) = −d1 and t·(n2·u − s2) = −d2. For the lines y = 0 and x = 0 with normals (0,1) and (1,0)
// and M = (1,2), d1 = 2, d2 = 1 and V = (−2,1). Signs +1, +1 give k = −1 and the directions (0,−1)
// and (0.8,0.6), hence the radii 1 and 5 with centres (1,1) and (5,5).
bool TangentCirclesThroughPointLL(const TGeomLine& L1, const TGeomLine& L2, const TPointF& M, int& Count,
                                  TGeomTangentCircleSolutionArray& Solutions)
{
  Count = 0;
  Solutions.fill({});
  const TGeomPrimitive P1 = TGeomPrimitive::FromLine(L1), P2 = TGeomPrimitive::FromLine(L2);
  const TGeomLineEq E1 = LineEqOfLine(L1), E2 = LineEqOfLine(L2);
  const double d1 = E1.SignedDistance(M), d2 = E2.SignedDistance(M);
  const TPointF V(float(d2 * E1.A - d1 * E2.A), float(d2 * E1.B - d1 * E2.B));
  for (int s1 : kSigns) {
    for (int s2 : kSigns) {
      const double k = s1 * d2 - s2 * d1;
      TPointF u[2];
      int n = 0;
      if (!LineCircleIntersections(V, k, u[0], u[1], n)) continue;
      for (int i = 0; i < n; ++i) {
        const double den = dot(u[i], E1.A, E1.B) - s1;
        if (std::fabs(den) > 1e-9) AddCandidateIfNew(P1, P2, M, Solutions, Count, s1, s2, -d1 / den, u[i]);
      }
    }
  }
  return Count > 0;
}

// Finds the unit vectors U with V·U = k. The value k/|V| is the cosine of the angle between U and
// V, so U is that much along V plus or minus the sine across it. It returns false when V is about
// zero, where the equation fixes no direction.
bool LineCircleIntersections(const TPointF& V, double k, TPointF& U1, TPointF& U2, int& Count)
{
  Count = 0;
  const double a = VecLength(V);
  if (a < 1e-9) return false;
  double c = k / a;
  // Rounding can push a touching case slightly past 1, so a small excess is accepted and then
  // clamped to keep the square root valid.
  if (std::fabs(c) > 1.000000001) return false;
  c = std::clamp(c, -1.0, 1.0);
  const double vx = V.x / a, vy = V.y / a;
  const double px = -vy, py = vx;
  const double q = std::sqrt(std::max(0.0, 1.0 - c * c));
  U1 = {float(c * vx + q * px), float(c * vy + q * py)};
  U2 = {float(c * vx - q * px), float(c * vy - q * py)};
  Count = q < 1e-9 ? 1 : 2;
  return true;
}

// Filters the direct solutions. Deriving the circle condition squares both sides, which also
// admits circles with R + sc·t negative, and the residual check removes those. A negative t lies
// on the wrong side of M and is dropped first.
void AddCandidateIfNew(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, const TPointF& M,
                       TGeomTangentCircleSolutionArray& List, int& Count, int Sign1, int Sign2, double t,
                       const TPointF& u)
{
  if (t <= 1e-9) return;
  const TGeomTangentCircleSolution candidate{true, {offsetPoint(M, u.x, u.y, t), t}, Sign1, Sign2};
  // A NaN gets past the first test, because comparing it gives false, and is stopped by this
  // negated one.
  if (!(candidate.Circle.Radius > 1e-9)) return;
  const double norm = TangentResidualNorm(APrim1, APrim2, M, Sign1, Sign2, candidate.Circle.Radius,
                                          candidate.Circle.Center.x, candidate.Circle.Center.y);
  // The norm is a sum of squares, so a limit of 1e-6 keeps each single error below 0.001.
  if (!(norm < kClosedFormAccept)) return;
  addSolution(List, Count, candidate);
}

bool CommonTangents(const TGeomPrimitive& APrim1, const TGeomPrimitive& APrim2, TGeomCommonTangentSolutionArray& List,
                    int& Count)
{
  Count = 0;
  List.fill({});
  if (APrim1.Kind != gpkCircle || APrim2.Kind != gpkCircle) return false;
  return CommonTangentsCC(APrim1.Circle, APrim2.Circle, List, Count);
}

// Looks for unit normals n whose component along the line of centres is R1 − s·R2, split into g
// along it and h across it. With D = 5, R1 = 2, R2 = 1 and s = −1, g is 0.6 and h is 0.8. Each
// tangent appears once, so there are at most four, and those passing between the circles (s = −1)
// come first.
bool CommonTangentsCC(const TGeomCircle& C1, const TGeomCircle& C2, TGeomCommonTangentSolutionArray& List, int& Count)
{
  Count = 0;
  List.fill({});
  const double ex = double(C2.Center.x) - C1.Center.x, ey = double(C2.Center.y) - C1.Center.y;
  const double D = std::sqrt(ex * ex + ey * ey);
  if (D < 1e-9) return false;
  const double ux = ex / D, uy = ey / D;
  const double R1 = C1.Radius, R2 = C2.Radius;
  const auto add = [&](double nx, double ny, int s) {
    if (Count >= int(List.size())) return;
    TGeomCommonTangentSolution& e = List[Count++];
    e.Valid = true;
    // The line runs from the touch point on circle 1 to the one on circle 2, and
    // ResolveCommonTangent reads its ends that way. With s = −1 the second point lies on the
    // opposite side of its centre.
    e.Line = {offsetPoint(C1.Center, nx, ny, R1), offsetPoint(C2.Center, nx, ny, R2 * s)};
    e.Sign1 = 1;
    e.Sign2 = s;
  };
  for (int s : kSigns) {
    const double g = (R1 - s * R2) / D;
    const double h2 = 1.0 - g * g;
    // A |g| above 1 means this kind of tangent does not exist: s = −1 when the circles overlap, s
    // = +1 when one lies inside the other.
    if (h2 < -1e-12) continue;
    const double h = std::sqrt(std::max(h2, 0.0));
    add(ux * g - uy * h, uy * g + ux * h, s);
    // With h at zero both normals coincide, so one tangent is listed. The circles then touch each
    // other and both ends of the line fall on the point of contact.
    if (h > 1e-9) add(ux * g + uy * h, uy * g - ux * h, s);
  }
  return Count > 0;
}

// Goes one radius from the candidate's centre towards the base circle's centre, or away from it
// for sign −1, where the candidate lies inside. A candidate of radius 3 at (7,0) inside a circle
// of radius 10 at the origin touches it at (10,0). If the centres coincide, the candidate's own
// centre is returned.
TPointF TangentPointOnPrimitive(const TGeomCircle& Candidate, const TGeomPrimitive& P, int Sign)
{
  const TPointF& c = Candidate.Center;
  switch (P.Kind) {
  case gpkCircle: {
    TPointF dir = SafeNormalize(P.Circle.Center - c);
    if (Sign < 0) dir = -dir;
    return offsetPoint(c, dir.x, dir.y, Candidate.Radius);
  }
  case gpkLine:
    return LineEqOfLine(P.Line).FootPoint(c);
  }
  return c;
}

// Two arcs join P1 to P2, one in each direction, and the one whose middle is nearer in angle to
// Ref is taken. With P1 at 0 degrees, P2 at 90 and Ref at 200, the middles are 45 and 225, so the
// sweep is −270. The sweep is signed and StartAngle lies in [0, 360).
TGeomResolvedArc ResolveArcFromPoints(const TGeomCircle& Circle, const TPointF& P1, const TPointF& P2,
                                      const TPointF& Ref)
{
  TGeomResolvedArc arc;
  arc.Valid = true;
  arc.Center = Circle.Center;
  arc.Radius = float(Circle.Radius);
  arc.StartPos = P1;
  arc.EndPos = P2;
  const double a1 = VectorAngleDeg(P1 - Circle.Center);
  const double a2 = VectorAngleDeg(P2 - Circle.Center);
  const double am = VectorAngleDeg(Ref - Circle.Center);
  const double d = SignedAngleDiffDeg(a2, a1);
  // The other way round is the full turn less d, with the opposite sign. Coincident points give d
  // = 0, and the alternative is then a full circle of 360.
  const double alt = d > 0.0 ? d - 360.0 : d + 360.0;
  const double mid1 = NormalizeDeg(a1 + d / 2.0);
  const double mid2 = NormalizeDeg(a1 + alt / 2.0);
  arc.StartAngle = NormalizeDeg(a1);
  // On a tie the shorter arc d is kept.
  arc.SweepAngle = std::fabs(SignedAngleDiffDeg(am, mid1)) <= std::fabs(SignedAngleDiffDeg(am, mid2)) ? d : alt;
  return arc;
}

// Adds the touch points and the arc between them on the side of Ref. An invalid solution returns
// defaults, so callers need to check only Valid.
TGeomResolvedTangentCircle ResolveTangentCircle(const TGeomTangentCircleSolution& Sol, const TGeomPrimitive& APrim1,
                                                const TGeomPrimitive& APrim2, const TPointF& Ref)
{
  TGeomResolvedTangentCircle res;
  res.Valid = Sol.Valid;
  if (!Sol.Valid) return res;
  res.Circle = Sol.Circle;
  res.Sign1 = Sol.Sign1;
  res.Sign2 = Sol.Sign2;
  res.Sign3 = 0;
  res.TangentPoint1 = TangentPointOnPrimitive(Sol.Circle, APrim1, Sol.Sign1);
  res.TangentPoint2 = TangentPointOnPrimitive(Sol.Circle, APrim2, Sol.Sign2);
  res.HasThirdTangent = false;
  res.HasArc12 = true;
  res.Arc12 = ResolveArcFromPoints(Sol.Circle, res.TangentPoint1, res.TangentPoint2, Ref);
  return res;
}

// Fills three touch points but no arc, since three points leave no single pair to join, and
// HasArc12 tells the reader so.
TGeomResolvedTangentCircle ResolveTangentCircle3(const TGeomTangentCircleSolution3& Sol, const TGeomPrimitive& APrim1,
                                                 const TGeomPrimitive& APrim2, const TGeomPrimitive& APrim3)
{
  TGeomResolvedTangentCircle res;
  res.Valid = Sol.Valid;
  if (!Sol.Valid) return res;
  res.Circle = Sol.Circle;
  res.Sign1 = Sol.Sign1;
  res.Sign2 = Sol.Sign2;
  res.Sign3 = Sol.Sign3;
  res.TangentPoint1 = TangentPointOnPrimitive(Sol.Circle, APrim1, Sol.Sign1);
  res.TangentPoint2 = TangentPointOnPrimitive(Sol.Circle, APrim2, Sol.Sign2);
  res.TangentPoint3 = TangentPointOnPrimitive(Sol.Circle, APrim3, Sol.Sign3);
  res.HasThirdTangent = true;
  res.HasArc12 = false;
  return res;
}

// The ends of the solution's line are already the touch points, as CommonTangentsCC builds them,
// so nothing is calculated again.
TGeomResolvedCommonTangent ResolveCommonTangent(const TGeomCommonTangentSolution& Sol)
{
  TGeomResolvedCommonTangent res;
  res.Valid = Sol.Valid;
  if (!Sol.Valid) return res;
  res.Line = Sol.Line;
  res.TouchPoint1 = Sol.Line.StartPoint;
  res.TouchPoint2 = Sol.Line.EndPoint;
  return res;
}

} // namespace skivora::tangent3
