// The reader's repairs and the intersection upkeep it uses: elliptic arcs as Béziers, rounded line
// ends, stitch links, Bézier outlines brought back to their points, duplicate shapes (the fast
// search lists what comparing every pair lists), and intersections: touches of ends, an end on
// the inside of a line, hidden and independent layers, and the box-indexed filling that makes the
// same records as the plain upkeep.
#include "shell/DocumentRepairs.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"
#include "shell/IntersectionUpkeep.h"
#include "stitching/PrickingIron.h"
#include "support/ShapeFactory.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

using namespace skivora;
using skivora::test::makeArc;
using skivora::test::makeBezier;
using skivora::test::makeCircle;
using skivora::test::makeLine;

namespace {

constexpr float kTwoPi = float(2.0 * std::numbers::pi);

// A document that frees its shapes.
struct Doc {
  TShapeList list;
  ~Doc() { list.clearAll(); }
  // The raw pointer is taken before the move because the unique_ptr is empty afterwards. The list
  // owns the shape, so the returned pointer must not be used once the shape is deleted from the
  // list.
  TSK_Path* add(std::unique_ptr<TSK_Path> s, int layer = 0)
  {
    TSK_Path* p = s.get();
    list.add(std::move(s), layer);
    return p;
  }
};

// Turns each record into "id1-id2@x,y" plus "x" for a crossing or "t" for a touch, in list order.
// Comparing two such strings therefore also compares the order of the records and which shape of a
// pair comes first, while points need only agree to three decimals.
std::string describe(const TIntersections& list)
{
  std::string out;
  for (const auto& r : list)
    out += std::to_string(r->FPath1->ID()) + "-" + std::to_string(r->FPath2->ID()) + "@" + formatFixed(r->FPoint.x, 3) +
           "," + formatFixed(r->FPoint.y, 3) + (r->FIsCrossing ? "x " : "t ");
  return out;
}

} // namespace

// ---- elliptic arcs ---------------------------------------------------------------------------

TEST(ArcToBezierSegments, WholeTurnIsFourPiecesOnTheEllipse)
{
  const TPointF c(10, 20);
  // The two points after the centre are the ends of the half axes, 5 along y and 8 along x. Angle
  // 0 lies at the first and a quarter turn at the second, so the sweep starts at (10, 25) and
  // passes (18, 20).
  auto pieces = ArcToBezierSegments(c, c + TPointF(0, 5), c + TPointF(8, 0), 0.0f, kTwoPi, ShapePen{});
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0]->FStartPt, c + TPointF(0, 5));
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pieces[i]->FShapeType, "BEZIER");
    EXPECT_EQ(pieces[i]->ID(), 0);
    // Every outline point lies on the ellipse (x/8)² + (y/5)² = 1 within a small fraction.
    for (const auto& p : pieces[i]->Data().points()) {
      // Dividing by the half axes maps the ellipse onto the unit circle. The tolerance is on the
      // squared radius, so 0.003 allows about 0.0015 of the radius.
      const double x = (p.Point.x - c.x) / 8.0, y = (p.Point.y - c.y) / 5.0;
      EXPECT_NEAR(x * x + y * y, 1.0, 0.003) << "piece " << i;
    }
    // The modulo compares the last piece's end with the first piece's start, so the outline has to
    // close as well as join.
    EXPECT_NEAR(PointDistance(pieces[i]->FEndPt, pieces[(i + 1) % 4]->FStartPt), 0.0, 1e-4);
  }
  EXPECT_NEAR(pieces[0]->FEndPt.x, c.x + 8, 1e-4); // B is the point a quarter turn on
}

TEST(ArcToBezierSegments, ZeroSweepGivesNothingNegativeRunsBackwards)
{
  const TPointF c(0, 0);
  EXPECT_TRUE(ArcToBezierSegments(c, {10, 0}, {0, 10}, 0.0f, 0.0f, ShapePen{}).empty());
  auto forward = ArcToBezierSegments(c, {10, 0}, {0, 10}, 0.0f, kTwoPi / 4, ShapePen{});
  // Going a quarter turn the other way from (10, 0) ends opposite the second point, at (0, -10).
  auto backward = ArcToBezierSegments(c, {10, 0}, {0, 10}, 0.0f, -kTwoPi / 4, ShapePen{});
  ASSERT_EQ(forward.size(), 1u);
  ASSERT_EQ(backward.size(), 1u);
  EXPECT_NEAR(forward[0]->FEndPt.y, 10.0f, 1e-4);
  EXPECT_NEAR(backward[0]->FEndPt.y, -10.0f, 1e-4);
  // A sweep of 3.0 is more than a quarter turn (about 1.571) and less than a half turn (about
  // 3.142), so it takes two pieces.
  EXPECT_EQ(ArcToBezierSegments(c, {10, 0}, {0, 10}, 0.0f, 3.0f, ShapePen{}).size(), 2u);
}

