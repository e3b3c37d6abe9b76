// The measuring and marking aids in the main window, offscreen: three clicks of the dimension
// tool make a dimension (and the preview paints on the way), "Inside" follows "Single Line",
// the option letters toggle their boxes, S shows the ruler along a drawn outline and hides it,
// F5 hides the dimension shapes, the distance-mark and centre-line tools mark a line, and a text
// typed after a click of the text tool is committed on Enter (Cancel before leaves nothing); the
// banner of hidden drawing lines sits at the top-left corner and the tool previews paint (the arc
// through three points once the second is picked, the relative-angle arc of the line tool);
// "Show filled shapes" off greys out "Show leather simulation" without unticking it.
#include "canvas/CanvasInput.h"
#include "canvas/ToolButtons.h"
#include "document/EditState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/SnapState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "shell/ui/MarkingController.h"
#include "shell/ui/TextToolController.h"
#include "support/CallRecordingPainter.h"
#include "support/MainWindowFixture.h"
#include "support/ShapeFactory.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace skivora;
using namespace skivora::ui;

namespace {

class MarkingWindow : public test::MainWindowFixture {
protected:
  MarkingWindow() : MainWindowFixture("marking-window") {}

  // Adds a line to the active layer and brings its intersections up to date. The raw pointer is
  // taken before the move, which leaves `line` empty; the document owns the shape from then on.
  TSK_Path* addLine(TPointF a, TPointF b)
  {
    auto line = test::makeLine(a, b, doc().getNextID());
    TSK_Path* added = line.get();
    doc().add(std::move(line), window->state().layers.FActiveLayer);
    window->tools().editContext().UpdateIntersectionsOf(added);
    return added;
  }
  // Goes through the real button, so the tool changes as on a user's click; Qt ignores click() on
  // a disabled button.
  void press(ToolButton tool) { window->canvas().toolButton(tool)->click(); }
  int dimensionShapes()
  {
    int n = 0;
    for (const TSK_Path* s : doc())
      if (s->FIsDimensionLine) ++n;
    return n;
  }
};

} // namespace

TEST_F(MarkingWindow, ThreeClicksMakeADimensionAndThePreviewPaints)
{
  addLine({0, 0}, {100, 0});
  press(ToolButton::sbDimensionLine);
  click({0, 0});
  moveTo({60, 10});
  EXPECT_FALSE(canvas()->grab().isNull()) << "the preview from one point";
  click({100, 0});
  // Model y grows downwards on the screen, so -20 is 200 pixels above the canvas's top edge. The
  // third click still arrives there, because sendEvent does not check the position against the
  // widget.
  moveTo({50, -20});
  EXPECT_FALSE(canvas()->grab().isNull()) << "the preview placed by the pointer";
  click({50, -20});
  // 1 + 2 + 2 = 5; the measured line is in the document too but does not carry the dimension flag,
  // so it is not counted.
  EXPECT_EQ(dimensionShapes(), 5) << "label, two half-lines, two extension lines";
  // The third click ends the dimension, so the next click starts a new one instead of adding a
  // fourth point.
  EXPECT_TRUE(window->state().input.Clicked_Points.empty());

  key(Qt::Key_F5, QString());
  window->marking().actShowHideDimensionLinesExecute();
  EXPECT_FALSE(window->state().paint.FShowDimensionShapes) << "the key and the action toggle once";
}

TEST_F(MarkingWindow, InsideFollowsSingleLineAndTheLettersToggleTheBoxes)
{
  MarkingController& m = window->marking();
  EXPECT_FALSE(m.chkDms_TextInside->isEnabled());
  press(ToolButton::sbDimensionLine);
  key(Qt::Key_S, "s");
  EXPECT_TRUE(m.chkDms_SingleLine->isChecked());
  EXPECT_TRUE(m.chkDms_TextInside->isEnabled());
  EXPECT_FALSE(window->state().paint.FShowRuler) << "with the dimension tool S is Single Line";
  key(Qt::Key_W, "w");
  EXPECT_TRUE(m.chkDms_ArrowOnly->isChecked());
  key(Qt::Key_R, "r");
  EXPECT_TRUE(m.chkDms_TextReverse->isChecked());
  // Comes after S on purpose: the Inside box is enabled only now that Single Line is ticked.
  key(Qt::Key_I, "i");
  EXPECT_TRUE(m.chkDms_TextInside->isChecked());
}

