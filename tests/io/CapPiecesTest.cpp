// The machinery that lets large caps be triangulated fast and still meet their walls: cutting a
// polygon into small hole-free pieces that cover it exactly, adding the points where rings meet
// to the edges they lie on, nesting rings by the even-odd rule, and boolean operations that
// leave far rings out of the polygon library yet give the library's own results.
#include "io/CapCutter.h"
#include "io/LocalBooleans.h"
#include "io/RingConformer.h"
#include "io/RingSplit.h"
#include "io/SolidAssembly.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using namespace skivora;
using namespace skivora::poly;

// The ring runs counter-clockwise from (x, y) with y pointing up, so its signed area is positive.
// With ccw false the order is reversed and the area turns negative, the form the tests use for
// holes.
PathD square(double x, double y, double size, bool ccw = true)
{
  PathD r{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
  if (!ccw) std::reverse(r.begin(), r.end());
  return r;
}

// A regular polygon inscribed in the circle, starting at (cx + radius, cy); ccw false steps the
// angle backwards. Coordinates are rounded to six decimals, the same precision of 6 that the tests
// pass to the library's booleans.
PathD circle(double cx, double cy, double radius, int points, bool ccw)
{
  PathD r;
  for (int i = 0; i < points; ++i) {
    const double a = 2.0 * std::numbers::pi * i / points * (ccw ? 1 : -1);
    r.push_back(
        {std::round((cx + radius * std::cos(a)) * 1e6) / 1e6, std::round((cy + radius * std::sin(a)) * 1e6) / 1e6});
  }
  return r;
}

// Net area: holes run clockwise and so add negative areas. A 10 × 10 square with a 2 × 2 hole
// gives 100 - 4 = 96.
double area(const std::vector<PolygonD>& polygons)
{
  double a = 0.0;
  for (const PathD& r : PolygonsToPaths(polygons)) a += SignedArea(r);
  return a;
}

size_t points(const PolygonD& p)
{
  size_t n = p.outer.size();
  for (const PathD& h : p.holes) n += h.size();
  return n;
}

// Holes stand eight to a row, 7 apart, so 48 of them make six rows with centres from x = 5 to 54
// and y = 5 to 40. Up to 64 stay inside the plate; a ninth row would be centred at y = 61, beyond
// its edge. With 48 holes the polygon has 4 + 48 × 128 = 6148 points.
PolygonD plateWithHoles(int holes)
{
  PolygonD plate{square(0, 0, 60), {}};
  for (int i = 0; i < holes; ++i) plate.holes.push_back(circle(5 + (i % 8) * 7, 5 + (i / 8) * 7, 1.0, 128, false));
  return plate;
}

TEST(CapCutter, PiecesAreSmallHoleFreeAndCoverThePolygon)
{
  const PolygonD plate = plateWithHoles(48);
  const std::vector<PolygonD> pieces = CutIntoPieces(plate);
  ASSERT_GT(pieces.size(), 48u);
  for (const PolygonD& p : pieces) {
    // Pieces that still carry holes have a point limit of their own, and the count includes the
    // points of the holes.
    EXPECT_LE(points(p), p.holes.empty() ? kMaxPiecePoints : kMaxPieceWithHolesPoints);
    EXPECT_GT(SignedArea(p.outer), 0.0);
  }
  EXPECT_NEAR(area(pieces), area({plate}), 1e-6);
  // Pieces do not overlap: their union has the area of their sum.
  EXPECT_NEAR(area(Union(PolygonsToPaths(pieces), FillRule::NonZero, 6)), area({plate}), 1e-6);
}

// Eight points need no cutting. The outer ring is compared point by point, so even its starting
// point must be kept.
TEST(CapCutter, SmallPolygonComesBackAsItIs)
{
  const PolygonD small{square(0, 0, 10), {square(3, 3, 2, false)}};
  const std::vector<PolygonD> pieces = CutIntoPieces(small);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].outer, small.outer);
}

