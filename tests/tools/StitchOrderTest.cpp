// Stitch order along shapes: the host of a hole (0.59 mm on, 0.6 mm off, votes at a joint, arcs
// only along their sweep), parameters along lines, arcs and Béziers, the typical spacing, the
// reorder (reverse-placed holes, a reversed second line, a closed outline, gaps over three
// spacings, holes on no path, one and two holes, equal parameters in input order, holes outside
// the list untouched), the broken-order test (fewer than three holes never, a two-way link of any
// length never) and its repair, which waits while holes are linked by hand and marks the
// document changed when it relinked a hole.
#include "tools/StitchOrder.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/StitchLinks.h"
#include "document/StitchState.h"
#include "geometry/ShapeList.h"
#include "support/ShapeFactory.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace skivora;
using skivora::test::makeArc;
using skivora::test::makeBezier;
using skivora::test::makeHole;
using skivora::test::makeLine;

namespace {

// Checks how holes are assigned to the shapes they lie on, ordered along them and linked into
// threads, and when a broken order is noticed and repaired. A Drawing holds an editor state with
// one document and remembers its holes in the order added, which the reorder receives as input
// order. Tests place shapes and holes, run a function from StitchOrder.h and compare the links,
// mostly through thread(), which follows them from hole to hole. The host tests come first because
// the reorder sorts by the host and the parameter found there.
struct Drawing {
  EditorState state;
  // Lines and holes draw from the same counter, so their IDs do not clash. The tests use 500 and
  // 99999 for IDs outside this run.
  int nextId = 100;
  std::vector<TSK_Path*> holes; // in the order added
  // Must run before doc(), which dereferences the document's path list.
  Drawing() { state.CreateDocument(); }
  TShapeList& doc() { return *state.document.PathList; }
  // The pointer is read before the move, which leaves the argument empty. Shapes go on layer 0,
  // the layer the host test hides.
  TSK_Path* add(std::unique_ptr<TSK_Path> s)
  {
    TSK_Path* p = s.get();
    doc().add(std::move(s), 0);
    return p;
  }
  TSK_Path* line(TPointF a, TPointF b) { return add(makeLine(a, b, nextId++)); }
  // Also records the hole in holes. A hole added through add() alone stays out of that list and so
  // out of the reorder.
  TSK_Path* hole(TPointF c, int prev = -1, int next = -1)
  {
    TSK_Path* h = add(makeHole(c, nextId++, prev, next));
    holes.push_back(h);
    return h;
  }
  // The centres along the thread from the hole with no previous link, following next links.
  std::vector<TPointF> thread(TSK_Path* h = nullptr)
  {
    std::vector<TPointF> out;
    // Without a given start, the first hole added that has no previous link is taken. If several
    // threads exist, pass the start.
    for (TSK_Path* c : holes)
      if (!h && c->FPrevStitchID < 0) h = c;
    // The guard ends the walk after at most one step more than there are holes, so links that form
    // a ring cannot loop forever.
    for (size_t guard = 0; h && guard <= holes.size(); ++guard) {
      out.push_back(h->GetCenter());
      h = h->FNextStitchID >= 0 ? FindShapeById(doc(), h->FNextStitchID) : nullptr;
    }
    return out;
  }
};

// The call's parentheses keep the commas of the braced list from being read as separate macro
// arguments.
std::vector<TPointF> points(std::initializer_list<TPointF> list)
{
  return list;
}

} // namespace

