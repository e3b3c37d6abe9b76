/*
 * Builds the Edit menu's commands for the clipboard, selection, order, transforms and layers, and
 * keeps the layer list in step with the document. Each command is a named action whose handler
 * asks the tools for a fresh edit context and hands it to a free function that does the work;
 * dialogs and error messages stay here. The actions are kept by name, so pop-up menus built later
 * share them, which makes the order of the build steps matter. The layer list works both ways: a
 * refresh writes the layers into the rows, and the user's changes to a row go back to the layers,
 * with a flag keeping the first from being taken for the second.
 */
#include "shell/ui/EditController.h"

#include "canvas/CanvasInputHost.h"
#include "canvas/CanvasScene.h"
#include "canvas/LinePalette.h"
#include "canvas/PaintRules.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/LayerState.h"
#include "document/SettingsState.h"
#include "geometry/ShapeList.h"
#include "shell/ui/TfrmMoveOrCopy.h"
#include "shell/ui/WindowPrompts.h"
#include "tools/ClipboardCommands.h"
#include "tools/LayerCommands.h"
#include "tools/SelectionCommands.h"
#include "tools/TransformCommands.h"
#include "tools/ui/ToolsController.h"
#include "translations/ToldMessage.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace skivora::ui {
namespace {

// Each row carries its layer's id under this role, because the row number changes when layers are
// moved and the text is only for display.
constexpr int kLayerIdRole = Qt::UserRole;

// The row colour of an independent layer.
const QColor kIndependentLayerColor(0xFF, 0x00, 0x00);

// The menu starts without a title; setDesignText() is given the English one. The name goes on both
// the menu and the action that stands for it in its parent, so either can be found by it.
QMenu* submenu(MainWindowFrame& frame, QMenu* parent, const char* name, const char* designText)
{
  QMenu* menu = parent->addMenu(QString());
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  frame.setDesignText(menu, designText);
  return menu;
}

} // namespace

EditController::EditController(EditorState& state, MainWindowFrame& frame, WindowPrompts& prompts,
                               CanvasController& canvas, ToolsController& tools, TGlobalEdit* globalEdit)
    : m_state(state), m_frame(frame), m_prompts(prompts), m_canvas(canvas), m_tools(tools)
{
  setObjectName("EditController");
  // The dialog is made once and used again for each call; its messages go through the window's
  // prompts like those of the other commands here.
  m_moveOrCopy = new TfrmMoveOrCopy(frame.window(), globalEdit,
                                    [this](const QString& text) { m_prompts.showProblem(m_frame.window(), text); });
  // The order counts. The transform step puts copy, cut, delete and group actions into the
  // selection's pop-up and fetches the Order menu, all made by the edit step; the layer list's
  // menu takes actions made by the layer step.
  buildEditActions();
  buildTransformActions();
  buildLayerActions();
  buildLayerList();
  // The tools announce changed layers through this signal, so the list follows without the tools
  // knowing about it.
  connect(&tools, &ToolsController::layerListChanged, this, [this] { RefreshLayerList(); });
  // Comes after the build steps, so that all the actions they add exist by then.
  tools.applyActionShortcuts();
  tools.features().selectionMenuItems.push_back(this);
}

EditController::~EditController()
{
  // The tools hold a plain pointer to this object. It has to be taken out before the object goes,
  // or the next selection menu would call into freed memory. The cast gives the same base pointer
  // that was put in.
  std::erase(m_tools.features().selectionMenuItems, static_cast<SelectionMenuItems*>(this));
}

void EditController::prepareSelectionMenu(const SelectionMenuRequest& request)
{
  // The pop-up and the Rotate / Scale menu share these actions, so the state set here shows in
  // both and stays until the next request.
  for (const char* name : {"actMakeSelectedLineHorizontal", "actMakeSelectedLineVertical"})
    if (QAction* a = action(name)) a->setEnabled(request.lineActions);
}

EditContext EditController::ctx() const
{
  // Fetched anew for every command and never stored, so a handler connected at start-up still
  // works with the context of the moment it runs.
  return m_tools.editContext();
}

