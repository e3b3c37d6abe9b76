// Undo and redo over full snapshots: every recorded edit rounds LINE ends to 0.0001 mm, undo
// restores the previous document without a selection, redo brings the recorded selection back,
// intersections come back re-linked by shape id, nested commands make one undo step, the redo
// stack empties on every new edit, a step taken as shapes leave keeps those very shapes, undo
// and redo leave the print pages and the memo as they stand, and Undo and Redo are changes the
// auto-save writes.
#include "document/UndoHistory.h"

#include "document/AutoSave.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/TextEditState.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "support/ShapeFactory.h"
#include "tools/ToolTestSupport.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

TSK_Path* addLine(TestEditor& e, TPointF a, TPointF b)
{
  auto line = makeLine(a, b, e.doc().getNextID());
  return e.ctx.addToDocument(std::move(line));
}

} // namespace

TEST(UndoSnapshot, RecordedEditRoundsLineEnds)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  TSK_Path* line = addLine(e, {0, 0}, {10.123456f, 0});
  TSK_Path* back = addLine(e, {-2.00005f, 0}, {0, 3});
  TakeUndoSnapshot(e.ctx);
  EXPECT_FLOAT_EQ(line->FEndPt.x, 10.1235f);
  EXPECT_FLOAT_EQ(line->FEndPt.y, 0.0f);
  EXPECT_EQ(line->Data().LastPoint(), line->FEndPt) << "the outline is rebuilt from the rounded ends";
  EXPECT_FLOAT_EQ(back->FStartPt.x, -2.0001f);
  // The snapshot holds the rounded line too.
  EXPECT_FLOAT_EQ(e.state.undo.FUndoList.back()->at(0)->FEndPt.x, 10.1235f);
  EXPECT_TRUE(e.doc().FIsChanged);
  EXPECT_GT(e.doc().FLastOperatedTime, 0.0);
}

TEST(UndoSnapshot, UndoThenRedoRestoresTheSameDocument)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  addLine(e, {0, 0}, {10.123456f, 0});
  TSK_Path* second = addLine(e, {5, -5}, {5, 5});
  second->SetSelected(true);
  e.doc().addLayer(-1, "", true);
  TakeUndoSnapshot(e.ctx);
  const JsonValue recorded = documentJson(e.doc());

  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(e.doc().count(), 0);
  EXPECT_EQ(e.doc().Layers().size(), 1u);
  EXPECT_FALSE(UndoLastChange(e.ctx)) << "a single snapshot is never undone";

  ASSERT_TRUE(RedoLastChange(e.ctx));
  EXPECT_EQ(documentJson(e.doc()), recorded);
  EXPECT_TRUE(e.doc().at(1)->FSelected) << "redo keeps the recorded selection";
  EXPECT_FALSE(RedoLastChange(e.ctx));
}

TEST(UndoSnapshot, UndoClearsTheSelection)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  addLine(e, {0, 0}, {1, 0})->SetSelected(true);
  TakeUndoSnapshot(e.ctx);
  addLine(e, {0, 1}, {1, 1});
  TakeUndoSnapshot(e.ctx);
  ASSERT_TRUE(UndoLastChange(e.ctx));
  ASSERT_EQ(e.doc().count(), 1);
  EXPECT_FALSE(e.doc().at(0)->FSelected);
  EXPECT_EQ(e.state.selection.FFirstSelection, nullptr);
}

TEST(UndoSnapshot, AnyEditEmptiesTheRedoStack)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  addLine(e, {0, 0}, {1, 0});
  TakeUndoSnapshot(e.ctx);
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_TRUE(CanRedo(e.state.undo));
  addLine(e, {0, 2}, {1, 2});
  TakeUndoSnapshot(e.ctx);
  EXPECT_FALSE(CanRedo(e.state.undo));
  EXPECT_FALSE(RedoLastChange(e.ctx));
  EXPECT_EQ(e.state.undo.FUndoList.size(), e.state.undo.FUndoIntersectionList.size());
}

TEST(UndoSnapshot, IntersectionsComeBackLinkedToTheRestoredShapes)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  TSK_Path* a = addLine(e, {0, 0}, {10, 10});
  TSK_Path* b = addLine(e, {0, 10}, {10, 0});
  e.ctx.UpdateIntersectionsOf(b);
  ASSERT_EQ(e.state.document.FIntersections.Count(), 1);
  TakeUndoSnapshot(e.ctx);
  const int idA = a->ID();
  const int idB = b->ID();
  addLine(e, {20, 0}, {30, 0});
  TakeUndoSnapshot(e.ctx);

  ASSERT_TRUE(UndoLastChange(e.ctx));
  ASSERT_EQ(e.state.document.FIntersections.Count(), 1);
  const TIntersection* rec = e.state.document.FIntersections[0];
  // The record names the restored shapes, in the order it was made with (b first).
  EXPECT_EQ(rec->FPath1, e.doc().at(1));
  EXPECT_EQ(rec->FPath2, e.doc().at(0));
  EXPECT_EQ(rec->FPath1->ID(), idB);
  EXPECT_EQ(rec->FPath2->ID(), idA);
  EXPECT_NEAR(rec->FPoint.x, 5.0f, 1e-4f);
  EXPECT_NEAR(rec->FPoint.y, 5.0f, 1e-4f);
}

