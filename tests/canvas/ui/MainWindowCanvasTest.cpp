// The canvas part of the main window: the canvas, rulers and 40 swatches in the window's layout,
// swatch clicks on a selection, hiding a line type with Ctrl, digit keys, "View All", the
// background switch, the once-per-press print-area toggle, the palette in the settings file, and
// the window painting a drawing with its grid.
#include "canvas/CanvasScene.h"
#include "canvas/LinePalette.h"
#include "canvas/ShapeBounds.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/PalettePanel.h"
#include "canvas/ui/RulerWidget.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/CallRecordingPainter.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace skivora;
using namespace skivora::ui;

namespace {

using skivora::test::AgreeingPrompts;

// A started main window with its own scratch settings folder. The member order matters: folder is
// declared first, so its initializer has prepared the settings folder before the window is built
// with that path. On destruction the window goes first.
struct Window {
  // The tests begin with an empty drawing: no demo document at start.
  std::filesystem::path folder = [] {
    const std::filesystem::path f = test::makeScratchFolder("canvas-window") / "skivora";
    test::turnOffDemoAtStart(f);
    return f;
  }();
  std::unique_ptr<TfrmSkiv> window =
      std::make_unique<TfrmSkiv>(StartupEnvironment{folder, {}}, std::make_unique<AgreeingPrompts>());

  Window()
  {
    // A constructor cannot use the ASSERT macros, so a failed start is thrown; the framework then
    // reports the test as failed instead of running it on a half-built window.
    if (!window->FormCreate()) throw std::runtime_error("the window did not start");
    // The window has a fixed size but is not shown yet. Tests that depend on the canvas's laid-out
    // size call show() and processEvents() themselves.
    window->resize(1200, 800);
  }
  TShapeList& document() { return *window->state().document.PathList; }
  // Puts a shape of the given kind into the live document and returns a reference to it. The list
  // owns the shape, so the reference must not be used once the list has dropped it.
  TSK_Path& add(TShapeKind kind, int32_t paletteIndex)
  {
    auto shape = std::make_unique<TSK_Path>(paletteIndex, 0xFFFFFFFF, 1.0f, TStrokeDash::Solid, document().getNextID());
    shape->FShapeType = kind;
    // The reference is taken before the move, because shape is null afterwards.
    TSK_Path& added = *shape;
    document().add(std::move(shape), 0);
    return added;
  }
};

// Reads the whole file in binary mode, so line ends stay as written. A file that cannot be opened
// gives an empty string, which makes a later search for text in it fail.
std::string readFile(const std::filesystem::path& p)
{
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

} // namespace

TEST(MainWindowCanvas, CanvasRulersAndSwatchesInTheLayout)
{
  Window w;
  EXPECT_NE(qobject_cast<CanvasWidget*>(w.window->canvas().pbox), nullptr);
  EXPECT_NE(qobject_cast<RulerWidget*>(w.window->canvas().pbRulerX), nullptr);
  EXPECT_NE(qobject_cast<RulerWidget*>(w.window->canvas().pbRulerY), nullptr);
  // The search goes through all levels of child widgets. Entries are indexed 0 to 39 while the
  // tooltips count from one, so pbPallet39 reads "#40".
  EXPECT_EQ(w.window->findChildren<PaletteSwatch*>().size(), 40);
  auto* last = w.window->findChild<PaletteSwatch*>("pbPallet39");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->toolTip(), "#40 Offset Preview");
  EXPECT_NE(w.window->findChild<QWidget*>("pnlPalletLeft"), nullptr);
  EXPECT_NE(w.window->findChild<QPushButton*>("btnEditPalette"), nullptr);
  EXPECT_EQ(w.window->canvas().actResetView->shortcut(), QKeySequence("Ctrl+R"));
  EXPECT_EQ(w.window->canvas().actShowHidePrintAreas->shortcut(), QKeySequence(Qt::Key_F7));
  // The settings hold the address of the canvas's own palette, not a copy, so a change to an entry
  // is seen from both sides.
  EXPECT_EQ(w.window->state().settings.FPaletteSettings, &w.window->canvas().FPalletList());
  // The starting view is 10 pixels per millimetre. Later tests rely on it, both to turn pixels
  // into millimetres and to tell a fitted view from an untouched one.
  EXPECT_EQ(w.window->state().view.FScale, TPointF(10.0f, 10.0f));
}