QAction* EditController::action(const char* name) const
{
  // A name that was never added gives null, which happens for the palette's commands when the
  // window has no such pop-up.
  const auto it = m_actions.find(name);
  return it == m_actions.end() ? nullptr : it->second;
}

// Makes the action, connects it and files it under its name. The menu may be null for a command
// that stands in none. Adding a name again would replace the filed action, so names must be
// unique. The connection is bound to this object and ends with it.
QAction* EditController::add(QMenu* menu, const char* name, const char* designText, std::function<void()> run)
{
  QAction* a = m_frame.addAction(menu, name, designText);
  connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
  m_actions[name] = a;
  return a;
}

QString EditController::text(const char* key, const char* english) const
{
  return m_frame.windowText(key, english);
}

void EditController::showClipboardProblem(const std::exception& e)
{
  // A file too large is told in the window's language.
  const std::string told = toldText(e, [this](const std::string& key) { return m_state.settings.translate(key); });
  m_prompts.showProblem(m_frame.window(), QString::fromStdString(told));
}

// ---- clipboard, delete, selection, groups and order ----

void EditController::buildEditActions()
{
  QMenu* edit = m_frame.menu(MainMenu::Edit);
  edit->addSeparator();
  add(edit, "actCopyToClipboard", "Copy", [this] { actCopyToClipboardExecute(); });
  add(edit, "actCutToClipboard", "Cut", [this] { actCutToClipboardExecute(); });
  add(edit, "actPasteFromClipboard", "Paste", [this] { actPasteFromClipboardExecute(); });
  QAction* del = add(edit, "actDeleteSelectedShapes", "Delete", [this] { DeleteSelectedShapes(ctx()); });
  m_frame.setKeyText(del, "Del");
  add(edit, "actMoveOrCopyWithSetDistance", "Move or copy to a set distance...",
      [this] { actMoveOrCopyWithSetDistanceExecute(); });
  add(edit, "actDeleteDuplicates", "Delete duplicates", [this] { actDeleteDuplicatesExecute(); });
  // Given no menu here, so within this class it can be reached only by its name.
  add(nullptr, "actDeleteStitchingHolesOnSelectedPaths", "Delete stitching holes on the selected line(s)",
      [this] { DeleteHolesOnSelection(ctx(), false); });
  edit->addSeparator();
  add(edit, "actSelectAll", "Select All", [this] { actSelectAllExecute(); });
  add(edit, "actDeselectAll", "Deselect All", [this] { DeselectAllShapes(ctx()); });
  add(edit, "actBackToSelectMode", "Back To Select Mode", [this] { BackToSelectTool(m_tools.canvasInput()); });
  add(edit, "actCreateGroup", "Group Selected Shapes", [this] { CreateGroup(ctx()); });
  add(edit, "actUngroup", "Ungroup", [this] { Ungroup(ctx()); });
  QMenu* order = submenu(m_frame, edit, "actOrder", "Order");
  // Registered so that buildTransformActions(), which runs later, can put the same menu into the
  // selection's pop-up.
  m_frame.registerMenu(MainMenu::Order, order);
  add(order, "actOrder_BringToFront", "Bring to front", [this] { BringToFront(ctx()); });
  add(order, "actOrder_SendToBack", "Send to back", [this] { SendToBack(ctx()); });

  // The palette's pop-up menu acts on the entry that was right-clicked.
  const auto lineType = [this](LineTypeSelection how) {
    const LinePalette& palette = m_canvas.FPalletList();
    // The entry is looked up when the command runs, not when the menu is built. With no entry
    // selected nothing happens; otherwise it is turned into its index, which is how
    // SelectByLineType() is told the line type.
    if (const TDrawPallet* entry = palette.selectedPalette()) SelectByLineType(ctx(), palette.indexOf(entry), how);
  };
  if (QMenu* pmLinePalette = m_frame.menu(MainMenu::LinePalettePopup)) {
    add(pmLinePalette, "actLinePaletteSelectAll", "Select all shapes with this line type",
        [lineType] { lineType(LineTypeSelection::SelectAll); });
    add(pmLinePalette, "actLinePaletteUnselectLineType", "Unselect all shapes with this line type",
        [lineType] { lineType(LineTypeSelection::Unselect); });
    add(pmLinePalette, "actLinePaletteUnselectOthers", "Unselect all shapes other than this line type",
        [lineType] { lineType(LineTypeSelection::UnselectOthers); });
    add(pmLinePalette, "actLinePaletteShowHide", "Show/hide this line type", [this] {
      const LinePalette& palette = m_canvas.FPalletList();
      if (const TDrawPallet* entry = palette.selectedPalette()) m_canvas.TogglePaletteShapes(palette.indexOf(entry));
    });
  }
}

