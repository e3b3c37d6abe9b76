// The drawing tools in the main window: their option tabs, the undo history and the path
// conversion commands, the status-bar texts and enabled actions, and the keyboard.
#include "canvas/CanvasInput.h"
#include "canvas/DrawingToolSizes.h"
#include "canvas/KeyboardRules.h"
#include "canvas/LinePalette.h"
#include "canvas/Selection.h"
#include "canvas/StatusTexts.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/ui/TfrmSkiv.h"
#include "tools/DrawingToolActions.h"
#include "tools/EditContext.h"
#include "tools/PathConversion.h"
#include "tools/ShapeSizeCommands.h"
#include "tools/UndoHistory.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace skivora::ui {
namespace {

// Commands that take a key guarded against a second delivery within this time.
constexpr int64_t kRepeatGuardMs = 400;

// The window's part in editing.
class WindowEditorServices final : public EditorServices {
public:
  // Keeps a reference to the window, which owns this object through m_toolParts, so the services
  // must not be used once the window is gone.
  explicit WindowEditorServices(TfrmSkiv& window) : m_window(window) {}

  // Reads the palette afresh on each call, so a change of line or thickness counts from the next
  // shape on. Without a palette the result is a default ShapePen.
  ShapePen currentPen() const override
  {
    ShapePen pen;
    if (const LinePalette* palette = m_window.linePalette()) {
      const CurrentPen& current = palette->currentPen();
      pen = {palette->GetSelectedPalletIndex(), current.color, current.thickness, current.dash};
    }
    return pen;
  }
  void RefreshCanvas() override { m_window.RefreshCanvas(); }
  void ShowShapeInfo(TSK_Path& shape) override { m_window.ShowShapeInfo(shape); }
  void UpdateSelectionActions() override { m_window.UpdateSelectionActions(); }
  // Qt keeps override cursors on a stack, so each call with true needs one with false. Two calls
  // with true and one with false would leave the wait cursor showing.
  void setBusy(bool busy) override
  {
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }
  // The checked state of the tool button is the only source here. A window without that button
  // counts as having the simulator off.
  bool isLeatherSimulatorActive() const override
  {
    const QToolButton* leather = m_window.toolButton("sbLeatherSimulator");
    return leather && leather->isChecked();
  }
  void ForgetGroupBounds(const std::vector<TSK_Path*>& shapes) override
  {
    if (GroupBoundsCache* bounds = m_window.groupBounds()) bounds->ForgetGroupBounds(shapes);
  }
  // The label may be null, since the services can be created for the first undo step, before the
  // tools are set up. The text is then dropped.
  void setStatusText(const std::string& text) override
  {
    if (m_window.lblStatus) m_window.lblStatus->setText(QString::fromStdString(text));
  }

private:
  TfrmSkiv& m_window;
};

// Return and the keypad's Enter become one code. A key outside the table gives no value;
// keyPressEvent turns that into KeyCode::Other, and such a key can then be told apart only by its
// character.
std::optional<KeyCode> keyCodeOf(int key)
{
  switch (key) {
  case Qt::Key_Escape:
    return KeyCode::Escape;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return KeyCode::Enter;
  case Qt::Key_Delete:
    return KeyCode::Delete;
  case Qt::Key_Backspace:
    return KeyCode::Backspace;
  case Qt::Key_Shift:
    return KeyCode::Shift;
  case Qt::Key_Left:
    return KeyCode::Left;
  case Qt::Key_Right:
    return KeyCode::Right;
  case Qt::Key_Up:
    return KeyCode::Up;
  case Qt::Key_Down:
    return KeyCode::Down;
  case Qt::Key_F5:
    return KeyCode::F5;
  case Qt::Key_F6:
    return KeyCode::F6;
  case Qt::Key_F7:
    return KeyCode::F7;
  case Qt::Key_F8:
    return KeyCode::F8;
  case Qt::Key_F9:
    return KeyCode::F9;
  case Qt::Key_F10:
    return KeyCode::F10;
  case Qt::Key_BracketLeft:
    return KeyCode::BracketLeft;
  case Qt::Key_BracketRight:
    return KeyCode::BracketRight;
  default:
    return std::nullopt;
  }
}

// The parent widget owns the box, so callers keep plain pointers and never delete them. Values are
// in whatever unit the box shows; drawingToolOptions asks for lengths in millimetres when it reads
// them.
TNumberBox* makeBox(QWidget* parent, const char* name, double value, double min, double max, double wheelStep = 1.0)
{
  auto* box = new TNumberBox(parent);
  box->setObjectName(name);
  box->setRange(min, max);
  box->setValue(value);
  box->setVertIncrement(wheelStep);
  box->setFixedWidth(90);
  return box;
}

} // namespace

