// Path conversion: the path text of each kind, joining pieces into chains (walking back from the
// seed over pieces of the same stroke, forward over any piece), closing chains, splitting path
// data back into shapes, elliptic arcs as Bézier pieces, and the two convert commands.
#include "tools/PathConversion.h"

#include "ToolTestSupport.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "support/ShapeFactory.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace skivora;
using namespace skivora::test;

namespace {

// The id is drawn just before the shape is handed over, so shapes added later carry higher ids.
// The document owns the shape from then on; the returned pointer is a plain reference and must not
// outlive the editor e.
TSK_Path* addShape(TestEditor& e, std::unique_ptr<TSK_Path> shape)
{
  shape->updateId(e.doc().getNextID());
  return e.ctx.addToDocument(std::move(shape));
}

// The search resumes one character after a hit, so overlapping hits count too: "aa" is found twice
// in "aaa". With a single command letter, as the tests pass, the result is the number of such
// commands.
size_t countOf(const std::string& text, const std::string& what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void expectNear(TPointF a, TPointF b, float tol, const std::string& what = {})
{
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}

} // namespace

TEST(ShapeToPathData, EachKind)
{
  // The first flag, when true, leaves out the opening move so that the text can follow a chain
  // already ending at the line's start. The trailing space belongs to the text and lets pieces be
  // put one after another.
  auto line = makeLine({0, 0}, {10, 0.5f});
  EXPECT_EQ(ShapeToPathData(*line, false, false), "M0.0000,0.0000 L10.0000,0.5000 ");
  EXPECT_EQ(ShapeToPathData(*line, true, false), "L10.0000,0.5000 ");

  auto curve = makeBezier({0, 0}, {1, 2}, {3, 4}, {5, 6});
  EXPECT_EQ(ShapeToPathData(*curve, false, false), "M0.0000,0.0000 C1.0000,2.0000 3.0000,4.0000 5.0000,6.0000 ");

  // A circle: four quarters from its leftmost point, closed on request.
  auto circle = makeCircle({0, 0}, 5);
  const std::string closed = ShapeToPathData(*circle, false, true);
  // rfind with position 0 can match only at index 0, which makes this a test for the start of the
  // text.
  EXPECT_EQ(closed.rfind("M-5.0000,0.0000 ", 0), 0u) << closed;
  EXPECT_EQ(countOf(closed, "C"), 4u);
  EXPECT_EQ(closed.substr(closed.size() - 2), "z ");
  EXPECT_EQ(countOf(ShapeToPathData(*circle, false, false), "z"), 0u);

  // An arc of 200° in three pieces.
  auto arc = makeArc({0, 0}, 10, 0, 200);
  const std::string arcText = ShapeToPathData(*arc, false, false);
  EXPECT_EQ(arcText.rfind("M10.0000,0.0000 ", 0), 0u) << arcText;
  EXPECT_EQ(countOf(arcText, "C"), 3u);
}

TEST(JoinShapesToPath, TwoLinesMakeOneOpenChain)
{
  TestEditor e;
  std::vector<TSK_Path*> pieces{addShape(e, makeLine({0, 0}, {10, 0})), addShape(e, makeLine({10, 0}, {10, 10}))};
  EXPECT_EQ(JoinShapesToPathText(e.doc(), pieces, true), "M0.0000,0.0000 L10.0000,0.0000 L10.0000,10.0000 ");
  EXPECT_EQ(pieces.size(), 2u);
}

TEST(JoinShapesToPath, JoinDistanceIsBelowTwoTenths)
{
  const struct {
    float gap;
    size_t moves;
  } cases[] = {{0.15f, 1}, {0.2f, 2}};
  // The number of moves equals the number of separate chains. At a gap of 0.15 the second line is
  // taken into the chain, giving one M; at 0.2 it starts its own, giving two, so the limit itself
  // is excluded.
  for (const auto& c : cases) {
    TestEditor e;
    // The chain ends at the origin, so the gap is exactly the single-precision value.
    std::vector<TSK_Path*> pieces{addShape(e, makeLine({-10, 0}, {0, 0})), addShape(e, makeLine({c.gap, 0}, {20, 0}))};
    const std::string text = JoinShapesToPathText(e.doc(), pieces, true);
    EXPECT_EQ(countOf(text, "M"), c.moves) << "gap " << c.gap << ": " << text;
  }
}

TEST(JoinShapesToPath, ClosedOutlineStartsAtTheHeadAndCloses)
{
  TestEditor e;
  TSK_Path* a = addShape(e, makeLine({0, 0}, {10, 0}));
  TSK_Path* b = addShape(e, makeLine({10, 0}, {10, 10}));
  TSK_Path* c = addShape(e, makeLine({10, 10}, {0, 10}));
  TSK_Path* d = addShape(e, makeLine({0, 10}, {0, 0}));
  std::vector<TSK_Path*> pieces{a, b, c, d};
  // The seed is a, starting at (0,0). Walking back finds d, then c, then b, and stops there
  // because a is already in the chain. So b is the head, and the forward walk gives b, c, d, a,
  // which is why the text opens at (10,0) and not at the seed's start.
  const std::string text = JoinShapesToPathText(e.doc(), pieces, true);
  EXPECT_EQ(text, "M10.0000,0.0000 L10.0000,10.0000 L0.0000,10.0000 L0.0000,0.0000 L10.0000,0.0000 z");
  EXPECT_EQ(pieces, (std::vector<TSK_Path*>{b, c, d, a}));
  std::vector<TSK_Path*> again{a, b, c, d};
  EXPECT_EQ(countOf(JoinShapesToPathText(e.doc(), again, false), "z"), 0u);
}

TEST(JoinShapesToPath, PiecesAreTurnedToFollowTheChain)
{
  TestEditor e;
  TSK_Path* a = addShape(e, makeLine({0, 0}, {10, 0}));
  TSK_Path* b = addShape(e, makeLine({10, 10}, {10, 0})); // drawn the other way
  std::vector<TSK_Path*> pieces{a, b};
  EXPECT_EQ(JoinShapesToPathText(e.doc(), pieces, true), "M0.0000,0.0000 L10.0000,0.0000 L10.0000,10.0000 ");
  // The turn is made on the shape in the document, not on a copy, although the call returns just a
  // text: the start of b was (10,10) and is now (10,0).
  EXPECT_EQ(b->FStartPt, TPointF(10, 0)) << "the piece is reversed in place";
}

TEST(JoinShapesToPath, WalkBackStopsAtAnotherStrokeButForwardDoesNot)
{
  TestEditor e;
  // The seed is the middle piece; the piece before it has another colour.
  TSK_Path* middle = addShape(e, makeLine({10, 0}, {20, 0}));
  auto redLine = makeLine({0, 0}, {10, 0});
  redLine->FColor = 0xFFFF0000;
  TSK_Path* before = addShape(e, std::move(redLine));
  // The first entry is the seed, so the order of this vector matters. The seed ends at (20,0), 10
  // away from the nearer end of the red line and far beyond the join distance.
  std::vector<TSK_Path*> pieces{middle, before};
  // The chain starts at the seed; the red piece is not reached forward either, so it stands alone.
  EXPECT_EQ(JoinShapesToPathText(e.doc(), pieces, true),
            "M10.0000,0.0000 L20.0000,0.0000  M0.0000,0.0000 L10.0000,0.0000 ");

  TestEditor f;
  TSK_Path* first = addShape(f, makeLine({0, 0}, {10, 0}));
  auto blue = makeLine({10, 0}, {20, 0});
  blue->FColor = 0xFF0000FF;
  TSK_Path* after = addShape(f, std::move(blue));
  std::vector<TSK_Path*> forward{first, after};
  EXPECT_EQ(JoinShapesToPathText(f.doc(), forward, true), "M0.0000,0.0000 L10.0000,0.0000 L20.0000,0.0000 ");
}

TEST(JoinShapesToPath, TemplatesAndDimensionLinesAreSkipped)
{
  TestEditor e;
  auto other = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
  other->Data().setData("M0,0 L5,5");
  TSK_Path* templ = addShape(e, std::move(other));
  auto dim = makeLine({0, 20}, {10, 20});
  dim->FIsDimensionLine = true;
  TSK_Path* dimension = addShape(e, std::move(dim));
  TSK_Path* line = addShape(e, makeLine({0, 0}, {10, 0}));
  std::vector<TSK_Path*> pieces{templ, dimension, line};
  EXPECT_EQ(JoinShapesToPathText(e.doc(), pieces, true), "M0.0000,0.0000 L10.0000,0.0000 ");
  // Skipped shapes are taken out of the caller's vector; what remains is the list of pieces that
  // went into the path.
  EXPECT_EQ(pieces, std::vector<TSK_Path*>{line});
}

TEST(JoinShapesToPath, GroupsAreJoinedApart)
{
  TestEditor e;
  TSK_Path* loose = addShape(e, makeLine({10, 0}, {20, 0}));
  TSK_Path* grouped = addShape(e, makeLine({0, 0}, {10, 0}));
  // The group id alone keeps the lines apart: they touch at (10,0), and in one bucket they would
  // form a single chain.
  grouped->FGroupID = 77;
  std::vector<TSK_Path*> pieces{loose, grouped};
  // The group's bucket comes first; the pieces do not join across buckets.
  EXPECT_EQ(JoinShapesToPathText(e.doc(), pieces, true),
            "M0.0000,0.0000 L10.0000,0.0000  M10.0000,0.0000 L20.0000,0.0000 ");
  EXPECT_EQ(pieces, (std::vector<TSK_Path*>{grouped, loose}));
}

TEST(JoinShapesToPath, SingleCircleIsClosed)
{
  TestEditor e;
  std::vector<TSK_Path*> pieces{addShape(e, makeCircle({0, 0}, 5))};
  const std::string text = JoinShapesToPathText(e.doc(), pieces, true);
  EXPECT_EQ(countOf(text, "M"), 1u);
  EXPECT_EQ(countOf(text, "C"), 4u);
  EXPECT_EQ(text.substr(text.size() - 2), "z ");
}

TEST(JoinShapesToPath, ResultShapeAndMoveToOrigin)
{
  TestEditor e;
  std::vector<TSK_Path*> pieces{addShape(e, makeLine({5, 7}, {15, 7})), addShape(e, makeLine({15, 7}, {15, 17}))};
  // The pieces span x from 5 to 15 and y from 7 to 17. The move subtracts the top left corner
  // (5,7), so the right side becomes 15 - 5 = 10 and the size is kept.
  auto path = JoinShapesToPath(e.ctx, pieces, true, true);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->FShapeType, TShapeKind::Other);
  EXPECT_EQ(path->FColor, e.services.pen.color);
  EXPECT_EQ(path->FPalletIndex, e.services.pen.paletteIndex);
  const TRectF box = path->getBoundary(false);
  EXPECT_FLOAT_EQ(box.Left, 0.0f);
  EXPECT_FLOAT_EQ(box.Top, 0.0f);
  EXPECT_FLOAT_EQ(box.Right, 10.0f);
  std::vector<TSK_Path*> none;
  EXPECT_EQ(JoinShapesToPath(e.ctx, none, false, true), nullptr);
}

