#include "geometry/CurveMeetings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double kSamePoint = 0.008; // meetings this close in each coordinate are one (mm)
// Pieces this flat are compared by their chords (mm), or a ten-millionth of the curves' size
// where float coordinates carry no finer detail.
constexpr double kFlatness = 0.001;
constexpr double kRelativeFlatness = 1e-7;
// Distances below this share of the curves' size are lost to rounding in a float coordinate.
constexpr double kRelativePrecision = 1e-9;
constexpr int kMaxDepth = 60;
// Pairs of pieces looked at, at most: far more than any real pair of curves needs.
constexpr long kMaxVisits = 4'000'000;
constexpr int kNewtonSteps = 24;
// What one touch search costs against one pair of pieces looked at.
constexpr long kTouchSearchWork = 200;
constexpr double kHalfPi = M_PI / 2;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

CurveVec lerp(const CurveVec& a, const CurveVec& b, double t)
{
  return a + (b - a) * t;
}

// The point of the cubic's blossom at (u, v, w); b(t0,t0,t0) .. b(t1,t1,t1) are the control
// points of the piece between t0 and t1.
CurveVec blossom(const CurveVec p[4], double u, double v, double w)
{
  const CurveVec q0 = lerp(p[0], p[1], u), q1 = lerp(p[1], p[2], u), q2 = lerp(p[2], p[3], u);
  const CurveVec r0 = lerp(q0, q1, v), r1 = lerp(q1, q2, v);
  return lerp(r0, r1, w);
}

double distanceToSegment(const CurveVec& p, const CurveVec& a, const CurveVec& b)
{
  const CurveVec d = b - a;
  const double len2 = d.dot(d);
  const double t = len2 > 0 ? std::clamp((p - a).dot(d) / len2, 0.0, 1.0) : 0.0;
  return (p - (a + d * t)).length();
}

double distanceToLine(const CurveVec& p, const CurveVec& a, const CurveVec& b)
{
  const CurveVec d = b - a;
  const double len = d.length();
  if (len == 0) return (p - a).length();
  return std::fabs(d.cross(p - a)) / len;
}

// Closest points of two segments, as fractions along each.
void closestOnSegments(const CurveVec& a0, const CurveVec& a1, const CurveVec& b0, const CurveVec& b1, double& u,
                       double& v)
{
  const CurveVec d = a1 - a0, e = b1 - b0, w = a0 - b0;
  const double aa = d.dot(d), ee = e.dot(e), de = d.dot(e), dw = d.dot(w), ew = e.dot(w);
  const double den = aa * ee - de * de;
  u = (den > 1e-300) ? std::clamp((de * ew - ee * dw) / den, 0.0, 1.0) : 0.0;
  v = ee > 0 ? (de * u + ew) / ee : 0.0;
  if (v < 0 || v > 1) {
    v = std::clamp(v, 0.0, 1.0);
    u = aa > 0 ? std::clamp((de * v - dw) / aa, 0.0, 1.0) : 0.0;
  }
}

struct Span {
  double t0, t1;
  double width() const { return t1 - t0; }
  double mid() const { return (t0 + t1) / 2; }
};

// Sorted, joined spans; spans closer than `join` are one.
std::vector<Span> joined(std::vector<Span> spans, double join)
{
  std::sort(spans.begin(), spans.end(), [](const Span& p, const Span& q) { return p.t0 < q.t0; });
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (!out.empty() && s.t0 <= out.back().t1 + join)
      out.back().t1 = std::max(out.back().t1, s.t1);
    else
      out.push_back(s);
  }
  return out;
}

bool inSpans(const std::vector<Span>& spans, double t, double slack)
{
  return std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return t >= s.t0 - slack && t <= s.t1 + slack; });
}

class MeetingSearch {
public:
  MeetingSearch(const CurvePiece& a, const CurvePiece& b, long mostTouchSearches)
      : A(a), B(b), m_mostTouchSearches(mostTouchSearches)
  {
    const double scale = std::max(a.scale(), b.scale());
    m_flat = std::max(kFlatness, scale * kRelativeFlatness);
    m_close = std::max(1e-9, scale * 1e-12);
    m_gap = std::max(kCurveTouchGap, scale * kRelativePrecision);
    m_slack = std::max(kCurveEndSlack, scale * kRelativePrecision);
    m_same = std::max(kSamePoint, scale * kRelativePrecision);
    m_side = std::max(1e3 * m_close, scale * kRelativeFlatness);
  }

  std::vector<CurveMeeting> run(long& visits);

private:
  // A span of a curve with what the search asks of it, worked out once.
  struct Side {
    Span span;
    CurveVec start, end;
    CurveBox box;
    double deviation; // the piece lies within this of its chord
    bool flat;
  };
  struct Task {
    Side a, b;
    int depth;
  };
  Side side(const CurvePiece& c, Span span, const CurveVec& start, const CurveVec& end) const
  {
    Side out{span, start, end, {}, 0, false};
    c.describe(span.t0, span.t1, start, end, out.box, out.deviation);
    out.flat = out.deviation <= m_flat;
    return out;
  }
  bool apart(const Side& a, const Side& b, double margin) const;

