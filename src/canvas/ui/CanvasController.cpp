/*
 * Fills the regions of the main window with the tool bar, the canvas and its rulers, the palette,
 * the view actions and the status bar, and keeps them in step with the shared EditorState.
 * Commands change that state first and then ask for a new picture through one of the Refresh
 * methods, which differ in how much of the canvas they have redone; tool clicks are passed on as a
 * signal. The scene and the palette belong to the controller and the widgets paint from them, so
 * they are made before the widgets and outlive them. Copies of the status texts last shown let
 * RefreshStatusTexts recognise which of them still stand.
 */
#include "canvas/ui/CanvasController.h"

#include "canvas/CanvasScene.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "canvas/PaintErrorLog.h"
#include "canvas/PaintRules.h"
#include "canvas/ShapeBounds.h"
#include "canvas/StatusTexts.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/PalettePanel.h"
#include "canvas/ui/RulerWidget.h"
#include "canvas/ui/TfrmEditPallet.h"
#include "canvas/ui/ToolIcons.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/StitchLinks.h" // FindShapeById
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/ui/WorkProgressDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace skivora::ui {
namespace {

// A tool's entry for both the tool bar and the Tools menu. The object name is not stored here, as
// nameOf takes it from the tool.
struct ToolButtonSpec {
  ToolButton tool;
  const char* designText;
  const char* key; // the key handler's key for the tool
};

// The tools of the left tool bar, in their order on the bar.
const ToolButtonSpec kToolButtons[] = {
    {ToolButton::sbSelect, "Select", "A"},
    {ToolButton::sbDot, "Dot", "D"},
    {ToolButton::sbLine, "Line", "L"},
    {ToolButton::sbBezier, "Bezier", "B"},
    {ToolButton::sbCircle, "Ellipse", "E"},
    {ToolButton::sbArc, "Arc", "V"},
    {ToolButton::sbRect, "Rectangle", "R"},
    {ToolButton::sbText, "Text", "T"},
    {ToolButton::sbStitch, "Pricking", "P"},
    {ToolButton::sbMentori, "Fillet", "X"},
    {ToolButton::sbOffset, "Offset", "O"},
    {ToolButton::sbCenterLine, "Center Line", "C"},
    {ToolButton::sbDistMarkLine, "Marking", "M"},
    {ToolButton::sbTrimming, "Trim", "!"},
    {ToolButton::sbDimensionLine, "Dimension", "#"},
    {ToolButton::sbMandala, "Mandala", "Q"},
    {ToolButton::sbBackdrop, "Backdrop", "W"},
    {ToolButton::sbLeatherSimulator, "Leather", "U"},
};

// The length is passed along because a string_view need not end with a zero byte.
QString nameOf(ToolButton tool)
{
  return QString::fromUtf8(toolButtonName(tool).data(), qsizetype(toolButtonName(tool).size()));
}

// A widget filled with one colour. A child widget paints its palette's window colour only with
// autoFillBackground on.
QWidget* strip(const char* name, QColor colour, QWidget* parent)
{
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  return w;
}

} // namespace

// The order counts: the scene refers to the palette and the error log, buildCanvas gives the scene
// to its widgets and buildPalette gives the palette to the swatches.
CanvasController::CanvasController(EditorState& state, MainWindowFrame& frame)
    : m_state(state), m_frame(frame), m_palette(std::make_unique<LinePalette>()),
      m_errorLog(std::make_unique<PaintErrorLog>())
{
  setObjectName("CanvasController");
  // The palette exists from here on, before the settings are read.
  m_state.settings.FPaletteSettings = m_palette.get();
  m_palette->setBlackBackgroundMode(m_state.paint.FIsBlackBackgroundMode);
  m_scene = std::make_unique<CanvasScene>(m_state, *m_palette, *m_errorLog);
  m_scene->setStrokeDefs(ApplyStrokeDefs(m_state.paint.FIsBlackBackgroundMode));

  buildToolBar();
  buildCanvas();
  buildPalette();
  buildViewActions();
  buildStatusBar();
  ResetViewTransform();
}

// These widgets have their parents in the frame, so Qt would delete them only along with those,
// which may be after the scene and palette are gone. Deleting a child takes it off its parent, so
// the frame does not delete it a second time.
CanvasController::~CanvasController()
{
  // The widgets paint from the scene and the palette: they go first.
  delete pbox;
  delete pbRulerX;
  delete pbRulerY;
  delete m_swatches;
  // Withdrawn only if it still points at this palette; another one set since stays.
  if (m_state.settings.FPaletteSettings == m_palette.get()) m_state.settings.FPaletteSettings = nullptr;
}

// Fills the tool bar and the Tools menu from the same table, so a new tool needs one entry there.
// Buttons and actions are also kept in maps by tool, through which ShowPressedTool finds them.
void CanvasController::buildToolBar()
{
  QWidget* bar = m_frame.region(WindowRegion::ToolBar);
  auto* panel = new QWidget(bar);
  panel->setObjectName("pnlLeft");
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(2);
  toolGroup = new QButtonGroup(this);
  toolGroup->setObjectName("Shapes");
  toolGroup->setExclusive(true);
  const QColor ink = bar->palette().color(QPalette::WindowText);
  int index = 0;
  for (const auto& spec : kToolButtons) {
    auto* button = new QToolButton(panel);
    const QString name = nameOf(spec.tool);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolTip(QString("Hotkey: ") + spec.key);
    button->setIcon(toolIcon(name, ink));
    button->setIconSize(QSize(28, 28));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(80, 58);
    QFont small = button->font();
    // A font of 9 points becomes 7.5, one of 7 points stops at 6.5. A font sized in pixels reports
    // -1 and gets 6.5 as well.
    small.setPointSizeF(std::max(6.5, small.pointSizeF() - 1.5));
    button->setFont(small);
    m_frame.setDesignText(button, spec.designText);
    toolGroup->addButton(button);
    // Two columns filled row by row: index 5 goes to row 2, column 1.
    grid->addWidget(button, index / 2, index % 2);
    m_toolButtons[spec.tool] = button;
    const ToolButton tool = spec.tool;
    connect(button, &QToolButton::clicked, this, [this, tool] { emit toolClicked(tool); });
    ++index;
  }
  // Extra height goes to an empty row below the buttons, which keeps them together at the top.
  // With 18 tools in rows 0 to 8 that is row 10; the + 1 is needed for an odd count, where index /
  // 2 is still the last button's row.
  grid->setRowStretch(index / 2 + 1, 1);
  bar->layout()->addWidget(panel);

  // The Tools menu lists the same tools with their keys.
  QMenu* menu = m_frame.menu(MainMenu::Tools);
  auto* choices = new QActionGroup(this);
  choices->setExclusive(true);
  for (const auto& spec : kToolButtons) {
    QAction* action = m_frame.addAction(menu, nameOf(spec.tool), spec.designText);
    action->setCheckable(true);
    m_frame.setKeyText(action, QString::fromUtf8(spec.key));
    choices->addAction(action);
    m_toolActions[spec.tool] = action;
    const ToolButton tool = spec.tool;
    connect(action, &QAction::triggered, this, [this, tool] {
      // setChecked does not emit clicked, so a choice from the menu sends toolClicked once.
      if (QToolButton* button = toolButton(tool)) button->setChecked(true);
      emit toolClicked(tool);
    });
  }
}

void CanvasController::buildCanvas()
{
  QWidget* frame = m_frame.region(WindowRegion::Canvas);
  // The region has to come with a grid layout; the cast gives null for any other kind.
  auto* grid = qobject_cast<QGridLayout*>(frame->layout());
  QWidget* corner = strip("rectRulerCorner", QColor(0xE8, 0xE8, 0xE8), frame);
  corner->setFixedSize(RulerWidget::kThickness, RulerWidget::kThickness);
  pbox = new CanvasWidget(*m_scene, frame);
  pbox->setObjectName("pbox");
  pbox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  pbox->setMinimumSize(200, 150);
  pbRulerX = new RulerWidget(*m_scene, Qt::Horizontal, frame);
  pbRulerX->setObjectName("pbRulerX");
  pbRulerY = new RulerWidget(*m_scene, Qt::Vertical, frame);
  pbRulerY->setObjectName("pbRulerY");
  grid->addWidget(corner, 0, 0);
  grid->addWidget(pbRulerX, 0, 1);
  grid->addWidget(pbRulerY, 1, 0);
  grid->addWidget(pbox, 1, 1);
  // Every new picture of the canvas brings the painted ellipse's details with it.
  connect(this, &CanvasController::canvasRefreshed, this, [this] { showPaintedEllipseInfoLater(); });
  // m_fitFollowsSize is on after a "View All" made while the canvas was not visible. As long as
  // the view is still exactly the fitted one, each new size fits it again; the first size change
  // after the view was moved ends that for good, until the next such "View All". Sizes that come
  // while the canvas is hidden do not refit.
  connect(pbox, &CanvasWidget::sizeChanged, this, [this] {
    showPaintedEllipseInfoLater(); // the canvas shows more or less of the drawing
    if (!m_fitFollowsSize || !pbox->isVisible()) return;
    if (currentView() == m_fittedView)
      fitView();
    else
      m_fitFollowsSize = false; // the user has moved the view
  });
}

void CanvasController::buildPalette()
{
  QWidget* frame = m_frame.region(WindowRegion::Palette);
  // The panel gets a function and not the value, so it can read the background mode of the moment.
  m_swatches = new PalettePanel(
      *m_palette, [this] { return m_state.paint.FIsBlackBackgroundMode; }, frame);
  frame->layout()->addWidget(m_swatches);
  btnEditPalette = new QPushButton(frame);
  btnEditPalette->setObjectName("btnEditPalette");
  m_frame.setDesignText(btnEditPalette, "Edit Palette");
  frame->layout()->addWidget(btnEditPalette);
  connect(btnEditPalette, &QPushButton::clicked, this, [this] { btnEditPaletteClick(); });
  // The empty point stands for the position, which the left button's branch does not use; the
  // right button needs it to place the popup menu.
  connect(m_swatches, &PalettePanel::swatchClicked, this, [this](int index, Qt::KeyboardModifiers modifiers) {
    pbPallet00MouseDown(index, Qt::LeftButton, modifiers, {});
  });
  connect(m_swatches, &PalettePanel::swatchRightClicked, this,
          [this](int index, QPoint at) { pbPallet00MouseDown(index, Qt::RightButton, Qt::NoModifier, at); });
  connect(m_swatches, &PalettePanel::swatchDoubleClicked, this, [this](int index) { pbPallet00DblClick(index); });
  pmLinePalette = m_frame.menu(MainMenu::LinePalettePopup);
}

void CanvasController::buildViewActions()
{
  QMenu* view = m_frame.menu(MainMenu::View);
  actResetView = m_frame.addAction(view, "actResetView", "View All");
  actResetView->setShortcut(QKeySequence("Ctrl+R"));
  connect(actResetView, &QAction::triggered, this, [this] { actResetViewExecute(); });
  actShowHideGrid = m_frame.addAction(view, "actShowHideGrid", "Show/Hide Grid");
  m_frame.setKeyText(actShowHideGrid, "G");
  connect(actShowHideGrid, &QAction::triggered, this, [this] { actShowHideGridExecute(); });
  actShowHidePrintAreas = m_frame.addAction(view, "actShowHidePrintAreas", "Show/Hide Print Area");
  actShowHidePrintAreas->setShortcut(QKeySequence(Qt::Key_F7));
  connect(actShowHidePrintAreas, &QAction::triggered, this, [this] { actShowHidePrintAreasExecute(); });
  view->addSeparator();
  actSetGridBackgroundBlack = m_frame.addAction(view, "actSetGridBackgroundBlack", "Black Background");
  actSetGridBackgroundWhite = m_frame.addAction(view, "actSetGridBackgroundWhite", "White Background");
  // The two actions share no exclusive group, so each click toggles just its own check mark.
  // switchBackground sets both afterwards, which also puts the mark back when the active one is
  // clicked again.
  actSetGridBackgroundBlack->setCheckable(true);
  actSetGridBackgroundWhite->setCheckable(true);
  actSetGridBackgroundBlack->setChecked(m_state.paint.FIsBlackBackgroundMode);
  actSetGridBackgroundWhite->setChecked(!m_state.paint.FIsBlackBackgroundMode);
  connect(actSetGridBackgroundBlack, &QAction::triggered, this, [this] { actSetGridBackgroundBlackExecute(); });
  connect(actSetGridBackgroundWhite, &QAction::triggered, this, [this] { actSetGridBackgroundWhiteExecute(); });
  QMenu* tools = m_frame.menu(MainMenu::Tools);
  tools->addSeparator();
  actRecalcIntersections = m_frame.addAction(tools, "actRecalcIntersections", "Recalc Intersections");
  connect(actRecalcIntersections, &QAction::triggered, this, [this] { btnRecalcIntersectionsClick(); });
}

void CanvasController::buildStatusBar()
{
  QStatusBar* bar = m_frame.statusBar();
  lblStatus = new QLabel(bar);
  lblStatus->setObjectName("lblStatus");
  bar->addWidget(lblStatus, 1);
  // Pairs the address of each label member with its object name, so that one loop can create and
  // assign them.
  const struct {
    QLabel** label;
    const char* name;
  } labels[] = {{&lblID, "lblID"},
                {&lblRange, "lblRange"},
                {&lblLength, "lblLength"},
                {&lblNumOfStitches, "lblNumOfStitches"},
                {&lblTotalLength, "lblTotalLength"}};
  // The shape's details keep their whole width; the status text with the tool's hint for the
  // next click wraps into the room left beside them.
  lblStatus->setWordWrap(true);
  // An explicit minimum overrides the label's own size hint, so a long text gives way instead of
  // widening the window.
  lblStatus->setMinimumWidth(1);
  // The wrapped text's height depends on the label's width, so eventFilter fits it again at each
  // resize.
  lblStatus->installEventFilter(this);
  showStartStatus();
  for (const auto& l : labels) {
    *l.label = new QLabel("-", bar);
    (*l.label)->setObjectName(l.name);
    bar->addPermanentWidget(*l.label);
  }
}

// --- View ---

void CanvasController::RefreshCanvas(bool rulersOnly)
{
  // The rulers are refreshed either way. The full path has the whole scene redone and is the one
  // to use when it is not known what changed; the other Refresh methods ask the canvas for
  // narrower updates.
  if (!rulersOnly) {
    emit canvasRefreshed();
    pbox->updateScene();
  }
  pbRulerY->refresh();
  pbRulerX->refresh();
}

// repaint() paints before it returns, unlike an update that waits for the event loop. The second
// call is for a canvas that still reports a long paint as pending after the first.
// btnRecalcIntersectionsClick needs this to have the marks drawn before the hourglass goes.
void CanvasController::paintNow()
{
  pbox->repaint();
  if (pbox->longPaintPending()) pbox->repaint();
}

void CanvasController::RefreshOverlays()
{
  emit canvasRefreshed();
  pbox->updateOverlays();
  pbRulerY->refresh();
  pbRulerX->refresh();
}

// Neither emits canvasRefreshed nor touches the rulers: a blink changes no coordinates, and the
// signal's listeners would run at each one.
void CanvasController::RefreshBlinkingMarks()
{
  pbox->updateOverlays();
}

void CanvasController::RefreshMovedShapes(const std::vector<TSK_Path*>& shapes)
{
  emit canvasRefreshed();
  pbox->updateShapes(shapes);
  pbRulerY->refresh();
  pbRulerX->refresh();
}

void CanvasController::RefreshShapeMarks()
{
  // The rulers and what floats over the canvas do not follow the marks.
  pbox->updateShapeMarks();
  showPaintedEllipseInfoLater();
}

void CanvasController::RefreshRestoredShapes(const std::vector<std::pair<const TSK_Path*, TSK_Path*>>& replaced,
                                             const std::vector<TSK_Path*>& changed)
{
  emit canvasRefreshed();
  pbox->updateRestoredShapes(replaced, changed);
  pbRulerY->refresh();
  pbRulerX->refresh();
}

void CanvasController::RefreshMovedView()
{
  emit canvasRefreshed();
  // Nothing drawn changed: the canvas keeps its picture of the scene and moves it with the view.
  pbox->updateOverlays();
  pbRulerY->refresh();
  pbRulerX->refresh();
}

// Sets the state only: it asks for no new picture and leaves the fitted view and its scale as they
// are.
void CanvasController::ResetViewTransform()
{
  m_state.view.FScale = {kInitialViewScale, kInitialViewScale};
  m_state.view.FOffset = {0.0f, 0.0f};
}

// A copy made from the state, which is where the view is kept; changing the copy does not move the
// canvas.
ViewTransform CanvasController::currentView() const
{
  return {m_state.view.FScale, m_state.view.FOffset};
}

// Takes the initial view when there is no document. The result is kept twice: whole in
// m_fittedView, to tell later whether the view has been moved since, and its scale in the state's
// FFittedScale.
void CanvasController::fitView()
{
  m_fittedView = m_state.document.PathList
                     ? viewAll(*m_state.document.PathList, float(pbox->width()), float(pbox->height()))
                     : ViewTransform{};
  m_state.view.FScale = m_fittedView.scale;
  m_state.view.FOffset = m_fittedView.offset;
  m_state.view.FFittedScale = m_fittedView.scale.x;
  // The pointer has not moved, but another model point now lies under it.
  UpdateCoordinateStatus(m_state.input.FLastMousePos);
  RefreshCanvas(false);
}

void CanvasController::actResetViewExecute()
{
  fitView();
  // A fit made before the window is laid out (a document opened during start-up) follows the
  // canvas's size until the user moves the view.
  m_fitFollowsSize = !pbox->isVisible();
  // Sent for the command only, not for the refits that follow a change of the canvas's size.
  emit viewFitted();
}

void CanvasController::actShowHideGridExecute()
{
  m_state.paint.FShowGrid = !m_state.paint.FShowGrid;
  RefreshCanvas(false);
}

void CanvasController::btnRecalcIntersectionsClick()
{
  // Read only after the block below, so that the message comes up with the normal cursor.
  size_t leftOut = 0;
  {
    // The hourglass goes again even when the recalculation fails, and only once the new list is
    // in the history and its marks are on the canvas: on a pile both take their time too.
    struct BusyCursor {
      BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
      ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    } busy;
    bool done = false;
    {
      // Every pair of a pile of copies takes its time: a progress with a Cancel, which leaves the
      // list the document had. It goes as the new list takes the old one's place.
      WorkProgressDialog progress(m_frame.window());
      // Translated once before the work starts, as the callback may run many times.
      const QString label = QString::fromStdString(m_state.settings.translate("recalcIntersectionsProgress"));
      const QString cancel = QString::fromStdString(m_state.settings.translate("commonCancel"));
      done = RecalcIntersectionsCommand(
          m_state, [&](size_t part, size_t total) { return progress.goOn(label, cancel, part, total); }, &leftOut);
    }
    // Nothing was replaced, so there is nothing to repaint or announce. The destructor of busy
    // restores the cursor on this way out too.
    if (!done) return;
    RefreshCanvas(false);
    emit documentChanged();
    paintNow();
  }
  // A pile too large even for Recalc's bound: what it left out is told.
  if (leftOut > 0) emit told(QString::fromStdString(RecalcLeftOutText(m_state.settings, leftOut)));
}

void CanvasController::actShowHidePrintAreasExecute()
{
  // The key and the action's shortcut may both deliver one press: one toggle per 400 ms.
  constexpr int64_t kRepeatGuardMs = 400;
  const int64_t now = m_state.input.elapsedMilliseconds();
  // try_emplace stores the time only if there is none yet, so the first press toggles at once.
  // After a toggle at 1000 ms, a press at 1200 is ignored and one at 1400 toggles again. An
  // ignored press does not renew the time, so a key held down still toggles every 400 ms or so.
  auto [last, fresh] = m_state.input.FStopwatchDict.try_emplace("F7", now);
  if (!fresh && now - last->second < kRepeatGuardMs) return;
  last->second = now;
  m_state.paint.FShowPrintAreas = !m_state.paint.FShowPrintAreas;
  RefreshCanvas(false);
}

// State, palette, scene strokes and check marks all hold the mode and have to change together
// before anything is repainted; one left out would draw in the colours of the other background.
void CanvasController::switchBackground(bool black)
{
  m_state.paint.FIsBlackBackgroundMode = black;
  m_state.ApplyBackgroundColors(black);
  m_palette->setBlackBackgroundMode(black);
  m_scene->setStrokeDefs(ApplyStrokeDefs(black));
  actSetGridBackgroundBlack->setChecked(black);
  actSetGridBackgroundWhite->setChecked(!black);
  RepaintPalettes();
  RefreshCanvas(false);
}

void CanvasController::actSetGridBackgroundBlackExecute()
{
  switchBackground(true);
}

void CanvasController::actSetGridBackgroundWhiteExecute()
{
  switchBackground(false);
}

// --- Palette ---

void CanvasController::RepaintPalettes()
{
  m_swatches->RepaintPalettes();
}

// Hands the document's shapes to the palette, so it needs a document and a new picture of the
// canvas. SelectPalette changes only the chosen entry and repaints just the swatches.
void CanvasController::TogglePaletteShapes(int index)
{
  if (!m_palette->contains(index) || !m_state.document.PathList) return;
  m_palette->TogglePaletteShapes((*m_palette)[index], *m_state.document.PathList);
  RepaintPalettes();
  RefreshCanvas(false);
}

void CanvasController::SelectPalette(int index)
{
  if (!m_palette->contains(index)) return;
  m_palette->SelectPalette((*m_palette)[index]);
  RepaintPalettes();
}

// The one way in for swatch clicks and digit keys. The right button selects the entry and opens
// the popup menu; Ctrl with the left button toggles the entry's shapes; the plain left button
// selects the entry and is the only case that emits paletteEntryChosen. An index outside the
// palette does nothing.
void CanvasController::pbPallet00MouseDown(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                           QPoint globalPos)
{
  if (!m_palette->contains(index)) return;
  if (button == Qt::RightButton) {
    m_palette->setSelectedPalette(&(*m_palette)[index]);
    if (!pmLinePalette->isEmpty()) pmLinePalette->popup(globalPos);
    return;
  }
  if (button != Qt::LeftButton) return;
  if (modifiers & Qt::ControlModifier) {
    m_state.paint.FShowDblClickLilneTypeChangeWarning = false;
    m_state.paint.FSplitNotSelectedWarning = false;
    TogglePaletteShapes(index);
    return;
  }
  SelectPalette(index);
  emit paletteEntryChosen(index);
}

void CanvasController::pbPallet00DblClick(int)
{
  // Stays on until a Ctrl click on a swatch or a switch of the tool takes it back.
  m_state.paint.FShowDblClickLilneTypeChangeWarning = true;
  RefreshCanvas(false);
}

// Takes the same path as a left click, so Ctrl with a digit toggles the entry's shapes. A key
// without an entry does nothing.
void CanvasController::SelectPaletteByKey(char key, Qt::KeyboardModifiers modifiers)
{
  if (const auto index = LinePalette::entryForDigitKey(key)) pbPallet00MouseDown(*index, Qt::LeftButton, modifiers, {});
}

void CanvasController::btnEditPaletteClick()
{
  TfrmEditPallet editor(m_frame.window());
  m_frame.PrepareDialog(&editor);
  editor.setPalletList(*m_palette);
  // The index is negative when no entry is selected; the dialog then starts at the first one.
  editor.selectLineType(std::max(0, m_palette->GetSelectedPalletIndex()));
  const int result = editor.exec();
  // Closing the dialog by its frame counts as Cancel.
  if (result == TfrmEditPallet::kResultCancel || result == QDialog::Rejected) return;
  // What remains after OK and Cancel is the request for the default palette.
  if (result == TfrmEditPallet::kResultOk)
    editor.copyTo(*m_palette);
  else
    m_palette->applyDefaults();
  // Needed after both branches, as the current pen was made from the entries before they were
  // rewritten.
  m_palette->refreshCurrentPen();
  RepaintPalettes();
  RefreshCanvas(false);
}

// --- Tool bar ---

QToolButton* CanvasController::toolButton(ToolButton tool) const
{
  // Uses find because operator[] would add an empty entry for an unknown tool, and is not allowed
  // in a const method.
  const auto it = m_toolButtons.find(tool);
  return it == m_toolButtons.end() ? nullptr : it->second;
}

// Null for a name that is no tool's, as well as for a tool without a button; callers have to test
// the result.
QToolButton* CanvasController::toolButton(const QString& name) const
{
  const auto tool = toolButtonFromName(name.toStdString());
  return tool ? toolButton(*tool) : nullptr;
}

// setChecked emits neither clicked nor triggered, so showing a tool does not come back as another
// toolClicked.
void CanvasController::ShowPressedTool(ToolButton tool)
{
  if (QToolButton* button = toolButton(tool)) button->setChecked(true);
  if (const auto it = m_toolActions.find(tool); it != m_toolActions.end()) it->second->setChecked(true);
}

// --- Status texts ---

void CanvasController::showStatusText(const std::string& text)
{
  // Status texts are set through here because each new text may wrap differently and need another
  // height.
  lblStatus->setText(QString::fromStdString(text));
  fitStatusHeight();
}

void CanvasController::showStartStatus()
{
  showStatusText(m_state.settings.translateOr("statusCoordinateInfo", "Coordinate Info:"));
  // Read back from the label for RefreshStatusTexts, which translates the start text again only
  // while it still stands.
  m_startStatus = lblStatus->text();
}

void CanvasController::fitStatusHeight()
{
  // Two lines high from the start, with or without a hint, so that the canvas keeps its size as
  // the tool's hints come, go and wrap into the room beside the shape's details. Only a text
  // that needs more lines at the label's width (a narrow window) makes it taller: every line
  // shows. The lines are those of the tallest script the languages write in, as the fonts that
  // stand in for the label's own for Japanese, Chinese or Amharic may have taller lines.
  static const QString kScripts = QString::fromUtf8("Ag\u56FD\u1200\u0416\nAg\u56FD\u1200\u0416");
  const QFontMetrics metrics = lblStatus->fontMetrics();
  const int twoLines =
      std::max(2 * metrics.lineSpacing(), metrics.boundingRect(QRect(0, 0, 1000, 1000), 0, kScripts).height());
  // A label's height for a width is never below its minimum height: without letting go of the
  // height fixed for a longer text (or for the narrow label before the window was laid out), the
  // label would never shrink back.
  if (lblStatus->minimumHeight() > twoLines) lblStatus->setMinimumHeight(twoLines);
  lblStatus->setFixedHeight(std::max(twoLines, lblStatus->heightForWidth(lblStatus->width())));
}

bool CanvasController::eventFilter(QObject* watched, QEvent* event)
{
  // Only watches the event: the base class returns false, so the label still handles its own
  // resize.
  if (watched == lblStatus && event->type() == QEvent::Resize) fitStatusHeight();
  return QObject::eventFilter(watched, event);
}

// Shows the scale, the point and the pending transform, followed by the tool's hint. A sticky snap
// point takes the place of the pointer's model point.
void CanvasController::UpdateCoordinateStatus(TPointF canvasPos)
{
  const EditorState& s = m_state;
  const TPointF modelPoint = s.snap.FStickyExists ? s.snap.FStickyPoint : currentView().screenToWorld(canvasPos);
  std::string text =
      CoordinateStatusText(s.view.FScale.x, modelPoint, s.snap.FStickyExists,
                           GetTransformStatusText(s.undo.FRequireSnapshotRotate, s.undo.FRequireSnapshotScale),
                           s.settings.FOptions.LengthFormatSettings);
  if (!m_statusHint.empty()) text += "    " + m_statusHint;
  showStatusText(text);
  // RefreshStatusTexts compares the label with this copy to see whether another text has replaced
  // the coordinates.
  m_shownCoordinates = lblStatus->text();
}

// Rebuilds the line at the last pointer position, so a new hint shows without waiting for a mouse
// move, and an empty one takes the old hint away. The early return spares the work when a tool
// sets the same hint again.
void CanvasController::setStatusHint(const std::string& hint)
{
  if (hint == m_statusHint) return;
  m_statusHint = hint;
  UpdateCoordinateStatus(m_state.input.FLastMousePos);
}

void CanvasController::ShowShapeInfo(TSK_Path& shape)
{
  const EditorState& s = m_state;
  // The namespace is spelled out because this method's own name hides the free function of the
  // same name.
  const ShapeInfoTexts texts =
      skivora::ShowShapeInfo(shape, s.selection.FSelectionCount, s.settings.FOptions.LengthFormatSettings,
                             [&s](std::string_view key) { return s.settings.translate(std::string(key)); });
  lblID->setText(QString::fromStdString(texts.lblID));
  lblRange->setText(QString::fromStdString(texts.lblRange));
  lblLength->setText(QString::fromStdString(texts.lblLength));
  // Keeps the shape's id and not a pointer, as the shape may be deleted before RefreshStatusTexts
  // looks for it. The angle prefix starts empty, since the label was just set without one.
  m_shownShape = ShownShape{shape.ID(), s.selection.FSelectionCount, {}, lblID->text()};
}

// Gathers the requests of one round of the event loop into one update: further calls return while
// one is queued. The flag is cleared before the work, so a request made during it queues a new
// update. As the call is bound to this object, Qt drops it if the controller is destroyed first.
void CanvasController::showPaintedEllipseInfoLater()
{
  if (m_ellipseInfoDue) return;
  m_ellipseInfoDue = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_ellipseInfoDue = false;
        ShowPaintedEllipseInfo();
      },
      Qt::QueuedConnection);
}

