// Whole-outline pricking: interval counts (halves to even, the arc rule), ordering with reversed
// copies and its failure on a 0.6 mm gap, a triangle with one hole per corner in a closed loop,
// a rounded rectangle whose short corner arcs get one middle hole ("1:SmartCorner") or an even
// count ("2:AllJunctions"), an open chain running on into a hole that stood at its end, a circle
// of 30 mm closed by the chord of 24 holes, 20 wanted holes on it, the fall-back route walk and
// the count and pitch it reports.
#include "tools/ChainPricking.h"

#include "PlacementTestSupport.h"
#include "geometry/GeometryHelpers.h"
#include "support/ShapeFactory.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace skivora;
using skivora::test::HoleDrawing;
using skivora::test::makeArc;
using skivora::test::makeCircle;
using skivora::test::makeFilletedRectangle;
using skivora::test::makeHole;
using skivora::test::makeLine;
using skivora::test::Placement;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool HasHoleAt(HoleDrawing& d, TPointF p)
{
  for (TSK_Path* hole : d.holes())
    if (PointDistance(hole->FCenter, p) < 0.01f) return true;
  return false;
}

// Consecutive holes follow each other and the last leads back to the first.
void ExpectClosedLoop(HoleDrawing& d)
{
  const std::vector<TSK_Path*> holes = d.holes();
  ASSERT_GE(holes.size(), 3u);
  for (size_t i = 0; i + 1 < holes.size(); ++i) EXPECT_EQ(holes[i]->FNextStitchID, holes[i + 1]->ID());
  EXPECT_EQ(holes.back()->FNextStitchID, holes.front()->ID());
  EXPECT_EQ(holes.front()->FPrevStitchID, holes.back()->ID());
}

struct IntervalCase {
  float length;
  bool innerArc;
  int expected;
};

TEST(ChainPricking, PieceIntervals)
{
  const IntervalCase cases[] = {{40, false, 10}, {10, false, 2},   {14, false, 4}, {1, false, 1},
                                {12, true, 4},   {7.85f, true, 2}, {1, true, 2},   {20, true, 6}};
  for (const IntervalCase& c : cases)
    EXPECT_EQ(PieceIntervals(c.length, 4, c.innerArc), c.expected) << c.length << " " << c.innerArc;
}

TEST(ChainPricking, OrderChainReversesBackwardPiecesAndFailsOnAGap)
{
  auto a = makeLine({0, 0}, {10, 0}, 1);
  auto b = makeLine({20, 0}, {10, 0}, 2);
  OrderedChain chain;
  ASSERT_TRUE(OrderChain({a.get(), b.get()}, chain, {kNaN, kNaN}));
  ASSERT_EQ(chain.pieces.size(), 2u);
  EXPECT_EQ(chain.pieces[0], a.get());
  EXPECT_EQ(chain.pieces[1]->FStartPt, (TPointF{10, 0}));
  EXPECT_EQ(chain.pieces[1]->FEndPt, (TPointF{20, 0}));
  EXPECT_EQ(b->FStartPt, (TPointF{20, 0})); // the given piece is not changed

  // Preferring to start near (20, 0) turns the chain round.
  ASSERT_TRUE(OrderChain({a.get(), b.get()}, chain, {20, 0}));
  EXPECT_EQ(chain.pieces.front()->FStartPt, (TPointF{20, 0}));

  auto c = makeLine({20.6f, 0}, {40, 0}, 3);
  EXPECT_FALSE(OrderChain({a.get(), c.get()}, chain, {kNaN, kNaN}));
  EXPECT_TRUE(chain.pieces.empty());
}

