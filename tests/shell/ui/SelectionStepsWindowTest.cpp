// Small steps of the main window around the selection, offscreen:
// - Ctrl+Shift+] and Ctrl+Shift+[ scale the selection by 1.05 and 0.95 as a Linux keyboard
//   sends them (the brace keys with Shift), Ctrl+] and Ctrl+[ by 1.01 and 0.99, and the status
//   line shows the new length after each step;
// - Select All shows the angle between the two lines it selects;
// - "View All" brings the commands that depend on the selection up to date;
// - the pin box's hint follows its caption when the pointer enters it;
// - the top ruler's blue band follows the selection whatever changed it: Select All, a typed
//   text's Enter, not only the mouse;
// - Select All and a nudge (Ctrl and an arrow key) show the busy pointer while they work.
#include "canvas/ToolButtons.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/RulerWidget.h"
#include "document/LayerState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/ShapeListListener.h"
#include "shell/ui/EditController.h"
#include "shell/ui/TextToolController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/MainWindowFixture.h"
#include "support/RulerBand.h"
#include "support/ShapeFactory.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <utility>

using namespace skivora;
using namespace skivora::ui;

namespace {

class SelectionStepsWindow : public test::MainWindowFixture {
protected:
  SelectionStepsWindow() : MainWindowFixture("selection-steps-window") {}

  TSK_Path* addLine(TPointF a, TPointF b, bool selected)
  {
    auto line = test::makeLine(a, b, doc().getNextID());
    line->SetSelected(selected);
    TSK_Path* s = line.get();
    doc().add(std::move(line), window->state().layers.FActiveLayer);
    window->tools().editContext().UpdateIntersectionsOf(s);
    window->tools().TakeUndoSnapshot();
    return s;
  }
  std::optional<std::pair<int, int>> rulerBand() { return test::rulerBand(*window->canvas().pbRulerX); }
  // The band lies from a's pixel to b's on the ruler, within a pixel or two.
  void expectBandOver(float fromMm, float toMm, const char* what)
  {
    ASSERT_LT(px({toMm, 0}).x(), window->canvas().pbRulerX->width()) << "on the ruler";
    const auto band = rulerBand();
    ASSERT_TRUE(band) << what;
    EXPECT_NEAR(band->first, px({fromMm, 0}).x(), 2.0) << what;
    EXPECT_NEAR(band->second, px({toMm, 0}).x(), 2.0) << what;
  }
  static float length(const TSK_Path& line)
  {
    return std::hypot(line.FEndPt.x - line.FStartPt.x, line.FEndPt.y - line.FStartPt.y);
  }
};

} // namespace

TEST_F(SelectionStepsWindow, CtrlBracketKeysScaleTheSelectionAlsoWithShiftOnALinuxKeyboard)
{
  // The keys and texts a Linux keyboard gives: with Shift the bracket keys are the braces, and
  // with Ctrl they type control characters.
  const struct {
    int key;
    const char* text;
    Qt::KeyboardModifiers modifiers;
    float factor;
  } cases[] = {
      {Qt::Key_BraceRight, "\x1d", Qt::ControlModifier | Qt::ShiftModifier, 1.05f},
      {Qt::Key_BraceLeft, "\x1b", Qt::ControlModifier | Qt::ShiftModifier, 0.95f},
      {Qt::Key_BracketRight, "\x1d", Qt::ControlModifier, 1.01f},
      {Qt::Key_BracketLeft, "\x1b", Qt::ControlModifier, 0.99f},
  };
  TSK_Path* line = addLine({0, 0}, {100, 0}, true);
  window->canvas().pbox->setFocus();
  for (const auto& c : cases) {
    const float before = length(*line);
    key(c.key, QString::fromLatin1(c.text), c.modifiers);
    ASSERT_EQ(doc().count(), 1);
    EXPECT_NEAR(length(*line), before * c.factor, 1e-3f) << c.factor;
    EXPECT_NEAR(line->FStartPt.y, 0.0f, 1e-4f) << "scaled, not turned";
    // The status line shows the new length.
    EXPECT_EQ(window->canvas().lblLength->text(), "Length=" + QString::number(length(*line), 'f', 2) + " mm; ");
  }
}

