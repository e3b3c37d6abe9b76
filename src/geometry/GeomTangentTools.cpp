/*
 * Solves tangent problems between two primitives by two routes. Circles through a point go to the
 * shared solver in tangentdetail, once for each sign pair and start, and the results are listed
 * without duplicates or ranked by a score. Fixed-radius circles and common tangent lines are
 * computed directly from intersections of lines and circles. The tracker passes its last result
 * back in as Prev, which gives the next search a warm start and the score or branch choice
 * something to stay close to. The tracker holds the only state kept between calls.
 */
#include "geometry/GeomTangentTools.h"

#include "geometry/GeomTangentNewton.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skivora {

namespace {

constexpr int kSigns[2] = {-1, 1};
constexpr double kPivotTol = 1e-9;
constexpr double kStartDistance = 40.0;   // start centres lie this far from the point
constexpr double kMultiStartSame = 0.5;   // centre and radius tolerance of the multi-start list
constexpr double kFixedRadiusSame = 0.01; // centre and radius tolerance of the fixed-radius lists
constexpr double kStickyBranchSlack = 6.0;

using tangentdetail::ThroughPointProblem;

// The two-primitive tools measure tangency with a circle enclosing a sign −1 circle primitive.
tangentdetail::TangencyPrimitive tangencyOf(const TGeomPrimitive& p)
{
  return {p, tangentdetail::TangencyConvention::EnclosingCircle};
}

// Runs one solve with the sign pair fixed in pb and rounds the centre to single precision, while
// the radius stays double. On failure only Valid is cleared and the other fields keep their old
// contents, so callers must look at the result first.
bool solveThroughPoint(const ThroughPointProblem& pb, const TPointF& startCenter, double startRadius,
                       TGeomTangentCircleSolution& solution)
{
  solution.Valid = false;
  double x, y, r;
  if (!tangentdetail::solveProblem(pb, kPivotTol, startCenter, startRadius, x, y, r)) return false;
  solution.Valid = true;
  solution.Circle = {TPointF(float(x), float(y)), r};
  solution.Sign1 = pb.s1;
  solution.Sign2 = pb.s2;
  return true;
}

// A start centre at the given distance from P in direction theta, rounded to single precision.
TPointF startAround(const TPointF& P, double theta)
{
  return {float(P.x + kStartDistance * std::cos(theta)), float(P.y + kStartDistance * std::sin(theta))};
}

double pointDistance(const TPointF& a, const TPointF& b)
{
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// Appends unless the same circle (0.01) is listed already or the list is full.
void addFixedRadius(TGeomTangentCircleSolutionArray& list, int& count, const TPointF& centre, double R, int s1, int s2)
{
  TGeomTangentCircleSolution sol{true, {centre, R}, s1, s2};
  // A full list drops the circle without any signal, so callers cannot tell a full list from a
  // duplicate.
  if (count >= int(list.size())) return;
  for (int i = 0; i < count; ++i)
    if (SameCircle(sol, list[i], kFixedRadiusSame, kFixedRadiusSame)) return;
  list[count++] = sol;
}

} // namespace

TPointF FootOnLineEq(const TGeomLineEq& L, const TPointF& P)
{
  return L.FootPoint(P);
}

bool SolveLinear3x3(const Matrix3x3& M, const Vector3& b, double& x, double& y, double& z)
{
  return tangentdetail::solveLinear3x3(M, b, kPivotTol, x, y, z);
}

// External needs +1 on both sides, while internal needs just one −1, so the mixed pairs (−1,+1)
// and (+1,−1) pass as internal. A filter value outside the three cases lets everything through.
bool PassesCircleFilter(int Sign1, int Sign2, TGeomTangentCircleFilter Filter)
{
  switch (Filter) {
  case tcfAll:
    return true;
  case tcfExternalOnly:
    return Sign1 == 1 && Sign2 == 1;
  case tcfInternalOnly:
    return Sign1 == -1 || Sign2 == -1;
  }
  return true;
}

double TangencyResidual(const TGeomPrimitive& Prim, int Sign, double cx, double cy, double r)
{
  return tangencyOf(Prim).residual(Sign, cx, cy, r);
}

// Evaluates the same problem object that SolveTangentCircleNewton hands to the solver, so the
// value is measured by the solver's own yardstick.
double TangentResidualNorm(const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2, const TPointF& P, double cx,
                           double cy, double r, int Sign1, int Sign2)
{
  const ThroughPointProblem pb{tangencyOf(Prim1), tangencyOf(Prim2), P.x, P.y, Sign1, Sign2};
  return pb.norm(cx, cy, r);
}

bool SolveTangentCircleNewton(const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2, const TPointF& P, int Sign1,
                              int Sign2, const TPointF& StartCenter, double StartRadius,
                              TGeomTangentCircleSolution& Solution)
{
  const ThroughPointProblem pb{tangencyOf(Prim1), tangencyOf(Prim2), P.x, P.y, Sign1, Sign2};
  return solveThroughPoint(pb, StartCenter, StartRadius, Solution);
}

// Tries 16 directions, 22.5 degrees apart, for each of the four sign pairs. Different starts often
// converge to the same circle, so each result is compared with the whole list before it is added.
bool FindTangentCirclesMultiStart(const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2, const TPointF& P,
                                  TGeomTangentCircleSolutionArray& List, int& Count)
{
  Count = 0;
  const tangentdetail::TangencyPrimitive r1 = tangencyOf(Prim1), r2 = tangencyOf(Prim2);
  for (int s1 : kSigns) {
    for (int s2 : kSigns) {
      const ThroughPointProblem pb{r1, r2, P.x, P.y, s1, s2};
      for (int k = 0; k < 16; ++k) {
        const TPointF start = startAround(P, k * std::numbers::pi / 8.0);
        TGeomTangentCircleSolution sol;
        // The start radius is measured from the rounded start centre back to P, so the start
        // circle already passes through P and only the two tangencies are left to satisfy.
        if (!solveThroughPoint(pb, start, pointDistance(start, P), sol)) continue;
        if (Count >= int(List.size())) continue;
        bool known = false;
        for (int i = 0; i < Count && !known; ++i) known = SameCircle(sol, List[i], kMultiStartSame, kMultiStartSame);
        if (!known) List[Count++] = sol;
      }
    }
  }
  return Count > 0;
}

// Weighs size and distance lightly and continuity heavily. A circle of radius 100 centred 100 from
// M scores 5 + 3 = 8. If its centre is 10 from the previous one and its radius differs by 5,
// another 15 + 6 is added. Each changed sign costs 40, as much as a centre shift of about 27. Prev
// is read only when HasPrev is set.
double ScoreTangentCandidate(const TGeomTangentCircleSolution& S, const TPointF& M, bool HasPrev,
                             const TGeomTangentCircleSolution& Prev)
{
  double score = 0.05 * S.Circle.Radius + 0.03 * pointDistance(S.Circle.Center, M);
  if (HasPrev) {
    score += 1.5 * pointDistance(S.Circle.Center, Prev.Circle.Center) +
             1.2 * std::fabs(S.Circle.Radius - Prev.Circle.Radius);
    if (S.Sign1 != Prev.Sign1) score += 40.0;
    if (S.Sign2 != Prev.Sign2) score += 40.0;
  }
  return score;
}

// Scores every solution that 8 starts per sign pair reach, plus the warm start, and keeps the
// lowest. Nothing is listed or compared for duplicates, because a repeated circle only repeats its
// score. When nothing is found Best.Valid is false and the rest of Best is left as it was.
bool SolveBestTangentCircle(const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2, const TPointF& M, bool HasPrev,
                            const TGeomTangentCircleSolution& Prev, TGeomTangentCircleSolution& Best)
{
  Best.Valid = false;
  bool haveBest = false;
  double bestScore = 0.0;
  const auto consider = [&](const TGeomTangentCircleSolution& sol) {
    const double score = ScoreTangentCandidate(sol, M, HasPrev, Prev);
    // The strict comparison lets the earlier candidate win a tie, which puts the warm start ahead
    // of the ring starts of its own sign pair.
    if (!haveBest || score < bestScore) {
      haveBest = true;
      bestScore = score;
      Best = sol;
    }
  };

  const tangentdetail::TangencyPrimitive r1 = tangencyOf(Prim1), r2 = tangencyOf(Prim2);
  for (int s1 : kSigns) {
    for (int s2 : kSigns) {
      const ThroughPointProblem pb{r1, r2, M.x, M.y, s1, s2};
      TGeomTangentCircleSolution sol;
      // A solve never changes its signs, so the previous circle is a useful start only for the
      // sign pair it was found with. It is tried even though M may have moved off it, and the
      // solver brings it back through M.
      if (HasPrev && Prev.Sign1 == s1 && Prev.Sign2 == s2 &&
          solveThroughPoint(pb, Prev.Circle.Center, Prev.Circle.Radius, sol))
        consider(PolishTangentCircle(sol, Prim1, Prim2, M));
      for (int k = 0; k < 8; ++k) {
        const TPointF start = startAround(M, k * std::numbers::pi / 4.0);
        if (solveThroughPoint(pb, start, pointDistance(start, M), sol)) consider(sol);
      }
    }
  }
  return haveBest;
}

bool FindTangentCirclesForCircles(const TGeomCircle& C1, const TGeomCircle& C2, const TPointF& M, bool HasPrev,
                                  const TGeomTangentCircleSolution& Prev, TGeomTangentCircleSolution& Best)
{
  return SolveBestTangentCircle(TGeomPrimitive::FromCircle(C1), TGeomPrimitive::FromCircle(C2), M, HasPrev, Prev, Best);
}

double CandidateResidual(const TGeomTangentCircleSolution& S, const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2,
                         const TPointF& P)
{
  // An unusable candidate gets the sentinel, so it loses any comparison with a real error without
  // a separate check by the caller.
  if (!S.Valid || S.Circle.Radius <= 0.0) return kTangentImpossible;
  const double cx = S.Circle.Center.x, cy = S.Circle.Center.y, r = S.Circle.Radius;
  const double e1 = std::fabs(TangencyResidual(Prim1, S.Sign1, cx, cy, r));
  const double e2 = std::fabs(TangencyResidual(Prim2, S.Sign2, cx, cy, r));
  const double e3 = std::fabs(pointDistance(P, S.Circle.Center) - r);
  return std::max(e1, std::max(e2, e3));
}

namespace {

// Moves c so that the circle (c, r) meets the primitive's tangency with sign s.
void projectOntoTangency(const TGeomPrimitive& prim, int s, double r, TPointF& c)
{
  if (prim.Kind == gpkLine) {
    const TGeomLineEq E = LineEqOfLine(prim.Line);
    // k is how far the centre is from its wanted signed distance s·r. Stepping back by k along the
    // unit normal (A, B) removes exactly that error.
    const double k = E.SignedDistance(c) - s * r;
    c = {float(c.x - k * E.A), float(c.y - k * E.B)};
    return;
  }
  if (prim.Kind != gpkCircle) return;
  const TPointF& Q = prim.Circle.Center;
  const double R = prim.Circle.Radius;
  const double vx = double(c.x) - Q.x, vy = double(c.y) - Q.y;
  const double len = std::hypot(vx, vy);
  // A centre lying on Q gives no direction to move in, so it stays where it is.
  if (len <= 1e-12) return;
  // Sign −1 aims at the enclosing circle, |c − Q| = r − R, the case the residual judges.
  double target = R + r;
  if (s < 0) {
    target = r - R;
    // A circle no larger than the base circle cannot enclose it, so c is left alone and
    // CandidateResidual judges the result.
    if (target <= 0.0) return;
  }
  // Scales the vector from Q so that its length becomes target. With R = 10, r = 5, sign +1 and c
  // 20 away from Q, target is 15 and k is 0.25, which leaves 15 of the 20.
  const double k = (len - target) / len;
  c = {float(c.x - k * vx), float(c.y - k * vy)};
}

} // namespace

// Alternates between fitting the radius to P and moving the centre onto each tangency in turn. One
// projection disturbs the other, so a pass may make things worse. The passes go on from the latest
// centre, but only an improvement is recorded, and the result is never worse than S by
// CandidateResidual.
TGeomTangentCircleSolution PolishTangentCircle(const TGeomTangentCircleSolution& S, const TGeomPrimitive& Prim1,
                                               const TGeomPrimitive& Prim2, const TPointF& P)
{
  if (!S.Valid) return S;
  TGeomTangentCircleSolution best = S;
  double q = CandidateResidual(S, Prim1, Prim2, P);
  TPointF c = S.Circle.Center;
  double r = S.Circle.Radius;
  for (int pass = 0; pass < 4; ++pass) {
    r = pointDistance(P, c);
    projectOntoTangency(Prim1, S.Sign1, r, c);
    projectOntoTangency(Prim2, S.Sign2, r, c);
    // Measuring the radius again after the moves makes the distance to P exact, so the candidate's
    // error comes from the two tangencies alone.
    r = pointDistance(P, c);
    const TGeomTangentCircleSolution candidate{true, {c, r}, S.Sign1, S.Sign2};
    const double cq = CandidateResidual(candidate, Prim1, Prim2, P);
    if (cq < q) {
      q = cq;
      best = candidate;
    }
  }
  return best;
}

// Finds the unit normal (A, B) whose component along P1→P2 is D2 − D1, then chooses C so that P1
// gets distance D1. For P1 = (0,0), P2 = (5,0), D1 = 1, D2 = 4 and Branch true, delta is 3 and h
// is 4, giving A = 0.6, B = −0.8, C = 1, and P2 is at 0.6·5 + 1 = 4.
bool TangentLineOfCircles(const TPointF& P1, const TPointF& P2, bool Branch, double D1, double D2, TGeomLineEq& L)
{
  const double dx = double(P2.x) - P1.x, dy = double(P2.y) - P1.y;
  const double q = dx * dx + dy * dy;
  // Coincident points give no direction, and q is divided by below.
  if (q < 1e-9) return false;
  const double delta = D2 - D1;
  double h2 = q - delta * delta;
  // No line exists when the distances differ by more than the points are apart. A tiny negative
  // value is rounding at the limit case and counts as zero, where both branches give the same
  // line.
  if (h2 < -1e-9) return false;
  if (h2 < 0.0) h2 = 0.0;
  double h = std::sqrt(h2);
  if (!Branch) h = -h;
  const double A = (dx * delta + dy * h) / q;
  const double B = (dy * delta - dx * h) / q;
  const double C = D1 - A * P1.x - B * P1.y;
  L = TGeomLineEq::Create(A, B, C);
  return true;
}

// Gives both orientations of a line the same coefficients: A positive, or B positive when A is
// about zero. (−0.6, 0.8, 5) becomes (0.6, −0.8, −5). The points of the line stay the same, but
// signed distances change sign.
TGeomLineEq NormalizeLineEqSign(const TGeomLineEq& L)
{
  if (L.A < -1e-9 || (std::fabs(L.A) <= 1e-9 && L.B < 0.0)) return {-L.A, -L.B, -L.C};
  return L;
}

// Tries each sign pair with both branches. Flipping both signs and the branch negates the whole
// equation, so combinations k and 7 − k give the same tangent once it is normalized.
bool CircleCircleCommonTangents(const TGeomCircle& C1, const TGeomCircle& C2, TGeomCommonTangentSolutionArray& List,
                                int& Count)
{
  Count = 0;
  int k = 0;
  for (int s1 : kSigns) {
    for (int s2 : kSigns) {
      for (bool branch : {false, true}) {
        TGeomLineEq line;
        if (TangentLineOfCircles(C1.Center, C2.Center, branch, s1 * C1.Radius, s2 * C2.Radius, line) &&
            Count < int(List.size())) {
          TGeomCommonTangentSolution& e = List[Count++];
          e.Valid = true;
          e.Line = NormalizeLineEqSign(line);
          e.TangentPoint1 = e.Line.FootPoint(C1.Center);
          e.TangentPoint2 = e.Line.FootPoint(C2.Center);
          // The signs belong to the line as it was solved, before NormalizeLineEqSign may have
          // reversed it.
          e.Sign1 = s1;
          e.Sign2 = s2;
          e.BranchIndex = k;
        }
        // Counts combinations that gave no line too, so a BranchIndex keeps its meaning when other
        // tangents appear or vanish. FindNearestCommonTangent relies on this to recognise the
        // previous branch.
        ++k;
      }
    }
  }
  return Count > 0;
}

bool FindNearestCommonTangent(const TGeomCircle& C1, const TGeomCircle& C2, const TPointF& P, bool HasPrev,
                              const TGeomCommonTangentSolution& Prev, TGeomCommonTangentSolution& Solution)
{
  Solution.Valid = false;
  TGeomCommonTangentSolutionArray list;
  int count = 0;
  if (!CircleCircleCommonTangents(C1, C2, list, count)) return false;
  int nearest = 0;
  double nearestDistance = list[0].Line.DistanceToPoint(P);
  for (int i = 1; i < count; ++i) {
    const double d = list[i].Line.DistanceToPoint(P);
    // Of the two entries for one tangent, the one with the lower index stays when the distances
    // are equal.
    if (d < nearestDistance) {
      nearest = i;
      nearestDistance = d;
    }
  }
  int chosen = nearest;
  if (HasPrev) {
    for (int i = 0; i < count; ++i) {
      if (list[i].BranchIndex != Prev.BranchIndex) continue;
      // If the nearest tangent is 3.0 from P, the previous branch is kept up to 9.0. If that
      // branch has no line now, the nearest one stands.
      if (list[i].Line.DistanceToPoint(P) <= nearestDistance + kStickyBranchSlack) chosen = i;
      break;
    }
  }
  Solution = list[chosen];
  Solution.Valid = true;
  return true;
}

// Walks the distance a from Q1 towards Q2 and then h sideways. Two circles of radius 5 with
// centres (0,0) and (6,0) give a = 3 and h = 4, so P1 = (3,4) and P2 = (3,−4). When Count is 0 the
// points are not written.
void IntersectCircles(const TPointF& Q1, const TPointF& Q2, double R1, double R2, TPointF& P1, TPointF& P2, int& Count)
{
  Count = 0;
  const double ux0 = double(Q2.x) - Q1.x, uy0 = double(Q2.y) - Q1.y;
  const double d = std::hypot(ux0, uy0);
  // Rejects concentric circles, circles too far apart, and one lying inside the other. The small
  // margins keep touching circles in.
  if (d < 1e-9 || d > R1 + R2 + 1e-9 || d < std::fabs(R1 - R2) - 1e-9) return;
  const double a = (R1 * R1 - R2 * R2 + d * d) / (2.0 * d);
  double h2 = R1 * R1 - a * a;
  if (h2 < -1e-9) return;
  if (h2 < 0.0) h2 = 0.0;
  const double h = std::sqrt(h2);
  const double ux = ux0 / d, uy = uy0 / d;
  const double bx = Q1.x + a * ux, by = Q1.y + a * uy;
  P1 = {float(bx - h * uy), float(by + h * ux)};
  P2 = {float(bx + h * uy), float(by - h * ux)};
  Count = h < 1e-9 ? 1 : 2;
}

// Goes h along the line to both sides of the foot of Q, which needs (A, B) to be a unit normal.
// For the line y = 3 with normal (0,1) and a circle of radius 5 at the origin, h is 4 and the
// points are (−4,3) and (4,3).
void IntersectLineEqCircle(const TGeomLineEq& L, const TPointF& Q, double R, TPointF& P1, TPointF& P2, int& Count)
{
  Count = 0;
  const double s = L.SignedDistance(Q);
  const TPointF F = L.FootPoint(Q);
  double h2 = R * R - s * s;
  if (h2 < -1e-9) return;
  if (h2 < 0.0) h2 = 0.0;
  const double h = std::sqrt(h2);
  P1 = {float(F.x - h * L.B), float(F.y + h * L.A)};
  P2 = {float(F.x + h * L.B), float(F.y - h * L.A)};
  Count = h < 1e-9 ? 1 : 2;
}

bool IntersectLineEqs(const TGeomLineEq& L1, const TGeomLineEq& L2, TPointF& P)
{
  const double det = L1.A * L2.B - L2.A * L1.B;
  // For unit normals det is the sine of the angle between the lines, so parallel and coincident
  // lines both fail here, and P keeps its value.
  if (std::fabs(det) < 1e-9) return false;
  P = {float((L1.B * L2.C - L2.B * L1.C) / det), float((L2.A * L1.C - L1.A * L2.C) / det)};
  return true;
}

TGeomLineEq OffsetLineEq(const TGeomLineEq& L, double D)
{
  return {L.A, L.B, L.C - D};
}

void TangentCirclesFixedRadiusCC(const TGeomCircle& C1, const TGeomCircle& C2, double R,
                                 TGeomTangentCircleSolutionArray& List, int& Count)
{
  Count = 0;
  List.fill({});
  for (int s1 : kSigns) {
    for (int s2 : kSigns) {
      // The centre of a tangent circle lies on a circle of radius rho around each base centre.
      // With a base radius of 10 and R = 3, that is 13 outside and 7 inside. A rho near zero or
      // below means the new circle does not fit inside.
      const double rho1 = C1.Radius + s1 * R, rho2 = C2.Radius + s2 * R;
      if (rho1 <= 1e-9 || rho2 <= 1e-9) continue;
      TPointF a, b;
      int n = 0;
      IntersectCircles(C1.Center, C2.Center, rho1, rho2, a, b, n);
      if (n >= 1) addFixedRadius(List, Count, a, R, s1, s2);
      if (n == 2) addFixedRadius(List, Count, b, R, s1, s2);
    }
  }
}

void TangentCirclesFixedRadiusCL(const TGeomCircle& C, const TGeomLine& L, double R,
                                 TGeomTangentCircleSolutionArray& List, int& Count)
{
  Count = 0;
  List.fill({});
  const TGeomLineEq E = LineEqOfLine(L);
  for (int s1 : kSigns) {
    for (int s2 : kSigns) {
      const double rho = C.Radius + s1 * R;
      if (rho <= 1e-9) continue;
      TPointF a, b;
      int n = 0;
      // The centre must be R from the line on side s2 and rho from the circle's centre, so it is
      // where the shifted line cuts that circle.
      IntersectLineEqCircle(OffsetLineEq(E, s2 * R), C.Center, rho, a, b, n);
      if (n >= 1) addFixedRadius(List, Count, a, R, s1, s2);
      if (n == 2) addFixedRadius(List, Count, b, R, s1, s2);
    }
  }
}

void TangentCirclesFixedRadiusLL(const TGeomLine& L1, const TGeomLine& L2, double R,
                                 TGeomTangentCircleSolutionArray& List, int& Count)
{
  Count = 0;
  List.fill({});
  const TGeomLineEq E1 = LineEqOfLine(L1), E2 = LineEqOfLine(L2);
  for (int s1 : kSigns) {
    for (int s2 : kSigns) {
      TPointF c;
      // Each sign pair picks one of the four corners between the lines, so there are at most four
      // circles, and none for parallel lines.
      if (IntersectLineEqs(OffsetLineEq(E1, s1 * R), OffsetLineEq(E2, s2 * R), c))
        addFixedRadius(List, Count, c, R, s1, s2);
    }
  }
}

bool TangentCirclesFixedRadius(const TGeomPrimitive& Prim1, const TGeomPrimitive& Prim2, double R,
                               TGeomTangentCircleSolutionArray& List, int& Count)
{
  Count = 0;
  List.fill({});
  // The radius is checked only here, and the three solvers above take R as given.
  if (R <= 1e-9) return false;
  if (Prim1.Kind == gpkCircle && Prim2.Kind == gpkCircle) {
    TangentCirclesFixedRadiusCC(Prim1.Circle, Prim2.Circle, R, List, Count);
  } else if (Prim1.Kind == gpkCircle && Prim2.Kind == gpkLine) {
    TangentCirclesFixedRadiusCL(Prim1.Circle, Prim2.Line, R, List, Count);
  } else if (Prim1.Kind == gpkLine && Prim2.Kind == gpkCircle) {
    // Solves with the circle first and then swaps the signs back, so that Sign1 again belongs to
    // Prim1, the line.
    TGeomTangentCircleSolutionArray swapped;
    int n = 0;
    TangentCirclesFixedRadiusCL(Prim2.Circle, Prim1.Line, R, swapped, n);
    for (int i = 0; i < n && Count < int(List.size()); ++i) {
      TGeomTangentCircleSolution e = swapped[i];
      std::swap(e.Sign1, e.Sign2);
      List[Count++] = e;
    }
  } else if (Prim1.Kind == gpkLine && Prim2.Kind == gpkLine) {
    TangentCirclesFixedRadiusLL(Prim1.Line, Prim2.Line, R, List, Count);
  } else {
    return false;
  }
  return Count > 0;
}

void TGeomTangentTracker::Reset()
{
  FHasPrevCircle = false;
  FPrevCircle = {};
  FHasPrevLine = false;
  FPrevLine = {};
}

bool TGeomTangentTracker::Update(const TGeomCircle& C1, const TGeomCircle& C2, const TPointF& M, TTangentMode Mode,
                                 TGeomTangentCircleSolution& CircleSol, TGeomCommonTangentSolution& LineSol)
{
  // Both outputs are cleared first, so the one the mode does not fill cannot look like a fresh
  // result.
  CircleSol.Valid = false;
  LineSol.Valid = false;
  switch (Mode) {
  case gmTangentCircle: {
    TGeomTangentCircleSolution found;
    const bool ok = FindTangentCirclesForCircles(C1, C2, M, FHasPrevCircle, FPrevCircle, found);
    // The result is copied out on failure as well, with Valid false, while the stored previous
    // choice changes only on success.
    CircleSol = found;
    if (ok) {
      FPrevCircle = found;
      FHasPrevCircle = true;
    }
    return ok;
  }
  case gmCommonTangent: {
    TGeomCommonTangentSolution found;
    const bool ok = FindNearestCommonTangent(C1, C2, M, FHasPrevLine, FPrevLine, found);
    LineSol = found;
    if (ok) {
      FPrevLine = found;
      FHasPrevLine = true;
    }
    return ok;
  }
  }
  return false;
}

} // namespace skivora
