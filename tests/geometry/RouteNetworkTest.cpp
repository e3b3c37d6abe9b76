// The route network: vertices only at the start, shape ends and an intersection goal; shortest
// distances by first-in-first-out relaxation; the route read back as shapes and pieces; closed
// outlines measured the shorter way round. A network made after another (which reuses its
// memory) or beside one builds exactly what a first network builds.
#include "geometry/PathConnection.h"
#include "geometry/SKIntersections.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

using namespace skivora::test;

namespace {

struct Drawing {
  std::vector<std::unique_ptr<TSK_Path>> owned;
  std::vector<TSK_Path*> shapes;
  TIntersections intersections;

  TSK_Path* add(std::unique_ptr<TSK_Path> s)
  {
    shapes.push_back(s.get());
    owned.push_back(std::move(s));
    return shapes.back();
  }
  // Fills the intersection list the way the editor keeps it.
  void intersectAll()
  {
    for (size_t i = 0; i < shapes.size(); ++i)
      for (size_t j = i + 1; j < shapes.size(); ++j)
        for (auto& rec : GetPathIntersections(shapes[i], shapes[j])) intersections.Add(std::move(rec));
  }
};

} // namespace

TEST(RouteNetwork, SamePointOrUnreachableGoal)
{
  Drawing d;
  d.add(makeLine({0, 0}, {10, 0}, 1));
  TVertexNetwork net(d.shapes, d.intersections);
  EXPECT_FALSE(net.dpConnect({0, 0}, {0.004f, 0}));
  EXPECT_EQ(net.Count(), 0);
  EXPECT_FALSE(net.dpConnect({0, 0}, {5, 0})) << "the middle of a line is no vertex";
  EXPECT_EQ(net.EndVertex(), nullptr);
}

TEST(RouteNetwork, FollowsConnectedEndsAndPicksTheShorterWay)
{
  Drawing d;
  TSK_Path* bottom = d.add(makeLine({0, 0}, {10, 0}, 1));
  TSK_Path* right = d.add(makeLine({10, 0}, {10, 10}, 2));
  TSK_Path* diagonal = d.add(makeLine({0, 0}, {10, 10}, 3));
  d.intersectAll();
  TVertexNetwork net(d.shapes, d.intersections);
  ASSERT_TRUE(net.dpConnect({0, 0}, {10, 10}));
  ASSERT_NE(net.EndVertex(), nullptr);
  EXPECT_NEAR(net.EndVertex()->MinDist(), 14.1421f, 1e-3);
  EXPECT_EQ(net.getActualPathList(net.EndVertex()), std::vector<TSK_Path*>{diagonal});

  TVertexNetwork viaCorner(d.shapes, d.intersections);
  ASSERT_TRUE(viaCorner.dpConnect({0, 0}, {10, 0}));
  EXPECT_NEAR(viaCorner.EndVertex()->MinDist(), 10.0f, 1e-4);
  EXPECT_EQ(viaCorner.getActualPathList(viaCorner.EndVertex()), std::vector<TSK_Path*>{bottom});
  (void)right;
}

TEST(RouteNetwork, GoalOnACrossingInTheMiddle)
{
  Drawing d;
  TSK_Path* a = d.add(makeLine({0, 0}, {10, 0}, 1));
  d.add(makeLine({5, -5}, {5, 5}, 2));
  d.intersectAll();
  ASSERT_EQ(d.intersections.Count(), 1);
  TVertexNetwork net(d.shapes, d.intersections);
  ASSERT_TRUE(net.dpConnect({0, 0}, {5, 0}));
  EXPECT_NEAR(net.EndVertex()->MinDist(), 5.0f, 1e-4);
  auto piece = net.EndVertex()->MinDistJoint()->getActualPath();
  EXPECT_EQ(piece->FStartPt, TPointF(0, 0));
  EXPECT_EQ(piece->FEndPt, TPointF(5, 0));
  EXPECT_EQ(piece->ID(), a->ID());
  // The build goes on from the goal along the crossing shape, so its ends are vertices too.
  EXPECT_NE(net.GetVertex({5, 5}), nullptr);
  EXPECT_NE(net.GetVertex({5, -5}), nullptr);
}

TEST(RouteNetwork, NoChangeOfShapeAtAMiddleCrossing)
{
  Drawing d;
  d.add(makeLine({0, 0}, {10, 0}, 1));
  d.add(makeLine({5, -5}, {5, 5}, 2));
  d.intersectAll();
  TVertexNetwork net(d.shapes, d.intersections);
  EXPECT_FALSE(net.dpConnect({0, 0}, {5, 5}));
  EXPECT_EQ(net.GetVertex({5, 0}), nullptr);
}

TEST(RouteNetwork, StartInsideAShapeRunsToTheFartherEnd)
{
  Drawing d;
  d.add(makeLine({0, 0}, {10, 0}, 1));
  TVertexNetwork net(d.shapes, d.intersections);
  ASSERT_TRUE(net.dpConnect({3, 0.05f}, {10, 0}));
  ASSERT_GE(net.JointCount(), 1);
  EXPECT_EQ(net.Joints(0)->Points(1)->Point(), TPointF(10, 0)) << "the first joint runs to the farther end";
  EXPECT_NEAR(net.Joints(0)->Length(), 7.0f, 1e-3);
  EXPECT_NEAR(net.EndVertex()->MinDist(), 7.0f, 1e-3);
}