TEST_F(SelectionStepsWindow, SelectAllShowsTheAngleBetweenTwoLines)
{
  addLine({0, 0}, {10, 0}, false);
  addLine({0, 0}, {0, 10}, false);
  window->canvas().pbox->setFocus();
  window->edit().action("actSelectAll")->trigger();
  EXPECT_TRUE(doc()[0]->FSelected && doc()[1]->FSelected);
  EXPECT_TRUE(window->canvas().lblID->text().startsWith("Angle=90.00 degree, "))
      << window->canvas().lblID->text().toStdString();
}

TEST_F(SelectionStepsWindow, ViewAllBringsTheSelectionsCommandsUpToDate)
{
  TSK_Path* line = addLine({0, 0}, {10, 0}, false);
  window->tools().UpdateSelectionActions();
  QAction* flip = window->edit().action("actFlipHorizontally");
  ASSERT_NE(flip, nullptr);
  EXPECT_FALSE(flip->isEnabled());
  line->SetSelected(true); // the window has not heard of it yet
  window->canvas().actResetView->trigger();
  EXPECT_TRUE(flip->isEnabled());
}

TEST_F(SelectionStepsWindow, ThePinBoxsHintFollowsItsCaptionWhenThePointerEnters)
{
  auto* pin = window->findChild<QCheckBox*>("chkPinSideBar");
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->text(), "Pin SideBar");
  pin->setToolTip("Pin Sidebar"); // a hint from before the caption changed
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(pin, &enter);
  EXPECT_EQ(pin->toolTip(), pin->text());
}

// Regression: the rulers' band and origin followed a mouse selection only; after Select All they
// kept the band of the shape clicked before.
TEST_F(SelectionStepsWindow, TheRulersBandFollowsSelectAll)
{
  addLine({10, 10}, {30, 10}, false);
  addLine({40, 20}, {55, 20}, false);
  click({20, 10});
  ASSERT_TRUE(doc()[0]->FSelected);
  expectBandOver(10, 30, "the clicked line");
  window->canvas().pbox->setFocus();
  window->edit().action("actSelectAll")->trigger();
  ASSERT_TRUE(doc()[1]->FSelected);
  expectBandOver(10, 55, "both lines");
}

// Regression: a text committed with Enter is selected, but the band stayed on the shape selected
// before.
TEST_F(SelectionStepsWindow, TheRulersBandFollowsATextCommittedWithEnter)
{
  addLine({10, 10}, {30, 10}, false);
  click({20, 10});
  expectBandOver(10, 30, "the clicked line");
  window->canvas().toolButton(ToolButton::sbText)->click();
  click({40, 40});
  TextToolController& text = window->textTool();
  text.edText->setText("belt");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(text.edText, &enter);
  ASSERT_EQ(doc().count(), 2);
  TSK_Path* typed = doc()[1];
  ASSERT_TRUE(typed->FSelected);
  const auto band = rulerBand();
  ASSERT_TRUE(band);
  EXPECT_GT(band->first, px({35, 0}).x()) << "the band left the line for the text";
}

namespace {

// The pointer the window shows while the shapes of the document change: every change of a
// shape's selection or outline notes it.
class CursorWitness final : public ShapeListListener {
public:
  std::set<int> seen;

private:
  void shapesLeaving(const ShapeRemoval&) override {}
  void shapeChanged(TSK_Path&) override { note(); }
  void shapeFieldsChanged(TSK_Path&) override { note(); }
  void note()
  {
    const QCursor* cursor = QApplication::overrideCursor();
    seen.insert(cursor ? int(cursor->shape()) : -1);
  }
};

} // namespace

// Select All and a nudge of a large drawing take a moment: the busy pointer shows while they
// work, and the normal one comes back after.
TEST_F(SelectionStepsWindow, SelectAllAndANudgeShowTheBusyPointerWhileTheyWork)
{
  for (int i = 0; i < 3; ++i) addLine({0, float(i) * 10}, {40, float(i) * 10 + 5}, false);
  window->canvas().pbox->setFocus();
  CursorWitness witness;
  witness.listenTo(doc());
  window->edit().action("actSelectAll")->trigger();
  ASSERT_TRUE(doc()[2]->FSelected);
  EXPECT_EQ(witness.seen, std::set<int>{int(Qt::WaitCursor)});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  witness.seen.clear();
  const TPointF before = doc()[0]->FStartPt;
  key(Qt::Key_Right, QString(), Qt::ControlModifier);
  ASSERT_NE(doc()[0]->FStartPt, before) << "Ctrl and the arrow key nudged the selection";
  EXPECT_EQ(witness.seen, std::set<int>{int(Qt::WaitCursor)});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
