// Mandala drawing, the drawing check and the one-go shape edits in the main window, offscreen:
// mandala mode draws a line as six, each of the typed length, the guide circles follow the
// template, factor and "Relative Diameter", switching the mode on with the centre off screen
// centres it at scale 3, a cut
// mandala pastes back whole in mandala mode and as one shape outside it, a 0.3° line blinks
// every 450 ms, is hovered within 14 pixels and is fixed from the selection menu, a pile of copies
// beside a drawing leaves the drawing's gaps ringed and a banner tells the ends left out, the Bézier
// chain smoothing shows its reply in lblID, the thickness step of the canvas goes 1.2 → 0.7,
// F8 twice within 400 ms splits once, the size dialog's tabs and captions take their own
// phrases, and "Draw golden spiral" is greyed out unless an arc is right-clicked. Both ratio
// guides start at the canvas corner and a stored part at (0, 0). Enter in a side-panel number
// box stays there; Enter in the overlay editor over "Diameter:" resizes the selected circle.
#include "canvas/CanvasInput.h"
#include "canvas/CanvasScene.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "document/ui/GlobalEdit.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/MandalaSections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/ui/EditController.h"
#include "shell/ui/RepositoryController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/MainWindowFixture.h"
#include "support/NumberBoxUiSupport.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/ui/LintController.h"
#include "tools/ui/MandalaController.h"
#include "tools/ui/ShapeCommandsController.h"
#include "tools/ui/TfrmChangeShapeSize.h"
#include "tools/ui/ToolsController.h"
#include "translations/TMultiLang.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Dialogs are answered by the test; notices are recorded.
class DialogPrompts : public skivora::test::AgreeingPrompts {
public:
  // Stands in for the user at a dialog: it gets the dialog, may read and fill its boxes, and its
  // return value is the answer. While it is unset, showDialog answers false, as if the dialog were
  // cancelled.
  std::function<bool(QDialog&)> onDialog;
  std::vector<QString> notices;
  std::optional<QString> typed; // the answer of every input box
  std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString&) override { return typed; }
  bool showDialog(QDialog& dialog) override { return onDialog && onDialog(dialog); }
  void showInformation(QWidget*, const QString& text) override { notices.push_back(text); }
};

class DrawingAidsWindow : public skivora::test::MainWindowFixture {
protected:
  // Not owned: the prompts object belongs to whoever takes the factory's result. This initializer
  // runs after the base constructor, so a pointer set by the factory during that constructor would
  // be wiped to null again. The factory must therefore run later.
  DialogPrompts* prompts = nullptr;

  DrawingAidsWindow()
      : MainWindowFixture("drawing-aids-window", [this] {
          // The raw pointer is taken before ownership is given away, so that a test can set
          // onDialog and typed and read notices while the window uses the same object.
          auto owned = std::make_unique<DialogPrompts>();
          prompts = owned.get();
          return owned;
        })
  {
  }

  MandalaController& mandala() { return window->mandala(); }
  LintController& lint() { return window->lint(); }

  // Gives the shape a fresh id and its selection state before the document takes ownership, and
  // puts it on the active layer. It takes no undo snapshot: a test that needs the drawing as a
  // step of its own calls TakeUndoSnapshot afterwards.
  TSK_Path* add(std::unique_ptr<TSK_Path> shape, bool selected)
  {
    shape->updateId(doc().getNextID());
    shape->SetSelected(selected);
    TSK_Path* added = shape.get();
    doc().add(std::move(shape), window->state().layers.FActiveLayer);
    return added;
  }
  // findChild gives null for an unknown object name, and most callers trigger the result at once,
  // so a renamed action shows up as a crash rather than a failed check.
  QAction* action(const char* name) { return window->findChild<QAction*>(name); }
};

TEST_F(DrawingAidsWindow, MandalaModeDrawsALineAsSixWithTheDrawnOneSelected)
{
  // The centre is set before the mode goes on, since switching on is the moment when a centre off
  // screen moves the view.
  window->state().mandala.FLastMandalaCenter = {40, 30};
  mandala().swMandalaMode->setChecked(true);
  ASSERT_TRUE(window->state().mandala.FIsMandalaMode);
  EXPECT_FALSE(window->canvas().toolButton("sbText")->isEnabled()) << "tools without mandalas are out of reach";
  key(Qt::Key_L, "l");
  // A line in section 2 (between 120° and 180° about the centre).
  const TPointF a{40 + 10 * std::cos(float(M_PI) * 140 / 180), 30 + 10 * std::sin(float(M_PI) * 140 / 180)};
  // With six sections of 60° each, 140° and 150° both fall into section 2, as 140 / 60 = 2.33 and
  // 150 / 60 = 2.5. The clicks land at about (32.34, 36.43) and (22.68, 40).
  const TPointF b{40 + 20 * std::cos(float(M_PI) * 150 / 180), 30 + 20 * std::sin(float(M_PI) * 150 / 180)};
  click(a);
  click(b);
  ASSERT_EQ(doc().count(), 6);
  std::set<int> sections;
  for (const TSK_Path* s : doc()) {
    EXPECT_EQ(s->FShapeType, TShapeKind::Line);
    EXPECT_EQ(s->FMandalaID, doc().at(0)->FMandalaID);
    // The equality works in both directions: the line of section 2 must be selected and the other
    // five must not be.
    EXPECT_EQ(s->FSelected, s->FMandalaSectionID == 2) << s->FMandalaSectionID;
    sections.insert(s->FMandalaSectionID);
  }
  // Together with the count of six this proves that each section holds exactly one line; a section
  // filled twice would leave the set short of a number.
  EXPECT_EQ(sections, (std::set<int>{0, 1, 2, 3, 4, 5}));
  window->tools().actUndo->trigger();
  EXPECT_EQ(doc().count(), 0) << "one undo step for the whole mandala";

  mandala().swMandalaMode->setChecked(false);
  EXPECT_TRUE(window->canvas().toolButton("sbText")->isEnabled());
  EXPECT_TRUE(window->canvas().toolButton("sbSelect")->isChecked());
}

