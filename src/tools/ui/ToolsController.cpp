/*
 * Joins the editing code, the canvas and the main window, so that a click, key or menu command
 * reaches the document and its result comes back on screen. Two adapters turn requests from the
 * editing and input code into calls on the canvas, the frame and the optional features; Parts owns
 * them together with the input and the drawing tools. Commands run on an EditContext made from the
 * shared editor state and these services. The constructor builds the tool tabs, then Parts, then
 * the actions, as the later steps use the earlier ones. UpdateSelectionActions recomputes which
 * commands are enabled.
 */
#include "tools/ui/ToolsController.h"

#include "canvas/CanvasInput.h"
#include "canvas/DocumentInputHost.h"
#include "canvas/KeyboardRules.h"
#include "canvas/LinePalette.h"
#include "canvas/Selection.h"
#include "canvas/StatusTexts.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasInputAdapter.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/StitchLinks.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/ui/QtTextOutlineProvider.h"
#include "tools/ChainPricking.h"
#include "tools/DrawingToolActions.h"
#include "tools/KeyCommands.h"
#include "tools/LayerCommands.h"
#include "tools/MandalaCopies.h"
#include "tools/PaletteCommands.h"
#include "tools/PathConversion.h"
#include "tools/SelectionCommands.h"
#include "tools/ShapeSizeCommands.h"
#include "tools/StitchOrder.h"
#include "tools/TransformCommands.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <chrono>

namespace skivora::ui {
namespace {

// The window's part in editing.
class WindowEditorServices final : public EditorServices {
public:
  WindowEditorServices(ToolsController& tools, CanvasController& canvas) : m_tools(tools), m_canvas(canvas) {}

  ShapePen currentPen() const override
  {
    // The pen is read from the palette at the moment of the call and handed back by value, so a
    // later change of palette does not alter a pen already taken.
    const LinePalette& palette = m_canvas.FPalletList();
    const CurrentPen& current = palette.currentPen();
    return {palette.GetSelectedPalletIndex(), current.color, current.thickness, current.dash};
  }
  void RefreshCanvas() override { m_canvas.RefreshCanvas(); }
  void RefreshRestoredShapes(const RestoredShapes& restored) override
  {
    m_canvas.RefreshRestoredShapes(restored.replaced, restored.changed);
  }
  void ShowShapeInfo(TSK_Path& shape) override { m_canvas.ShowShapeInfo(shape); }
  void UpdateSelectionActions() override { m_tools.UpdateSelectionActions(); }
  // Qt stacks override cursors, so calls must come in pairs: two with true and one with false
  // leave the wait cursor on.
  void setBusy(bool busy) override
  {
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }
  bool isLeatherSimulatorActive() const override
  {
    return m_tools.canvasInput().isPressed(ToolButton::sbLeatherSimulator);
  }
  // Not wired yet: the pricking tool keeps its reach crossings in PrickingController.
  void clearStitchIntersections() override {}
  void setStatusText(const std::string& text) override { m_canvas.showStatusText(text); }
  void RefreshLayerList() override { m_tools.RefreshLayerList(); }
  // The qualified name reaches the free function; an unqualified one would find this member and
  // stop there.
  void BackToSelectTool() override { skivora::BackToSelectTool(m_tools.canvasInput()); }
  void RefreshLint() override { m_tools.RefreshLint(); }
  void RefreshLintAtStep(uint64_t serial) override { m_tools.RefreshLint(serial); }
  void TangentPanelClosed() override
  {
    // Features are optional. Without a tangent panel the request does nothing, and the text box
    // and problem report below are handled the same way.
    if (TangentPanel* panel = m_tools.features().tangentPanel) panel->CloseTangentPanel();
  }
  void LeaveTextEditing() override
  {
    if (TextInputBox* box = m_tools.features().textInput) box->LeaveTextEditing();
  }
  void EndTextEditing() override
  {
    if (TextInputBox* box = m_tools.features().textInput) box->EndTextEditing();
  }
  void showTextRotation(float degrees) override
  {
    if (TextInputBox* box = m_tools.features().textInput) box->showTextRotation(degrees);
  }
  void ShowMessage(const std::string& text) override
  {
    if (ProblemReport* problems = m_tools.features().problems) problems->showProblem(text);
  }
  // Points at a member, so the provider lives exactly as long as these services and the receiver
  // must not delete it.
  const ITextOutlineProvider* textOutlines() const override { return &m_fonts; }

private:
  ToolsController& m_tools;
  CanvasController& m_canvas;
  QtTextOutlineProvider m_fonts;
};

// The window's part in the canvas input: what it shows and the controls it owns.
class WindowInputHost final : public CanvasWindowHost {
public:
  WindowInputHost(ToolsController& tools, CanvasController& canvas, MainWindowFrame& frame)
      : m_tools(tools), m_canvas(canvas), m_frame(frame)
  {
  }