TEST(CapCutter, ConcaveRingSplitsIntoAllItsParts)
{
  // A comb of many teeth: a cut across the teeth leaves each tooth a piece of its own.
  PathD comb{{0, 0}, {100, 0}};
  // Teeth are added from right to left, which keeps the ring counter-clockwise after the bottom
  // edge has run left to right. Tooth 9 starts at (99, 10), climbs its slanted side to (98.2, 18),
  // crosses the top at y = 20 and comes down to (90, 10).
  for (int t = 9; t >= 0; --t) {
    const double x = 10.0 * t;
    for (int k = 0; k <= 8; ++k) comb.push_back({x + 9.0 - k * 0.1, 10.0 + k}); // a slanted tooth side
    comb.push_back({x + 8.0, 20.0});
    comb.push_back({x + 1.0, 20.0});
    comb.push_back({x + 1.0, 10.0});
    comb.push_back({x, 10.0});
  }
  comb.pop_back(); // the last tooth ends at (0, 10) → back to (0, 0)
  comb.push_back({0, 10});
  const double whole = SignedArea(comb);
  ASSERT_GT(whole, 0.0);
  const std::vector<PolygonD> pieces = CutIntoPieces({comb, {}});
  EXPECT_GT(pieces.size(), 2u);
  EXPECT_NEAR(area(pieces), whole, 1e-6);
  EXPECT_NEAR(area(Union(PolygonsToPaths(pieces), FillRule::NonZero, 6)), whole, 1e-6);
}

TEST(RingSplit, ALineThroughHolesOpensThemAndThePiecesCoverThePolygon)
{
  const PolygonD plate{square(0, 0, 20), {square(2, 2, 4, false), square(12, 3, 4, false), square(5, 12, 3, false)}};
  // The line x = 4 crosses the first hole only; y = 4 crosses the first two.
  for (const auto& [alongX, value] : {std::pair{true, 4.0}, std::pair{false, 4.0}}) {
    const size_t crossed = alongX ? 1 : 2;
    // Only the outline and the rings the line crosses go in. The holes are listed so that the
    // first one or two are those: x = 4 cuts the hole spanning 2 to 6, and y = 4 also cuts the one
    // spanning 3 to 7.
    PathsD rings{plate.outer};
    rings.insert(rings.end(), plate.holes.begin(), plate.holes.begin() + std::ptrdiff_t(crossed));
    const auto pieces = SplitRings(rings, alongX, value);
    ASSERT_TRUE(pieces.has_value());
    double total = 0.0;
    for (const PolygonD& p : *pieces) {
      EXPECT_GT(SignedArea(p.outer), 0.0);
      const BoundsD b = BoundsOf(p.outer);
      // A piece may touch the line but not reach across it, so its whole bounding box has to lie
      // on one side.
      EXPECT_TRUE((alongX ? b.maxX : b.maxY) <= value || (alongX ? b.minX : b.minY) >= value) << "one side only";
      total += SignedArea(p.outer);
    }
    double expected = 400.0;
    // The holes are clockwise, so adding their signed areas subtracts them: 400 - 16 = 384 for x =
    // 4 and 400 - 32 = 368 for y = 4.
    for (size_t h = 0; h < crossed; ++h) expected += SignedArea(plate.holes[h]);
    EXPECT_NEAR(total, expected, 1e-9) << "the crossed holes are open, the rest of the plate covered";
  }
}

TEST(LocalBooleans, NotchesAlongAnOutlineCutTileByTileGiveTheLibrarysArea)
{
  // A strip 400 long with 100 holes centred on its lower edge and 100 a little inside the upper.
  PathsD cutters;
  for (int i = 0; i < 100; ++i) {
    cutters.push_back(circle(2 + 4 * i, 0, 0.4, 48, true));
    // Centred at 19 with radius 0.4, these reach only 19.4 and stay clear of the edge at 20. They
    // must come out as the 100 holes, while the row at y = 0 becomes notches in the outline.
    cutters.push_back(circle(2 + 4 * i, 19, 0.4, 48, true));
  }
  PolygonD thin{{{0, 0}, {400, 0}, {400, 20}, {0, 20}}, {}};
  const std::vector<PolygonD> cut = CutOutLocal({thin}, cutters);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].holes.size(), 100u);
  const double expected = area(Difference({thin.outer}, cutters, FillRule::EvenOdd, 6));
  EXPECT_NEAR(area(cut), expected, 1e-6);
  // The 100 cutters on the lower edge remove half a circle each and the 100 inside remove a whole
  // one, 150 circles in all. The 48-sided polygon is symmetric about its horizontal axis, so the
  // half is exact up to rounding.
  EXPECT_NEAR(area(cut), 8000 - 150 * SignedArea(circle(0, 0, 0.4, 48, true)), 1e-6);
  // The tiles' seams leave no step: every point of the notched outline lies on the strip's lower
  // edge or sides, or on a cutter's circle.
  for (const PointD& p : cut[0].outer) {
    // Rounding (p.x - 2) / 4 finds the nearest cutter: x = 6.4 gives 1, so centre 6 and distance
    // 0.4. The tolerance of 1e-3 leaves room for points on a chord of the 48-sided polygon, which
    // dips about 0.00086 inside the circle.
    const double toHole = std::fabs(std::hypot(p.x - (2 + 4 * std::round((p.x - 2) / 4)), p.y) - 0.4);
    EXPECT_TRUE(p.y == 0 || p.x == 0 || p.x == 400 || p.y == 20 || toHole < 1e-3) << p.x << "," << p.y;
  }
}

