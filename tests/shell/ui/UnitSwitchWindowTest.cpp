// A switch of the display unit in the main window, offscreen, through the settings dialog as a
// user makes it. The boxes show round values of the new unit, but no shape changes:
// - the fillet radius 5 mm shows as 3/16 in and comes back as 5;
// - a text on a 20 mm circle keeps its radius through mm -> in -> mm; selected in inches its
//   radius box reads 0.787402, its own radius; Enter in that box as it is changes nothing; undo
//   and redo still step over the text's last commit;
// - every registered length box shows a round inch fraction near its length, keeps its value
//   when its own text is entered or left in the overlay editor, and is back exactly as it was in
//   mm;
// - the dimension gap is kept in the settings in millimetres;
// - the chosen backdrop stays where it is, its boxes show its own place, and the document is not
//   marked changed.
#include "canvas/CanvasInput.h"
#include "canvas/ToolButtons.h"
#include "document/Backdrop.h"
#include "document/BackdropState.h"
#include "document/SettingsState.h"
#include "document/TextEditState.h"
#include "document/UndoState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "geometry/SKPath.h"
#include "shell/ui/BackdropController.h"
#include "shell/ui/NumberBoxRegistry.h"
#include "shell/ui/TextToolController.h"
#include "shell/ui/TfrmOptions.h"
#include "support/AgreeingPrompts.h"
#include "support/MainWindowFixture.h"
#include "support/NumberBoxUiSupport.h"
#include "support/WaitFor.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>
#include <string>
#include <vector>

using namespace skivora;
using namespace skivora::ui;

namespace {

// The settings dialog answers OK with the unit the test chose.
class UnitPrompts : public skivora::test::AgreeingPrompts {
public:
  TUnitMode unit = TUnitMode::umMM;
  bool showDialog(QDialog& dialog) override
  {
    auto* options = dynamic_cast<TfrmOptions*>(&dialog);
    if (!options) return false;
    (unit == TUnitMode::umIN ? options->rbUnitModeImperial : options->rbUnitModeMetrics)->setChecked(true);
    return true;
  }
};

UnitPrompts* g_prompts = nullptr;

class UnitSwitchWindow : public skivora::test::MainWindowFixture {
protected:
  UnitSwitchWindow()
      : MainWindowFixture("unit-switch-window", [] {
          auto prompts = std::make_unique<UnitPrompts>();
          g_prompts = prompts.get();
          return prompts;
        })
  {
  }

  void SetUp() override
  {
    MainWindowFixture::SetUp();
    QApplication::setActiveWindow(window.get());
    window->activateWindow();
    ASSERT_TRUE(skivora::test::waitFor([&] { return window->state().settings.FDoneOnce; }, 5000));
  }

  const MainNumberBoxes& boxes() { return window->numberBoxes(); }
  TUnitMode unit() { return window->state().settings.FOptions.UnitMode; }
  void switchTo(TUnitMode wanted)
  {
    g_prompts->unit = wanted;
    window->actOpenOptions->trigger();
    ASSERT_EQ(unit(), wanted);
  }
  void press(ToolButton tool) { window->canvas().toolButton(tool)->click(); }
  void pressKeyIn(QWidget* w, int code)
  {
    w->setFocus();
    QApplication::processEvents();
    QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, code == Qt::Key_Return ? "\r" : "");
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier, code == Qt::Key_Return ? "\r" : "");
    QApplication::sendEvent(w, &up);
  }
  size_t undoSteps() { return window->state().undo.FUndoList.size(); }
};

} // namespace