  void leaf(const Span& a, const Span& b);
  // A point of B with its derivative there.
  struct Foot {
    CurveVec point, tangent;
  };
  // The side of B a point of A lies on, found by following B to the point's foot.
  struct Gap {
    double t, s; // on A, and the foot on B
    double h;    // signed distance from B, along B's left normal
    double dh;   // its rate of change along A, per unit of t
  };
  std::optional<Gap> gapAt(double t, double seed) const;
  std::optional<Gap> gapFrom(double t, const CurveVec& p, double s, const Foot& foot) const;
  std::optional<Gap> recentGapAt(double t, double seed, double near);
  // What the sides of A at two points tell of the curves between them.
  enum class Between {
    Crossed, // crossings were found and recorded
    Near,    // no crossing found, but the curves may come within the touch gap
    Clear,   // the curves stay well outside the touch gap
  };
  Between crossingsBetween(const Gap& lo, const Gap& hi);
  Between crossingsBeside(const Span& a, const Span& b, const CurveVec& b0, const CurveVec& b1);
  bool settleCrossing(Gap lo, Gap hi);
  void crossingsAlongStretches();
  // A piece of A along which B stays within the touch gap, with the sides measured on it.
  struct Stretch {
    Span a, b;
    Gap samples[3];
  };
  std::optional<Stretch> overlapping(const Span& a, const Span& b, const CurveVec& a0, const CurveVec& a1,
                                     const CurveVec& b0, const CurveVec& b1) const;
  bool polish(double& t, double& s) const;
  bool closestApproach(double& t, double& s, const Span& a, const Span& b) const;
  double project(const CurvePiece& c, const CurveVec& p, double t, Foot* foot = nullptr) const;
  bool withinCurve(const CurvePiece& c, double t) const;
  void add(double t, double s, bool overlapEnd = false);
  bool amidOneStretch(double t, double s, const std::vector<Span>& onA, const std::vector<Span>& onB) const;
  void keepMeetingsBesideStretches();
  void settleOverlaps();

  const CurvePiece& A;
  const CurvePiece& B;
  long m_mostTouchSearches;
  double m_flat = kFlatness;
  double m_close = 1e-9; // two curve points this close are the same point
  // The touch gap, end slack and same-point tolerance, widened where the curves' coordinates are
  // too large to carry them.
  double m_gap = kCurveTouchGap;
  double m_slack = kCurveEndSlack;
  double m_same = kSamePoint;
  // Curves nearer each other than this tell no side: float coordinates carry no finer detail,
  // and copies differing by their rounding run together rather than cross.
  double m_side = 1e-6;
  // What the search comes upon, as it comes upon it: a meeting amid a stretch is known to be one
  // only when all stretches are known, and it must not stand in for a true one beside it.
  struct Found {
    double t, s;
    bool overlapEnd;
  };
  std::vector<Found> m_comeUpon;
  bool m_merging = false; // meetings now go straight to m_found, merged
  std::vector<CurveMeeting> m_found;
  std::vector<double> m_miss; // how far apart the curves' two points of each meeting are
  std::vector<Span> m_overlapA, m_overlapB;
  std::vector<size_t> m_piecesAlong; // the pairs of pieces above, in their order along A
  double m_widestA = 0;
  std::vector<Stretch> m_stretches;
  // The last sides looked at beside near misses: neighbouring pairs of pieces share their ends.
  std::array<Gap, 8> m_recent{};
  size_t m_recentCount = 0, m_recentNext = 0;

public:
  long touchSearches = 0;
};

// Each piece lies within its deviation of its chord (inside the hull of its control points, or
// between an arc and its chord), and so does every part of it and its part's chord: chords
// farther apart than both deviations and the reach of a meeting never yield one. Along two
// curves running side by side, the boxes of tilted pieces overlap where the pieces do not.
bool MeetingSearch::apart(const Side& a, const Side& b, double margin) const
{
  if (!std::isfinite(a.deviation) || !std::isfinite(b.deviation)) return false;
  double u = 0, v = 0;
  closestOnSegments(a.start, a.end, b.start, b.end, u, v);
  const CurveVec gap = (a.start + (a.end - a.start) * u) - (b.start + (b.end - b.start) * v);
  return gap.length() > a.deviation + b.deviation + margin;
}

bool MeetingSearch::withinCurve(const CurvePiece& c, double t) const
{
  if (!std::isfinite(t)) return false;
  if (c.closed()) return t >= -1 && t <= 2; // round and round: every parameter is on the curve
  if (t >= 0 && t <= 1) return true;
  if (t < -1 || t > 2) return false;
  // A little beyond an end, measured along the ground, not in parameter.
  const CurveVec end = c.at(t < 0 ? 0.0 : 1.0);
  return (c.at(t) - end).length() <= m_slack * (1 + 1e-9);
}