TEST(ChainPricking, TriangleGetsOneHolePerCornerAndAClosedLoop)
{
  HoleDrawing d;
  Placement w(d);
  const float h = 30.0f * std::sqrt(3.0f) / 2;
  std::vector<TSK_Path*> sides{d.add(makeLine({0, 0}, {30, 0}, 1)), d.add(makeLine({30, 0}, {15, h}, 2)),
                               d.add(makeLine({15, h}, {0, 0}, 3))};
  ChainPrickOptions options; // automatic pitch, smart corners at 160 degrees, pitch 4
  const ChainPrickResult r = AutoPrickChain(w.ctx, sides, {0, 0}, options);
  EXPECT_EQ(r.count, 24); // Round(30 / 4) = 8 per side
  EXPECT_EQ(d.holes().size(), 24u);
  for (TPointF corner : {TPointF{0, 0}, TPointF{30, 0}, TPointF{15, h}}) EXPECT_TRUE(HasHoleAt(d, corner));
  EXPECT_NEAR(r.pitch, 90.0f / 24.0f, 1e-3);
  ExpectClosedLoop(d);
}

// A 200 × 100 mm rectangle with corner arcs of radius 5 (7.85 mm: two intervals at pitch 4).
struct RoundedRectangle {
  HoleDrawing d;
  Placement w{d};
  std::vector<TSK_Path*> pieces;
  std::vector<TPointF> arcMiddles;
  RoundedRectangle()
  {
    pieces.push_back(d.add(makeLine({5, 0}, {195, 0}, 1)));
    arc({195, 5}, -90, 2);
    pieces.push_back(d.add(makeLine({200, 5}, {200, 95}, 3)));
    arc({195, 95}, 0, 4);
    pieces.push_back(d.add(makeLine({195, 100}, {5, 100}, 5)));
    arc({5, 95}, 90, 6);
    pieces.push_back(d.add(makeLine({0, 95}, {0, 5}, 7)));
    arc({5, 5}, 180, 8);
  }
  void arc(TPointF centre, float startDeg, int id)
  {
    pieces.push_back(d.add(makeArc(centre, 5, startDeg, 90, id)));
    const float mid = (startDeg + 45) * std::numbers::pi_v<float> / 180;
    arcMiddles.push_back({centre.x + 5 * std::cos(mid), centre.y + 5 * std::sin(mid)});
  }
};

TEST(ChainPricking, SmartCornerPutsOneHoleInTheMiddleOfShortArcs)
{
  RoundedRectangle rect;
  ChainPrickOptions options;
  const ChainPrickResult r = AutoPrickChain(rect.w.ctx, rect.pieces, {5, 0}, options);
  EXPECT_GT(r.count, 0);
  for (TPointF middle : rect.arcMiddles) EXPECT_TRUE(HasHoleAt(rect.d, middle)) << middle.x << " " << middle.y;
  // No hole on the tangent junctions.
  EXPECT_FALSE(HasHoleAt(rect.d, {195, 0}));
  ExpectClosedLoop(rect.d);
}

TEST(ChainPricking, AllJunctionsGivesEvenCountsOnInnerArcs)
{
  RoundedRectangle rect;
  ChainPrickOptions options;
  options.cornerMode = 1;
  const ChainPrickResult r = AutoPrickChain(rect.w.ctx, rect.pieces, {5, 0}, options);
  EXPECT_EQ(r.count, 48 + 2 + 22 + 2 + 48 + 2 + 22 + 2);
  for (TPointF junction : {TPointF{5, 0}, TPointF{195, 0}, TPointF{200, 5}, TPointF{0, 5}})
    EXPECT_TRUE(HasHoleAt(rect.d, junction));
  for (TPointF middle : rect.arcMiddles) EXPECT_TRUE(HasHoleAt(rect.d, middle));
  ExpectClosedLoop(rect.d);
}

