// The main window's canvas part: the canvas with its rulers in the canvas area, the line-type
// palette with its swatches and editor, the view commands ("View All", grid, print areas), the
// switch between the dark and the white background, and "Recalc Intersections".
#include "canvas/CanvasScene.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "canvas/PaintErrorLog.h"
#include "canvas/PaintRules.h"
#include "canvas/ShapeBounds.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/PalettePanel.h"
#include "canvas/ui/RulerWidget.h"
#include "canvas/ui/TfrmEditPallet.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/ui/TfrmSkiv.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace skivora::ui {

// Puts the drawing canvas, its two rulers and the line palette into the window and carries out the
// commands that change how the drawing is shown. createCanvas has to run first: it fills this
// struct, and most of the other methods use it without a check. The widgets paint from the scene,
// which in turn is built on the editor state, the palette and the error log held here. Most
// commands follow one path: they change the state or the palette, then ask the swatches, the
// canvas and the rulers to repaint.
struct CanvasPart {
  LinePalette palette;
  PaintErrorLog errorLog;
  // Built from references to the palette and the error log, so it stands after them: members are
  // destroyed in reverse order and the scene goes before what it was built on.
  std::unique_ptr<CanvasScene> scene;
  CanvasWidget* canvas = nullptr;
  RulerWidget* rulerX = nullptr;
  RulerWidget* rulerY = nullptr;
  PalettePanel* swatches = nullptr;
  QPushButton* btnEditPalette = nullptr;
  // "View All" ran while the canvas had no size of its own yet (a document opened during
  // start-up): it runs again once the shown canvas is laid out.
  bool fitPending = false;
};

// Qt parents own these widgets too, but a deleted child takes itself off its parent's list, so
// nothing is freed twice as long as this runs while the parents still exist. The edit button is
// left to its parent panel.
void CanvasPartDeleter::operator()(CanvasPart* part) const
{
  // The widgets paint from the scene: they go first.
  delete part->canvas;
  delete part->rulerX;
  delete part->rulerY;
  delete part->swatches;
  delete part;
}

namespace {

// Puts `replacement` where `placeholder` sits in the grid and frees the placeholder.
void replaceInGrid(QGridLayout* grid, QWidget* placeholder, QWidget* replacement)
{
  // A placeholder that is not in this grid gives -1: it is then neither removed nor freed, and the
  // replacement gets no cell.
  const int index = grid->indexOf(placeholder);
  if (index < 0) return;
  int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
  // The cell has to be read before removeWidget, after which the index no longer stands for the
  // placeholder.
  grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
  grid->removeWidget(placeholder);
  delete placeholder;
  grid->addWidget(replacement, row, column, rowSpan, columnSpan);
}

} // namespace

