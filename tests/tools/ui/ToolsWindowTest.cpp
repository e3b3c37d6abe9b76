// The drawing tools in the main window, offscreen: the tool letters press their tools and show
// their option tabs, clicks on the canvas draw through the click dispatch, Undo and Redo step
// through the history and enable themselves by it, the option tabs' typed sizes reach the
// tools, a typed line length changes the selected line, every action shortcut is unique, and the
// canvas input alone records the active tool.
#include "canvas/CanvasInput.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/RulerWidget.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/ui/GlobalEdit.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/MainWindowFixture.h"
#include "support/NumberBoxUiSupport.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <set>

using namespace skivora;
using namespace skivora::ui;

namespace {

// The tests reach the program through what the fixture gives them: window, doc(), key() and
// click(). The derived class adds nothing and only names the suite.
class ToolsWindow : public skivora::test::MainWindowFixture {};

} // namespace

TEST_F(ToolsWindow, LettersPressToolsAndShowTheirTabs)
{
  // A row's tab is a pointer to a member of ToolsController, so the table can be built without the
  // window; the loop applies it to window->tools(). The arc row sends a capital V while
  // OptionTabsReachTheTools sends a small one, so both must press the arc tool.
  const struct {
    int code;
    const char* text;
    const char* tool;
    QWidget* ToolsController::*tab;
  } cases[] = {
      {Qt::Key_L, "l", "sbLine", &ToolsController::tabTop_Line},
      {Qt::Key_R, "r", "sbRect", &ToolsController::tabTop_Rect},
      {Qt::Key_E, "e", "sbCircle", &ToolsController::tabTop_Ellipse},
      {Qt::Key_V, "V", "sbArc", &ToolsController::tabTop_Arc},
  };
  // The rows run in one window, so from the second row on the letter has to switch away from the
  // tool pressed before it.
  for (const auto& c : cases) {
    key(c.code, c.text);
    EXPECT_TRUE(window->canvas().toolButton(c.tool)->isChecked()) << c.tool;
    EXPECT_EQ(window->tabConTop->currentWidget(), window->tools().*c.tab) << c.tool;
  }
  // Select stands apart from the table because its tab, tabTop_Home, is a member of the window and
  // not of ToolsController.
  key(Qt::Key_A, "a");
  EXPECT_TRUE(window->canvas().toolButton("sbSelect")->isChecked());
  EXPECT_EQ(window->tabConTop->currentWidget(), window->tabTop_Home);
}

TEST_F(ToolsWindow, DrawUndoRedo)
{
  // Nothing has been drawn yet, so there is no step to take back.
  EXPECT_FALSE(window->tools().actUndo->isEnabled());
  key(Qt::Key_L, "l");
  // Two clicks complete a line: from (2, 2) to (12, 2) it is 12 - 2 = 10 mm long, the length the
  // label shows below.
  click({2, 2});
  click({12, 2});
  ASSERT_EQ(doc().count(), 1);
  EXPECT_EQ(doc().at(0)->FShapeType, TShapeKind::Line);
  EXPECT_TRUE(window->tools().actUndo->isEnabled());
  EXPECT_FALSE(window->tools().actRedo->isEnabled());
  // The text is compared whole, with its two decimals and the trailing semicolon and blank.
  EXPECT_EQ(window->canvas().lblLength->text(), "Length=10.00 mm; ");

  key(Qt::Key_B, "b");
  // The Bezier tool takes four clicks for one shape, so the count rises by one and not by four.
  for (TPointF p : {TPointF{20, 20}, TPointF{20, 30}, TPointF{30, 30}, TPointF{30, 20}}) click(p);
  ASSERT_EQ(doc().count(), 2);
  EXPECT_EQ(doc().at(1)->FShapeType, TShapeKind::Bezier);

  // One shape is one history step: two Undos take the count from 2 to 1 to 0, and the single Redo
  // further down brings back just the first shape.
  window->tools().actUndo->trigger();
  EXPECT_EQ(doc().count(), 1);
  EXPECT_TRUE(window->tools().actRedo->isEnabled());
  window->tools().actUndo->trigger();
  EXPECT_EQ(doc().count(), 0);
  EXPECT_FALSE(window->tools().actUndo->isEnabled());
  window->tools().actRedo->trigger();
  EXPECT_EQ(doc().count(), 1);
}