TEST(UndoSnapshot, IdsKeepGrowingAfterUndo)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  const int first = addLine(e, {0, 0}, {1, 0})->ID();
  TakeUndoSnapshot(e.ctx);
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_GT(addLine(e, {0, 0}, {1, 0})->ID(), first);
}

TEST(UndoSnapshot, UndoLeavesTextEditingAndStitchRunsAndPendingClicks)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  TSK_Path* line = addLine(e, {0, 0}, {1, 0});
  TakeUndoSnapshot(e.ctx);
  e.state.text.FEditingText = line;
  e.state.stitch.FLastStitch = line;
  e.state.stitch.FStitchingCount = 3;
  e.state.input.Clicked_Points = {{1, 1}};
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(e.state.text.FEditingText, nullptr);
  EXPECT_EQ(e.state.stitch.FLastStitch, nullptr) << "no reference may outlive the freed shapes";
  EXPECT_EQ(e.state.stitch.FStitchingCount, 0);
  EXPECT_TRUE(e.state.input.Clicked_Points.empty());
  EXPECT_EQ(e.services.calls["LeaveTextEditing"], 1);
  EXPECT_EQ(e.services.calls["clearStitchIntersections"], 1);
  EXPECT_EQ(e.services.calls["busy"], e.services.calls["idle"]);
}

TEST(UndoSnapshot, RedoKeepsPendingClicks)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  addLine(e, {0, 0}, {1, 0});
  TakeUndoSnapshot(e.ctx);
  ASSERT_TRUE(UndoLastChange(e.ctx));
  e.state.input.Clicked_Points = {{1, 1}};
  ASSERT_TRUE(RedoLastChange(e.ctx));
  EXPECT_EQ(e.state.input.Clicked_Points.size(), 1u);
}

// Regression: undo and redo reset the print pages to one default page at (0, 0), and the
// auto-save then wrote that. The pages are no part of the drawing's history.
TEST(UndoSnapshot, UndoAndRedoKeepThePrintPagesAndMarkTheDocumentChanged)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  e.doc().FIsChanged = false;
  addLine(e, {0, 0}, {1, 0});
  TakeUndoSnapshot(e.ctx);
  // Two pages laid out and a third added, one left out of the print, the rulers moved.
  e.doc().PrintOffset() = {{20, 30}, {420, 30}, {20, 330}};
  e.doc().PrintTarget() = {true, false, true};
  e.doc().PrintScalePos() = {4, 2, 0};
  e.doc().FMemo = "notes";
  for (const bool redo : {false, true}) {
    ASSERT_TRUE(redo ? RedoLastChange(e.ctx) : UndoLastChange(e.ctx));
    EXPECT_EQ(e.doc().count(), redo ? 1 : 0);
    EXPECT_EQ(e.doc().PrintOffset(), (std::vector<TPointF>{{20, 30}, {420, 30}, {20, 330}})) << redo;
    EXPECT_EQ(e.doc().PrintTarget(), (std::vector<bool>{true, false, true})) << redo;
    EXPECT_EQ(e.doc().PrintScalePos(), (std::vector<int32_t>{4, 2, 0})) << redo;
    EXPECT_TRUE(e.doc().FIsChanged) << "undo and redo mark the document modified";
    EXPECT_EQ(e.doc().FMemo, "notes") << "the memo is not part of a snapshot";
  }
}

// A crash after an Undo must not bring back what was undone: the auto-save that wrote the
// document before the Undo writes it again after it, and after a Redo too.
TEST(UndoSnapshot, UndoAndRedoAreChangesForTheAutoSave)
{
  constexpr double kSecond = 1.0 / 86400.0;
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  addLine(e, {0, 0}, {10, 0});
  TakeUndoSnapshot(e.ctx);
  for (const bool redo : {false, true}) {
    // The auto-save wrote the document long after its last change.
    TShapeList& doc = e.doc();
    doc.FLastChangeTime = doc.FLastOperatedTime = 1.0;
    doc.FLastSavedTime = 1.0 + 10 * kSecond;
    ASSERT_FALSE(autoSaveDue(doc, currentDocumentTime()));
    ASSERT_TRUE(redo ? RedoLastChange(e.ctx) : UndoLastChange(e.ctx));
    EXPECT_EQ(doc.count(), redo ? 1 : 0);
    EXPECT_TRUE(doc.FIsChanged) << redo;
    EXPECT_FALSE(autoSaveDue(doc, doc.FLastOperatedTime + kSecond)) << "the user is still at work";
    EXPECT_TRUE(autoSaveDue(doc, doc.FLastOperatedTime + 4 * kSecond)) << redo;
  }
}