// The order of the members matters: actions is built from a context that names services, and C++
// destroys members in reverse order, so actions goes first while services is still alive.
struct TfrmSkiv::ToolParts {
  explicit ToolParts(TfrmSkiv& window) : services(window) {}
  WindowEditorServices services;
  std::unique_ptr<DrawingToolActions> actions;
};

// Defined here because ToolParts is complete only in this file; deleting it where the type is
// merely declared would not run its destructor properly.
void TfrmSkiv::ToolPartsDeleter::operator()(ToolParts* parts) const
{
  delete parts;
}

// Gives each command its state and services. The parts are made on first use, and from then until
// SetUpTools fills it in, m_toolParts->actions stays null.
EditContext TfrmSkiv::editContext()
{
  // The first undo step is taken during start-up, before the tools are set up.
  if (!m_toolParts) m_toolParts.reset(new ToolParts(*this));
  return {*m_state, m_toolParts->services};
}

void TfrmSkiv::takeFirstUndoSnapshot()
{
  // The namespace must be spelled out: inside the class the plain name finds the member of the
  // same name, which takes no arguments and hides the free function.
  skivora::TakeUndoSnapshot(editContext());
}

void TfrmSkiv::TakeUndoSnapshot()
{
  skivora::TakeUndoSnapshot(editContext());
}

// Meant to run once, since each run adds another set of tabs, labels and menu entries. lblStatus,
// miEdit, tabTop_Home and homeLayout must exist already, as they are used without a check.
// UpdateSelectionActions comes last because it looks up the actions by name and writes to the
// labels made here.
void TfrmSkiv::SetUpTools()
{
  const EditContext ctx = editContext();
  buildToolTabs();

  lblStatus->setText("Cordinate Info:");
  // Loops over the addresses of the members so that each new label is stored in its own field. All
  // five are created together, which is why other methods test only lblID before they use the
  // rest.
  for (QLabel** label : {&lblID, &lblRange, &lblLength, &lblNumOfStitches, &lblTotalLength}) {
    *label = new QLabel("-", this);
    statusBar()->addPermanentWidget(*label);
  }
  lblID->setObjectName("lblID");
  lblRange->setObjectName("lblRange");
  lblLength->setObjectName("lblLength");
  lblNumOfStitches->setObjectName("lblNumOfStitches");
  lblTotalLength->setObjectName("lblTotalLength");

  actUndo = addAction(miEdit, "actUndo", "Undo");
  connect(actUndo, &QAction::triggered, this, [this] { actUndoExecute(); });
  actRedo = addAction(miEdit, "actRedo", "Redo");
  connect(actRedo, &QAction::triggered, this, [this] { actRedoExecute(); });
  miEdit->addSeparator();
  actConvertToPath = addAction(miEdit, "actConvertToPath", "Convert selected shape(s) into a template object");
  connect(actConvertToPath, &QAction::triggered, this, [this] { actConvertToPathExecute(); });
  actConvertACopyToPath =
      addAction(miEdit, "actConvertACopyToPath", "Convert a copy of selected Shape(s) into a template object");
  connect(actConvertACopyToPath, &QAction::triggered, this, [this] { actConvertACopyToPathExecute(); });
  actConvertArcToBezier = addAction(miEdit, "actConvertArcToBezier", "Convert an arc  to a Bezier curve");
  connect(actConvertArcToBezier, &QAction::triggered, this, [this] { actConvertArcToBezierExecute(); });

  // The selection's pop-up menu offers the conversions too.
  QMenu* selectionMenu = findChild<QMenu*>("pmForSelectedItems");
  // Uses a menu of this name if the window already has one, so that the conversions join its
  // entries rather than land in a second menu.
  if (!selectionMenu) {
    selectionMenu = new QMenu(this);
    selectionMenu->setObjectName("pmForSelectedItems");
  }
  // These are the same QAction objects as in the Edit menu, so enabling or disabling one shows in
  // both places.
  selectionMenu->addAction(actConvertToPath);
  selectionMenu->addAction(actConvertACopyToPath);
  selectionMenu->addAction(actConvertArcToBezier);

  // Inserts before the last item of the row, so that item stays at the end and the buttons keep
  // their order of creation. With 5 items the first button gets index 4; the row then has 6, and
  // the next gets index 5, right behind it.
  const auto toolBarButton = [this](const char* name, QAction* action) {
    auto* button = new QToolButton(tabTop_Home);
    button->setObjectName(name);
    // The default action gives the button its text and enabled state and is triggered by a click,
    // so no separate connection is needed.
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    homeLayout->insertWidget(homeLayout->count() - 1, button);
    return button;
  };
  btnUndo = toolBarButton("btnUndo", actUndo);
  BtnRedo = toolBarButton("BtnRedo", actRedo);

  if (linePalette()) {
    // The options are passed as a callback, not as a copy, so each call reads what the tabs show
    // at that moment. The object itself stays owned by m_toolParts.
    m_toolParts->actions = std::make_unique<DrawingToolActions>(ctx, [this] { return drawingToolOptions(); });
    // The canvas input gets a plain pointer, so replacing or resetting actions later would also
    // call for a new setTools.
    canvasInput().setTools(m_toolParts->actions.get());
  }
  applyActionShortcuts();
  // Actions made later in start-up get their shortcuts once the window is idle.
  QTimer::singleShot(0, this, [this] { applyActionShortcuts(); });
  UpdateSelectionActions();
}