  // Logical pixels of the canvas widget, the same coordinates that popup maps to the screen.
  TPointF canvasSize() const override { return {float(canvas()->width()), float(canvas()->height())}; }
  void RefreshCanvas(bool rulersOnly) override
  {
    // A new picture follows a click, a tool switch or a change of the selection.
    if (!rulersOnly) m_tools.UpdateToolHint();
    m_canvas.RefreshCanvas(rulersOnly);
  }
  void RefreshOverlays() override
  {
    m_tools.UpdateToolHint();
    m_canvas.RefreshOverlays();
  }
  void RefreshMovedShapes(const std::vector<TSK_Path*>& shapes) override
  {
    m_tools.UpdateToolHint();
    m_canvas.RefreshMovedShapes(shapes);
  }
  void RefreshMovedShapesAndMarks(const std::vector<TSK_Path*>& shapes) override
  {
    m_tools.UpdateToolHint();
    m_canvas.RefreshMovedShapes(shapes);
    m_canvas.RefreshShapeMarks();
  }
  void RefreshMovedView() override
  {
    m_tools.UpdateToolHint();
    m_canvas.RefreshMovedView();
  }
  void setCursor(CanvasCursor cursor) override
  {
    switch (cursor) {
    case CanvasCursor::MoveAll:
      canvas()->setCursor(Qt::SizeAllCursor);
      break;
    case CanvasCursor::Wait:
      canvas()->setCursor(Qt::WaitCursor);
      break;
    case CanvasCursor::Default:
      // Clearing the cursor, rather than setting an arrow, lets the widget inherit its parent's
      // cursor again.
      canvas()->unsetCursor();
      break;
    }
  }
  uint32_t tickCount() const override
  {
    using namespace std::chrono;
    // The steady clock ignores changes of the system time, and its starting point is arbitrary, so
    // just differences mean something. The count wraps after 2^32 ms, about 49.7 days; unsigned
    // subtraction survives that: from 4294967290 to 5 gives 11 ms.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }

  void TakeUndoSnapshot() override { m_tools.TakeUndoSnapshot(); }
  // Calls the free function directly because the controller's own TakeUndoSnapshot does not pass a
  // StepWrites value.
  void TakeHeardUndoSnapshot() override { skivora::TakeUndoSnapshot(m_tools.editContext(), StepWrites::HeardOnly); }
  void FlushPendingSnapshot() override { skivora::FlushPendingSnapshot(m_tools.editContext()); }

  // Runs as the pointer moves, hence UpdatePointerActions, which touches a single action, instead
  // of the full UpdateSelectionActions.
  void UpdateCoordinateStatus(TPointF canvasPos) override
  {
    m_tools.UpdateToolHint();
    m_tools.UpdatePointerActions();
    m_canvas.UpdateCoordinateStatus(canvasPos);
  }
  void UpdateSelectionActions() override { m_tools.UpdateSelectionActions(); }
  void ShowShapeInfo(TSK_Path& shape) override { m_canvas.ShowShapeInfo(shape); }
  void ShowLineAngleInfo() override { m_canvas.ShowLineAngleInfo(); }
  void ShowRangeLabel(const std::string& text) override { m_canvas.ShowRangeLabel(text); }
  void ShowSelectionMenu(const SelectionMenuRequest& request) override
  {
    // The parts prepare their entries before popup, which refreshes the enabled states and then
    // shows the menu.
    for (SelectionMenuItems* items : m_tools.features().selectionMenuItems) items->prepareSelectionMenu(request);
    popup(MainMenu::SelectionPopup, request.canvasPos);
  }
  void ShowBezierHandleMenu(TPointF canvasPos) override { popup(MainMenu::BezierHandlePopup, canvasPos); }

  void ReleaseEditFocus() override
  {
    // Keys go to the canvas while the pointer is over it, except while a text is typed into the
    // text tool's box; another box that loses the focus keeps what was typed by its own focus
    // handling.
    const TextEditing* text = m_tools.canvasInput().features().text;
    // With no text tool hooked in, nobody is typing and the canvas may take the focus. The signal
    // below goes out whether or not the focus moved.
    const bool typingText = text && text->TextBoxFocused();
    if (!typingText && QApplication::focusWidget() != canvas()) canvas()->setFocus(Qt::MouseFocusReason);
    emit m_tools.pointerOverCanvas();
  }
  bool TypingFocus() const override
  {
    const QWidget* focus = QApplication::focusWidget();
    // The input method attribute marks a widget that takes typed text, which tells an edit box
    // from a button. The canvas is excluded by name because it can carry the attribute itself, as
    // CloseIME shows. No focus at all counts as not typing.
    return focus && focus != canvas() && focus->testAttribute(Qt::WA_InputMethodEnabled);
  }
  void CloseIME() override
  {
    // Turning the attribute off stops further composing on the canvas; the reset then ends a
    // composition still under way.
    canvas()->setAttribute(Qt::WA_InputMethodEnabled, false);
    QGuiApplication::inputMethod()->reset();
  }

  void ShowTopTab(const std::string& name) override { m_frame.showTopTab(QString::fromStdString(name)); }
  void ShowRightTab(bool visible, const std::string& page) override
  {
    m_frame.showRightTab(visible, QString::fromStdString(page));
  }
  void ShowPressedTool(ToolButton tool) override { m_canvas.ShowPressedTool(tool); }
  // The modes a tool switch ends: text editing (unless the text tool is pressed) and the marking
  // tools' temporary shape belong to this part; the others (the tangent construction) come with
  // their features, which hook in. The stitch view follows the leather simulator here, so that
  // a key or a command switches it as a button does.
  void LeavePendingModes(bool leatherSimulatorPressed, bool textToolPressed) override
  {
    // Called for both values, so a switch away from the simulator hides the stitches just as a
    // switch to it shows them.
    if (StitchPatternView* stitches = m_tools.features().stitchPattern)
      stitches->SetStitchPatternShown(leatherSimulatorPressed);
    TextInputBox* text = m_tools.features().textInput;
    if (!textToolPressed && text) text->LeaveTextEditing();
    // Unlike the text box, the temporary shape goes on every switch, the text tool's included. The
    // hooked-in modes are told last, when it is already gone.
    m_tools.editContext().state.DropTemporaryShape();
    for (PendingToolMode* mode : m_tools.features().pendingModes) mode->leavePendingMode();
  }
  void ToolSwitched(ToolButton tool) override
  {
    // Each registered page hears of the switch, not just the one belonging to the new tool, so a
    // page can also react to losing its tool.
    for (ToolPage* page : m_tools.features().toolPages) page->toolSwitched(tool);
  }
  void SelectPalette(int index) override { m_canvas.SelectPalette(index); }
  // Steps the box of the checked arc mode by its own increment: a radius of 20 with a step of 0.5
  // becomes 20.5 going up and 19.5 going down. In three-point mode there is no size to step, and
  // box stays null.
  void StepArcToolBox(bool up) override
  {
    const MainNumberBoxes& boxes = m_frame.numberBoxes();
    TNumberBox* box = m_tools.rbArc_R->isChecked()               ? boxes.nbRforArc1
                      : m_tools.rbArc_HalfMoonRatio->isChecked() ? boxes.nbArc_HalfMoonRatio
                                                                 : nullptr;
    if (box) box->setValue(box->Value() + (up ? box->VertIncrement() : -box->VertIncrement()));
  }

private:
  ToolsController& m_tools;
  CanvasController& m_canvas;
  MainWindowFrame& m_frame;

  QWidget* canvas() const { return m_canvas.pbox; }

  // The pop-up menus the editing parts fill.
  void popup(MainMenu which, TPointF canvasPos)
  {
    QMenu* menu = m_frame.menu(which);
    // The menu's commands follow the selection it opens on.
    UpdateSelectionActions();
    // The position is rounded to a whole pixel, 10.6 becoming 11, and mapped from the canvas to
    // the screen, as QMenu expects. The call returns at once, without waiting for a choice.
    menu->popup(canvas()->mapToGlobal(QPointF(canvasPos.x, canvasPos.y).toPoint()));
  }
};

// Translates the keys that have a code of their own. The rest give nullopt, which keyPressOf turns
// into KeyCode::Other; letters and digits travel in KeyPress::ch instead. Return and the keypad's
// Enter share one code.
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
  // With Shift a Linux keyboard sends the brace of the bracket key.
  case Qt::Key_BracketLeft:
  case Qt::Key_BraceLeft:
    return KeyCode::BracketLeft;
  case Qt::Key_BracketRight:
  case Qt::Key_BraceRight:
    return KeyCode::BracketRight;
  default:
    return std::nullopt;
  }
}

// The range goes in before the value, so the starting value meets the limits it belongs to. The
// wheel step is 1 unless the caller gives another, as the arc boxes do with 0.5.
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

// The canvas input with its hosts and the tools it dispatches to. The input refers to the
// hosts and the tools, the adapter to the input: they are made in this order and freed in the
// opposite one.
struct ToolsController::Parts {
  WindowEditorServices services;
  WindowInputHost host;
  DocumentInputHost document;
  CanvasInput input;
  DrawingToolActions drawing;
  SelectionTransforms transforms;
  CanvasInputAdapter* adapter = nullptr; // a child of the canvas widget
  // Belongs to the canvas, not to Parts, which is why the destructor has to take its callback out
  // again.
  CanvasScene& scene;

