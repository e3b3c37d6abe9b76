// The reader's repairs: elliptic arcs as Béziers, rounded line ends, stitch links, Bézier outlines
// brought back to their points, and duplicate shapes (the fast search lists what comparing every
// pair lists; deleting them drops their intersection records).
#include "document/DocumentRepairs.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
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
using skivora::test::makeHole;
using skivora::test::makeLine;

namespace {

constexpr float kTwoPi = float(2.0 * std::numbers::pi);

// A document with its intersection list.
struct Doc {
  TIntersections records; // before the list, which refers to it
  TShapeList list;
  Doc() { list.setIntersections(&records); }
  TSK_Path* add(std::unique_ptr<TSK_Path> s, int layer = 0)
  {
    TSK_Path* p = s.get();
    list.add(std::move(s), layer);
    return p;
  }
};

// What comparing every pair finds: each shape identical to an earlier one (of its layer, with
// byLayer), once.
std::vector<TSK_Path*> everyPair(const Doc& d, bool byLayer)
{
  std::vector<TSK_Path*> found;
  for (int k = 0; k < d.list.count(); ++k)
    for (int j = 0; j < k; ++j)
      if ((!byLayer || d.list[j]->FLayerID == d.list[k]->FLayerID) && d.list[j]->isIdentical(*d.list[k])) {
        found.push_back(d.list[k]);
        break;
      }
  return found;
}

} // namespace

// ---- elliptic arcs ---------------------------------------------------------------------------

TEST(ArcToBezierSegments, WholeTurnIsFourPiecesOnTheEllipse)
{
  const TPointF c(10, 20);
  auto pieces = ArcToBezierSegments(c, c + TPointF(0, 5), c + TPointF(8, 0), 0.0f, kTwoPi, ShapePen{});
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0]->FStartPt, c + TPointF(0, 5));
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pieces[i]->FShapeType, TShapeKind::Bezier);
    EXPECT_EQ(pieces[i]->ID(), 0);
    // Every outline point lies on the ellipse (x/8)² + (y/5)² = 1 within a small fraction.
    for (const auto& p : pieces[i]->Data().points()) {
      const double x = (p.Point.x - c.x) / 8.0, y = (p.Point.y - c.y) / 5.0;
      EXPECT_NEAR(x * x + y * y, 1.0, 0.003) << "piece " << i;
    }
    EXPECT_NEAR(PointDistance(pieces[i]->FEndPt, pieces[(i + 1) % 4]->FStartPt), 0.0, 1e-4);
  }
  EXPECT_NEAR(pieces[0]->FEndPt.x, c.x + 8, 1e-4); // B is the point a quarter turn on
}

TEST(ArcToBezierSegments, ZeroSweepGivesNothingNegativeRunsBackwards)
{
  const TPointF c(0, 0);
  EXPECT_TRUE(ArcToBezierSegments(c, {10, 0}, {0, 10}, 0.0f, 0.0f, ShapePen{}).empty());
  auto forward = ArcToBezierSegments(c, {10, 0}, {0, 10}, 0.0f, kTwoPi / 4, ShapePen{});
  auto backward = ArcToBezierSegments(c, {10, 0}, {0, 10}, 0.0f, -kTwoPi / 4, ShapePen{});
  ASSERT_EQ(forward.size(), 1u);
  ASSERT_EQ(backward.size(), 1u);
  EXPECT_NEAR(forward[0]->FEndPt.y, 10.0f, 1e-4);
  EXPECT_NEAR(backward[0]->FEndPt.y, -10.0f, 1e-4);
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
  EXPECT_FLOAT_EQ(line->FCenter.x, 2.6173f);
  EXPECT_EQ(line->Data().points().back().Point, line->FEndPt);
  auto arc = makeArc({0, 0}, 3.33333f, 0, 90);
  const TPointF before = arc->FStartPt;
  RoundLineEnds(*arc);
  EXPECT_EQ(arc->FStartPt, before);
}

TEST(RepairStitchLinks, LinksToMissingHolesGoAndBackLinksAreMirrored)
{
  Doc d;
  const auto ironOwner = std::make_shared<TPrickingIron>(); // holes share their iron
  auto hole = [&](int id, int prev, int next) {
    auto h = std::make_unique<TSK_Path>(36, 0xFFFFFFFF, 0.5f, TStrokeDash::Solid, id);
    h->createStichPath({float(id), 0}, false, ironOwner, 0, 0);
    h->FPrevStitchID = prev;
    h->FNextStitchID = next;
    return d.add(std::move(h));
  };
  TSK_Path* a = hole(1, -1, -1);
  TSK_Path* b = hole(2, 1, 99);
  TSK_Path* c = hole(3, 42, -1);
  d.add(makeLine({0, 0}, {1, 0}, 42)); // not a hole
  RepairStitchLinks(d.list);
  EXPECT_EQ(a->FNextStitchID, 2);
  EXPECT_EQ(b->FNextStitchID, -1);
  EXPECT_EQ(c->FPrevStitchID, -1);
}

