// The simulated thread in the main window, offscreen: F6 shows the thread (drawn in the thread's
// colour on the canvas picture), the picker preselects the holes' thread and its choice reaches
// the holes (OK one undo step, Cancel none and every hole as before), the picker's texts and
// states (MS101 solid with a disabled cycle box, MS037 "1420" disabled, the start phases, M80
// relisting MSZ801), the thread list's [Link] row opening the shop menu with only known pages and
// a row without a known shop page being no link, "Go To Product Page" enabled only for such a page,
// the hide-drawing-lines box following the leather simulator, the "Show Stitches", "Even" and
// "Odd" boxes storing "Show Stitches" and repairing the holes' order while it is ticked, and the
// picker's ways in: the Tools menu and the teal "Change Thread" button in the canvas's
// bottom-right corner, shown with the stitch view, its caption fitted from 17 points down to 11;
// the manual link mode ticking "Show Stitches".
#include "canvas/CanvasInput.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/RulerWidget.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "shell/MakerAddresses.h"
#include "shell/ui/StitchSimulationController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"
#include "tools/StitchOrder.h"
#include "tools/ui/TThreadPickerForm.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

class PickerPrompts : public test::AgreeingPrompts {
public:
  std::function<bool(TThreadPickerForm&)> answer;
  int shown = 0;
  bool showDialog(QDialog& dialog) override
  {
    ++shown;
    auto* picker = qobject_cast<TThreadPickerForm*>(&dialog);
    return picker && answer && answer(*picker);
  }
};

class StitchWindow : public test::MainWindowFixture {
protected:
  PickerPrompts* prompts = nullptr;
  std::vector<TSK_Path*> holes;

  StitchWindow()
      : MainWindowFixture("stitch-window", [this] {
          auto owned = std::make_unique<PickerPrompts>();
          prompts = owned.get();
          return owned;
        })
  {
  }

  StitchSimulationController& part() { return window->stitchSimulation(); }
  EditorState& state() { return window->state(); }

  // A row of linked holes along y = 20 mm, 4 mm apart.
  void addHoles(int count)
  {
    for (int i = 0; i < count; ++i) {
      auto s = std::make_unique<TSK_Path>(36, 0xFF000000, 1.0f, TStrokeDash::Solid, doc().getNextID());
      s->drawDotPath({20.0f + 4.0f * float(i), 20.0f}, 0.6f);
      s->FShapeType = TShapeKind::StitchHole;
      s->FStitchIn = {19.6f + 4.0f * float(i), 20.0f};
      s->FStitchOut = {20.4f + 4.0f * float(i), 20.0f};
      if (!holes.empty()) {
        holes.back()->FNextStitchID = s->ID();
        s->FPrevStitchID = holes.back()->ID();
      }
      holes.push_back(s.get());
      doc().add(std::move(s), 0);
    }
    window->tools().TakeUndoSnapshot();
  }
  QImage render() { return window->canvas().pbox->renderToImage(600, 400); }
  QAbstractButton& threadButton() { return *part().FBtnChangeThread; }
  // Where the button belongs: 12 pixels inside the canvas's bottom-right corner.
  QPoint buttonPlace()
  {
    const QRect canvas = window->canvas().pbox->geometry();
    return canvas.bottomRight() + QPoint(1, 1) - QPoint(threadButton().width() + 12, threadButton().height() + 12);
  }
  void pressButton(QWidget& button)
  {
    const QPointF at(button.width() / 2.0, button.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&button, &release);
  }
  // The canvas with the leather simulation on, drawn once so that the thread list has its rows.
  CanvasWidget& showSimulation()
  {
    window->canvas().toolButton(ToolButton::sbLeatherSimulator)->click();
    QApplication::processEvents();
    CanvasWidget& canvas = *window->canvas().pbox;
    canvas.renderToImage(canvas.width(), canvas.height());
    return canvas;
  }
  // The thread list's one row sits 10 px above the canvas's bottom, 6 px inside the panel.
  static QPointF threadListRow(const CanvasWidget& canvas)
  {
    return {30.0, canvas.height() - 10.0 - 18.0 - 12.0 + 6.0 + 9.0};
  }
  static void movePointer(QWidget& widget, QPointF at)
  {
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
  }
  static void pressLeft(QWidget& widget, QPointF at)
  {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
  }
  bool hasColour(const QImage& image, QRgb colour)
  {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    return false;
  }
};