TEST(ChainPricking, OpenChainRunsOnIntoTheHoleAtItsEnd)
{
  HoleDrawing d;
  Placement w(d);
  TSK_Path* existing = d.add(makeHole({40, 20}, 50));
  std::vector<TSK_Path*> chain{d.add(makeLine({0, 0}, {40, 0}, 1)), d.add(makeLine({40, 0}, {40, 20}, 2))};
  int count = 0;
  PlaceHolesPerPiece(w.ctx, chain, false, count, false, 4);
  EXPECT_EQ(count, 10 + 5 + 1);
  const std::vector<TSK_Path*> holes = d.holes();
  ASSERT_EQ(holes.size(), 16u); // the one standing and 15 new
  TSK_Path* last = holes.back();
  EXPECT_EQ(last->FCenter, (TPointF{40, 16}));
  EXPECT_EQ(last->FNextStitchID, existing->ID());
}

TEST(ChainPricking, CircleClosesWithTheChordOfAWholeNumberOfHoles)
{
  HoleDrawing d;
  Placement w(d);
  std::vector<TSK_Path*> chain{d.add(makeCircle({50, 50}, 15, 1))};
  ChainPrickOptions options;
  const ChainPrickResult r = AutoPrickChain(w.ctx, chain, {65, 50}, options);
  EXPECT_EQ(r.count, 24);
  const std::vector<TSK_Path*> holes = d.holes();
  ASSERT_EQ(holes.size(), 24u);
  EXPECT_NEAR(PointDistance(holes[0]->FCenter, holes[1]->FCenter), 3.9158f, 1e-3);
  EXPECT_NEAR(PointDistance(holes.back()->FCenter, holes[0]->FCenter), 3.9158f, 0.01);
}

TEST(ChainPricking, WantedHolesOnACircleUseTheirChord)
{
  HoleDrawing d;
  Placement w(d);
  std::vector<TSK_Path*> chain{d.add(makeCircle({50, 50}, 15, 1))};
  ChainPrickOptions options;
  options.mode = PitchMode::HoleCount;
  options.wantedHoles = 20;
  const ChainPrickResult r = AutoPrickChain(w.ctx, chain, {65, 50}, options);
  EXPECT_EQ(r.count, 20);
  const std::vector<TSK_Path*> holes = d.holes();
  ASSERT_EQ(holes.size(), 20u);
  EXPECT_NEAR(PointDistance(holes[0]->FCenter, holes[1]->FCenter), std::sin(std::numbers::pi_v<float> / 20) * 30, 1e-3);
}

TEST(ChainPricking, PiecesApartFallBackToTheRouteWalk)
{
  HoleDrawing d;
  Placement w(d);
  std::vector<TSK_Path*> chain{d.add(makeLine({0, 0}, {20, 0}, 1)), d.add(makeLine({20.6f, 0}, {40, 0}, 2))};
  ChainPrickOptions options;
  options.cornerMode = 1;
  options.mode = PitchMode::Fixed; // the route walk at the pitch as it stands
  const ChainPrickResult r = AutoPrickChain(w.ctx, chain, {0, 0}, options);
  EXPECT_EQ(r.count, 11); // the pitch circle steps over the gap
  options.mode = PitchMode::Auto;
  HoleDrawing d2;
  Placement w2(d2);
  std::vector<TSK_Path*> chain2{d2.add(makeLine({0, 0}, {20, 0}, 1)), d2.add(makeLine({20.6f, 0}, {40, 0}, 2))};
  EXPECT_GT(AutoPrickChain(w2.ctx, chain2, {0, 0}, options).count, 0);
}