  // While this runs the controller's m_parts is still null, so nothing called from here may go
  // through canvasInput() or editContext(). The drawing tool gets a function instead of a set of
  // options, so it reads the typed sizes when it needs them.
  Parts(ToolsController& tools, EditorState& state, MainWindowFrame& frame, CanvasController& canvas)
      : services(tools, canvas), host(tools, canvas, frame), document(state, canvas.FPalletList(), host),
        input(state, document, host),
        drawing(EditContext{state, services}, [&tools] { return tools.drawingToolOptions(); }),
        transforms(EditContext{state, services}), scene(canvas.canvasScene())
  {
    // The host is made before the input because the input takes it as an argument; attaching
    // afterwards gives the host its way back.
    document.attach(&input);
    input.setFeatures(CanvasFeatures{.drawing = &drawing, .transform = &transforms});
    adapter = new CanvasInputAdapter(input, canvas.pbox);
    // Lets the scene ask the input for the geometry of a shape being dragged. The function
    // captures this, so it may not stay in the scene after Parts is gone.
    scene.setDragGeometry([this](const TSK_Path& shape) { return input.LiveGeometryOf(shape); });
  }
  // The adapter is a child of the canvas widget, but waiting for the widget to delete it would
  // leave it holding a dead input. Deleting it here also removes it from its parent, so it is not
  // deleted twice.
  ~Parts()
  {
    // The canvas outlives the input: it must not reach it any more.
    delete adapter;
    scene.setDragGeometry({});
  }
  // The adapter and the scene's callback hold addresses inside this object, and the destructor
  // deletes the adapter; a copy would break both.
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;
};

ToolsController::ToolsController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas)
    : m_state(state), m_frame(frame), m_canvas(canvas)
{
  setObjectName("ToolsController");
  // The tabs come before the input, since StepArcToolBox uses their radio buttons directly.
  buildToolTabs();
  m_parts = std::make_unique<Parts>(*this, state, frame, canvas);

  // The tool bar's buttons choose the tool; the canvas input shows its choice on them.
  connect(&canvas, &CanvasController::toolClicked, this, [this](ToolButton tool) {
    canvasInput().pressTool(tool);
    canvasInput().sbToolsClick(tool);
  });
  connect(&canvas, &CanvasController::paletteEntryChosen, this,
          [this](int index) { ApplyLineTypeToSelection(editContext(), canvasInput(), m_canvas.FPalletList(), index); });
  // A change made by the canvas itself becomes an undo step here, like one made by a command.
  connect(&canvas, &CanvasController::documentChanged, this, [this] { TakeUndoSnapshot(); });
  connect(&canvas, &CanvasController::viewFitted, this, [this] { UpdateSelectionActions(); });
  // Comes last: it ends by updating the enabled states, which needs both the input and the
  // document host in Parts.
  buildActions();
}