// ---- small repairs ---------------------------------------------------------------------------

TEST(RoundLineEnds, LinesOnlyToFourDecimals)
{
  auto line = makeLine({1.23456f, -2.00005f}, {3.99999f, 4.0f});
  RoundLineEnds(*line);
  EXPECT_FLOAT_EQ(line->FStartPt.x, 1.2346f);
  EXPECT_FLOAT_EQ(line->FStartPt.y, -2.0001f);
  EXPECT_FLOAT_EQ(line->FEndPt.x, 4.0f);
  // The centre must fit the rounded ends: (1.2346 + 4.0) / 2 = 2.6173. The check after it makes
  // sure that the outline follows the end point too.
  EXPECT_FLOAT_EQ(line->FCenter.x, 2.6173f);
  EXPECT_EQ(line->Data().points().back().Point, line->FEndPt);
  // The radius has a fifth decimal, so rounding an arc by mistake would show in its points.
  auto arc = makeArc({0, 0}, 3.33333f, 0, 90);
  const TPointF before = arc->FStartPt;
  RoundLineEnds(*arc);
  EXPECT_EQ(arc->FStartPt, before);
}

TEST(RepairStitchLinks, LinksToMissingHolesGoAndBackLinksAreMirrored)
{
  Doc d;
  TPrickingIron iron;
  // Links are kept as shape IDs, with -1 for no neighbour. The lambda sets them by hand after the
  // hole is made, which allows links that don't agree with each other.
  auto hole = [&](int id, int prev, int next) {
    auto h = std::make_unique<TSK_Path>(36, 0xFFFFFFFF, 0.5f, TStrokeDash::Solid, id);
    h->createStichPath({float(id), 0}, false, iron, 0, 0);
    h->FPrevStitchID = prev;
    h->FNextStitchID = next;
    return d.add(std::move(h));
  };
  TSK_Path* a = hole(1, -1, -1);
  // This hole names 1 as its previous one, but hole 1 names no next, so the repair has to fill in
  // 2 there. No shape has ID 99, so that link has to go.
  TSK_Path* b = hole(2, 1, 99);
  TSK_Path* c = hole(3, 42, -1);
  // ID 42 does exist, so looking for the ID alone would keep hole 3's link. The target must also
  // be a stitch hole.
  d.add(makeLine({0, 0}, {1, 0}, 42)); // not a hole
  RepairStitchLinks(d.list);
  EXPECT_EQ(a->FNextStitchID, 2);
  EXPECT_EQ(b->FNextStitchID, -1);
  EXPECT_EQ(c->FPrevStitchID, -1);
}

TEST(ResyncBezierPaths, OutlineAwayFromItsPointsIsRebuilt)
{
  Doc d;
  TIntersections list;
  TSK_Path* good = d.add(makeBezier({0, 20}, {3, 23}, {6, 23}, {9, 20}, 1));
  TSK_Path* stale = d.add(makeBezier({0, 0}, {3, 3}, {6, 3}, {9, 0}, 2));
  // Only the end point moves; the outline still ends at (9, 0), which is the mismatch the repair
  // looks for.
  stale->FEndPt = TPointF(9, 0.5f);
  // The line stops at y = 5, well below the good curve, so only the rebuilt curve can meet it.
  d.add(makeLine({9, -5}, {9, 5}, 3));
  EXPECT_EQ(ResyncBezierPaths(d.list, list), 1);
  EXPECT_EQ(stale->Data().points().back().Point, TPointF(9, 0.5f));
  EXPECT_EQ(good->Data().points().back().Point, TPointF(9, 20));
  EXPECT_EQ(list.Count(), 1); // the rebuilt curve met the line again
  // After the rebuild the outline agrees with its points again, so a second run finds nothing to
  // do.
  EXPECT_EQ(ResyncBezierPaths(d.list, list), 0);
}

// ---- duplicates ------------------------------------------------------------------------------