// "Length:" ticked at 10: each of the six lines is 10 mm long, along the clicked direction, as the
// preview shows, however far the second click lies.
TEST_F(DrawingAidsWindow, MandalaLinesTakeTheTypedLength)
{
  const TPointF c{40, 30};
  window->state().mandala.FLastMandalaCenter = c;
  mandala().swMandalaMode->setChecked(true);
  key(Qt::Key_L, "l");
  const MainNumberBoxes& boxes = window->numberBoxes();
  boxes.nbLineLength1->setValue(10);
  boxes.chkLineLength->setChecked(true);
  const auto at = [](TPointF from, float r, float degrees) {
    return from + TPointF{r * std::cos(float(M_PI) * degrees / 180), r * std::sin(float(M_PI) * degrees / 180)};
  };
  const TPointF a = at(c, 10, 140); // section 2
  // The second click lies 25 mm from the first, well past the typed 10, so a line that ran to the
  // click would fail the length check.
  const TPointF b = at(a, 25, 150);
  click(a);
  click(b);
  ASSERT_EQ(doc().count(), 6);
  for (const TSK_Path* s : doc()) {
    SCOPED_TRACE(s->FMandalaSectionID);
    EXPECT_NEAR(PointDistance(s->FStartPt, s->FEndPt), 10.0f, 1e-3f);
    // The clicks fix the ends of the drawn line alone, so the other five are checked for length
    // and skipped here.
    if (s->FMandalaSectionID != 2) continue;
    EXPECT_NEAR(s->FStartPt.x, a.x, 1e-3f);
    EXPECT_NEAR(s->FStartPt.y, a.y, 1e-3f);
    // Same direction as the second click, but 10 mm out: from a = (32.34, 36.43) the step is
    // (-8.66, 5), which gives about (23.68, 41.43).
    const TPointF end = at(a, 10, 150);
    EXPECT_NEAR(s->FEndPt.x, end.x, 1e-3f);
    EXPECT_NEAR(s->FEndPt.y, end.y, 1e-3f);
  }
}

