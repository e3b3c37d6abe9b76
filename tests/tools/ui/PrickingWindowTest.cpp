// The pricking tool in the main window, offscreen: the pricking tab holds the pitch modes, the
// wanted number of holes, the corner modes with their threshold and "Reduce 1 Blade", each
// enabling what belongs to it; one click pricks a rounded rectangle whole and reports it in the
// status bar; a 4-prong iron stamps a row from an origin click, with its reach ring painted in
// green-yellow about the last hole; a click on a corner pricks the route to it; each pricking is
// one undo step; "Reverse" (off at start) lays the holes of the next pricking reversed.
#include "canvas/CanvasInput.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/MainWindowFixture.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/ui/PrickingController.h"
#include "tools/ui/PrickingIronTree.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Drives the main window with synthetic pointer events and reads the results back from the
// document, the window's shared state and its labels. A test that pricks first fills the document
// through draw(), makes its choices on the pricking tab, then takes the stitch tool and clicks at
// points in millimetres. The holes are ordinary shapes in the same document as the outlines, so
// holes() can check a pricking and its undo alike by counting afresh. The snapshot taken in draw()
// must come before the pricking, as the undo checks return to it.
class PrickingWindow : public test::MainWindowFixture {
protected:
  PrickingWindow() : MainWindowFixture("pricking-window") {}

  void SetUp() override
  {
    MainWindowFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // next line would use a window that may not have been made.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(window->state().stitch.FSelectedPrickingIron) << "the built-in irons preselect one";
  }
  PrickingController& pricking() { return window->pricking(); }

  // Shapes drawn before the pricking: one undo step of their own.
  void draw(std::vector<std::unique_ptr<TSK_Path>> shapes)
  {
    for (auto& shape : shapes) {
      // The shapes bypass the drawing tools, so each gets a fresh document id here before the list
      // takes ownership of it.
      shape->updateId(doc().getNextID());
      doc().add(std::move(shape), 0);
    }
    window->canvas().btnRecalcIntersectionsClick();
    // Taken last, with all shapes in place: undoing a pricking then leaves the outline standing
    // instead of an empty document.
    window->tools().TakeUndoSnapshot();
  }
  int holes()
  {
    int n = 0;
    for (int i = 0; i < doc().count(); ++i) n += doc().at(i)->FShapeType == TShapeKind::StitchHole;
    return n;
  }
  void pressStitchTool()
  {
    window->canvas().toolButton("sbStitch")->click();
    ASSERT_TRUE(window->tools().canvasInput().inMode(CanvasInputMode::Stitch));
  }
  // The pointer comes to the point first, as a user's does.
  void click(TPointF mm)
  {
    // This click hides the base class's click, including its modifiers argument; a click with Ctrl
    // or Alt needs the qualified base name.
    moveTo(mm);
    MainWindowFixture::click(mm);
  }
  void undo() { window->tools().actUndo->trigger(); }
};

TEST_F(PrickingWindow, TheTabsChoicesEnableWhatBelongsToThem)
{
  PrickingController& p = pricking();
  EXPECT_EQ(p.rbFixedPitch->text(), "Fixed Pitch:");
  EXPECT_EQ(p.rbAutoPitchAdjust->text(), "Auto Pitch");
  EXPECT_EQ(p.rbSetNumOfHoles->text(), "Set # of holes:");
  EXPECT_EQ(p.lblCornerAngle->text(), "Thresh:");
  EXPECT_EQ(p.chkReduceOneBlade->text(), "Reduce 1 Blade");
  ASSERT_EQ(p.cmbCornerMode->count(), 3);
  EXPECT_TRUE(p.rbAutoPitchAdjust->isChecked()) << "automatic pitch unless the settings ask for fixed";
  // The iron test below relies on this default when its second stamp adds three holes instead of
  // four.
  EXPECT_TRUE(p.chkReduceOneBlade->isChecked());

  p.rbFixedPitch->setChecked(true);
  EXPECT_TRUE(window->prickingIrons().nbFixedPitchLen1->isEnabled());
  EXPECT_FALSE(p.nbNumOfStitchingHoles->isEnabled());
  p.rbSetNumOfHoles->setChecked(true);
  EXPECT_FALSE(p.rbFixedPitch->isChecked()) << "one pitch mode at a time";
  EXPECT_FALSE(window->prickingIrons().nbFixedPitchLen1->isEnabled());
  EXPECT_TRUE(p.nbNumOfStitchingHoles->isEnabled());
  EXPECT_EQ(p.options().chain.mode, PitchMode::HoleCount);

  // Index 0 comes last so that the threshold is seen to come back on after being disabled by 1 and
  // 2.
  for (int index : {1, 2, 0}) {
    p.cmbCornerMode->setCurrentIndex(index);
    EXPECT_EQ(p.nbCornerAngle->isEnabled(), index == 0) << index;
    EXPECT_EQ(p.lblCornerAngle->isEnabled(), index == 0) << index;
    EXPECT_EQ(window->state().settings.FOptions.AutoPrickMode, index);
    EXPECT_EQ(p.options().chain.cornerMode, index);
  }
  // Index 1 differs from the 0 the loop ended with, so the stored value must come from this
  // choice. The hole count mode is still checked from above, hence the false for fixed pitch.
  p.cmbCornerMode->setCurrentIndex(1);
  p.storeSettings();
  EXPECT_EQ(window->state().settings.FSettingsControls.cmbCornerMode, 1);
  EXPECT_FALSE(window->state().settings.FSettingsControls.rbFixedPitch);
}