TEST(StitchHost, WithinSixTenthsOfAMillimetre)
{
  Drawing d;
  TSK_Path* line = d.line({0, 0}, {10, 0});
  float param = -1;
  EXPECT_EQ(FindStitchHost(d.doc(), *d.hole({5, 0.59f}), param, nullptr), line);
  EXPECT_FLOAT_EQ(param, 5.0f);
  // The limit itself is excluded. The parameter still held 5 from the call before, so the 0
  // checked next shows that a failed search resets it.
  EXPECT_EQ(FindStitchHost(d.doc(), *d.hole({5, 0.6f}), param, nullptr), nullptr);
  EXPECT_EQ(param, 0.0f);
  // The hole lies 0.5 mm before the start, within the limit, because the distance is taken to the
  // nearest point of the segment.
  EXPECT_EQ(FindStitchHost(d.doc(), *d.hole({-0.5f, 0}), param, nullptr), line) << "beside the start";
  EXPECT_EQ(param, 0.0f) << "the parameter of the nearest point, the start";

  line->FIsDimensionLine = true;
  EXPECT_EQ(FindStitchHost(d.doc(), *d.holes[0], param, nullptr), nullptr) << "dimension lines host nothing";
  // Cleared again so that the hidden layer alone can be the reason for the next refusal.
  line->FIsDimensionLine = false;
  d.doc().SetlayerVisible(0, false);
  EXPECT_EQ(FindStitchHost(d.doc(), *d.holes[0], param, nullptr), nullptr) << "hidden layers host nothing";
}

TEST(StitchHost, VotesDecideAtAJoint)
{
  Drawing d;
  TSK_Path* down = d.line({20, 0}, {20, 20});
  TSK_Path* across = d.line({0, 0}, {20, 0});
  TSK_Path* joint = d.hole({20, 0});
  float param = 0;
  EXPECT_EQ(FindStitchHost(d.doc(), *joint, param, nullptr), down) << "no votes: the first in document order";
  const StitchHostVotes votes{{across, 4}, {down, 1}};
  // Both lines touch the hole at distance 0, so the votes, 4 against 1, override the document
  // order. The parameter is 20 because the joint is the far end of this line; on the other line it
  // would be 0.
  EXPECT_EQ(FindStitchHost(d.doc(), *joint, param, &votes), across);
  EXPECT_FLOAT_EQ(param, 20.0f);

  // The reorder gathers the votes itself: four holes on the line across outvote one on the line down.
  for (float x : {4.0f, 8.0f, 12.0f, 16.0f}) d.hole({x, 0});
  d.hole({20, 4});
  // The joint hole was added first, so its place between (16, 0) and (20, 4) comes from the
  // ordering and not from the input.
  reorderStitchesAlongShapes(d.doc(), d.holes);
  EXPECT_EQ(d.thread(), points({{4, 0}, {8, 0}, {12, 0}, {16, 0}, {20, 0}, {20, 4}}));
}

TEST(StitchHost, ArcsHostOnlyAlongTheirSweep)
{
  Drawing d;
  TSK_Path* arc = d.add(makeArc({0, 0}, 10, 0, 90, d.nextId++));
  float param = 0;
  EXPECT_EQ(FindStitchHost(d.doc(), *d.hole({0, 10.3f}), param, nullptr), arc);
  // On an arc the parameter is the angle swept from the start in radians. The quarter turn gives
  // π/2, not the arc length of about 15.7.
  EXPECT_NEAR(param, std::numbers::pi / 2, 1e-4);
  EXPECT_EQ(FindStitchHost(d.doc(), *d.hole({-10, 0}), param, nullptr), nullptr) << "on the circle, off the arc";
}

TEST(StitchParamOnHost, LinesArcsAndBeziers)
{
  auto line = makeLine({0, 0}, {0, 10});
  // The point is projected onto the line: its 1 mm sideways offset drops out and the 3 mm along
  // the line remain.
  EXPECT_FLOAT_EQ(StitchParamOnHost(*line, {1, 3}), 3.0f);
  // Start and end coincide, so there is no direction to project on and the result is 0.
  auto point = makeLine({2, 2}, {2, 2});
  EXPECT_EQ(StitchParamOnHost(*point, {5, 5}), 0.0f);
  auto backwards = makeArc({0, 0}, 10, 90, -90);
  // The arc runs from 90° down to 0°, and (10, 0) is its end. The parameter counts along the
  // sweep, so it is positive even for a negative sweep.
  EXPECT_NEAR(StitchParamOnHost(*backwards, {10, 0}), std::numbers::pi / 2, 1e-5);
  auto bezier = makeBezier({0, 0}, {10, 0}, {20, 0}, {30, 0});
  // The control points are evenly spaced on a straight line, so x = 30t and the nearest point has
  // t = 0.4. The expected 12 is therefore a length along the curve, not t.
  EXPECT_NEAR(StitchParamOnHost(*bezier, {12, 0.2f}), 12.0f, 1e-3f);
  auto dot = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  EXPECT_EQ(StitchParamOnHost(*dot, {1, 1}), 0.0f);
}