TEST_F(DrawingAidsWindow, GuideCirclesFollowTheTemplateFactorAndRelativeDiameter)
{
  // The template "5 10 10" is read in two ways. Relative values add up to 5, 15, 25 and the factor
  // 2 makes them 10, 30, 50; otherwise each value stands for itself, giving 10, 20, 20 with the
  // last two circles equal.
  const struct {
    bool relative;
    std::vector<float> radii;
  } cases[] = {{true, {10, 30, 50}}, {false, {10, 20, 20}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    mandala().edMandala_circle_template->setText("5 10 10");
    mandala().nbMandala_circle_factor->setValue(2);
    mandala().chkMandala_RelativeDiameter->setChecked(c.relative);
    const MandalaState& m = window->state().mandala;
    ASSERT_EQ(m.FMandala_Circle_Guides.size(), c.radii.size());
    // The guides are kept without the factor, so the product is compared with the expected radius.
    // The size check above must stop the test first, or this loop could read past the end of the
    // guides.
    for (size_t i = 0; i < c.radii.size(); ++i)
      EXPECT_FLOAT_EQ(m.FMandala_Circle_Guides[i] * m.FMandala_Circle_Factor, c.radii[i]);
  }
  mandala().nbMandala_NumSections->setValue(8.4);
  EXPECT_EQ(window->state().mandala.FNumSections, 8) << "the section count is read rounded";
}

TEST_F(DrawingAidsWindow, ModeOnWithTheCentreOffScreenCentresItAtScaleThree)
{
  window->state().mandala.FLastMandalaCenter = {5000, -3000};
  mandala().swMandalaMode->setChecked(true);
  const ViewState& v = window->state().view;
  EXPECT_FLOAT_EQ(v.FScale.x, 3.0f);
  EXPECT_FLOAT_EQ(v.FScale.y, 3.0f);
  // The centre is put through the view's own mapping to pixels, so scale and offset are tested
  // together: the scale could be 3 and the centre still lie off the middle of the canvas.
  const TPointF centrePx = window->canvas().canvasScene().view().worldToScreen({5000, -3000});
  EXPECT_NEAR(centrePx.x, window->canvas().pbox->width() / 2.0, 0.5);
  EXPECT_NEAR(centrePx.y, window->canvas().pbox->height() / 2.0, 0.5);
}

TEST_F(DrawingAidsWindow, ACutMandalaPastesBackWholeInMandalaModeAndAsOneShapeOutside)
{
  window->state().mandala.FLastMandalaCenter = {40, 30};
  mandala().swMandalaMode->setChecked(true);
  key(Qt::Key_L, "l");
  click({50, 30});
  click({60, 35});
  ASSERT_EQ(doc().count(), 6);
  key(Qt::Key_A, "a");
  EditController& edit = window->edit();
  edit.actCutToClipboardExecute();
  ASSERT_EQ(doc().count(), 0);

  edit.actPasteFromClipboardExecute();
  ASSERT_EQ(doc().count(), 6) << "mandala mode regenerates every section";
  std::set<int> sections;
  for (const TSK_Path* s : doc()) sections.insert(s->FMandalaSectionID);
  EXPECT_EQ(sections.size(), 6u);

  // Undo takes back the paste and not the cut, so the drawing is empty again while the clipboard
  // still holds the mandala for the second paste.
  window->tools().actUndo->trigger();
  ASSERT_EQ(doc().count(), 0);
  mandala().swMandalaMode->setChecked(false);
  edit.actPasteFromClipboardExecute();
  ASSERT_EQ(doc().count(), 1) << "outside mandala mode the cut mandala is one shape";
  EXPECT_EQ(doc().at(0)->FMandalaID, 0);
}

TEST_F(DrawingAidsWindow, ABlinkingNearAxisLineIsHoveredAndFixedFromTheSelectionMenu)
{
  // 0.3° is about 0.00524 rad, so over 40 mm the far end rises by about 0.21 mm: too little to
  // look slanted on purpose, yet enough for the check to list the line.
  const float rad = 0.3f * float(M_PI) / 180.0f;
  TSK_Path* line = add(skivora::test::makeLine({10, 10}, {10 + 40 * std::cos(rad), 10 + 40 * std::sin(rad)}), true);
  window->tools().TakeUndoSnapshot();
  ASSERT_EQ(lint().FLintWarnings().size(), 1u);
  EXPECT_EQ(lint().FLintWarnings()[0].Kind, TLintKind::lkAxis);
  EXPECT_TRUE(window->state().paint.FShow_intersections);
  EXPECT_TRUE(lint().FLintAnimTimer()->isActive());
  EXPECT_EQ(lint().FLintAnimTimer()->interval(), 450);
  EXPECT_TRUE(lint().actResolveAll->isEnabled());

  // The phase is read first and compared as a difference, because the running timer may already
  // have moved it. Calling the tick by hand spares the test a wait of 450 ms.
  const float phase = lint().FLintAnimPhase();
  lint().LintAnimTimerTick();
  EXPECT_FLOAT_EQ(lint().FLintAnimPhase(), phase + 1.0f);

  const TPointF mid = window->canvas().canvasScene().view().worldToScreen(lint().FLintWarnings()[0].Point);
  // The offset of 14 in both directions is about 19.8 pixels away on the diagonal and still
  // counts, so the reach is a square of 14 pixels to each side and not a circle. One pixel more in
  // x alone is already outside.
  lint().UpdateHoveredLintWarning(mid.x + 14, mid.y - 14);
  EXPECT_EQ(window->state().paint.FLintHoveredIndex, 0);
  lint().UpdateHoveredLintWarning(mid.x + 15, mid.y);
  EXPECT_EQ(window->state().paint.FLintHoveredIndex, -1);

  // The right click near the far end shows the fix, which moves that end.
  click(line->FEndPt - TPointF{1, 0}, Qt::NoModifier, Qt::RightButton);
  ASSERT_EQ(window->state().selection.FLastRightClickMousePosItem, line);
  EXPECT_TRUE(lint().actResolveIssues->isVisible());
  EXPECT_EQ(lint().actResolveIssues->text(), "Fix alignment && connection issues") << "the '&' is shown, not a key";
  // The right click has opened the pop-up menu. It is hidden here, and the fix is triggered
  // through its action instead of through a menu entry.
  if (QMenu* menu = window->findChild<QMenu*>("pmForSelectedItems")) menu->hide();
  const TPointF start = line->FStartPt;
  lint().actResolveIssues->trigger();
  // The start is compared exactly: the fix must leave it untouched and bring the far end from
  // about y = 10.21 to y = 10. Moving both ends halfway would level the line too, but would fail
  // here.
  EXPECT_EQ(line->FStartPt, start);
  EXPECT_EQ(line->FEndPt.y, start.y);
  EXPECT_TRUE(lint().FLintWarnings().empty());
  EXPECT_FALSE(lint().FLintAnimTimer()->isActive());

  // The switch of the View menu clears the list and keeps the whole-drawing fix enabled.
  lint().FMiShowLintWarnings->trigger();
  EXPECT_FALSE(window->state().settings.FOptions.ShowLintWarnings);
  EXPECT_TRUE(lint().actResolveAll->isEnabled());
}

TEST_F(DrawingAidsWindow, TheRightClickedShapeGoneMeansNoFix)
{
  const float rad = 0.3f * float(M_PI) / 180.0f;
  TSK_Path* line = add(skivora::test::makeLine({10, 10}, {10 + 40 * std::cos(rad), 10 + 40 * std::sin(rad)}), false);
  window->tools().TakeUndoSnapshot();
  window->state().selection.FLastRightClickMousePosItem = line;
  doc().remove(line);
  // The remembered right-click shape is a plain pointer, so it has to be cleared when the shape
  // leaves the document. Otherwise the fix triggered next would work on a shape that is no longer
  // in the drawing.
  EXPECT_EQ(window->state().selection.FLastRightClickMousePosItem, nullptr);
  lint().actResolveIssues->trigger(); // nothing to fix, no crash
  EXPECT_EQ(doc().count(), 0);
}

TEST_F(DrawingAidsWindow, RegularizeReportsInTheStatusLine)
{
  add(skivora::test::makeLine({0, 0}, {10, 0}), false);
  // The second line starts 0.15 mm to the right of the first one's end, a gap small enough for the
  // check to join.
  add(skivora::test::makeLine({10.15f, 0}, {20, 5}), false);
  window->tools().TakeUndoSnapshot();
  lint().actResolveAll->trigger();
  EXPECT_TRUE(window->canvas().lblStatus->text().startsWith("Regularized the whole drawing"))
      << window->canvas().lblStatus->text().toStdString();
  EXPECT_FALSE(lint().actResolveAll->isEnabled()) << "nothing left to fix";
  // The method is called directly, since the action is disabled by now and triggering it could not
  // be relied on to reach the code that gives this reply.
  lint().actResolveAllExecute();
  EXPECT_EQ(window->canvas().lblStatus->text(), "No fixes were needed.");
}

TEST_F(DrawingAidsWindow, ChainSmoothingShowsItsReplyInLblId)
{
  // A marker text: if it is still there after the first trigger, nothing was written to the label,
  // which an empty label could not show as clearly.
  window->canvas().lblID->setText("before");
  add(skivora::test::makeLine({0, 0}, {10, 0}), true);
  action("actBezier_G1Smoothing")->trigger();
  EXPECT_EQ(window->canvas().lblID->text(), "before") << "no Bézier selected sends nothing";
  // The curve starts at (10, 0), where the selected line ends, so the two form one chain. The
  // reply is checked by its opening brace and one key, which leaves its numbers free to change.
  add(skivora::test::makeBezier({10, 0}, {15, 5}, {20, 5}, {25, 0}), true);
  action("actBezier_G1Smoothing")->trigger();
  EXPECT_TRUE(window->canvas().lblID->text().startsWith("{")) << window->canvas().lblID->text().toStdString();
  EXPECT_TRUE(window->canvas().lblID->text().contains("chainLength"));
}

TEST_F(DrawingAidsWindow, TheCanvasThicknessStepAndTheSplitKey)
{
  TSK_Path* line = add(skivora::test::makeLine({0, 0}, {10, 0}), true);
  line->FThickness = 1.2f;
  CanvasFeatures features = window->tools().canvasInput().features();
  ASSERT_NE(features.edits, nullptr);
  features.edits->StepSelectedThickness(-1);
  EXPECT_NEAR(line->FThickness, 0.7f, 1e-6f);
  // One step is 0.5, so the first call went from 1.2 to 0.7. A second step would reach 0.2, and
  // the thickness stays at 0.7 instead.
  features.edits->StepSelectedThickness(-1);
  EXPECT_NEAR(line->FThickness, 0.7f, 1e-6f);

  // A template of two lines, split by F8 once although the key came twice.
  line->SetSelected(false);
  TSK_Path* other = add(skivora::test::makeLine({0, 20}, {10, 20}), false);
  TSK_Path* next = add(skivora::test::makeLine({10, 20}, {10, 30}), false);
  other->SetSelected(true);
  next->SetSelected(true);
  window->tools().actConvertToPath->trigger();
  const int before = doc().count();
  // The two lines sharing the corner (10, 20) have become one template; with the untouched first
  // line that makes two shapes. From here on the joined lines are reached through the document and
  // not through other and next.
  ASSERT_EQ(before, 2);
  action("actSeparateTemplateIntoShapes")->trigger();
  EXPECT_EQ(doc().count(), 3);
  // Selects the two lines from the split and leaves the first line out, so that joining them again
  // gives the second F8 a template it could split. Without that, an unchanged count would prove
  // nothing.
  for (TSK_Path* s : doc()) s->SetSelected(s != line);
  window->tools().actConvertToPath->trigger();
  const int joined = doc().count();
  // This has to come within 400 ms of the first split, so nothing slow may be put between the two
  // triggers.
  action("actSeparateTemplateIntoShapes")->trigger();
  EXPECT_EQ(doc().count(), joined) << "a second F8 within 400 ms does nothing";
}

TEST_F(DrawingAidsWindow, GoldenGuideAndSpiralFromTheWindow)
{
  TSK_Path* arc = add(skivora::test::makeArc({50, 50}, 20, 180, 90), true);
  window->tools().TakeUndoSnapshot();
  // Set by hand because the command is called directly; in use a right click on the arc fills it.
  window->state().selection.FLastRightClickMousePosItem = arc;
  window->shapeCommands().actDrawGoldenSpiralExecute();
  // One arc has grown to ten, and the single undo below returns to one, so the whole spiral is one
  // undo step.
  ASSERT_EQ(doc().count(), 10);
  for (const TSK_Path* s : doc()) EXPECT_EQ(s->FShapeType, TShapeKind::Arc);
  window->tools().actUndo->trigger();
  EXPECT_EQ(doc().count(), 1);
}

// "Draw golden spiral" stays in the selection's pop-up menu; only a right click on an arc enables it.
TEST_F(DrawingAidsWindow, TheSpiralCommandIsGreyedOutUnlessAnArcIsRightClicked)
{
  add(skivora::test::makeLine({0, 0}, {30, 2}), true);
  add(skivora::test::makeArc({60, 0}, 10, 0, 90), true);
  QAction* spiral = action("actDrawGoldenSpiral");
  QMenu* popup = window->menu(MainMenu::SelectionPopup);
  ASSERT_TRUE(spiral && popup);
  ASSERT_TRUE(popup->actions().contains(spiral));
  // Both shapes stay selected, so the rows differ just in what lies under the pointer: (15, 1) is
  // the middle of the line and (70, 0) the start of the arc, 10 right of its centre (60, 0). The
  // third row repeats the first to show that the command is switched off again.
  const struct {
    TPointF at;
    bool enabled;
  } clicks[] = {{{15, 1}, false}, {{70, 0}, true}, {{15, 1}, false}};
  for (const auto& c : clicks) {
    click(c.at, Qt::NoModifier, Qt::RightButton);
    // The pop-up from this right click is closed before the next click, which has to reach the
    // canvas. The command's state can still be read afterwards.
    popup->hide();
    EXPECT_TRUE(spiral->isVisible()) << c.at.x;
    EXPECT_EQ(spiral->isEnabled(), c.enabled) << c.at.x;
  }
}

TEST_F(DrawingAidsWindow, TheSizeDialogTakesAnArcRadiusInInches)
{
  window->state().settings.FOptions.SetUnitMode(TUnitMode::umIN);
  TSK_Path* arc = add(skivora::test::makeArc({0, 0}, 25.4f, 0, 90), true);
  window->tools().TakeUndoSnapshot();
  double shownRadius = 0;
  // The cast is unchecked, so this handler may answer no dialog other than the size dialog.
  // Returning true stands for OK, and the shape takes the box values after that.
  prompts->onDialog = [&](QDialog& dialog) {
    auto& size = static_cast<TfrmChangeShapeSize&>(dialog);
    EXPECT_EQ(size.TabControl1->currentWidget()->objectName(), "arc");
    shownRadius = size.nbArcRadius->Value();
    size.nbArcRadius->setValue(2);
    size.nbArcAngle->setValue(60);
    return true;
  };
  window->shapeCommands().actEditShapeSizeExecute();
  EXPECT_NEAR(shownRadius, 1.0, 1e-3) << "the radius box shows inches";
  // An arc keeps its radius in FWidth: 2 inches are 2 × 25.4 = 50.8 mm. A circle keeps its
  // diameter there, so the two must not be mixed up when sizes are compared.
  EXPECT_NEAR(arc->FWidth, 50.8f, 1e-3f) << "the typed radius is taken in inches";
  EXPECT_NEAR(arc->FSweepAngle, 60.0f, 1e-4f);
}

// The size dialog's tabs read "Line length", "line angle", "ellipse" and "arc" (with the German and
// Japanese of the table), and the arc's angle box takes the caption of "lblMandala_rotation".
TEST_F(DrawingAidsWindow, TheSizeDialogsTabsAndCaptionsTakeTheirOwnPhrases)
{
  add(skivora::test::makeArc({0, 0}, 10, 0, 90), true);
  QStringList tabs;
  QString arcAngle, lineAngle;
  // Reads the texts and cancels, so the arc stays the same through all the openings. The results
  // go into the variables outside, and each opening replaces those of the one before.
  prompts->onDialog = [&](QDialog& dialog) {
    auto& size = static_cast<TfrmChangeShapeSize&>(dialog);
    tabs.clear();
    for (int i = 0; i < size.TabControl1->count(); ++i) tabs << size.TabControl1->tabText(i);
    const auto caption = [](TNumberBox* box) {
      // The caption is not a member of the box; it is found as the label that the form layout
      // pairs with it. A box outside such a layout yields an empty text, which fails the
      // comparison later instead of crashing.
      auto* form = qobject_cast<QFormLayout*>(box->parentWidget()->layout());
      auto* label = form ? qobject_cast<QLabel*>(form->labelForField(box)) : nullptr;
      return label ? label->text() : QString();
    };
    arcAngle = caption(size.nbArcAngle);
    lineAngle = caption(size.nbLineAngle);
    return false;
  };
  const struct {
    const char* lang;
    QStringList tabs;
  } languages[] = {
      {"en", {"Line length", "line angle", "ellipse", "arc"}},
      {"de", {"Linienlänge", "Winkel", "Kreis", "Bogen"}},
      {"ja", {"線の長さ", "角度", "円", "円弧"}},
  };
  for (const auto& l : languages) {
    window->ApplyLanguage(l.lang);
    window->shapeCommands().actEditShapeSizeExecute();
    EXPECT_EQ(tabs, l.tabs) << l.lang;
  }

  // Told apart by a table where the two angle captions differ.
  TMultiLang table;
  // Starts from an empty table, so that the two captions added next are the only keys with a text.
  // That makes them differ and leaves the tab keys without one.
  table.clearLanguages();
  table.addTranslation("en", "lblLineAngle", "Line angle:");
  table.addTranslation("en", "lblMandala_rotation", "Rotation:");
  TMultiLang* const programTable = window->state().settings.FMultiLang;
  window->state().settings.FMultiLang = &table;
  window->ApplyLanguage("en");
  window->shapeCommands().actEditShapeSizeExecute();
  // The settings hold a plain pointer, and the table is a local variable. The program's own table
  // has to be back before the test ends, or the window would be left pointing at a destroyed
  // object.
  window->state().settings.FMultiLang = programTable;
  EXPECT_EQ(arcAngle, "Rotation:");
  EXPECT_EQ(lineAngle, "Line angle:");
  // These are the texts of the last round of the loop above. The Japanese row must therefore stay
  // last in the table of languages, or this expectation has to change with it.
  EXPECT_EQ(tabs, (QStringList{"線の長さ", "角度", "円", "円弧"}))
      << "keys without any text leave the tabs as they were";
}

TEST_F(DrawingAidsWindow, TheSizeDialogsBoxesTakeArithmeticWithinTheirLimits)
{
  TSK_Path* line = add(skivora::test::makeLine({0, 0}, {10, 0}), true);
  window->tools().TakeUndoSnapshot();
  prompts->onDialog = [&](QDialog& dialog) {
    auto& size = static_cast<TfrmChangeShapeSize&>(dialog);
    // Lengths have a lower limit above 0, so that no shape can shrink to nothing, while angles run
    // a full turn in both directions and carry one more decimal.
    const struct {
      TNumberBox* box;
      double min, max;
      int decimals;
    } limits[] = {{size.nbLineLength, 0.01, 100000, 2},
                  {size.nbLineAngle, -360, 360, 3},
                  {size.nbEllipseXlen, 0.1, 1000, 2},
                  {size.nbArcAngle, -360, 360, 3},
                  {size.nbArcRadius, 0.01, 100000, 2}};
    for (const auto& l : limits) {
      SCOPED_TRACE(l.box->objectName().toStdString());
      EXPECT_EQ(l.box->Min(), l.min);
      EXPECT_EQ(l.box->Max(), l.max);
      EXPECT_EQ(l.box->DecimalDigits(), l.decimals);
      EXPECT_EQ(l.box->VertIncrement(), 10);
    }
    // A click on a length box opens the shared overlay editor, one on an angle box selects its text.
    ui::test::click(size.nbLineLength);
    TGlobalEdit& overlay = window->globalEdit();
    EXPECT_EQ(overlay.NumberBox(), size.nbLineLength);
    // An ASSERT returns without a value and cannot be used in a handler that returns bool. The
    // check is therefore an EXPECT, and the next line tests the pointer again before using it.
    EXPECT_NE(overlay.Edit(), nullptr);
    if (overlay.Edit()) ui::test::pressKey(overlay.Edit(), Qt::Key_Escape);
    ui::test::click(size.nbLineAngle);
    EXPECT_EQ(size.nbLineAngle->selectedText(), size.nbLineAngle->text());
    EXPECT_NE(overlay.NumberBox(), size.nbLineAngle);

    // Enter evaluates and confirms, within the limits; Escape cancels.
    size.nbLineAngle->setText("-400");
    ui::test::pressKey(size.nbLineAngle, Qt::Key_Return);
    // -400 lies below the lower limit and is raised to -360 instead of being refused.
    EXPECT_EQ(size.nbLineAngle->Value(), -360);
    EXPECT_EQ(size.result(), QDialog::Accepted);
    ui::test::pressKey(size.nbArcAngle, Qt::Key_Escape);
    // The result follows the last key pressed. Escape between two Enters changes it from Accepted
    // to Rejected, so the Accepted further down cannot be left over from the first Enter.
    EXPECT_EQ(size.result(), QDialog::Rejected);
    size.nbLineLength->setText("10-10");
    ui::test::pressKey(size.nbLineLength, Qt::Key_Return);
    // 10-10 is worked out to 0 first and then raised to the lower limit of 0.01, so the limit
    // applies to the result and not to the typed numbers.
    EXPECT_EQ(size.nbLineLength->Value(), 0.01) << "no line of length 0";
    size.nbLineLength->setText("12+3");
    ui::test::pressKey(size.nbLineLength, Qt::Key_Return);
    EXPECT_EQ(size.nbLineLength->Value(), 15);
    EXPECT_EQ(size.result(), QDialog::Accepted);
    // The window goes by this return value, not by the result of the last key. The boxes then hold
    // 15 as length, and the line takes it.
    return true;
  };
  window->shapeCommands().actEditShapeSizeExecute();
  EXPECT_NEAR(PointDistance(line->FStartPt, line->FEndPt), 15.0f, 1e-4f);
}

TEST_F(DrawingAidsWindow, TheAngleDialogAsksForTwoJoinedLines)
{
  add(skivora::test::makeLine({0, 0}, {10, 0}), true);
  window->shapeCommands().actEditLineAngleExecute();
  ASSERT_EQ(prompts->notices.size(), 1u);
  EXPECT_EQ(prompts->notices[0], "To specify angle, please select two lines jointed at an end.");

  // Shares the end (0, 0) with the first line and stands at a right angle to it, so the selection
  // now meets the condition of the notice.
  TSK_Path* ac = add(skivora::test::makeLine({0, 0}, {0, 10}), true);
  window->tools().TakeUndoSnapshot();
  prompts->onDialog = [](QDialog& dialog) {
    auto& size = static_cast<TfrmChangeShapeSize&>(dialog);
    EXPECT_EQ(size.TabControl1->currentWidget()->objectName(), "LineAngle");
    EXPECT_NEAR(size.nbLineAngle->Value(), 90.0, 1e-3);
    size.nbLineAngle->setValue(60);
    return true;
  };
  window->shapeCommands().actEditLineAngleExecute();
  // The second line turns about the shared end and keeps its length of 10: at 60° its far end is
  // (10 cos 60°, 10 sin 60°) = (5, 8.66).
  EXPECT_NEAR(ac->FEndPt.x, 5.0f, 1e-3f);
  EXPECT_NEAR(ac->FEndPt.y, 8.6603f, 1e-3f);
}

TEST_F(DrawingAidsWindow, ShortcutsAndKeysReachTheirCommands)
{
  const struct {
    const char* action;
    const char* keys;
  } cases[] = {{"actMirrorMandalaItem", "Ctrl+Y"},
               {"actLineSymmetry", "Ctrl+L"},
               {"actReversePath", "Ctrl+F"},
               {"actDrawCommonTangent", "Ctrl+E"},
               {"actSeparateTemplateIntoShapes", "F8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    QAction* a = action(c.action);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shortcut().toString(), c.keys);
  }
  action("actDrawCommonTangent")->trigger();
  EXPECT_TRUE(window->canvas().toolButton("sbCircle")->isChecked());

  // '+' and '-' step a selected template's opacity.
  key(Qt::Key_A, "a");
  TSK_Path* templ = add(skivora::test::makeLine({0, 0}, {10, 0}), true);
  // Turning a plain line into the type Other is enough for the opacity keys to treat it as a
  // template.
  templ->FShapeType = TShapeKind::Other;
  templ->FOpacity = 0.5f;
  key(Qt::Key_Plus, "+");
  EXPECT_NEAR(templ->FOpacity, 0.6f, 1e-6f);
  key(Qt::Key_Minus, "-");
  key(Qt::Key_Minus, "-");
  // Each key press is a step of 0.1: from 0.5 up to 0.6, then twice down to 0.4.
  EXPECT_NEAR(templ->FOpacity, 0.4f, 1e-6f);

  // Line symmetry: the selection is marked, the click on the axis line mirrors it.
  templ->SetSelected(false);
  TSK_Path* line = add(skivora::test::makeLine({0, 20}, {10, 25}), true);
  TSK_Path* axis = add(skivora::test::makeLine({20, 0}, {20, 50}), false);
  window->tools().TakeUndoSnapshot();
  action("actLineSymmetry")->trigger();
  EXPECT_TRUE(line->FIsSymmetryTarget);
  click({20, 40});
  ASSERT_EQ(doc().count(), 4);
  // Mirroring at the line x = 20 turns x into 40 - x and keeps y, so (0, 20) becomes (40, 20) and
  // (10, 25) becomes (30, 25). The copy has index 3, after the template, the line and the axis.
  EXPECT_EQ(doc().at(3)->FStartPt, (TPointF{40, 20}));
  EXPECT_EQ(doc().at(3)->FEndPt, (TPointF{30, 25}));
  (void)axis;

  // Reversal swaps the ends of the selected line as one undo step.
  for (TSK_Path* s : doc()) s->SetSelected(s == line);
  action("actReversePath")->trigger();
  EXPECT_EQ(line->FStartPt, (TPointF{10, 25}));
  window->tools().actUndo->trigger();
  // Read from the document by its place, where the line was added second, and not through the old
  // pointer, which need not belong to the drawing after an undo.
  EXPECT_EQ(doc().at(1)->FStartPt, (TPointF{0, 20})) << "one undo takes the reversal back";
}

TEST_F(DrawingAidsWindow, TheGoldenGuideIsOneSelectedShapeAtTheCanvasCorner)
{
  prompts->typed = "0";
  action("actDesignHelper_GoldenRatio")->trigger();
  EXPECT_EQ(doc().count(), 0) << "a size of 0 adds nothing";
  prompts->typed = "50";
  action("actDesignHelper_GoldenRatio")->trigger();
  ASSERT_EQ(doc().count(), 1);
  TSK_Path* guide = doc().at(0);
  EXPECT_EQ(guide->FShapeType, TShapeKind::Other);
  EXPECT_TRUE(guide->FSelected);
  action("actDesignHelper_WhiteSilverRatio")->trigger();
  ASSERT_EQ(doc().count(), 2);
  // Each guide's box starts 30 pixels right of and below the canvas's top-left corner.
  const TPointF corner = window->canvas().canvasScene().view().screenToWorld(30, 30);
  for (TSK_Path* g : doc()) {
    const TRectF box = g->getBoundary(false);
    EXPECT_NEAR(box.Left, corner.x, 0.01f);
    EXPECT_NEAR(box.Top, corner.y, 0.01f);
  }
}

TEST_F(DrawingAidsWindow, AStoredPartStartsAtTheOrigin)
{
  add(skivora::test::makeLine({30, 40}, {50, 40}), true);
  add(skivora::test::makeLine({50, 40}, {50, 55}), true);
  prompts->typed = "corner";
  window->repository().miToPartsClick();
  TSK_Path* part = nullptr;
  // Searched by name, as the list may hold other parts than the one just stored.
  for (const auto& p : window->repository().repository().parts())
    if (p->FName == "corner") part = p.get();
  ASSERT_NE(part, nullptr);
  const TRectF box = part->getBoundary(false);
  EXPECT_NEAR(box.Left, 0.0f, 1e-4f);
  EXPECT_NEAR(box.Top, 0.0f, 1e-4f);
  // The two lines cover x from 30 to 50 and y from 40 to 55. Moved by (-30, -40), the box keeps
  // its 20 by 15 and starts at (0, 0).
  EXPECT_NEAR(box.Right, 20.0f, 1e-4f);
  EXPECT_NEAR(box.Bottom, 15.0f, 1e-4f);
}

// The key belongs to the box: Enter there does not reach the window's "Edit shape size".
TEST_F(DrawingAidsWindow, EnterInAFocusedNumberBoxOpensNoDialog)
{
  // A selected shape is needed for the check to mean something: with nothing selected, Enter might
  // open no dialog for that reason alone.
  add(skivora::test::makeLine({10, 10}, {30, 10}), true);
  window->tools().TakeUndoSnapshot();
  int dialogs = 0;
  prompts->onDialog = [&](QDialog&) {
    ++dialogs;
    return false;
  };
  const MainNumberBoxes& boxes = window->numberBoxes();
  for (TNumberBox* box : {boxes.nbLineAngle, boxes.nbLineLength1, boxes.nbMandala_Rotation, boxes.nbRforArc1}) {
    SCOPED_TRACE(box->objectName().toStdString());
    box->setFocus();
    ui::test::pressKey(box, Qt::Key_Return, "\r");
    EXPECT_EQ(dialogs, 0);
  }
  // With the canvas's focus Enter still opens it.
  key(Qt::Key_Return, "\r");
  // The counter-check: the same key with the same selection does open the dialog, so the zeros
  // above come from the focus in the boxes.
  EXPECT_EQ(dialogs, 1);
}

TEST_F(DrawingAidsWindow, EnterInTheOverlayEditorResizesTheSelectedCircleInOneUndoStep)
{
  add(skivora::test::makeCircle({30, 30}, 5), true);
  window->tools().TakeUndoSnapshot();
  window->ApplyUnitModeOnce();
  int dialogs = 0;
  prompts->onDialog = [&](QDialog&) {
    ++dialogs;
    return false;
  };
  const size_t snapshots = window->state().undo.FUndoList.size();
  TNumberBox* diameter = window->numberBoxes().nbEllipseXlen1;
  ui::test::click(diameter);
  TGlobalEdit& overlay = window->globalEdit();
  ASSERT_EQ(overlay.NumberBox(), diameter);
  ASSERT_NE(overlay.Edit(), nullptr);
  overlay.Edit()->setText("20");
  ui::test::pressKey(overlay.Edit(), Qt::Key_Return, "\r");
  ui::test::settle();
  EXPECT_EQ(diameter->Value(), 20);
  EXPECT_EQ(dialogs, 0);
  EXPECT_FLOAT_EQ(doc().at(0)->FWidth, 20.0f);
  // Width and height both go from 10, twice the radius of 5, to 20. The circle stays round, and
  // the two changes together add a single undo step.
  EXPECT_FLOAT_EQ(doc().at(0)->FHeight, 20.0f);
  EXPECT_EQ(window->state().undo.FUndoList.size(), snapshots + 1);
  window->tools().actUndo->trigger();
  EXPECT_FLOAT_EQ(doc().at(0)->FWidth, 10.0f) << "one undo takes the new size back";
}

TEST_F(DrawingAidsWindow, TheHandleDoubleClickMakesTheJoinedHandleSymmetric)
{
  // The grabbed handle lies 10 mm from the joint at 0°, the joined curve's 4 mm away at 30°.
  const TPointF j{50, 50};
  TSK_Path* first = add(skivora::test::makeBezier({20, 50}, {30, 40}, j + TPointF{10, 0}, j), true);
  const float r = 30.0f * float(M_PI) / 180.0f;
  TSK_Path* second =
      add(skivora::test::makeBezier(j, j + TPointF{4 * std::cos(r), 4 * std::sin(r)}, {70, 60}, {80, 50}), false);
  window->tools().TakeUndoSnapshot();
  TBezierEditingInfo& grabbed = window->tools().canvasInput().input().FBezierEditInfo;
  // Puts in place by hand what grabbing a handle would leave behind: editing is on, the curve is
  // the first one, and false selects its handle at the joint's end. It is a reference into the
  // live input state, so the command sees it.
  grabbed = {true, first, false};
  ShapeEditCommands* edits = window->tools().canvasInput().features().edits;
  ASSERT_NE(edits, nullptr);
  edits->MakeOpponentHandleSymmetric();
  // The handle at (60, 50) is mirrored through the joint (50, 50) to (40, 50). The joined curve
  // takes both direction and length from the grabbed handle, so its own 4 mm at 30° are gone.
  EXPECT_NEAR(second->FBezierCp1.x, j.x - 10, 1e-3f);
  EXPECT_NEAR(second->FBezierCp1.y, j.y, 1e-3f);
  EXPECT_FALSE(grabbed.IsBezierEditing);
  window->tools().actUndo->trigger();
  EXPECT_NEAR(doc().at(1)->FBezierCp1.x, j.x + 4 * std::cos(r), 1e-3f) << "one undo step";
}

// Chains of short lines with gaps between them, and beside them a pile of copies of a curve 0.001
// mm apart: the rings of every gap of the lines stay, the pile's gaps are left out, and a second
// banner under the check's own tells how many ends were left out.
TEST_F(DrawingAidsWindow, APileBesideTheDrawingLeavesItsGapsRingedAndTellsWhatWasLeftOut)
{
  // In each chain the lines are 1 mm long and start 1.1 mm apart, which leaves nine gaps of 0.1 mm
  // between ten lines; 20 chains make the 180 warnings. The chains lie 5 mm apart, too far to form
  // gaps with one another.
  for (int chain = 0; chain < 20; ++chain)
    for (int k = 0; k < 10; ++k) {
      const float x = float(k) * 1.1f;
      add(skivora::test::makeLine({x, float(chain) * 5}, {x + 1, float(chain) * 5}), false);
    }
  window->tools().TakeUndoSnapshot();
  ASSERT_EQ(lint().FLintWarnings().size(), 180u);
  // A copy, because the list is filled anew by the later checks and has to be compared with this
  // state twice.
  const std::vector<TLintWarning> lines = lint().FLintWarnings();
  for (int i = 0; i < 400; ++i) {
    const float d = float(i) * 0.001f;
    add(skivora::test::makeBezier({100 + d, 0}, {110 + d, 20}, {120 + d, -20}, {130 + d, 0}), true);
  }
  window->tools().TakeUndoSnapshot();
  EXPECT_EQ(lint().FLintWarnings(), lines);
  // Each of the 400 curves has two ends. Copies lie 0.001 mm apart, so the whole pile spreads over
  // just 0.399 mm at either end, and all 800 ends count as lying over others.
  EXPECT_EQ(lint().overlaidEnds(), 800u);
  EXPECT_TRUE(lint().FLintAnimTimer()->isActive());
  std::vector<Banner> banners;
  lint().collectBanners(banners);
  ASSERT_EQ(banners.size(), 2u);
  EXPECT_EQ(banners[0].text, "This drawing has alignment/connection problems. Fix them from the Edit menu.");
  EXPECT_EQ(banners[1].row, BannerRow::LintWarning);
  EXPECT_EQ(banners[1].text,
            "At 800 end(s) of shapes lying over one another, gaps between them and T-junctions are not shown.");

  // Undo takes the pile and its banner away; the lines' rings stay.
  window->tools().actUndoExecute();
  EXPECT_EQ(lint().FLintWarnings(), lines);
  // Emptied first, so that the two banners from before the undo cannot be counted again.
  banners.clear();
  lint().collectBanners(banners);
  EXPECT_EQ(banners.size(), 1u);
}

// A fan of 150 lines starting on a circle of radius 0.06 mm: their starts lie 0.05 to 0.12 mm
// apart, each near dozens of others, but no line lies over another. Every gap is ringed, as the
// whole check lists it, and no banner tells of gaps left out.
TEST_F(DrawingAidsWindow, AFanOfLinesFromATinyCircleHasEveryGapRingedAndNoBannerOfGapsLeftOut)
{
  // The lines leave the centre at steps of 2.4° and run 10 mm outward. Their outer ends are about
  // 0.42 mm apart, while opposite starts are 0.12 mm apart.
  for (int i = 0; i < 150; ++i) {
    const double a = 2 * M_PI * i / 150;
    const TPointF u{float(std::cos(a)), float(std::sin(a))};
    add(skivora::test::makeLine(u * 0.06f, u * 10.06f), false);
  }
  window->tools().TakeUndoSnapshot();
  const std::vector<TLintWarning> whole =
      RunDrawingLint(doc(), window->state().document.FIntersections, window->state().settings);
  // Makes sure that the whole check finds gaps here at all; two lists without one would be equal
  // and prove nothing.
  ASSERT_TRUE(
      std::any_of(whole.begin(), whole.end(), [](const TLintWarning& w) { return w.Kind == TLintKind::lkGap; }));
  EXPECT_EQ(lint().FLintWarnings(), whole);
  EXPECT_EQ(lint().overlaidEnds(), 0u);
  std::vector<Banner> banners;
  lint().collectBanners(banners);
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].text, "This drawing has alignment/connection problems. Fix them from the Edit menu.");
}