void TfrmSkiv::createCanvas()
{
  m_canvas.reset(new CanvasPart);
  CanvasPart& part = *m_canvas;
  // The state gets a bare pointer into the part, so it holds only while m_canvas keeps this part.
  m_state->FPaletteSettings = &part.palette;
  part.palette.setBlackBackgroundMode(m_state->FIsBlackBackgroundMode);
  part.scene = std::make_unique<CanvasScene>(*m_state, part.palette, part.errorLog);
  part.scene->setStrokeDefs(ApplyStrokeDefs(m_state->FIsBlackBackgroundMode));

  part.canvas = new CanvasWidget(*part.scene, canvasFrame);
  part.canvas->setObjectName("pbox");
  part.canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  part.canvas->setMinimumSize(200, 150);
  part.rulerX = new RulerWidget(*part.scene, Qt::Horizontal, canvasFrame);
  part.rulerX->setObjectName("pbRulerX");
  part.rulerY = new RulerWidget(*part.scene, Qt::Vertical, canvasFrame);
  part.rulerY->setObjectName("pbRulerY");
  if (auto* grid = qobject_cast<QGridLayout*>(canvasFrame->layout())) {
    replaceInGrid(grid, pbox, part.canvas);
    replaceInGrid(grid, pbRulerX, part.rulerX);
    replaceInGrid(grid, pbRulerY, part.rulerY);
  }
  // A resize fits the drawing only while a fit is pending and the canvas is visible.
  // actResetViewExecute then clears the flag, so later resizes leave the user's zoom and offset
  // alone.
  connect(part.canvas, &CanvasWidget::sizeChanged, this, [this] {
    if (m_canvas->fitPending && m_canvas->canvas->isVisible()) actResetViewExecute();
  });
  // replaceInGrid has freed the form's placeholders, so the members must be pointed at the new
  // widgets before anything else uses them.
  pbox = part.canvas;
  pbRulerX = part.rulerX;
  pbRulerY = part.rulerY;
  // The hint panels float over the canvas.
  for (QWidget* hint : {pnlOpenDemoAtStartup, pnlTutorial})
    if (hint) hint->raise();

  auto* paletteColumn = new QVBoxLayout(pnlPallet);
  paletteColumn->setContentsMargins(4, 4, 4, 4);
  part.swatches = new PalettePanel(
      part.palette, [this] { return m_state->FIsBlackBackgroundMode; }, [this] { return m_state->FPrintLineFactor; },
      pnlPallet);
  paletteColumn->addWidget(part.swatches, 1);
  part.btnEditPalette = new QPushButton(pnlPallet);
  part.btnEditPalette->setObjectName("btnEditPalette");
  setDesignText(part.btnEditPalette, "Edit Palette");
  paletteColumn->addWidget(part.btnEditPalette);
  connect(part.btnEditPalette, &QPushButton::clicked, this, [this] { btnEditPaletteClick(); });
  // Left clicks, right clicks and the digit keys all end in pbPallet00MouseDown. The left click
  // passes an empty point because only the popup menu needs a position.
  connect(part.swatches, &PalettePanel::swatchClicked, this, [this](int index, Qt::KeyboardModifiers modifiers) {
    pbPallet00MouseDown(index, Qt::LeftButton, modifiers, {});
  });
  connect(part.swatches, &PalettePanel::swatchRightClicked, this,
          [this](int index, QPoint at) { pbPallet00MouseDown(index, Qt::RightButton, Qt::NoModifier, at); });
  connect(part.swatches, &PalettePanel::swatchDoubleClicked, this, [this](int index) { pbPallet00DblClick(index); });
  // Created without entries; the right-click handler shows it only once it has some.
  pmLinePalette = new QMenu(this);
  pmLinePalette->setObjectName("pmLinePalette");

  actResetView = addAction(miView, "actResetView", "View All");
  actResetView->setShortcut(QKeySequence("Ctrl+R"));
  connect(actResetView, &QAction::triggered, this, [this] { actResetViewExecute(); });
  actShowHideGrid = addAction(miView, "actShowHideGrid", "Show/Hide Grid");
  connect(actShowHideGrid, &QAction::triggered, this, [this] { actShowHideGridExecute(); });
  actShowHidePrintAreas = addAction(miView, "actShowHidePrintAreas", "Show/Hide Print Area");
  actShowHidePrintAreas->setShortcut(QKeySequence(Qt::Key_F7));
  connect(actShowHidePrintAreas, &QAction::triggered, this, [this] { actShowHidePrintAreasExecute(); });
  miView->addSeparator();
  actSetGridBackgroundBlack = addAction(miView, "actSetGridBackgroundBlack", "Black Background");
  actSetGridBackgroundWhite = addAction(miView, "actSetGridBackgroundWhite", "White Background");
  actSetGridBackgroundBlack->setCheckable(true);
  actSetGridBackgroundWhite->setCheckable(true);
  actSetGridBackgroundBlack->setChecked(m_state->FIsBlackBackgroundMode);
  actSetGridBackgroundWhite->setChecked(!m_state->FIsBlackBackgroundMode);
  connect(actSetGridBackgroundBlack, &QAction::triggered, this, [this] { actSetGridBackgroundBlackExecute(); });
  connect(actSetGridBackgroundWhite, &QAction::triggered, this, [this] { actSetGridBackgroundWhiteExecute(); });
  actRecalcIntersections = addAction(miTools, "actRecalcIntersections", "Recalc Intersections");
  connect(actRecalcIntersections, &QAction::triggered, this, [this] { btnRecalcIntersectionsClick(); });

  ResetViewTransform();
}

