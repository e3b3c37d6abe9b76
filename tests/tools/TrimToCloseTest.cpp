// Closing outlines: overhangs cut back to their crossings, near ends joined, a last gap bridged,
// lines of another type left alone; the closed loops through a shape in the document and in a pool.
#include "tools/TrimToClose.h"

#include "CutTestSupport.h"
#include "document/DocumentState.h"
#include "geometry/KeptShapeBoxes.h"
#include "support/PointExpectations.h"
#include "tools/ChainPricking.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

int32_t counter = 1000;
int32_t nextTestId()
{
  return ++counter;
}

} // namespace

TEST(TrimToClose, OverhangingRectangleClosesCleanly)
{
  CutEditor e;
  TSK_Path* top = e.add(makeLine({-2, 0}, {12, 0}));
  TSK_Path* right = e.add(makeLine({10, -2}, {10, 12}));
  TSK_Path* bottom = e.add(makeLine({12, 10}, {-2, 10}));
  TSK_Path* left = e.add(makeLine({0, 12}, {0, -2}));
  auto other = makeLine({5, -5}, {5, 15});
  other->FPalletIndex = 4;
  TSK_Path* crossing = e.add(std::move(other));
  const size_t snapshots = e.snapshots();
  EXPECT_TRUE(TrimToClose(e.ctx, top));
  expectNear(top->FStartPt, {0, 0});
  expectNear(top->FEndPt, {10, 0});
  expectNear(right->FStartPt, {10, 0});
  expectNear(right->FEndPt, {10, 10});
  expectNear(bottom->FStartPt, {10, 10});
  expectNear(bottom->FEndPt, {0, 10});
  expectNear(left->FStartPt, {0, 10});
  expectNear(left->FEndPt, {0, 0});
  // Another line type is neither cut nor used for cutting.
  expectNear(crossing->FStartPt, {5, -5});
  expectNear(crossing->FEndPt, {5, 15});
  EXPECT_EQ(e.services.status, "Tidied up the lines into a closed shape.");
  EXPECT_EQ(e.snapshots(), snapshots + 1);

  // Already closed: closed again, no new step.
  EXPECT_TRUE(TrimToClose(e.ctx, top));
  EXPECT_EQ(e.snapshots(), snapshots + 1);
}

TEST(TrimToClose, AShapeGoneFromTheDocumentDoesNothing)
{
  CutEditor e;
  TSK_Path* line = e.add(makeLine({0, 0}, {10, 0}));
  auto loose = makeLine({0, 0}, {1, 1});
  const size_t snapshots = e.snapshots();
  EXPECT_FALSE(TrimToClose(e.ctx, loose.get()));
  e.doc().removeShapes({line});
  EXPECT_FALSE(TrimToClose(e.ctx, line));
  EXPECT_EQ(e.snapshots(), snapshots);
}

TEST(TrimToClose, OpenOutlineIsReportedNotClosed)
{
  CutEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {12, 0}));
  const size_t snapshots = e.snapshots();
  EXPECT_FALSE(TrimToClose(e.ctx, a));
  EXPECT_EQ(e.services.status, "Trimmed the overhangs (could not form a closed shape).");
  EXPECT_EQ(e.snapshots(), snapshots);
}

TEST(FindClosedLoop, EndsTwoTenthsApartAreJoinedAtTheirMidpoint)
{
  auto a = makeLine({0, 0}, {10, 0});
  auto b = makeLine({10, 0}, {5, 8});
  auto c = makeLine({5, 8}, {0, 0.2f});
  std::vector<TSK_Path*> cluster{a.get(), b.get(), c.get()};
  std::vector<std::unique_ptr<TSK_Path>> closing;
  EXPECT_TRUE(FindClosedLoop(cluster, closing, nextTestId));
  EXPECT_TRUE(closing.empty());
  expectNear(a->FStartPt, {0, 0.1f});
  expectNear(c->FEndPt, {0, 0.1f});
}

