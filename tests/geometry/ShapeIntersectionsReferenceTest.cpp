// The analytic finder against a plain reference: random lines, arcs, circles, ellipses and
// Béziers (fixed seed), each sampled densely along its true curve, and their crossings found
// between the samples. Every point the finder gives lies within 0.01 mm of both shapes, so none
// lies more than 0.01 mm beyond an end; every crossing of the reference has a point of the
// finder within 0.01 mm; and no two points of the finder stand at one place.
#include "geometry/SKIntersections.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace skivora::test;

namespace {

// Compares two independent ways of finding where a pair of random shapes meet. Each shape is
// sampled into a polyline, the polyline is indexed by grid cell, and the two grids are crossed
// segment by segment to give the reference. The finder works on the shapes themselves, and the
// comparison runs both ways: its points are measured against the polylines, and the reference
// crossings are looked up among its points. One random generator feeds all the pairs, so an added
// or removed draw changes every later shape.
struct P {
  double x, y;
};

P operator-(P a, P b)
{
  return {a.x - b.x, a.y - b.y};
}

double cross(P a, P b)
{
  return a.x * b.y - a.y * b.x;
}

// The true curve of a shape as a polyline whose chords stray less than a micron from it.
struct Sampled {
  TShapeKind kind;
  std::vector<P> points;
};

Sampled sample(const TSK_Path& s)
{
  Sampled out{s.FShapeType, {}};
  auto& pts = out.points;
  const auto arc = [&](P c, double rx, double ry, double from, double sweep) {
    const double r = std::max(rx, ry);
    // A chord over angle step strays r * step² / 8 from its circle, which this step makes 1e-6
    // whatever the radius. At r = 20 the step is 0.00063 rad, so a full turn takes 9935 chords.
    // Using the larger radius covers an ellipse too, as it is that circle squeezed along one axis.
    const double step = 2 * std::sqrt(2e-6 / r);
    const int n = std::max(8, int(std::ceil(std::fabs(sweep) / step)));
    for (int i = 0; i <= n; ++i) {
      const double a = from + sweep * i / n;
      pts.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
  };
  if (s.FShapeType == TShapeKind::Line) {
    pts = {{s.FStartPt.x, s.FStartPt.y}, {s.FEndPt.x, s.FEndPt.y}};
  } else if (s.FShapeType == TShapeKind::Bezier) {
    const P p[4] = {{s.FStartPt.x, s.FStartPt.y},
                    {s.FBezierCp1.x, s.FBezierCp1.y},
                    {s.FBezierCp2.x, s.FBezierCp2.y},
                    {s.FEndPt.x, s.FEndPt.y}};
    // With control points in the 30 by 30 square of randomShape, this many even steps in t keep
    // the chords within 1e-7 of the curve.
    const int n = 40000;
    for (int i = 0; i <= n; ++i) {
      const double t = double(i) / n, u = 1 - t;
      const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
      pts.push_back({b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
                     b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y});
    }
  } else if (s.FShapeType == TShapeKind::Ellipse) {
    arc({s.FCenter.x, s.FCenter.y}, s.FWidth / 2.0, s.FHeight / 2.0, 0, 2 * M_PI);
  } else if (s.FShapeType == TShapeKind::Arc) {
    const P c{s.FCenter.x, s.FCenter.y};
    // FWidth is the radius of an arc but the full width of an ellipse, hence no halving here. A
    // negative sweep runs the points backwards, still from start to end.
    arc(c, s.FWidth, s.FWidth, std::atan2(s.FStartPt.y - c.y, s.FStartPt.x - c.x), s.FSweepAngle * M_PI / 180.0);
  }
  return out;
}

// The segments of a polyline by grid cell, for crossing and distance look-ups.
class SegmentGrid {
public:
  static constexpr double kCell = 0.25;

  explicit SegmentGrid(const std::vector<P>& pts) : m_pts(pts)
  {
    // Written as i + 1 < size so that an empty list gives no segments instead of wrapping below
    // zero.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
      forCells(box(pts[i], pts[i + 1], 0), [&](int64_t key) { m_cells[key].push_back(i); });
  }

  // Segment indexes whose cells meet the box grown by margin.
  std::vector<size_t> near(P a, P b, double margin) const
  {
    std::vector<size_t> out;
    forCells(box(a, b, margin), [&](int64_t key) {
      auto it = m_cells.find(key);
      if (it != m_cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    });
    // A segment is filed under every cell its box touches, so it can be collected several times.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

  double distance(P p, double reach) const
  {
    // Stays 1e300 when no segment is filed near p. Segments farther off than reach may be missed,
    // so only a result within reach is sure to be the smallest.
    double best = 1e300;
    for (size_t i : near(p, p, reach)) {
      const P a = m_pts[i], d = m_pts[i + 1] - a;
      const double len2 = d.x * d.x + d.y * d.y;
      const double t = len2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(a.x + t * d.x - p.x, a.y + t * d.y - p.y));
    }
    return best;
  }

  const std::vector<P>& points() const { return m_pts; }

private:
  struct Box {
    int64_t x0, y0, x1, y1;
  };
  static Box box(P a, P b, double m)
  {
    // Floor rather than a plain cast, which would round towards zero: -0.1 belongs in cell -1, not
    // 0.
    return {
        int64_t(std::floor((std::min(a.x, b.x) - m) / kCell)), int64_t(std::floor((std::min(a.y, b.y) - m) / kCell)),
        int64_t(std::floor((std::max(a.x, b.x) + m) / kCell)), int64_t(std::floor((std::max(a.y, b.y) + m) / kCell))};
  }
  template <class F> static void forCells(const Box& b, F f)
  {
    // Cell (2, -1) gets key 2000005. Two cells sharing a key would only add candidates, which the
    // exact tests on the segments then weigh as usual.
    for (int64_t x = b.x0; x <= b.x1; ++x)
      for (int64_t y = b.y0; y <= b.y1; ++y) f(x * 1000003 + y);
  }

  // Held by reference, so the point list must outlive the grid and stay unchanged.
  const std::vector<P>& m_pts;
  std::map<int64_t, std::vector<size_t>> m_cells;
};

// Where the two polylines cross, one point per place.
std::vector<P> referenceCrossings(const SegmentGrid& a, const SegmentGrid& b)
{
  std::vector<P> out;
  const auto& pa = a.points();
  const auto& pb = b.points();
  for (size_t i = 0; i + 1 < pa.size(); ++i) {
    const P p = pa[i], d = pa[i + 1] - p;
    for (size_t j : b.near(pa[i], pa[i + 1], 0)) {
      const P q = pb[j], e = pb[j + 1] - q;
      const double den = cross(d, e);
      if (den == 0) continue;
      // Solves p + u * d = q + v * e. With p = (0, 0), d = (4, 0), q = (1, -1), e = (0, 2), den is
      // 8, u = 2 / 8 and v = 4 / 8, so they cross at (1, 0).
      const double u = cross(q - p, e) / den, v = cross(q - p, d) / den;
      if (u < 0 || u > 1 || v < 0 || v > 1) continue;
      const P x{p.x + u * d.x, p.y + u * d.y};
      // Both ends of a segment count, so a crossing at a joint turns up in each neighbouring
      // segment; the first one found is kept.
      if (std::none_of(out.begin(), out.end(), [&](P o) { return std::hypot(o.x - x.x, o.y - x.y) < 0.008; }))
        out.push_back(x);
    }
  }
  return out;
}

std::unique_ptr<TSK_Path> randomShape(std::mt19937& rng, int id)
{
  std::uniform_real_distribution<float> pos(0, 30), size(3, 20), angle(0, 360), unit(0, 1);
  auto point = [&] { return TPointF{pos(rng), pos(rng)}; };
  switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
  case 0:
    return makeLine(point(), point(), id);
  case 1: {
    float sweep = (unit(rng) * 2 - 1) * 340.0f;
    // Small negative sweeps also become +10: a draw of 0.49 gives -6.8, then 10.
    if (std::fabs(sweep) < 10) sweep = 10;
    return makeArc(point(), size(rng), angle(rng), sweep, id);
  }
  case 2:
    return makeCircle(point(), size(rng), id);
  case 3: {
    auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
    const float w = 2 * size(rng);
    float h = 2 * size(rng);
    // Keeps this case a true ellipse, since circles have their own: 20 by 20.4 becomes 20 by 22.
    if (std::fabs(w - h) < 1) h = w + 2;
    s->drawEllipsePath(point(), w, h);
    return s;
  }
  default:
    return makeBezier(point(), point(), point(), point(), id);
  }
}

} // namespace

TEST(ShapeIntersectionsReference, RandomPairsAgreeWithDenseSamplingWithin0_01)
{
  constexpr double kAgreement = 0.01;
  std::mt19937 rng(20240611);
  int crossingsSeen = 0;
  for (int pair = 0; pair < 400; ++pair) {
    auto a = randomShape(rng, 1);
    auto b = randomShape(rng, 2);
    SCOPED_TRACE(testing::Message() << "pair " << pair << ": " << ShapeKindText(a->FShapeType) << " and "
                                    << ShapeKindText(b->FShapeType));
    const Sampled sa = sample(*a), sb = sample(*b);
    const SegmentGrid ga(sa.points), gb(sb.points);
    const auto found = GetPathIntersections(a.get(), b.get());
    const auto reference = referenceCrossings(ga, gb);
    crossingsSeen += int(reference.size());

    for (const auto& rec : found) {
      const P p{rec->FPoint.x, rec->FPoint.y};
      // The reach is wider than the agreement, so a point slightly too far off still reports its
      // real distance.
      EXPECT_LE(ga.distance(p, 0.05), kAgreement) << "off the first shape at " << p.x << ", " << p.y;
      EXPECT_LE(gb.distance(p, 0.05), kAgreement) << "off the second shape at " << p.x << ", " << p.y;
    }
    for (const P& x : reference) {
      const bool matched = std::any_of(found.begin(), found.end(), [&](const auto& rec) {
        return std::hypot(rec->FPoint.x - x.x, rec->FPoint.y - x.y) <= kAgreement;
      });
      EXPECT_TRUE(matched) << "crossing at " << x.x << ", " << x.y << " not found";
    }
    for (size_t i = 0; i < found.size(); ++i)
      for (size_t j = i + 1; j < found.size(); ++j) {
        const bool same = std::fabs(found[i]->FPoint.x - found[j]->FPoint.x) <= 0.008f &&
                          std::fabs(found[i]->FPoint.y - found[j]->FPoint.y) <= 0.008f;
        EXPECT_FALSE(same) << "two records at one place";
      }
  }
  // Without this, a reference that found nothing would let the matching loop above pass without
  // comparing anything.
  EXPECT_GT(crossingsSeen, 250) << "the drawing has crossings to compare";
}
