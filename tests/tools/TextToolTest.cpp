// The text tool's editing: " abc " commits "abc" as a new selected shape in one undo step; a
// later Enter lays it out again in one step; Enter on an empty box deletes it in one step; Cancel
// before any Enter leaves nothing and after a commit gives the committed text back; a restyle of
// a committed text is an undo step of its own (none before the first commit), which a later
// step's undo leaves, and an unchanged style draws nothing; CCW makes the radius negative.
#include "tools/TextTool.h"

#include "EditTestSupport.h"
#include "canvas/DrawingToolSizes.h"
#include "document/TextEditState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "support/BoxFonts.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

struct Texting : EditEditor {
  BoxFonts fonts;
  TextTool tool;
  TextStyle style;
  Texting()
  {
    services.fonts = &fonts;
    style.family = "Arial";
  }
  size_t steps() const { return state.undo.FUndoList.size(); }
};

} // namespace

TEST(TextTool, BlanksAroundTheTextAreDroppedAndTheFirstCommitAddsTheShape)
{
  Texting t;
  const size_t steps = t.steps();
  TSK_Path& shape = t.tool.StartTextShape(t.ctx, {5, 6}, t.style);
  EXPECT_EQ(t.doc().indexOf(&shape), -1) << "outside the document until committed";
  EXPECT_EQ(t.tool.CommitText(t.ctx, "  abc \t", t.style), TextCommit::Added);
  TSK_Path* added = t.state.text.FEditingText;
  ASSERT_NE(added, nullptr);
  EXPECT_GE(t.doc().indexOf(added), 0);
  EXPECT_EQ(added->FText, "abc");
  EXPECT_EQ(added->FShapeType, TShapeKind::Text);
  EXPECT_EQ(added->FStartPt, TPointF(5, 6));
  EXPECT_TRUE(added->FSelected);
  EXPECT_EQ(t.steps(), steps + 1);

  EXPECT_EQ(t.tool.CommitText(t.ctx, "abcd", t.style), TextCommit::Updated);
  EXPECT_EQ(added->FText, "abcd");
  EXPECT_EQ(t.steps(), steps + 2);
}

TEST(TextTool, EnterOnAnEmptyBoxDeletesTheTextInOneUndoStep)
{
  Texting t;
  t.tool.StartTextShape(t.ctx, {0, 0}, t.style);
  t.tool.CommitText(t.ctx, "abc", t.style);
  const int count = t.doc().count();
  const size_t steps = t.steps();
  EXPECT_EQ(t.tool.CommitText(t.ctx, "   ", t.style), TextCommit::Deleted);
  EXPECT_EQ(t.doc().count(), count - 1);
  EXPECT_EQ(t.state.text.FEditingText, nullptr);
  EXPECT_EQ(t.steps(), steps + 1);
}

TEST(TextTool, CancelBeforeEnterLeavesNothingAndAfterACommitGivesTheTextBack)
{
  Texting t;
  const int count = t.doc().count();
  t.tool.StartTextShape(t.ctx, {0, 0}, t.style);
  EXPECT_EQ(t.tool.CommitText(t.ctx, "", t.style), TextCommit::Nothing) << "an empty first commit keeps waiting";
  EXPECT_EQ(t.tool.LeaveTextEditing(t.ctx), std::nullopt);
  EXPECT_EQ(t.state.text.FEditingText, nullptr);
  EXPECT_EQ(t.doc().count(), count);

  t.tool.StartTextShape(t.ctx, {0, 0}, t.style);
  t.tool.CommitText(t.ctx, "abc", t.style);
  EXPECT_EQ(t.tool.LeaveTextEditing(t.ctx), std::optional<std::string>("abc"));
  EXPECT_NE(t.state.text.FEditingText, nullptr) << "the committed shape stays the one edited";
}

// Regression: a restyle took no undo step: the document was not marked changed, and the undo of
// a later step put the old style back with it.
TEST(TextTool, ARestyleOfACommittedTextIsAnUndoStepOfItsOwnAndAnUnchangedStyleDrawsNothing)
{
  Texting t;
  t.style.fontSize = 5;
  TSK_Path& pending = t.tool.StartTextShape(t.ctx, {0, 0}, t.style);
  const size_t start = t.steps();
  TextStyle filled = t.style;
  filled.fill = true;
  EXPECT_TRUE(t.tool.Restyle(t.ctx, filled));
  EXPECT_TRUE(pending.FTextFill);
  EXPECT_EQ(t.steps(), start) << "a text not committed yet is no part of the document";
  t.tool.CommitText(t.ctx, "abc", filled);
  TSK_Path* text = t.state.text.FEditingText;
  ASSERT_NE(text, nullptr);
  const size_t steps = t.steps();
  t.doc().FIsChanged = false; // as after a save

  EXPECT_FALSE(t.tool.Restyle(t.ctx, filled));
  EXPECT_EQ(t.steps(), steps) << "nothing changed, no step";
  EXPECT_FALSE(t.doc().FIsChanged);

  TextStyle bigger = filled;
  bigger.fontSize = 8;
  EXPECT_TRUE(t.tool.Restyle(t.ctx, bigger));
  EXPECT_FLOAT_EQ(text->FFontSize, 8.0f);
  EXPECT_EQ(t.steps(), steps + 1);
  EXPECT_TRUE(t.doc().FIsChanged);
  TextStyle plain = bigger;
  plain.fill = false;
  EXPECT_TRUE(t.tool.Restyle(t.ctx, plain));
  EXPECT_FALSE(text->FTextFill);
  EXPECT_EQ(t.steps(), steps + 2);

  // Another step, then its undo: the text keeps its style.
  t.add(makeLine({0, 20}, {10, 20}));
  TakeUndoSnapshot(t.ctx);
  ASSERT_TRUE(UndoLastChange(t.ctx));
  const auto textIn = [&t]() -> const TSK_Path* {
    for (const TSK_Path* s : t.doc())
      if (isKind(*s, TShapeKind::Text)) return s;
    return nullptr;
  };
  ASSERT_NE(textIn(), nullptr);
  EXPECT_FLOAT_EQ(textIn()->FFontSize, 8.0f);
  EXPECT_FALSE(textIn()->FTextFill);
  ASSERT_TRUE(UndoLastChange(t.ctx));
  ASSERT_NE(textIn(), nullptr);
  EXPECT_TRUE(textIn()->FTextFill) << "each restyle is undone on its own";
  ASSERT_TRUE(UndoLastChange(t.ctx));
  ASSERT_NE(textIn(), nullptr);
  EXPECT_FLOAT_EQ(textIn()->FFontSize, 5.0f);
}

TEST(TextTool, CounterClockwiseArchesHaveANegativeRadius)
{
  EXPECT_FLOAT_EQ(GetTextRadius(30, true), -30.0f);
  EXPECT_FLOAT_EQ(GetTextRadius(30, false), 30.0f);
  Texting t;
  t.style.radius = GetTextRadius(30, true);
  t.tool.StartTextShape(t.ctx, {0, 0}, t.style);
  t.tool.CommitText(t.ctx, "abc", t.style);
  EXPECT_FLOAT_EQ(t.state.text.FEditingText->FTextRadius, -30.0f);
}

TEST(TextTool, TrimmingTypedText)
{
  EXPECT_EQ(TrimTypedText(" abc "), "abc");
  EXPECT_EQ(TrimTypedText("\r\n a b \x01"), "a b");
  EXPECT_EQ(TrimTypedText("   "), "");
}
