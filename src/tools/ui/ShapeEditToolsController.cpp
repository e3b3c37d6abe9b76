/*
 * Supplies the option tabs, menu actions and canvas callbacks for offsetting, trimming, notching,
 * splitting and filleting. The canvas input calls the private overrides, whose edits pass an edit
 * context and the current option values to the functions of tools/. While the scene is painted,
 * paintOverlay draws the offset and notch previews from the same getters, so preview and edit
 * share their figures. The number boxes are kept in the frame, the mouse position and clicked
 * points in the editor state. The constructor builds the tabs before it registers with the input
 * and the scene, and the destructor withdraws both registrations.
 */
#include "tools/ui/ShapeEditToolsController.h"

#include "canvas/CanvasInput.h"
#include "canvas/ui/CanvasController.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "document/ui/TopTabControls.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "platform/NumberText.h"
#include "tools/Fillet.h"
#include "tools/Offsetting.h"
#include "tools/SplitCommands.h"
#include "tools/ToolPreviews.h"
#include "tools/TrimCommands.h"
#include "tools/TrimToClose.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <optional>

namespace skivora::ui {

ShapeEditToolsController::ShapeEditToolsController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                                                   ToolsController& tools)
    : m_state(state), m_frame(frame), m_canvas(canvas), m_tools(tools)
{
  setObjectName("ShapeEditToolsController");
  // The tabs have to exist before offsetDistance() is read at the end, so that the scene gets the
  // box's value and not the fallback.
  buildTabs();
  buildActions();
  offerFeatures(true);
  m_canvas.canvasScene().addOverlays(this);
  m_canvas.canvasScene().setOffsetSupportDistance(offsetDistance());
}

ShapeEditToolsController::~ShapeEditToolsController()
{
  // The canvas and its input outlive this part: they must not reach it any more.
  m_canvas.canvasScene().removeOverlays(this);
  offerFeatures(false);
}

// One copy of the features is changed and set back, so the entries of other tools stay as they
// are.
void ShapeEditToolsController::offerFeatures(bool on)
{
  CanvasFeatures features = m_tools.canvasInput().features();
  features.trim = on ? this : nullptr;
  features.split = on ? this : nullptr;
  features.offset = on ? this : nullptr;
  features.fillet = on ? this : nullptr;
  m_tools.canvasInput().setFeatures(features);
}

// The boxes go into the frame's shared MainNumberBoxes, where the getters below read them. The
// figures of a box are start value, minimum, maximum and step: the notch angle starts at 45 and
// runs from 5 to 120 in steps of 1.
void ShapeEditToolsController::buildTabs()
{
  MainNumberBoxes& b = m_frame.numberBoxes();
  const auto page = [this](const char* name, const char* caption) { return addTopTabRow(m_frame, name, caption); };
  const auto label = [this](QHBoxLayout* row, const char* name, const char* caption) {
    addRowLabel(m_frame, row, name, caption);
  };
  const auto numberBox = [](QWidget* parent, const char* name, double value, double min, double max, double step) {
    return makeTabNumberBox(parent, name, value, min, max, step);
  };

  QHBoxLayout* offset = page("tabTop_Offset", "Offset");
  label(offset, "lblOffsetWidth", "Offset Distance:");
  b.nbOffsetDist1 = numberBox(offset->parentWidget(), "nbOffsetDist1", 3.0, 0, 1000, 0.1);
  offset->addWidget(b.nbOffsetDist1);
  offset->addStretch(1);
  // The offset support of curves is drawn at this distance.
  b.nbOffsetDist1->setOnChange([this](TNumberBox&) {
    // The new distance is handed over in millimetres and must reach the scene before the repaint
    // that draws with it.
    m_canvas.canvasScene().setOffsetSupportDistance(offsetDistance());
    m_canvas.RefreshCanvas();
  });

  QHBoxLayout* trimming = page("tabTop_Trimming", "Trimming");
  chkTrim_NotchMode = new QCheckBox(trimming->parentWidget());
  chkTrim_NotchMode->setObjectName("chkTrim_NotchMode");
  m_frame.setDesignText(chkTrim_NotchMode, "Notching Mode");
  trimming->addWidget(chkTrim_NotchMode);
  label(trimming, "lblNotchDepth", "Notch Depth:");
  // The stored depth is raised to the box's minimum where needed: 0.2 gives 0.5, while 3 stays 3.
  b.nbNotchDepth1 = numberBox(trimming->parentWidget(), "nbNotchDepth1",
                              std::max(0.5f, m_state.settings.FOptions.NotchDepth), 0.5, 1000, 0.5);
  trimming->addWidget(b.nbNotchDepth1);
  label(trimming, "lblNotchAngle", "Notch Angle:");
  b.nbNotchAngle = numberBox(trimming->parentWidget(), "nbNotchAngle", 45, 5, 120, 1);
  trimming->addWidget(b.nbNotchAngle);
  trimming->addStretch(1);
  // toggled also fires when UncheckNotchMode clears the box in code, so the canvas input's notch
  // mode follows either way.
  connect(chkTrim_NotchMode, &QCheckBox::toggled, this, [this](bool on) {
    m_tools.canvasInput().setNotchMode(on);
    m_canvas.RefreshCanvas();
  });

  QHBoxLayout* fillet = page("tabTop_Mentori", "Beveling");
  label(fillet, "lblMentoriRadius", "Radius:");
  b.nbR = numberBox(fillet->parentWidget(), "nbR", 5.0, 0, 1000, 0.5);
  fillet->addWidget(b.nbR);
  fillet->addStretch(1);
}