TEST(FindClosedLoop, EndsFarther0Point35ApartAreBridged)
{
  auto a = makeLine({0, 0}, {10, 0});
  auto b = makeLine({10, 0}, {5, 8});
  auto c = makeLine({5, 8}, {0, 0.35f});
  a->FLayerID = 3;
  a->FGroupID = 7;
  a->FColor = 0xFF445566;
  std::vector<TSK_Path*> cluster{a.get(), b.get(), c.get()};
  std::vector<std::unique_ptr<TSK_Path>> closing;
  EXPECT_TRUE(FindClosedLoop(cluster, closing, nextTestId));
  ASSERT_EQ(closing.size(), 1u);
  ASSERT_EQ(cluster.size(), 4u);
  EXPECT_EQ(cluster.back(), closing.front().get());
  const TSK_Path& bridge = *closing.front();
  expectNear(bridge.FStartPt, {0, 0});
  expectNear(bridge.FEndPt, {0, 0.35f});
  EXPECT_EQ(bridge.FLayerID, 3);
  EXPECT_EQ(bridge.FGroupID, 7);
  EXPECT_EQ(bridge.FColor, 0xFF445566u);
  EXPECT_GT(bridge.ID(), 1000);
}

TEST(FindClosedLoop, ACrossingNearThePiecesFarEndIsNotUsed)
{
  // The horizontal's loose end (0, 0) would be cut at x = 9.85, 0.15 mm from its other end.
  auto a = makeLine({0, 0}, {10, 0});
  auto b = makeLine({9.85f, -3}, {9.85f, 3});
  std::vector<TSK_Path*> cluster{a.get(), b.get()};
  std::vector<std::unique_ptr<TSK_Path>> closing;
  FindClosedLoop(cluster, closing, nextTestId);
  expectNear(a->FStartPt, {0, 0});
}

TEST(ConnectedChain, TriangleSideGivesThreeFigureEightNothingOpenLineNothing)
{
  CutEditor e;
  TSK_Path* side = e.add(makeLine({0, 0}, {10, 0}));
  e.add(makeLine({10, 0}, {5, 8}));
  e.add(makeLine({5, 8}, {0, 0}));
  EXPECT_EQ(GetConnectedChain(e.doc(), *side).size(), 3u);
  EXPECT_EQ(GetUnbranchedChain(e.doc().items(), *side).size(), 3u);

  // A second triangle on the corner (0, 0): four ends meet there.
  e.add(makeLine({0, 0}, {-10, 0}));
  e.add(makeLine({-10, 0}, {-5, 8}));
  e.add(makeLine({-5, 8}, {0, 0}));
  EXPECT_TRUE(GetConnectedChain(e.doc(), *side).empty());

  CutEditor open;
  TSK_Path* line = open.add(makeLine({0, 0}, {10, 0}));
  open.add(makeLine({10, 0}, {10, 10}));
  EXPECT_TRUE(GetConnectedChain(open.doc(), *line).empty());
  EXPECT_TRUE(GetConnectedChain(open.doc(), *open.add(makeCircle({0, 0}, 5))).empty());
}

// The walk that asks the kept boxes for the ends at each joint finds what the walk over every
// shape finds: the same pieces in the same order, and nothing where a joint branches or stays open.
TEST(ConnectedChain, TheKeptBoxesFindTheSameChains)
{
  CutEditor e;
  KeptShapeBoxes& boxes = e.state.document.shapeBoxes;
  TSK_Path* side = e.add(makeLine({0, 0}, {10, 0}));
  e.add(makeArc({10, 5}, 5, 270, 180)); // (10, 0) round to (10, 10)
  e.add(makeLine({10, 10}, {0.05f, 10.05f}));
  TSK_Path* back = e.add(makeLine({0, 10}, {0, 0}));
  TSK_Path* loose = e.add(makeLine({30, 0}, {40, 0}));
  TSK_Path* circle = e.add(makeCircle({50, 50}, 5));
  const auto same = [&](TSK_Path& shape) {
    const std::vector<TSK_Path*> everyShape = GetConnectedChain(e.doc(), shape);
    EXPECT_EQ(GetConnectedChain(e.doc(), boxes, shape), everyShape);
    return everyShape.size();
  };
  EXPECT_EQ(same(*side), 4u);
  EXPECT_EQ(same(*back), 4u);
  EXPECT_EQ(same(*loose), 0u);
  EXPECT_EQ(same(*circle), 0u);
  // A branch at (0, 0).
  e.add(makeLine({0, 0}, {-10, 0}));
  EXPECT_EQ(same(*side), 0u);
}