// Clip rings that neither cross nor touch: overlapping cutters merged into their union.
PathsD merged(const PathsD& cutters)
{
  // NonZero keeps the doubly covered overlap inside the union. The tests later apply the clip
  // rings by the even-odd rule, under which unmerged overlaps would count as outside.
  return PolygonsToPaths(Union(cutters, FillRule::NonZero, 6));
}

// One outline without holes and the rings to be taken out of it; the name labels failures through
// SCOPED_TRACE.
struct TiledCase {
  const char* name;
  PathD outer;
  PathsD clip;
};

// The order matters: TheCutsNameThePointsTheyAdd picks cases 0 and 2 by index, so new cases belong
// at the end.
std::vector<TiledCase> tiledCases()
{
  std::vector<TiledCase> cases;
  const PathD strip{{0, 0}, {400, 0}, {400, 20}, {0, 20}};
  PathsD notchesAndHoles;
  for (int i = 0; i < 100; ++i) {
    notchesAndHoles.push_back(circle(2 + 4 * i, 0, 0.4, 48, true));
    notchesAndHoles.push_back(circle(2 + 4 * i, 10, 0.4, 48, true));
  }
  cases.push_back({"notches and holes", strip, notchesAndHoles});

  PathsD overlapping;
  for (int i = 0; i < 100; ++i) {
    // The two circles of a pair are 1 apart with radius 0.8 and so overlap, while the next pair
    // starts 3 further on and leaves a gap of 1.4.
    overlapping.push_back(circle(1 + 4 * i, 20, 0.8, 48, true));
    overlapping.push_back(circle(2 + 4 * i, 20, 0.8, 48, true));
  }
  cases.push_back({"overlapping pairs of notches", strip, merged(overlapping)});

  // A rounded outline pricked all round, its corners included.
  PathD rounded;
  const double corners[4][2] = {{195, 5}, {195, 95}, {5, 95}, {5, 5}};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k <= 16; ++k) {
      // Each corner sweeps a quarter turn in 16 steps, and the straight sides arise between one
      // arc's last point and the next arc's first. Corner 1 at k = 16 is at 90 degrees, which
      // gives (195, 100).
      const double a = (c * 90.0 - 90.0 + k * 90.0 / 16) * std::numbers::pi / 180;
      rounded.push_back({std::round((corners[c][0] + 5 * std::cos(a)) * 1e6) / 1e6,
                         std::round((corners[c][1] + 5 * std::sin(a)) * 1e6) / 1e6});
    }
  PathsD pricked;
  // The centres run from x = 7 to 191, so the circles stay on the flat part of the side between 5
  // and 195 and clear of the rounded corners.
  for (int i = 0; i < 47; ++i) {
    pricked.push_back(circle(7 + 4 * i, 0, 0.5, 32, true));
    pricked.push_back(circle(7 + 4 * i, 100, 0.5, 32, true));
  }
  for (int i = 0; i < 22; ++i) {
    pricked.push_back(circle(0, 8 + 4 * i, 0.5, 32, true));
    pricked.push_back(circle(200, 8 + 4 * i, 0.5, 32, true));
  }
  for (int c = 0; c < 4; ++c) {
    // The middle of the corner's arc, the same angle as k = 8 above, so the cutter is centred on a
    // vertex of the outline.
    const double a = (c * 90.0 - 45.0) * std::numbers::pi / 180;
    pricked.push_back(circle(corners[c][0] + 5 * std::cos(a), corners[c][1] + 5 * std::sin(a), 0.5, 32, true));
  }
  cases.push_back({"pricked all round", rounded, pricked});

  PathsD severed;
  for (int i = 0; i < 100; ++i) severed.push_back(circle(2 + 4 * i, 0, 0.4, 48, true));
  // A bar taller than the strip, so it severs it completely. It spans 199 to 201, between the
  // circles that end at 198.4 and begin at 201.6, so the clip rings still do not touch.
  severed.push_back({{199, -1}, {201, -1}, {201, 21}, {199, 21}});
  cases.push_back({"cut in two", strip, severed});
  return cases;
}