TEST(ArcToBezierSegments, WholeEllipseThroughItsSemiAxesWithThePenAndNewIds)
{
  TestEditor e;
  const TPointF c{2, 3};
  // The two points after the centre are the ends of the semi-axes, and the angle runs from the
  // first towards the second: c + cos t · (0,4) + sin t · (3,0). That gives (2,7) at t = 0, then
  // (5,3), (2,-1) and (-1,3) at the quarter turns.
  const auto segments =
      ArcToBezierSegments(e.ctx, c, c + TPointF(0, 4), c + TPointF(3, 0), 0, float(2 * std::numbers::pi));
  ASSERT_EQ(segments.size(), 4u);
  expectNear(segments[0]->FStartPt, c + TPointF(0, 4), 1e-5f);
  expectNear(segments[0]->FEndPt, c + TPointF(3, 0), 1e-4f);
  expectNear(segments[1]->FEndPt, c + TPointF(0, -4), 1e-4f);
  expectNear(segments[2]->FEndPt, c + TPointF(-3, 0), 1e-4f);
  expectNear(segments[3]->FEndPt, c + TPointF(0, 4), 1e-4f);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(segments[i]->FStartPt, segments[i - 1]->FEndPt);
    EXPECT_GT(segments[i]->ID(), segments[i - 1]->ID());
  }
  // Quarter of a circle-like ellipse: the handle length is 0.5523 of the semi-axis.
  expectNear(segments[0]->FBezierCp1, c + TPointF(3 * 0.55228f, 4), 1e-3f);
  EXPECT_EQ(segments[0]->FShapeType, TShapeKind::Bezier);
  EXPECT_EQ(segments[0]->FColor, e.services.pen.color);
  EXPECT_EQ(e.doc().count(), 0) << "not added";
}