TEST_F(PrickingWindow, OneClickPricksARoundedRectangleAndUndoTakesItBack)
{
  using test::makeArc;
  using test::makeLine;
  std::vector<std::unique_ptr<TSK_Path>> outline;
  // The pieces run head to tail, each arc given by centre, radius, start angle and sweep, with y
  // downwards: the first arc goes from (60, 10) to (70, 20), where the right side starts. A gap
  // would break the closed outline.
  outline.push_back(makeLine({20, 10}, {60, 10}));
  outline.push_back(makeArc({60, 20}, 10, -90, 90));
  outline.push_back(makeLine({70, 20}, {70, 40}));
  outline.push_back(makeArc({60, 40}, 10, 0, 90));
  outline.push_back(makeLine({60, 50}, {20, 50}));
  outline.push_back(makeArc({20, 40}, 10, 90, 90));
  outline.push_back(makeLine({10, 40}, {10, 20}));
  outline.push_back(makeArc({20, 20}, 10, 180, 90));
  draw(std::move(outline));
  const int shapes = doc().count();

  pressStitchTool();
  click({40, 10});
  // The outline is about 183 mm long (120 mm of sides and 63 mm of arcs), so more than 30 holes
  // means an average spacing below 6 mm. The top side alone, 40 mm, would give far fewer at that
  // spacing.
  EXPECT_GT(holes(), 30);
  EXPECT_TRUE(window->canvas().lblNumOfStitches->text().startsWith("# of Pricked Holes:"));
  EXPECT_TRUE(window->canvas().lblLength->text().startsWith("Auto pitch: "));
  EXPECT_TRUE(window->tools().canvasInput().isPressed(ToolButton::sbSelect)) << "back to the select tool";

  undo();
  EXPECT_EQ(holes(), 0);
  EXPECT_EQ(doc().count(), shapes);
}