TEST(MainWindowCanvas, SwatchClickGivesTheLineTypeToTheSelection)
{
  Window w;
  TSK_Path& a = w.add(TShapeKind::Line, 1);
  TSK_Path& b = w.add(TShapeKind::Line, 2);
  // A stitch hole is selected along with the two lines to show that a swatch click passes over it:
  // it keeps entry 36 but still loses its selection.
  TSK_Path& hole = w.add(TShapeKind::StitchHole, 36);
  for (TSK_Path* s : {&a, &b, &hole}) s->SetSelected(true);
  w.window->canvas().pbPallet00MouseDown(4, Qt::LeftButton, Qt::NoModifier, {});
  EXPECT_EQ(w.window->canvas().FPalletList().GetSelectedPalletIndex(), 4);
  EXPECT_EQ(a.FPalletIndex, 4);
  // Colour and dash are checked besides the index, since a shape carries its own values for both
  // and they must change together with the entry.
  EXPECT_EQ(b.FColor, 0xFFEE82EEu);
  EXPECT_EQ(b.FDash, TStrokeDash::Dot);
  EXPECT_EQ(hole.FPalletIndex, 36);
  EXPECT_FALSE(a.FSelected);
  EXPECT_FALSE(hole.FSelected);
  EXPECT_TRUE(w.document().FIsChanged);
}

TEST(MainWindowCanvas, SwatchClickOnASelectionIsOneUndoStep)
{
  Window w;
  ToolsController& tools = w.window->tools();
  TSK_Path& line = w.add(TShapeKind::Line, 1);
  line.drawLinePath({0.0f, 0.0f}, {10.0f, 0.0f});
  tools.TakeUndoSnapshot(); // the drawing of the line
  line.SetSelected(true);
  // Counted after the snapshot of the drawn line, so the one step more that is expected below can
  // only come from the swatch click.
  const size_t steps = w.window->state().undo.FUndoList.size();
  w.window->canvas().pbPallet00MouseDown(4, Qt::LeftButton, Qt::NoModifier, {});
  EXPECT_EQ(w.window->state().undo.FUndoList.size(), steps + 1);
  EXPECT_TRUE(tools.actUndo->isEnabled());

  tools.actUndo->trigger(); // takes back the line type only
  ASSERT_EQ(w.document().count(), 1);
  // The shape is read from the document again and not through line, so the check does not depend
  // on undo keeping the same object alive.
  EXPECT_EQ(w.document().at(0)->FPalletIndex, 1);
  tools.actUndo->trigger(); // then the line
  EXPECT_EQ(w.document().count(), 0);
}

TEST(MainWindowCanvas, CtrlClickAndDigitKeysShowAndHideLineTypes)
{
  Window w;
  LinePalette& palette = w.window->canvas().FPalletList();
  // With Ctrl a click flips the visibility of entry 3 and leaves the chosen entry at 0; the second
  // click flips it back.
  w.window->canvas().pbPallet00MouseDown(3, Qt::LeftButton, Qt::ControlModifier, {});
  EXPECT_FALSE(palette[3].FIsVisible);
  EXPECT_EQ(palette.GetSelectedPalletIndex(), 0); // a toggle does not choose the entry
  w.window->canvas().pbPallet00MouseDown(3, Qt::LeftButton, Qt::ControlModifier, {});
  EXPECT_TRUE(palette[3].FIsVisible);
  // The key '0' stands for the tenth entry, index 9. As with the swatches, the plain key chooses
  // the entry and Ctrl with the key hides it.
  w.window->canvas().SelectPaletteByKey('0', Qt::NoModifier);
  EXPECT_EQ(palette.GetSelectedPalletIndex(), 9);
  w.window->canvas().SelectPaletteByKey('0', Qt::ControlModifier);
  EXPECT_FALSE(palette[9].FIsVisible);
  w.window->canvas().pbPallet00DblClick(5);
  EXPECT_TRUE(w.window->state().paint.FShowDblClickLilneTypeChangeWarning);
}

