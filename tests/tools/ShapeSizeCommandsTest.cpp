// A typed line length or ellipse size applied to the selection: lines keep start and direction,
// ellipses their centre, other kinds are left alone, unchanged shapes take no undo step, and the
// changed shapes' intersections follow them.
#include "tools/ShapeSizeCommands.h"

#include "ToolTestSupport.h"
#include "document/DocumentState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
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