TEST(TypicalStitchSpacing, MedianOfNearestNeighbours)
{
  Drawing d;
  // With no hole or just one there is no neighbour to measure to, and the spacing is 0.
  EXPECT_EQ(TypicalStitchSpacing(d.holes), 0.0f);
  d.hole({0, 0});
  EXPECT_EQ(TypicalStitchSpacing(d.holes), 0.0f);
  d.hole({10, 0});
  EXPECT_EQ(TypicalStitchSpacing(d.holes), 10.0f);
  d.hole({13, 0});
  d.hole({17, 0}); // nearest: 10, 3, 3, 4 → sorted 3, 3, 4, 10 → the upper middle one
  EXPECT_EQ(TypicalStitchSpacing(d.holes), 4.0f);
}

TEST(StitchOrder, ReversePlacedHolesRunFromTheLineStart)
{
  Drawing d;
  d.line({0, 0}, {20, 0});
  for (float x : {16.0f, 12.0f, 8.0f, 4.0f}) d.hole({x, 0.1f});
  EXPECT_EQ(reorderStitchesAlongShapes(d.doc(), d.holes), 4);
  EXPECT_EQ(d.thread(), points({{4, 0.1f}, {8, 0.1f}, {12, 0.1f}, {16, 0.1f}}));
  // The hole added last lies at x = 4, nearest to the line's start, so it begins the thread.
  EXPECT_EQ(d.holes[3]->FPrevStitchID, -1);
  EXPECT_EQ(d.holes[0]->FNextStitchID, -1);
}

TEST(StitchOrder, TheThreadCrossesAJointIntoAReversedLine)
{
  Drawing d;
  d.line({0, 0}, {20, 0});
  d.line({40, 0.03f}, {20, 0.03f}); // drawn backwards, its end 0.03 mm from the first line's end
  // On the backwards line the parameter falls as x grows, 18 at x = 22 and 6 at x = 34, so its
  // holes must be taken by descending parameter.
  for (float x : {6.0f, 26.0f, 34.0f, 14.0f, 30.0f, 22.0f}) d.hole({x, 0});
  reorderStitchesAlongShapes(d.doc(), d.holes);
  EXPECT_EQ(d.thread(), points({{6, 0}, {14, 0}, {22, 0}, {26, 0}, {30, 0}, {34, 0}}));
}

TEST(StitchOrder, AClosedOutlineStartsAtTheFirstHostAndWalksForward)
{
  Drawing d;
  d.line({0, 0}, {20, 0});
  d.line({20, 0}, {20, 20});
  d.line({20, 20}, {0, 20});
  d.line({0, 20}, {0, 0});
  // The first hole lies on the second line drawn. The thread begins there, so the input's first
  // hole sets the start of a closed outline and not the first line in the document.
  for (TPointF p : {TPointF{20, 10}, TPointF{10, 20}, TPointF{0, 10}, TPointF{10, 0}}) d.hole(p);
  reorderStitchesAlongShapes(d.doc(), d.holes);
  EXPECT_EQ(d.thread(), points({{20, 10}, {10, 20}, {0, 10}, {10, 0}}));
}