// Operation 0 copies, 1 cuts and every other value pastes. True means a text box had the focus and
// took the command, even if it had nothing to copy: Cut in a line box without marked text leaves
// the drawing's selected shapes alone.
bool EditController::HandleEditClipboard(int operation)
{
  QWidget* focus = QApplication::focusWidget();
  // Generic because the three box classes have these functions in common but no shared base class
  // that declares them.
  const auto run = [operation](auto* box) {
    if (operation == 0)
      box->copy();
    else if (operation == 1)
      box->cut();
    else
      box->paste();
    return true;
  };
  // Casting a null focus widget gives null, so without any focus all three tests fail and the
  // drawing gets the command.
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return run(line);
  if (auto* memo = qobject_cast<QPlainTextEdit*>(focus)) return run(memo);
  if (auto* rich = qobject_cast<QTextEdit*>(focus)) return run(rich);
  return false;
}

void EditController::actCopyToClipboardExecute()
{
  // The focused text box comes first; only when there is none does the command reach the shapes.
  // Cut and Paste below keep the same order.
  if (HandleEditClipboard(0)) return;
  try {
    // Only file errors are told here; any other exception passes on to the caller.
    CopySelectionToClipboard(ctx());
  } catch (const FileIoError& e) {
    showClipboardProblem(e);
  }
}

void EditController::actCutToClipboardExecute()
{
  if (HandleEditClipboard(1)) return;
  try {
    CutSelectionToClipboard(ctx());
  } catch (const FileIoError& e) {
    showClipboardProblem(e); // nothing was removed
  }
}

void EditController::actPasteFromClipboardExecute()
{
  if (HandleEditClipboard(2)) return;
  try {
    PasteFromClipboard(ctx());
  } catch (const FileIoError& e) {
    showClipboardProblem(e); // nothing was pasted; the copy buffer is as it was
  }
}

void EditController::actMoveOrCopyWithSetDistanceExecute()
{
  m_frame.PrepareDialog(m_moveOrCopy);
  // Set at each opening, because the dialog lives on between uses and the options may have changed
  // since the last one.
  m_moveOrCopy->setUnitMode(m_state.settings.FOptions);
  m_moveOrCopy->selectFirstBox();
  // A dialog that is not accepted leaves the drawing untouched.
  if (!m_prompts.showDialog(*m_moveOrCopy)) return;
  try {
    // The distance is taken from the dialog in millimetres, whichever unit its boxes show.
    MoveOrCopyByDistance(ctx(), m_moveOrCopy->distanceMm(), m_moveOrCopy->copyInsteadOfMove());
  } catch (const FileIoError& e) {
    showClipboardProblem(e);
  }
}

void EditController::actDeleteDuplicatesExecute()
{
  const int count = DeleteDuplicateShapes(ctx(), false);
  // The number is told even when it is 0, so the user sees that the search ran.
  m_prompts.showInformation(m_frame.window(),
                            text("duplicates_deleted", "Number of deleted duplicates:") + " " + QString::number(count));
}

void EditController::actSelectAllExecute()
{
  // As with the clipboard, a focused text box selects its own text and the drawing's selection
  // stays as it is.
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return line->selectAll();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(focus)) return memo->selectAll();
  if (auto* rich = qobject_cast<QTextEdit*>(focus)) return rich->selectAll();
  // A large drawing takes a moment to select and to paint selected: the busy cursor shows until
  // the frame is in.
  const BusyCursor busy(ctx().services);
  SelectAllShapes(ctx(), m_canvas.FPalletList());
  m_canvas.ShowLineAngleInfo();
  // repaint() draws before it returns, while the busy cursor is still up; update() would only
  // queue the paint until after this method has ended.
  m_canvas.pbox->repaint();
}

// ---- move, rotate, scale, flip and align ----