TEST_F(DrawingAidsWindow, TheBlinkPhaseWrapsAfterAHundredThousand)
{
  // A float holds whole numbers of this size exactly, so adding 1 a hundred thousand times gives
  // exactly 100000. That value is still allowed, and the next tick goes back to 0.
  for (int i = 0; i < 100000; ++i) lint().LintAnimTimerTick();
  EXPECT_FLOAT_EQ(lint().FLintAnimPhase(), 100000.0f);
  lint().LintAnimTimerTick();
  EXPECT_FLOAT_EQ(lint().FLintAnimPhase(), 0.0f);
}

} // namespace

namespace {

// Compares the lists entry by entry, so the order counts too. When the sizes differ, the ASSERT
// leaves this helper before an index can run past the shorter list, and the calling test goes on
// with its next step.
void expectSameWarnings(const std::vector<TLintWarning>& shown, const std::vector<TLintWarning>& full,
                        const std::string& step)
{
  ASSERT_EQ(shown.size(), full.size()) << step;
  for (size_t i = 0; i < full.size(); ++i) {
    EXPECT_EQ(shown[i].Kind, full[i].Kind) << step << " #" << i;
    EXPECT_EQ(shown[i].Point, full[i].Point) << step << " #" << i;
    EXPECT_EQ(shown[i].Info, full[i].Info) << step << " #" << i;
  }
}

} // namespace

