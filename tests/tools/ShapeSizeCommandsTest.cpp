// A typed line length or ellipse size applied to the selection: lines keep start and direction,
// ellipses their centre, other kinds are left alone, unchanged shapes take no undo step, and the
// changed shapes' intersections follow them. The angle between two lines joined at a corner swings
// the line with fewer connections at its far end; the size dialog's values keep a line's more
// connected end, make an ellipse a circle and give an arc its angle and radius from its start's
// direction; shapes of another kind than the first are deselected.
#include "tools/ShapeSizeCommands.h"

#include "ToolTestSupport.h"
#include "document/DocumentState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "support/PointExpectations.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

TSK_Path* add(TestEditor& e, std::unique_ptr<TSK_Path> shape, bool selected)
{
  shape->updateId(e.doc().getNextID());
  shape->SetSelected(selected);
  TSK_Path* s = e.ctx.addToDocument(std::move(shape));
  e.ctx.UpdateIntersectionsOf(s);
  return s;
}

} // namespace

TEST(ApplyLineLength, KeepsStartAndDirection)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  TSK_Path* line = add(e, makeLine({1, 1}, {4, 5}), true);
  TSK_Path* other = add(e, makeLine({0, 20}, {5, 20}), false);
  TSK_Path* circle = add(e, makeCircle({0, 0}, 3), true);
  ASSERT_TRUE(ApplyLineLength(e.ctx, 10));
  EXPECT_EQ(line->FStartPt, TPointF(1, 1));
  EXPECT_NEAR(line->FEndPt.x, 7.0f, 1e-5f);
  EXPECT_NEAR(line->FEndPt.y, 9.0f, 1e-5f);
  EXPECT_EQ(other->FEndPt, TPointF(5, 20));
  EXPECT_FLOAT_EQ(circle->FWidth, 6.0f);
  EXPECT_EQ(e.state.undo.FUndoList.size(), 2u);
  EXPECT_FALSE(ApplyLineLength(e.ctx, 10)) << "already that long";
  EXPECT_EQ(e.state.undo.FUndoList.size(), 2u);
}

TEST(ApplyLineLength, IntersectionsFollowTheChangedLine)
{
  TestEditor e;
  add(e, makeLine({10, -5}, {10, 5}), false);
  TSK_Path* line = add(e, makeLine({0, 0}, {20, 0}), true);
  ASSERT_EQ(e.state.document.FIntersections.Count(), 1);
  ASSERT_TRUE(ApplyLineLength(e.ctx, 5));
  EXPECT_EQ(e.state.document.FIntersections.Count(), 0) << "the shortened line no longer crosses";
  ASSERT_TRUE(ApplyLineLength(e.ctx, 30));
  ASSERT_EQ(e.state.document.FIntersections.Count(), 1);
  EXPECT_TRUE(e.state.document.FIntersections[0]->FPath1 == line || e.state.document.FIntersections[0]->FPath2 == line);
}

TEST(ApplyEllipseSize, KeepsTheCentreAndRenewsIntersections)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  add(e, makeLine({-20, 0}, {20, 0}), false);
  TSK_Path* circle = add(e, makeCircle({30, 0}, 2), true);
  EXPECT_EQ(e.state.document.FIntersections.Count(), 0);
  ASSERT_TRUE(ApplyEllipseSize(e.ctx, 30, 20));
  EXPECT_EQ(circle->FCenter, TPointF(30, 0));
  EXPECT_FLOAT_EQ(circle->FWidth, 30.0f);
  EXPECT_FLOAT_EQ(circle->FHeight, 20.0f);
  EXPECT_EQ(e.state.document.FIntersections.Count(), 1) << "the grown ellipse now crosses the line";
  EXPECT_EQ(e.state.undo.FUndoList.size(), 2u);
  EXPECT_FALSE(ApplyEllipseSize(e.ctx, 30, 20));
}

TEST(ApplyLineAngle, TheLineWithFewerConnectionsSwingsKeepingItsLength)
{
  const struct {
    bool thirdLineAtC; // a shape joined at C's far end: AB moves instead
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.thirdLineAtC);
    TestEditor e;
    TSK_Path* ab = add(e, makeLine({0, 0}, {10, 0}), true);
    TSK_Path* ac = add(e, makeLine({0, 0}, {0, 10}), true);
    if (c.thirdLineAtC) add(e, makeLine({0, 10}, {-5, 20}), false);
    const auto edit = SelectedLineAngle(e.ctx);
    ASSERT_TRUE(edit.has_value());
    EXPECT_NEAR(edit->angle, 90.0f, 1e-4f);
    expectNear(edit->corner, {0, 0});
    const size_t snapshots = e.state.undo.FUndoList.size();
    EXPECT_FALSE(ApplyLineAngle(e.ctx, *edit, edit->angle)) << "the same angle changes nothing";
    EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots);
    ASSERT_TRUE(ApplyLineAngle(e.ctx, *edit, 60.0f));
    EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
    if (!c.thirdLineAtC) {
      expectNear(ab->FEndPt, {10, 0});
      expectNear(ac->FStartPt, {0, 0});
      expectNear(ac->FEndPt, {5, 8.6603f});
    } else {
      expectNear(ac->FEndPt, {0, 10});
      expectNear(ab->FStartPt, {0, 0});
      expectNear(ab->FEndPt, {8.6603f, 5});
    }
  }
}

TEST(SelectedLineAngle, NeedsTwoLinesJoinedAtAnEnd)
{
  TestEditor e;
  add(e, makeLine({0, 0}, {10, 0}), true);
  EXPECT_FALSE(SelectedLineAngle(e.ctx).has_value());
  add(e, makeLine({20, 0}, {20, 10}), true);
  EXPECT_FALSE(SelectedLineAngle(e.ctx).has_value());
}

TEST(ApplyShapeSize, EachKindByTheDialogsValues)
{
  TestEditor e;
  TSK_Path* ellipse = add(e, makeCircle({50, 50}, 5), true);
  ellipse->drawEllipsePath({50, 50}, 20, 10);
  TSK_Path* line = add(e, makeLine({0, 0}, {10, 0}), true);
  ShapeSizeValues values;
  values.ellipseWidth = 30;
  ASSERT_TRUE(ApplyShapeSize(e.ctx, *ellipse, values));
  EXPECT_FLOAT_EQ(ellipse->FWidth, 30.0f);
  EXPECT_FLOAT_EQ(ellipse->FHeight, 30.0f);
  expectNear(ellipse->FCenter, {50, 50});
  EXPECT_FALSE(line->FSelected) << "another kind than the reference is deselected";

  // The end where a shape meets the line stays.
  line->SetSelected(true);
  add(e, makeLine({10, 0}, {10, 10}), false);
  values.lineLength = 4;
  ASSERT_TRUE(ApplyShapeSize(e.ctx, *line, values));
  expectNear(line->FStartPt, {6, 0});
  expectNear(line->FEndPt, {10, 0});

  TSK_Path* arc = add(e, makeArc({0, 0}, 10, 0, 90), false);
  line->SetSelected(false);
  arc->SetSelected(true);
  values.arcAngle = 45;
  values.arcRadius = 20;
  ASSERT_TRUE(ApplyShapeSize(e.ctx, *arc, values));
  EXPECT_FLOAT_EQ(arc->FSweepAngle, 45.0f);
  expectNear(arc->FStartPt, {20, 0});
  expectNear(arc->FEndPt, {14.1421f, 14.1421f});
  EXPECT_FALSE(ApplyShapeSize(e.ctx, *arc, values)) << "the same values change nothing";
}
