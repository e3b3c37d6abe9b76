/*
 * Turns menu entries, tool buttons and requests from the canvas input into one-shot edits of
 * shapes. Menu actions end in the execute methods, which ask the user where a value is needed and
 * then hand a newly fetched edit context to the functions of tools/. The canvas input comes in
 * through the ShapeEditCommands overrides at the end instead. Both routes share the grabbed-handle
 * record of the canvas input. The constructor registers the object with the canvas input and the
 * selection menu and the destructor withdraws it, so the tools controller must outlive it.
 */
#include "tools/ui/ShapeCommandsController.h"

#include "canvas/CanvasInput.h"
#include "canvas/CanvasInputHost.h"
#include "canvas/Selection.h"
#include "canvas/ToolButtons.h"
#include "canvas/ui/CanvasController.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/ui/NumberBox.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "tools/BezierNodeCommands.h"
#include "tools/ClipboardCommands.h"
#include "tools/LayerCommands.h"
#include "tools/LineSymmetry.h"
#include "tools/ShapeEdits.h"
#include "tools/ShapeSizeCommands.h"
#include "tools/ui/TfrmChangeShapeSize.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

namespace skivora::ui {

ShapeCommandsController::ShapeCommandsController(EditorState& state, MainWindowFrame& frame, Prompts prompts,
                                                 CanvasController& canvas, ToolsController& tools,
                                                 TGlobalEdit* globalEdit)
    : m_state(state), m_frame(frame), m_prompts(std::move(prompts)), m_canvas(canvas), m_tools(tools)
{
  setObjectName("ShapeCommandsController");
  // The window owns the dialog as its parent, so the destructor leaves it alone. showProblem comes
  // from m_prompts because the parameter has already been moved from.
  m_sizeDialog = new TfrmChangeShapeSize(frame.window(), globalEdit, m_prompts.showProblem);
  buildActions();
  // The features are copied, changed and set back as a whole, so the entries that other parts
  // placed there survive.
  CanvasFeatures features = tools.canvasInput().features();
  features.edits = this;
  tools.canvasInput().setFeatures(features);
  tools.features().selectionMenuItems.push_back(this);
}

void ShapeCommandsController::prepareSelectionMenu(const SelectionMenuRequest& request)
{
  actDrawGoldenSpiral->setEnabled(request.goldenSpiral);
}

ShapeCommandsController::~ShapeCommandsController()
{
  // SelectionMenuItems is a private base, so the pointer is converted here, where the class may do
  // so; inside std::erase the comparison would not compile.
  std::erase(m_tools.features().selectionMenuItems, static_cast<SelectionMenuItems*>(this));
  CanvasFeatures features = m_tools.canvasInput().features();
  // Cleared only while it still points here, so that a part that has taken over edits since then
  // keeps its entry.
  if (features.edits == this) features.edits = nullptr;
  m_tools.canvasInput().setFeatures(features);
}

// The connection has this object as its context: Qt drops it when the object dies, so a later
// trigger cannot run a command on a dangling this.
QAction* ShapeCommandsController::add(QMenu* menu, const char* name, const char* designText, std::function<void()> run)
{
  QAction* a = m_frame.addAction(menu, name, designText);
  connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
  return a;
}

void ShapeCommandsController::buildActions()
{

  // The handle menu: the three joint commands, then the chain smoothing.
  pmForBezierControlPoints = m_frame.menu(MainMenu::BezierHandlePopup);
  add(pmForBezierControlPoints, "actBezierCp_makeOpponentFlat",
      "Move the control point of the jointed Bezier curve to diagonal position",
      [this] { editOpponentHandle(int(OpponentHandleEdit::Flat)); });
  add(pmForBezierControlPoints, "actBezierCp_makeOpponentSameLength",
      "Make the length of the control line of the jointed Bezier curve the same",
      [this] { editOpponentHandle(int(OpponentHandleEdit::SameLength)); });
  add(pmForBezierControlPoints, "actBezierCp_makeOpponentSymmetric",
      "Make the control point of the jointed Bezier curve symmetrical",
      [this] { editOpponentHandle(int(OpponentHandleEdit::Symmetric)); });
  pmForBezierControlPoints->addSeparator();
  QAction* g1 = add(pmForBezierControlPoints, "actBezier_G1Smoothing", "Smooth Bezier Chain(G1)",
                    [this] { actBezier_SmoothingExecute(false); });
  QAction* g2 = add(pmForBezierControlPoints, "actBezier_G2Smoothing", "Smooth Bezier Chain(G2)",
                    [this] { actBezier_SmoothingExecute(true); });

  // The selection's pop-up menu: the Bézier submenu and the spiral of a right-clicked arc.
  QMenu* selectionMenu = m_frame.menu(MainMenu::SelectionPopup);
  bezierMenu = selectionMenu->addMenu(QString());
  bezierMenu->setObjectName("actBezierMenu");
  bezierMenu->menuAction()->setObjectName("actBezierMenu");
  m_frame.setDesignText(bezierMenu, "Bezier curve");
  // The smoothing actions of the handle menu are reused, not made again, so both menus share one
  // object with one text and one enabled state.
  bezierMenu->addAction(g1);
  bezierMenu->addAction(g2);
  // ShapeEditToolsController makes this action and the frame finds it by name, so that part has to
  // be built first; otherwise the entry is left out here and in the Tools submenu below.
  if (QAction* support = m_frame.action("actShowHideBeizerOffsetSupportLInes")) bezierMenu->addAction(support);
  actDrawGoldenSpiral =
      add(selectionMenu, "actDrawGoldenSpiral", "Draw golden spiral", [this] { actDrawGoldenSpiralExecute(); });

  // Tools: the guides (also buttons of the right-hand column) and the common tangent.
  QMenu* tools = m_frame.menu(MainMenu::Tools);
  tools->addSeparator();
  QAction* golden = add(tools, "actDesignHelper_GoldenRatio", "Golden Ratio Guide...",
                        [this] { actDesignHelperExecute(DesignGuide::GoldenRatio); });
  QAction* silver = add(tools, "actDesignHelper_WhiteSilverRatio", "White Silver Ratio Guide...",
                        [this] { actDesignHelperExecute(DesignGuide::WhiteSilverRatio); });
  add(tools, "actDrawCommonTangent", "Draw Common Tangent Circle / Line", [this] { actDrawCommonTangentExecute(); });
  // The Tools menu's Bezier submenu holds the offset support only.
  toolsBezierMenu = tools->addMenu(QString());
  toolsBezierMenu->setObjectName("actBezierMenu");
  toolsBezierMenu->menuAction()->setObjectName("actBezierMenu");
  m_frame.setDesignText(toolsBezierMenu, "Bezier curve");
  if (QAction* support = m_frame.action("actShowHideBeizerOffsetSupportLInes")) toolsBezierMenu->addAction(support);
  if (QWidget* buttons = m_frame.region(WindowRegion::RightButtons))
    for (QAction* action : {golden, silver}) {
      auto* button = new QToolButton(buttons);
      // Drops the leading act and puts btn in its place: actDesignHelper_GoldenRatio gives
      // btnDesignHelper_GoldenRatio.
      button->setObjectName(QStringLiteral("btn") + action->objectName().mid(3));
      button->setDefaultAction(action);
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
      if (buttons->layout()) buttons->layout()->addWidget(button);
    }

  // Edit: line symmetry, path reversal and template splitting.
  QMenu* edit = m_frame.menu(MainMenu::Edit);
  edit->addSeparator();
  add(edit, "actLineSymmetry", "Symmetry", [this] { actLineSymmetryExecute(); });
  add(edit, "actReversePath", "Reverse Path Drawing Direction", [this] { actReversePathExecute(); });
  add(edit, "actSeparateTemplateIntoShapes", "Separate a template into shapes",
      [this] { actSeparateTemplateIntoShapesExecute(); });
  add(edit, "actEditShapeSize", "Edit Shape Size...", [this] { actEditShapeSizeExecute(); });
  add(edit, "actEditLineAngle", "Edit Angle Between Two Lines...", [this] { actEditLineAngleExecute(); });
  m_tools.applyActionShortcuts();
}

// The edit is an OpponentHandleEdit passed as int and cast back here. The record is a reference
// into the canvas input, so the edit works on the live handle.
void ShapeCommandsController::editOpponentHandle(int edit)
{
  TBezierEditingInfo& grabbed = m_tools.canvasInput().input().FBezierEditInfo;
  EditOpponentHandle(m_tools.editContext(), grabbed, OpponentHandleEdit(edit));
}

// An empty reply leaves the label's earlier text standing.
void ShapeCommandsController::actBezier_SmoothingExecute(bool secondOrder)
{
  const std::string reply = SmoothSelectedBeziers(m_tools.editContext(), secondOrder);
  if (!reply.empty()) m_canvas.lblID->setText(QString::fromStdString(reply));
}

// The typed text goes on to AddDesignGuide unparsed, with 50 as the suggested side length. A
// cancelled prompt ends the command before anything is added.
void ShapeCommandsController::actDesignHelperExecute(DesignGuide guide)
{
  const bool golden = guide == DesignGuide::GoldenRatio;
  const QString caption = golden ? m_frame.windowText("CaptionGuideSize_GLD", "Golden Ratio Guide Size")
                                 : m_frame.windowText("CaptionGuideSize_WS", "White Silver Ratio Guide Size");
  const QString prompt =
      golden ? m_frame.windowText("QGuideSizeBody_GLD", "Short side length of Golden Ratio guide (mm):")
             : m_frame.windowText("QGuideSizeBody_WS", "Short side length of White Silver Ratio guide:");
  const std::optional<QString> size = m_prompts.askText(caption, prompt, "50");
  if (!size) return;
  // The guide's first corner is shown 30 pixels in from the canvas's top-left corner.
  const TPointF offset = m_canvas.canvasScene().view().screenToWorld(30.0f, 30.0f);
  AddDesignGuide(m_tools.editContext(), guide, size->toStdString(), offset);
}

// Works on the shape of the last right click, not on the selection; prepareSelectionMenu switches
// the entry on or off from the menu request.
void ShapeCommandsController::actDrawGoldenSpiralExecute()
{
  DrawGoldenSpiral(m_tools.editContext(), m_state.selection.FLastRightClickMousePosItem);
}

// The circle tool is pressed and its click handled first, so that the tangent mode starts on top
// of it. Without a tangent part the command ends after choosing the circle tool.
void ShapeCommandsController::actDrawCommonTangentExecute()
{
  m_tools.canvasInput().pressTool(ToolButton::sbCircle);
  m_tools.canvasInput().sbToolsClick(ToolButton::sbCircle);
  if (TangentConstruction* tangent = m_tools.canvasInput().features().tangent) tangent->StartTangentCircleMode();
}

// First half of the symmetry: it only marks the shapes to be mirrored. The mirroring itself
// follows in MirrorSymmetryTargets, which is given the line.
void ShapeCommandsController::actLineSymmetryExecute()
{
  m_frame.showTopTab("tabTop_Home");
  MarkSymmetryTargets(m_tools.editContext());
}

void ShapeCommandsController::actReversePathExecute()
{
  ReverseSelectedPaths(m_tools.editContext());
  m_canvas.RefreshCanvas();
}

void ShapeCommandsController::actSeparateTemplateIntoShapesExecute()
{
  SeparateTemplatesOnKey(m_tools.editContext());
}

// first and second serve only the check that two jointed lines are selected. The angle edit is
// taken before the dialog opens and the same edit and context are applied after it, so the
// selection is not read again here.
void ShapeCommandsController::actEditLineAngleExecute()
{
  if (!m_state.document.PathList) return;
  TSK_Path* first = nullptr;
  TSK_Path* second = nullptr;
  if (!GetTwoSelectedLines(*m_state.document.PathList, first, second)) {
    m_prompts.showInformation(m_frame.windowText("specifyAngleNeedsTwoLines",
                                                 "To specify angle, please select two lines jointed at an end."));
    return;
  }
  const EditContext ctx = m_tools.editContext();
  const std::optional<LineAngleEdit> edit = SelectedLineAngle(ctx);
  if (!edit) return;
  TfrmChangeShapeSize& dialog = *m_sizeDialog;
  m_frame.PrepareDialog(&dialog);
  dialog.setUnitMode(m_state.settings.FOptions);
  dialog.nbLineAngle->setValue(edit->angle);
  dialog.showTab(TfrmChangeShapeSize::Tab::LineAngle);
  if (!m_prompts.showDialog(dialog)) return;
  ApplyLineAngle(ctx, *edit, float(dialog.nbLineAngle->Value()));
}

void ShapeCommandsController::actEditShapeSizeExecute()
{
  if (!m_state.document.PathList) return;
  TSK_Path* reference = GetSingleSelectedLineEllipseArc(*m_state.document.PathList);
  if (!reference) return;
  TfrmChangeShapeSize& dialog = *m_sizeDialog;
  m_frame.PrepareDialog(&dialog);
  // The unit is set before any box is filled, because the lengths are converted between
  // millimetres and the dialog's unit; the arc's angle is no length and goes in unconverted.
  dialog.setUnitMode(m_state.settings.FOptions);
  switch (reference->Kind()) {
  case TShapeKind::Line:
    dialog.setValueFromMm(*dialog.nbLineLength, PointDistance(reference->FStartPt, reference->FEndPt));
    dialog.showTab(TfrmChangeShapeSize::Tab::LineLength);
    break;
  case TShapeKind::Ellipse:
    dialog.setValueFromMm(*dialog.nbEllipseXlen, reference->FWidth);
    dialog.showTab(TfrmChangeShapeSize::Tab::Ellipse);
    break;
  // Only an arc is left for this branch, as GetSingleSelectedLineEllipseArc picks lines, ellipses
  // and arcs.
  default:
    dialog.nbArcAngle->setValue(reference->FSweepAngle);
    dialog.setValueFromMm(*dialog.nbArcRadius, reference->FWidth);
    dialog.showTab(TfrmChangeShapeSize::Tab::Arc);
    break;
  }
  if (!m_prompts.showDialog(dialog)) return;
  // All the boxes are read whatever tab was shown, but only those of the reference's kind were
  // filled above; the rest keep what they held before. The reference goes along to tell which
  // values apply.
  ShapeSizeValues values;
  values.lineLength = float(dialog.valueMm(*dialog.nbLineLength));
  values.ellipseWidth = float(dialog.valueMm(*dialog.nbEllipseXlen));
  values.arcAngle = float(dialog.nbArcAngle->Value());
  values.arcRadius = float(dialog.valueMm(*dialog.nbArcRadius));
  ApplyShapeSize(m_tools.editContext(), *reference, values);
}

// --- ShapeEditCommands ---

void ShapeCommandsController::DeleteSelectedShapes()
{
  // The qualified name is needed: plain DeleteSelectedShapes would find this method, which hides
  // the free function, and would not compile. The same holds for the other skivora:: calls below.
  skivora::DeleteSelectedShapes(m_tools.editContext());
}

void ShapeCommandsController::StepSelectedThickness(int delta)
{
  skivora::StepSelectedThickness(m_tools.editContext(), float(delta));
  m_canvas.RefreshCanvas();
}

// Makes the same edit as the menu's symmetric command, but also ends the handle editing. The flag
// is cleared after the edit, because EditOpponentHandle is given the same record.
void ShapeCommandsController::MakeOpponentHandleSymmetric()
{
  TBezierEditingInfo& grabbed = m_tools.canvasInput().input().FBezierEditInfo;
  EditOpponentHandle(m_tools.editContext(), grabbed, OpponentHandleEdit::Symmetric);
  grabbed.IsBezierEditing = false;
}

void ShapeCommandsController::ActivateLayerOfShapeUnderPointer()
{
  skivora::ActivateLayerOfShapeUnderPointer(m_tools.editContext(), m_canvas.FPalletList());
}

void ShapeCommandsController::MirrorSymmetryTargets(TSK_Path& line)
{
  skivora::MirrorSymmetryTargets(m_tools.editContext(), line);
}

} // namespace skivora::ui