void MeetingSearch::add(double t, double s, bool overlapEnd)
{
  // A closed curve's parameter comes back into [0, 1).
  if (A.closed()) t -= std::floor(t);
  if (B.closed()) s -= std::floor(s);
  if (!m_merging) {
    m_comeUpon.push_back({t, s, overlapEnd});
    return;
  }
  const CurveVec onA = A.at(t), onB = B.at(s);
  const CurveVec p = (onA + onB) * 0.5;
  const double miss = (onA - onB).length();
  const double exact = 1e3 * m_close;
  for (size_t i = 0; i < m_found.size(); ++i) {
    CurveMeeting& m = m_found[i];
    if (std::fabs(m.point.x - p.x) > m_same || std::fabs(m.point.y - p.y) > m_same) continue;
    // A point on both curves stands for the closest approach of a touch search beside it: where
    // the curves cross, the record lies on the crossing.
    if (!overlapEnd && !m.overlapEnd && miss <= exact && m_miss[i] > exact) {
      m = {p, t, s, false};
      m_miss[i] = miss;
    }
    return;
  }
  m_found.push_back({p, t, s, overlapEnd});
  m_miss.push_back(miss);
}

// Newton on A(t) = B(s) from a first guess; true when it converged.
bool MeetingSearch::polish(double& t, double& s) const
{
  for (int i = 0; i < kNewtonSteps; ++i) {
    const CurveVec f = A.at(t) - B.at(s);
    if (f.length() <= m_close) return true;
    const CurveVec da = A.derivative(t), db = B.derivative(s) * -1.0;
    const double det = da.cross(db);
    if (std::fabs(det) <= 1e-14 * da.length() * db.length() || det == 0) return false;
    const CurveVec r = f * -1.0;
    t += r.cross(db) / det;
    s += da.cross(r) / det;
    if (!std::isfinite(t) || !std::isfinite(s) || std::fabs(t) > 4 || std::fabs(s) > 4) return false;
  }
  return (A.at(t) - B.at(s)).length() <= std::max(m_close, 1e3 * m_close);
}

// The parameter of the point of c nearest p, from a guess (Newton on the foot condition, with
// the step kept short so it stays on the guess's side). `foot`, when given, receives the point
// and the derivative of c there.
double MeetingSearch::project(const CurvePiece& c, const CurveVec& p, double t, Foot* foot) const
{
  Foot last{{}, {}};
  double lastAt = std::numeric_limits<double>::quiet_NaN();
  bool settled = false;
  for (int i = 0; i < kNewtonSteps; ++i) {
    last = {c.at(t), c.derivative(t)};
    lastAt = t;
    const double speed2 = last.tangent.dot(last.tangent);
    if (speed2 <= 0) break;
    const double step = (p - last.point).dot(last.tangent) / speed2; // Gauss-Newton: stable near a touch
    t += std::clamp(step, -0.25, 0.25);
    // An open curve has nothing beyond its ends to touch with.
    if (!c.closed()) t = std::clamp(t, 0.0, 1.0);
    // A step too small to tell, or one held at an end, would be taken again and again.
    settled = std::fabs(step) < 1e-15 || t == lastAt;
    if (settled) break;
  }
  if (foot) *foot = settled || t == lastAt ? last : Foot{c.at(t), c.derivative(t)};
  return t;
}

// The closest pair of points of two nearly touching pieces, by projecting each curve onto the
// other in turn; true when they come within the touch gap.
bool MeetingSearch::closestApproach(double& t, double& s, const Span& a, const Span& b) const
{
  for (int i = 0; i < 60; ++i) {
    const double t0 = t, s0 = s;
    t = project(A, B.at(s), t);
    s = project(B, A.at(t), s);
    if (std::fabs(t - t0) + std::fabs(s - s0) < 1e-14) break;
  }
  const double reach = 2.0;
  if (t < a.t0 - reach * a.width() || t > a.t1 + reach * a.width()) return false;
  if (s < b.t0 - reach * b.width() || s > b.t1 + reach * b.width()) return false;
  return (A.at(t) - B.at(s)).length() <= m_gap;
}

std::optional<MeetingSearch::Stretch> MeetingSearch::overlapping(const Span& a, const Span& b, const CurveVec& a0,
                                                                 const CurveVec& a1, const CurveVec& b0,
                                                                 const CurveVec& b1) const
{
  const double near = 2 * m_flat + m_gap;
  if (distanceToLine(b0, a0, a1) > near || distanceToLine(b1, a0, a1) > near) return std::nullopt;
  if (distanceToLine(a0, b0, b1) > near || distanceToLine(a1, b0, b1) > near) return std::nullopt;
  // The chords run together: how much of A's chord does B's cover?
  const CurveVec d = a1 - a0;
  const double len2 = d.dot(d);
  if (len2 <= 0) return std::nullopt;
  const double u0 = (b0 - a0).dot(d) / len2, u1 = (b1 - a0).dot(d) / len2;
  const double lo = std::max(0.0, std::min(u0, u1)), hi = std::min(1.0, std::max(u0, u1));
  if ((hi - lo) * std::sqrt(len2) <= m_gap) return std::nullopt; // end to end, not along
  // The curves themselves, not only their chords, must stay within the gap along the stretch.
  Stretch out{a, b, {}};
  for (int i = 0; i < 3; ++i) {
    const double t = a.t0 + (lo + (hi - lo) * 0.5 * i) * a.width();
    const CurveVec p = A.at(t);
    Foot foot;
    const double s = project(B, p, b.mid(), &foot);
    if (s < b.t0 - b.width() || s > b.t1 + b.width()) return std::nullopt;
    if ((foot.point - p).length() > m_gap) return std::nullopt;
    // The side it lies on, for the crossings a stretch may hide.
    const std::optional<Gap> gap = gapFrom(t, p, s, foot);
    out.samples[i] = gap ? *gap : Gap{t, s, 0, 0};
  }
  return out;
}