TEST(SplitPathData, CloseAddsNothing)
{
  const ShapeFactory make = [] { return std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1); };
  std::vector<std::unique_ptr<TSK_Path>> list;
  SplitPathData(make, TPathData("M0,0 L10,0 L10,10 Z"), list, 0, 1.0f);
  // Z would lead from (10,10) back to (0,0), but no line is made for it, so two shapes are left.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->FShapeType, TShapeKind::Line);
  EXPECT_EQ(list[1]->FStartPt, TPointF(10, 0));
  EXPECT_EQ(list[1]->FEndPt, TPointF(10, 10));

  list.clear();
  // The last two arguments are the group id and the scale. With scale 2 the move to (1,1) becomes
  // (2,2) and the curve's end (4,1) becomes (8,2), which is also where the line after it starts.
  SplitPathData(make, TPathData("M1,1 C2,2 3,3 4,1 L5,5"), list, 9, 2.0f);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->FShapeType, TShapeKind::Bezier);
  EXPECT_EQ(list[0]->FStartPt, TPointF(2, 2));
  EXPECT_EQ(list[0]->FBezierCp1, TPointF(4, 4));
  EXPECT_EQ(list[0]->FBezierCp2, TPointF(6, 6));
  EXPECT_EQ(list[0]->FEndPt, TPointF(8, 2));
  EXPECT_EQ(list[1]->FStartPt, TPointF(8, 2));
  EXPECT_EQ(list[1]->FGroupID, 9);
}