// Defaulted here rather than in the class, because the unique_ptr needs the full definition of
// Parts to delete it.
ToolsController::~ToolsController() = default;

CanvasInput& ToolsController::canvasInput()
{
  return m_parts->input;
}

// The cache lives in the document host inside Parts, so the reference is valid no longer than this
// controller.
GroupBoundsCache& ToolsController::groupBounds()
{
  return m_parts->document.groupBounds();
}

// Put together anew on each call from the shared state and the services. It needs Parts, so it
// cannot be used until the constructor has made it.
EditContext ToolsController::editContext()
{
  return {m_state, m_parts->services};
}

CanvasQueryContext ToolsController::queryContext() const
{
  return m_parts->document.queryContext();
}

SnapSettings ToolsController::snapSettings() const
{
  return m_parts->document.snapSettings();
}

void ToolsController::selectStartTool()
{
  // Presses the button without the sbToolsClick that follows a user's click on the tool bar.
  canvasInput().pressTool(ToolButton::sbSelect);
  m_frame.showTopTab("tabTop_Home");
}

void ToolsController::RefreshLayerList()
{
  // The signal goes first, so directly connected listeners have finished with the new list before
  // the enabled states are worked out.
  emit layerListChanged();
  // The layer commands follow the list: whether a layer lies below the active one, and whether the
  // shape under the pointer lies on another.
  UpdateSelectionActions();
}

void ToolsController::RefreshLint()
{
  // m_parts is null until Parts is fully made; a request arriving before that is dropped. A
  // missing lint feature is passed over in the same way.
  if (!m_parts) return;
  if (DrawingLint* lint = canvasInput().features().lint) lint->RefreshLint();
}

void ToolsController::RefreshLint(uint64_t serial)
{
  if (!m_parts) return;
  if (DrawingLint* lint = canvasInput().features().lint) lint->RefreshLintAtStep(serial);
}

void ToolsController::TakeUndoSnapshot()
{
  skivora::TakeUndoSnapshot(editContext());
}

