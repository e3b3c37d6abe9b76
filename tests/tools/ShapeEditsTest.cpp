// One-step edits: thickness steps stop at their limits without an undo step, opacity steps touch
// templates only, reversing is one undo step, and a template splits once however fast its key
// repeats.
#include "tools/ShapeEdits.h"

#include "EditTestSupport.h"
#include "document/UndoState.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

TEST(StepSelectedThickness, HalfMillimetreStepsWithinTheirLimits)
{
  const struct {
    // The limit is tested on the thickness before the step, not on the result. So 1.2 may go down
    // to 0.7 and 19.8 up to 20.3, while exactly 1.0 and 20.0 refuse to move further outward.
    float before, direction, after;
  } cases[] = {{1.2f, -1, 0.7f}, {1.0f, -1, 1.0f}, {19.8f, 1, 20.3f}, {20.0f, 1, 20.0f}, {2.0f, 1, 2.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    EditEditor e;
    TSK_Path* line = e.add(makeLine({0, 0}, {10, 0}), true);
    line->FThickness = c.before;
    const size_t snapshots = e.state.undo.FUndoList.size();
    // The return value, the thickness and the undo list must agree: a refused step returns false
    // and adds no snapshot.
    EXPECT_EQ(StepSelectedThickness(e.ctx, c.direction), c.after != c.before);
    EXPECT_FLOAT_EQ(line->FThickness, c.after);
    EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + (c.after != c.before ? 1 : 0));
  }
}

TEST(StepSelectedOpacity, TemplatesOnlyBetweenPointTwoAndOne)
{
  EditEditor e;
  auto shape = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
  shape->Data().MoveTo({0, 0});
  shape->Data().LineTo({5, 5});
  TSK_Path* other = e.add(std::move(shape), true);
  TSK_Path* line = e.add(makeLine({0, 0}, {10, 0}), true);
  // A step from 0.95 would pass 1, so it is cut to 1 and still counts as a change. The next step
  // finds nothing left to raise and returns false.
  other->FOpacity = 0.95f;
  EXPECT_TRUE(StepSelectedOpacity(e.ctx, true));
  EXPECT_FLOAT_EQ(other->FOpacity, 1.0f);
  EXPECT_FALSE(StepSelectedOpacity(e.ctx, true));
  // The same at the lower end: 0.25 is cut to 0.2.
  other->FOpacity = 0.25f;
  EXPECT_TRUE(StepSelectedOpacity(e.ctx, false));
  EXPECT_FLOAT_EQ(other->FOpacity, 0.2f);
  // The line was selected during every step, yet its opacity is untouched.
  EXPECT_FLOAT_EQ(line->FOpacity, 0.5f);
}

TEST(ReverseSelectedPaths, OneUndoStep)
{
  EditEditor e;
  TSK_Path* line = e.add(makeLine({0, 0}, {10, 0}), true);
  const size_t snapshots = e.state.undo.FUndoList.size();
  EXPECT_TRUE(ReverseSelectedPaths(e.ctx));
  EXPECT_EQ(line->FStartPt, (TPointF{10, 0}));
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
  // With nothing selected the command returns false and must not leave an empty undo step.
  line->SetSelected(false);
  EXPECT_FALSE(ReverseSelectedPaths(e.ctx));
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
}

TEST(SeparateTemplatesOnKey, SplitsOnceWhenPressedTwiceQuickly)
{
  EditEditor e;
  auto shape = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
  // One straight piece and one curve, so the split gives a Line and a Bezier in outline order. The
  // count of 2 also shows that the template itself is gone.
  shape->Data().MoveTo({0, 0});
  shape->Data().LineTo({10, 0});
  shape->Data().CurveTo({12, 2}, {14, 4}, {10, 10});
  e.add(std::move(shape), true);
  EXPECT_TRUE(SeparateTemplatesOnKey(e.ctx));
  ASSERT_EQ(e.doc().count(), 2);
  EXPECT_TRUE(isKind(*e.doc()[0], TShapeKind::Line));
  EXPECT_TRUE(isKind(*e.doc()[1], TShapeKind::Bezier));
  EXPECT_TRUE(e.doc()[0]->FSelected);
  // Select a template again: the repeated key within 400 ms does nothing.
  auto again = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
  again->Data().MoveTo({0, 0});
  again->Data().LineTo({5, 5});
  // The pieces of the first split are no templates, so a second press needs this new one to have
  // anything to split. The final count of 3 is the two pieces plus this template, still whole.
  e.add(std::move(again), true);
  EXPECT_FALSE(SeparateTemplatesOnKey(e.ctx));
  EXPECT_EQ(e.doc().count(), 3);
}