TEST(MainWindowCanvas, ViewAllFitsTheDrawingToTheCanvas)
{
  Window w;
  w.window->show();
  // The events must be processed before fitting, because the expected view is computed from the
  // canvas's width and height after layout.
  QApplication::processEvents();
  w.add(TShapeKind::Line, 2).drawLinePath({0.0f, 0.0f}, {100.0f, 50.0f});
  w.window->canvas().actResetView->trigger();
  // The expected view comes from the same viewAll function, so this checks that the action hands
  // over the right drawing and canvas size and stores the result, not the arithmetic of the fit.
  const ViewTransform expected =
      viewAll(w.document(), float(w.window->canvas().pbox->width()), float(w.window->canvas().pbox->height()));
  EXPECT_EQ(w.window->state().view.FScale, expected.scale);
  EXPECT_EQ(w.window->state().view.FOffset, expected.offset);
  EXPECT_NE(w.window->state().view.FScale, TPointF(10.0f, 10.0f));
  // An empty drawing has nothing to fit, so the view returns to the starting scale of 10 and a
  // zero offset.
  w.document().clearAll();
  w.window->canvas().actResetViewExecute();
  EXPECT_EQ(w.window->state().view.FScale, TPointF(10.0f, 10.0f));
  EXPECT_EQ(w.window->state().view.FOffset, TPointF(0.0f, 0.0f));
}

// Regression: "View All" on a 12 m drawing took the scale 0.1 and showed x -5,950 … 2,050 mm
// of -6,000 … 6,000; a 1.5 m hide lost its left and right edges at 0.6. Each drawing is shown
// whole on the window's canvas.
TEST(MainWindowCanvas, ViewAllShowsAWholeDrawingMetresWide)
{
  Window w;
  w.window->show();
  QApplication::processEvents();
  for (const TRectF drawing : {TRectF(-6000.0f, -3000.0f, 6000.0f, 3000.0f), TRectF(0.0f, 0.0f, 1500.0f, 1000.0f)}) {
    SCOPED_TRACE(drawing.width());
    w.document().clearAll();
    w.add(TShapeKind::Line, 2).drawLinePath(drawing.topLeft(), {drawing.Right, drawing.Bottom});
    w.add(TShapeKind::Line, 2).drawLinePath({drawing.Left, drawing.Bottom}, {drawing.Right, drawing.Top});
    w.window->canvas().actResetView->trigger();
    const float width = float(w.window->canvas().pbox->width());
    const float height = float(w.window->canvas().pbox->height());
    const ViewState& view = w.window->state().view;
    // Two opposite corners are enough, because the view only scales and shifts each axis. For
    // example, with scale 0.08 and offset 500, x from -6000 to 6000 lands on 20 to 980.
    for (const TPointF corner : {drawing.topLeft(), TPointF{drawing.Right, drawing.Bottom}}) {
      const TPointF p{corner.x * view.FScale.x + view.FOffset.x, corner.y * view.FScale.y + view.FOffset.y};
      EXPECT_GE(p.x, 0.0f);
      EXPECT_LE(p.x, width);
      EXPECT_GE(p.y, 0.0f);
      EXPECT_LE(p.y, height);
    }
  }
}

