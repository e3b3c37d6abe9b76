// Chain smoothing: a handle turned into a line's direction keeping its length, two Bézier
// handles turned into their bisector and then given their mean length, a closed loop found from
// one shape, and the error replies.
#include "tools/ChainSmoothing.h"

#include "EditTestSupport.h"
#include "document/UndoState.h"
#include "support/PointExpectations.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace skivora;
using namespace skivora::test;

namespace {

std::string ids(std::initializer_list<const TSK_Path*> shapes)
{
  std::string out = R"({"shapeIds":[)";
  // The comma goes before each id but the first, which still finds the opening bracket last: ids 3
  // and 4 give {"shapeIds":[3,4]}.
  for (const TSK_Path* s : shapes) out += (out.back() == '[' ? "" : ",") + std::to_string(s->ID());
  return out + "]}";
}

} // namespace

TEST(SmoothChainG1, BezierHandleFollowsTheLine)
{
  EditEditor e;
  TSK_Path* line = e.add(makeLine({0, 0}, {10, 0}));
  TSK_Path* curve = e.add(makeBezier({10, 0}, {12, 3}, {30, 20}, {40, 30}));
  const size_t snapshots = e.state.undo.FUndoList.size();
  EXPECT_EQ(SmoothChainG1(e.ctx, ids({line, curve})),
            R"({"ok":true,"updatedCount":1,"closedLoop":false,"chainLength":2})");
  // The handle (12, 3) lies (2, 3) from the joint, √13 ≈ 3.606 mm. Turned into the line's
  // direction (1, 0) at that length, it lands on (13.606, 0).
  expectNear(curve->FBezierCp1, {10 + std::sqrt(13.0f), 0});
  expectNear(curve->FBezierCp2, {30, 20});
  expectNear(line->FEndPt, {10, 0});
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
}

TEST(SmoothChainG1, TwoBeziersTakeTheBisectorAndG2EvensTheirHandles)
{
  for (const bool g2 : {false, true}) {
    SCOPED_TRACE(g2);
    EditEditor e;
    TSK_Path* a = e.add(makeBezier({-30, 20}, {-20, 10}, {-2, 0}, {0, 0}));
    TSK_Path* b = e.add(makeBezier({0, 0}, {0, 4}, {20, 30}, {30, 40}));
    const std::string reply = g2 ? SmoothChainG2(e.ctx, ids({a, b})) : SmoothChainG1(e.ctx, ids({a, b}));
    EXPECT_EQ(reply, g2 ? R"({"ok":true,"updatedCount":4,"closedLoop":false,"chainLength":2})"
                        : R"({"ok":true,"updatedCount":2,"closedLoop":false,"chainLength":2})");
    // Curve a arrives at the joint along (1, 0) with a 2 mm handle and b leaves along (0, 1) with
    // 4 mm, so the bisector is (0.707, 0.707). G1 keeps the lengths, giving 1.414 and 2.828 per
    // axis; G2 gives both the mean of 3 mm, which is 2.121 per axis.
    expectNear(a->FBezierCp2, g2 ? TPointF{-2.121f, -2.121f} : TPointF{-1.414f, -1.414f});
    expectNear(b->FBezierCp1, g2 ? TPointF{2.121f, 2.121f} : TPointF{2.828f, 2.828f});
  }
}

TEST(SmoothChainG1, HandleFollowsTheArcTangentInTheSenseOfItsSweep)
{
  for (const float sweep : {90.0f, -90.0f}) {
    SCOPED_TRACE(sweep);
    EditEditor e;
    // Both arcs end at (0, 10): turning forwards they arrive along (-1, 0), backwards along (1, 0).
    TSK_Path* arc = e.add(sweep > 0 ? makeArc({0, 0}, 10, 0, 90) : makeArc({0, 0}, 10, 180, -90));
    TSK_Path* curve = e.add(makeBezier({0, 10}, {0, 13}, {5, 30}, {5, 40}));
    SmoothChainG1(e.ctx, ids({arc, curve}));
    // The handle keeps its 3 mm from the joint at (0, 10). A tangent that ignored the sweep's sign
    // would come out the same for both arcs and fail one.
    expectNear(curve->FBezierCp1, {sweep > 0 ? -3.0f : 3.0f, 10});
    expectNear(arc->FEndPt, {0, 10});
  }
}