// Makes each action by name and links it to its Execute method. Names matter: shortcuts and
// enabled states are applied later by looking the actions up in the frame.
void ToolsController::buildActions()
{
  QMenu* edit = m_frame.menu(MainMenu::Edit);
  actUndo = m_frame.addAction(edit, "actUndo", "Undo");
  connect(actUndo, &QAction::triggered, this, [this] { actUndoExecute(); });
  actRedo = m_frame.addAction(edit, "actRedo", "Redo");
  connect(actRedo, &QAction::triggered, this, [this] { actRedoExecute(); });
  edit->addSeparator();
  actConvertToPath = m_frame.addAction(edit, "actConvertToPath", "Convert selected shape(s) into a template object");
  connect(actConvertToPath, &QAction::triggered, this, [this] { actConvertToPathExecute(); });
  actConvertACopyToPath =
      m_frame.addAction(edit, "actConvertACopyToPath", "Convert a copy of selected Shape(s) into a template object");
  connect(actConvertACopyToPath, &QAction::triggered, this, [this] { actConvertACopyToPathExecute(); });
  actConvertArcToBezier = m_frame.addAction(edit, "actConvertArcToBezier", "Convert an arc  to a Bezier curve");
  connect(actConvertArcToBezier, &QAction::triggered, this, [this] { actConvertArcToBezierExecute(); });

  // The selection's pop-up menu offers the conversions too.
  QMenu* selectionMenu = m_frame.menu(MainMenu::SelectionPopup);
  // The very same action objects as in the Edit menu, so enabling or disabling one shows in both
  // menus.
  selectionMenu->addAction(actConvertToPath);
  selectionMenu->addAction(actConvertACopyToPath);
  selectionMenu->addAction(actConvertArcToBezier);
  actSelectNextStitchingHole =
      m_frame.addAction(selectionMenu, "actSelectNextStitchingHole", "Specify the next stitching hole");
  connect(actSelectNextStitchingHole, &QAction::triggered, this, [this] { actSelectNextStitchingHoleExecute(); });

  btnUndo = addHomeButton("btnUndo", actUndo);
  BtnRedo = addHomeButton("BtnRedo", actRedo);

  // The centre-line tool as a command: it presses the tool as its key does.
  actCenterLine = m_frame.addAction(nullptr, "actCenterLine", "Center Line");
  connect(actCenterLine, &QAction::triggered, this,
          [this] { SelectToolByKey(canvasInput(), ToolButton::sbCenterLine); });

  // These two run after the actions above exist, as both find them by name and pass over a name
  // they do not find.
  applyActionShortcuts();
  UpdateSelectionActions();
}

QToolButton* ToolsController::addHomeButton(const char* name, QAction* action)
{
  auto* button = new QToolButton(m_frame.window());
  button->setObjectName(name);
  // The default action supplies the button's text and enabled state and is triggered by a click,
  // so no separate connection is needed.
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  m_frame.addHomeButton(button);
  return button;
}

// Kept apart from buildActions because the three actions are not made there. Call it once they
// exist: a name the frame does not know yet leaves its button pointer null.
void ToolsController::buildHomeCommandButtons()
{
  // A button bound to its action runs the action's command and is enabled with it: Symmetry by the
  // selection in a drawing of more than one shape, Delete by a selection.
  const auto bound = [this](const char* name, const char* actionName) -> QToolButton* {
    QAction* action = m_frame.action(actionName);
    return action ? addHomeButton(name, action) : nullptr;
  };
  btnLineSymmetry = bound("btnLineSymmetry", "actLineSymmetry");
  btnDelete = bound("btnDelete", "actDeleteSelectedShapes");
  btnResetView = bound("btnResetView", "actResetView");
}

void ToolsController::actSelectNextStitchingHoleExecute()
{
  // The mode has to be on before the tick below, and the repaint comes last so that it shows the
  // outcome of both.
  StartSelectNextStitchingHoleMode(m_state);
  // With the mode on, the tick's order check leaves the holes as the user is about to link them.
  if (m_features.stitchPattern) m_features.stitchPattern->TickShowStitches();
  m_canvas.RefreshCanvas();
}