// A route walk whose closing centre falls on (or just short of) the row's first hole makes no
// hole there, so that centre is no hole of the row: the count reported is the holes made, and the
// pitch the outline's length shared by them. A 60 × 40 mm rectangle with 3 mm fillets once
// reported 50 holes for 49, a 40 × 24 mm ellipse 26 for 25.
TEST(ChainPricking, UniformRouteWalkReportsTheHolesItMade)
{
  struct Case {
    const char* name;
    bool ellipse;
  };
  for (const Case& c : {Case{"filleted rectangle", false}, Case{"ellipse", true}}) {
    HoleDrawing d;
    Placement w(d);
    TSK_Path* clicked = nullptr;
    if (c.ellipse) {
      auto e = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
      e->drawEllipsePath({50, 50}, 40, 24);
      clicked = d.add(std::move(e));
    } else {
      for (auto& piece : makeFilletedRectangle(60, 40, 3)) {
        TSK_Path* added = d.add(std::move(piece));
        if (!clicked) clicked = added;
      }
    }
    ChainPrickOptions options;
    options.cornerMode = 2; // "3:Uniform"
    const ChainPrickResult r = PrickWholeOutline(w.ctx, *clicked, options);
    const size_t made = d.holes().size();
    ASSERT_GT(made, 2u) << c.name;
    EXPECT_EQ(size_t(r.count), made) << c.name;
    const float length = ChainLength(WholeOutlineOf(d.doc(), *clicked).chain);
    EXPECT_NEAR(r.pitch, length / float(made), 1e-4) << c.name;
    const std::vector<TSK_Path*> holes = d.holes();
    EXPECT_EQ(holes.back()->FNextStitchID, holes.front()->ID()) << c.name << ": the row closes on its first hole";
  }
}

} // namespace

namespace {

TEST(ChainPricking, ConnectedChainOnlyForAClosedRunWithoutBranches)
{
  HoleDrawing d;
  TSK_Path* a = d.add(makeLine({0, 0}, {30, 0}, 1));
  TSK_Path* b = d.add(makeLine({30, 0}, {30, 20}, 2));
  TSK_Path* c = d.add(makeLine({0, 0}, {30, 20}, 3)); // reversed: ends meet start to start
  EXPECT_EQ(GetConnectedChain(d.doc(), *a), (std::vector<TSK_Path*>{a, b, c}));
  d.add(makeLine({30, 20}, {50, 20}, 4)); // a branch at the far corner
  EXPECT_TRUE(GetConnectedChain(d.doc(), *a).empty());

  HoleDrawing open;
  TSK_Path* e = open.add(makeLine({0, 0}, {30, 0}, 1));
  open.add(makeLine({30, 0}, {30, 20}, 2));
  EXPECT_TRUE(GetConnectedChain(open.doc(), *e).empty());
}

TEST(ChainPricking, WholeOutlineClickPricksTheTriangleAndNothingWithoutAnIron)
{
  HoleDrawing d;
  Placement w(d);
  const float h = 30.0f * std::sqrt(3.0f) / 2;
  TSK_Path* a = d.add(makeLine({0, 0}, {30, 0}, 1));
  d.add(makeLine({30, 0}, {15, h}, 2));
  d.add(makeLine({15, h}, {0, 0}, 3));
  d.state.stitch.FSelectedPrickingIron.reset();
  EXPECT_EQ(PrickWholeOutline(w.ctx, *a, {}).count, 0);
  EXPECT_TRUE(d.holes().empty());
  d.state.stitch.FSelectedPrickingIron = std::make_shared<TPrickingIron>();
  EXPECT_EQ(PrickWholeOutline(w.ctx, *a, {}).count, 24);
}

} // namespace

namespace {

TEST(ChainPricking, SmoothingChainGrowsAtBothEndsUntilABranch)
{
  HoleDrawing d;
  TSK_Path* a = d.add(makeLine({10, 0}, {20, 0}, 1));
  TSK_Path* b = d.add(makeLine({20, 0}, {30, 5}, 2));
  TSK_Path* c = d.add(makeLine({0, 0}, {10, 0}, 3));
  TSK_Path* e = d.add(makeLine({-10, 5}, {0, 0}, 4));
  d.add(makeLine({30, 5}, {40, 0}, 5));
  d.add(makeLine({30, 5}, {40, 10}, 6)); // two ways on at (30, 5): the run stops there
  EXPECT_EQ(GetSmoothingChain(d.doc(), *a), (std::vector<TSK_Path*>{e, c, a, b}));
  TSK_Path* hole = d.add(makeHole({50, 50}, 7));
  EXPECT_TRUE(GetSmoothingChain(d.doc(), *hole).empty());
}

} // namespace