TEST_F(MarkingWindow, SShowsTheRulerAlongAnOutlineAndHidesIt)
{
  addLine({0, 0}, {40, 0});
  addLine({40, 0}, {40, 30});
  // The pointer must be on the outline's start before S is pressed, as the ruler's start point is
  // checked against it below.
  moveTo({0, 0});
  key(Qt::Key_S, "s");
  ASSERT_TRUE(window->state().paint.FShowRuler);
  EXPECT_EQ(window->state().paint.FRulerRealSt, TPointF(0, 0));
  // The far end of the second line, so the ruler is painted with the pointer past the corner at
  // (40, 0).
  moveTo({40, 30});
  EXPECT_FALSE(canvas()->grab().isNull());
  key(Qt::Key_S, "s");
  EXPECT_FALSE(window->state().paint.FShowRuler);
}

TEST_F(MarkingWindow, DistanceMarksAndCentreLinesMarkALine)
{
  addLine({0, 0}, {40, 0});
  // Counts the line just added, so the expected totals are relative: 1 before, 2 after the centre
  // line, 3 after the distance mark.
  const int before = doc().count();
  press(ToolButton::sbCenterLine);
  click({0, 0});
  moveTo({30, 0});
  EXPECT_FALSE(canvas()->grab().isNull()) << "the centre-line preview";
  click({40, 0});
  EXPECT_EQ(doc().count(), before + 1) << "one centre line at two divisions";

  press(ToolButton::sbDistMarkLine);
  moveTo({0, 0});
  click({0, 0});
  // Stops here if the first click was not kept, since the second would then be taken for the first
  // and the count below would mislead.
  ASSERT_EQ(window->state().input.Clicked_Points.size(), 1u);
  moveTo({10, 1});
  EXPECT_FALSE(canvas()->grab().isNull()) << "the distance-mark preview";
  // The pointer is 1 mm off the line, and the click still has to make the mark.
  click({10, 1});
  EXPECT_EQ(doc().count(), before + 2) << "a mark 3 mm along";
}

TEST_F(MarkingWindow, ATextTypedAfterAClickIsCommittedOnEnter)
{
  TextToolController& text = window->textTool();
  const int before = doc().count();
  press(ToolButton::sbText);
  click({10, 10});
  ASSERT_TRUE(text.edText->isEnabled());
  text.edText->setText(" abc ");
  // Sent to the edit field itself, as key() would deliver it to the window.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(text.edText, &enter);
  // Must stop the test on failure: the new shape is read at index `before`, which exists only if
  // the count grew.
  ASSERT_EQ(doc().count(), before + 1);
  const TSK_Path* made = doc()[before];
  EXPECT_EQ(made->FShapeType, TShapeKind::Text);
  // The blanks typed around the word are gone: " abc " is stored as "abc".
  EXPECT_EQ(made->FText, "abc");
  EXPECT_EQ(made->FStartPt, TPointF(10, 10));
  EXPECT_FALSE(canvas()->grab().isNull());

  // A new text cancelled before any Enter leaves nothing behind.
  click({40, 40});
  text.edText->setText("xyz");
  text.btnCancelTextEditing->click();
  // Still the one text committed above; what was typed but not entered never became a shape.
  EXPECT_EQ(doc().count(), before + 1);
  EXPECT_FALSE(text.edText->isEnabled());
}

TEST_F(MarkingWindow, TheHiddenLinesBannerSitsInTheTopLeftCorner)
{
  window->state().paint.FHideStrokeLines = true;
  const QImage picture = canvas()->grab().toImage();
  EXPECT_EQ(picture.pixelColor(1, 1).rgb(), QColor(0xA3, 0x49, 0xA4).rgb());
  window->state().paint.FHideStrokeLines = false;
  // The same pixel without the flag shows that the colour came from the banner and not from the
  // canvas beneath it.
  EXPECT_NE(canvas()->grab().toImage().pixelColor(1, 1).rgb(), QColor(0xA3, 0x49, 0xA4).rgb());
}

TEST_F(MarkingWindow, TheDrawingToolsPreviewsPaint)
{
  addLine({0, 0}, {40, 0});
  for (ToolButton tool : {ToolButton::sbLine, ToolButton::sbRect, ToolButton::sbCircle, ToolButton::sbArc}) {
    SCOPED_TRACE(int(tool));
    press(tool);
    click({5, 5});
    moveTo({35, 25});
    EXPECT_FALSE(canvas()->grab().isNull());
    // Drops the half-drawn shape, so its first point does not carry over to the next tool in the
    // loop.
    key(Qt::Key_Escape, QString());
  }
}