TEST(ReflectPointThrough, TwiceTheCentreMinusThePoint)
{
  EXPECT_EQ(ReflectPointThrough({1, 2}, {5, 5}), TPointF(9, 8));
}

TEST(ConvertSelectionToPath, PiecesGoTemplatesStay)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  TSK_Path* a = addShape(e, makeLine({0, 0}, {10, 0}));
  TSK_Path* b = addShape(e, makeLine({10, 0}, {10, 10}));
  auto other = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
  other->Data().setData("M0,0 L5,5");
  TSK_Path* templ = addShape(e, std::move(other));
  for (TSK_Path* s : {a, b, templ}) s->SetSelected(true);
  // This second snapshot records the three selected shapes before the command, which then adds the
  // third entry. One undo therefore leads back to three shapes and not to the empty document.
  TakeUndoSnapshot(e.ctx);

  ASSERT_TRUE(ConvertSelectionToPath(e.ctx, false));
  // Three shapes less two joined pieces plus the new path makes two. The path goes to the end, so
  // the template moves from index 2 to 0; a and b have left the document and must not be used from
  // here on.
  ASSERT_EQ(e.doc().count(), 2);
  EXPECT_EQ(e.doc().at(0), templ);
  EXPECT_FALSE(templ->FSelected);
  TSK_Path* path = e.doc().at(1);
  EXPECT_EQ(path->FShapeType, TShapeKind::Other);
  EXPECT_TRUE(path->FSelected);
  EXPECT_EQ(e.state.undo.FUndoList.size(), 3u) << "one undo step";

  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(e.doc().count(), 3);
}

TEST(ConvertSelectionToPath, CopyKeepsThePieces)
{
  TestEditor e;
  addShape(e, makeLine({0, 0}, {10, 0}))->SetSelected(true);
  ASSERT_TRUE(ConvertSelectionToPath(e.ctx, true));
  EXPECT_EQ(e.doc().count(), 2);
  // The temporary editor lives until the end of the full expression, long enough for the call that
  // uses its ctx.
  EXPECT_FALSE(ConvertSelectionToPath(TestEditor().ctx, false)) << "nothing selected";
}

