// The window's keys and pointer as a user meets them, offscreen:
// - a text typed while the pointer moves over the canvas between the keystrokes lands in the text
//   box (the tool letters do not take it); Esc in the box shows the stored text again; a click
//   on Cancel commits nothing (a new text leaves no shape, a committed one keeps its text);
//   Undo ending the edit empties and disables the box; Edit > Undo chosen from the menu while a
//   new text is typed leaves no text; Cancel gives the focus back to the canvas;
// - a click that selects a text shows the Text tab;
// - Q, Q turns the mandala mode on and off again with its switch, every tool enabled after;
// - the digit 5 restyles the selection like a click on swatch #05;
// - H and "Show/Hide Tracings" show and hide the trace pictures; = ticks the stitch boxes;
// - the "Center Line" command presses the centre-line tool;
// - a letter-stamp frame carried by the pointer and put down by a click takes its intersections
//   and the selection's bounds with it.
#include "canvas/CanvasInput.h"
#include "canvas/ToolButtons.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/StitchState.h"
#include "document/TextEditState.h"
#include "document/UndoState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "generators/BoundaryFrame.h"
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "shell/ui/BackdropController.h"
#include "shell/ui/StitchSimulationController.h"
#include "shell/ui/TextToolController.h"
#include "support/MainWindowFixture.h"
#include "support/MenuChoice.h"
#include "support/ShapeFactory.h"
#include "tools/EditContext.h"
#include "tools/ui/MandalaController.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace skivora;
using namespace skivora::ui;

namespace {

class InputWindow : public test::MainWindowFixture {
protected:
  InputWindow() : MainWindowFixture("input-window") {}

  void SetUp() override
  {
    MainWindowFixture::SetUp();
    QApplication::setActiveWindow(window.get());
    window->activateWindow();
    QApplication::processEvents();
  }

  TextToolController& text() { return window->textTool(); }
  CanvasInput& input() { return window->tools().canvasInput(); }
  void press(ToolButton tool) { window->canvas().toolButton(tool)->click(); }
  // A key as typed: it goes to the widget that has the focus, else to the window.
  void type(int code, const QString& typed, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QKeyEvent press(QEvent::KeyPress, code, modifiers, typed);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, typed);
    QApplication::sendEvent(target, &release);
  }
  TSK_Path* addLine(TPointF a, TPointF b, bool selected)
  {
    auto line = test::makeLine(a, b, doc().getNextID());
    TSK_Path* added = line.get();
    doc().add(std::move(line), 0);
    added->SetSelected(selected);
    return added;
  }
  // A committed text at p, typed into the box after a click of the text tool.
  TSK_Path* addText(TPointF p, const QString& typed)
  {
    press(ToolButton::sbText);
    click(p);
    text().edText->setText(typed);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(text().edText, &enter);
    return doc().count() > 0 ? doc()[doc().count() - 1] : nullptr;
  }
  QString topTab() const { return window->tabConTop->currentWidget()->objectName(); }
};

} // namespace

TEST_F(InputWindow, TextTypedWhileThePointerMovesLandsInTheTextBox)
{
  press(ToolButton::sbText);
  click({20, 20});
  ASSERT_TRUE(text().edText->isEnabled());
  if (QApplication::focusWidget() != text().edText) GTEST_SKIP() << "the platform gives no focus";
  const QString typed = "lead belt";
  for (int i = 0; i < typed.size(); ++i) {
    moveTo({30.0f + float(i), 25.0f + float(i % 3)});
    const QChar c = typed.at(i);
    type(c == ' ' ? Qt::Key_Space : Qt::Key_A + (c.unicode() - 'a'), QString(c));
  }
  EXPECT_EQ(text().edText->text(), typed);
  EXPECT_EQ(input().pressedTool(), ToolButton::sbText) << "no letter picked a tool";
}

TEST_F(InputWindow, EscInTheTextBoxShowsTheStoredTextAgain)
{
  TSK_Path* made = addText({20, 20}, "abc");
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->FText, "abc");
  text().edText->setFocus();
  QApplication::processEvents();
  if (QApplication::focusWidget() != text().edText) GTEST_SKIP() << "the platform gives no focus";
  text().edText->setText("abcxyz");
  type(Qt::Key_Escape, QString());
  EXPECT_EQ(text().edText->text(), "abc");
  EXPECT_FALSE(text().edText->hasFocus());
  EXPECT_EQ(made->FText, "abc");
  EXPECT_EQ(window->state().text.FEditingText, made) << "the edit goes on";
  EXPECT_EQ(input().pressedTool(), ToolButton::sbText);
}