void EditController::buildTransformActions()
{
  QMenu* edit = m_frame.menu(MainMenu::Edit);
  QMenu* transform = submenu(m_frame, edit, "miTransform", "Rotate / Scale");
  // A row holds either an angle in degrees, positive for clockwise, with factor 0, or a factor
  // with angle 0. The factor decides which of the two is meant, so a scaling row must have one
  // above 0.
  struct Step {
    const char* name;
    const char* text;
    const char* key;
    float angle;
    float factor;
  };
  static const Step steps[] = {
      {"actRotateCW1Deg", "Rotate 1 degree clockwise", "]", 1, 0},
      {"actRotateCCW1Deg", "Rotate 1 degree counterclockwise", "[", -1, 0},
      {"actRotateCW5Deg", "Rotate 5 degrees clockwise", "}", 5, 0},
      {"actRotateCCW5Deg", "Rotate 5 degrees counterclockwise", "{", -5, 0},
      {"actScaleUp1", "Scale up 1%", "Ctrl+]", 0, 1.01f},
      {"actScaleUp5", "Scale up 5%", "Shift+Ctrl+]", 0, 1.05f},
      {"actScaleDown1", "Scale down 1%", "Ctrl+[", 0, 0.99f},
      {"actScaleDown5", "Scale down 5%", "Shift+Ctrl+[", 0, 0.95f},
  };
  for (const Step& step : steps) {
    // The row is copied into the handler. For "Scale up 5%" the factor 1.05 is above 0, so both
    // axes are scaled by 1.05; for "Rotate 5 degrees counterclockwise" it is 0, so the angle -5 is
    // used. Up and down steps do not cancel exactly: 1.01 times 0.99 is 0.9999.
    QAction* a = add(transform, step.name, step.text, [this, step] {
      if (step.factor > 0)
        ScaleSelectedShapes(ctx(), true, step.factor, step.factor);
      else
        RotateSelectedShapes(ctx(), true, step.angle);
    });
    m_frame.setKeyText(a, step.key);
  }
  transform->addSeparator();
  add(transform, "actSpecifyRotationAngle", "Specify rotation angle...", [this] { actSpecifyRotationAngleExecute(); });
  // The axes travel as an int and are turned back into ScaleAxes in the method, so only values of
  // that enum may be passed.
  add(transform, "actSpecifyScaleRatio", "Specify scaling ratio...",
      [this] { actSpecifyScaleRatioExecute(int(ScaleAxes::Both)); });
  add(transform, "actSpecifyScaleRatioHorizontally", "Specify scaling ratio horizontally...",
      [this] { actSpecifyScaleRatioExecute(int(ScaleAxes::Horizontal)); });
  add(transform, "actSpecifyScaleRatioVertically", "Specify scaling ratio vertically...",
      [this] { actSpecifyScaleRatioExecute(int(ScaleAxes::Vertical)); });
  transform->addSeparator();
  // The flag asks for the vertical: false lays the line horizontal, true makes it upright. For the
  // flips further down true means horizontally.
  add(transform, "actMakeSelectedLineHorizontal", "Make the line horizontal",
      [this] { MakeSelectedLineAxisAligned(ctx(), false); });
  add(transform, "actMakeSelectedLineVertical", "Make the line vertical",
      [this] { MakeSelectedLineAxisAligned(ctx(), true); });
  add(transform, "actFlipHorizontally", "Flip Horizontally", [this] { FlipSelectedShapes(ctx(), true); });
  add(transform, "actFlipVertically", "Flip Vertically", [this] { FlipSelectedShapes(ctx(), false); });
  add(transform, "actSetAsRotationCenter", "Set as the rotation center", [this] { SetRotationCentreByHand(ctx()); });
  add(transform, "actSetAsSnapPoint", "Set as a snap point", [this] { SetRotationCentreByHand(ctx()); });

  QMenu* align = submenu(m_frame, edit, "actAlignment", "Alignment");
  const std::pair<const char*, std::pair<const char*, Alignment>> alignments[] = {
      {"actAlignLeft", {"Align Left", Alignment::Left}},
      {"actAlignRight", {"Align Right", Alignment::Right}},
      {"actAlignTop", {"Align Top", Alignment::Top}},
      {"actAlignBottom", {"Align Bottom", Alignment::Bottom}},
      {"actAlignMiddleH", {"Align Middle Horizontally", Alignment::MiddleH}},
      {"actAlignMiddleV", {"Align Middle Vertically", Alignment::MiddleV}},
  };
  // The alignment is copied into the handler because the table is a local array that is gone when
  // the command runs; a reference to the entry would dangle.
  for (const auto& [name, entry] : alignments)
    add(align, name, entry.first, [this, how = entry.second] { AlignSelectedShapes(ctx(), how); });

  // The selection's pop-up menu offers the commands on the shapes under the pointer.
  if (QMenu* selection = m_frame.menu(MainMenu::SelectionPopup)) {
    // The names below must have been added by now, since each is looked up and handed to the menu
    // without a test. The first five come from buildEditActions(), the others from above.
    selection->addSeparator();
    for (const char* name : {"actCopyToClipboard", "actCutToClipboard", "actDeleteSelectedShapes", "actCreateGroup",
                             "actUngroup", "actFlipHorizontally", "actFlipVertically", "actMakeSelectedLineHorizontal",
                             "actMakeSelectedLineVertical", "actSetAsRotationCenter"})
      selection->addAction(action(name));
    if (QMenu* order = m_frame.menu(MainMenu::Order)) selection->addMenu(order);
    selection->addMenu(align);
  }
}

