#include "io/SolidAssembly.h"

#include "io/CapCutter.h"
#include "io/RingConformer.h"

#include <cmath>

namespace skivora {

namespace {

TVec3 at(const poly::PointD& p, double z)
{
  return {p.x, p.y, z};
}

size_t rightmostIndex(const poly::PathD& ring)
{
  size_t best = 0;
  for (size_t i = 1; i < ring.size(); ++i)
    if (ring[i].x > ring[best].x || (std::fabs(ring[i].x - ring[best].x) <= 1e-12 && ring[i].y < ring[best].y))
      best = i;
  return best;
}

size_t nearestIndex(const poly::PointD& p, const poly::PathD& ring)
{
  size_t best = 0;
  double bestSq = 0.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const double dx = ring[i].x - p.x, dy = ring[i].y - p.y, d = dx * dx + dy * dy;
    if (i == 0 || d < bestSq) {
      best = i;
      bestSq = d;
    }
  }
  return best;
}

// Position of each point along the ring from `start`, as a fraction of the perimeter; the entry
// after the last point is 1.
std::vector<double> perimeterFractions(const poly::PathD& ring, size_t start)
{
  const size_t n = ring.size();
  std::vector<double> f(n + 1, 0.0);
  for (size_t k = 0; k < n; ++k) {
    const poly::PointD& a = ring[(start + k) % n];
    const poly::PointD& b = ring[(start + k + 1) % n];
    f[k + 1] = f[k] + std::hypot(b.x - a.x, b.y - a.y);
  }
  const double total = f[n];
  for (double& v : f) v = total > 0.0 ? v / total : 0.0;
  f[n] = 1.0;
  return f;
}

} // namespace

SolidAssembly::RingId SolidAssembly::addRing(poly::PathD ring)
{
  m_rings.push_back(std::move(ring));
  return m_rings.size() - 1;
}

void SolidAssembly::addBand(RingId lower, double zLower, RingId upper, double zUpper, bool hole)
{
  m_parts.push_back({false, m_bands.size()});
  m_bands.push_back({lower, upper, zLower, zUpper, hole});
}

void SolidAssembly::addCap(std::vector<poly::PolygonD> polygons, double z, bool facingUp)
{
  m_parts.push_back({true, m_caps.size()});
  m_caps.push_back({std::move(polygons), z, z, facingUp, false});
}

void SolidAssembly::addSlabCaps(std::vector<poly::PolygonD> polygons, double zBottom, double zTop)
{
  m_parts.push_back({true, m_caps.size()});
  m_caps.push_back({std::move(polygons), zBottom, zTop, true, true});
}

std::optional<std::string> SolidAssembly::build(TTriangleList& out)
{
  for (Cap& cap : m_caps) {
    std::vector<poly::PolygonD> pieces;
    for (const poly::PolygonD& p : cap.pieces) {
      std::vector<poly::PolygonD> cut = CutIntoPieces(p);
      pieces.insert(pieces.end(), std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
    }
    cap.pieces = std::move(pieces);
  }

  std::vector<size_t> sizesBefore;
  std::vector<poly::PathD*> all;
  for (poly::PathD& r : m_rings) {
    sizesBefore.push_back(r.size());
    all.push_back(&r);
  }
  for (Cap& cap : m_caps)
    for (poly::PolygonD& p : cap.pieces) {
      all.push_back(&p.outer);
      for (poly::PathD& h : p.holes) all.push_back(&h);
    }
  ConformRings(all);
  m_unchanged.clear();
  for (size_t i = 0; i < m_rings.size(); ++i) m_unchanged.push_back(m_rings[i].size() == sizesBefore[i]);

  std::vector<std::vector<poly::TriangleD>> capTriangles;
  for (const Cap& cap : m_caps) {
    if (cap.pieces.empty()) {
      capTriangles.emplace_back();
      continue;
    }
    poly::Triangulation t = poly::Triangulate(cap.pieces);
    if (!t.ok()) return t.error;
    capTriangles.push_back(std::move(t.triangles));
  }

  for (const Part& part : m_parts) {
    if (!part.isCap) {
      const Band& b = m_bands[part.index];
      const bool pointByPoint = b.lower == b.upper || (m_unchanged[b.lower] && m_unchanged[b.upper]);
      StitchBand(m_rings[b.lower], b.zLower, m_rings[b.upper], b.zUpper, b.hole, pointByPoint, out);
      continue;
    }
    const Cap& cap = m_caps[part.index];
    for (const poly::TriangleD& t : capTriangles[part.index]) {
      if (cap.slab) {
        out.push_back({at(t.a, cap.zTop), at(t.b, cap.zTop), at(t.c, cap.zTop)});
        out.push_back({at(t.c, cap.zBottom), at(t.b, cap.zBottom), at(t.a, cap.zBottom)});
      } else if (cap.facingUp) {
        out.push_back({at(t.a, cap.zTop), at(t.b, cap.zTop), at(t.c, cap.zTop)});
      } else {
        out.push_back({at(t.c, cap.zTop), at(t.b, cap.zTop), at(t.a, cap.zTop)});
      }
    }
  }
  return std::nullopt;
}

void StitchBand(const poly::PathD& A, double za, const poly::PathD& B, double zb, bool hole, bool pointByPoint,
                TTriangleList& out)
{
  const size_t n = A.size(), m = B.size();
  if (n < 3 || m < 3) return;
  if (n != m) pointByPoint = false;
  // (a0, a1) run along the lower ring, b along the upper one.
  auto quadHalf = [&](const TVec3& a0, const TVec3& a1, const TVec3& b) {
    out.push_back(hole ? TTriangle3D{a1, a0, b} : TTriangle3D{a0, a1, b});
  };
  auto upperHalf = [&](const TVec3& a0, const TVec3& b1, const TVec3& b0) {
    out.push_back(hole ? TTriangle3D{b1, a0, b0} : TTriangle3D{a0, b1, b0});
  };

  if (pointByPoint) {
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      const TVec3 a0 = at(A[i], za), a1 = at(A[j], za), b1 = at(B[j], zb), b0 = at(B[i], zb);
      quadHalf(a0, a1, b1);
      upperHalf(a0, b1, b0);
    }
    return;
  }
  const size_t sa = rightmostIndex(A);
  const size_t sb = nearestIndex(A[sa], B);
  const std::vector<double> fa = perimeterFractions(A, sa), fb = perimeterFractions(B, sb);
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    const TVec3 a0 = at(A[(sa + i) % n], za), b0 = at(B[(sb + j) % m], zb);
    if (j == m || (i < n && fa[i + 1] <= fb[j + 1])) {
      quadHalf(a0, at(A[(sa + i + 1) % n], za), b0);
      ++i;
    } else {
      upperHalf(a0, at(B[(sb + j + 1) % m], zb), b0);
      ++j;
    }
  }
}

} // namespace skivora