// Regression: "View All" on a 12 m drawing (below 0.1 pixels per millimetre) ran the rulers'
// labels together ("500100015002000") and made the vertical ruler a solid block. On both rulers
// as painted, the labels stand apart: every run of label ink is one label's length at most.
TEST(MainWindowCanvas, ViewAllOfTwelveMetresKeepsTheRulerLabelsApart)
{
  Window w;
  w.window->show();
  QApplication::processEvents();
  const TRectF drawing(-6000.0f, -3000.0f, 6000.0f, 3000.0f);
  w.add(TShapeKind::Line, 2).drawLinePath(drawing.topLeft(), {drawing.Right, drawing.Bottom});
  w.add(TShapeKind::Line, 2).drawLinePath({drawing.Left, drawing.Bottom}, {drawing.Right, drawing.Top});
  w.window->canvas().actResetView->trigger();
  QApplication::processEvents();
  // Makes sure the case is really reached: 12,000 mm on a canvas narrower than 1,200 pixels needs
  // a scale below 0.1.
  ASSERT_LT(w.window->state().view.FScale.x, 0.1f);
  for (QWidget* ruler : {w.window->canvas().pbRulerX, w.window->canvas().pbRulerY}) {
    const bool horizontal = ruler == w.window->canvas().pbRulerX;
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    const QImage shot = ruler->grab().toImage();
    const int length = horizontal ? shot.width() : shot.height();
    // Label ink stands out from the ruler's own colour; the ticks, at 0.4 opacity, much less.
    std::array<int, 256> counts{};
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ++counts[size_t(shot.pixelColor(x, y).lightness())];
    // The most frequent lightness in the picture is taken as the ruler's own colour, so the test
    // does not depend on a particular colour scheme.
    const int background = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    // Tells whether a label has ink at this position along the ruler, looking only at the first 14
    // pixels across it. The lightness must differ from the background by more than 130 of 255,
    // which leaves the faint ticks out.
    const auto inked = [&](int along) {
      for (int across = 0; across < 14; ++across) {
        const QColor c = horizontal ? shot.pixelColor(along, across) : shot.pixelColor(across, along);
        if (std::abs(c.lightness() - background) > 130) return true;
      }
      return false;
    };
    std::vector<int> runs; // lengths of the runs of ink, gaps of a pixel or two bridged
    // No run is open while start is -1. With lastInk at -10, ink at position 0 is already more
    // than 3 away and opens the first run.
    int start = -1, lastInk = -10;
    for (int p = 0; p < length; ++p) {
      if (!inked(p)) continue;
      // Ink at 5, 6 and 9 is one run, as 9 - 6 is 3 and only two empty pixels lie between. Had the
      // next ink been at 10, the run 5 to 6 would be stored with length 2 and a new one opened.
      if (p - lastInk > 3) {
        if (start >= 0) runs.push_back(lastInk - start + 1);
        start = p;
      }
      lastInk = p;
    }
    // A run is stored only when the next one begins, so the last one has to be added after the
    // loop.
    if (start >= 0) runs.push_back(lastInk - start + 1);
    // Without this, a ruler with no labels would pass the length check below, as there would be no
    // run to test.
    ASSERT_GE(runs.size(), 3u) << "labels are written";
    // The longest label here, "-6000", is about 40 pixels at the labels' size.
    for (const int run : runs) EXPECT_LT(run, 60);
  }
}

TEST(MainWindowCanvas, ViewAllShowsItsScaleInTheStatusBar)
{
  Window w;
  w.add(TShapeKind::Line, 2).drawLinePath({0.0f, 0.0f}, {100.0f, 50.0f});
  w.window->show();
  QApplication::processEvents();
  w.window->canvas().actResetView->trigger();
  const float scale = w.window->state().view.FScale.x;
  // A scale still at its starting value would make the text match without any fit having taken
  // place.
  ASSERT_NE(scale, 10.0f);
  // The status line cuts the scale to two decimals and does not round: 8.679 is shown as 8.67. The
  // comma closes the number, so a text with further digits does not match.
  const QString shown =
      QString::fromStdString("Scale " + formatShortNumber(std::trunc(double(scale) * 100.0) / 100.0) + ",");
  EXPECT_TRUE(w.window->canvas().lblStatus->text().startsWith(shown))
      << w.window->canvas().lblStatus->text().toStdString();
}