void MeetingSearch::leaf(const Span& a, const Span& b)
{
  const CurveVec a0 = A.at(a.t0), a1 = A.at(a.t1), b0 = B.at(b.t0), b1 = B.at(b.t1);
  if (std::optional<Stretch> stretch = overlapping(a, b, a0, a1, b0, b1)) {
    m_overlapA.push_back(a);
    m_overlapB.push_back(b);
    m_stretches.push_back(*stretch);
    return;
  }
  const CurveVec d = a1 - a0, e = b1 - b0, w = b0 - a0;
  const double ld = d.length(), le = e.length();
  // The chords' fractions may reach past their ends by the flatness, and past an open curve's
  // own end by the end slack.
  const auto reach = [&](const CurvePiece& c, const Span& span, double len, bool atStart) {
    if (len <= 0) return 0.0;
    double r = m_flat / len;
    if (!c.closed() && (atStart ? span.t0 <= 0 : span.t1 >= 1)) r += m_slack / len;
    return r;
  };
  const double den = d.cross(e);
  bool found = false;
  if (std::fabs(den) > 1e-12 * ld * le && den != 0) {
    const double u = w.cross(e) / den, v = w.cross(d) / den;
    if (u >= -reach(A, a, ld, true) && u <= 1 + reach(A, a, ld, false) && v >= -reach(B, b, le, true) &&
        v <= 1 + reach(B, b, le, false)) {
      double t = a.t0 + u * a.width(), s = b.t0 + v * b.width();
      if (polish(t, s)) {
        const bool local =
            t >= a.t0 - a.width() && t <= a.t1 + a.width() && s >= b.t0 - b.width() && s <= b.t1 + b.width();
        if (local && withinCurve(A, t) && withinCurve(B, s)) {
          add(t, s);
          found = true;
        }
      } else if (u >= 0 && u <= 1 && v >= 0 && v <= 1) {
        // No convergence (a near touch): the chords' crossing lies within the flatness of both.
        add(a.t0 + u * a.width(), b.t0 + v * b.width());
        found = true;
      }
    }
  }
  if (found) return;
  // No crossing of the chords: the curves may still touch, or cross just beside the chords.
  double u = 0, v = 0;
  closestOnSegments(a0, a1, b0, b1, u, v);
  const CurveVec gap = (a0 + d * u) - (b0 + e * v);
  if (gap.length() > 2 * m_flat + m_gap) return;
  // Crossings first, whatever the number of near misses: only the search for touches is capped,
  // and it is spared where the sides show the curves keeping clear of each other.
  if (crossingsBeside(a, b, b0, b1) != Between::Near) return;
  if (touchSearches >= m_mostTouchSearches) return;
  ++touchSearches;
  double t = a.t0 + u * a.width(), s = b.t0 + v * b.width();
  if (closestApproach(t, s, a, b) && withinCurve(A, t) && withinCurve(B, s)) add(t, s);
}

std::optional<MeetingSearch::Gap> MeetingSearch::gapAt(double t, double seed) const
{
  const CurveVec p = A.at(t);
  Foot foot;
  const double s = project(B, p, seed, &foot);
  return gapFrom(t, p, s, foot);
}

// As gapAt, taking a side looked at lately for the same point of A with its foot near the seed.
std::optional<MeetingSearch::Gap> MeetingSearch::recentGapAt(double t, double seed, double near)
{
  for (size_t i = 0; i < m_recentCount; ++i)
    if (m_recent[i].t == t && std::fabs(m_recent[i].s - seed) <= near) return m_recent[i];
  const std::optional<Gap> g = gapAt(t, seed);
  if (g) {
    m_recent[m_recentNext] = *g;
    m_recentNext = (m_recentNext + 1) % m_recent.size();
    m_recentCount = std::min(m_recentCount + 1, m_recent.size());
  }
  return g;
}

// A's point p at t, with its foot on B at s.
std::optional<MeetingSearch::Gap> MeetingSearch::gapFrom(double t, const CurveVec& p, double s, const Foot& foot) const
{
  const double speed = foot.tangent.length();
  if (!(speed > 0) || !std::isfinite(speed)) return std::nullopt;
  const CurveVec normal{-foot.tangent.y / speed, foot.tangent.x / speed};
  const double h = normal.dot(p - foot.point);
  if (!std::isfinite(h)) return std::nullopt;
  // A point too close to tell a side has no use for the slope.
  if (std::fabs(h) <= m_side) return Gap{t, s, h, 0};
  return Gap{t, s, h, normal.dot(A.derivative(t))};
}