// Regression: clicking Cancel took the focus from the text box first, and the box losing it
// committed the typed text: a new "qq" stayed in the document, a committed "abc" became "xyz"
// with an undo step of its own. The click goes through the application as a user's does.
TEST_F(InputWindow, CancelClickedAfterTypingCommitsNothing)
{
  press(ToolButton::sbText);
  click({20, 20});
  if (QApplication::focusWidget() != text().edText) GTEST_SKIP() << "the platform gives no focus";
  QTest::keyClicks(text().edText, "qq");
  QTest::mouseClick(text().btnCancelTextEditing, Qt::LeftButton);
  EXPECT_EQ(doc().count(), 0) << "no TEXT shape is left";
  EXPECT_EQ(window->state().text.FEditingText, nullptr);
  EXPECT_FALSE(text().edText->isEnabled());
  EXPECT_EQ(text().edText->text(), "");
  EXPECT_FALSE(text().btnCancelTextEditing->isEnabled());

  TSK_Path* made = addText({20, 20}, "abc");
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->FText, "abc");
  const size_t steps = window->state().undo.FUndoList.size();
  text().edText->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), text().edText);
  text().edText->selectAll();
  QTest::keyClicks(text().edText, "xyz");
  ASSERT_EQ(text().edText->text(), "xyz");
  QTest::mouseClick(text().btnCancelTextEditing, Qt::LeftButton);
  EXPECT_EQ(made->FText, "abc");
  EXPECT_EQ(text().edText->text(), "abc");
  EXPECT_EQ(window->state().undo.FUndoList.size(), steps) << "no undo step";
  EXPECT_EQ(window->state().text.FEditingText, made) << "the edit goes on";
  EXPECT_EQ(doc().count(), 1);
}

// Undo ends the edit of the text it takes away: the box is emptied and disabled with Cancel.
TEST_F(InputWindow, UndoEndingTheEditEmptiesAndDisablesTheTextBox)
{
  TSK_Path* made = addText({20, 20}, "abc");
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(text().edText->isEnabled());
  window->tools().actUndo->trigger();
  ASSERT_EQ(doc().count(), 0);
  EXPECT_EQ(window->state().text.FEditingText, nullptr);
  EXPECT_EQ(text().edText->text(), "");
  EXPECT_FALSE(text().edText->isEnabled());
  EXPECT_FALSE(text().btnCancelTextEditing->isEnabled());
}

// Regression: typing "zz" as a new text and choosing Edit > Undo left "zz" in the drawing; only
// a second Undo took it away. Opening the menu commits the text (the box loses the focus to the
// menu), and one Undo takes that commit back. The menu is opened and the item clicked as a user
// does.
TEST_F(InputWindow, UndoFromTheEditMenuWhileTypingANewTextLeavesNoText)
{
  const size_t steps = window->state().undo.FUndoList.size();
  press(ToolButton::sbText);
  click({20, 20});
  if (QApplication::focusWidget() != text().edText) GTEST_SKIP() << "the platform gives no focus";
  QTest::keyClicks(text().edText, "zz");
  QMenu* edit = window->menu(MainMenu::Edit);
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(test::chooseFromMenuBar(*window->menuBar(), *edit, *window->tools().actUndo), "");
  EXPECT_EQ(doc().count(), 0) << "no text is left";
  EXPECT_EQ(window->state().undo.FUndoList.size(), steps);
  EXPECT_EQ(window->state().text.FEditingText, nullptr);
  EXPECT_FALSE(text().edText->isEnabled());
  EXPECT_EQ(text().edText->text(), "");
  EXPECT_NE(QApplication::focusWidget(), window->numberBoxes().nbFontSize) << "keys do not go to the font size";

  // Redo brings the committed text back, once.
  ASSERT_EQ(test::chooseFromMenuBar(*window->menuBar(), *edit, *window->tools().actRedo), "");
  ASSERT_EQ(doc().count(), 1);
  EXPECT_EQ(doc()[0]->FText, "zz");
}

// Regression: after Cancel the focus went on from the disabled text box to the Font Size box with
// its text selected, so the next keys changed the font size. It goes back to the canvas, for a
// new text and for a committed one.
TEST_F(InputWindow, CancelGivesTheFocusBackToTheCanvas)
{
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "committed text" : "new text");
    press(ToolButton::sbText);
    click({20, 20});
    if (committed) {
      text().edText->setText("abc");
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
      QApplication::sendEvent(text().edText, &enter);
      ASSERT_EQ(doc().count(), 1);
      text().edText->setFocus();
      QApplication::processEvents();
    }
    if (QApplication::focusWidget() != text().edText) GTEST_SKIP() << "the platform gives no focus";
    QTest::keyClicks(text().edText, "qq");
    QTest::mouseClick(text().btnCancelTextEditing, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), canvas());
    const double size = window->numberBoxes().nbFontSize->Value();
    QTest::keyClicks(QApplication::focusWidget(), "7");
    EXPECT_EQ(window->numberBoxes().nbFontSize->Value(), size);
  }
}

