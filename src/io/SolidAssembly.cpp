#include "io/SolidAssembly.h"

#include "io/CapCutter.h"
#include "io/RingConformer.h"

#include <algorithm>
#include <cmath>

namespace skivora {

namespace {

TVec3 at(const poly::PointD& p, double z)
{
  return {p.x, p.y, z};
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
  // With the rings apart, only the points that cutting the caps adds can lie on an edge of
  // another ring.
  std::vector<poly::PointD> added;
  for (Cap& cap : m_caps) {
    std::vector<poly::PolygonD> pieces;
    for (const poly::PolygonD& p : cap.pieces) {
      std::vector<poly::PolygonD> cut = CutIntoPieces(p, m_ringsApart ? &added : nullptr);
      pieces.insert(pieces.end(), std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
    }
    cap.pieces = std::move(pieces);
  }

  std::vector<poly::PathD*> all;
  for (poly::PathD& r : m_rings) all.push_back(&r);
  for (Cap& cap : m_caps)
    for (poly::PolygonD& p : cap.pieces) {
      all.push_back(&p.outer);
      for (poly::PathD& h : p.holes) all.push_back(&h);
    }
  if (m_ringsApart) {
    std::sort(added.begin(), added.end(),
              [](const poly::PointD& a, const poly::PointD& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    added.erase(std::unique(added.begin(), added.end()), added.end());
  }
  m_anchors = ConformRings(all, m_ringsApart ? &added : nullptr);
  m_anchors.resize(m_rings.size());

  std::vector<std::vector<poly::TriangleD>> capTriangles;
  for (const Cap& cap : m_caps) {
    if (cap.pieces.empty()) {
      capTriangles.emplace_back();
      continue;
    }
    // Pieces cut from one strictly simple polygon are strictly simple themselves.
    poly::Triangulation t = poly::Triangulate(cap.pieces, m_ringsApart ? poly::TriangulationKind::EarsWhereSimple
                                                                       : poly::TriangulationKind::Delaunay);
    if (!t.ok()) return t.error;
    capTriangles.push_back(std::move(t.triangles));
  }

  size_t total = 0;
  for (const Part& part : m_parts) {
    if (part.isCap) {
      total += capTriangles[part.index].size() * (m_caps[part.index].slab ? 2 : 1);
    } else {
      const Band& b = m_bands[part.index];
      total += m_rings[b.lower].size() + m_rings[b.upper].size();
    }
  }
  // Many assemblies append to one list: growing it by exactly what each needs would copy every
  // earlier triangle on every call.
  if (out.capacity() < out.size() + total) out.reserve(std::max(out.size() + total, 2 * out.capacity()));
  for (const Part& part : m_parts) {
    if (!part.isCap) {
      const Band& b = m_bands[part.index];
      const poly::PathD& lower = m_rings[b.lower];
      const poly::PathD& upper = m_rings[b.upper];
      if (b.lower == b.upper)
        StitchBand(lower, b.zLower, upper, b.zUpper, b.hole, out);
      else
        StitchAnchoredBand(lower, b.zLower, upper, b.zUpper, b.hole, m_anchors[b.lower], m_anchors[b.upper], out);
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

namespace {

// Writes the triangles of a band: fans over the edges of one ring between two of its points,
// with the apex on the other ring.
struct BandWriter {
  const poly::PathD& A;
  double za;
  const poly::PathD& B;
  double zb;
  bool hole;
  TTriangleList& out;

  // The lower ring's edges from point `from` to `to` (going round), apex B[apex]: the halves
  // (a0, a1, b) of the band's quads.
  void lowerFan(size_t from, size_t to, size_t apex)
  {
    const TVec3 b = at(B[apex], zb);
    for (size_t i = from; i != to; i = (i + 1) % A.size()) {
      const TVec3 u = at(A[i], za), v = at(A[(i + 1) % A.size()], za);
      out.push_back(hole ? TTriangle3D{v, u, b} : TTriangle3D{u, v, b});
    }
  }
  // The upper ring's edges from `from` to `to`, apex A[apex]: the halves (a, b1, b0).
  void upperFan(size_t from, size_t to, size_t apex)
  {
    const TVec3 a = at(A[apex], za);
    for (size_t j = from; j != to; j = (j + 1) % B.size()) {
      const TVec3 p = at(B[j], zb), q = at(B[(j + 1) % B.size()], zb);
      out.push_back(hole ? TTriangle3D{q, a, p} : TTriangle3D{a, q, p});
    }
  }
};

// Position of each anchor along the ring from anchor `start`, as a fraction of the perimeter;
// the entry after the last anchor is 1.
std::vector<double> anchorFractions(const poly::PathD& ring, const std::vector<size_t>& anchors, size_t start)
{
  const size_t k = anchors.size();
  std::vector<double> f(k + 1, 0.0);
  for (size_t s = 0; s < k; ++s) {
    const poly::PointD& a = ring[anchors[(start + s) % k]];
    const poly::PointD& b = ring[anchors[(start + s + 1) % k]];
    f[s + 1] = f[s] + std::hypot(b.x - a.x, b.y - a.y);
  }
  const double total = f[k];
  for (double& v : f) v = total > 0.0 ? v / total : 0.0;
  f[k] = 1.0;
  return f;
}

} // namespace

void StitchAnchoredBand(const poly::PathD& A, double za, const poly::PathD& B, double zb, bool hole,
                        const std::vector<size_t>& anchorsA, const std::vector<size_t>& anchorsB, TTriangleList& out)
{
  const size_t k = anchorsA.size(), l = anchorsB.size();
  if (A.size() < 3 || B.size() < 3 || k < 3 || l < 3) return;
  BandWriter band{A, za, B, zb, hole, out};
  if (k == l) {
    for (size_t s = 0; s < k; ++s) {
      band.lowerFan(anchorsA[s], anchorsA[(s + 1) % k], anchorsB[(s + 1) % k]);
      band.upperFan(anchorsB[s], anchorsB[(s + 1) % k], anchorsA[s]);
    }
    return;
  }
  // Different counts: start at matching anchors and step along both rings, always on the one
  // whose next anchor comes first by the share of its perimeter.
  size_t sa = 0;
  for (size_t s = 1; s < k; ++s) {
    const poly::PointD& p = A[anchorsA[s]];
    const poly::PointD& best = A[anchorsA[sa]];
    if (p.x > best.x || (std::fabs(p.x - best.x) <= 1e-12 && p.y < best.y)) sa = s;
  }
  size_t sb = 0;
  double bestSq = 0.0;
  for (size_t t = 0; t < l; ++t) {
    const double dx = B[anchorsB[t]].x - A[anchorsA[sa]].x, dy = B[anchorsB[t]].y - A[anchorsA[sa]].y;
    if (t == 0 || dx * dx + dy * dy < bestSq) {
      sb = t;
      bestSq = dx * dx + dy * dy;
    }
  }
  const std::vector<double> fa = anchorFractions(A, anchorsA, sa), fb = anchorFractions(B, anchorsB, sb);
  size_t i = 0, j = 0;
  while (i < k || j < l) {
    const size_t a0 = anchorsA[(sa + i) % k], b0 = anchorsB[(sb + j) % l];
    if (j == l || (i < k && fa[i + 1] <= fb[j + 1])) {
      band.lowerFan(a0, anchorsA[(sa + i + 1) % k], b0);
      ++i;
    } else {
      band.upperFan(b0, anchorsB[(sb + j + 1) % l], a0);
      ++j;
    }
  }
}

void StitchBand(const poly::PathD& A, double za, const poly::PathD& B, double zb, bool hole, TTriangleList& out)
{
  auto every = [](size_t n) {
    std::vector<size_t> all(n);
    for (size_t i = 0; i < n; ++i) all[i] = i;
    return all;
  };
  StitchAnchoredBand(A, za, B, zb, hole, every(A.size()), every(B.size()), out);
}

} // namespace skivora
