#pragma once
// Where two exact curves meet: a straight segment, a cubic Bézier or an arc of an axis-aligned
// ellipse (a circle being the ellipse of equal radii). The curves are compared through the
// bounding boxes of their halves, recursively, so the work follows the number of places where
// they come close, not their length: two curves 20 m long cost what two short ones cost.
//
// Points are found on the chords of pieces flat to a small fraction of a millimetre and then
// polished on the curves themselves, so they lie on both curves to well under a micron.
// Stretches along which the curves run together give their two end points only, and the
// crossings where one passes to the other side of the other within them.
#include <optional>
#include <vector>

struct CurveVec {
  double x = 0, y = 0;
  CurveVec operator+(const CurveVec& o) const { return {x + o.x, y + o.y}; }
  CurveVec operator-(const CurveVec& o) const { return {x - o.x, y - o.y}; }
  CurveVec operator*(double f) const { return {x * f, y * f}; }
  double dot(const CurveVec& o) const { return x * o.x + y * o.y; }
  double cross(const CurveVec& o) const { return x * o.y - y * o.x; }
  double length() const;
};

struct CurveBox {
  double left, top, right, bottom;
  bool meets(const CurveBox& o, double margin) const
  {
    return left <= o.right + margin && right >= o.left - margin && top <= o.bottom + margin && bottom >= o.top - margin;
  }
  double diagonal() const;
};

// One curve over the parameter t in [0, 1]; it may be evaluated a little outside that range.
class CurvePiece {
public:
  static CurvePiece segment(CurveVec a, CurveVec b);
  static CurvePiece cubic(CurveVec p0, CurveVec p1, CurveVec p2, CurveVec p3);
  // centre + (rx cos θ, ry sin θ) for θ from `from` over `sweep` (radians, +x towards +y).
  static CurvePiece ellipseArc(CurveVec centre, double rx, double ry, double from, double sweep);

  CurveVec at(double t) const;
  CurveVec derivative(double t) const;
  // A box holding the curve between t0 and t1 (t0 <= t1).
  CurveBox box(double t0, double t1) const;
  // How far the curve between t0 and t1 may stray from its chord, with its box; given the points
  // at t0 and t1, which the search has at hand.
  void describe(double t0, double t1, const CurveVec& start, const CurveVec& end, CurveBox& box,
                double& deviation) const;
  // A whole ellipse: its two ends are one point, and nothing lies beyond them.
  bool closed() const { return m_closed; }
  // The largest coordinate or extent, which sets the precision the curve can be compared at.
  double scale() const;

private:
  enum class Kind { Segment, Cubic, EllipseArc };
  Kind m_kind = Kind::Segment;
  CurveVec m_p[4];
  double m_rx = 0, m_ry = 0, m_from = 0, m_sweep = 0;
  bool m_closed = false;
};

struct CurveMeeting {
  CurveVec point;
  double tA = 0; // parameters on the two curves
  double tB = 0;
  bool overlapEnd = false; // an end of a stretch along which the curves run together
};

// A meeting may lie this far beyond an open curve's end (mm): a line stopping that short of
// another still meets it, as two ends this close are one point.
inline constexpr double kCurveEndSlack = 0.008;
// Curves closer than this without crossing touch (mm).
inline constexpr double kCurveTouchGap = 0.0005;

// Searches for a touch (pieces that come close without their chords crossing) made for one pair
// of curves, at most. A real pair comes close at a few places, each asking a few; two copies a
// hair apart ask one at every piece along their length, each costing thousands of evaluations,
// without ever touching. Crossings never wait on it: where chords pass close, the side of one
// curve the other lies on is looked at, uncapped, and every change of side is followed to its
// crossing, also along stretches where the curves stay within the touch gap of each other.
inline constexpr long kMostTouchSearches = 64;

// The meetings of two curves in the order of their parameter on `a`; meetings closer than 0.008 mm
// in each coordinate are one. The work is bounded whatever the curves are; `work`, when given,
// is increased by what it took, in pairs of pieces looked at (a touch search counts as many).
// `mostTouchSearches` replaces the cap on touch searches (to compare with the search without it).
std::vector<CurveMeeting> FindCurveMeetings(const CurvePiece& a, const CurvePiece& b, long* work = nullptr,
                                            long mostTouchSearches = kMostTouchSearches);