TEST(SmoothChainG1, ClosedLoopFoundFromOneShape)
{
  EditEditor e;
  const TPointF c[4] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  TSK_Path* first = nullptr;
  for (int i = 0; i < 4; ++i) {
    const TPointF p = c[i];
    const TPointF q = c[(i + 1) % 4];
    const TPointF d = q - p;
    // Handles slightly off the sides, so that every joint has a kink.
    TSK_Path* s = e.add(makeBezier(p, p + d * 0.3f + TPointF{1, 1}, p + d * 0.7f - TPointF{1, -1}, q));
    if (!first) first = s;
  }
  // Only one id is sent, so the other three sides must be found through their touching ends. Four
  // joints with two handles each give the 8 updates.
  const std::string reply = SmoothChainG1(e.ctx, R"({"shapeId":)" + std::to_string(first->ID()) + "}");
  EXPECT_EQ(reply.rfind(R"({"ok":true,"updatedCount":8,"closedLoop":true,"chainLength":4})", 0), 0u) << reply;
  EXPECT_EQ(GetSmoothingChain(e.doc(), *first).size(), 4u);
}

TEST(SmoothChainG1, ApartPiecesAndHandlesOnTheirEndsChangeNothing)
{
  EditEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {10, 0}));
  TSK_Path* b = e.add(makeBezier({20, 0}, {22, 3}, {30, 20}, {40, 30}));
  TSK_Path* c = e.add(makeBezier({10, 0}, {10, 0}, {15, 20}, {15, 30}));
  const size_t snapshots = e.state.undo.FUndoList.size();
  // A list is taken as the chain even across the 10 mm gap, hence length 2, but the gap is no
  // joint to smooth.
  EXPECT_EQ(SmoothChainG1(e.ctx, ids({a, b})), R"({"ok":true,"updatedCount":0,"closedLoop":false,"chainLength":2})");
  // Here the ends do meet, but the first handle of c lies on its own start, and a handle of zero
  // length has no direction to turn.
  EXPECT_EQ(SmoothChainG1(e.ctx, ids({a, c})), R"({"ok":true,"updatedCount":0,"closedLoop":false,"chainLength":2})");
  expectNear(b->FBezierCp1, {22, 3});
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots);
}

TEST(SmoothChainG1, ErrorReplies)
{
  EditEditor e;
  TSK_Path* circle = e.add(makeCircle({0, 0}, 5));
  // The body [1] is valid JSON but not an object, and gets the same reply as broken text. The
  // circle exists but joins no chain, so it ends like an empty list.
  const std::pair<std::string, std::string> cases[] = {
      {"[1]", R"({"error":"invalid JSON body"})"},
      {"{", R"({"error":"invalid JSON body"})"},
      {R"({"shapeIds":[999]})", R"({"error":"shape not found","id":999})"},
      {R"({"shapeId":998})", R"({"error":"shape not found","id":998})"},
      {"{}", R"({"error":"shapeId or shapeIds is required"})"},
      {R"({"shapeIds":[]})", R"({"ok":false,"error":"no shapes in chain"})"},
      {R"({"shapeId":)" + std::to_string(circle->ID()) + "}", R"({"ok":false,"error":"no shapes in chain"})"},
  };
  for (const auto& [body, reply] : cases) EXPECT_EQ(SmoothChainG2(e.ctx, body), reply) << body;
  EXPECT_THROW(SmoothChainG1(e.ctx, R"({"shapeIds":[1.5]})"), std::invalid_argument);
}