TEST_F(ToolsWindow, OptionTabsReachTheTools)
{
  key(Qt::Key_E, "e");
  // findChild looks the box up by its object name and returns null when no child bears it, so
  // renaming the check box breaks this line at run time and not at compile time.
  window->findChild<QCheckBox*>("chkEllipseXlen")->setChecked(true);
  window->numberBoxes().nbEllipseXlen1->setValue(20);
  // The clicks lie 50 mm apart in x. A width of 20 can therefore only come from the number box,
  // not from the mouse.
  click({40, 30});
  click({90, 50});
  ASSERT_EQ(doc().count(), 1);
  EXPECT_EQ(doc().at(0)->FShapeType, TShapeKind::Ellipse);
  EXPECT_FLOAT_EQ(doc().at(0)->FWidth, 20.0f);

  key(Qt::Key_V, "v");
  window->tools().rbArc_HalfMoonRatio->setChecked(true);
  // The first two clicks are 10 mm apart and the third lies 5 mm off the middle between them;
  // FWidth is expected to be 5.
  click({10, 10});
  click({20, 10});
  click({15, 15});
  ASSERT_EQ(doc().count(), 2);
  EXPECT_EQ(doc().at(1)->FShapeType, TShapeKind::Arc);
  EXPECT_NEAR(doc().at(1)->FWidth, 5.0f, 1e-3f);
}

TEST_F(ToolsWindow, TypedLineLengthChangesTheSelectedLine)
{
  key(Qt::Key_L, "l");
  // The line spans 3 by 4 mm, so it is 5 mm long. Length 10 doubles both parts while the start
  // stays: the end goes to (2 + 6, 2 + 8) = (8, 10).
  click({2, 2});
  click({5, 6});
  ASSERT_EQ(doc().count(), 1);
  // A freshly drawn line stays selected, and the typed length works on the selection; without it
  // the checks below would say nothing about the length.
  ASSERT_TRUE(doc().at(0)->FSelected);
  window->tools().ApplyLineLength(10);
  EXPECT_NEAR(doc().at(0)->FEndPt.x, 8.0f, 1e-4f);
  EXPECT_NEAR(doc().at(0)->FEndPt.y, 10.0f, 1e-4f);
}

TEST_F(ToolsWindow, EscapeClearsThePendingClicks)
{
  key(Qt::Key_L, "l");
  click({2, 2});
  // One click is not enough for a line, so the point waits in Clicked_Points.
  EXPECT_EQ(window->state().input.Clicked_Points.size(), 1u);
  // The first Esc drops the waiting point but keeps the line tool; with nothing left waiting, the
  // second one goes back to Select.
  key(Qt::Key_Escape, QString(QChar(27)));
  EXPECT_TRUE(window->state().input.Clicked_Points.empty());
  EXPECT_TRUE(window->canvas().toolButton("sbLine")->isChecked());
  key(Qt::Key_Escape, QString(QChar(27)));
  EXPECT_TRUE(window->canvas().toolButton("sbSelect")->isChecked()) << "a second Esc leaves the tool";
}

TEST_F(ToolsWindow, ActionShortcutsAreUnique)
{
  EXPECT_EQ(window->tools().actUndo->shortcut(), QKeySequence("Ctrl+Z"));
  EXPECT_EQ(window->tools().actRedo->shortcut(), QKeySequence("Ctrl+Shift+Z"));
  EXPECT_EQ(window->tools().actConvertToPath->shortcut(), QKeySequence("F9"));
  std::set<QString> seen;
  // findChildren searches the whole tree below the window, so actions owned by nested objects are
  // compared too.
  for (QAction* action : window->findChildren<QAction*>()) {
    // Actions without a shortcut would all give the same empty text and be reported as duplicates.
    if (action->shortcut().isEmpty()) continue;
    // insert returns false in second when the text is already in the set; the message then names
    // the later of the two actions.
    EXPECT_TRUE(seen.insert(action->shortcut().toString()).second) << action->objectName().toStdString();
  }
}