TEST(ConvertSelectedArcsToBezier, SmallArcStaysOneShapeLargeArcIsCut)
{
  TestEditor e;
  TSK_Path* small = addShape(e, makeArc({0, 0}, 10, 0, 60));
  TSK_Path* large = addShape(e, makeArc({50, 0}, 10, 0, 200));
  small->SetSelected(true);
  large->SetSelected(true);
  const int smallId = small->ID();
  const int largeId = large->ID();
  ASSERT_TRUE(ConvertSelectedArcsToBezier(e.ctx));
  // The 60° arc needs one piece and the 200° arc three. Both arc shapes are reused for one of
  // their own pieces, so 1 + 3 = 4 shapes are left, with the two extra ones at the end.
  ASSERT_EQ(e.doc().count(), 4);
  EXPECT_EQ(small->FShapeType, TShapeKind::Bezier);
  EXPECT_EQ(small->ID(), smallId);
  EXPECT_EQ(large->FShapeType, TShapeKind::Bezier);
  EXPECT_EQ(large->ID(), largeId) << "the last piece keeps the id";
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(e.doc().at(i)->FShapeType, TShapeKind::Bezier);
    EXPECT_GT(e.doc().at(i)->ID(), largeId);
  }
  // The pieces follow each other: first, second, then the shape itself.
  EXPECT_EQ(e.doc().at(2)->FEndPt, e.doc().at(3)->FStartPt);
  // The original shape is the last piece of the arc but keeps its place at index 1, so the
  // document's order is not the order along the arc.
  expectNear(e.doc().at(3)->FEndPt, large->FStartPt, 1e-4f);
  EXPECT_FALSE(ConvertSelectedArcsToBezier(e.ctx)) << "no arc left";
}

TEST(BuildPathShapeFromList, EachPieceWithItsOwnMove)
{
  TestEditor e;
  TSK_Path* curve = addShape(e, makeBezier({10, 10}, {11, 12}, {13, 12}, {14, 10}));
  TSK_Path* circle = addShape(e, makeCircle({20, 20}, 2));
  TSK_Path* line = addShape(e, makeLine({5, 5}, {6, 5}));
  auto path = BuildPathShapeFromList(e.ctx, {curve, circle, line}, false);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->FShapeType, TShapeKind::Other);
  int moves = 0;
  int curves = 0;
  int closes = 0;
  for (const TPathPoint& p : path->Data().points()) {
    moves += p.Kind == TPathPointKind::MoveTo;
    curves += p.Kind == TPathPointKind::CurveTo;
    closes += p.Kind == TPathPointKind::Close;
  }
  EXPECT_EQ(moves, 1 + 4 + 1) << "the curve, four quarters and the line each start with a move";
  // A curve is stored as three points of kind CurveTo, two controls and the end. One curve and
  // four quarters make 5 curves, hence 15 points.
  EXPECT_EQ(curves, 3 * 5);
  EXPECT_EQ(closes, 0);

  auto atOrigin = BuildPathShapeFromList(e.ctx, {curve}, true);
  const TRectF box = atOrigin->getBoundary(false);
  EXPECT_FLOAT_EQ(box.Left, 0.0f);
  EXPECT_FLOAT_EQ(box.Top, 0.0f);
}

TEST(OpenClosedPaths, OnlyBuiltInPartsAreOpened)
{
  TestEditor e;
  for (const char* guid : {"{11111111-1111-1111-1111-111111111111}", "{22222222-2222-2222-2222-222222222222}"}) {
    auto part = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
    part->FGUID = guid;
    part->Data().setData("M0,0 L10,0 L10,10 Z");
    e.state.settings.FPartRepository.push_back(std::move(part));
  }
  e.state.settings.FSystemRepositoryFiles = {"/parts/{11111111-1111-1111-1111-111111111111}.skcr",
                                             "{22222222-2222-2222-2222-222222222222}.skcr"};
  // In the first file name the GUID is found at index 7, after the folder, so its part counts as
  // built in and loses its closing point. In the second it is found at index 0, which is treated
  // like no match.
  OpenClosedPaths(e.state);
  EXPECT_EQ(e.state.settings.FPartRepository[0]->Data().points().back().Kind, TPathPointKind::LineTo);
  // A name that begins with the GUID does not count: it must stand after the first character.
  EXPECT_EQ(e.state.settings.FPartRepository[1]->Data().points().back().Kind, TPathPointKind::Close);
}