void EditController::actSpecifyRotationAngleExecute()
{
  const std::optional<QString> answer =
      m_prompts.askText(m_frame.window(), text("askRotationAngle", "Specify rotation angle"),
                        text("askRotationAngleBody", "Please specify the rotation angle:"), "0");
  // No answer means the user backed out. The text goes on as typed, and RotateByTypedAngle() has
  // to read the number from it.
  if (answer) RotateByTypedAngle(ctx(), answer->toStdString());
}

void EditController::actSpecifyScaleRatioExecute(int axes)
{
  const std::optional<QString> answer =
      m_prompts.askText(m_frame.window(), text("askScalingRatio", "Scaling Ratio"),
                        text("askScalingRatioBody", "Please specify the ratio for scaling (0.1x - 10x):"), "1");
  // The typed text is passed on unread, as for the angle. The offered "1" would leave the size as
  // it is.
  if (answer) ScaleByTypedRatio(ctx(), answer->toStdString(), ScaleAxes(axes));
}

// ---- layers ----

void EditController::buildLayerActions()
{
  QMenu* edit = m_frame.menu(MainMenu::Edit);
  QMenu* layer = submenu(m_frame, edit, "actLayer", "Layer");
  add(layer, "actLayer_AddNewLayer", "Add a new layer", [this] { AddLayer(ctx()); });
  add(layer, "actLayer_DeleteLayer", "Delete layer", [this] { actLayer_DeleteLayerExecute(); });
  add(layer, "actLayer_ChangeName", "Rename layer", [this] { actLayer_ChangeNameExecute(); });
  add(layer, "actLayer_MoveUp", "Move layer one up", [this] { MoveActiveLayer(ctx(), true); });
  add(layer, "actLayer_MoveDown", "Move layer one down", [this] { MoveActiveLayer(ctx(), false); });
  add(layer, "actLayer_MergeIntoBelow", "Merge with below layer", [this] { MergeIntoBelow(ctx()); });
  add(layer, "actLayer_FlattenAllLayers", "Flatten all layers", [this] { FlattenAllLayers(ctx()); });
  add(layer, "actLayer_HideOtherLayers", "Hide other layers", [this] { HideOtherLayers(ctx()); });
  add(layer, "actLayer_ShowAllLayers", "Show all layers", [this] { ShowAllLayers(ctx()); });
  layer->addSeparator();
  add(layer, "actLayer_MoveSelectedShapesToTheLayerBelow", "Move the selected shapes to the layer below",
      [this] { MoveSelectionToLayerBelow(ctx()); });
  add(layer, "actLayer_MoveToAnotherLayer", "Move selected shapes to another layer", [this] {
    // Only turns the mode on; no shape is moved by this handler itself. The refresh lets the
    // canvas draw in the new state.
    m_state.layers.FIsLayerMoveMode = true;
    m_canvas.RefreshCanvas();
  });
  add(layer, "actLayer_DuplicateSelectedShapesOnBelowLayer", "Duplicate the selected shapes on the layer below",
      [this] { DuplicateSelectionOnLayerBelow(ctx()); });
  add(layer, "actLayer_ActivateLayerOfSelectedShape", "Activate the layer of the shape under the mouse cursor",
      [this] { ActivateLayerOfShapeUnderPointer(ctx(), m_canvas.FPalletList()); });
  add(layer, "actLayer_ToggleIndependentLayer", "Set or Unset as Independent Layer", [this] {
    // The list's current row is read when the command runs. Without a list or a current row the
    // active layer is meant instead.
    const QListWidgetItem* row = lbLayers ? lbLayers->currentItem() : nullptr;
    ToggleIndependentLayer(ctx(), row ? layerIdOf(row) : m_state.layers.FActiveLayer);
  });
  add(layer, "actLayer_HighlightShapesOnCurrentLayer", "Toggle Highlighting the shapes on the active layer",
      [this] { chkHighlightActiveLayer->toggle(); });
  QAction* ignore = add(layer, "actLayer_IgnoreLayer", "Ignore layers on/off", [this] {
    m_state.layers.FIgnoreLayer = !m_state.layers.FIgnoreLayer;
    m_canvas.RefreshCanvas();
  });
  ignore->setCheckable(true);
  // The layer commands that act on the selection or the shape under the pointer are also at hand
  // in the selection's pop-up menu.
  if (QMenu* selection = m_frame.menu(MainMenu::SelectionPopup)) selection->addMenu(layer);
}