// The signed distance of A from B changes sign across every crossing, however small its angle.
// Between two points of A it is known by its values and slopes there, as a cubic: a change of
// sign, or a dip that may reach the other side and come back, is narrowed down to its crossings.
// A distance within rounding of nought tells no side.
MeetingSearch::Between MeetingSearch::crossingsBetween(const Gap& lo, const Gap& hi)
{
  if (std::fabs(lo.h) <= m_side || std::fabs(hi.h) <= m_side) return Between::Near;
  if ((lo.h < 0) != (hi.h < 0)) return settleCrossing(lo, hi) ? Between::Crossed : Between::Near;
  const double w = hi.t - lo.t, side = lo.h > 0 ? 1.0 : -1.0;
  const double h0 = side * lo.h, h1 = side * hi.h, m0 = side * lo.dh * w, m1 = side * hi.dh * w;
  // Over a piece flat to a micron the cubic is true to far less than a tenth of a shallow dip,
  // and to far less than half the touch gap.
  const double nearer = std::min(h0, h1), dip = 0.1 * nearer, clear = 1.5 * m_gap;
  // Its slopes' terms take at most 4/27 of each slope off the ends' blend.
  const double lowest = nearer - 4.0 / 27.0 * (std::max(0.0, -m0) + std::max(0.0, m1));
  if (lowest > dip && lowest > clear) return Between::Clear;
  double bottom = 0.5, least = nearer;
  constexpr int kDipSamples = 16;
  for (int i = 1; i < kDipSamples; ++i) {
    const double u = double(i) / kDipSamples, v = 1 - u;
    const double value = h0 * v * v * (1 + 2 * u) + h1 * u * u * (1 + 2 * v) + m0 * u * v * v - m1 * u * u * v;
    if (value < least) {
      least = value;
      bottom = u;
    }
  }
  if (least > dip) return least > clear ? Between::Clear : Between::Near;
  const std::optional<Gap> mid = gapAt(lo.t + bottom * w, lo.s + bottom * (hi.s - lo.s));
  if (!mid || std::fabs(mid->h) <= m_side || (mid->h < 0) == (lo.h < 0)) return Between::Near;
  const bool first = settleCrossing(lo, *mid);
  const bool second = settleCrossing(*mid, hi);
  return first || second ? Between::Crossed : Between::Near;
}

// Two pieces whose chords pass close without crossing may still cross: at a small angle, the
// chords' crossing lies farther beyond their ends than their flatness. Cheap beside a touch
// search, so never capped.
MeetingSearch::Between MeetingSearch::crossingsBeside(const Span& a, const Span& b, const CurveVec& b0,
                                                      const CurveVec& b1)
{
  const CurveVec e = b1 - b0;
  const double len2 = e.dot(e);
  const auto seedFor = [&](double t) {
    const double f = len2 > 0 ? std::clamp((A.at(t) - b0).dot(e) / len2, 0.0, 1.0) : 0.5;
    return b.t0 + f * b.width();
  };
  const std::optional<Gap> lo = recentGapAt(a.t0, seedFor(a.t0), b.width());
  const std::optional<Gap> hi = recentGapAt(a.t1, seedFor(a.t1), b.width());
  if (!lo || !hi) return Between::Near;
  // An end of the piece on B already: the meeting is there.
  for (const Gap& g : {*lo, *hi}) {
    double t = g.t, s = g.s;
    if (std::fabs(g.h) <= m_side && polish(t, s) && withinCurve(A, t) && withinCurve(B, s)) {
      add(t, s);
      return Between::Crossed;
    }
  }
  return crossingsBetween(*lo, *hi);
}

// Narrows a change of sign of A's distance from B down to the crossing, and records it; false
// when the change was no crossing (the foot jumped from one stretch of B to another).
bool MeetingSearch::settleCrossing(Gap lo, Gap hi)
{
  const auto take = [&](double t, double s) {
    if (!withinCurve(A, t) || !withinCurve(B, s)) return false;
    add(t, s);
    return true;
  };
  // Newton on both curves from the straight-line guess, kept when it stays within the change: a
  // crossing lies there, and one beyond may be another, whose own change is looked at apart.
  const double slack = 1e-6 * (hi.t - lo.t);
  const double f = lo.h / (lo.h - hi.h);
  double t = lo.t + f * (hi.t - lo.t), s = lo.s + f * (hi.s - lo.s);
  if (polish(t, s) && t >= lo.t - slack && t <= hi.t + slack) return take(t, s);
  // Near tangency Newton may wander: halve the change's span until the curves meet.
  for (int i = 0; i < kMaxDepth; ++i) {
    const double mid = (lo.t + hi.t) / 2;
    if (mid <= lo.t || mid >= hi.t) break;
    const std::optional<Gap> g = gapAt(mid, (lo.s + hi.s) / 2);
    if (!g) return false;
    if (std::fabs(g->h) <= m_close) {
      lo = hi = *g;
      break;
    }
    ((g->h < 0) == (lo.h < 0) ? lo : hi) = *g;
  }
  const Gap& best = std::fabs(lo.h) <= std::fabs(hi.h) ? lo : hi;
  if ((A.at(best.t) - B.at(best.s)).length() > m_gap) return false;
  return take(best.t, best.s);
}

