// Thread assignment and the simulation's switches: the targets (two selected holes of ten, or
// all ten when only a line is selected), the first hole's thread as the picker's start, the
// preview reaching every target hole and showing the simulation, OK as one undo step, Cancel
// giving each hole its own thread back (an unset colour stays unset, apart from white) with no
// undo step, and OK without a colour keeping the last thread. F6 with its 400 ms guard, the
// always-show flags as one undo step, the simulation following the leather simulator, and the
// hide-drawing-lines switch.
#include "tools/ThreadAssignment.h"

#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "stitching/ThreadCatalog.h"
#include "tools/StitchSimulationCommands.h"
#include "tools/ToolTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using namespace skivora;
using skivora::test::TestEditor;

namespace {

// Drives the thread picker's change object and the stitch simulation commands on an in-memory
// document, then reads the results from the holes, the options and the undo list. This fixture
// fills the document with a row of holes 4 mm apart plus one line, none of them selected. The
// document owns the shapes, and the raw pointers let a test select or inspect one later. The
// snapshot at the end of the constructor is the baseline, so a test compares undo counts before
// and after a command. The thread tests construct a change, preview choices, then accept or
// cancel.
struct Holes : TestEditor {
  std::vector<TSK_Path*> holes;
  TSK_Path* line = nullptr;