TEST_F(ToolsWindow, ConvertToPathMakesATemplate)
{
  key(Qt::Key_L, "l");
  // The line tool stays pressed after a line is done, so four clicks make two lines. The second
  // starts at (12, 2.5), half a millimetre from the end of the first: the conversion has to join
  // them across that gap.
  click({2, 2});
  click({12, 2});
  click({12, 2.5f});
  click({12, 12});
  for (TSK_Path* s : doc()) s->SetSelected(true);
  window->tools().actConvertToPath->trigger();
  ASSERT_EQ(doc().count(), 1);
  EXPECT_EQ(doc().at(0)->FShapeType, TShapeKind::Other);
  // The conversion is a single step: one Undo removes the path and brings both lines back.
  window->tools().actUndo->trigger();
  EXPECT_EQ(doc().count(), 2);
}

TEST_F(ToolsWindow, HolesLinkedByHandKeepTheirOrder)
{
  // The document takes over the holes. The raw pointers are taken before the move and hold as long
  // as the document keeps the shapes.
  std::vector<TSK_Path*> holes;
  for (int i = 0; i < 4; ++i) {
    // The holes stand at x = 5, 10, 15 and 20 with the ids 1001 to 1004, so the click at (15, 5)
    // below hits holes[2], id 1003.
    auto hole = skivora::test::makeHole({5.0f + 5.0f * float(i), 5}, 1001 + i);
    holes.push_back(hole.get());
    doc().add(std::move(hole), 0);
  }
  holes[0]->SetSelected(true);
  // The selection was set in code and not by a click, so the actions are refreshed by hand before
  // their state is read.
  window->tools().UpdateSelectionActions();
  ASSERT_TRUE(window->tools().actSelectNextStitchingHole->isEnabled()) << "exactly one hole is selected";
  window->tools().actSelectNextStitchingHole->trigger();
  EXPECT_TRUE(window->state().stitch.FSelectNextStitchingHoleMode);
  EXPECT_TRUE(window->state().settings.FOptions.ShowStitchPattern);

  // The hand-made link skips a hole; the order repair before the click's snapshot would undo it.
  click({15, 5});
  // The link is written on both ends: 1001 points forward to 1003 and 1003 back to 1001, with 1002
  // left out.
  EXPECT_EQ(holes[0]->FNextStitchID, 1003);
  EXPECT_EQ(holes[2]->FPrevStitchID, 1001);
  EXPECT_EQ(window->state().stitch.FLastStitch, holes[2]);
  key(Qt::Key_Escape, "");
  EXPECT_FALSE(window->state().stitch.FSelectNextStitchingHoleMode);
}

TEST_F(ToolsWindow, TheCanvasInputAloneRecordsTheActiveTool)
{
  key(Qt::Key_L, "l");
  click({2, 2});
  click({12, 2});
  ASSERT_EQ(doc().count(), 1);
  // A button shown pressed by other code does not change the tool: Undo still undoes, as it does
  // with every tool but the backdrop tool.
  window->canvas().toolButton(ToolButton::sbBackdrop)->setChecked(true);
  // The button's checked state and the recorded tool are separate; this reads the recorded one.
  EXPECT_EQ(window->tools().canvasInput().pressedTool(), ToolButton::sbLine);
  window->tools().actUndo->trigger();
  EXPECT_EQ(doc().count(), 0);
  // pressTool does change the recorded tool. The Undo before left a step to redo, so a count still
  // at 0 shows that Redo did not go to the history.
  window->tools().canvasInput().pressTool(ToolButton::sbBackdrop);
  window->tools().actRedo->trigger();
  EXPECT_EQ(doc().count(), 0) << "the backdrop tool takes Redo for the trace picture";
}