// Both places of a meeting lie on one pair of pieces that run together, or beside it by a piece's
// length: the meeting is one of the points along which the curves meet everywhere. A place amid
// a stretch on one curve alone is no reason to drop it: where a curve crosses itself, a copy that
// runs along both branches crosses each branch of the other there, and each place of such a
// crossing lies amid a stretch of its own curve.
bool MeetingSearch::amidOneStretch(double t, double s, const std::vector<Span>& onA, const std::vector<Span>& onB) const
{
  if (!inSpans(onA, t, 1e-12) && !inSpans(onB, s, 1e-12)) return false;
  // Near a closed curve's seam a place may stand a turn away from the piece that holds it.
  const auto turns = [](bool closed) { return closed ? std::vector<double>{0, -1, 1} : std::vector<double>{0}; };
  const auto beside = [](double v, const Span& span) {
    return v >= span.t0 - span.width() && v <= span.t1 + span.width();
  };
  for (const double turnA : turns(A.closed())) {
    const double ta = t + turnA;
    // The pieces are in their order along A, none wider than the widest.
    auto it = std::lower_bound(m_piecesAlong.begin(), m_piecesAlong.end(), ta - 2 * m_widestA,
                               [this](size_t i, double v) { return m_overlapA[i].t0 < v; });
    for (; it != m_piecesAlong.end() && m_overlapA[*it].t0 <= ta + m_widestA; ++it) {
      if (!beside(ta, m_overlapA[*it])) continue;
      for (const double turnB : turns(B.closed()))
        if (beside(s + turnB, m_overlapB[*it])) return true;
    }
  }
  return false;
}

// What the search came upon, merged, without the meetings amid a stretch.
void MeetingSearch::keepMeetingsBesideStretches()
{
  const std::vector<Span> onA = joined(m_overlapA, 1e-12);
  const std::vector<Span> onB = joined(m_overlapB, 1e-12);
  m_piecesAlong.resize(m_overlapA.size());
  for (size_t i = 0; i < m_piecesAlong.size(); ++i) {
    m_piecesAlong[i] = i;
    m_widestA = std::max(m_widestA, m_overlapA[i].width());
  }
  std::sort(m_piecesAlong.begin(), m_piecesAlong.end(),
            [this](size_t i, size_t j) { return m_overlapA[i].t0 < m_overlapA[j].t0; });
  m_merging = true;
  const std::vector<Found> comeUpon = std::move(m_comeUpon);
  for (const Found& f : comeUpon)
    if (!amidOneStretch(f.t, f.s, onA, onB)) add(f.t, f.s, f.overlapEnd);
}

void MeetingSearch::settleOverlaps()
{
  keepMeetingsBesideStretches();
  if (m_overlapA.empty()) return;
  const std::vector<Span> onA = joined(m_overlapA, 1e-12);
  const std::vector<Span> onB = joined(m_overlapB, 1e-12);

  // Pieces that run together over a stretch are parts of one curve, so every stretch ends where
  // one of the two curves ends: those ends are its meetings.
  const auto nearestOn = [&](const CurvePiece& c, const std::vector<Span>& spans, const CurveVec& p) {
    double best = 0, bestDistance = kInfinity;
    for (const Span& span : spans)
      for (double seed : {span.t0, span.mid(), span.t1}) {
        const double t = project(c, p, seed);
        const double dist = (c.at(t) - p).length();
        if (dist < bestDistance) {
          bestDistance = dist;
          best = t;
        }
      }
    return std::pair{best, bestDistance};
  };
  size_t ends = 0;
  for (double tA : {0.0, 1.0}) {
    if (A.closed() || !inSpans(onA, tA, 1e-9)) continue;
    const auto [tB, dist] = nearestOn(B, onB, A.at(tA));
    if (dist <= m_gap + m_flat && withinCurve(B, tB)) {
      add(tA, tB, true);
      ++ends;
    }
  }
  for (double tB : {0.0, 1.0}) {
    if (B.closed() || !inSpans(onB, tB, 1e-9)) continue;
    const auto [tA, dist] = nearestOn(A, onA, B.at(tB));
    if (dist <= m_gap + m_flat && withinCurve(A, tA)) {
      add(tA, tB, true);
      ++ends;
    }
  }
  // Within the touch gap the curves may still pass from one side of each other to the other, as
  // often as they like: those crossings are kept, looked for along the pieces of each stretch.
  const size_t crossingsBefore = m_found.size();
  crossingsAlongStretches();
  // Curves that only run close together for a while, both going on beyond: one touch amid it.
  const bool wholeClosed = A.closed() && B.closed();
  if (ends == 0 && !wholeClosed && m_found.size() == crossingsBefore) {
    const Span& s = onA.front();
    const double tA = s.mid();
    const auto [tB, dist] = nearestOn(B, onB, A.at(tA));
    if (dist <= m_gap + m_flat) add(tA, tB, true);
  }
}