TEST_F(DrawingAidsWindow, AfterEveryUndoAndRedoTheWarningsAreThoseOfTheWholeDrawing)
{
  const float rad = 0.3f * float(M_PI) / 180.0f;
  add(skivora::test::makeLine({10, 10}, {10 + 40 * std::cos(rad), 10 + 40 * std::sin(rad)}), false); // near an axis
  TSK_Path* a = add(skivora::test::makeLine({0, 30}, {20, 30}), false);
  add(skivora::test::makeLine({20.1f, 30}, {20.1f, 50}), false); // a gap at (20, 30)
  add(skivora::test::makeLine({40, 0}, {40, 20}), false);
  add(skivora::test::makeLine({30, 10}, {39.9f, 10}), false); // a T-gap beside the line at x = 40
  window->tools().TakeUndoSnapshot();

  // Runs the check afresh over the current document at each call, which gives the yardstick for
  // the list the window keeps through edits, undo and redo.
  const auto full = [&] {
    return RunDrawingLint(doc(), window->state().document.FIntersections, window->state().settings);
  };
  expectSameWarnings(lint().FLintWarnings(), full(), "as drawn");
  // Without a warning at the start, the comparisons that follow could pass on empty lists.
  ASSERT_FALSE(full().empty());

  // A table of edits, each its own undo step.
  const std::vector<std::pair<std::string, std::function<void()>>> edits = {
      {"a line moved to close the gap",
       [&] {
         // Moves the end from x = 20 to x = 20.1, exactly onto the start of the upright line, so
         // the gap of 0.1 mm goes away.
         a->drawLinePath({0, 30}, {20.1f, 30});
       }},
      {"a new line almost on an axis",
       [&] {
         // A rise of 0.1 over 30 mm is about 0.19°, close enough to level to be listed.
         add(skivora::test::makeLine({0, 60}, {30, 60.1f}), false);
       }},
      {"a shape removed", [&] { doc().removeShapes({doc().at(doc().count() - 1)}); }},
      {"a line moved beside another",
       [&] {
         // The end now misses the upright line's start at (20.1, 30) by 0.15 in x and 0.1 in y,
         // about 0.18 mm, so the gap closed by the first edit opens again.
         doc().at(1)->drawLinePath({0, 30}, {19.95f, 30.1f});
       }},
  };
  for (const auto& [name, edit] : edits) {
    edit();
    window->tools().TakeUndoSnapshot();
    expectSameWarnings(lint().FLintWarnings(), full(), name);
  }
  // True is a redo, false an undo. With the four edits numbered 1 to 4, the walk goes 3, 2, 3, 2,
  // 1, 2, 3, 4, 3, 4. It visits states more than once from both sides, never runs out of redo
  // steps and ends at the newest state.
  const std::vector<bool> steps = {false, false, true, false, false, true, true, true, false, true};
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i])
      window->tools().actRedoExecute();
    else
      window->tools().actUndoExecute();
    expectSameWarnings(lint().FLintWarnings(), full(), std::string(steps[i] ? "redo " : "undo ") + std::to_string(i));
  }
  // A layer hidden after the last step, then undone to a step seen before.
  const int32_t layer = window->state().layers.FActiveLayer;
  doc().SetlayerVisible(layer, false);
  // Hiding the layer takes no undo snapshot, so the check has to be asked for by hand before the
  // list is read. All shapes lie on this one layer, which is why no warning may remain.
  window->tools().RefreshLint();
  expectSameWarnings(lint().FLintWarnings(), full(), "layer hidden");
  EXPECT_TRUE(lint().FLintWarnings().empty());
  window->tools().actUndoExecute();
  expectSameWarnings(lint().FLintWarnings(), full(), "undo with the layer shown again");
}