namespace {

// Types text into a number box of the window as the user does: a click on the box (which opens
// the shared overlay editor over a length box), the text, then Tab to the next field.
void typeIntoBox(TfrmSkiv& window, TNumberBox& box, const QString& text)
{
  // Keyboard focus needs an active window, so the window is made active by hand before the click.
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  ui::test::click(&box);
  ui::test::settle();
  TGlobalEdit& overlay = window.globalEdit();
  QWidget* typedInto = &box;
  // The overlay is shared between boxes, so it is used only when it stands over this very box;
  // otherwise the keys go to the box itself.
  if (overlay.NumberBox() == &box && overlay.Edit()) {
    typedInto = overlay.Edit();
    // With the old text selected, typing replaces it instead of adding to it.
    overlay.Edit()->selectAll();
  } else {
    box.setFocus(Qt::OtherFocusReason);
    box.selectAll();
  }
  ui::test::type(typedInto, text);
  // Tab leaves the field, which is when the typed value is taken and cut.
  ui::test::pressKey(typedInto, Qt::Key_Tab);
  ui::test::settle();
}

} // namespace

// Regression: 1200 typed in the rectangle's width box became 1000.00 without a word, and the
// rectangle came out 1000 mm wide. The box keeps its limit, and the status line tells that the
// typed value was cut, in every size box of the drawing tools that cuts; a value within the
// limits is taken as typed and tells nothing.
TEST_F(ToolsWindow, ATypedSizePastTheBoxLimitIsTold)
{
  MainNumberBoxes& b = window->numberBoxes();
  // The arithmetic row types 6000*2 and expects 12000 in the message: the result is told, not the
  // typed expression. The last row stays within its limits and has an empty told.
  const struct {
    const char* what;
    TNumberBox* box;
    const char* typed;
    const char* held;
    const char* told; // empty: nothing is told
  } cases[] = {
      {"rectangle width", b.nbRectWidth1, "1200", "1000.00",
       "The typed value 1200 is outside the range of the box (0.00 to 1000.00): 1000.00 is used."},
      {"rectangle height", b.nbRectHeight1, "1000.5", "1000.00",
       "The typed value 1000.5 is outside the range of the box (0.00 to 1000.00): 1000.00 is used."},
      {"ellipse diameter", b.nbEllipseXlen1, "2000", "1000.00",
       "The typed value 2000 is outside the range of the box (0.00 to 1000.00): 1000.00 is used."},
      {"ellipse height", b.nbEllipseYlen1, "1500", "1000.00",
       "The typed value 1500 is outside the range of the box (0.00 to 1000.00): 1000.00 is used."},
      {"line length", b.nbLineLength1, "100001", "100000.00",
       "The typed value 100001 is outside the range of the box (0.00 to 100000.00): 100000.00 is used."},
      {"arc radius", b.nbRforArc1, "12000", "10000.00",
       "The typed value 12000 is outside the range of the box (0.00 to 10000.00): 10000.00 is used."},
      {"half-moon ratio", b.nbArc_HalfMoonRatio, "200000", "100000.00",
       "The typed value 200000 is outside the range of the box (0.00 to 100000.00): 100000.00 is used."},
      {"below the least", b.nbRectHeight1, "-5", "0.00",
       "The typed value -5 is outside the range of the box (0.00 to 1000.00): 0.00 is used."},
      {"an arithmetic value past the limit", b.nbRforArc1, "6000*2", "10000.00",
       "The typed value 12000 is outside the range of the box (0.00 to 10000.00): 10000.00 is used."},
      {"within the limits", b.nbEllipseXlen1, "999", "999.00", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.box, nullptr);
    // The dash marks an untouched status line. It wipes the message of the row before, and it must
    // still be there after a value that is not cut.
    window->canvas().showStatusText("-");
    typeIntoBox(*window, *c.box, c.typed);
    EXPECT_EQ(c.box->text().toStdString(), c.held);
    // *c.told is the first character of the text, zero for an empty one, so a row without a
    // message expects the dash.
    EXPECT_EQ(window->canvas().lblStatus->text().toStdString(), *c.told ? c.told : "-");
  }

  // The whole way: the width told as cut is the width drawn.
  key(Qt::Key_R, "r");
  window->findChild<QCheckBox*>("chkRectWidth")->setChecked(true);
  window->findChild<QCheckBox*>("chkRectHeight")->setChecked(false);
  window->canvas().showStatusText("-");
  typeIntoBox(*window, *b.nbRectWidth1, "1200");
  EXPECT_EQ(window->canvas().lblStatus->text().toStdString(),
            "The typed value 1200 is outside the range of the box (0.00 to 1000.00): 1000.00 is used.");
  // The clicks are 10 mm apart in x, so a width of 1000 can only come from the box. The rectangle
  // arrives as four shapes, the first of them running along the width.
  click({10, 10});
  click({20, 30});
  ASSERT_EQ(doc().count(), 4);
  EXPECT_FLOAT_EQ(doc().at(0)->FEndPt.x - doc().at(0)->FStartPt.x, 1000.0f);
}