void MeetingSearch::crossingsAlongStretches()
{
  // The sides measured along the pieces, in order along A, each with the width of its piece.
  std::vector<std::pair<Gap, double>> samples;
  samples.reserve(3 * m_stretches.size());
  for (const Stretch& piece : m_stretches)
    for (const Gap& g : piece.samples)
      if (std::fabs(g.h) > m_side) samples.emplace_back(g, piece.a.width());
  std::sort(samples.begin(), samples.end(), [](const auto& p, const auto& q) { return p.first.t < q.first.t; });
  const double lowest = A.closed() ? -1.0 : 0.0, highest = A.closed() ? 2.0 : 1.0;
  std::optional<Gap> last; // the last point along the present stretch that tells a side
  // A point too close to tell a side leaves the last one that tells in place.
  const auto step = [&](const std::optional<Gap>& next) {
    if (!next || std::fabs(next->h) <= m_side) return;
    if (last && last->t < next->t) crossingsBetween(*last, *next);
    last = next;
  };
  size_t k = 0;
  for (const Span& stretch : joined(m_overlapA, 1e-12)) {
    // Each stretch is looked at from one piece's length before it to one past it, so that a
    // crossing at its very end is seen from both sides.
    last.reset();
    size_t end = k;
    while (end < samples.size() && samples[end].first.t <= stretch.t1 + 1e-12) ++end;
    if (end == k) continue; // the curves run together closer than any side tells
    const auto& [first, firstWidth] = samples[k];
    const double before = std::max(lowest, stretch.t0 - firstWidth);
    if (before < first.t) step(gapAt(before, first.s));
    for (; k < end; ++k) step(samples[k].first);
    const auto& [final, finalWidth] = samples[end - 1];
    const double after = std::min(highest, stretch.t1 + finalWidth);
    if (after > final.t) step(gapAt(after, final.s));
  }
}

std::vector<CurveMeeting> MeetingSearch::run(long& visits)
{
  // Depth first: each step takes one task and leaves at most two, one level deeper, so the
  // stack never holds more than the depth limit allows.
  std::array<Task, kMaxDepth + 4> stack;
  size_t top = 0;
  stack[top++] = {side(A, {0, 1}, A.at(0), A.at(1)), side(B, {0, 1}, B.at(0), B.at(1)), 0};
  const double margin = m_slack + m_flat;
  // A leaf finds chords crossing up to the flatness and the end slack past their ends, or
  // passing within twice the flatness and the touch gap.
  const double reach = 2 * (m_slack + m_flat) + m_gap;
  visits = 0;
  while (top > 0 && visits++ < kMaxVisits) {
    const Task task = stack[--top];
    if (!task.a.box.meets(task.b.box, margin)) continue;
    if (apart(task.a, task.b, reach)) continue;
    if ((task.a.flat && task.b.flat) || task.depth >= kMaxDepth) {
      leaf(task.a.span, task.b.span);
      continue;
    }
    const bool splitA = !task.a.flat && (task.b.flat || task.a.box.diagonal() >= task.b.box.diagonal());
    const CurvePiece& curve = splitA ? A : B;
    const Side& whole = splitA ? task.a : task.b;
    const Span& s = whole.span;
    const CurveVec middle = curve.at(s.mid());
    const Side lo = side(curve, {s.t0, s.mid()}, whole.start, middle);
    const Side hi = side(curve, {s.mid(), s.t1}, middle, whole.end);
    // The later half goes first onto the stack, so the earlier half is looked at first.
    if (splitA) {
      stack[top++] = {hi, task.b, task.depth + 1};
      stack[top++] = {lo, task.b, task.depth + 1};
    } else {
      stack[top++] = {task.a, hi, task.depth + 1};
      stack[top++] = {task.a, lo, task.depth + 1};
    }
  }
  settleOverlaps();
  std::sort(m_found.begin(), m_found.end(), [](const CurveMeeting& p, const CurveMeeting& q) { return p.tA < q.tA; });
  return m_found;
}

} // namespace

double CurveVec::length() const
{
  return std::sqrt(x * x + y * y);
}

double CurveBox::diagonal() const
{
  return CurveVec{right - left, bottom - top}.length();
}

CurvePiece CurvePiece::segment(CurveVec a, CurveVec b)
{
  CurvePiece c;
  c.m_kind = Kind::Segment;
  c.m_p[0] = a;
  c.m_p[1] = b;
  return c;
}

CurvePiece CurvePiece::cubic(CurveVec p0, CurveVec p1, CurveVec p2, CurveVec p3)
{
  CurvePiece c;
  c.m_kind = Kind::Cubic;
  c.m_p[0] = p0;
  c.m_p[1] = p1;
  c.m_p[2] = p2;
  c.m_p[3] = p3;
  return c;
}

