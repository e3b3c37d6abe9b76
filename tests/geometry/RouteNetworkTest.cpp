// The route network: vertices only at the start, shape ends and an intersection goal; shortest
// distances by first-in-first-out relaxation; the route read back as shapes and pieces; closed
// outlines measured the shorter way round. A network made after another (which reuses its
// memory) or beside one builds exactly what a first network builds.
#include "geometry/PathConnection.h"
#include "geometry/SKIntersections.h"
#include "support/ShapeFactory.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <sstream>
#include <string>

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

namespace {

// Everything a network holds after a search, written out: vertices with their distances and
// where they were reached from, and joints with their shapes, ends and lengths.
std::string describe(const TVertexNetwork& net, const std::vector<TSK_Path*>& shapes)
{
  const auto shapeIndex = [&](const TSK_Path* s) {
    return s ? int(std::find(shapes.begin(), shapes.end(), s) - shapes.begin()) : -1;
  };
  const auto jointIndex = [&](const TJointInfo* j) {
    for (int i = 0; i < net.JointCount(); ++i)
      if (net.Joints(i) == j) return i;
    return -1;
  };
  const auto vertexIndex = [&](const TRouteVertex* v) {
    for (int i = 0; i < net.Count(); ++i)
      if (net.Items(i) == v) return i;
    return -1;
  };
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(3);
  for (int i = 0; i < net.Count(); ++i) {
    const TRouteVertex* v = net.Items(i);
    out << "v" << i << " " << v->Point().x << "," << v->Point().y << " d" << v->MinDist() << " j"
        << jointIndex(v->MinDistJoint()) << " f" << vertexIndex(v->MinDistFromVertex()) << "\n";
  }
  for (int i = 0; i < net.JointCount(); ++i) {
    const TJointInfo* j = net.Joints(i);
    out << "j" << i << " s" << shapeIndex(j->Path()) << " l" << j->Length();
    for (int k = 0; k < 2; ++k) {
      const TConnectionPointInfo* p = j->Points(k);
      out << " (" << shapeIndex(p->Path()) << " " << p->Point().x << "," << p->Point().y << " " << p->IsStartPt()
          << p->IsEndPt() << (p->Intersection() != nullptr) << ")";
    }
    out << "\n";
  }
  out << "end " << vertexIndex(net.EndVertex()) << " start " << vertexIndex(net.StartVertex()) << " route";
  for (const TSK_Path* s : net.getActualPathList(net.EndVertex())) out << " " << shapeIndex(s);
  return out.str();
}

uint64_t fnv1a(const std::string& text)
{
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// A grid of crossing lines with arcs, a circle, curves, a shape listed twice, a closed outline
// and a point on no end.
void drawMixed(Drawing& d)
{
  for (int i = 0; i <= 4; ++i) {
    d.add(makeLine({0, float(i * 10)}, {40, float(i * 10)}, 1 + i));
    d.add(makeLine({float(i * 10), 0}, {float(i * 10), 40}, 10 + i));
  }
  d.add(makeArc({20, 20}, 10, 0, 270, 20));
  d.add(makeCircle({40, 40}, 5, 21));
  d.add(makeBezier({40, 0}, {50, 10}, {50, 30}, {40, 40}, 22));
  d.add(makeBezier({0, 40}, {-10, 50}, {30, 60}, {40, 40}, 23));
  d.add(makeTemplate({{45, 45}, {60, 60}}, 24));
  d.add(makeLine({60, 60}, {70, 70}, 25));
  d.add(makeLine({70, 70}, {40, 40}, 26));
  d.shapes.push_back(d.shapes[3]); // the same shape a second time
  d.intersectAll();
}

void drawBranchingChain(Drawing& d)
{
  for (int i = 0; i < 40; ++i)
    d.add(makeLine({float(i % 10) * 3, float(i / 10) * 3}, {float(i % 10 + 1) * 3, float(i / 10) * 3}, i + 1));
  for (int i = 0; i < 12; ++i) d.add(makeLine({float(i) * 3, 0}, {float(i) * 3, 9}, 100 + i));
  d.add(makeArc({15, 4.5f}, 4.5f, 90, 180, 200));
}

// Two ways between the same points whose lengths round alike or just apart, a square with two
// equal ways round it, and shape ends a few thousandths below zero, whose vertices stand at -0;
// moved by `at`, which takes the coordinates past 10^5 where rounding to 0.01 runs out of float.
void drawRoundingTies(Drawing& d, TPointF at)
{
  const auto p = [&](float x, float y) { return TPointF{at.x + x, at.y + y}; };
  int id = 1;
  const auto line = [&](TPointF a, TPointF b) { d.add(makeLine(a, b, id++)); };
  line(p(0, 0), p(10, 0));
  line(p(10, 0), p(10, 10));
  line(p(0, 0), p(0, 10));
  line(p(0, 10), p(10, 10));
  // From (10, 0) to (20, 0): over (15, 0.3) or under (15, -0.3004), lengths 0.00006 apart.
  line(p(10, 0), p(15, 0.3f));
  line(p(15, 0.3f), p(20, 0));
  line(p(10, 0), p(15, -0.3004f));
  line(p(15, -0.3004f), p(20, 0));
  // From (20, 0) to (30, 0): 10.005 straight on, or 10.0049 by a bend.
  line(p(20, 0), p(30.005f, 0));
  line(p(20, 0), p(25, 0.0443f));
  line(p(25, 0.0443f), p(30.005f, 0));
  // Ends just below zero meeting the square's corner.
  line(p(-0.003f, -0.004f), p(-5, -5));
  line(p(-5, -5), p(0, 0.001f));
  d.intersectAll();
}

// A search and the network it leaves, pinned down by a digest of the network's description.
struct NetworkCase {
  const Drawing* d;
  TPointF from, to;
  bool connected;
  int vertices, joints;
  uint64_t digest;
};

void expectNetworks(std::span<const NetworkCase> cases)
{
  for (size_t i = 0; i < cases.size(); ++i) {
    const NetworkCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    TVertexNetwork net(c.d->shapes, c.d->intersections);
    EXPECT_EQ(net.dpConnect(c.from, c.to), c.connected);
    const std::string text = describe(net, c.d->shapes);
    EXPECT_EQ(net.Count(), c.vertices);
    EXPECT_EQ(net.JointCount(), c.joints);
    EXPECT_EQ(fnv1a(text), c.digest) << text;
  }
}

} // namespace

TEST(RouteNetwork, RoundedTiesAndFarCoordinatesBuildTheSameNetwork)
{
  // Distances and points are compared after rounding to 0.01: ties keep the way found first,
  // a vertex below zero keeps its -0, and far from the origin the rounded floats decide.
  Drawing nearOrigin, far;
  drawRoundingTies(nearOrigin, {0, 0});
  drawRoundingTies(far, {250000, -180000});
  const TPointF farAt{250000, -180000};
  const auto farPt = [&](float x, float y) { return TPointF{farAt.x + x, farAt.y + y}; };
  const NetworkCase cases[] = {
      {&nearOrigin, {0, 0}, {10, 10}, true, 10, 13, 0x551aa4792fa81d4cull},
      {&nearOrigin, {0, 0}, {30.005f, 0}, true, 10, 13, 0x30012793996e8696ull},
      {&nearOrigin, {-0.003f, -0.004f}, {20, 0}, true, 10, 13, 0x1d6777be6faf7eb5ull},
      {&nearOrigin, {10, 10}, {-5, -5}, true, 10, 13, 0xb0a65ea15d432f22ull},
      {&far, farPt(0, 0), farPt(10, 10), true, 10, 13, 0x69e8e0e8643e0c04ull},
      {&far, farPt(0, 0), farPt(30.005f, 0), true, 10, 13, 0xad42f0d1b2d051aeull},
      {&far, farPt(-5, -5), farPt(20, 0), true, 10, 13, 0x7a67905c4e9a3f01ull},
  };
  expectNetworks(cases);
}

TEST(RouteNetwork, BuildsTheSameNetworkOnMixedDrawings)
{
  // The whole network (every vertex, joint, distance and the route) of a few searches, pinned
  // down by a digest of its description; the cases cover crossings, curves, closed outlines,
  // a shape listed twice, starts inside shapes and goals on crossings.
  Drawing mixed, chain;
  drawMixed(mixed);
  drawBranchingChain(chain);
  const NetworkCase cases[] = {
      {&mixed, {0, 0}, {40, 40}, true, 7, 9, 0xf0920f9d497adae0ull},
      {&mixed, {0, 0}, {20, 20}, false, 7, 9, 0xbc0139e8562aa1b7ull},
      {&mixed, {5, 0}, {70, 70}, true, 8, 11, 0x7e0c35b61033a100ull},
      {&mixed, {30, 20}, {45, 45}, true, 17, 38, 0x1469eecc55872d8dull},
      {&mixed, {3, 10.02f}, {0, 40}, true, 10, 15, 0x58b48ea4ad1ead3full},
      {&mixed, {20, 10}, {45, 40}, false, 17, 38, 0xbf5cf866e416b295ull},
      {&chain, {0, 0}, {30, 9}, true, 22, 32, 0xf0f83a011f84b5dfull},
      {&chain, {15, 9}, {6, 0}, true, 22, 32, 0x70636894525cd496ull},
      {&chain, {10.5f, 3}, {27, 6}, false, 12, 12, 0x2ff58831e70cc732ull},
  };
  expectNetworks(cases);
}

namespace {

// Closed outlines hanging at shape ends: a circle and a full-turn arc each start and end at one
// point, so each makes a joint whose two points share a vertex; a line out of the circle's
// join and lines touching the circle's far side.
void drawLoops(Drawing& d)
{
  d.add(makeLine({0, 0}, {10, 0}, 1));
  d.add(makeCircle({15, 0}, 5, 2));
  d.add(makeLine({20, 0}, {30, 0}, 3));
  d.add(makeArc({35, 0}, 5, 180, 360, 4));
  d.add(makeLine({30, 0}, {40, 0}, 5));
  d.add(makeLine({10, 0}, {15, 5}, 6));
  d.intersectAll();
}

} // namespace

TEST(RouteNetwork, LoopsBuildTheSameNetworkAndSoDoesASearchAfterClearAll)
{
  // A joint from a vertex back to itself waits in the queue towards that vertex once; a
  // network emptied by clearAll and searched again builds what a fresh network builds.
  Drawing loops, mixed;
  drawLoops(loops);
  drawMixed(mixed);
  const NetworkCase cases[] = {
      {&loops, {40, 0}, {10, 0}, true, 6, 8, 0x5c48174db6177848ull},
      {&loops, {10, 0}, {20, 0}, true, 6, 8, 0xcb522c5f1c80813eull},
      {&loops, {0, 0}, {30, 0}, false, 3, 4, 0xa3138eb96f4f9161ull},
      {&loops, {5, 0}, {35, 5}, false, 4, 6, 0xb3a94985f83206cbull},
  };
  expectNetworks(cases);

  struct Search {
    const Drawing* d;
    TPointF from, to;
  };
  const Search again[] = {
      {&loops, {40, 0}, {10, 0}}, {&loops, {10, 0}, {20, 0}},   {&loops, {5, 0}, {35, 5}},
      {&mixed, {0, 0}, {40, 40}}, {&mixed, {30, 20}, {45, 45}}, {&mixed, {3, 10.02f}, {0, 40}},
  };
  for (size_t i = 0; i < std::size(again); ++i) {
    SCOPED_TRACE(testing::Message() << "again " << i);
    const Search& c = again[i];
    TVertexNetwork fresh(c.d->shapes, c.d->intersections);
    const bool connected = fresh.dpConnect(c.from, c.to);
    TVertexNetwork reused(c.d->shapes, c.d->intersections);
    reused.dpConnect(c.to, c.from);
    reused.clearAll();
    EXPECT_EQ(reused.dpConnect(c.from, c.to), connected);
    EXPECT_EQ(describe(reused, c.d->shapes), describe(fresh, c.d->shapes));
  }
}