void EditController::buildLayerList()
{
  // The region may be absent or some other widget. The pointer is then null, neither list nor
  // buttons are set up, and the list's refresh and action update return at once.
  lbLayers = qobject_cast<QListWidget*>(m_frame.region(WindowRegion::LayerList));
  if (!lbLayers) return;
  // Makes the list emit customContextMenuRequested on a right click instead of handling it alone;
  // the handler below depends on it.
  lbLayers->setContextMenuPolicy(Qt::CustomContextMenu);
  pmnLayerList = new QMenu(lbLayers);
  pmnLayerList->setObjectName("pmnLayerList");
  // These are the Edit menu's own actions, so enabling or disabling one acts on both menus.
  for (const char* name :
       {"actLayer_AddNewLayer", "actLayer_DeleteLayer", "actLayer_ChangeName", "actLayer_MoveUp", "actLayer_MoveDown",
        "actLayer_ToggleIndependentLayer", "actLayer_HideOtherLayers", "actLayer_ShowAllLayers"})
    pmnLayerList->addAction(action(name));
  connect(lbLayers, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Which commands are possible depends on the current row, so they are brought up to date just
    // before the menu shows. The list gives the position in its viewport's coordinates, hence the
    // mapping through the viewport.
    UpdateLayerActions();
    pmnLayerList->popup(lbLayers->viewport()->mapToGlobal(at));
  });

  // The buttons and, on a line of its own for the longer translations, the highlight switch go
  // below the list.
  auto* row = new QWidget(lbLayers->parentWidget());
  row->setObjectName("pnlLayerButtons");
  auto* lines = new QVBoxLayout(row);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(2);
  auto* buttons = new QHBoxLayout;
  lines->addLayout(buttons);
  btnAddLayer = new QPushButton("+", row);
  btnAddLayer->setObjectName("btnAddLayer");
  btnDeleteLayer = new QPushButton("-", row);
  btnDeleteLayer->setObjectName("btnDeleteLayer");
  chkHighlightActiveLayer = new QCheckBox(row);
  chkHighlightActiveLayer->setObjectName("chkHighlightActiveLayer");
  m_frame.setDesignText(chkHighlightActiveLayer, "No layer highlight");
  for (QPushButton* b : {btnAddLayer, btnDeleteLayer}) b->setFixedWidth(28);
  buttons->addWidget(btnAddLayer);
  buttons->addWidget(btnDeleteLayer);
  buttons->addStretch(1);
  lines->addWidget(chkHighlightActiveLayer);
  // Placed right after the list: with the list at index 1 the buttons go in at 2 and whatever
  // followed moves down. This works only in a box layout, which is why the layout is cast first.
  if (auto* column = qobject_cast<QBoxLayout*>(lbLayers->parentWidget()->layout()))
    column->insertWidget(column->indexOf(lbLayers) + 1, row);
  connect(btnAddLayer, &QPushButton::clicked, this, [this] { AddLayer(ctx()); });
  connect(btnDeleteLayer, &QPushButton::clicked, this, [this] { actLayer_DeleteLayerExecute(); });
  // The menu command and the document commands change the box and not the scene, so this handler
  // is where either reaches the scene's switch.
  connect(chkHighlightActiveLayer, &QCheckBox::toggled, this, [this](bool checked) {
    m_canvas.canvasScene().switches().chkHighlightActiveLayer = checked;
    m_canvas.RefreshCanvas();
  });

  connect(lbLayers, &QListWidget::currentRowChanged, this, [this](int row) { lbLayersCurrentRowChanged(row); });
  connect(lbLayers, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { lbLayersItemChanged(item); });
  // On a mouse click Qt reports the new current row, then a changed check box, then the click.
  // Reaching the click means the press is over, so a remembered layer that no check change has
  // used is forgotten here.
  connect(lbLayers, &QListWidget::itemClicked, this, [this] { m_returnToLayer.reset(); });
  connect(lbLayers, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ShowLayerAlone(ctx(), layerIdOf(item)); });
  RefreshLayerList();
}