// Every number box of the main window that cuts a typed value tells it, each with its own limits.
TEST_F(ToolsWindow, EveryBoxOfTheWindowTellsAValueCutToItsLimit)
{
  MainNumberBoxes& b = window->numberBoxes();
  int told = 0;
  for (TNumberBox* box : {b.nbArc_HalfMoonRatio,
                          b.nbBackdropAngle,
                          b.nbBackdropDpi,
                          b.nbBackdropX1,
                          b.nbBackdropY1,
                          b.nbCenterLineLength1,
                          b.nbCornerAngle,
                          b.nbDMS_FontSize,
                          b.nbDMS_Precision,
                          b.nbDim_Gap1,
                          b.nbEllipseXlen1,
                          b.nbEllipseYlen1,
                          b.nbFixedPitchLen1,
                          b.nbFontSize,
                          b.nbLineAngle,
                          b.nbLineLength1,
                          b.nbMandala_NumSections,
                          b.nbMandala_Rotation,
                          b.nbMandala_circle_factor,
                          b.nbMarkLen1,
                          b.nbMarkingDistance1,
                          b.nbNotchAngle,
                          b.nbNotchDepth1,
                          b.nbNumDividingCenter,
                          b.nbNumOfStitchingHoles,
                          b.nbOffsetDist1,
                          b.nbR,
                          b.nbRectHeight1,
                          b.nbRectWidth1,
                          b.nbRforArc1,
                          b.nbTextRadius1,
                          b.nbTextRotation,
                          b.nbTextTracking}) {
    // A missing box is skipped here without a crash, but the count of 33 at the end, the length of
    // this list, then fails.
    if (!box) continue;
    SCOPED_TRACE(box->objectName().toStdString());
    // The added 10 keeps the value above the limit even for a Max of 0, where doubling alone would
    // not; a Max of 1000 gives 2010.
    const double typed = box->Max() * 2 + 10;
    const std::string typedText = formatShortNumber(typed);
    window->canvas().showStatusText("-");
    box->setFocus(Qt::OtherFocusReason);
    box->setText(QString::fromStdString(typedText));
    // The value is handed over directly, without the overlay editor and the key events that
    // typeIntoBox goes through.
    box->setTypedValue(typed);
    EXPECT_EQ(box->Value(), box->Max());
    // The limits are told with the decimals of the box itself, so the expected text is built from
    // its own Min, Max and DecimalDigits.
    const std::string limit = formatFixed(box->Max(), box->DecimalDigits());
    EXPECT_EQ(window->canvas().lblStatus->text().toStdString(),
              "The typed value " + typedText + " is outside the range of the box (" +
                  formatFixed(box->Min(), box->DecimalDigits()) + " to " + limit + "): " + limit + " is used.");
    ++told;
  }
  EXPECT_EQ(told, 33);
}