// Builds one tab page per drawing tool and stores its controls in the fields that
// drawingToolOptions reads. The object names are part of the contract too, because other code in
// the window finds actions and controls by name.
void TfrmSkiv::buildToolTabs()
{
  // The tab is added with an empty title, and the caption goes through setDesignText like those of
  // the check boxes and radio buttons. The row layout is returned, not the page.
  const auto page = [this](const char* name, const char* caption) {
    auto* w = new QWidget(tabConTop);
    w->setObjectName(name);
    tabConTop->addTab(w, QString());
    setDesignText(w, caption);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(6, 4, 6, 4);
    return row;
  };
  const auto check = [this](QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    setDesignText(box, caption);
    return box;
  };
  const auto radio = [this](QWidget* parent, const char* name, const char* caption) {
    auto* button = new QRadioButton(parent);
    button->setObjectName(name);
    setDesignText(button, caption);
    return button;
  };

  // Line: a typed length, and the angle mode with its angle.
  QHBoxLayout* line = page("tabTop_Line", "Line");
  // The layout was constructed on the page, so its parent widget is the page itself.
  tabTop_Line = line->parentWidget();
  numberBoxes.chkLineLength = check(tabTop_Line, "chkLineLength", "Length:");
  numberBoxes.nbLineLength1 = makeBox(tabTop_Line, "nbLineLength1", 10, 0, 100000);
  rbLineAngleNone = radio(tabTop_Line, "rbLineAngleNone", "None");
  rbLineHorizontal = radio(tabTop_Line, "rbLineHorizontal", "Horizontal or Vertical");
  rbLineRelativeAngle = radio(tabTop_Line, "rbLineRelativeAngle", "Relative:");
  // The same button is kept twice: in numberBoxes beside its angle box, and in the window's own
  // field, from which the angle mode is read. Both must be set together.
  numberBoxes.rbLineRelativeAngle = rbLineRelativeAngle;
  numberBoxes.nbLineAngle = makeBox(tabTop_Line, "nbLineAngle", 45, -360, 360);
  auto* lineAngle = new QButtonGroup(tabTop_Line);
  lineAngle->setObjectName("LineAngle");
  for (QRadioButton* b : {rbLineAngleNone, rbLineHorizontal, rbLineRelativeAngle}) lineAngle->addButton(b);
  rbLineAngleNone->setChecked(true);
  // The list type is written out because the controls are of different classes, and a bare braced
  // list could not settle on one pointer type.
  for (QWidget* w :
       std::initializer_list<QWidget*>{numberBoxes.chkLineLength, numberBoxes.nbLineLength1, rbLineAngleNone,
                                       rbLineHorizontal, rbLineRelativeAngle, numberBoxes.nbLineAngle})
    line->addWidget(w);
  line->addStretch(1);

  // Rectangle: typed width and height.
  QHBoxLayout* rect = page("tabTop_Rect", "Rectangle");
  tabTop_Rect = rect->parentWidget();
  numberBoxes.chkRectWidth = check(tabTop_Rect, "chkRectWidth", "Width:");
  numberBoxes.nbRectWidth1 = makeBox(tabTop_Rect, "nbRectWidth1", 30, 0, 1000);
  numberBoxes.chkRectHeight = check(tabTop_Rect, "chkRectHeight", "Height:");
  numberBoxes.nbRectHeight1 = makeBox(tabTop_Rect, "nbRectHeight1", 30, 0, 1000);
  for (QWidget* w : std::initializer_list<QWidget*>{numberBoxes.chkRectWidth, numberBoxes.nbRectWidth1,
                                                    numberBoxes.chkRectHeight, numberBoxes.nbRectHeight1})
    rect->addWidget(w);
  rect->addStretch(1);

  // Ellipse: a typed diameter, and a separate height for an ellipse.
  QHBoxLayout* ellipse = page("tabTop_Ellipse", "Ellipse");
  tabTop_Ellipse = ellipse->parentWidget();
  numberBoxes.chkEllipseXlen = check(tabTop_Ellipse, "chkEllipseXlen", "Diameter:");
  numberBoxes.nbEllipseXlen1 = makeBox(tabTop_Ellipse, "nbEllipseXlen1", 10, 0, 1000);
  numberBoxes.chkEllipseYlen = check(tabTop_Ellipse, "chkEllipseYlen", "Height (Ellipse Only):");
  numberBoxes.nbEllipseYlen1 = makeBox(tabTop_Ellipse, "nbEllipseYlen1", 10, 0, 1000);
  for (QWidget* w : std::initializer_list<QWidget*>{numberBoxes.chkEllipseXlen, numberBoxes.nbEllipseXlen1,
                                                    numberBoxes.chkEllipseYlen, numberBoxes.nbEllipseYlen1})
    ellipse->addWidget(w);
  ellipse->addStretch(1);

  // Arc: radius, half moon or three points.
  QHBoxLayout* arc = page("tabTop_Arc", "Arc");
  tabTop_Arc = arc->parentWidget();
  rbArc_R = radio(tabTop_Arc, "rbArc_R", "Arc Radius:");
  numberBoxes.nbRforArc1 = makeBox(tabTop_Arc, "nbRforArc1", 20, 0, 10000, 0.5);
  rbArc_HalfMoonRatio = radio(tabTop_Arc, "rbArc_HalfMoonRatio", "Semicircle:");
  // A plain number rather than a length, so drawingToolOptions reads it without unit conversion,
  // unlike the radius beside it.
  numberBoxes.nbArc_HalfMoonRatio = makeBox(tabTop_Arc, "nbArc_HalfMoonRatio", 100, 0, 100000, 0.5);
  rbArc_3_points = radio(tabTop_Arc, "rbArc_3_points", "3 Points");
  // The arc buttons need no QButtonGroup: radio buttons with the same parent exclude one another
  // by default. Setting this one makes sure that a mode is chosen from the start.
  rbArc_R->setChecked(true);
  for (QWidget* w : std::initializer_list<QWidget*>{rbArc_R, numberBoxes.nbRforArc1, rbArc_HalfMoonRatio,
                                                    numberBoxes.nbArc_HalfMoonRatio, rbArc_3_points})
    arc->addWidget(w);
  arc->addStretch(1);
}