// Null stands for the active layer, so callers without a row still get an id they can use.
int32_t EditController::layerIdOf(const QListWidgetItem* item) const
{
  return item ? item->data(kLayerIdRole).toInt() : m_state.layers.FActiveLayer;
}

void EditController::RefreshLayerList()
{
  // Without a list or a document there is nothing to show; rows already there stay as they are
  // until the next call.
  if (!lbLayers || !m_state.document.PathList) return;
  // Setting texts, check marks and the current row emits the same signals as the user's own
  // clicks. While this flag is on both handlers return at once; otherwise a refresh would switch
  // layers and visibility. It must be off again on leaving, or the list would ignore the user.
  m_rebuildingLayers = true;
  // Runs before the rows are read, so that the active layer it settles on is the one they show.
  EnsureActiveLayer(ctx());
  const std::vector<LayerRow> layers = LayerRows(m_state);
  // The rows are updated where they stand when the layers are the same ones in the same order:
  // the list may be inside one of its own signals then.
  bool sameRows = lbLayers->count() == int(layers.size());
  // Compares the ids row by row. Ids 0, 1, 2 after a rename still match, so the rows are kept;
  // after a move to 0, 2, 1 the second row differs and all are made anew. Clearing the list during
  // one of its signals could delete the very item being handled.
  for (int i = 0; sameRows && i < lbLayers->count(); ++i)
    sameRows = layerIdOf(lbLayers->item(i)) == layers[size_t(i)].id;
  if (!sameRows) {
    lbLayers->clear();
    for (const LayerRow& layer : layers) {
      auto* item = new QListWidgetItem(lbLayers);
      // New rows get only their id and check box here; text, check mark and colour are filled in
      // below, for new and kept rows alike.
      item->setData(kLayerIdRole, layer.id);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
  }
  int activeRow = 0;
  for (int i = 0; i < lbLayers->count(); ++i) {
    const LayerRow& layer = layers[size_t(i)];
    QListWidgetItem* item = lbLayers->item(i);
    item->setText(QString::fromStdString(layer.text));
    item->setCheckState(layer.visible ? Qt::Checked : Qt::Unchecked);
    // Rows are reused, so the colour has to be set in both cases: the empty brush takes the red
    // away when a layer is no longer independent.
    item->setForeground(layer.independent ? QBrush(kIndependentLayerColor) : QBrush());
    if (layer.active) activeRow = i;
  }
  // With no row marked active this falls back to the first one.
  lbLayers->setCurrentRow(activeRow);
  m_rebuildingLayers = false;
  UpdateLayerActions();
}

void EditController::UpdateLayerActions()
{
  if (!lbLayers) return;
  // The states follow from the row and the number of rows alone, so this has to run after either
  // changes; RefreshLayerList() therefore calls it last.
  const LayerActionStates enabled = LayerActionStatesFor(lbLayers->currentRow(), lbLayers->count());
  const std::pair<const char*, bool> states[] = {
      {"actLayer_MoveUp", enabled.moveUp},
      {"actLayer_MoveDown", enabled.moveDown},
      {"actLayer_MergeIntoBelow", enabled.mergeIntoBelow},
      {"actLayer_FlattenAllLayers", enabled.flatten},
      {"actLayer_DeleteLayer", enabled.deleteLayer},
      {"actLayer_HideOtherLayers", enabled.hideOthers},
      {"actLayer_ShowAllLayers", enabled.showAll},
  };
  for (const auto& [name, on] : states)
    if (QAction* a = action(name)) a->setEnabled(on);
  // The button is no view of the action, so it has to be given the same state separately.
  if (btnDeleteLayer) btnDeleteLayer->setEnabled(enabled.deleteLayer);
}

void EditController::lbLayersCurrentRowChanged(int row)
{
  // Row -1 means that no row is current, as in an emptied list, and there is no layer to activate.
  if (m_rebuildingLayers || row < 0) return;
  const int32_t id = layerIdOf(lbLayers->item(row));
  // The row of the layer that is active already needs no work, and leaving here keeps
  // FOldActiveLayer from being overwritten with the same layer.
  if (id == m_state.layers.FActiveLayer) return;
  // A press on a row: should it be on the check box, the check change comes back here.
  m_returnToLayer.reset();
  // A mouse button held down means the row changed through a press, which may have landed on the
  // check box. A change by keyboard remembers nothing, so a later check change does not switch
  // back.
  if (QApplication::mouseButtons() != Qt::NoButton) m_returnToLayer = m_state.layers.FActiveLayer;
  // Saved before the call below replaces the active layer; afterwards the former id would be lost.
  m_state.layers.FOldActiveLayer = m_state.layers.FActiveLayer;
  ActivateLayer(ctx(), id);
}

// Carries a changed check mark to the layer's visibility. When the same press had also made the
// row current, the layer that was active before comes back, so a click on a check box shows or
// hides without switching layers.
void EditController::lbLayersItemChanged(QListWidgetItem* item)
{
  if (m_rebuildingLayers || !item) return;
  const int32_t id = layerIdOf(item);
  SetLayerVisible(ctx(), id, item->checkState() == Qt::Checked);
  // With layer 1 active, a press on the box of layer 3 first remembers 1 and activates 3. The
  // check change then arrives for 3, which is now active, so 1 is made active again. When the
  // remembered layer is empty or another row changed, the active layer stays.
  if (m_returnToLayer && id == m_state.layers.FActiveLayer) {
    const int32_t back = *m_returnToLayer;
    // The value is copied and cleared first, so one press can switch back only once.
    m_returnToLayer.reset();
    m_state.layers.FActiveLayer = back;
    // Moves the list's current row back to the restored layer; the handlers ignore the signals
    // this causes.
    RefreshLayerList();
  }
  m_canvas.RefreshCanvas();
}

void EditController::actLayer_DeleteLayerExecute()
{
  // The question goes along as a function, so DeleteActiveLayer() decides when to ask it and goes
  // by its answer.
  DeleteActiveLayer(ctx(), [this] {
    return m_prompts.askYesNo(m_frame.window(),
                              text("confirmDeleteLayer",
                                   "Deleting this layer will also delete all the shapes on the layer. "
                                   "Are you sure you want to delete this layer?"));
  });
}

void EditController::actLayer_ChangeNameExecute()
{
  // The id is taken before the dialog opens, so the new name goes to the layer whose old name was
  // shown in it. No answer leaves the name as it was.
  const int32_t id = m_state.layers.FActiveLayer;
  const QString current = QString::fromStdString(m_state.document.PathList->GetLayerName(id));
  const std::optional<QString> name =
      m_prompts.askText(m_frame.window(), text("CaptionLayerChangeName", "Rename Layer"),
                        text("QLayerChangeName", "New layer name:"), current);
  if (name) RenameLayer(ctx(), id, name->toStdString());
}

} // namespace skivora::ui