void ShapeEditToolsController::buildActions()
{
  QMenu* selectionMenu = m_frame.menu(MainMenu::SelectionPopup);
  QMenu* edit = m_frame.menu(MainMenu::Edit);

  actExtendOrTrimLines = m_frame.addAction(edit, "actExtendOrTrimLines", "Extend or tim two lines to intersection");
  connect(actExtendOrTrimLines, &QAction::triggered, this, [this] { ExtendOrTrimSelectedLines(editContext()); });
  // The keys themselves are taken by the key handler; the menus only show them.
  m_frame.setKeyText(actExtendOrTrimLines, "Z");

  // Belongs to no menu here; ShapeCommandsController looks it up by name and adds it to its two
  // Bezier submenus.
  actShowHideBeizerOffsetSupportLInes = m_frame.addAction(nullptr, "actShowHideBeizerOffsetSupportLInes",
                                                          "Show/hide offset support of the selected Bezier lines");
  connect(actShowHideBeizerOffsetSupportLInes, &QAction::triggered, this,
          [this] { ToggleBezierOffsetSupport(editContext()); });
  m_frame.setKeyText(actShowHideBeizerOffsetSupportLInes, "J");

  miTrimToClose = m_frame.addAction(nullptr, "miTrimToClose", "Tidy up connected lines of the same type (close)");
  connect(miTrimToClose, &QAction::triggered, this,
          [this] { TrimToClose(editContext(), m_state.selection.FLastRightClickMousePosItem); });

  // Without a pop-up menu the actions exist but get no place in it. If the menu is empty, value(0)
  // gives null and insertAction appends the entry.
  if (!selectionMenu) return;
  // The third item of the selection menu, after the two drawing-check items that go before it;
  // shown for a right click on a line, arc or curve. The Bezier submenu holds the offset support.
  selectionMenu->insertAction(selectionMenu->actions().value(0), miTrimToClose);
  selectionMenu->addAction(actExtendOrTrimLines);
  // Decided anew each time the menu opens, since the action is one lasting object; without a
  // right-clicked shape it is hidden.
  connect(selectionMenu, &QMenu::aboutToShow, this, [this] {
    const TSK_Path* shape = m_state.selection.FLastRightClickMousePosItem;
    miTrimToClose->setVisible(shape && IsLineArcOrBezier(*shape));
  });
}

EditContext ShapeEditToolsController::editContext() const
{
  return m_tools.editContext();
}

// Worked out from the last mouse position on every call, so the offset preview and CommitOffset
// use the same conversion.
TPointF ShapeEditToolsController::mouseModelPoint() const
{
  return m_tools.canvasInput().ScreenToWorld(m_state.input.FLastMousePos);
}

// The box follows the settings' unit, so its value is brought back to millimetres: 0.5 in an inch
// box means 12.7. Without the box the answer is its start value, 3.
float ShapeEditToolsController::offsetDistance() const
{
  const TNumberBox* box = m_frame.numberBoxes().nbOffsetDist1;
  return box ? float(GetBoxValueMm(*box, m_state.settings.FOptions.UnitMode == TUnitMode::umIN)) : 3.0f;
}