TEST_F(InputWindow, AClickThatSelectsATextShowsTheTextTab)
{
  TSK_Path* made = addText({20, 20}, "H");
  ASSERT_NE(made, nullptr);
  press(ToolButton::sbSelect);
  ASSERT_EQ(topTab(), "tabTop_Home");
  const TRectF box = made->getBoundary(false);
  click({(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2});
  ASSERT_TRUE(made->FSelected);
  EXPECT_EQ(topTab(), "tabTop_Text");
  EXPECT_EQ(text().edText->text(), "H");
}

TEST_F(InputWindow, QTwiceLeavesTheMandalaModeWithEveryToolEnabled)
{
  QCheckBox* modeSwitch = window->mandala().swMandalaMode;
  key(Qt::Key_Q, "q");
  EXPECT_TRUE(modeSwitch->isChecked());
  EXPECT_FALSE(window->canvas().toolButton(ToolButton::sbText)->isEnabled());
  key(Qt::Key_Q, "q");
  EXPECT_FALSE(modeSwitch->isChecked());
  EXPECT_FALSE(window->state().mandala.FIsMandalaMode);
  for (QToolButton* button : window->findChildren<QToolButton*>()) {
    if (button->objectName().startsWith("sb")) {
      EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    }
  }
  EXPECT_EQ(input().pressedTool(), ToolButton::sbSelect);
}

TEST_F(InputWindow, TheDigitFiveRestylesTheSelectionInOneStep)
{
  TSK_Path* a = addLine({0, 0}, {20, 0}, true);
  TSK_Path* b = addLine({0, 10}, {20, 10}, true);
  window->tools().TakeUndoSnapshot();
  const size_t steps = window->state().undo.FUndoList.size();
  window->canvas().pbox->setFocus();
  type(Qt::Key_5, "5");
  for (const TSK_Path* line : {a, b}) {
    EXPECT_EQ(line->FPalletIndex, 4);
    EXPECT_EQ(line->FDash, TStrokeDash::Dot);
    EXPECT_FALSE(line->FSelected);
  }
  EXPECT_EQ(window->state().undo.FUndoList.size(), steps + 1);
}

TEST_F(InputWindow, HAndTheViewMenuShowAndHideTheTracings)
{
  QCheckBox* shown = window->backdrops().chkOpacity;
  ASSERT_TRUE(shown->isChecked());
  key(Qt::Key_H, "h");
  EXPECT_FALSE(shown->isChecked());
  QAction* action = window->backdrops().actShowHideTracings;
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->objectName(), "actShowHideTracings");
  EXPECT_TRUE(action->text().startsWith("Show/Hide Tracings"));
  bool inViewMenu = false;
  for (QMenu* menu : window->findChildren<QMenu*>())
    inViewMenu = inViewMenu || (menu->actions().contains(action) && menu->actions().size() > 1);
  EXPECT_TRUE(inViewMenu);
  action->trigger();
  EXPECT_TRUE(shown->isChecked());
}

TEST_F(InputWindow, EqualsTicksTheStitchBoxesInTurn)
{
  StitchSimulationController& stitches = window->stitchSimulation();
  key(Qt::Key_Equal, "=");
  EXPECT_FALSE(stitches.chkShowEvenStitches->isChecked());
  EXPECT_TRUE(stitches.chkShowOddStitches->isChecked());
  key(Qt::Key_Equal, "=");
  EXPECT_TRUE(stitches.chkShowEvenStitches->isChecked());
  EXPECT_FALSE(stitches.chkShowOddStitches->isChecked());
  key(Qt::Key_Equal, "=");
  EXPECT_TRUE(stitches.chkShowEvenStitches->isChecked());
  EXPECT_TRUE(stitches.chkShowOddStitches->isChecked());
}

TEST_F(InputWindow, TheCenterLineCommandPressesItsTool)
{
  QAction* action = window->findChild<QAction*>("actCenterLine");
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(action->text().startsWith("Center Line"));
  action->trigger();
  EXPECT_EQ(input().pressedTool(), ToolButton::sbCenterLine);
  EXPECT_EQ(topTab(), "tabTop_CenterLine");
}

TEST_F(InputWindow, ALetterStampFramePutDownTakesItsMarksAlong)
{
  EditContext ctx = window->tools().editContext();
  TSK_Path* whereMade = addLine({-20, 5}, {20, 5}, false);
  TSK_Path* whereDropped = addLine({90, 105}, {110, 105}, false);
  ctx.UpdateIntersectionsOf(whereMade);
  ctx.UpdateIntersectionsOf(whereDropped);
  moveTo({0, 0});
  const std::vector<TSK_Path*> frame = AddPlaceholderFrame(ctx, {0, 0}, {30, 10});
  ASSERT_EQ(frame.size(), 4u);
  const auto crossingsWith = [&](const TSK_Path* other) {
    int n = 0;
    for (const auto& rec : window->state().document.FIntersections)
      for (const TSK_Path* line : frame)
        n += (rec->FPath1 == line && rec->FPath2 == other) || (rec->FPath2 == line && rec->FPath1 == other);
    return n;
  };
  moveTo({100, 100});
  click({100, 100});
  EXPECT_FALSE(window->state().input.FIsShapeDragging);
  EXPECT_NEAR(frame[0]->FStartPt.x, 100.0f, 0.01f);
  EXPECT_EQ(crossingsWith(whereMade), 0) << "no mark is left where the frame was made";
  EXPECT_EQ(crossingsWith(whereDropped), 1) << "the frame's left side crosses the line where it was put down";
  const TRectF bounds = window->state().paint.FSelectedBoundary;
  EXPECT_NEAR(bounds.Left, 100.0f, 0.5f);
  EXPECT_NEAR(bounds.Bottom, 110.0f, 0.5f);
}