// Starts from the defaults of DrawingToolOptions and overwrites them only where a control exists,
// so it can be called while some tabs are missing. A typed size is filled in even if its box is
// unticked; the matching On flag tells whether it counts.
DrawingToolOptions TfrmSkiv::drawingToolOptions() const
{
  DrawingToolOptions o;
  const bool inch = m_state->FOptions.UnitMode == TUnitMode::umIN;
  // Lengths leave here in millimetres whichever unit the user has chosen. The line angle and the
  // half moon ratio bypass this helper, as they have no length unit.
  const auto mm = [inch](const TNumberBox* box, float fallback) {
    return box ? float(GetBoxValueMm(*box, inch)) : fallback;
  };
  const auto ticked = [](const QAbstractButton* b) { return b && b->isChecked(); };
  const MainNumberBoxes& b = numberBoxes;
  if (const QToolButton* lineTool = toolButton("sbLine")) o.lineToolPressed = lineTool->isChecked();
  o.lineLengthOn = ticked(b.chkLineLength);
  o.lineLength = mm(b.nbLineLength1, o.lineLength);
  if (b.nbLineAngle) o.lineAngle = float(b.nbLineAngle->Value());
  // The last branch covers both the None button and missing buttons, so the mode has a value in
  // either case. The arc mode below falls back to Radius in the same way.
  o.lineAngleMode = ticked(rbLineHorizontal)      ? LineAngleMode::HorizontalOrVertical
                    : ticked(rbLineRelativeAngle) ? LineAngleMode::Relative
                                                  : LineAngleMode::None;
  o.rectWidthOn = ticked(b.chkRectWidth);
  o.rectWidth = mm(b.nbRectWidth1, o.rectWidth);
  o.rectHeightOn = ticked(b.chkRectHeight);
  o.rectHeight = mm(b.nbRectHeight1, o.rectHeight);
  o.ellipseXOn = ticked(b.chkEllipseXlen);
  o.ellipseX = mm(b.nbEllipseXlen1, o.ellipseX);
  o.ellipseYOn = ticked(b.chkEllipseYlen);
  o.ellipseY = mm(b.nbEllipseYlen1, o.ellipseY);
  o.arcMode = ticked(rbArc_HalfMoonRatio) ? ArcToolMode::HalfMoon
              : ticked(rbArc_3_points)    ? ArcToolMode::ThreePoints
                                          : ArcToolMode::Radius;
  o.arcRadius = mm(b.nbRforArc1, o.arcRadius);
  if (b.nbArc_HalfMoonRatio) o.halfMoonRatio = float(b.nbArc_HalfMoonRatio->Value());
  return o;
}