void ShapeEditToolsController::showSettings()
{
  // In millimetres: the boxes take the settings' unit after start-up.
  m_frame.numberBoxes().nbNotchDepth1->setValue(std::max(0.5f, m_state.settings.FOptions.NotchDepth));
}

float ShapeEditToolsController::filletRadius() const
{
  const TNumberBox* box = m_frame.numberBoxes().nbR;
  return box ? float(GetBoxValueMm(*box, m_state.settings.FOptions.UnitMode == TUnitMode::umIN)) : 5.0f;
}

float ShapeEditToolsController::notchDepth() const
{
  const TNumberBox* box = m_frame.numberBoxes().nbNotchDepth1;
  return box ? float(GetBoxValueMm(*box, m_state.settings.FOptions.UnitMode == TUnitMode::umIN)) : 5.0f;
}

// An angle does not depend on the length unit, so the box's value is used as it stands.
float ShapeEditToolsController::notchAngle() const
{
  const TNumberBox* box = m_frame.numberBoxes().nbNotchAngle;
  return box ? float(box->Value()) : 45.0f;
}

bool ShapeEditToolsController::TrimAtPoint(TPointF p)
{
  return skivora::TrimAtPoint(editContext(), m_tools.queryContext(), p);
}

// Depth and angle are read at the click from the same getters as the notch preview, so both work
// with the same figures.
bool ShapeEditToolsController::PickNotchPoint(TPointF p)
{
  return skivora::PickNotchPoint(editContext(), m_tools.queryContext(), p, notchDepth(), notchAngle());
}

bool ShapeEditToolsController::IsNotchModeChecked() const
{
  return chkTrim_NotchMode && chkTrim_NotchMode->isChecked();
}

void ShapeEditToolsController::UncheckNotchMode()
{
  if (chkTrim_NotchMode) chkTrim_NotchMode->setChecked(false);
}

bool ShapeEditToolsController::SplitAtClick(float x, float y)
{
  return skivora::SplitAtClick(editContext(), m_tools.queryContext(), x, y);
}

// Takes the same unsnapped point and distance as the preview in paintOverlay; a change to one has
// to be made to the other.
void ShapeEditToolsController::CommitOffset()
{
  skivora::CommitOffset(editContext(), mouseModelPoint(), offsetDistance());
}

void ShapeEditToolsController::FilletSelectedCorners()
{
  skivora::FilletSelectedCorners(editContext(), filletRadius());
}

void ShapeEditToolsController::showEllipseRadius(TPointF m)
{
  // An ellipse grows when the pointer lies farther from its centre than half its width: the
  // length label says how far that is.
  std::optional<float> radius;
  // With several ellipses selected the last one in the list decides. A centre at (10, 10) and a
  // pointer at (13, 14) give 5. Without an ellipse the optional stays empty and the label keeps
  // its text.
  for (const TSK_Path* shape : editContext().GetSelectedShapes(true, true))
    if (isKind(*shape, TShapeKind::Ellipse)) radius = PointDistance(m, shape->FCenter);
  if (radius && m_canvas.lblLength)
    m_canvas.lblLength->setText(
        QString::fromStdString(m_state.settings.translate("radius") + formatShortNumber(double(*radius))));
}

void ShapeEditToolsController::paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target)
{
  const CanvasInput& input = m_tools.canvasInput();
  if (step == CanvasOverlayStep::OffsetTool && input.inMode(CanvasInputMode::Offset)) {
    const TPointF m = mouseModelPoint();
    PaintOffsetPreview(editContext(), canvas, target.view, m, offsetDistance(),
                       m_canvas.canvasScene().strokeDefs().OffsetTempColor);
    showEllipseRadius(m);
  } else if (step == CanvasOverlayStep::NotchPreview && IsNotchModeChecked() && !m_state.input.Clicked_Points.empty()) {
    // The test for clicked points above guards front(), the first point of the notch. Unlike in
    // the offset preview, the pointer is snapped here.
    const TPointF m = input.ScreenToWorldSnapped(m_state.input.FLastMousePos);
    PaintNotchPreview(canvas, target.view,
                      NotchShapeFor(m_state.input.Clicked_Points.front(), m, notchDepth(), notchAngle()));
  }
}

} // namespace skivora::ui