// Number boxes and size check boxes are stored in the frame's MainNumberBoxes, the radio buttons
// in members of this class. drawingToolOptions and StepArcToolBox read them from there, so a
// control added here has an effect once it is read there too.
void ToolsController::buildToolTabs()
{
  const auto page = [this](const char* name, const char* caption) {
    QWidget* w = m_frame.addTopTab(name, caption);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(6, 4, 6, 4);
    return row;
  };
  const auto check = [this](QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    m_frame.setDesignText(box, caption);
    return box;
  };
  const auto radio = [this](QWidget* parent, const char* name, const char* caption) {
    auto* button = new QRadioButton(parent);
    button->setObjectName(name);
    m_frame.setDesignText(button, caption);
    return button;
  };
  MainNumberBoxes& b = m_frame.numberBoxes();
  // A check box that switches a typed size on, and the number box of the size.
  const auto sizeField = [&](QHBoxLayout* row, QAbstractButton*& chk, TNumberBox*& box, const char* checkName,
                             const char* caption, const char* boxName, double value, double max) {
    chk = check(row->parentWidget(), checkName, caption);
    box = makeBox(row->parentWidget(), boxName, value, 0, max);
    row->addWidget(chk);
    row->addWidget(box);
  };

  // Line: a typed length, and the angle mode with its angle.
  QHBoxLayout* line = page("tabTop_Line", "Line");
  tabTop_Line = line->parentWidget();
  sizeField(line, b.chkLineLength, b.nbLineLength1, "chkLineLength", "Length:", "nbLineLength1", 10, 100000);
  rbLineAngleNone = radio(tabTop_Line, "rbLineAngleNone", "None");
  rbLineHorizontal = radio(tabTop_Line, "rbLineHorizontal", "Horizontal or Vertical");
  rbLineRelativeAngle = radio(tabTop_Line, "rbLineRelativeAngle", "Relative:");
  b.rbLineRelativeAngle = rbLineRelativeAngle;
  b.nbLineAngle = makeBox(tabTop_Line, "nbLineAngle", 45, -360, 360);
  // The group is exclusive, so checking one angle mode clears the other two. It is a child of the
  // tab and goes with it.
  auto* lineAngle = new QButtonGroup(tabTop_Line);
  lineAngle->setObjectName("LineAngle");
  for (QRadioButton* r : {rbLineAngleNone, rbLineHorizontal, rbLineRelativeAngle}) lineAngle->addButton(r);
  rbLineAngleNone->setChecked(true);
  // The list type is spelled out because radio buttons and a number box share no deducible element
  // type.
  for (QWidget* w :
       std::initializer_list<QWidget*>{rbLineAngleNone, rbLineHorizontal, rbLineRelativeAngle, b.nbLineAngle})
    line->addWidget(w);
  line->addStretch(1);

  // Rectangle: typed width and height.
  QHBoxLayout* rect = page("tabTop_Rect", "Rectangle");
  tabTop_Rect = rect->parentWidget();
  sizeField(rect, b.chkRectWidth, b.nbRectWidth1, "chkRectWidth", "Width:", "nbRectWidth1", 30, 1000);
  sizeField(rect, b.chkRectHeight, b.nbRectHeight1, "chkRectHeight", "Height:", "nbRectHeight1", 30, 1000);
  rect->addStretch(1);

  // Ellipse: a typed diameter, and a separate height for an ellipse.
  QHBoxLayout* ellipse = page("tabTop_Ellipse", "Ellipse");
  tabTop_Ellipse = ellipse->parentWidget();
  sizeField(ellipse, b.chkEllipseXlen, b.nbEllipseXlen1, "chkEllipseXlen", "Diameter:", "nbEllipseXlen1", 10, 1000);
  sizeField(ellipse, b.chkEllipseYlen, b.nbEllipseYlen1, "chkEllipseYlen", "Height (Ellipse Only):", "nbEllipseYlen1",
            10, 1000);
  ellipse->addStretch(1);

  // Arc: radius, half moon or three points.
  QHBoxLayout* arc = page("tabTop_Arc", "Arc");
  tabTop_Arc = arc->parentWidget();
  // No button group is needed for these three: Qt keeps radio buttons with the same parent
  // exclusive by default.
  rbArc_R = radio(tabTop_Arc, "rbArc_R", "Arc Radius:");
  b.nbRforArc1 = makeBox(tabTop_Arc, "nbRforArc1", 20, 0, 10000, 0.5);
  rbArc_HalfMoonRatio = radio(tabTop_Arc, "rbArc_HalfMoonRatio", "Semicircle:");
  b.nbArc_HalfMoonRatio = makeBox(tabTop_Arc, "nbArc_HalfMoonRatio", 100, 0, 100000, 0.5);
  rbArc_3_points = radio(tabTop_Arc, "rbArc_3_points", "3 Points");
  rbArc_3_points->setChecked(true); // three clicks draw an arc without typing a size first
  for (QWidget* w : std::initializer_list<QWidget*>{rbArc_R, b.nbRforArc1, rbArc_HalfMoonRatio, b.nbArc_HalfMoonRatio,
                                                    rbArc_3_points})
    arc->addWidget(w);
  arc->addStretch(1);
}