TEST(RepairStitchLinks, CasesOfTheLinkModel)
{
  using skivora::test::makeHole;
  {
    Doc d;
    TSK_Path* a = d.add(makeHole({0, 0}, 5, -1, 9)); // no shape has id 9
    RepairStitchLinks(d.list);
    EXPECT_EQ(a->FNextStitchID, -1);
  }
  {
    Doc d;
    TSK_Path* a = d.add(makeHole({0, 0}, 5));
    TSK_Path* b = d.add(makeHole({4, 0}, 6, 5));
    RepairStitchLinks(d.list);
    EXPECT_EQ(a->FNextStitchID, b->ID());
  }
  {
    Doc d;
    TSK_Path* a = d.add(makeHole({0, 0}, 5, -1, 7));
    TSK_Path* b = d.add(makeHole({4, 0}, 6, 5));
    d.add(makeHole({8, 0}, 7, 5));
    RepairStitchLinks(d.list);
    EXPECT_EQ(a->FNextStitchID, 7) << "a next link that points elsewhere stays";
    EXPECT_EQ(b->FPrevStitchID, 5);
  }
}

TEST(RepairStitchLinks, TheLaterHoleOfADuplicateIdWins)
{
  using skivora::test::makeHole;
  Doc d;
  TSK_Path* first = d.add(makeHole({0, 0}, 5));
  TSK_Path* later = d.add(makeHole({1, 0}, 5));
  d.add(makeHole({4, 0}, 9, 5));
  RepairStitchLinks(d.list);
  EXPECT_EQ(later->FNextStitchID, 9);
  EXPECT_EQ(first->FNextStitchID, -1);
}

TEST(ResyncBezierPaths, OutlineAwayFromItsPointsIsRebuilt)
{
  Doc d;
  TSK_Path* good = d.add(makeBezier({0, 20}, {3, 23}, {6, 23}, {9, 20}, 1));
  TSK_Path* stale = d.add(makeBezier({0, 0}, {3, 3}, {6, 3}, {9, 0}, 2));
  stale->FEndPt = TPointF(9, 0.5f);
  d.add(makeLine({9, -5}, {9, 5}, 3));
  std::vector<TSK_Path*> renewed;
  auto renew = [&](TSK_Path& s) { renewed.push_back(&s); };
  EXPECT_EQ(ResyncBezierPaths(d.list, renew), 1);
  EXPECT_EQ(stale->Data().points().back().Point, TPointF(9, 0.5f));
  EXPECT_EQ(good->Data().points().back().Point, TPointF(9, 20));
  EXPECT_EQ(renewed, (std::vector<TSK_Path*>{stale}));
  EXPECT_EQ(ResyncBezierPaths(d.list, renew), 0);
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
  TSK_Path* member = d.add(makeLine({50, 0}, {60, 0}, 8));
  member->FMandalaID = 30;
  d.add(makeCircle({5, 5}, 2.5f, 9)); // other size

  const DuplicateShapes dup = FindDuplicateShapes(d.list);
  EXPECT_EQ(dup.shapes, (std::vector<TSK_Path*>{reversed, third}));
  EXPECT_EQ(dup.mandalaIds, (std::vector<int32_t>{30}));
  EXPECT_EQ(dup.count(), 3);

  TIntersections& list = d.records;
  for (int i = 1; i < d.list.count(); ++i)
    list.Add(std::make_unique<TIntersection>(TPointF(float(i), 0), d.list[i - 1], d.list[i]));
  DeleteDuplicateShapes(d.list, dup);
  std::vector<int> ids;
  for (TSK_Path* s : d.list) ids.push_back(s->ID());
  EXPECT_EQ(ids, (std::vector<int>{1, 4, 5, 9}));
  ASSERT_EQ(list.Count(), 1); // only the record of shapes 4 and 5 joins two kept shapes
  for (const auto& r : list) {
    EXPECT_GE(d.list.indexOf(r->FPath1), 0);
    EXPECT_GE(d.list.indexOf(r->FPath2), 0);
  }
}