CanvasScene& TfrmSkiv::canvasScene()
{
  return *m_canvas->scene;
}

LinePalette& TfrmSkiv::FPalletList()
{
  return m_canvas->palette;
}

// Does nothing before createCanvas has run, so it may be called early. update() only queues a
// repaint, so several calls in a row cost one paint.
void TfrmSkiv::RefreshCanvas(bool rulersOnly)
{
  if (!m_canvas) return;
  if (!rulersOnly) m_canvas->canvas->update();
  m_canvas->rulerY->update();
  m_canvas->rulerX->update();
}

void TfrmSkiv::RepaintPalettes()
{
  if (m_canvas) m_canvas->swatches->RepaintPalettes();
}

// Sets the fixed starting scale with no offset and does not look at the drawing; fitting to the
// shapes is actResetViewExecute's work.
void TfrmSkiv::ResetViewTransform()
{
  m_state->FScale = {kInitialViewScale, kInitialViewScale};
  m_state->FOffset = {0.0f, 0.0f};
}

// Without a drawing the view falls back to a default ViewTransform. A canvas that is not visible
// yet has no reliable size, so the fit is marked as pending and repeated from the sizeChanged
// handler.
void TfrmSkiv::actResetViewExecute()
{
  const ViewTransform view =
      m_state->PathList ? viewAll(*m_state->PathList, float(pbox->width()), float(pbox->height())) : ViewTransform{};
  m_state->FScale = view.scale;
  m_state->FOffset = view.offset;
  m_canvas->fitPending = !pbox->isVisible();
  RefreshCanvas(false);
}

void TfrmSkiv::actShowHideGridExecute()
{
  m_state->FShowGrid = !m_state->FShowGrid;
  RefreshCanvas(false);
}

void TfrmSkiv::btnRecalcIntersectionsClick()
{
  {
    // The hourglass goes again even when the recalculation fails.
    struct BusyCursor {
      BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
      ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    } busy;
    // The inner block ends before the repaint, so the normal cursor is back by then. If this call
    // throws, neither the repaint nor the undo snapshot below is reached.
    RecalcIntersectionsCommand(*m_state);
  }
  RefreshCanvas(false);
  TakeUndoSnapshot();
}

void TfrmSkiv::actShowHidePrintAreasExecute()
{
  // The key and the action's shortcut may both deliver one press: one toggle per 400 ms.
  constexpr int64_t kRepeatGuardMs = 400;
  const int64_t now = m_state->elapsedMilliseconds();
  // try_emplace stores the time only for the first press, which always toggles. A dropped press
  // does not move the stored time: with presses at 1000, 1300 and 1450 ms, the second is ignored
  // (300 ms) and the third counts, as it lies 450 ms after the first.
  auto [last, fresh] = m_state->FStopwatchDict.try_emplace("F7", now);
  if (!fresh && now - last->second < kRepeatGuardMs) return;
  last->second = now;
  m_state->FShowPrintAreas = !m_state->FShowPrintAreas;
  RefreshCanvas(false);
}

namespace {

// The background mode is kept in the state, its colours, the palette and the scene's stroke
// definitions, and all must change together. Nothing is repainted here; the callers do that.
void switchBackground(EditorState& state, CanvasPart& part, bool black)
{
  state.FIsBlackBackgroundMode = black;
  state.ApplyBackgroundColors(black);
  part.palette.setBlackBackgroundMode(black);
  part.scene->setStrokeDefs(ApplyStrokeDefs(black));
}

} // namespace

void TfrmSkiv::actSetGridBackgroundBlackExecute()
{
  switchBackground(*m_state, *m_canvas, true);
  // A click on a checkable action flips its mark, so choosing the active background again would
  // clear it. Setting both marks keeps exactly one on, and setChecked does not emit triggered, so
  // the handlers do not call each other.
  actSetGridBackgroundBlack->setChecked(true);
  actSetGridBackgroundWhite->setChecked(false);
  RepaintPalettes();
  RefreshCanvas(false);
}