TEST_F(StitchWindow, F6ShowsTheThreadInItsColour)
{
  addHoles(4);
  state().view.FScale = {10.0f, 10.0f};
  state().view.FOffset = {0.0f, 0.0f};
  EXPECT_EQ(part().actShowHideStitchingSimulator->shortcut().toString(), QString("F6"));
  EXPECT_FALSE(hasColour(render(), 0xE0D4B4));
  part().actShowHideStitchingSimulator->trigger();
  EXPECT_TRUE(state().settings.FOptions.ShowStitchPattern);
  EXPECT_TRUE(part().chkShowStitchPattern->isChecked());
  EXPECT_TRUE(hasColour(render(), 0xE0D4B4)); // the natural linen
  // The same key again at once does nothing. The render above may outlast the key's repeat guard
  // on a loaded machine: the first press is taken as just now.
  state().input.FStopwatchDict["F6"] = state().input.elapsedMilliseconds();
  part().actShowHideStitchingSimulator->trigger();
  EXPECT_TRUE(state().settings.FOptions.ShowStitchPattern);
}

// "Show Stitches", "Even" and "Odd" share one handler: whichever is changed, the setting takes the
// state of "Show Stitches" again (also where it had drifted from the box), and while that box is
// ticked the broken order of the holes is repaired at once.
TEST_F(StitchWindow, TheStitchBoxesStoreShowStitchesAndRepairTheOrderWhileItIsTicked)
{
  addHoles(4);
  StitchSimulationController& p = part();
  const struct {
    const char* name;
    QCheckBox* changed;
    bool showTicked;
  } cases[] = {
      {"Show Stitches ticked", p.chkShowStitchPattern, true},
      {"Even changed with Show Stitches ticked", p.chkShowEvenStitches, true},
      {"Odd changed with Show Stitches unticked", p.chkShowOddStitches, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (TSK_Path* h : holes) h->FPrevStitchID = h->FNextStitchID = -1;
    ASSERT_TRUE(IsStitchOrderBroken(doc()));
    {
      // "Show Stitches" itself is ticked from unticked; the others find it as the case says.
      const QSignalBlocker quiet(p.chkShowStitchPattern);
      p.chkShowStitchPattern->setChecked(c.changed == p.chkShowStitchPattern ? !c.showTicked : c.showTicked);
    }
    // A setting that differs from the box.
    state().settings.FOptions.ShowStitchPattern = !c.showTicked;
    c.changed->setChecked(!c.changed->isChecked());
    EXPECT_EQ(state().settings.FOptions.ShowStitchPattern, c.showTicked);
    EXPECT_EQ(state().settings.FSettingsControls.chkShowStitchPattern, c.showTicked);
    EXPECT_EQ(IsStitchOrderBroken(doc()), !c.showTicked);
  }
}

// "Specify the next stitching hole" shows the stitches as a tick of "Show Stitches" does: the box
// ticked while the overlay shows, the thread-change button in its corner, the holes' order left
// for the user to link; the box stays ticked after Esc, and one click hides the stitches again.
TEST_F(StitchWindow, ManualLinkModeTicksShowStitchesAndOneClickHidesThemAgain)
{
  addHoles(4);
  for (TSK_Path* h : holes) h->FPrevStitchID = h->FNextStitchID = -1;
  ASSERT_TRUE(IsStitchOrderBroken(doc()));
  holes[0]->SetSelected(true);
  window->tools().UpdateSelectionActions(); // one hole selected: the command is offered
  ASSERT_TRUE(window->tools().actSelectNextStitchingHole->isEnabled());
  ASSERT_FALSE(part().chkShowStitchPattern->isChecked());
  ASSERT_FALSE(threadButton().isVisible());

  window->tools().actSelectNextStitchingHole->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(state().stitch.FSelectNextStitchingHoleMode);
  EXPECT_TRUE(state().settings.FOptions.ShowStitchPattern);
  EXPECT_TRUE(part().chkShowStitchPattern->isChecked()) << "the box and the canvas agree";
  EXPECT_TRUE(threadButton().isVisible());
  EXPECT_EQ(threadButton().pos(), buttonPlace());
  EXPECT_TRUE(IsStitchOrderBroken(doc())) << "the links are the user's to make";
  EXPECT_EQ(state().stitch.FLastStitch, holes[0]);

  key(Qt::Key_Escape, QString(QChar(27)));
  EXPECT_FALSE(state().stitch.FSelectNextStitchingHoleMode);
  EXPECT_TRUE(part().chkShowStitchPattern->isChecked());
  EXPECT_TRUE(state().settings.FOptions.ShowStitchPattern);

  part().chkShowStitchPattern->click();
  QApplication::processEvents();
  EXPECT_FALSE(state().settings.FOptions.ShowStitchPattern);
  EXPECT_FALSE(threadButton().isVisible());
}

TEST_F(StitchWindow, PickerPreselectsAndOkGivesTheHolesTheThread)
{
  addHoles(10);
  holes[2]->SetSelected(true);
  holes[3]->SetSelected(true);
  const size_t before = state().undo.FUndoList.size();
  prompts->answer = [this](TThreadPickerForm& p) {
    EXPECT_TRUE(state().stitch.FThreadDialogOpen);
    EXPECT_EQ(p.SelectedCode(), "MEISI_SF:MS101");
    EXPECT_EQ(p.FSizeCmb->currentText(), "M40 (0.45 mm)");
    EXPECT_EQ(p.FStartCmb->currentText(), "5 : 5");
    EXPECT_EQ(p.FCycleEd->text(), "0");
    EXPECT_FALSE(p.FCycleEd->isEnabled());
    EXPECT_EQ(p.FLeatherEd->text(), "2.0");
    EXPECT_FALSE(p.FLeatherEd->isEnabled());
    EXPECT_FALSE(p.FStartCmb->isEnabled());
    EXPECT_EQ(p.SelectedCycleMm(), 1260.0f);
    EXPECT_EQ(p.FInfoLbl->text(), "A solid colour thread.");
    // MS037: its own cycle, shown and fixed.
    p.FColorList->setCurrentRow(36);
    EXPECT_EQ(p.FCycleEd->text(), "1420");
    EXPECT_FALSE(p.FCycleEd->isEnabled());
    EXPECT_EQ(p.SelectedCycleMm(), 1260.0f);
    p.FStartCmb->setCurrentIndex(5);
    EXPECT_EQ(p.SelectedStartPhase(), 0.0f);
    p.FStartCmb->setCurrentIndex(0);
    EXPECT_EQ(p.SelectedStartPhase(), 0.5f);
    // A sequence without its own cycle: the box takes the initial length and can be changed.
    p.FSeriesCmb->setCurrentIndex(1);
    p.FColorList->setCurrentRow(36);
    EXPECT_TRUE(p.FCycleEd->isEnabled());
    EXPECT_EQ(p.FCycleEd->text(), "1260");
    // NANMEI: M80 relists the codes with its prefix, the colour kept.
    p.FSeriesCmb->setCurrentIndex(5);
    p.FColorList->setCurrentRow(6);
    p.FSizeCmb->setCurrentIndex(1);
    EXPECT_EQ(p.FColorList->currentRow(), 6);
    auto* first = p.FColorList->itemWidget(p.FColorList->item(0))->findChild<QLabel*>("caption");
    EXPECT_TRUE(first->text().startsWith("MSZ801   "));
    // Vinimo White in #5.
    p.FSeriesCmb->setCurrentIndex(8);
    p.FColorList->setCurrentRow(0);
    p.FSizeCmb->setCurrentIndex(4);
    EXPECT_EQ(holes[2]->FThreadCode, "VINIMO:White"); // the preview is on the holes already
    return true;
  };
  part().actChangeThreadColor->trigger();
  EXPECT_EQ(prompts->shown, 1);
  EXPECT_FALSE(state().stitch.FThreadDialogOpen);
  for (size_t i = 0; i < holes.size(); ++i)
    EXPECT_EQ(holes[i]->FThreadCode, (i == 2 || i == 3) ? "VINIMO:White" : "") << i;
  EXPECT_EQ(holes[2]->FThreadDiameter, 0.45f);
  EXPECT_EQ(state().settings.FOptions.LastThreadCode, "VINIMO:White");
  EXPECT_EQ(state().undo.FUndoList.size(), before + 1);
  // The leather simulator came on with the command, and the simulation with it.
  EXPECT_TRUE(window->tools().canvasInput().isPressed(ToolButton::sbLeatherSimulator));
  EXPECT_TRUE(state().settings.FOptions.ShowStitchPattern);
}

TEST_F(StitchWindow, CancelLeavesEveryHoleAsItWas)
{
  addHoles(3);
  holes[1]->FThreadCode = "MEISI_LN:MS010";
  holes[1]->FThreadColor = 0xFF102030;
  const size_t before = state().undo.FUndoList.size();
  prompts->answer = [](TThreadPickerForm& p) {
    EXPECT_EQ(p.SelectedCode(), "MEISI_LN:MS010");
    p.FSeriesCmb->setCurrentIndex(9);
    p.FColorList->setCurrentRow(3);
    return false;
  };
  part().actChangeThreadColor->trigger();
  EXPECT_EQ(holes[0]->FThreadCode, "");
  EXPECT_FALSE(holes[0]->FThreadColor.has_value());
  EXPECT_EQ(holes[1]->FThreadCode, "MEISI_LN:MS010");
  EXPECT_EQ(holes[1]->FThreadColor, std::optional<TAlphaColor>(0xFF102030u));
  EXPECT_EQ(state().undo.FUndoList.size(), before);
  EXPECT_EQ(state().settings.FOptions.LastThreadCode, "MEISI_SF:MS101");
}

TEST_F(StitchWindow, PickerOpensOnTheHolesSizeWithItsCodes)
{
  addHoles(2);
  for (TSK_Path* h : holes) {
    h->FThreadCode = "MEISI_NM:07";
    h->FThreadDiameter = 0.8f;
  }
  prompts->answer = [](TThreadPickerForm& p) {
    EXPECT_EQ(p.SelectedCode(), "MEISI_NM:07");
    EXPECT_EQ(p.SelectedDiameter(), 0.8f);
    auto* row = p.FColorList->itemWidget(p.FColorList->item(6))->findChild<QLabel*>("caption");
    EXPECT_TRUE(row->text().startsWith("MSZ807   ")) << row->text().toStdString();
    return false;
  };
  part().actChangeThreadColor->trigger();
  EXPECT_EQ(prompts->shown, 1);
}

TEST_F(StitchWindow, NoHolesNoPicker)
{
  part().actChangeThreadColor->trigger();
  EXPECT_EQ(prompts->shown, 0);
}

TEST_F(StitchWindow, ThreadListLinkOpensTheShopMenu)
{
  addHoles(3);
  for (TSK_Path* h : holes) h->FThreadCode = "JK_RITZA25:JK1";
  // A canvas wide enough that the row keeps clear of the Change Thread button in the corner.
  window->resize(1600, 800);
  QApplication::processEvents();
  CanvasWidget& canvas = showSimulation();
  const QPointF row = threadListRow(canvas);
  movePointer(canvas, row);
  EXPECT_EQ(state().stitch.FThreadListHover, 0);
  EXPECT_EQ(canvas.cursor().shape(), Qt::PointingHandCursor);
  pressLeft(canvas, row);
  ASSERT_TRUE(part().FThreadSiteMenu);
  EXPECT_EQ(part().FThreadSiteURLs.size(), 3u);
  // Only the shops whose page is known have an entry.
  for (QAction* a : part().FThreadSiteMenu->actions()) {
    const int tag = a->data().toInt();
    const std::string& site = part().FThreadSiteURLs[size_t(tag)];
    EXPECT_TRUE(site.starts_with("https://") && isWebAddress(site)) << a->text().toStdString();
  }
  part().FThreadSiteMenu->close();
  movePointer(canvas, {500.0, 100.0});
  EXPECT_EQ(state().stitch.FThreadListHover, -1);
}

// A shop without a known page is no link: the row of the default thread shows no "[Link]", the
// pointer over it stays the arrow and a click opens no menu.
TEST_F(StitchWindow, ThreadListRowWithoutAShopPageIsNoLink)
{
  addHoles(3);
  CanvasWidget& canvas = showSimulation();
  const QPointF row = threadListRow(canvas);
  movePointer(canvas, row);
  EXPECT_EQ(state().stitch.FThreadListHover, -1);
  EXPECT_NE(canvas.cursor().shape(), Qt::PointingHandCursor);
  pressLeft(canvas, row);
  EXPECT_FALSE(part().FThreadSiteMenu);
}

// Whether a combo box shows the whole of the text it holds.
bool showsWholeText(const QComboBox& combo)
{
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.frame = combo.hasFrame();
  option.currentText = combo.currentText();
  const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
  return field.width() >= combo.fontMetrics().horizontalAdvance(combo.currentText());
}

// "Go To Product Page" is enabled only while the chosen shop's page is known; every shop's name
// shows whole.
TEST_F(StitchWindow, ProductPageButtonOnlyForAShopWithAPage)
{
  addHoles(2);
  prompts->answer = [](TThreadPickerForm& p) {
    p.show();
    QApplication::processEvents();
    auto* button = p.findChild<QPushButton*>("goToProductPage");
    EXPECT_EQ(button->text(), "Go To Product Page");
    struct Case {
      int series, site;
      bool enabled;
    };
    // MeiSi Super Fine "Japan"; Liuhua Waxed Linen "Official shop"; Ritza 25 "Julius Koch (maker)",
    // "Palette (Japan)" and "Weaver (Global)".
    for (const Case& c : {Case{0, 0, false}, Case{6, 0, false}, Case{10, 0, false}, Case{10, 1, false},
                          Case{10, 2, true}, Case{0, 1, false}}) {
      p.FSeriesCmb->setCurrentIndex(c.series);
      p.FSiteCmb->setCurrentIndex(c.site);
      EXPECT_EQ(button->isEnabled(), c.enabled) << c.series << " " << p.FSiteCmb->currentText().toStdString();
      QApplication::processEvents();
      EXPECT_TRUE(showsWholeText(*p.FSiteCmb)) << p.FSiteCmb->currentText().toStdString();
    }
    return false;
  };
  part().actChangeThreadColor->trigger();
  EXPECT_EQ(prompts->shown, 1);
}

TEST_F(StitchWindow, HideDrawingLinesFollowsTheLeatherSimulator)
{
  EXPECT_FALSE(part().FChkHideStrokes->isEnabled());
  window->canvas().toolButton(ToolButton::sbLeatherSimulator)->click();
  EXPECT_TRUE(part().FChkHideStrokes->isEnabled());
  EXPECT_TRUE(state().settings.FOptions.ShowStitchPattern);
  part().SetHideStrokes(true);
  EXPECT_TRUE(state().paint.FHideStrokeLines);
  window->canvas().toolButton(ToolButton::sbSelect)->click();
  EXPECT_FALSE(part().FChkHideStrokes->isEnabled());
  EXPECT_FALSE(state().paint.FHideStrokeLines);
  EXPECT_FALSE(state().settings.FOptions.ShowStitchPattern);
}

// Every way out of the leather simulator is a change of tool like a click on a tool button: a
// letter key, Esc and the command back to the select tool all hide the stitch view, the thread
// button and the hide-drawing-lines box, and bring the drawing lines back.
TEST_F(StitchWindow, EveryWayOutOfTheLeatherSimulatorBringsTheDrawingLinesBack)
{
  const struct {
    const char* way;
    std::function<void()> leave;
    ToolButton tool;
  } cases[] = {
      {"the key L", [this] { key(Qt::Key_L, "l"); }, ToolButton::sbLine},
      {"Esc", [this] { key(Qt::Key_Escape, QString(QChar(27))); }, ToolButton::sbSelect},
      {"Back To Select Mode", [this] { window->action("actBackToSelectMode")->trigger(); }, ToolButton::sbSelect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    window->canvas().toolButton(ToolButton::sbLeatherSimulator)->click();
    part().SetHideStrokes(true);
    QApplication::processEvents();
    ASSERT_TRUE(state().paint.FHideStrokeLines);
    ASSERT_TRUE(threadButton().isVisible());
    c.leave();
    QApplication::processEvents();
    EXPECT_TRUE(window->tools().canvasInput().isPressed(c.tool));
    EXPECT_FALSE(state().paint.FHideStrokeLines);
    EXPECT_FALSE(part().FChkHideStrokes->isEnabled());
    EXPECT_FALSE(state().settings.FOptions.ShowStitchPattern);
    EXPECT_FALSE(threadButton().isVisible());
  }

  // Back in the simulator with the lines hidden, L and two clicks draw a line that shows.
  window->canvas().toolButton(ToolButton::sbLeatherSimulator)->click();
  part().SetHideStrokes(true);
  key(Qt::Key_L, "l");
  const QImage before = render();
  click({10, 10});
  click({40, 10});
  ASSERT_EQ(doc().count(), 1);
  const QImage after = render();
  const int row = int(px({25, 10}).y());
  int drawn = 0;
  for (int x = int(px({15, 10}).x()); x < int(px({35, 10}).x()); ++x)
    for (int y = row - 1; y <= row + 1; ++y) drawn += after.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
  EXPECT_GT(drawn, 150) << "the new line is painted";
}

// Esc back into the leather simulator (the tool last chosen by its button) is a change of tool
// like the button: the stitches, the thread button, the hide-drawing-lines box and the leather
// list come back with it.
TEST_F(StitchWindow, EscBackIntoTheLeatherSimulatorShowsItsStitchesAndItsPage)
{
  window->canvas().toolButton(ToolButton::sbLeatherSimulator)->click();
  key(Qt::Key_Escape, QString(QChar(27)));
  ASSERT_TRUE(window->tools().canvasInput().isPressed(ToolButton::sbSelect));
  ASSERT_FALSE(state().settings.FOptions.ShowStitchPattern);
  ASSERT_NE(window->visibleRightTab(), "tabTop_Leather");
  key(Qt::Key_Escape, QString(QChar(27)));
  QApplication::processEvents();
  ASSERT_TRUE(window->tools().canvasInput().isPressed(ToolButton::sbLeatherSimulator));
  EXPECT_TRUE(state().settings.FOptions.ShowStitchPattern);
  EXPECT_TRUE(part().FChkHideStrokes->isEnabled());
  EXPECT_TRUE(threadButton().isVisible());
  EXPECT_EQ(window->visibleRightTab(), "tabTop_Leather");
}

TEST_F(StitchWindow, TheToolsMenuAndTheCanvasButtonOpenThePicker)
{
  addHoles(3);
  EXPECT_TRUE(window->miTools->actions().contains(part().actChangeThreadColor));
  prompts->answer = [](TThreadPickerForm& p) {
    p.FSeriesCmb->setCurrentIndex(8);
    p.FColorList->setCurrentRow(0);
    return true;
  };
  ASSERT_TRUE(part().FBtnChangeThread);
  EXPECT_FALSE(threadButton().isVisible());
  part().actShowHideStitchingSimulator->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(threadButton().isVisible());
  pressButton(threadButton());
  EXPECT_EQ(prompts->shown, 1);
  for (TSK_Path* h : holes) EXPECT_EQ(h->FThreadCode, "VINIMO:White");

  // The same command from the Tools menu.
  for (TSK_Path* h : holes) h->FThreadCode.clear();
  for (QAction* item : window->miTools->actions())
    if (item->objectName() == "actChangeThreadColor") item->trigger();
  EXPECT_EQ(prompts->shown, 2);
  for (TSK_Path* h : holes) EXPECT_EQ(h->FThreadCode, "VINIMO:White");
}

TEST_F(StitchWindow, TheThreadButtonShowsWithTheStitchViewInTheCanvasCorner)
{
  EXPECT_FALSE(threadButton().isVisible());
  window->canvas().toolButton(ToolButton::sbLeatherSimulator)->click();
  QApplication::processEvents();
  EXPECT_TRUE(threadButton().isVisible());
  EXPECT_EQ(threadButton().parentWidget(), window->canvas().pbRulerX->parentWidget());
  EXPECT_EQ(threadButton().size(), QSize(168, 30));
  EXPECT_EQ(threadButton().pos(), buttonPlace());
  window->canvas().toolButton(ToolButton::sbSelect)->click();
  QApplication::processEvents();
  EXPECT_FALSE(threadButton().isVisible());
  part().chkShowStitchPattern->setChecked(true);
  QApplication::processEvents();
  EXPECT_TRUE(threadButton().isVisible());

  // It keeps to the corner when the window changes its size.
  window->resize(1100, 700);
  QApplication::processEvents();
  EXPECT_EQ(threadButton().pos(), buttonPlace());

  // Teal with a white caption, over the canvas.
  const QImage shot = window->grab().toImage();
  const QPoint origin = threadButton().mapTo(window.get(), QPoint(0, 0));
  EXPECT_EQ(shot.pixelColor(origin + QPoint(6, 15)).rgb() & 0xFFFFFF, 0x14B8A6u);
  bool white = false;
  for (int x = 20; x < 148 && !white; ++x)
    for (int y = 5; y < 25 && !white; ++y) white = (shot.pixel(origin + QPoint(x, y)) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_TRUE(white) << "the caption";
  EXPECT_EQ(part().FBtnChangeThreadLbl->text(), "Change Thread");
}

TEST_F(StitchWindow, TheButtonCaptionIsFittedFromSeventeenDownToEleven)
{
  QLabel& caption = *part().FBtnChangeThreadLbl;
  const auto width = [&caption] { return QFontMetricsF(caption.font()).horizontalAdvance(caption.text()); };
  const auto size = [&caption] { return caption.font().pointSizeF(); };
  // "Change Thread": the largest size that leaves 8 pixels at either side.
  EXPECT_EQ(caption.text(), "Change Thread");
  EXPECT_LE(size(), 17.0);
  EXPECT_GE(size(), 11.0);
  EXPECT_LE(width(), 168.0 - 16.0);
  if (size() < 17.0) {
    QFont larger = caption.font();
    larger.setPointSizeF(size() + 0.5);
    EXPECT_GT(QFontMetricsF(larger).horizontalAdvance(caption.text()), 168.0 - 16.0);
  }
  caption.setText("Thread");
  part().FitLabelFont();
  EXPECT_EQ(size(), 17.0) << "a short caption keeps 17";
  caption.setText("Change the thread of every selected stitching hole of the drawing");
  part().FitLabelFont();
  EXPECT_EQ(size(), 11.0) << "never below 11";
  // A language switch gives the caption its translation, fitted again.
  window->ApplyLanguage("ja");
  EXPECT_EQ(caption.text(), QString::fromUtf8("糸を変更"));
  EXPECT_GT(size(), 11.0);
  EXPECT_LE(width(), 168.0 - 16.0);
}

} // namespace