namespace {

// The dotted preview paths of a recorded paint of the window's canvas.
std::vector<test::CallRecordingPainter::Call> previewPaths(TfrmSkiv& window)
{
  // Records the scene's paint calls instead of pixels, so a test can check a preview's kind and
  // bounds. The calls found are copied out, as the recorder ends with this function.
  test::CallRecordingPainter recorder;
  window.canvas().canvasScene().paint(recorder);
  std::vector<test::CallRecordingPainter::Call> found;
  for (const auto& call : recorder.of(test::CallRecordingPainter::Op::Path))
    if (call.stroke.dash == TStrokeDash::Dot && call.stroke.color == window.state().paint.FColor_Drawing)
      found.push_back(call);
  return found;
}

} // namespace

TEST_F(MarkingWindow, TheThreePointArcPreviewPassesThePointer)
{
  press(ToolButton::sbArc);
  auto* threePoints = window->findChild<QRadioButton*>("rbArc_3_points");
  ASSERT_TRUE(threePoints);
  threePoints->setChecked(true);
  click({0, 0});
  moveTo({10, -5});
  EXPECT_TRUE(previewPaths(*window).empty()) << "one point: a straight line";
  click({20, 0});
  // The same pointer position as before the second click, so the picked point alone accounts for
  // the path that now appears.
  moveTo({10, -5});
  const auto paths = previewPaths(*window);
  ASSERT_EQ(paths.size(), 1u);
  // The circle through (0, 0), (20, 0) and (10, -5) has radius (10² + 5²) / (2 · 5) = 12.5 and its
  // centre at (10, 7.5). The arc is less than a half circle with its top at the pointer, so its
  // box is exactly x 0 to 20 and y -5 to 0, or 0 to 200 and -50 to 0 in pixels.
  const QPointF from = px({0, -5});
  const QPointF to = px({20, 0});
  EXPECT_NEAR(paths[0].rect.Left, from.x(), 1.0);
  EXPECT_NEAR(paths[0].rect.Top, from.y(), 1.0) << "the arc reaches up to the pointer";
  EXPECT_NEAR(paths[0].rect.Right, to.x(), 1.0);
  EXPECT_NEAR(paths[0].rect.Bottom, to.y(), 1.0);
}

TEST_F(MarkingWindow, TheRelativeLinePreviewShowsItsAngleArc)
{
  addLine({0, 0}, {40, 0});
  press(ToolButton::sbLine);
  auto* relative = window->findChild<QRadioButton*>("rbLineRelativeAngle");
  ASSERT_TRUE(relative);
  relative->setChecked(true);
  // Starts on the end of the existing line, which gives the angle its reference; the pointer at
  // (20, 10) then makes about 26.6° with it.
  click({0, 0});
  moveTo({20, 10});
  const auto paths = previewPaths(*window);
  ASSERT_EQ(paths.size(), 1u) << "the indicator";
  // 3 mm at the current scale plus a pixel of tolerance: 31 pixels at 10 pixels per millimetre.
  const float reach = 3.0f * window->state().view.FScale.x + 1.0f;
  const QPointF start = px({0, 0});
  // Width plus height above one pixel rules out an arc collapsed to a point, which would pass the
  // two upper limits below.
  EXPECT_GT(paths[0].rect.Right - paths[0].rect.Left + paths[0].rect.Bottom - paths[0].rect.Top, 1.0f);
  EXPECT_LE(std::max(std::fabs(paths[0].rect.Left - start.x()), std::fabs(paths[0].rect.Right - start.x())), reach);
  EXPECT_LE(std::max(std::fabs(paths[0].rect.Top - start.y()), std::fabs(paths[0].rect.Bottom - start.y())), reach);

  relative->setChecked(false);
  // Qt does not uncheck the checked button of an exclusive group on setChecked(false); checking
  // another button is what moves the choice.
  window->findChild<QRadioButton*>("rbLineAngleNone")->setChecked(true);
  EXPECT_TRUE(previewPaths(*window).empty()) << "no indicator without the relative mode";
}

TEST_F(MarkingWindow, FilledShapesOffGreysOutTheLeatherSimulation)
{
  auto* fill = window->findChild<QCheckBox*>("chkFillOn");
  auto* simulator = window->findChild<QCheckBox*>("chkSimulatorOn");
  // findChild gives null when no child has that name and type, and both pointers are used from
  // here on.
  ASSERT_TRUE(fill && simulator);
  EXPECT_TRUE(fill->isChecked());
  EXPECT_TRUE(simulator->isChecked());
  fill->setChecked(false);
  EXPECT_FALSE(simulator->isEnabled());
  // Only the enabled state follows the fill box; the tick is kept, so the user's choice is back
  // once fill is on again.
  EXPECT_TRUE(simulator->isChecked());
  // The scene's own switch has followed the box by now, since Qt emits the toggle signal within
  // setChecked.
  EXPECT_FALSE(window->canvas().canvasScene().switches().chkFillOn);
  fill->setChecked(true);
  EXPECT_TRUE(simulator->isEnabled());
}