TEST(MainWindowCanvas, StatusLineReadsCoordinateInfoUntilThePointerMoves)
{
  Window w;
  w.window->show();
  QApplication::processEvents();
  QLabel* status = w.window->canvas().lblStatus;
  EXPECT_EQ(status->text(), "Coordinate Info:");
  // While the pointer has not moved, the text is a translated phrase, so it has to follow each
  // change of language.
  w.window->ApplyLanguage("de");
  EXPECT_EQ(status->text(), "Koordinaten-Info:");
  w.window->ApplyLanguage("en");
  EXPECT_EQ(status->text(), "Coordinate Info:");
  const QPointF at(200, 100);
  QMouseEvent move(QEvent::MouseMove, at, w.window->canvas().pbox->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // sendEvent delivers the move at once, so the text can be read on the next line. At 10 pixels
  // per millimetre and no offset, pixel (200, 100) is (20.00, 10.00).
  QApplication::sendEvent(w.window->canvas().pbox, &move);
  EXPECT_EQ(status->text(), "Scale 10, Pos: (20.00, 10.00)");
}

TEST(MainWindowCanvas, DocumentNamedOnTheCommandLineIsFittedToTheLaidOutWindow)
{
  const auto folder = test::makeScratchFolder("canvas-args");
  TShapeList doc;
  doc.add(test::makeLine({0.0f, 0.0f}, {100.0f, 50.0f}, 1), 0);
  // The file must exist before the window starts, as its path is passed in like a command line
  // argument. The Window struct above passes no arguments, so this test builds its window by hand.
  writeDocumentFile(folder / "bag.skc", doc, {});
  TfrmSkiv window(StartupEnvironment{folder / "skivora", {(folder / "bag.skc").string()}},
                  std::make_unique<AgreeingPrompts>());
  ASSERT_TRUE(window.FormCreate());
  window.resize(1200, 800);
  window.show();
  // The window is laid out and its one-shot set-up after showing has run.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const CanvasWidget& canvas = *window.canvas().pbox;
  const ViewTransform fitted =
      viewAll(*window.state().document.PathList, float(canvas.width()), float(canvas.height()));
  EXPECT_EQ(window.state().view.FScale, fitted.scale);
  EXPECT_EQ(window.state().view.FOffset, fitted.offset);
  window.canvas().actResetView->trigger(); // Ctrl+R finds it fitted already
  EXPECT_EQ(window.state().view.FScale, fitted.scale);
}

TEST(MainWindowCanvas, BackgroundSwitchFollowsThroughPaletteAndCanvas)
{
  Window w;
  w.window->canvas().actSetGridBackgroundWhiteExecute();
  EXPECT_FALSE(w.window->state().paint.FIsBlackBackgroundMode);
  // Entry 0 has a colour for each background: dark blue on white here, and aqua again after the
  // switch back to black.
  EXPECT_EQ(w.window->canvas().FPalletList()[0].GetColor(), 0xFF00008Bu);
  EXPECT_TRUE(w.window->canvas().actSetGridBackgroundWhite->isChecked());
  EXPECT_FALSE(w.window->canvas().actSetGridBackgroundBlack->isChecked());
  // The scene keeps its own stroke colours, so the switch has to reach them as well as the
  // palette.
  EXPECT_EQ(w.window->canvas().canvasScene().strokeDefs().RulerColor, 0xFF8C00u | 0xFF000000u);
  w.window->canvas().actSetGridBackgroundBlackExecute();
  EXPECT_EQ(w.window->canvas().FPalletList()[0].GetColor(), 0xFF00FFFFu);
}

TEST(MainWindowCanvas, F7TogglesThePrintAreasOncePerPress)
{
  Window w;
  const bool before = w.window->state().paint.FShowPrintAreas;
  w.window->canvas().actShowHidePrintAreasExecute();
  // Both calls come without a turn of the event loop between them. If the second also toggled, the
  // value would be back at before and the check below would fail.
  w.window->canvas().actShowHidePrintAreasExecute(); // the same press delivered twice
  EXPECT_NE(w.window->state().paint.FShowPrintAreas, before);
  w.window->canvas().actShowHideGridExecute();
  EXPECT_FALSE(w.window->state().paint.FShowGrid);
}

TEST(MainWindowCanvas, PaletteGoesToTheSettingsFile)
{
  const auto folder = test::makeScratchFolder("canvas-window-settings") / "skivora";
  {
    // The first window lives in its own block, so it is closed and destroyed before the second one
    // starts from the same folder.
    TfrmSkiv window(StartupEnvironment{folder, {}}, std::make_unique<AgreeingPrompts>());
    ASSERT_TRUE(window.FormCreate());
    window.canvas().FPalletList()[5].FColor_BlackMode = 0xFF123456;
    window.show();
    window.close();
  }
  // The heading is searched without its closing bracket, so whatever follows the name in it does
  // not matter.
  EXPECT_NE(readFile(folder / "sk_options.ini").find("[LinePallet"), std::string::npos);
  TfrmSkiv again(StartupEnvironment{folder, {}}, std::make_unique<AgreeingPrompts>());
  ASSERT_TRUE(again.FormCreate());
  EXPECT_EQ(again.canvas().FPalletList()[5].FColor_BlackMode, 0xFF123456u);
}

TEST(MainWindowCanvas, TheWindowPaintsTheDrawingWithItsGrid)
{
  Window w;
  w.window->show();
  QApplication::processEvents();
  // At 10 pixels per millimetre this line runs from x 20 to 300 at y 50, so the pixel (150, 50)
  // read below lies well inside it.
  w.add(TShapeKind::Line, 10).drawLinePath({2.0f, 5.0f}, {30.0f, 5.0f});
  w.window->canvas().RefreshCanvas();
  const QImage shot = w.window->canvas().pbox->grab().toImage();
  const QColor red = shot.pixelColor(150, 50);
  // The limits are loose, so that smoothing at the line's edge does not fail the test while a grid
  // or background pixel would.
  EXPECT_GT(red.red(), 150);
  EXPECT_LT(red.green(), 80);
  EXPECT_GT(shot.pixelColor(100, 300).red(), 40); // a strong grid line at 10 mm
}

// Where the scene writes the scale bar's text ("… mm") on the window's canvas.
TRectF scaleBarText(TfrmSkiv& window)
{
  // The recording painter is given the canvas widget's size, so the text is placed where the
  // window would place it. If no text ends in " mm", the test is marked failed and an empty
  // rectangle is returned.
  test::CallRecordingPainter canvas(float(window.canvas().pbox->width()), float(window.canvas().pbox->height()));
  window.canvas().canvasScene().paint(canvas);
  for (const auto& text : canvas.of(test::CallRecordingPainter::Op::Text))
    if (text.text.ends_with(" mm")) return text.rect;
  ADD_FAILURE() << "no scale bar text";
  return {};
}

// The scale bar moves below the demo panel over the canvas's top right corner while it shows.
TEST(MainWindowCanvas, TheScaleBarKeepsClearOfTheDemoPanel)
{
  Window w;
  w.window->show();
  QApplication::processEvents();
  const TRectF alone = scaleBarText(*w.window);
  w.window->pnlOpenDemoAtStartup->show();
  QApplication::processEvents();
  // Moves the panel's rectangle into the canvas's coordinates by taking off the canvas's position,
  // which needs both widgets to have the same parent.
  const QRect panel = w.window->pnlOpenDemoAtStartup->geometry().translated(-w.window->canvas().pbox->pos());
  // If the panel ended above the bar's usual place, the bar would clear it without moving and the
  // next check would prove nothing.
  ASSERT_GT(panel.bottom(), int(alone.Top)) << "the panel covers the bar's corner";
  // QRect::bottom() is the last row inside, so the first free row is y plus height: a panel at y
  // 10 with height 50 has bottom 59 and leaves row 60 free.
  EXPECT_GE(scaleBarText(*w.window).Top, float(panel.y() + panel.height()));
  auto* close = w.window->findChild<QToolButton*>("sbCloseDemoPanel");
  ASSERT_NE(close, nullptr);
  close->click();
  QApplication::processEvents();
  EXPECT_TRUE(w.window->pnlOpenDemoAtStartup->isHidden());
  EXPECT_EQ(scaleBarText(*w.window).Top, alone.Top) << "back in its corner";
}

TEST(MainWindowCanvas, ViewAllDuringStartUpFitsTheShownCanvas)
{
  Window w;
  w.add(TShapeKind::Line, 2).drawLinePath({0.0f, 0.0f}, {100.0f, 50.0f});
  // The window is not shown yet, so the canvas lacks its final size. The view must still end up
  // fitted to the size it has once shown.
  w.window->canvas().actResetViewExecute(); // as a document opened from the command line does
  w.window->show();
  QApplication::processEvents();
  const ViewTransform expected =
      viewAll(w.document(), float(w.window->canvas().pbox->width()), float(w.window->canvas().pbox->height()));
  EXPECT_EQ(w.window->state().view.FScale, expected.scale);
  EXPECT_EQ(w.window->state().view.FOffset, expected.offset);
  // Once fitted, resizing the window keeps the user's view.
  w.window->state().view.FScale = {3.0f, 3.0f};
  // The scale of 3 is one that no fit set. If resizing fitted the drawing again, it would be
  // overwritten.
  w.window->resize(1000, 700);
  QApplication::processEvents();
  EXPECT_EQ(w.window->state().view.FScale, TPointF(3.0f, 3.0f));
}