TEST(StitchOrder, GapsOverThreeSpacingsSplitTheThread)
{
  Drawing d;
  d.line({0, 0}, {100, 0});
  // Each hole has a neighbour 4 mm away, so the spacing is 4 and the limit 12. The step from 12 to
  // 25 is 13 and breaks the thread.
  for (float x : {0.0f, 4.0f, 8.0f, 12.0f, 25.0f, 29.0f, 33.0f}) d.hole({x, 0});
  reorderStitchesAlongShapes(d.doc(), d.holes);
  EXPECT_EQ(d.holes[3]->FNextStitchID, -1) << "13 mm is more than three spacings of 4 mm";
  EXPECT_EQ(d.holes[4]->FPrevStitchID, -1);
  EXPECT_EQ(d.holes[2]->FNextStitchID, d.holes[3]->ID());
  EXPECT_EQ(d.holes[5]->FPrevStitchID, d.holes[4]->ID());
}

TEST(StitchOrder, HolesOnNoPathFollowByNearestNeighbour)
{
  Drawing d;
  d.line({0, 0}, {8, 0});
  TSK_Path* far = d.hole({40, 40});
  d.hole({8, 0});
  TSK_Path* near = d.hole({11, 1});
  TSK_Path* start = d.hole({0, 0});
  // The nearest distances are about 3.16, 3.16, 8 and 48.6. The upper middle one, 8, gives a limit
  // of 24, which the far hole exceeds.
  reorderStitchesAlongShapes(d.doc(), d.holes);
  // The start is passed in because the far hole was added first and has no previous link either,
  // so the thread would otherwise begin there.
  EXPECT_EQ(d.thread(start), points({{0, 0}, {8, 0}, {11, 1}})) << "then a gap";
  EXPECT_EQ(near->FNextStitchID, -1) << "the far hole lies beyond three spacings";
  EXPECT_EQ(far->FPrevStitchID, -1);
}

TEST(StitchOrder, OneAndTwoHoles)
{
  Drawing none;
  EXPECT_EQ(reorderStitchesAlongShapes(none.doc(), {}), 0);

  Drawing one;
  // The links 7 and 8 name no hole here; a single hole must lose both.
  TSK_Path* alone = one.hole({5, 5}, 7, 8);
  EXPECT_EQ(reorderStitchesAlongShapes(one.doc(), one.holes), 1);
  EXPECT_EQ(alone->FPrevStitchID, -1);
  EXPECT_EQ(alone->FNextStitchID, -1);

  Drawing two;
  TSK_Path* a = two.hole({0, 0});
  TSK_Path* b = two.hole({10, 0});
  EXPECT_EQ(reorderStitchesAlongShapes(two.doc(), two.holes), 2);
  EXPECT_EQ(a->FNextStitchID, b->ID()) << "spacing 10, limit 30";
  EXPECT_EQ(b->FPrevStitchID, a->ID());
}

TEST(StitchOrder, EqualParametersKeepTheInputOrder)
{
  Drawing d;
  d.line({0, 0}, {20, 0});
  TSK_Path* first = d.hole({8, 0});
  TSK_Path* twin = d.hole({8, 0.2f}); // the same parameter along the line
  d.hole({4, 0});
  reorderStitchesAlongShapes(d.doc(), d.holes);
  // The twins are 0.2 mm apart, which also makes the typical spacing 0.2. The hole at x = 4 is
  // then beyond three spacings, so only the link between the twins is checked.
  EXPECT_EQ(first->FNextStitchID, twin->ID());
  EXPECT_EQ(twin->FPrevStitchID, first->ID());
}

TEST(StitchOrder, HolesOutsideTheListKeepTheirLinks)
{
  Drawing d;
  d.line({0, 0}, {20, 0});
  TSK_Path* a = d.hole({4, 0});
  TSK_Path* b = d.hole({8, 0});
  // Added without hole(), so it is not in the list, although its links name two holes that are.
  TSK_Path* outside = d.add(makeHole({12, 0}, 500, b->ID(), a->ID()));
  // Passed in reverse, so the link from a to b must come from their positions on the line.
  reorderStitchesAlongShapes(d.doc(), {b, a});
  EXPECT_EQ(outside->FPrevStitchID, b->ID());
  EXPECT_EQ(outside->FNextStitchID, a->ID());
  EXPECT_EQ(a->FNextStitchID, b->ID());
}