// --- Undo and redo ---

void TfrmSkiv::actUndoExecute()
{
  // While the backdrop tool is down these commands move the trace picture instead; without a
  // chosen picture there is nothing to do.
  const QToolButton* backdrop = toolButton("sbBackdrop");
  if (backdrop && backdrop->isChecked()) return;
  skivora::UndoLastChange(editContext());
  // The time is stamped after the undo, on the list PathList points to by then, and whether or not
  // the undo changed anything.
  if (m_state->PathList) m_state->PathList->FLastOperatedTime = currentDocumentTime();
}

// Mirrors actUndoExecute, including the early return for the backdrop tool; a change to one
// usually belongs in the other.
void TfrmSkiv::actRedoExecute()
{
  const QToolButton* backdrop = toolButton("sbBackdrop");
  if (backdrop && backdrop->isChecked()) return;
  skivora::RedoLastChange(editContext());
  if (m_state->PathList) m_state->PathList->FLastOperatedTime = currentDocumentTime();
}

// --- Path conversion ---

void TfrmSkiv::actConvertToPathExecute()
{
  // Both conversion commands share the name "F9", so either one holds off the other as well as
  // itself. A second delivery 300 ms after the first is dropped, while one 500 ms after it goes
  // ahead.
  if (IsRepeatedWithin(*m_state, "F9", kRepeatGuardMs)) return;
  // With Shift remembered, this command does the same as actConvertACopyToPathExecute, which
  // passes true outright. FormKeyDown relies on this and sets the remembered state before it calls
  // here.
  const bool keepPieces = linePalette() && canvasInput().input().FLastShiftState.shift;
  ConvertSelectionToPath(editContext(), keepPieces);
}

void TfrmSkiv::actConvertACopyToPathExecute()
{
  if (IsRepeatedWithin(*m_state, "F9", kRepeatGuardMs)) return;
  ConvertSelectionToPath(editContext(), true);
}

void TfrmSkiv::actConvertArcToBezierExecute()
{
  ConvertSelectedArcsToBezier(editContext());
}

// Takes millimetres and narrows them to float for the free function of the same name, which needs
// its namespace because this member hides it.
void TfrmSkiv::ApplyLineLength(double lengthMm)
{
  skivora::ApplyLineLength(editContext(), float(lengthMm));
}

void TfrmSkiv::ApplyEllipseSize(double widthMm, double heightMm)
{
  skivora::ApplyEllipseSize(editContext(), float(widthMm), float(heightMm));
}

// --- Status texts ---

void TfrmSkiv::UpdateCoordinateStatus(float canvasX, float canvasY)
{
  if (!lblStatus || !linePalette()) return;
  const EditorState& s = *m_state;
  const TPointF p = s.FStickyExists ? s.FStickyPoint : canvasInput().ScreenToWorld({canvasX, canvasY});
  const std::string text = CoordinateStatusText(
      s.FScale.x, p, s.FStickyExists, GetTransformStatusText(s.FRequireSnapshotRotate, s.FRequireSnapshotScale),
      s.FOptions.LengthFormatSettings);
  lblStatus->setText(QString::fromStdString(text));
}

void TfrmSkiv::ShowShapeInfo(TSK_Path& shape)
{
  // The info labels are made together in SetUpTools, so this one test stands for all three used
  // below.
  if (!lblID) return;
  const EditorState& s = *m_state;
  const ShapeInfoTexts texts =
      skivora::ShowShapeInfo(shape, s.FSelectionCount, s.FOptions.LengthFormatSettings,
                             [&s](std::string_view key) { return s.translate(std::string(key)); });
  lblID->setText(QString::fromStdString(texts.lblID));
  lblRange->setText(QString::fromStdString(texts.lblRange));
  lblLength->setText(QString::fromStdString(texts.lblLength));
}

// Puts the angle text in front of what lblID already shows, so it has to follow the call that
// writes the label. Calling it twice without a fresh text in between would add the prefix twice.
void TfrmSkiv::ShowLineAngleInfo()
{
  if (!lblID || !m_state->PathList) return;
  const std::string prefix = LineAngleInfoPrefix(*m_state->PathList, m_state->FIntersections);
  if (!prefix.empty()) lblID->setText(QString::fromStdString(prefix) + lblID->text());
}