void CanvasController::ShowPaintedEllipseInfo()
{
  // Without such an ellipse the labels keep what they show.
  if (TSK_Path* ellipse = m_scene->ellipseShownWithHandles(float(pbox->width()), float(pbox->height())))
    ShowShapeInfo(*ellipse);
}

// Puts the angle text in front of whatever lblID shows. If that is still the shape's text, the
// stored copies are extended too, so that RefreshStatusTexts goes on recognising the label.
void CanvasController::ShowLineAngleInfo()
{
  if (!m_state.document.PathList) return;
  const std::string prefix = LineAngleInfoPrefix(*m_state.document.PathList, m_state.document.FIntersections);
  if (prefix.empty()) return;
  // Has to be tested before the label changes: with the prefix added it no longer equals the
  // stored text.
  const bool shown = m_shownShape && lblID->text() == m_shownShape->idText;
  lblID->setText(QString::fromStdString(prefix) + lblID->text());
  if (shown) {
    m_shownShape->anglePrefix = QString::fromStdString(prefix) + m_shownShape->anglePrefix;
    m_shownShape->idText = lblID->text();
  }
}

// Writes the texts again with the current translations and length format, but only those that
// still stand. Each label is compared with the copy kept when it was set; a text that something
// else put there matches none and is left alone.
void CanvasController::RefreshStatusTexts()
{
  // The copy is empty until coordinates are first shown; without this test a blank label would
  // count as showing them.
  if (!m_shownCoordinates.isEmpty() && lblStatus->text() == m_shownCoordinates)
    UpdateCoordinateStatus(m_state.input.FLastMousePos);
  else if (lblStatus->text() == m_startStatus)
    showStartStatus();
  if (!m_shownShape || lblID->text() != m_shownShape->idText || !m_state.document.PathList) return;
  const TSK_Path* shape = FindShapeById(*m_state.document.PathList, m_shownShape->id);
  if (!shape) return;
  const SettingsState& settings = m_state.settings;
  // Takes the selection count from when the details were shown, so that a selection made since
  // does not alter what the text describes.
  const ShapeInfoTexts texts =
      skivora::ShowShapeInfo(*shape, m_shownShape->selectionCount, settings.FOptions.LengthFormatSettings,
                             [&settings](std::string_view key) { return settings.translate(std::string(key)); });
  // The angle prefix is put back as it stood, not worked out again.
  lblID->setText(m_shownShape->anglePrefix + QString::fromStdString(texts.lblID));
  lblRange->setText(QString::fromStdString(texts.lblRange));
  lblLength->setText(QString::fromStdString(texts.lblLength));
  // Kept equal to the label, or the next refresh would take the text for a foreign one.
  m_shownShape->idText = lblID->text();
}

void CanvasController::ShowRangeLabel(const std::string& text)
{
  lblRange->setText(QString::fromStdString(text));
}

void CanvasController::showSelectionLabels(const std::vector<TSK_Path*>& selection)
{
  const SelectionLabels labels = SelectionLabelTexts(selection, m_state.settings.FOptions.LengthFormatSettings);
  // Clearing comes first, as it would wipe the two texts set below. A label whose text is not
  // given stays as it is. With lblID cleared, RefreshStatusTexts no longer brings back the details
  // of the shape shown before.
  if (labels.clearShapeLabels)
    for (QLabel* label : {lblID, lblLength, lblRange, lblNumOfStitches, lblTotalLength}) label->clear();
  if (labels.lblTotalLength) lblTotalLength->setText(QString::fromStdString(*labels.lblTotalLength));
  if (labels.lblRange) lblRange->setText(QString::fromStdString(*labels.lblRange));
}

} // namespace skivora::ui
