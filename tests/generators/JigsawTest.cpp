// The jigsaw puzzle generator: its 32-bit generator (seeding, the discarded first draw, two's
// complement seeds), one edge's shape (ends, the head's arc meeting both necks, vertical edges
// turned), and whole puzzles: the same seed gives the same document, straight borders change the
// border edges only, one piece gives four lines or four knobbed edges, one group per row and
// column, vector paths on entry 36, crossings found, one undo step and the rotation centre kept.
#include "generators/Jigsaw.h"

#include "document/SnapState.h"
#include "generators/GeneratorTestSupport.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "platform/Json.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace skivora;
using namespace skivora::test;

namespace {

// The document without the shapes' GUIDs, which are new in every run.
std::string dump(TShapeList& doc)
{
  JsonValue json = documentJson(doc);
  for (JsonValue& shape : json["shapes"]) shape.erase("guid");
  return json.dump();
}

std::vector<TSK_Path*> ofKind(TShapeList& doc, TShapeKind kind)
{
  std::vector<TSK_Path*> out;
  for (TSK_Path* s : doc.items())
    if (s->Kind() == kind) out.push_back(s);
  return out;
}

void expectNear(TPointF a, TPointF b, float tolerance, const std::string& what)
{
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

} // namespace

TEST(JigsawRandom, SeedZeroAdvancesToOneAndGivesTheFirstNeckAngle)
{
  JigsawRandom random(0);
  EXPECT_EQ(random.below(2), 0u);
  EXPECT_EQ(random.state(), 1u);
  EXPECT_NEAR(random.fraction() * 10 - 5 + 40, 35.3138, 5e-5);
}

TEST(JigsawRandom, SeedsAreTheirTwosComplementAndDrawsFollowTheState)
{
  struct Case {
    int32_t seed;
    uint32_t afterFirst;
    uint32_t bit;
  };
  const Case cases[] = {{65535, 2080144380u, 0u}, {-1, 4160191484u, 1u}, {0, 1u, 0u}};
  for (const Case& c : cases) {
    JigsawRandom random(c.seed);
    EXPECT_EQ(random.below(2), c.bit) << c.seed;
    EXPECT_EQ(random.state(), c.afterFirst) << c.seed;
  }
  JigsawRandom random(65535);
  random.below(2);
  EXPECT_NEAR(random.fraction() * 10 - 5 + 40, 38.5834, 5e-5);
  // An integer below n is the top of the 64-bit product.
  JigsawRandom big(int32_t(0x7FFFFFFF));
  const uint32_t next = 0x7FFFFFFFu * 134775813u + 1u;
  EXPECT_EQ(big.below(1000), uint32_t((uint64_t(next) * 1000u) >> 32));
}

TEST(JigsawEdge, RunsFromTheOriginToTheEdgeLengthWithTheHeadBetweenTheNecks)
{
  GeneratorEditor editor;
  JigsawRandom random(65535);
  random.below(2);
  const float L = 30.0f;
  JigsawEdge edge = BuildJigsawEdge(editor.ctx, random, false, L);
  EXPECT_NEAR(edge.angle1, 38.5834f, 5e-4f);
  EXPECT_EQ(edge.Bezier1->FShapeType, TShapeKind::Bezier);
  EXPECT_EQ(edge.Bezier2->FShapeType, TShapeKind::Bezier);
  EXPECT_EQ(edge.Loop->FShapeType, TShapeKind::Arc);
  expectNear(edge.Bezier1->FStartPt, {0, 0}, 1e-5f, "start");
  expectNear(edge.Bezier2->FEndPt, {L, 0}, 1e-5f, "end");
  expectNear(edge.Loop->FStartPt, edge.Bezier1->FEndPt, 1e-4f, "head meets the first neck");
  expectNear(edge.Loop->FEndPt, edge.Bezier2->FStartPt, 1e-4f, "head meets the second neck");
  EXPECT_NEAR(std::fabs(edge.Loop->FSweepAngle), 360.0f - edge.angle1 - edge.angle2, 1e-3f);
  EXPECT_FLOAT_EQ(edge.Loop->FWidth, L * 0.15f);
  // The head sits L/6 off the line, on one side or the other.
  EXPECT_NEAR(std::fabs(edge.Loop->FCenter.y), L / 6.0f, 1e-5f);
  EXPECT_NEAR(edge.Loop->FCenter.x, L / 2.0f, 1e-5f);
  // Nine draws per edge: the next one matches a generator advanced nine times.
  JigsawRandom counted(65535);
  for (int i = 0; i < 10; ++i) counted.below(2);
  EXPECT_EQ(random.state(), counted.state());
}

TEST(JigsawEdge, AVerticalEdgeIsTheHorizontalOneTurnedAQuarterClockwise)
{
  GeneratorEditor editor;
  editor.state.snap.FRotationCenter = {7, 9};
  editor.state.snap.FIsRotationCenterSpecified = false;
  JigsawRandom a(123), b(123);
  JigsawEdge flat = BuildJigsawEdge(editor.ctx, a, false, 40.0f);
  JigsawEdge upright = BuildJigsawEdge(editor.ctx, b, true, 40.0f);
  expectNear(upright.Bezier2->FEndPt, {0, 40}, 1e-4f, "end");
  // (x, y) turns to (−y, x): a knob on −y of a horizontal edge points to +x on a vertical one.
  const TPointF c = flat.Loop->FCenter;
  expectNear(upright.Loop->FCenter, {-c.y, c.x}, 1e-4f, "head");
  const TPointF q = flat.Bezier1->FBezierCp2;
  expectNear(upright.Bezier1->FBezierCp2, {-q.y, q.x}, 1e-4f, "neck");
  // The user's rotation centre is not touched by the turn.
  EXPECT_EQ(editor.state.snap.FRotationCenter, (TPointF{7, 9}));
  EXPECT_FALSE(editor.state.snap.FIsRotationCenterSpecified);
}

TEST(JigsawPuzzle, TheSameInputsGiveTheSameDocument)
{
  const JigsawInputs in{30.0f, 3, 2, 4242, true, false};
  GeneratorEditor one, two;
  AddJigsawPuzzle(one.ctx, in);
  AddJigsawPuzzle(two.ctx, in);
  EXPECT_EQ(dump(one.doc()), dump(two.doc()));
  GeneratorEditor other;
  AddJigsawPuzzle(other.ctx, JigsawInputs{30.0f, 3, 2, 4243, true, false});
  EXPECT_NE(dump(one.doc()), dump(other.doc()));
}

TEST(JigsawPuzzle, StraightBordersChangeOnlyTheBorderEdges)
{
  GeneratorEditor straight, knobbed;
  AddJigsawPuzzle(straight.ctx, JigsawInputs{25.0f, 3, 2, 99, true, false});
  AddJigsawPuzzle(knobbed.ctx, JigsawInputs{25.0f, 3, 2, 99, false, false});
  // Inner edges: (3 − 1) · 2 vertical and (2 − 1) · 3 horizontal, three shapes each.
  const int inner = (2 * 2 + 1 * 3);
  const int border = 2 * 3 + 2 * 2;
  EXPECT_EQ(ofKind(straight.doc(), TShapeKind::Line).size(), size_t(border));
  EXPECT_EQ(ofKind(straight.doc(), TShapeKind::Arc).size(), size_t(inner));
  EXPECT_EQ(ofKind(knobbed.doc(), TShapeKind::Arc).size(), size_t(inner + border));
  // Every curve of the straight puzzle is one of the knobbed puzzle's, at the same place.
  std::set<std::string> knobbedCurves;
  for (TSK_Path* s : knobbed.doc().items()) knobbedCurves.insert(s->Data().Data());
  for (TSK_Path* s : straight.doc().items()) {
    if (s->Kind() == TShapeKind::Line) continue;
    EXPECT_TRUE(knobbedCurves.count(s->Data().Data())) << s->ID();
  }
}

TEST(JigsawPuzzle, OnePieceIsFourLinesOrFourKnobbedEdges)
{
  GeneratorEditor straight;
  AddJigsawPuzzle(straight.ctx, JigsawInputs{30.0f, 1, 1, 0, true, false});
  ASSERT_EQ(straight.doc().count(), 4);
  std::set<std::pair<float, float>> corners;
  for (TSK_Path* s : straight.doc().items()) {
    EXPECT_EQ(s->FShapeType, TShapeKind::Line);
    corners.insert({s->FStartPt.x, s->FStartPt.y});
    corners.insert({s->FEndPt.x, s->FEndPt.y});
  }
  EXPECT_EQ(corners.size(), 4u);
  EXPECT_TRUE(corners.count({30.0f, 30.0f}));

  GeneratorEditor knobbed;
  AddJigsawPuzzle(knobbed.ctx, JigsawInputs{30.0f, 1, 1, 0, false, false});
  EXPECT_EQ(knobbed.doc().count(), 12);
  EXPECT_EQ(ofKind(knobbed.doc(), TShapeKind::Arc).size(), 4u);
}

TEST(JigsawPuzzle, EachRowAndColumnIsOneGroupWithItsCrossingsInOneUndoStep)
{
  GeneratorEditor editor;
  editor.state.snap.FRotationCenter = {-3, 4};
  editor.state.snap.FIsRotationCenterSpecified = true;
  const int before = editor.undoSteps();
  const auto added = AddJigsawPuzzle(editor.ctx, JigsawInputs{20.0f, 2, 3, 7, false, false});
  EXPECT_EQ(editor.undoSteps(), before + 1);
  // 3 + 1 rows of 2 edges, 2 + 1 columns of 3 edges, 3 shapes each.
  EXPECT_EQ(added.size(), size_t((4 * 2 + 3 * 3) * 3));
  std::set<int32_t> groups;
  for (TSK_Path* s : added) {
    EXPECT_GT(s->FGroupID, 0);
    EXPECT_FALSE(s->FSelected);
    groups.insert(s->FGroupID);
  }
  EXPECT_EQ(groups.size(), size_t(4 + 3));
  // The inner edges cross each other and meet at their ends: routes and trims see them.
  EXPECT_GT(editor.state.document.FIntersections.Count(), 0);
  EXPECT_EQ(editor.state.snap.FRotationCenter, (TPointF{-3, 4}));
  EXPECT_TRUE(editor.state.snap.FIsRotationCenterSpecified);
}

TEST(JigsawPuzzle, VectorPathsMakeOneTemplatePerRowAndColumnOnTheHoleEntry)
{
  GeneratorEditor editor;
  const auto added = AddJigsawPuzzle(editor.ctx, JigsawInputs{30.0f, 2, 2, 65535, true, true});
  ASSERT_EQ(added.size(), 6u);
  for (TSK_Path* s : added) {
    EXPECT_EQ(s->FShapeType, TShapeKind::Other);
    EXPECT_EQ(s->FPalletIndex, 36);
    const TRectF b = s->Data().GetBounds();
    EXPECT_EQ(s->FStartPt, b.topLeft());
    EXPECT_EQ(s->FEndPt, b.bottomRight());
  }
  // The middle row (y = 30) carries two knobs: a move for each of its six pieces.
  int moves = 0;
  for (const TPathPoint& p : added[1]->Data().points()) moves += p.Kind == TPathPointKind::MoveTo;
  EXPECT_GE(moves, 2);
}

TEST(JigsawPuzzle, RandomSeedsCoverBothSigns)
{
  std::set<bool> signs;
  for (uint32_t clock = 1; clock < 20; ++clock) signs.insert(RandomJigsawSeed(clock) >= 0);
  EXPECT_EQ(signs.size(), 2u);
}