TEST(DuplicateShapes, LaterCopiesOnTheSameLayerOnceEachMandalasWhole)
{
  Doc d;
  d.add(makeLine({0, 0}, {10, 0}, 1));
  TSK_Path* reversed = d.add(makeLine({10, 0.004f}, {0, 0}, 2)); // same ends after rounding
  TSK_Path* third = d.add(makeLine({0, 0}, {10, 0}, 3));
  d.add(makeLine({0, 0}, {10, 0}, 4), 1); // other layer
  d.add(makeCircle({5, 5}, 2, 5));
  TSK_Path* m1 = d.add(makeCircle({5, 5}, 2, 6));
  TSK_Path* m2 = d.add(makeCircle({5, 5}, 2, 7));
  m1->FMandalaID = 30;
  m2->FMandalaID = 30;
  // This line copies nothing. It goes only because it shares mandala 30 with the two circles that
  // are copies.
  TSK_Path* member = d.add(makeLine({50, 0}, {60, 0}, 8));
  member->FMandalaID = 30;
  d.add(makeCircle({5, 5}, 2.5f, 9)); // other size

  const DuplicateShapes dup = FindDuplicateShapes(d.list);
  EXPECT_EQ(dup.shapes, (std::vector<TSK_Path*>{reversed, third}));
  EXPECT_EQ(dup.mandalaIds, (std::vector<int32_t>{30}));
  // Two single shapes and one mandala: a mandala counts once, however many shapes it holds.
  EXPECT_EQ(dup.count(), 3);

  TIntersections list;
  // The records are filled in first, so that the deletion also has to keep the intersection list
  // in step with the shapes.
  for (TSK_Path* s : d.list) UpdateIntersectionsOf(d.list, list, s);
  DeleteDuplicateShapes(d.list, list, dup);
  std::vector<int> ids;
  for (TSK_Path* s : d.list) ids.push_back(s->ID());
  // The first line and first circle stay as originals, 4 for its layer and 9 for its size. Shapes
  // 2 and 3 go as copies, and 6, 7 and 8 with their mandala.
  EXPECT_EQ(ids, (std::vector<int>{1, 4, 5, 9}));
  for (const auto& r : list) {
    EXPECT_GE(d.list.indexOf(r->FPath1), 0);
    EXPECT_GE(d.list.indexOf(r->FPath2), 0);
  }
}

TEST(DuplicateShapes, FastSearchListsWhatComparingEveryPairLists)
{
  // The fixed seed repeats the same shapes on each run of a build. Seven grid steps per axis leave
  // so few positions that copies are common.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> grid(0, 6);
  std::uniform_int_distribution<int> kind(0, 3);
  Doc d;
  for (int i = 0; i < 600; ++i) {
    const TPointF a(float(grid(rng)) * 2.5f, float(grid(rng)) * 2.5f);
    // The extra 0.5 keeps b off a's grid rows, so a line or curve can't shrink to a single point.
    const TPointF b(float(grid(rng)) * 2.5f, float(grid(rng)) * 2.5f + 0.5f);
    std::unique_ptr<TSK_Path> s;
    switch (kind(rng)) {
    case 0:
      s = makeLine(a, b, i + 1);
      break;
    case 1:
      s = makeCircle(a, 1.0f + float(grid(rng) % 2), i + 1);
      break;
    case 2:
      s = makeBezier(a, a + TPointF(1, 1), b - TPointF(1, 0), b, i + 1);
      break;
    default: {
      s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, i + 1);
      s->drawDotPath(a, 0.5f);
    }
    }
    d.add(std::move(s), grid(rng) % 2);
  }
  std::vector<TSK_Path*> expected;
  // The slow reference: shape k is listed when an earlier shape on its layer is identical. The
  // break keeps it to one entry, and the outer loop gives list order, which the fast search must
  // match too.
  for (int k = 0; k < d.list.count(); ++k)
    for (int j = 0; j < k; ++j)
      if (d.list[j]->FLayerID == d.list[k]->FLayerID && d.list[j]->isIdentical(*d.list[k])) {
        expected.push_back(d.list[k]);
        break;
      }
  const DuplicateShapes found = FindDuplicateShapes(d.list);
  // Guards against a pass in which both lists are empty or nearly so.
  EXPECT_GT(expected.size(), 50u);
  EXPECT_EQ(found.shapes, expected);
}

// ---- intersections ---------------------------------------------------------------------------