TEST_F(UnitSwitchWindow, ATextOnA20MillimetreCircleKeepsItsRadius)
{
  TextToolController& text = window->textTool();
  ui::TNumberBox* radius = boxes().nbTextRadius1;
  ASSERT_TRUE(radius);
  const int before = doc().count();
  press(ToolButton::sbText);
  click({30, 30});
  radius->setValue(20);
  text.edText->setText("H");
  pressKeyIn(text.edText, Qt::Key_Return);
  ASSERT_EQ(doc().count(), before + 1);
  TSK_Path* made = doc()[before];
  ASSERT_EQ(made->FTextRadius, 20.0f);
  const size_t steps = undoSteps();

  // Still being edited, the text's box shows its own radius, not the round 13/16 in.
  ASSERT_EQ(window->state().text.FEditingText, made);
  switchTo(TUnitMode::umIN);
  EXPECT_EQ(made->FTextRadius, 20.0f) << "the switch wrote the rounded inch radius";
  EXPECT_EQ(radius->text(), "0.787402");

  // Selected again in inches, the box shows the radius in inches.
  press(ToolButton::sbSelect);
  click({200, 200});
  const TRectF box = made->getBoundary(false);
  click({(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2});
  ASSERT_TRUE(made->FSelected);
  ASSERT_EQ(window->state().text.FEditingText, made);
  EXPECT_EQ(radius->text(), "0.787402");
  EXPECT_NEAR(GetBoxValueMm(*radius, true), 20, 1e-9);

  // Enter in the box as it is changes nothing.
  pressKeyIn(radius, Qt::Key_Return);
  radius->clearFocus();
  EXPECT_EQ(made->FTextRadius, 20.0f);

  switchTo(TUnitMode::umMM);
  EXPECT_EQ(made->FTextRadius, 20.0f);
  EXPECT_EQ(radius->Value(), 20);
  EXPECT_EQ(undoSteps(), steps) << "no step was recorded";

  // Undo takes the text's commit back, redo brings the 20 mm text again.
  window->tools().actUndo->trigger();
  EXPECT_EQ(doc().count(), before);
  window->tools().actRedo->trigger();
  ASSERT_EQ(doc().count(), before + 1);
  EXPECT_EQ(doc()[before]->FTextRadius, 20.0f);
}

TEST_F(UnitSwitchWindow, TheFilletRadiusShowsAsThreeSixteenthsAndComesBackAsFive)
{
  ui::TNumberBox* fillet = boxes().nbR;
  ASSERT_TRUE(fillet);
  ASSERT_EQ(fillet->Value(), 5);
  switchTo(TUnitMode::umIN);
  EXPECT_EQ(fillet->Value(), 3.0 / 16);
  EXPECT_EQ(fillet->text(), "0.187500");
  switchTo(TUnitMode::umMM);
  EXPECT_EQ(fillet->Value(), 5) << "not 4.8";
  EXPECT_EQ(fillet->text(), "5.00");
}

TEST_F(UnitSwitchWindow, EveryLengthBoxShowsARoundValueAndComesBackAsItWas)
{
  const QList<ui::TNumberBox*> lengthBoxes = window->numberBoxRegistry()->FNBList();
  ASSERT_EQ(lengthBoxes.size(), 17);
  std::vector<NumberBoxValues> before;
  for (ui::TNumberBox* box : lengthBoxes) before.push_back(box->values());

  switchTo(TUnitMode::umIN);
  for (int i = 0; i < lengthBoxes.size(); ++i) {
    ui::TNumberBox* box = lengthBoxes[i];
    SCOPED_TRACE(box->objectName().toStdString());
    // A whole number of 64ths, at most half a quarter inch from the length (or at a limit).
    const double mm = before[size_t(i)].Value;
    const double shown = box->Value();
    EXPECT_EQ(shown * 64, std::round(shown * 64)) << shown;
    if (shown > box->Min() && shown < box->Max()) {
      EXPECT_LE(std::fabs(shown * 25.4 - mm), 25.4 / 8 + 1e-9);
    }
    // Enter in the box as it is, and the overlay editor opened and left: nothing changes.
    pressKeyIn(box, Qt::Key_Return);
    box->clearFocus();
    EXPECT_EQ(box->Value(), shown);
    const QPointF at(5, 5);
    QMouseEvent down(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(box, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(box, &up);
    QApplication::processEvents();
    if (QWidget* overlay = QApplication::focusWidget(); overlay && overlay != box) overlay->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(box->Value(), shown);
  }

  switchTo(TUnitMode::umMM);
  for (int i = 0; i < lengthBoxes.size(); ++i) {
    SCOPED_TRACE(lengthBoxes[i]->objectName().toStdString());
    EXPECT_TRUE(skivora::ui::test::sameBox(lengthBoxes[i]->values(), before[size_t(i)]));
  }
  EXPECT_EQ(boxes().nbR->text(), "5.00");
  EXPECT_EQ(boxes().nbOffsetDist1->text(), "3.00");
}

TEST_F(UnitSwitchWindow, TheDimensionGapIsStoredInMillimetres)
{
  ui::TNumberBox* gap = boxes().nbDim_Gap1;
  ASSERT_TRUE(gap);
  gap->setValue(2);
  float& stored = window->state().settings.FSettingsControls.nbDim_Gap1;
  ASSERT_EQ(stored, 2.0f);
  switchTo(TUnitMode::umIN);
  EXPECT_EQ(stored, 2.0f);
  gap->setValue(0.25); // a quarter inch
  EXPECT_FLOAT_EQ(stored, 6.35f);
  switchTo(TUnitMode::umMM);
  EXPECT_FLOAT_EQ(stored, 6.35f);
}

TEST_F(UnitSwitchWindow, TheChosenBackdropStaysWhereItIs)
{
  auto backdrop = std::make_unique<TBackdrop>();
  backdrop->FFullPath = "trace.png";
  backdrop->FLeftTop = {12.3f, 45.6f};
  TBackdrop* b = backdrop.get();
  window->state().backdrops.FBackdrops.push_back(std::move(backdrop));
  window->backdrops().refillBox();
  ASSERT_EQ(boxes().nbBackdropY1->Value(), double(45.6f));
  window->state().document.MarkModified(false);

  for (TUnitMode wanted : {TUnitMode::umIN, TUnitMode::umMM}) {
    SCOPED_TRACE(int(wanted));
    switchTo(wanted);
    EXPECT_EQ(b->FLeftTop, TPointF(12.3f, 45.6f));
    EXPECT_FALSE(doc().FIsChanged);
  }

  // In inches its boxes show its own place, not round fractions (45.6 mm is no 1 13/16 in), so
  // moving it across leaves its height as it was.
  switchTo(TUnitMode::umIN);
  EXPECT_NEAR(GetBoxValueMm(*boxes().nbBackdropY1, true), 45.6f, 1e-9);
  EXPECT_NEAR(GetBoxValueMm(*boxes().nbBackdropX1, true), 12.3f, 1e-9);
  boxes().nbBackdropX1->setValue(0.5);
  EXPECT_FLOAT_EQ(b->FLeftTop.x, 12.7f);
  EXPECT_FLOAT_EQ(b->FLeftTop.y, 45.6f);
}
