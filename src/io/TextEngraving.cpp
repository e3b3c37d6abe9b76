#include "io/TextEngraving.h"

#include "io/LocalBooleans.h"
#include "io/SolidParts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

namespace skivora {

namespace {

using solid::kGridPrecision;

// Where the pocket of one piece lies, and the marks its text makes.
struct PocketPlan {
  std::optional<solid::BevelLevels> levels; // set for a bevelled piece
  std::vector<poly::PolygonD> text;
  double faceZ = 0.0;  // the engraved face
  double floorZ = 0.0; // the pocket floor
  double plainZ = 0.0; // the other face
};

// The holes of the polygon that come near the text; holes away from it change nothing the
// text could reach.
void addHolesNear(const poly::PolygonD& polygon, const poly::BoundsD& textBox, poly::PathsD& area)
{
  for (const poly::PathD& hole : polygon.holes)
    if (poly::BoundsOf(hole).meets(textBox, 2.0 * kTextRimMargin)) area.push_back(hole);
}

// The part of the bevelled piece that lies inside the solid over the whole pocket depth, near
// the text. The ring sets from the face down to the first one past the floor share their holes
// and their outer rings are nested, so it is the intersection of those outer rings less the
// holes.
poly::PathsD pocketArea(const solid::BevelLevels& levels, double faceZ, double floorZ, const poly::BoundsD& textBox)
{
  const double lo = std::min(faceZ, floorZ), hi = std::max(faceZ, floorZ);
  poly::PathsD area;
  bool first = true;
  const size_t n = levels.z.size();
  for (size_t k = 0; k < n; ++k) {
    const bool within = levels.z[k] >= lo && levels.z[k] <= hi;
    const bool bracketsFloor = (floorZ > faceZ && levels.z[k] > hi && (k == 0 || levels.z[k - 1] <= hi)) ||
                               (floorZ < faceZ && levels.z[k] < lo && (k + 1 == n || levels.z[k + 1] >= lo));
    if (!within && !bracketsFloor) continue;
    const poly::PathsD outer{levels.polygons[k].outer};
    area = first ? outer : poly::PolygonsToPaths(poly::Intersect(area, outer, poly::FillRule::EvenOdd, kGridPrecision));
    first = false;
  }
  if (!area.empty()) addHolesNear(levels.polygons.front(), textBox, area);
  return area;
}

PocketPlan planPocket(const poly::PolygonD& piece, const poly::PathsD& text, bool onBottom,
                      const TExtrudeSettings& settings, double depth)
{
  PocketPlan plan;
  if (solid::WantsBevel(settings)) {
    std::string reason;
    try {
      plan.levels = solid::BevelLevelsOf(piece, settings, reason);
    } catch (const poly::PolygonError&) {
      plan.levels.reset(); // the bevel is given up as in a plain extrusion
    }
  }
  const poly::BoundsD textBox = poly::BoundsOf(text);
  poly::PathsD area;
  if (plan.levels) {
    plan.faceZ = onBottom ? plan.levels->z.back() : plan.levels->z.front();
    plan.plainZ = onBottom ? plan.levels->z.front() : plan.levels->z.back();
    plan.floorZ = onBottom ? plan.faceZ - depth : plan.faceZ + depth;
    area = pocketArea(*plan.levels, plan.faceZ, plan.floorZ, textBox);
  } else {
    plan.faceZ = onBottom ? settings.Height : 0.0;
    plan.plainZ = onBottom ? 0.0 : settings.Height;
    plan.floorZ = onBottom ? settings.Height - depth : depth;
    area.push_back(piece.outer);
    addHolesNear(piece, textBox, area);
  }
  if (poly::BoundsOf(area).meets(textBox)) plan.text = EngravingMarks(text, area, kTextRimMargin);
  return plan;
}

struct PointHash {
  size_t operator()(const poly::PointD& p) const
  {
    const uint64_t h = std::bit_cast<uint64_t>(p.x) * 0x9E3779B97F4A7C15ull ^ std::bit_cast<uint64_t>(p.y);
    return size_t(h ^ (h >> 31));
  }
};

// Half the side of the square cut out where marks meet at a point: two steps of their grid.
constexpr double kPinchCut = 0.02;
constexpr int kMaxPinchRounds = 3;

// A square round every point where two rings of the polygons meet, or one ring meets itself.
poly::PathsD pinchCutters(const std::vector<poly::PolygonD>& polygons)
{
  std::unordered_map<poly::PointD, int, PointHash> uses;
  for (const poly::PathD& ring : poly::PolygonsToPaths(polygons))
    for (const poly::PointD& p : ring) ++uses[p];
  poly::PathsD cutters;
  for (const auto& [p, count] : uses)
    if (count > 1)
      cutters.push_back({{p.x - kPinchCut, p.y - kPinchCut},
                         {p.x + kPinchCut, p.y - kPinchCut},
                         {p.x + kPinchCut, p.y + kPinchCut},
                         {p.x - kPinchCut, p.y + kPinchCut}});
  return cutters;
}

// Index of the ring among `rings` that is the same closed ring as `ring` (same points in the
// same order, from any start), or -1.
class RingMatcher {
public:
  explicit RingMatcher(const poly::PathsD& rings) : m_rings(rings)
  {
    for (size_t r = 0; r < rings.size(); ++r)
      for (size_t i = 0; i < rings[r].size(); ++i) m_where.emplace(rings[r][i], std::pair{r, i});
  }
  int find(const poly::PathD& ring) const
  {
    if (ring.empty()) return -1;
    const auto [begin, end] = m_where.equal_range(ring[0]);
    for (auto it = begin; it != end; ++it) {
      const auto [r, start] = it->second;
      const poly::PathD& other = m_rings[r];
      if (other.size() != ring.size()) continue;
      bool same = true;
      for (size_t k = 0; k < ring.size() && same; ++k) same = other[(start + k) % other.size()] == ring[k];
      if (same) return int(r);
    }
    return -1;
  }

private:
  const poly::PathsD& m_rings;
  std::unordered_multimap<poly::PointD, std::pair<size_t, size_t>, PointHash> m_where;
};

// A straight piece as two layers: from the face to the floor the material is the piece less
// the text, from the floor to the other face the whole piece. Each layer's rings (material on
// their left) get walls through the layer; a ring both layers share gets one wall through both.
void addStraightPocket(SolidAssembly& assembly, const poly::PolygonD& piece, const std::vector<poly::PolygonD>& face,
                       const PocketPlan& plan)
{
  const poly::PathsD pieceRings = poly::PolygonsToPaths({piece});
  const poly::PathsD faceRings = poly::PolygonsToPaths(face);
  const RingMatcher matcher(pieceRings);
  std::vector<bool> shared(pieceRings.size(), false);
  const double faceLo = std::min(plan.faceZ, plan.floorZ), faceHi = std::max(plan.faceZ, plan.floorZ);
  const double plainLo = std::min(plan.floorZ, plan.plainZ), plainHi = std::max(plan.floorZ, plan.plainZ);
  for (const poly::PathD& ring : faceRings) {
    const auto id = assembly.addRing(ring);
    const int same = matcher.find(ring);
    if (same >= 0 && !shared[size_t(same)]) {
      shared[size_t(same)] = true;
      assembly.addBand(id, std::min(faceLo, plainLo), id, std::max(faceHi, plainHi), false);
    } else {
      assembly.addBand(id, faceLo, id, faceHi, false);
    }
  }
  for (size_t r = 0; r < pieceRings.size(); ++r) {
    if (shared[r]) continue;
    const auto id = assembly.addRing(pieceRings[r]);
    assembly.addBand(id, plainLo, id, plainHi, false);
  }
}

// The bevelled piece: its ring sets lofted as usual, and a pocket that lies wholly inside.
void addBevelledPocket(SolidAssembly& assembly, const PocketPlan& plan)
{
  const double lo = std::min(plan.faceZ, plan.floorZ), hi = std::max(plan.faceZ, plan.floorZ);
  for (const poly::PolygonD& t : plan.text) {
    // Outer rings run counter-clockwise and holes clockwise: with the hole flag both face into
    // the pocket, round the letter and round the island of its counter.
    const auto outer = assembly.addRing(t.outer);
    assembly.addBand(outer, lo, outer, hi, true);
    for (const poly::PathD& h : t.holes) {
      const auto hole = assembly.addRing(h);
      assembly.addBand(hole, lo, hole, hi, true);
    }
  }
  solid::AddBevelWalls(assembly, *plan.levels);
}

std::optional<std::string> buildEngraved(const poly::PolygonD& piece, const PocketPlan& plan, bool onBottom,
                                         TTriangleList& triangles, const TExtrudeSettings& settings)
{
  const poly::PolygonD& faceLevel =
      plan.levels ? (onBottom ? plan.levels->polygons.back() : plan.levels->polygons.front()) : piece;
  const poly::PolygonD& plainLevel =
      plan.levels ? (onBottom ? plan.levels->polygons.front() : plan.levels->polygons.back()) : piece;
  const std::vector<poly::PolygonD> face =
      solid::WithArea(poly::DifferenceLocal({faceLevel}, poly::PolygonsToPaths(plan.text)));

  SolidAssembly assembly;
  // The plain face looks away from the piece; the engraved face and the pocket floor look the
  // other way: up when the text is on the bottom face, down when on the top face.
  assembly.addCap({plainLevel}, plan.plainZ, !onBottom);
  assembly.addCap(face, plan.faceZ, onBottom);
  assembly.addCap(plan.text, plan.floorZ, onBottom);
  if (plan.levels)
    addBevelledPocket(assembly, plan);
  else
    addStraightPocket(assembly, piece, face, plan);
  return solid::BuildInto(assembly, triangles, settings);
}

poly::PathsD textRings(const std::vector<TPolyRegion>& texts)
{
  poly::PathsD rings;
  for (const TPolyRegion& t : texts) {
    poly::PathsD r = RegionToPathsD(t);
    rings.insert(rings.end(), std::make_move_iterator(r.begin()), std::make_move_iterator(r.end()));
  }
  return rings;
}

} // namespace

std::vector<poly::PolygonD> EngravingMarks(const poly::PathsD& textRings, const poly::PathsD& area, double margin)
{
  if (textRings.empty() || area.empty()) return {};
  const auto offset = [](const poly::PathsD& paths, double delta) {
    return paths.empty() ? paths : poly::InflatePaths(paths, delta, poly::JoinKind::Round, 3.0, kMarkPrecision, 0.0);
  };
  const poly::PathsD inner = offset(area, -margin);
  if (inner.empty()) return {};
  const poly::PathsD united = poly::PolygonsToPaths(poly::Union(textRings, poly::FillRule::NonZero, kMarkPrecision));
  const poly::PathsD clipped =
      poly::PolygonsToPaths(poly::Intersect(united, inner, poly::FillRule::EvenOdd, kMarkPrecision));
  const poly::PathsD opened = offset(offset(clipped, -kMarkOpening), kMarkOpening);
  if (opened.empty()) return {};
  std::vector<poly::PolygonD> marks = solid::WithArea(poly::Union(opened, poly::FillRule::EvenOdd, kMarkPrecision));
  // Parts the opening parted may grow back until they meet at a single point again: a little
  // square is cut out round each such point. A cut seldom makes a new one; a few rounds suffice.
  for (int round = 0; round < kMaxPinchRounds; ++round) {
    const poly::PathsD cutters = pinchCutters(marks);
    if (cutters.empty()) break;
    marks = solid::WithArea(
        poly::Difference(poly::PolygonsToPaths(marks), cutters, poly::FillRule::EvenOdd, kMarkPrecision));
  }
  return marks;
}

double EngravingDepth(const TExtrudeSettings& settings, double depth)
{
  const double limit = 0.95 * settings.Height;
  return depth >= limit ? limit : depth;
}

void AddEngravedExtrude(const TPolyRegion& piece, const std::vector<TPolyRegion>& texts, bool onBottom,
                        TTriangleList& triangles, const TExtrudeSettings& settings, double depth,
                        OpenShapeWarning& warning)
{
  const double d = EngravingDepth(settings, depth);
  const poly::PathsD text = d > 0.0 ? textRings(texts) : poly::PathsD{};
  if (text.empty() || !solid::UsableHeight(settings.Height)) {
    AddRegionExtrude(piece, settings, triangles, warning);
    return;
  }
  solid::AppendWhole(triangles, [&] {
    for (const poly::PolygonD& polygon : solid::NormalizeRegion(piece)) {
      const PocketPlan plan = planPocket(polygon, text, onBottom, settings, d);
      if (plan.text.empty()) {
        solid::AddPlainSolid(polygon, settings, triangles, warning);
      } else if (buildEngraved(polygon, plan, onBottom, triangles, settings)) {
        warning.showOnce();
        solid::AddFlat(polygon, settings, triangles, warning);
      }
    }
  });
}

void AddTextBodies(const TPolyRegion& piece, const std::vector<TPolyRegion>& texts, bool onBottom,
                   TTriangleList& triangles, const TExtrudeSettings& settings, double depth, OpenShapeWarning& warning)
{
  const double d = EngravingDepth(settings, depth);
  if (!(d > 0.0) || !solid::UsableHeight(settings.Height)) return;
  const poly::PathsD text = textRings(texts);
  if (text.empty()) return;
  solid::AppendWhole(triangles, [&] {
    for (const poly::PolygonD& polygon : solid::NormalizeRegion(piece)) {
      const PocketPlan plan = planPocket(polygon, text, onBottom, settings, d);
      for (const poly::PolygonD& t : plan.text) {
        SolidAssembly assembly;
        solid::AddSlab(assembly, t, std::min(plan.faceZ, plan.floorZ), std::max(plan.faceZ, plan.floorZ));
        if (solid::BuildInto(assembly, triangles, settings)) warning.showOnce();
      }
    }
  });
}

bool AddCapAtHeight(const poly::PathsD& paths, TCapFacing facing, double height, TTriangleList& triangles,
                    const TExtrudeSettings& settings)
{
  if (paths.empty()) return false;
  const poly::Triangulation t = poly::Triangulate(poly::Union(paths, poly::FillRule::EvenOdd, kGridPrecision));
  if (!t.ok()) return false;
  for (const poly::TriangleD& tri : t.triangles) {
    const TVec3 a{tri.a.x, tri.a.y, height}, b{tri.b.x, tri.b.y, height}, c{tri.c.x, tri.c.y, height};
    if (facing == TCapFacing::Up)
      AddTriangleChecked(a, b, c, triangles, settings);
    else
      AddTriangleChecked(c, b, a, triangles, settings);
  }
  return true;
}

void AddWallStrip(const TPolygon& ring, bool hole, double lower, double upper, TTriangleList& triangles,
                  const TExtrudeSettings& settings)
{
  LoftRings(ring, ring, settings, lower, upper, hole, triangles);
}

void ShiftTrianglesZ(TTriangleList& triangles, size_t first, double dz)
{
  for (size_t i = first; i < triangles.size(); ++i) {
    triangles[i].A.Z += dz;
    triangles[i].B.Z += dz;
    triangles[i].C.Z += dz;
  }
}

TPolyRegion MirrorRegionX(const TPolyRegion& region, double x0)
{
  auto mirrored = [x0](const TPolygon& ring) {
    TPolygon out;
    out.reserve(ring.size());
    for (const TPointF& p : ring) out.push_back({float(2.0 * x0 - p.x), p.y});
    ReversePolygon(out);
    return out;
  };
  TPolyRegion out{mirrored(region.Outer), {}};
  for (const TPolygon& h : region.Holes) out.Holes.push_back(mirrored(h));
  return out;
}

} // namespace skivora