TEST(SmoothChainG1, TwoPiecesAreALoopOnlyWhenBothTheirEndsMeet)
{
  EditEditor e;
  // Two half circles, the second run either way round: a loop with two joints, both passed over
  // as arcs never change.
  for (const float sweep : {180.0f, -180.0f}) {
    SCOPED_TRACE(sweep);
    TSK_Path* upper = e.add(makeArc({0, 0}, 10, 0, 180));
    // The positive sweep runs on from (-10, 0) to (10, 0), head to tail with the upper arc. The
    // negative one starts and ends where the upper arc does, so the loop must be recognised with
    // one piece reversed.
    TSK_Path* lower = e.add(sweep > 0 ? makeArc({0, 0}, 10, 180, 180) : makeArc({0, 0}, 10, 0, -180));
    EXPECT_EQ(SmoothChainG1(e.ctx, ids({upper, lower})),
              R"({"ok":true,"updatedCount":0,"closedLoop":true,"chainLength":2})");
  }
  // Two Bézier halves with kinks at both meeting points: each joint smoothed once, both handles,
  // so that the curve passes each joint in one direction.
  TSK_Path* top = e.add(makeBezier({-10, 30}, {-12, 37}, {7, 37}, {10, 30}));
  TSK_Path* bottom = e.add(makeBezier({10, 30}, {14, 23}, {-9, 23}, {-10, 30}));
  EXPECT_EQ(SmoothChainG1(e.ctx, ids({top, bottom})),
            R"({"ok":true,"updatedCount":4,"closedLoop":true,"chainLength":2})");
  const auto passesStraight = [](TPointF before, TPointF joint, TPointF after) {
    const TPointF in = joint - before, out = after - joint;
    // Near zero, the cross product makes the two directions parallel; the positive dot product
    // rules out a cusp.
    EXPECT_NEAR(in.x * out.y - in.y * out.x, 0.0f, 1e-3f);
    EXPECT_GT(in.x * out.x + in.y * out.y, 0.0f);
  };
  passesStraight(top->FBezierCp2, {10, 30}, bottom->FBezierCp1);
  passesStraight(bottom->FBezierCp2, {-10, 30}, top->FBezierCp1);
}

TEST(SmoothChainG1, IdsAreWholeNumbersWithin32Bits)
{
  EditEditor e;
  // 2.0 and 1e0 have whole values but are not written as integers. 4294967297 is 2^32 + 1 and
  // would become id 1 if cut to 32 bits; -2147483649 is one below the smallest 32-bit value.
  for (const char* body : {R"({"shapeIds":[2.0]})", R"({"shapeIds":[1e0]})", R"({"shapeId":4294967297})",
                           R"({"shapeId":-2147483649})", R"({"shapeIds":["1"]})"})
    EXPECT_THROW(SmoothChainG1(e.ctx, body), std::invalid_argument) << body;
  EXPECT_EQ(SmoothChainG1(e.ctx, R"({"shapeId":2147483647})"), R"({"error":"shape not found","id":2147483647})");
}

TEST(SmoothChainG1, SmoothingASmoothChainAgainTakesNoUndoStep)
{
  EditEditor e;
  TSK_Path* a = e.add(makeBezier({-30, 20}, {-20, 10}, {-2, 0}, {0, 0}));
  TSK_Path* b = e.add(makeBezier({0, 0}, {0, 4}, {20, 30}, {30, 40}));
  SmoothChainG2(e.ctx, ids({a, b}));
  // Counted after the first run, so only a step from the second would show. That run reports 2
  // updates although nothing moves, so updatedCount does not tell whether the drawing changed.
  const size_t snapshots = e.state.undo.FUndoList.size();
  // Every handle is set again, where it already is.
  EXPECT_EQ(SmoothChainG2(e.ctx, ids({a, b})), R"({"ok":true,"updatedCount":2,"closedLoop":false,"chainLength":2})");
  expectNear(a->FBezierCp2, {-2.121f, -2.121f});
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots);
}