// Takes a picture of the typed sizes and modes at the moment of the call. Sizes are given even
// when their check box is off; the matching On flag says whether to use them.
DrawingToolOptions ToolsController::drawingToolOptions() const
{
  DrawingToolOptions o;
  const bool inch = m_state.settings.FOptions.UnitMode == TUnitMode::umIN;
  // Lengths come out in millimetres whatever the boxes show: 2 in inch mode becomes 50.8. A box
  // that does not exist leaves the default already in the options.
  const auto mm = [inch](const TNumberBox* box, float fallback) {
    return box ? float(GetBoxValueMm(*box, inch)) : fallback;
  };
  const auto ticked = [](const QAbstractButton* b) { return b && b->isChecked(); };
  const MainNumberBoxes& b = m_frame.numberBoxes();
  // The null test lets the options be read before Parts is complete; the line tool then counts as
  // not pressed.
  o.lineToolPressed = m_parts && m_parts->input.isPressed(ToolButton::sbLine);
  o.lineLengthOn = ticked(b.chkLineLength);
  o.lineLength = mm(b.nbLineLength1, o.lineLength);
  // Angles are the same in both units, so they skip the conversion. The half moon ratio below is
  // read plainly for the same reason.
  if (b.nbLineAngle) o.lineAngle = float(b.nbLineAngle->Value());
  // With neither of the two buttons checked the mode is None, so rbLineAngleNone need not be
  // asked.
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
  // Radius is what remains when neither other mode is checked, so rbArc_R is not read here.
  o.arcMode = ticked(rbArc_HalfMoonRatio) ? ArcToolMode::HalfMoon
              : ticked(rbArc_3_points)    ? ArcToolMode::ThreePoints
                                          : ArcToolMode::Radius;
  o.arcRadius = mm(b.nbRforArc1, o.arcRadius);
  if (b.nbArc_HalfMoonRatio) o.halfMoonRatio = float(b.nbArc_HalfMoonRatio->Value());
  return o;
}

// --- Undo and redo ---

void ToolsController::actUndoExecute()
{
  // While the backdrop tool is down these commands move the trace picture instead; without a
  // chosen picture there is nothing to do.
  if (canvasInput().isPressed(ToolButton::sbBackdrop)) {
    if (m_features.backdropUndo) m_features.backdropUndo->undoBackdrop(false);
    return;
  }
  // The list is looked at after the undo, not before, and stamped with the current time, so
  // stepping back counts as the latest operation on it.
  skivora::UndoLastChange(editContext());
  if (m_state.document.PathList) m_state.document.PathList->FLastOperatedTime = currentDocumentTime();
}

void ToolsController::actRedoExecute()
{
  // Mirrors actUndoExecute: the backdrop takes the command while its tool is down, with true
  // meaning redo, and the document's history is left alone.
  if (canvasInput().isPressed(ToolButton::sbBackdrop)) {
    if (m_features.backdropUndo) m_features.backdropUndo->undoBackdrop(true);
    return;
  }
  skivora::RedoLastChange(editContext());
  if (m_state.document.PathList) m_state.document.PathList->FLastOperatedTime = currentDocumentTime();
}

// --- Path conversion ---

void ToolsController::actConvertToPathExecute()
{
  // The second argument asks for a copy. Shift, as last recorded by the canvas input, therefore
  // makes this command act like actConvertACopyToPath.
  ConvertToPathOnce(editContext(), canvasInput().input().FLastShiftState.shift);
}

void ToolsController::actConvertACopyToPathExecute()
{
  ConvertToPathOnce(editContext(), true);
}

void ToolsController::actConvertArcToBezierExecute()
{
  ConvertSelectedArcsToBezier(editContext());
}

// Expects millimetres, whatever the display unit, and narrows them to float for the free function.
// The qualified name is needed because this member hides the function.
void ToolsController::ApplyLineLength(double lengthMm)
{
  skivora::ApplyLineLength(editContext(), float(lengthMm));
}

void ToolsController::ApplyEllipseSize(double widthMm, double heightMm)
{
  skivora::ApplyEllipseSize(editContext(), float(widthMm), float(heightMm));
}

// --- Enabled actions ---

void ToolsController::UpdateSelectionActions()
{
  if (!m_state.document.PathList) return;
  const EditorState& s = m_state;
  // Gathered once and used twice: to pick out the selection and again in the rules, which take
  // both lists.
  const std::vector<TSK_Path*> everySelected = editContext().EverySelectedShape();
  const std::vector<TSK_Path*> selection =
      SelectedShapesAmong(everySelected, false, false, m_state.selection.FSelectionCount);

  SelectionActionInputs inputs;
  inputs.undoSnapshots = s.undo.FUndoList.size();
  inputs.redoSnapshots = s.undo.FRedoList.size();
  inputs.backdropToolActive = canvasInput().isPressed(ToolButton::sbBackdrop);
  inputs.prickingIronsTabShown = m_frame.visibleRightTab() == "TabPrickingIrons";
  inputs.layerBelowExists = LayerBelowActive(s).has_value();
  inputs.draggableShapeUnderMouse = shapeOfAnotherLayerUnderPointer();
  // The test for an empty selection must come first, because front() on an empty vector is
  // undefined. An empty selection simply has no chain.
  inputs.firstHasConnectedChain =
      !selection.empty() &&
      !GetConnectedChain(*s.document.PathList, m_state.document.shapeBoxes, *selection.front()).empty();
  for (const auto& [name, enabled] : SelectionActionStates(*s.document.PathList, selection, inputs, everySelected)) {
    const QString objectName = QString::fromStdString(name);
    // A name without an action in the frame is passed over, so the rules may cover commands that
    // have not been made.
    if (QAction* action = m_frame.action(objectName)) action->setEnabled(enabled);
  }
  m_canvas.showSelectionLabels(selection);
  UpdateToolHint();
}