// Brings the enabled state of commands and the info labels in line with the selection and the undo
// history. Changing FSelected or the history directly does not update them; this has to be called
// afterwards.
void TfrmSkiv::UpdateSelectionActions()
{
  if (!m_state->PathList) return;
  EditorState& s = *m_state;
  const std::vector<TSK_Path*> selection = editContext().GetSelectedShapes(false, false);

  SelectionActionInputs inputs;
  inputs.undoSnapshots = s.FUndoList.size();
  inputs.redoSnapshots = s.FRedoList.size();
  const QToolButton* backdrop = toolButton("sbBackdrop");
  inputs.backdropToolActive = backdrop && backdrop->isChecked();
  // Tests that the panel exists, is visible and has a current page before comparing the name, so a
  // hidden panel counts as not shown even if this page is its current one.
  inputs.prickingIronsTabShown = tabRight && tabRight->isVisible() && tabRight->currentWidget() &&
                                 tabRight->currentWidget()->objectName() == "TabPrickingIrons";
  // Each name is looked up first among the actions, then among the widgets. A name found in
  // neither is skipped without a message, so renaming an object silently detaches it from its
  // rule.
  for (const auto& [name, enabled] : SelectionActionStates(*s.PathList, selection, inputs)) {
    const QString objectName = QString::fromStdString(name);
    if (QAction* action = findChild<QAction*>(objectName))
      action->setEnabled(enabled);
    else if (QWidget* control = findChild<QWidget*>(objectName))
      control->setEnabled(enabled);
  }

  if (!lblID) return;
  const SelectionLabels labels = SelectionLabelTexts(selection, s.FOptions.LengthFormatSettings);
  // Clearing comes first, because the total length and range written next may belong to labels
  // that were just emptied. A text without a value leaves its label as it is.
  if (labels.clearShapeLabels)
    for (QLabel* label : {lblID, lblLength, lblRange, lblNumOfStitches, lblTotalLength}) label->clear();
  if (labels.lblTotalLength) lblTotalLength->setText(QString::fromStdString(*labels.lblTotalLength));
  if (labels.lblRange) lblRange->setText(QString::fromStdString(*labels.lblRange));
}

// --- Keys ---

void TfrmSkiv::applyActionShortcuts()
{
  for (const ActionShortcut& shortcut : ActionShortcuts()) {
    QAction* action = findChild<QAction*>(QString::fromUtf8(shortcut.action));
    if (!action) continue;
    action->setShortcut(QKeySequence(QString::fromStdString(shortcutText(shortcut))));
    action->setShortcutContext(Qt::WindowShortcut);
    // Actions outside the menus take their keys through the window.
    if (!QWidget::actions().contains(action)) QWidget::addAction(action);
  }
}

// Translates the Qt event into a KeyPress, so the key rules need no Qt types.
void TfrmSkiv::keyPressEvent(QKeyEvent* event)
{
  KeyPress key;
  key.key = keyCodeOf(event->key()).value_or(KeyCode::Other);
  const QString text = event->text();
  // Only a single character from the space upwards is taken. Ctrl+A, for instance, can arrive as
  // the control character 0x01; key.ch then keeps its default, and the key code and modifiers must
  // tell the rest.
  if (text.size() == 1 && text.at(0).unicode() >= 0x20) key.ch = text.at(0).unicode();
  const Qt::KeyboardModifiers mods = event->modifiers();
  key.shift = mods & Qt::ShiftModifier;
  key.ctrl = mods & Qt::ControlModifier;
  key.alt = mods & Qt::AltModifier;
  FormKeyDown(key);
  // Stored after FormKeyDown, so during that call FLastKey still holds the previous key. It is
  // Qt's own key number, not a KeyCode.
  m_state->FLastKey = event->key();
  // Accepted even if no rule matched, so the key does not travel on to a parent widget.
  event->accept();
}

void TfrmSkiv::keyReleaseEvent(QKeyEvent* event)
{
  FormKeyUp(event->key() == Qt::Key_Shift);
  QMainWindow::keyReleaseEvent(event);
}

// The pending snapshot is flushed on the release of any key, not just Shift, and before the
// palette test, so it does not depend on the canvas tools being ready.
void TfrmSkiv::FormKeyUp(bool shiftReleased)
{
  if (!m_state->PathList) return;
  skivora::FlushPendingSnapshot(editContext());
  if (!linePalette()) return;
  ShiftState& last = canvasInput().input().FLastShiftState;
  if (last.shift && shiftReleased) {
    // Releasing Shift clears the remembered Ctrl and Alt as well, since the three were stored
    // together on RememberShift.
    last = ShiftState{};
    RefreshCanvas();
  }
}