TEST(DuplicateShapes, FastSearchListsWhatComparingEveryPairLists)
{
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> grid(0, 6);
  std::uniform_int_distribution<int> kind(0, 3);
  Doc d;
  for (int i = 0; i < 600; ++i) {
    const TPointF a(float(grid(rng)) * 2.5f, float(grid(rng)) * 2.5f);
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
  const std::vector<TSK_Path*> expected = everyPair(d, true);
  const DuplicateShapes found = FindDuplicateShapes(d.list);
  EXPECT_GT(expected.size(), 50u);
  EXPECT_EQ(found.shapes, expected);
}

// Near-copies: numbers a few float steps apart (within and beyond the tolerance of the tolerant
// comparisons), line ends that round alike, -0 for 0, fans of lines from one point and circles
// about one centre; each kind compared as isIdentical compares it.
TEST(DuplicateShapes, NearCopiesAndSharedPointsListWhatComparingEveryPairLists)
{
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pick(0, 5), steps(-40, 40), coin(0, 1);
  const auto nudge = [&](float v) {
    const int n = steps(rng);
    for (int i = 0; i < std::abs(n); ++i) v = std::nextafter(v, n > 0 ? INFINITY : -INFINITY);
    return v;
  };
  const auto nudged = [&](TPointF p) { return TPointF(nudge(p.x), nudge(p.y)); };
  const auto rounding = [&](TPointF p) { // stays within the same hundredth
    std::uniform_real_distribution<float> d(-0.004f, 0.004f);
    return TPointF(p.x + d(rng), p.y + d(rng));
  };
  const TPointF hub(12.5f, 30.0f);
  Doc d;
  for (int i = 0; i < 900; ++i) {
    const int id = i + 1;
    const float f = float(pick(rng));
    std::unique_ptr<TSK_Path> s;
    switch (i % 6) {
    case 0: // a fan from the hub; some spokes again, their ends within the rounding
      s = makeLine(rounding(hub), coin(rng) ? rounding(hub + TPointF(f, 7)) : hub + TPointF(f, 7), id);
      if (coin(rng)) std::swap(s->FStartPt, s->FEndPt);
      break;
    case 1: // circles about the hub, some of them rotated by -0
      s = makeCircle(nudged(hub), 1.0f + f, id);
      if (coin(rng)) s->FRotation = -0.0f;
      break;
    case 2:
      s = makeBezier(hub, nudged(hub + TPointF(1, f)), hub + TPointF(3, 1), hub + TPointF(4, 0), id);
      break;
    case 3:
      s = makeArc(hub, 5.0f, 10.0f * f, 90.0f, id);
      break;
    case 4:
      s = makeHole(nudged(hub + TPointF(0, f)), id);
      break;
    default:
      s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
      s->drawDotPath(nudged(TPointF(-f, 0.0f)), 0.5f + f);
    }
    d.add(std::move(s), coin(rng));
  }
  const std::vector<TSK_Path*> byLayer = everyPair(d, true), anyLayer = everyPair(d, false);
  EXPECT_GT(byLayer.size(), 300u);
  EXPECT_LT(anyLayer.size(), 880u); // near-copies beyond the tolerance stay
  EXPECT_EQ(FindDuplicateShapes(d.list).shapes, byLayer);
  EXPECT_EQ(FindIdenticalShapes(d.list.items()), anyLayer);
}

// Piles of copies: each later copy is listed, also where its numbers are written differently
// (-0 for 0, the ends the other way round) and across layers only when layers do not count.
TEST(DuplicateShapes, PilesOfCopiesListWhatComparingEveryPairLists)
{
  Doc d;
  for (int i = 0; i < 300; ++i) {
    const int layer = i % 2;
    d.add(makeLine({0, 0}, {10, 0}, 5 * i + 1), layer);
    d.add(makeLine({10, 0}, {0, 0}, 5 * i + 2), layer);
    d.add(makeLine({-0.0f, 0}, {10, -0.0f}, 5 * i + 3), layer);
    d.add(makeCircle({5, 5}, 2, 5 * i + 4), layer);
    auto outline = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 5 * i + 5);
    outline->Data().setData("M0 0 L1 1 L2 0");
    d.add(std::move(outline), layer);
  }
  const std::vector<TSK_Path*> byLayer = everyPair(d, true);
  EXPECT_EQ(byLayer.size(), 1500u - 6u); // a line, a circle and an outline on each layer stay
  EXPECT_EQ(FindDuplicateShapes(d.list).shapes, byLayer);
  EXPECT_EQ(FindIdenticalShapes(d.list.items()), everyPair(d, false));
}