// Sorting makes the comparison independent of the order in which rings are returned, and signed
// areas still tell holes from outlines.
std::vector<double> ringAreas(const PathsD& rings)
{
  std::vector<double> out;
  for (const PathD& r : rings) out.push_back(SignedArea(r));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(LocalBooleans, TiledDifferenceGivesTheLibrarysRings)
{
  for (const TiledCase& c : tiledCases()) {
    SCOPED_TRACE(c.name);
    const std::optional<PathsD> tiled = DifferenceByTiles(c.outer, c.clip);
    ASSERT_TRUE(tiled.has_value()) << "the tiles join up";
    const std::vector<double> got = ringAreas(*tiled);
    const std::vector<double> expected =
        ringAreas(PolygonsToPaths(Difference({c.outer}, c.clip, FillRule::EvenOdd, 6)));
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6) << i;
    // No ring visits a point twice, and no point starts two rings' edges.
    std::vector<PointD> all;
    // Points of all rings go into one list, so after sorting, equal neighbours reveal both a ring
    // that revisits a point and two rings that share one.
    for (const PathD& r : *tiled) all.insert(all.end(), r.begin(), r.end());
    std::sort(all.begin(), all.end(),
              [](const PointD& a, const PointD& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  }
}

// The strip is the one from the cases above, but with 16 cutters instead of 200. An empty result
// here means the tiling declined the job, not that nothing is left of the strip.
TEST(LocalBooleans, TiledDifferenceLeavesFewCutsToTheLibrary)
{
  PathsD few;
  for (int i = 0; i < 16; ++i) few.push_back(circle(2 + 4 * i, 0, 0.4, 48, true));
  EXPECT_FALSE(DifferenceByTiles({{0, 0}, {400, 0}, {400, 20}, {0, 20}}, few).has_value());
}

TEST(CapCutter, TheCutsNameThePointsTheyAdd)
{
  std::vector<std::pair<const char*, PolygonD>> cases{{"plate with holes", plateWithHoles(48)}};
  const std::vector<PolygonD> notched = CutOutLocal({{tiledCases()[0].outer, {}}}, tiledCases()[0].clip);
  ASSERT_EQ(notched.size(), 1u);
  cases.push_back({"notched strip", notched[0]});
  cases.push_back(
      {"rounded outline pricked all round", CutOutLocal({{tiledCases()[2].outer, {}}}, tiledCases()[2].clip).at(0)});
  // Sorting and the binary search must use this same order. Points match only when both
  // coordinates are exactly equal, with no tolerance.
  auto less = [](const PointD& a, const PointD& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
  for (const auto& [name, polygon] : cases) {
    SCOPED_TRACE(name);
    std::vector<PointD> added;
    const std::vector<PolygonD> pieces = CutIntoPieces(polygon, &added);
    ASSERT_GT(pieces.size(), 1u);
    // Only the set of points counts, not how often one is reported; unique removes neighbours
    // only, so the sort has to come first.
    std::sort(added.begin(), added.end(), less);
    added.erase(std::unique(added.begin(), added.end()), added.end());
    std::vector<PointD> own;
    for (const PathD& r : PolygonsToPaths({polygon})) own.insert(own.end(), r.begin(), r.end());
    std::sort(own.begin(), own.end(), less);
    std::vector<PointD> fresh;
    // Derives the expected answer independently: every point of the pieces that is not among the
    // polygon's own.
    for (const PathD& r : PolygonsToPaths(pieces))
      for (const PointD& p : r)
        if (!std::binary_search(own.begin(), own.end(), p, less)) fresh.push_back(p);
    std::sort(fresh.begin(), fresh.end(), less);
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    EXPECT_GT(fresh.size(), 0u);
    EXPECT_EQ(added, fresh) << "exactly the points that are not the polygon's";
  }
}

// Rings are changed in place through the pointers. The result lists, for each ring, where its
// original points now stand: (10, 2) and (10, 6) take places 2 and 3 of the big ring, so its own
// points are at 0, 1, 4 and 5.
TEST(RingConformer, PointsOnAnEdgeAreAddedInOrder)
{
  PathD big = square(0, 0, 10);
  PathD side = square(10, 2, 4);
  const std::vector<std::vector<size_t>> own = ConformRings({&big, &side});
  EXPECT_EQ(big, (PathD{{0, 0}, {10, 0}, {10, 2}, {10, 6}, {10, 10}, {0, 10}}));
  EXPECT_EQ(side, square(10, 2, 4));
  EXPECT_EQ(own[0], (std::vector<size_t>{0, 1, 4, 5}));
  EXPECT_EQ(own[1], (std::vector<size_t>{0, 1, 2, 3}));
}

TEST(RingConformer, PointsBesideAnEdgeOrAtItsEndsStayOff)
{
  PathD big = square(0, 0, 10);
  PathD near{{10.001, 5}, {12, 5}, {12, 7}};           // 0.001 off the edge
  PathD atCorner{{10.000001, 10}, {12, 10}, {12, 12}}; // within the tolerance of a corner
  ConformRings({&big, &near, &atCorner});
  EXPECT_EQ(big, square(0, 0, 10));
}

TEST(LocalBooleans, NestingByEvenOdd)
{
  // Neither the input order nor the input direction decides the outcome, only the nesting depth.
  // The clockwise 30 square is outermost and comes back positive, the 20 square inside it becomes
  // its hole, and the 10 square inside that is a polygon of its own.
  const std::vector<PolygonD> out = NestEvenOdd({square(10, 10, 10), square(0, 0, 30, false), square(5, 5, 20)});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].outer.size(), 4u);
  EXPECT_NEAR(SignedArea(out[0].outer), 900.0, 1e-9);
  ASSERT_EQ(out[0].holes.size(), 1u);
  EXPECT_NEAR(SignedArea(out[0].holes[0]), -400.0, 1e-9);
  EXPECT_NEAR(SignedArea(out[1].outer), 100.0, 1e-9) << "the island";
}

TEST(LocalBooleans, GiveTheLibrarysResults)
{
  // Holes apart, holes overlapping each other, a hole crossing the outline, a ring crossing itself.
  PathsD rings{square(0, 0, 50),  square(5, 5, 3),   square(20, 20, 4),
               square(22, 22, 4), square(48, 10, 4), {{30, 30}, {34, 34}, {34, 30}, {30, 34}}};
  const std::vector<PolygonD> local = UnionEvenOddLocal(rings, rings.size());
  const std::vector<PolygonD> library = Union(rings, FillRule::EvenOdd, 6);
  // Worked out by hand, the area is 2459: 2500 less 9 for the lone hole, 24 for the overlapping
  // pair, whose shared 2 × 2 is filled again, and 8 for the self-crossing ring. The square across
  // the outline removes 8 inside and adds 8 outside.
  EXPECT_NEAR(area(local), area(library), 1e-9);
  EXPECT_EQ(PolygonsToPaths(local).size(), PolygonsToPaths(library).size());

  // The first clip square encloses the hole at (5, 5) entirely, the second hangs over the corner
  // at (50, 50). They share 91 + 25 = 116 with the polygons.
  const PathsD clip{square(3, 3, 10), square(45, 45, 10)};
  EXPECT_NEAR(area(IntersectLocal(library, clip)),
              area(Intersect(PolygonsToPaths(library), clip, FillRule::EvenOdd, 6)), 1e-9);
  const std::vector<PolygonD> diff = DifferenceLocal(library, clip);
  EXPECT_NEAR(area(diff), area(Difference(PolygonsToPaths(library), clip, FillRule::EvenOdd, 6)), 1e-9);
  // Equal areas alone would not show rings that were split or joined differently, so the number of
  // rings is compared too.
  EXPECT_EQ(PolygonsToPaths(diff).size(),
            PolygonsToPaths(Difference(PolygonsToPaths(library), clip, FillRule::EvenOdd, 6)).size());
}

} // namespace

namespace {

using namespace skivora;

TEST(SolidAssembly, CapThatCannotBeTriangulatedLeavesNothing)
{
  SolidAssembly assembly;
  const poly::PolygonD plate{square(0, 0, 10), {}};
  assembly.addSlabCaps({plate}, 0.0, 1.0);
  const auto ring = assembly.addRing(plate.outer);
  assembly.addBand(ring, 0.0, ring, 1.0, false);
  TTriangleList t{{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}};
  // The copy holds the same valid slab plus one bad cap, so the failed build has good parts it
  // must not append. The original stays buildable for the second half of the test.
  SolidAssembly broken = assembly;
  broken.addCap({{{{0, 0}, {1, 1}}, {}}}, 2.0, true); // a ring of two points
  // The returned optional holds a value on failure and is empty on success.
  EXPECT_TRUE(broken.build(t).has_value());
  EXPECT_EQ(t.size(), 1u) << "nothing appended";
  EXPECT_FALSE(assembly.build(t).has_value());
  // The triangle already in the list, two caps of two triangles each, and a band of two triangles
  // for each of the four edges: 1 + 4 + 8 = 13.
  EXPECT_EQ(t.size(), 1u + 2u * 2u + 8u);
}

} // namespace