CurvePiece CurvePiece::ellipseArc(CurveVec centre, double rx, double ry, double from, double sweep)
{
  CurvePiece c;
  c.m_kind = Kind::EllipseArc;
  c.m_p[0] = centre;
  c.m_rx = std::fabs(rx);
  c.m_ry = std::fabs(ry);
  c.m_from = from;
  c.m_sweep = std::clamp(sweep, -2 * M_PI, 2 * M_PI);
  c.m_closed = std::fabs(c.m_sweep) >= 2 * M_PI;
  return c;
}

CurveVec CurvePiece::at(double t) const
{
  switch (m_kind) {
  case Kind::Segment:
    return lerp(m_p[0], m_p[1], t);
  case Kind::Cubic:
    return blossom(m_p, t, t, t);
  case Kind::EllipseArc: {
    const double a = m_from + t * m_sweep;
    return {m_p[0].x + m_rx * std::cos(a), m_p[0].y + m_ry * std::sin(a)};
  }
  }
  return {};
}

CurveVec CurvePiece::derivative(double t) const
{
  switch (m_kind) {
  case Kind::Segment:
    return m_p[1] - m_p[0];
  case Kind::Cubic: {
    const double u = 1 - t;
    return (m_p[1] - m_p[0]) * (3 * u * u) + (m_p[2] - m_p[1]) * (6 * u * t) + (m_p[3] - m_p[2]) * (3 * t * t);
  }
  case Kind::EllipseArc: {
    const double a = m_from + t * m_sweep;
    return CurveVec{-m_rx * std::sin(a), m_ry * std::cos(a)} * m_sweep;
  }
  }
  return {};
}

CurveBox CurvePiece::box(double t0, double t1) const
{
  CurveBox b;
  double deviation = 0;
  describe(t0, t1, at(t0), at(t1), b, deviation);
  return b;
}

void CurvePiece::describe(double t0, double t1, const CurveVec& start, const CurveVec& end, CurveBox& b,
                          double& deviation) const
{
  b = {kInfinity, kInfinity, -kInfinity, -kInfinity};
  const auto take = [&b](const CurveVec& p) {
    b.left = std::min(b.left, p.x);
    b.right = std::max(b.right, p.x);
    b.top = std::min(b.top, p.y);
    b.bottom = std::max(b.bottom, p.y);
  };
  switch (m_kind) {
  case Kind::Segment:
    take(start);
    take(end);
    deviation = 0;
    return;
  case Kind::Cubic: {
    // The piece lies inside the hull of its own control points, and strays from its chord no
    // farther than its inner control points do.
    const CurveVec& p0 = start;
    const CurveVec& p3 = end;
    const CurveVec p1 = blossom(m_p, t0, t0, t1), p2 = blossom(m_p, t0, t1, t1);
    take(p0);
    take(p1);
    take(p2);
    take(p3);
    deviation = std::max(distanceToSegment(p1, p0, p3), distanceToSegment(p2, p0, p3));
    return;
  }
  case Kind::EllipseArc: {
    take(start);
    take(end);
    double lo = m_from + t0 * m_sweep, hi = m_from + t1 * m_sweep;
    if (lo > hi) std::swap(lo, hi);
    // The sag of a stretched circle is at most that of its larger radius.
    deviation = hi - lo >= M_PI ? kInfinity : std::max(m_rx, m_ry) * (1 - std::cos((hi - lo) / 2));
    if (hi - lo >= 2 * M_PI) {
      take({m_p[0].x - m_rx, m_p[0].y - m_ry});
      take({m_p[0].x + m_rx, m_p[0].y + m_ry});
      return;
    }
    // Every axis point the angle passes.
    for (double k = std::ceil(lo / kHalfPi); k * kHalfPi <= hi; ++k) {
      const int quarter = int(std::fmod(std::fmod(k, 4.0) + 4.0, 4.0));
      const double cx = quarter == 0 ? 1 : (quarter == 2 ? -1 : 0);
      const double sy = quarter == 1 ? 1 : (quarter == 3 ? -1 : 0);
      take({m_p[0].x + m_rx * cx, m_p[0].y + m_ry * sy});
    }
    return;
  }
  }
}

double CurvePiece::scale() const
{
  const CurveBox b = box(0, 1);
  return std::max({std::fabs(b.left), std::fabs(b.right), std::fabs(b.top), std::fabs(b.bottom), b.diagonal()});
}

std::vector<CurveMeeting> FindCurveMeetings(const CurvePiece& a, const CurvePiece& b, long* work,
                                            long mostTouchSearches)
{
  if (!std::isfinite(a.scale()) || !std::isfinite(b.scale())) return {};
  MeetingSearch search(a, b, mostTouchSearches);
  long visits = 0;
  std::vector<CurveMeeting> found = search.run(visits);
  if (work) *work += visits + kTouchSearchWork * search.touchSearches;
  return found;
}