void TfrmSkiv::actSetGridBackgroundWhiteExecute()
{
  switchBackground(*m_state, *m_canvas, false);
  actSetGridBackgroundBlack->setChecked(false);
  actSetGridBackgroundWhite->setChecked(true);
  RepaintPalettes();
  RefreshCanvas(false);
}

// An index outside the palette or a missing drawing is ignored.
void TfrmSkiv::TogglePaletteShapes(int index)
{
  LinePalette& palette = m_canvas->palette;
  if (!palette.contains(index) || !m_state->PathList) return;
  palette.TogglePaletteShapes(palette[index], *m_state->PathList);
  RepaintPalettes();
  RefreshCanvas(false);
}

void TfrmSkiv::pbPallet00MouseDown(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint globalPos)
{
  LinePalette& palette = m_canvas->palette;
  if (!palette.contains(index)) return;
  if (button == Qt::RightButton) {
    // A right click only marks the entry for the menu; it neither changes the selected shapes nor
    // repaints.
    palette.setSelectedPalette(&palette[index]);
    if (!pmLinePalette->isEmpty()) pmLinePalette->popup(globalPos);
    return;
  }
  if (button != Qt::LeftButton) return;
  // Ctrl switches the entry's shapes instead of choosing a line type, so the current pen and the
  // selection stay as they are.
  if (modifiers & Qt::ControlModifier) {
    m_state->FShowDblClickLilneTypeChangeWarning = false;
    m_state->FSplitNotSelectedWarning = false;
    TogglePaletteShapes(index);
    return;
  }
  // Selecting comes before the checks below, so the line type becomes current even when it is not
  // applied to any shape.
  palette.SelectPalette(palette[index]);
  RepaintPalettes();
  const QToolButton* backdrop = toolButton("sbBackdrop");
  // With the stitch tool, offset mode or the backdrop button on, the click only chooses the line
  // type and leaves the selected shapes alone.
  if (m_state->FIsStitchTool || m_state->FIsOffsetMode || (backdrop && backdrop->isChecked())) return;
  if (!m_state->PathList) return;
  const std::vector<TSK_Path*> changed = palette.applyToSelection(index, *m_state->PathList);
  if (!changed.empty()) {
    // The flags on the shapes and the count must be cleared together. When no shape changed, the
    // selection stays and the document is not marked as modified.
    for (TSK_Path* shape : *m_state->PathList) shape->SetSelected(false);
    m_state->FSelectionCount = 0;
    m_state->MarkModified(true);
  }
  RefreshCanvas(false);
}

// Ignores which entry was hit. The flag raised here is lowered again by a Ctrl+click on a swatch.
void TfrmSkiv::pbPallet00DblClick(int)
{
  m_state->FShowDblClickLilneTypeChangeWarning = true;
  RefreshCanvas(false);
}

// Acts like a left click on the entry, Ctrl included; keys that give no entry do nothing.
void TfrmSkiv::SelectPaletteByKey(char key, Qt::KeyboardModifiers modifiers)
{
  if (const auto index = LinePalette::entryForDigitKey(key)) pbPallet00MouseDown(*index, Qt::LeftButton, modifiers, {});
}

void TfrmSkiv::btnEditPaletteClick()
{
  LinePalette& palette = m_canvas->palette;
  TfrmEditPallet editor(this);
  PrepareDialog(&editor);
  editor.setPalletList(palette);
  // With no entry selected the index can be negative, so the editor then opens on entry 0.
  editor.selectLineType(std::max(0, palette.GetSelectedPalletIndex()));
  const int result = editor.exec();
  // Closing the dialog by its frame counts as Cancel.
  if (result == TfrmEditPallet::kResultCancel || result == QDialog::Rejected) return;
  // Cancel has already returned, so any result other than OK means the defaults are wanted.
  if (result == TfrmEditPallet::kResultOk)
    editor.copyTo(palette);
  else
    palette.applyDefaults();
  // The selected entry may have just changed, so the pen is refreshed before the repaint.
  palette.refreshCurrentPen();
  RepaintPalettes();
  RefreshCanvas(false);
}

} // namespace skivora::ui