  explicit Holes(int count)
  {
    for (int i = 0; i < count; ++i) {
      auto s = std::make_unique<TSK_Path>(36, 0xFF000000, 1.0f, TStrokeDash::Solid, doc().getNextID());
      s->drawDotPath({4.0f * float(i), 0.0f}, 0.5f);
      s->FShapeType = TShapeKind::StitchHole;
      // The raw pointer has to be taken before the move, because afterwards the unique_ptr is
      // empty and the document holds the hole.
      holes.push_back(s.get());
      doc().add(std::move(s), 0);
    }
    auto l = std::make_unique<TSK_Path>(10, 0xFF000000, 1.0f, TStrokeDash::Solid, doc().getNextID());
    l->drawLinePath({0.0f, 10.0f}, {30.0f, 10.0f});
    line = l.get();
    doc().add(std::move(l), 0);
    TakeUndoSnapshot(ctx);
  }
  size_t undoSteps() const { return state.undo.FUndoList.size(); }
};

// Builds a choice whose cycle of 900 and phase of 0.2 differ from the starting options of 1260 and
// 0.5, so a test can tell a written option from an untouched one. It carries no colour, which
// leaves the colour to be worked out from the code.
ThreadChoice vinimo(const char* code, float diameter = 0.45f)
{
  ThreadChoice c;
  c.code = std::string("VINIMO:") + code;
  c.diameterMm = diameter;
  c.cycleMm = 900.0f;
  c.leatherMm = 1.5f;
  c.startPhase = 0.2f;
  return c;
}

TEST(ThreadAssignment, OnlySelectedHolesChange)
{
  Holes e(10);
  e.holes[2]->SetSelected(true);
  e.holes[7]->SetSelected(true);
  ThreadColorChange change(e.ctx);
  ASSERT_TRUE(change.hasHoles());
  change.preview(vinimo("White"));
  // Holes 2 and 7 get the code while the other eight keep their empty one, so a preview that
  // ignored the selection fails here.
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(e.holes[i]->FThreadCode, (i == 2 || i == 7) ? "VINIMO:White" : "") << i;
  EXPECT_EQ(*e.holes[2]->FThreadColor, 0xFFFFFFFFu);
  EXPECT_EQ(e.holes[2]->FThreadDiameter, 0.45f);
  EXPECT_TRUE(e.state.settings.FOptions.ShowStitchPattern);
  EXPECT_EQ(e.state.settings.FOptions.ThreadCycleMm, 900.0f);
  EXPECT_EQ(e.state.settings.FOptions.LeatherThicknessMm, 1.5f);
  EXPECT_EQ(e.state.settings.FOptions.ThreadStartPhase, 0.2f);
}

// With just the line selected there is no selected hole to narrow the change, so all ten holes are
// targets instead of none.
TEST(ThreadAssignment, ALineAndNoHoleSelectedTakesEveryHole)
{
  Holes e(10);
  e.line->SetSelected(true);
  ThreadColorChange change(e.ctx);
  change.preview(vinimo("Black"));
  for (TSK_Path* h : e.holes) EXPECT_EQ(h->FThreadCode, "VINIMO:Black");
}

TEST(ThreadAssignment, NoHolesAtAll)
{
  TestEditor e;
  ThreadColorChange change(e.ctx);
  EXPECT_FALSE(change.hasHoles());
}

TEST(ThreadAssignment, StartsWithTheFirstHolesThread)
{
  Holes e(3);
  // No hole has a thread yet, so the picker starts from the fallback of MS101, 0.45 mm and a 1260
  // mm cycle.
  ThreadColorChange none(e.ctx);
  EXPECT_EQ(none.initialCode(), "MEISI_SF:MS101");
  EXPECT_EQ(none.initialDiameterMm(), 0.45f);
  EXPECT_EQ(none.initialCycleMm(), 1260.0f);
  e.holes[1]->FThreadCode = "MEISI_SF:MS037";
  e.holes[1]->FThreadDiameter = 0.55f;
  // A second change is constructed after the edit, so it sees the new thread. Hole 0 still has no
  // code and the answer comes from hole 1: holes without a thread are passed over. The cycle
  // follows the thread too, 1420 instead of 1260.
  ThreadColorChange some(e.ctx);
  EXPECT_EQ(some.initialCode(), "MEISI_SF:MS037");
  EXPECT_EQ(some.initialDiameterMm(), 0.55f);
  EXPECT_EQ(some.initialCycleMm(), 1420.0f);
}

TEST(ThreadAssignment, OkIsOneUndoStep)
{
  Holes e(4);
  const size_t before = e.undoSteps();
  ThreadColorChange change(e.ctx);
  // Two previews with different codes and diameters come before OK. They must leave no undo steps
  // of their own, or the count would rise by more than one.
  change.preview(vinimo("2"));
  change.preview(vinimo("4", 0.65f));
  change.accept(vinimo("4", 0.65f));
  EXPECT_EQ(e.undoSteps(), before + 1);
  EXPECT_EQ(e.state.settings.FOptions.LastThreadCode, "VINIMO:4");
  EXPECT_EQ(e.state.settings.FOptions.ThreadDiameterMm, 0.65f);
  for (TSK_Path* h : e.holes) EXPECT_EQ(h->FThreadCode, "VINIMO:4");
}

TEST(ThreadAssignment, OkWithoutAColourKeepsTheLastThread)
{
  Holes e(2);
  ThreadColorChange change(e.ctx);
  // A default choice stands for pressing OK with no colour picked. It has to leave the last thread
  // and diameter alone and must not give the holes an empty thread.
  ThreadChoice nothing;
  change.preview(nothing);
  change.accept(nothing);
  EXPECT_EQ(e.state.settings.FOptions.LastThreadCode, "MEISI_SF:MS101");
  EXPECT_EQ(e.state.settings.FOptions.ThreadDiameterMm, 0.45f);
  EXPECT_TRUE(e.holes[0]->FThreadCode.empty());
}

// The three holes cover three starting states: code, diameter and colour all set; a white thread;
// and nothing set. One shared old value could not restore them all, so each hole's own values have
// to be remembered.
TEST(ThreadAssignment, CancelGivesEachHoleItsOwnThreadBack)
{
  Holes e(3);
  e.holes[0]->FThreadCode = "MEISI_SF:MS037";
  e.holes[0]->FThreadDiameter = 0.55f;
  e.holes[0]->FThreadColor = 0xFFDABA1F;
  e.holes[1]->FThreadCode = "VINIMO:White";
  e.holes[1]->FThreadColor = 0xFFFFFFFF;
  // holes[2] has no thread and no colour of its own.
  e.state.settings.FOptions.ShowStitchPattern = false;
  const size_t before = e.undoSteps();
  ThreadColorChange change(e.ctx);
  change.preview(vinimo("Black"));
  // The preview has to reach the hole without a thread and give it a colour, otherwise the later
  // check that cancel removes the colour would prove nothing.
  EXPECT_EQ(e.holes[2]->FThreadColor, std::optional<TAlphaColor>(0xFF151515u));
  EXPECT_TRUE(e.state.settings.FOptions.ShowStitchPattern);
  change.cancel();
  EXPECT_EQ(e.holes[0]->FThreadCode, "MEISI_SF:MS037");
  EXPECT_EQ(e.holes[0]->FThreadDiameter, 0.55f);
  EXPECT_EQ(e.holes[0]->FThreadColor, std::optional<TAlphaColor>(0xFFDABA1Fu));
  EXPECT_EQ(e.holes[1]->FThreadColor, std::optional<TAlphaColor>(0xFFFFFFFFu));
  EXPECT_EQ(e.holes[2]->FThreadCode, "");
  // The colour has to go back to having no value, which differs from being set to some default
  // colour.
  EXPECT_FALSE(e.holes[2]->FThreadColor.has_value());
  EXPECT_FALSE(e.state.settings.FOptions.ShowStitchPattern);
  // The preview wrote 900 and 0.2 here, so finding 1260 and 0.5 shows that cancel restores the
  // options as well as the holes.
  EXPECT_EQ(e.state.settings.FOptions.ThreadCycleMm, 1260.0f);
  EXPECT_EQ(e.state.settings.FOptions.ThreadStartPhase, 0.5f);
  EXPECT_EQ(e.undoSteps(), before);
}

TEST(StitchSimulationCommands, F6TurnsTheSimulationOverOncePerKey)
{
  Holes e(2);
  ShowHideStitchingSimulator(e.ctx);
  EXPECT_TRUE(e.state.settings.FOptions.ShowStitchPattern);
  EXPECT_TRUE(e.state.settings.FSettingsControls.chkShowStitchPattern);
  // The same key again at once (its action and the key handler both see it): once only.
  ShowHideStitchingSimulator(e.ctx);
  EXPECT_TRUE(e.state.settings.FOptions.ShowStitchPattern);
  // Moves the stored time of the last F6 back by 1000, past the 400 ms guard, so the next call
  // counts as a new key press and the test needs no waiting.
  e.state.input.FStopwatchDict["F6"] -= 1000;
  ShowHideStitchingSimulator(e.ctx);
  EXPECT_FALSE(e.state.settings.FOptions.ShowStitchPattern);
  EXPECT_FALSE(e.state.settings.FSettingsControls.chkShowStitchPattern);
}

// Each selected hole turns its own flag over: hole 0 goes on, hole 2 goes off and the unselected
// hole 1 stays off. The selected line must not get in the way.
TEST(StitchSimulationCommands, AlwaysShowFlagsOfSelectedHolesTurnOver)
{
  Holes e(3);
  e.holes[0]->SetSelected(true);
  e.holes[2]->SetSelected(true);
  e.line->SetSelected(true);
  e.holes[2]->FAlwaysShowStitchSimulator = true;
  const size_t before = e.undoSteps();
  ToggleAlwaysShowStitchSimulator(e.ctx);
  EXPECT_TRUE(e.holes[0]->FAlwaysShowStitchSimulator);
  EXPECT_FALSE(e.holes[1]->FAlwaysShowStitchSimulator);
  EXPECT_FALSE(e.holes[2]->FAlwaysShowStitchSimulator);
  // Only hole 0 has the flag now, so the count is 1, although the test set hole 2's flag directly
  // without touching the counter.
  EXPECT_EQ(e.doc().FNumAlwaysShowStitchSimulator, 1);
  EXPECT_EQ(e.undoSteps(), before + 1);
}

TEST(StitchSimulationCommands, FollowsTheLeatherSimulatorAndHidesLines)
{
  TestEditor e;
  EXPECT_TRUE(SetStitchPatternShown(e.state, true));
  EXPECT_TRUE(e.state.settings.FSettingsControls.chkShowStitchPattern);
  // The return value tells whether something changed: asking for the state already in force gives
  // false.
  EXPECT_FALSE(SetStitchPatternShown(e.state, true));
  EXPECT_TRUE(SetStitchPatternShown(e.state, false));
  EXPECT_FALSE(e.state.settings.FOptions.ShowStitchPattern);

  // In the combinations tried, the lines hide with both arguments true and show again when the
  // first turns false. The result is true just for the calls that change the flag, so repeating a
  // call gives false.
  EXPECT_FALSE(UpdateHideStrokes(e.state, true, false));
  EXPECT_FALSE(e.state.paint.FHideStrokeLines);
  EXPECT_TRUE(UpdateHideStrokes(e.state, true, true));
  EXPECT_TRUE(e.state.paint.FHideStrokeLines);
  EXPECT_FALSE(UpdateHideStrokes(e.state, true, true));
  EXPECT_TRUE(UpdateHideStrokes(e.state, false, true));
  EXPECT_FALSE(e.state.paint.FHideStrokeLines);
}

} // namespace