TEST(IntersectionUpkeep, TouchesAndCrossings)
{
  struct Case {
    const char* name;
    TPointF a0, a1, b0, b1;
    std::string expected;
  };
  // The updated shape, 2, is named first in each record. In "L" the ends are 0.02 apart and the
  // touch lies midway, at 10.010. An end 0.03 beside the middle counts as a crossing, placed on
  // the line at y = 0, while 0.06 is too far. In "near the line's own end" the gap is about 0.031,
  // and the record is a touch at the midpoint (9.997, 0.015).
  const Case cases[] = {
      // Short pieces, so that the crossing finder's own slack (a fraction of the length) stays out.
      {"L", {9, 0}, {10, 0}, {10.02f, 0}, {10.02f, 1}, "2-1@10.010,0.000t "},
      {"end 0.03 beside the middle", {0, 0}, {10, 0}, {5, 0.03f}, {5, 1.03f}, "2-1@5.000,0.000x "},
      {"end 0.06 beside the middle", {0, 0}, {10, 0}, {5, 0.06f}, {5, 1.06f}, ""},
      // Not an end on the line, but the two ends touch.
      {"near the line's own end", {0, 0}, {10, 0}, {9.994f, 0.03f}, {9.994f, 1.03f}, "2-1@9.997,0.015t "},
      {"X", {0, 0}, {10, 10}, {0, 10}, {10, 0}, "2-1@5.000,5.000x "},
  };
  for (const Case& c : cases) {
    Doc d;
    TIntersections list;
    TSK_Path* first = d.add(makeLine(c.a0, c.a1, 1));
    TSK_Path* second = d.add(makeLine(c.b0, c.b1, 2));
    (void)first;
    UpdateIntersectionsOf(d.list, list, second);
    EXPECT_EQ(describe(list), c.expected) << c.name;
    UpdateIntersectionsOf(d.list, list, second); // a second update adds nothing
    EXPECT_EQ(describe(list), c.expected) << c.name;
  }
}

TEST(IntersectionUpkeep, HiddenAndIndependentLayers)
{
  Doc d;
  d.list.addLayer(1, "hidden", false);
  d.list.addLayer(2, "independent", true);
  d.list.SetIsIndependentLayer(2, true);
  d.add(makeLine({0, 5}, {10, 5}, 1), 1);
  d.add(makeLine({0, 6}, {10, 6}, 2), 2);
  d.add(makeLine({0, 7}, {10, 7}, 3), 0);
  TSK_Path* onIndependent = d.add(makeLine({5, 0}, {5, 10}, 4), 2);
  TIntersections list;
  UpdateIntersectionsOf(d.list, list, onIndependent);
  EXPECT_EQ(describe(list), "4-2@5.000,6.000x ");
  list.Clear();
  TSK_Path* plain = d.add(makeLine({6, 0}, {6, 10}, 5), 0);
  UpdateIntersectionsOf(d.list, list, plain);
  EXPECT_EQ(describe(list), "5-3@6.000,7.000x ");
  RemoveIntersectionsOf(list, plain);
  EXPECT_TRUE(list.empty());
}

TEST(IntersectionUpkeep, FillingByBoxesMakesTheSameRecordsAsThePlainUpkeep)
{
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(0.0f, 200.0f);
  // Shapes are short against the 200 by 200 field, so most pairs lie far apart and the box index
  // has much to leave out.
  std::uniform_real_distribution<float> len(-15.0f, 15.0f);
  std::uniform_int_distribution<int> kind(0, 4);
  std::vector<std::unique_ptr<TSK_Path>> made;
  for (int i = 0; i < 700; ++i) {
    const TPointF a(pos(rng), pos(rng));
    const TPointF b = a + TPointF(len(rng), len(rng));
    switch (kind(rng)) {
    case 0:
    case 1:
      made.push_back(makeLine(a, b, i + 1));
      break;
    case 2:
      made.push_back(makeCircle(a, 1.0f + std::fabs(len(rng)) / 3, i + 1));
      break;
    case 3:
      made.push_back(makeArc(a, 2.0f + std::fabs(len(rng)) / 2, len(rng) * 10, 120, i + 1));
      break;
    default:
      made.push_back(makeBezier(a, a + TPointF(3, 5), b - TPointF(2, 4), b, i + 1));
    }
  }
  // Ends that touch exactly, as drawn chains do.
  made.push_back(makeLine(made[0]->FEndPt, {5, 5}, 701));
  // Random positions would hardly ever meet exactly, so these two lines start on existing end
  // points. Their IDs carry on after the 700 random shapes.
  made.push_back(makeLine(made[1]->FStartPt, made[1]->FStartPt + TPointF(0, 20), 702));

  // The documents are declared before the record lists, so the records, which point at shapes, are
  // destroyed first.
  Doc plain, filled;
  TIntersections plainList, filledList;
  IntersectionFiller filler(filled.list, filledList);
  for (auto& s : made) {
    TSK_Path* p = plain.add(s->createCopy());
    UpdateIntersectionsOf(plain.list, plainList, p);
    // Each document gets its own copy, and the shape is in the list before the filler is told of
    // it. Both ways run shape by shape, so each new shape is matched against the same earlier
    // ones.
    TSK_Path* q = filled.add(s->createCopy());
    filler.shapeAppended(q);
  }
  ASSERT_GT(plainList.Count(), 100);
  // The texts hold IDs rather than pointers, so records from two separate documents can be
  // compared, including their order.
  EXPECT_EQ(describe(filledList), describe(plainList));
}