bool ToolsController::shapeOfAnotherLayerUnderPointer()
{
  // Uses the last recorded pointer position rather than asking for the current one, so the answer
  // fits the latest canvas event.
  const TPointF at = m_state.input.FLastMousePos;
  return m_parts->document.FindDraggableShapeAt(at.x, at.y) != nullptr;
}

void ToolsController::UpdatePointerActions()
{
  // A drag or a pan moves shapes or the view under the pointer; the release sets the actions.
  if (!m_state.document.PathList || m_state.input.FIsMouseDown || m_state.input.FIsScreenDragging) return;
  if (QAction* activate = m_frame.action("actLayer_ActivateLayerOfSelectedShape"))
    activate->setEnabled(shapeOfAnotherLayerUnderPointer());
}

// Called from nearly every refresh, so it leaves early when the offset mode is off, clearing the
// hint on the way; otherwise a hint from that mode would stay behind after a tool switch.
void ToolsController::UpdateToolHint()
{
  if (!m_state.document.PathList || !canvasInput().inMode(CanvasInputMode::Offset)) {
    m_canvas.setStatusHint({});
    return;
  }
  // The hint depends on how many shapes are chosen as well as on what lies under the pointer, so
  // both are read afresh.
  const int chosen = int(editContext().GetSelectedShapes(true, true).size());
  const OffsetClickTarget target = canvasInput().offsetClickTarget(m_state.input.FLastMousePos);
  const SettingsState& settings = m_state.settings;
  m_canvas.setStatusHint(OffsetClickHint(
      target, chosen, [&settings](std::string_view key) { return settings.translate(std::string(key)); }));
}

// --- Keys ---

void ToolsController::applyActionShortcuts()
{
  QWidget* window = m_frame.window();
  for (const ActionShortcut& shortcut : ActionShortcuts()) {
    QAction* action = m_frame.action(QString::fromUtf8(shortcut.action));
    // An action that does not exist yet is skipped. Running this again later picks it up, and the
    // test before addAction keeps the window from listing an action twice.
    if (!action) continue;
    action->setShortcut(QKeySequence(QString::fromStdString(shortcutText(shortcut))));
    action->setShortcutContext(Qt::WindowShortcut);
    // Actions outside the menus take their keys through the window.
    if (!window->actions().contains(action)) window->addAction(action);
  }
}

// Reduces a Qt key event to the toolkit-free form the key commands take. A key without a code of
// its own becomes Other and is known by its character.
KeyPress ToolsController::keyPressOf(const QKeyEvent& event)
{
  KeyPress key;
  key.key = keyCodeOf(event.key()).value_or(KeyCode::Other);
  const QString text = event.text();
  // Control characters are left out: Ctrl+A may deliver U+0001, which is below 0x20, so ch stays
  // 0. Ctrl+3 without text also starts at 0, and the digit rule below then sets it to '3', since
  // Key_3 minus Key_0 is 3.
  if (text.size() == 1 && text.at(0).unicode() >= 0x20) key.ch = text.at(0).unicode();
  const Qt::KeyboardModifiers mods = event.modifiers();
  // With Ctrl a digit key may type no character; it still stands for its swatch.
  if (key.ch == 0 && event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9) key.ch = U'0' + (event.key() - Qt::Key_0);
  key.shift = mods & Qt::ShiftModifier;
  key.ctrl = mods & Qt::ControlModifier;
  key.alt = mods & Qt::AltModifier;
  return key;
}

KeyCommand ToolsController::FormKeyDown(const KeyPress& key)
{
  // The command runs before the repaint, so the swatches show its result. The 0x80 limit below
  // protects the cast to char: U+0131, a dotless i, would shrink to 0x31 and pass for the digit 1.
  const KeyCommand command = skivora::FormKeyDown(editContext(), canvasInput(), m_canvas.FPalletList(), key);
  // A digit acted on its swatch: the swatches show the new pen or the hidden line type.
  if (key.ch < 0x80 && LinePalette::entryForDigitKey(char(key.ch))) m_canvas.RepaintPalettes();
  return command;
}

void ToolsController::FormKeyUp(bool shiftReleased)
{
  // As in FormKeyDown, the free function of the same name does the work on a fresh context; here
  // nothing has to be repainted or returned afterwards.
  skivora::FormKeyUp(editContext(), canvasInput(), shiftReleased);
}

} // namespace skivora::ui