TEST_F(PrickingWindow, AFourProngIronStampsARowWithItsReachShown)
{
  draw([] {
    std::vector<std::unique_ptr<TSK_Path>> v;
    v.push_back(test::makeLine({20, 20}, {120, 20}));
    return v;
  }());
  StitchState& stitch = window->state().stitch;
  const TPrickingIronGroup* group = nullptr;
  // The group is found by the address of its iron, so it must be the very object selected, not one
  // with equal values.
  for (const auto& g : stitch.FPrickingIronGroups)
    if (&g->PrickingIron() == stitch.FSelectedPrickingIron.get()) group = g.get();
  ASSERT_NE(group, nullptr);
  stitch.SelectPrickingIron(*group, 4);
  // Read after the selection above, since that may replace the selected iron. Every distance below
  // is a multiple of this pitch.
  const float ironPitch = stitch.FSelectedPrickingIron->FPitch;
  pricking().rbFixedPitch->setChecked(true);
  pricking().UpdatePrickingIronReach();

  pressStitchTool();
  click({20, 20});
  // The first click only sets the origin: it counts as a click but lays no hole.
  EXPECT_EQ(stitch.FStitchingCount, 1);
  EXPECT_EQ(holes(), 0);

  // The reach ring about the origin: 3 pitches, below the line where nothing else is drawn.
  moveTo({70, 20});
  const QImage image = window->canvas().pbox->grab().toImage();
  const QPoint below = px({20, 20 + 3 * ironPitch}).toPoint();
  // The thin ring is smoothed into the black background: its hue stays.
  const int hue = QColor(0xAD, 0xFF, 0x2F).hue();
  bool ring = false;
  // Five pixels are tried because rounding and smoothing can shift the ring slightly. Blending
  // into black scales the three channels alike, so half strength still has a hue of about 84; the
  // brightness limit drops pixels too dark for a reliable hue.
  for (int dy = -2; dy <= 2 && !ring; ++dy) {
    const QColor c = image.pixelColor(below + QPoint(0, dy));
    ring = c.value() > 40 && std::abs(c.hue() - hue) <= 3;
  }
  EXPECT_TRUE(ring) << "green-yellow under the origin at the reach";

  // Four prongs span three pitches, so the holes lie at 0, 1, 2 and 3 pitches from the origin.
  click({20 + 3 * ironPitch, 20});
  EXPECT_EQ(holes(), 4);
  EXPECT_EQ(stitch.FStitchingCount, 2);
  // The first prong goes into the last hole, at 3 pitches, and only those at 4, 5 and 6 are new: 4
  // + 3 = 7.
  click({20 + 6 * ironPitch, 20});
  EXPECT_EQ(holes(), 7) << "Reduce 1 Blade: three more";

  undo();
  EXPECT_EQ(holes(), 4);
  undo();
  EXPECT_EQ(holes(), 0);
}

TEST_F(PrickingWindow, ReverseLaysTheNextHolesReversed)
{
  QCheckBox* reverse = pricking().chkInverted;
  ASSERT_TRUE(reverse);
  EXPECT_EQ(reverse->text(), "Reverse");
  EXPECT_FALSE(reverse->isChecked());
  EXPECT_FALSE(window->state().stitch.FIsInvertedStitchMode);
  draw([] {
    std::vector<std::unique_ptr<TSK_Path>> v;
    v.push_back(test::makeLine({20, 10}, {60, 10}));
    v.push_back(test::makeLine({20, 30}, {60, 30}));
    return v;
  }());

  // The second pass shows that unticking takes effect too. Each pass has its own line, 20 mm
  // apart, so the 0.5 mm band below counts only that pass's holes.
  for (const bool reversed : {true, false}) {
    SCOPED_TRACE(reversed);
    reverse->setChecked(reversed);
    EXPECT_EQ(window->state().stitch.FIsInvertedStitchMode, reversed);
    const float y = reversed ? 10.0f : 30.0f;
    pressStitchTool();
    click({20, y});
    click({60, y});
    int laid = 0;
    for (TSK_Path* s : doc())
      if (s->FShapeType == TShapeKind::StitchHole && std::fabs(s->GetCenter().y - y) < 0.5f) {
        ++laid;
        EXPECT_EQ(s->FStitchInversed, reversed);
      }
    EXPECT_GT(laid, 5);
  }
}

TEST_F(PrickingWindow, AClickOnACornerPricksTheRouteToIt)
{
  draw([] {
    std::vector<std::unique_ptr<TSK_Path>> v;
    v.push_back(test::makeLine({20, 20}, {60, 20}));
    v.push_back(test::makeLine({60, 20}, {60, 40}));
    return v;
  }());
  pressStitchTool();
  click({20, 20});
  click({60, 20});
  EXPECT_GT(holes(), 5);
  // Unlike the iron's row, which stays open at 2 after its first stamp, the count is back at 0
  // here.
  EXPECT_EQ(window->state().stitch.FStitchingCount, 0) << "the row ends with the route";
  bool onCorner = false;
  for (int i = 0; i < doc().count(); ++i)
    onCorner =
        onCorner || (doc().at(i)->FShapeType == TShapeKind::StitchHole && doc().at(i)->FCenter == TPointF(60, 20));
  EXPECT_TRUE(onCorner);
  // A single undo must remove the whole route, although it took two clicks.
  undo();
  EXPECT_EQ(holes(), 0);
}

} // namespace