TEST(UndoSnapshot, WheelStepsBecomeOneStepBeforeUndo)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  TSK_Path* line = addLine(e, {0, 0}, {10, 0});
  TakeUndoSnapshot(e.ctx);
  // Three wheel rotation steps turned the line without a snapshot.
  line->drawLinePath({0, 0}, {0, 10});
  e.state.undo.FRequireSnapshotRotate = 3;
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(e.state.undo.FRequireSnapshotRotate, 0);
  ASSERT_EQ(e.doc().count(), 1);
  EXPECT_EQ(e.doc().at(0)->FEndPt, TPointF(10, 0)) << "the rotation is undone as a whole";
}

// Counts the repairs the history asks for.
class CountingRepair : public SnapshotRepair {
public:
  mutable int calls = 0;
  bool repairBeforeSnapshot(EditorState&) const override
  {
    ++calls;
    return false;
  }
};

TEST(UndoSnapshot, StitchOrderIsRepairedWhileStitchesShow)
{
  TestEditor e;
  EXPECT_NE(UndoContext(e.ctx).repair, nullptr) << "the editing commands bring the stitch order's repair";
  CountingRepair repair;
  const UndoContext ctx{e.state, e.services, &repair};
  TakeUndoSnapshot(ctx);
  EXPECT_EQ(repair.calls, 0);
  e.state.settings.FOptions.ShowStitchPattern = true;
  TakeUndoSnapshot(ctx);
  EXPECT_EQ(repair.calls, 1);
  e.state.settings.FOptions.ShowStitchPattern = false;
  e.services.leatherSimulator = true;
  TakeUndoSnapshot(ctx);
  EXPECT_EQ(repair.calls, 2);
}

// A step taken as shapes leave keeps those very shapes as its records, in their places, instead
// of copies: the document loses them with their intersections, and undoing the next step brings
// them back as they were.
TEST(UndoSnapshot, ShapesLeavingWithAStepAreKeptByItAsTheyAre)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  TSK_Path* a = addLine(e, {0, 0}, {10, 0});
  TSK_Path* aCopy = addLine(e, {0, 0}, {10, 0});
  addLine(e, {0, 5}, {10, 5});
  TSK_Path* across = addLine(e, {5, -5}, {5, 10});
  TSK_Path* last = addLine(e, {0, 9}, {10, 9});
  e.ctx.UpdateIntersectionsOf(across);
  ASSERT_EQ(e.state.document.FIntersections.Count(), 4);
  TakeUndoSnapshot(e.ctx); // the lines as every step keeps them
  const JsonValue before = documentJson(e.doc());
  // Changed since the last step: a shape equal to its stored copy would share that copy instead.
  aCopy->SetSelected(true);
  last->SetSelected(true);

  TakeUndoSnapshotThenRemove(e.ctx, {aCopy, last});
  const UndoSnapshot& step = *e.state.undo.FUndoList.back();
  ASSERT_EQ(step.count(), 5);
  EXPECT_EQ(step.at(1), aCopy) << "the leaving shape itself";
  EXPECT_EQ(step.at(4), last);
  EXPECT_NE(step.at(0), a) << "a staying shape is copied";
  EXPECT_EQ(e.state.undo.FUndoIntersectionList.back()->size(), 4u) << "stored before the shapes left";
  ASSERT_EQ(e.doc().count(), 3);
  EXPECT_EQ(e.doc()[0], a);
  EXPECT_EQ(e.state.document.FIntersections.Count(), 2);
  TakeUndoSnapshot(e.ctx);

  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(documentJson(e.doc()), before);
  EXPECT_EQ(e.state.document.FIntersections.Count(), 4);
  ASSERT_TRUE(RedoLastChange(e.ctx));
  EXPECT_EQ(e.doc().count(), 3);

  // Inside a command the shapes just leave, and the command makes one step.
  {
    UndoStep command(e.ctx);
    TakeUndoSnapshotThenRemove(e.ctx, {e.doc()[1]});
    EXPECT_EQ(e.doc().count(), 2);
  }
  EXPECT_EQ(e.state.undo.FUndoList.back()->count(), 2);
}

TEST(UndoStep, NestedCommandsMakeOneStep)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  {
    UndoStep outer(e.ctx);
    addLine(e, {0, 0}, {1, 0});
    TakeUndoSnapshot(e.ctx); // a helper asks for its own snapshot
    {
      UndoStep inner(e.ctx);
      addLine(e, {0, 1}, {1, 1});
      inner.changed();
    }
    EXPECT_EQ(e.state.undo.FUndoList.size(), 1u) << "nothing is recorded before the outer step closes";
  }
  EXPECT_EQ(e.state.undo.FUndoList.size(), 2u);
  EXPECT_EQ(e.state.undo.FUndoList.back()->count(), 2);
}

TEST(UndoStep, UnchangedCommandTakesNoSnapshot)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  {
    UndoStep step(e.ctx);
  }
  EXPECT_EQ(e.state.undo.FUndoList.size(), 1u);
}

TEST(UndoStep, ACommandThatFailsStillRecordsItsChange)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  try {
    UndoStep step(e.ctx);
    addLine(e, {0, 0}, {1, 0});
    step.changed();
    throw std::runtime_error("failed half way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(e.state.undo.FUndoList.size(), 2u);
  EXPECT_EQ(e.state.undo.FUndoStepDepth, 0);
}