TEST(StitchOrderBroken, Cases)
{
  struct Hole {
    float x;
    int prev, next; // indexes into the case's holes, -1 none, 99 a missing id
  };
  struct Case {
    const char* name;
    std::vector<Hole> holes;
    bool broken;
  };
  // The long two-way link spans 32 mm, from 8 to 40, and passes because both holes name each
  // other. Loose holes break the order only when close: 20 and 26 are 6 mm apart, while the last
  // row's gaps of 18 and 30 mm far exceed its 4 mm spacing.
  const Case cases[] = {
      {"two holes are never broken", {{0, -1, -1}, {2, -1, -1}}, false},
      {"a linked row", {{0, -1, 1}, {4, 0, 2}, {8, 1, -1}}, false},
      {"a link to a missing hole", {{0, -1, 1}, {4, 0, 99}, {8, -1, -1}}, true},
      {"a one-way link far away", {{0, -1, 1}, {4, 0, 2}, {8, 1, 3}, {12, 2, -1}, {40, -1, 4}, {44, -1, 0}}, true},
      {"a two-way link far away, made by hand", {{0, -1, 1}, {4, 0, 2}, {8, 1, 3}, {40, 2, 4}, {44, 3, -1}}, false},
      {"two loose holes close together", {{0, -1, 1}, {4, 0, -1}, {20, -1, -1}, {26, -1, -1}}, true},
      {"loose holes far apart", {{0, -1, 1}, {4, 0, 2}, {8, 1, 3}, {12, 2, -1}, {30, -1, -1}, {60, -1, -1}}, false},
  };
  for (const Case& c : cases) {
    Drawing d;
    // The holes are all created before links are set, since a link may name a hole further down
    // the row whose ID must already exist.
    for (const Hole& h : c.holes) d.hole({h.x, 0});
    const auto idOf = [&](int i) { return i < 0 ? -1 : i == 99 ? 99999 : d.holes[size_t(i)]->ID(); };
    for (size_t i = 0; i < c.holes.size(); ++i) {
      d.holes[i]->FPrevStitchID = idOf(c.holes[i].prev);
      d.holes[i]->FNextStitchID = idOf(c.holes[i].next);
    }
    EXPECT_EQ(IsStitchOrderBroken(d.doc()), c.broken) << c.name;
  }
}

TEST(StitchOrderBroken, RepairWaitsWhileHolesAreLinkedByHand)
{
  Drawing d;
  d.line({0, 0}, {20, 0});
  // Three holes are the fewest the test judges; with two it would report nothing broken.
  for (float x : {12.0f, 4.0f, 8.0f}) d.hole({x, 0});
  ASSERT_TRUE(IsStitchOrderBroken(d.doc()));
  // Resets the flag after the drawing is set up, so that a change seen later can only come from
  // the repair.
  d.state.document.MarkModified(false);
  d.state.stitch.FSelectNextStitchingHoleMode = true;
  EXPECT_FALSE(FixStitchOrderIfBroken(d.state));
  // While linking by hand the call must leave the links and the changed flag alone, not just
  // return false.
  EXPECT_EQ(d.holes[0]->FPrevStitchID, -1);
  EXPECT_FALSE(d.doc().FIsChanged);
  d.state.stitch.FSelectNextStitchingHoleMode = false;
  EXPECT_TRUE(FixStitchOrderIfBroken(d.state));
  EXPECT_EQ(d.thread(), points({{4, 0}, {8, 0}, {12, 0}}));
  EXPECT_TRUE(d.doc().FIsChanged) << "new links are a change a Save writes";
  EXPECT_FALSE(IsStitchOrderBroken(d.doc()));
  // Cleared once more so the last check shows that a call with nothing to repair does not mark the
  // document.
  d.state.document.MarkModified(false);
  EXPECT_FALSE(FixStitchOrderIfBroken(d.state)) << "nothing broken, nothing placed";
  EXPECT_FALSE(d.doc().FIsChanged);
}