// Works in three steps: it collects the state the rules depend on, lets FormKeyDownRule choose a
// command, and carries that command out in the switch. What a key means is decided in the rule, so
// a new key needs its rule there and a case here.
void TfrmSkiv::FormKeyDown(const KeyPress& key)
{
  if (!m_state->PathList || !linePalette()) return;
  EditorState& s = *m_state;
  CanvasInput& input = canvasInput();
  const EditContext ctx = editContext();
  TShapeList& document = *s.PathList;

  KeyRuleContext rules;
  rules.stitchToolActive = s.FIsStitchTool;
  rules.dimensionToolPressed = input.isPressed(ToolButton::sbDimensionLine);
  rules.mandalaMode = s.FIsMandalaMode;
  rules.rulerShown = s.FShowRuler;
  rules.stitchPatternShown = s.FOptions.ShowStitchPattern;
  rules.shapesSelected = std::any_of(document.begin(), document.end(), [](TSK_Path* p) { return p->FSelected; });
  rules.leatherSimulatorPressed = input.isPressed(ToolButton::sbLeatherSimulator);
  rules.reverseCursorKeys = s.FOptions.ReverseCursorKeyGridAreaMove;
  TSK_Path* first = nullptr;
  TSK_Path* second = nullptr;
  rules.twoCornerLinesSelected = GetTwoSelectedLines(document, first, second);
  rules.singleLineEllipseArcSelected = GetSingleSelectedLineEllipseArc(document) != nullptr;
  const KeyDecision d = FormKeyDownRule(key, rules);

  switch (d.command) {
  case KeyCommand::Escape: {
    // Copies the current modes before anything is reset, so the rule judges the state in which
    // Escape was pressed. One press leads to one action; leaving several nested modes may take
    // several presses.
    EscapeContext esc;
    esc.nextHoleMode = s.FSelectNextStitchingHoleMode;
    esc.edgeDragging = s.FIsEdgeDragging;
    esc.shapeMoving = s.FIsShapeDragging;
    esc.inLineSymmetryMode = s.FInLineSymmetryMode;
    esc.selectToolPressed = input.isPressed(ToolButton::sbSelect);
    esc.clickedPointsPending = !s.Clicked_Points.empty();
    esc.shapeSelected = rules.shapesSelected;
    esc.lastToolRemembered = input.input().FLastUsedTool.has_value();
    esc.stitchRunInProgress = s.FStitchingCount > 0;
    const EscapeAction action = EscapeRule(esc);
    if (EscapeClearsViewState(action)) {
      s.FShowRuler = false;
      s.FSnapPoints.clear();
      s.FIsRangeSelecting = false;
      s.FIsLayerMoveMode = false;
    }
    switch (action) {
    case EscapeAction::LeaveNextHoleMode:
      s.FSelectNextStitchingHoleMode = false;
      break;
    case EscapeAction::CancelEdgeDrag:
      input.CancelEdgeDragging();
      s.Clicked_Points.clear();
      ctx.DeselectAll();
      break;
    // The symmetry targets become the selection. With A and B as targets and C selected, A and B
    // end up selected and C does not. The mark must be read before it is cleared, or nothing would
    // be selected.
    case EscapeAction::LeaveSymmetryMode:
      s.FInLineSymmetryMode = false;
      for (TSK_Path* shape : document) {
        shape->SetSelected(shape->FIsSymmetryTarget);
        shape->FIsSymmetryTarget = false;
      }
      UpdateSelectionActions();
      break;
    case EscapeAction::ClearPendingState:
      input.CancelEdgeDragging();
      s.Clicked_Points.clear();
      ctx.DeselectAll();
      s.FStitchingCount = 0;
      break;
    case EscapeAction::ReturnToLastTool:
      // The dereference is valid only while a last tool is stored, so the rule must return this
      // action only when lastToolRemembered is true.
      input.pressTool(*input.input().FLastUsedTool);
      input.sbToolsClick(ToolButton::sbSelect);
      break;
    case EscapeAction::ClearClickedPoints:
      s.Clicked_Points.clear();
      break;
    case EscapeAction::DeselectAll:
      ctx.DeselectAll();
      break;
    case EscapeAction::EndStitchRun:
      s.FStitchingCount = 0;
      break;
    case EscapeAction::BackToSelectTool:
      input.pressTool(ToolButton::sbSelect);
      input.sbToolsClick(ToolButton::sbSelect);
      break;
    default:
      break;
    }
    RefreshCanvas();
    break;
  }
  case KeyCommand::SelectPaletteByKey:
    if (const auto entry = LinePalette::entryForDigitKey(char(d.ch))) {
      LinePalette& palette = *linePalette();
      palette.SelectPalette(palette[*entry]);
      RefreshCanvas();
    }
    break;
  case KeyCommand::RememberShift:
    // The state outlives this key press: it lasts until FormKeyUp sees Shift released or a
    // conversion key resets it.
    input.input().FLastShiftState.shift = key.shift;
    input.input().FLastShiftState.ctrl = key.ctrl;
    input.input().FLastShiftState.alt = key.alt;
    RefreshCanvas();
    break;
  case KeyCommand::Repaint:
    RefreshCanvas();
    break;
  case KeyCommand::Pan:
    // Moving both by the same amount keeps the distance between them. With an offset of 10, a
    // mouse position of 50 and a pan of 5 they become 15 and 55, still 40 apart; otherwise the
    // next use of the last position would see a jump.
    s.FOffset += d.delta;
    s.FLastMousePos += d.delta;
    RefreshCanvas();
    break;
  case KeyCommand::Nudge:
    input.NudgeSelection(d.delta.x, d.delta.y);
    break;
  case KeyCommand::ShowHideDimensionLines:
  case KeyCommand::ShowHideStitchingSimulator:
  case KeyCommand::ShowHidePrintAreas:
  case KeyCommand::SeparateTemplateIntoShapes: {
    // Guarded like their actions, so that a key that also reaches an action acts once.
    static const char* const names[] = {"F5", "F6", "F7", "F8"};
    // The index is the distance between enumerators, so these four commands must stay consecutive
    // in KeyCommand and in the order of names. The third one, at distance 2, gives "F7".
    const int index = int(d.command) - int(KeyCommand::ShowHideDimensionLines);
    if (!IsRepeatedWithin(s, names[index], kRepeatGuardMs)) RefreshCanvas();
    break;
  }
  case KeyCommand::ConvertToPath:
    // Clears the remembered state so that an earlier Shift does not make actConvertToPathExecute
    // keep the original pieces.
    input.input().FLastShiftState = ShiftState{};
    actConvertToPathExecute();
    break;
  case KeyCommand::ConvertACopyToPath:
    // Passes the wish for a copy by way of the remembered Shift, then resets it, so that the next
    // conversion does not inherit it. The reset also happens if the repeat guard drops the
    // command.
    input.input().FLastShiftState = ShiftState{true};
    actConvertToPathExecute();
    input.input().FLastShiftState = ShiftState{};
    break;
  case KeyCommand::SelectTool:
    // A name that matches no tool button leaves the current tool as it is.
    if (const auto tool = toolButtonFromName(d.tool)) {
      input.pressTool(*tool);
      input.sbToolsClick(std::nullopt);
    }
    break;
  case KeyCommand::StartMandalaTool:
    input.pressTool(ToolButton::sbMandala);
    input.sbToolsClick(std::nullopt);
    // Cleared after the tool change, so the mode is off whatever the two calls before it did.
    s.FIsMandalaCenterChangeMode = false;
    break;
  case KeyCommand::LeaveMandalaMode:
    s.FIsMandalaMode = false;
    s.FIsMandalaCenterChangeMode = false;
    RefreshCanvas();
    break;
  case KeyCommand::StitchThicker:
    // Thickness moves in steps of one and stops at the ends: 4 becomes 5, and 5 stays 5. The
    // thinner command stops at 1 in the same way.
    if (s.FOptions.StitchThickness < 5) s.FOptions.StitchThickness += 1;
    RefreshCanvas();
    break;
  case KeyCommand::StitchThinner:
    if (s.FOptions.StitchThickness > 1) s.FOptions.StitchThickness -= 1;
    RefreshCanvas();
    break;
  case KeyCommand::TogglePathDirection:
    s.FShowPathDirec = !s.FShowPathDirec;
    RefreshCanvas();
    break;
  case KeyCommand::ToggleIntersections:
    s.FShow_intersections = !s.FShow_intersections;
    RefreshCanvas();
    break;
  case KeyCommand::ShowHideGrid:
    s.FShowGrid = !s.FShowGrid;
    RefreshCanvas();
    break;
  case KeyCommand::FixRulerStart:
    s.FRulerFixed = true;
    // The ruler starts at the sticky point if there is one, otherwise at the last mouse position
    // after snapping, unlike the status text, which uses the unsnapped position.
    s.FRulerRealSt = s.FStickyExists ? s.FStickyPoint : input.ScreenToWorldSnapped(s.FLastMousePos);
    RefreshCanvas();
    break;
  case KeyCommand::HideBezierOffsetSupport: {
    // The step lives until the end of this case and is told of a change only when a shape really
    // loses its support display, so a press that finds none reports nothing to it.
    UndoStep step(ctx);
    for (TSK_Path* shape : document)
      if (shape->FShapeType == ShapeKind::Bezier && shape->FShowBezierOffsetSupport) {
        shape->FShowBezierOffsetSupport = false;
        step.changed();
      }
    RefreshCanvas();
    break;
  }
  default:
    // The remaining commands belong to editing parts the window does not have yet.
    break;
  }
}

} // namespace skivora::ui