TEST(RouteNetwork, ClosedOutlineIsMeasuredTheShorterWay)
{
  Drawing d;
  TSK_Path* circle = d.add(makeCircle({0, 0}, 10, 1));
  d.add(makeLine({10, -5}, {10, 5}, 2)); // tangent at the rightmost point
  d.intersectAll();
  ASSERT_EQ(d.intersections.Count(), 1);
  TVertexNetwork net(d.shapes, d.intersections);
  ASSERT_TRUE(net.dpConnect({-10, 0}, {10, 0}));
  EXPECT_NEAR(net.EndVertex()->MinDist(), 31.4f, 0.1f);
  auto piece = net.EndVertex()->MinDistJoint()->getActualPath();
  ASSERT_GT(piece->Data().Count(), 2);
  EXPECT_NEAR(piece->FStartPt.x, -10, 1e-3);
  EXPECT_NEAR(std::fabs(piece->FEndPt.x), 10, 1e-3);
  EXPECT_EQ(piece->FShapeType, circle->FShapeType);
}

TEST(RouteNetwork, WholeShapeJointCopiesTheOutline)
{
  Drawing d;
  TSK_Path* curve = d.add(makeBezier({0, 0}, {0, 10}, {10, 10}, {10, 0}, 1));
  TVertexNetwork net(d.shapes, d.intersections);
  ASSERT_TRUE(net.dpConnect({0, 0}, {10, 0}));
  EXPECT_NEAR(net.EndVertex()->MinDist(), curve->calcTotalLength(), 1e-4);
  auto piece = net.EndVertex()->MinDistJoint()->getActualPath();
  EXPECT_EQ(piece->Data().Data(), curve->Data().Data());
}

TEST(RouteNetwork, LongChainBuildsWithoutDeepRecursion)
{
  // One joint per line: a recursive build would nest 20,000 calls deep.
  Drawing d;
  const int n = 20000;
  for (int i = 0; i < n; ++i) d.add(makeLine({float(i), 0}, {float(i + 1), 0}, i + 1));
  TVertexNetwork net(d.shapes, d.intersections);
  ASSERT_TRUE(net.dpConnect({0, 0}, {float(n), 0}));
  EXPECT_EQ(net.JointCount(), n);
  EXPECT_NEAR(net.EndVertex()->MinDist(), float(n), 0.5f);
  EXPECT_EQ(net.getActualPathList(net.EndVertex()).size(), size_t(n));
}

TEST(RouteNetwork, ARouteFromTheMiddleOfAShapeGoesBothWays)
{
  // From (3, 0) on the bottom of an L to its corner (0, 0): 3, not 17 round by the far end.
  Drawing d;
  d.add(makeLine({0, 0}, {10, 0}, 1));
  d.add(makeLine({10, 0}, {10, 10}, 2));
  struct Case {
    TPointF goal;
    float length;
  };
  for (const Case c : {Case{{0, 0}, 3}, Case{{10, 0}, 7}, Case{{10, 10}, 17}}) {
    SCOPED_TRACE(testing::Message() << "to " << c.goal.x << ", " << c.goal.y);
    TVertexNetwork net(d.shapes, d.intersections);
    ASSERT_TRUE(net.dpConnect({3, 0}, c.goal));
    EXPECT_NEAR(net.EndVertex()->MinDist(), c.length, 1e-3);
  }
  // The same along a curve and round a closed outline: the nearer way.
  Drawing curve;
  TSK_Path* arc = curve.add(makeArc({0, 0}, 10, 0, 180, 1)); // from (10, 0) through (0, 10)
  TVertexNetwork alongArc(curve.shapes, curve.intersections);
  const TPointF nearStart{float(10 * std::cos(0.3)), float(10 * std::sin(0.3))};
  ASSERT_TRUE(alongArc.dpConnect(nearStart, arc->FStartPt));
  EXPECT_NEAR(alongArc.EndVertex()->MinDist(), 3.0f, 0.01f);
}

TEST(RouteNetworkMemory, ANetworkAfterOrBesideAnotherBuildsTheSame)
{
  // A square with a crossing diagonal, and a longer chain to run in between.
  Drawing square;
  square.add(makeLine({0, 0}, {10, 0}, 1));
  square.add(makeLine({10, 0}, {10, 10}, 2));
  square.add(makeLine({10, 10}, {0, 10}, 3));
  square.add(makeLine({0, 10}, {0, 0}, 4));
  square.add(makeLine({0, 0}, {10, 10}, 5));
  square.add(makeLine({10, 0}, {0, 10}, 6));
  square.intersectAll();
  Drawing chain;
  for (int i = 0; i < 3000; ++i) chain.add(makeLine({float(i), 0}, {float(i + 1), 0}, i + 1));

  struct Built {
    int vertices = 0;
    int joints = 0;
    float toGoal = 0.0f;
    std::vector<TPointF> points;
    std::vector<TSK_Path*> route;
    bool operator==(const Built&) const = default;
  };
  const auto build = [](TVertexNetwork& net, const TPointF& from, const TPointF& to) {
    Built b;
    EXPECT_TRUE(net.dpConnect(from, to));
    b.vertices = net.Count();
    b.joints = net.JointCount();
    b.toGoal = net.EndVertex()->MinDist();
    for (int i = 0; i < net.Count(); ++i) b.points.push_back(net.Items(i)->Point());
    b.route = net.getActualPathList(net.EndVertex());
    return b;
  };
  Built first;
  {
    TVertexNetwork net(square.shapes, square.intersections);
    first = build(net, {0, 0}, {5, 5});
  }
  EXPECT_GT(first.joints, 0);
  {
    TVertexNetwork longer(chain.shapes, chain.intersections);
    build(longer, {0, 0}, {3000, 0});
  }
  TVertexNetwork after(square.shapes, square.intersections);
  EXPECT_EQ(build(after, {0, 0}, {5, 5}), first);
  TVertexNetwork beside(square.shapes, square.intersections);
  EXPECT_EQ(build(beside, {0, 0}, {5, 5}), first);
}
