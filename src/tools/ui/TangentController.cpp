/*
 * Ties the tangent construction to the window: the tick box holds the mode, and its toggled signal
 * shows or closes the panel. SetupTangentScene passes the options to the construction code, which
 * works on the shared editing state; mouse and paint calls then go to FGeomTangentScene2 or,
 * failing that, FGeomTangentScene3. A change of option or of picked shapes builds the scene anew.
 * The constructor registers the object with the canvas input, the canvas scene and the tools, and
 * the destructor withdraws it, so those three must outlive it.
 */
#include "tools/ui/TangentController.h"

#include "canvas/CanvasInput.h"
#include "canvas/CircleTangentSnap.h"
#include "canvas/HitTest.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/SettingsState.h"
#include "geometry/ShapeList.h"
#include "tools/ui/ToolsController.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace skivora::ui {
namespace {

constexpr int kPanelWidth = 346;
constexpr int kPanelHeight = 242;
constexpr int kTitleHeight = 34;
constexpr double kShadowDistance = 3.0;
constexpr double kShadowDirectionDeg = 45.0;

} // namespace

// The feature set is read, changed in one field and written back, which leaves the entries of
// other parts in place.
TangentController::TangentController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                                     ToolsController& tools)
    : m_state(state), m_frame(frame), m_canvas(canvas), m_tools(tools)
{
  setObjectName("TangentController");
  // Comes before the registrations below: once registered, the object can be asked for
  // IsTangentCircleMode, which reads the box made here.
  buildPanel();
  CanvasFeatures features = tools.canvasInput().features();
  features.tangent = this;
  tools.canvasInput().setFeatures(features);
  canvas.canvasScene().addOverlays(this);
  canvas.canvasScene().setCircleTangentSnap([this](TSK_Path& circle, CanvasPainter& painter) {
    // Holding Ctrl turns the snap off: a shift of zero leaves the circle where the drag put it.
    if (m_tools.canvasInput().input().FLastShiftState.ctrl) return TPointF{0.0f, 0.0f};
    const CircleTangentSnap snap =
        skivora::SnapCircleTangent(*m_state.document.PathList, m_tools.canvasInput().view(), circle, &painter);
    return snap.modelShift;
  });
  tools.features().tangentPanel = this;
  tools.features().pendingModes.push_back(this);
}

// Any change of tool ends the construction.
void TangentController::leavePendingMode()
{
  // Unticking fires the box's handler, which closes the panel and ends the scene. An unticked box
  // needs nothing.
  if (chkTangentCircleMode->isChecked()) chkTangentCircleMode->setChecked(false);
}

// Pointers to this object are cleared only where they still name it, so a part registered later in
// its place stays. The widgets are not deleted here; they belong to their Qt parents, and Qt drops
// the connections and the event filter along with this object.
TangentController::~TangentController()
{
  m_state.editing.FGeomTangentScene2.reset();
  m_state.editing.FGeomTangentScene3.reset();
  ToolsFeatures& tools = m_tools.features();
  if (tools.tangentPanel == this) tools.tangentPanel = nullptr;
  // PendingToolMode is a private base, so the conversion has to be made here, inside the class;
  // std::erase could not do it when comparing.
  std::erase(tools.pendingModes, static_cast<PendingToolMode*>(this));
  // The callback captures this and is no Qt connection, so nothing else would remove it.
  m_canvas.canvasScene().setCircleTangentSnap(nullptr);
  m_canvas.canvasScene().removeOverlays(this);
  CanvasFeatures features = m_tools.canvasInput().features();
  if (features.tangent == this) features.tangent = nullptr;
  m_tools.canvasInput().setFeatures(features);
}

// Builds the box and the hidden panel. The connections to SetupTangentScene come last, after the
// default choices are set.
void TangentController::buildPanel()
{
  // The box on the circle tool's page.
  chkTangentCircleMode = new QCheckBox(m_tools.tabTop_Ellipse);
  chkTangentCircleMode->setObjectName("chkTangentCircleMode");
  m_frame.setDesignText(chkTangentCircleMode, "Common Tangent circle/line mode");
  // Goes in before the last item of the row, which keeps its place at the end.
  if (auto* row = qobject_cast<QBoxLayout*>(m_tools.tabTop_Ellipse->layout()))
    row->insertWidget(row->count() - 1, chkTangentCircleMode);
  connect(chkTangentCircleMode, &QCheckBox::toggled, this, [this] { chkTangentCircleModeChange(); });

  // The floating panel over the canvas: dark, rounded, with a title to move it by.
  LayoutTangent = new QFrame(m_frame.window());
  LayoutTangent->setObjectName("LayoutTangent");
  LayoutTangent->setFixedSize(kPanelWidth, kPanelHeight);
  LayoutTangent->setAttribute(Qt::WA_StyledBackground, true);
  LayoutTangent->setStyleSheet("QFrame#LayoutTangent { background-color: rgba(43, 43, 43, 221); border-radius: 10px; }"
                               "QWidget#rectTG_Top { background-color: #3A3A3A; border-radius: 10px; }"
                               "QLabel, QRadioButton, QCheckBox, QGroupBox { color: #F0F0F0; }"
                               "QToolButton#spdTG_Close { color: #F0F0F0; background: transparent; border: none; }");
  auto* shadow = new QGraphicsDropShadowEffect(LayoutTangent);
  const double direction = kShadowDirectionDeg * M_PI / 180.0;
  // A distance of 3 at 45 degrees moves the shadow 3 * 0.707, about 2.1 pixels, to the right and
  // down.
  shadow->setOffset(kShadowDistance * std::cos(direction), kShadowDistance * std::sin(direction));
  shadow->setBlurRadius(8.0);
  shadow->setColor(QColor(0, 0, 0, 153));
  LayoutTangent->setGraphicsEffect(shadow);
  LayoutTangent->hide();
  LayoutTangent->installEventFilter(this);

  auto* column = new QVBoxLayout(LayoutTangent);
  column->setContentsMargins(0, 0, 0, 8);
  column->setSpacing(4);

  rectTG_Top = new QWidget(LayoutTangent);
  rectTG_Top->setObjectName("rectTG_Top");
  rectTG_Top->setAttribute(Qt::WA_StyledBackground, true);
  rectTG_Top->setFixedHeight(kTitleHeight);
  // Applies to the caption inside as well, so a press anywhere on the title arrives at
  // LayoutTangent, where eventFilter starts the drag.
  rectTG_Top->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  auto* title = new QHBoxLayout(rectTG_Top);
  title->setContentsMargins(10, 0, 2, 0);
  lblTG_Caption = new QLabel(rectTG_Top);
  lblTG_Caption->setObjectName("lblTG_Caption");
  QFont captionFont = lblTG_Caption->font();
  captionFont.setPixelSize(16);
  lblTG_Caption->setFont(captionFont);
  title->addWidget(lblTG_Caption, 1);
  column->addWidget(rectTG_Top);

  // The close button sits over the title bar, which lets the pointer through to the panel.
  spdTG_Close = new QToolButton(LayoutTangent);
  spdTG_Close->setObjectName("spdTG_Close");
  spdTG_Close->setText("X");
  QFont closeFont = spdTG_Close->font();
  closeFont.setPixelSize(20);
  spdTG_Close->setFont(closeFont);
  spdTG_Close->setFixedSize(32, 30);
  // 346 - 32 - 2 = 312 leaves 2 pixels at the right; at 30 high the button also keeps 2 above and
  // below within the title's 34.
  spdTG_Close->move(kPanelWidth - 32 - 2, 2);
  spdTG_Close->raise();
  connect(spdTG_Close, &QToolButton::clicked, this, [this] { CloseTangentPanel(); });

  auto* body = new QVBoxLayout;
  body->setContentsMargins(12, 0, 12, 0);
  column->addLayout(body);
  const auto radio = [&](QWidget* parent, const char* name, const char* text) {
    auto* r = new QRadioButton(parent);
    r->setObjectName(name);
    m_frame.setDesignText(r, text);
    return r;
  };
  auto* modes = new QHBoxLayout;
  // Radio buttons exclude each other among children of one parent. These two are children of the
  // panel and the three filters below are children of gbInOut, which makes two independent groups.
  rbTG_TangentCircle = radio(LayoutTangent, "rbTG_TangentCircle", "Common Tangent circle");
  rbTG_CommonTangent = radio(LayoutTangent, "rbTG_CommonTangent", "Common tangent line");
  // Checked before the toggled handlers are connected, so the default starts no rebuild.
  rbTG_TangentCircle->setChecked(true);
  modes->addWidget(rbTG_TangentCircle);
  modes->addWidget(rbTG_CommonTangent);
  body->addLayout(modes);

  LayoutTangentCircle2 = new QWidget(LayoutTangent);
  LayoutTangentCircle2->setObjectName("LayoutTangentCircle2");
  auto* circleOptions = new QVBoxLayout(LayoutTangentCircle2);
  circleOptions->setContentsMargins(0, 0, 0, 0);
  auto* gbInOut = new QGroupBox("Inscribed / Circumscribed", LayoutTangentCircle2);
  gbInOut->setObjectName("gbInOut");
  auto* inOut = new QHBoxLayout(gbInOut);
  rbTG_InscribedCircles = radio(gbInOut, "rbTG_InscribedCircles", "Inscribed");
  rbTG_CircumscribedCircles = radio(gbInOut, "rbTG_CircumscribedCircles", "Circumscribed");
  rbTG_BothCircles = radio(gbInOut, "rbTG_BothCircles", "Both");
  rbTG_BothCircles->setChecked(true);
  for (QRadioButton* r : {rbTG_InscribedCircles, rbTG_CircumscribedCircles, rbTG_BothCircles}) inOut->addWidget(r);
  circleOptions->addWidget(gbInOut);
  chkTG_ArcMode = new QCheckBox(LayoutTangentCircle2);
  chkTG_ArcMode->setObjectName("chkTG_ArcMode");
  m_frame.setDesignText(chkTG_ArcMode, "Arc mode");
  chkTG_SymmetryMode = new QCheckBox(LayoutTangentCircle2);
  chkTG_SymmetryMode->setObjectName("chkTG_SymmetryMode");
  m_frame.setDesignText(chkTG_SymmetryMode, "Line symmetry (two circles only)");
  circleOptions->addWidget(chkTG_ArcMode);
  circleOptions->addWidget(chkTG_SymmetryMode);
  body->addWidget(LayoutTangentCircle2);
  body->addStretch(1);

  // A radio group switches twice (one off, one on); the scene is rebuilt once, for the one on.
  for (QRadioButton* r :
       {rbTG_TangentCircle, rbTG_CommonTangent, rbTG_InscribedCircles, rbTG_CircumscribedCircles, rbTG_BothCircles})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) SetupTangentScene();
    });
  for (QCheckBox* c : {chkTG_ArcMode, chkTG_SymmetryMode})
    connect(c, &QCheckBox::toggled, this, [this] { SetupTangentScene(); });
}

// Both functions hold references, not copies: they read the view at the moment of each call, so a
// scene follows panning and zooming without being rebuilt. The canvas scene and the input must
// therefore live as long as a scene that uses them.
TangentSceneTransforms TangentController::transforms() const
{
  CanvasInput& input = m_tools.canvasInput();
  // Drawn in the view of the paint in progress (a printed or previewed page's too); the pointer
  // is read in the screen's.
  const CanvasScene& scene = m_canvas.canvasScene();
  return {
      [&scene](const TPointF& p) { return scene.view().worldToScreen(p); },
      [&input](const TPointF& p, bool snap) { return snap ? input.ScreenToWorldSnapped(p) : input.ScreenToWorld(p); }};
}

TangentPanelOptions TangentController::panelOptions() const
{
  TangentPanelOptions o;
  o.tangentCircle = rbTG_TangentCircle->isChecked();
  // Both is the case left over when neither of the other two is checked, so its button need not be
  // asked.
  o.filter = rbTG_InscribedCircles->isChecked()       ? tcfInternalOnly
             : rbTG_CircumscribedCircles->isChecked() ? tcfExternalOnly
                                                      : tcfAll;
  o.arcMode = chkTG_ArcMode->isChecked();
  o.symmetryMode = chkTG_SymmetryMode->isChecked();
  // The diameter box in millimetres whatever unit it shows.
  const DrawingToolOptions tool = m_tools.drawingToolOptions();
  // The diameter counts as fixed only while its switch on the circle tool is on; the number is
  // passed along in either case.
  o.fixedDiameter = tool.ellipseXOn;
  o.diameterMm = tool.ellipseX;
  return o;
}

// The one place where the mode begins and ends. Ticking by the user, StartTangentCircleMode,
// leavePendingMode and the "X" all change the box and arrive here through its signal.
void TangentController::chkTangentCircleModeChange()
{
  const bool on = chkTangentCircleMode->isChecked();
  LayoutTangent->setVisible(on);
  if (!on) {
    CloseTangentPanel();
    return;
  }
  // At the canvas's width from the window's left, level with its top: over the right end of
  // the canvas and the panels beside it, inside the window.
  const QWidget* pbox = m_canvas.pbox;
  const int top = pbox->mapTo(m_frame.window(), QPoint(0, 0)).y();
  // With a canvas 1000 wide in a window of 1200, the left edge is min(1000, 1200 - 346) = 854. In
  // a window narrower than the panel the difference is negative and the outer max gives 0.
  LayoutTangent->move(std::max(0, std::min(pbox->width(), m_frame.window()->width() - kPanelWidth)), top);
  LayoutTangent->raise();
  SetupTangentScene();
}

// Does nothing while the box is unticked or no document list exists, so the option handlers can
// call it freely.
void TangentController::SetupTangentScene()
{
  if (!chkTangentCircleMode->isChecked() || !m_state.document.PathList) return;
  lblTG_Caption->setText(QString::fromStdString(m_state.settings.translate("chkTangentCircleMode")));
  const TangentPanelLayout layout =
      skivora::SetupTangentScene(m_tools.editContext(), panelOptions(), transforms(), m_state.input.FLastMousePos);
  // Enabling and showing do not fire toggled, so applying the layout does not lead back into this
  // method.
  chkTG_ArcMode->setEnabled(layout.arcAndSymmetryEnabled);
  chkTG_SymmetryMode->setEnabled(layout.arcAndSymmetryEnabled);
  LayoutTangentCircle2->setVisible(layout.circleOptionsShown);
  m_tools.UpdateSelectionActions();
}

// Reached from the "X", from unticking and from outside through TangentPanel, so it has to work in
// any order and when called twice.
void TangentController::CloseTangentPanel()
{
  // A panel hidden in the middle of a drag may not get the button's release, and the flag would
  // otherwise still be set when it opens again.
  FLayoutTG_Dragging = false;
  LayoutTangent->hide();
  // Unticking runs this once more through the box's handler, which then finds nothing to do.
  if (chkTangentCircleMode->isChecked()) chkTangentCircleMode->setChecked(false);
  // Asks the shared state, not the box, which is already unticked here. Once the mode and both
  // scenes are gone, a second pass skips the call.
  if (m_state.editing.FTangentCircleMode || m_state.editing.FGeomTangentScene2 || m_state.editing.FGeomTangentScene3)
    skivora::CloseTangentPanel(m_tools.editContext());
}

void TangentController::TangentSceneMouseDown(float x, float y)
{
  EditState& e = m_state.editing;
  if (e.FGeomTangentScene2)
    e.FGeomTangentScene2->MouseDown({x, y});
  else if (e.FGeomTangentScene3)
    e.FGeomTangentScene3->MouseDown({x, y});
}

// Repaints only when a scene took the move, since what the scene changes becomes visible through
// paintOverlay. Without a scene, moving the mouse costs no repaint.
void TangentController::TangentSceneMouseMove(float x, float y)
{
  EditState& e = m_state.editing;
  if (e.FGeomTangentScene2)
    e.FGeomTangentScene2->MouseMove({x, y});
  else if (e.FGeomTangentScene3)
    e.FGeomTangentScene3->MouseMove({x, y});
  else
    return;
  m_canvas.RefreshCanvas();
}

bool TangentController::IsTangentCircleMode() const
{
  return chkTangentCircleMode->isChecked();
}

// If the box is already ticked, no signal follows: an open panel keeps its place and its scene.
void TangentController::StartTangentCircleMode()
{
  chkTangentCircleMode->setChecked(true);
}

// With Ctrl, the shapes under the pointer are added to or taken from the construction's inputs,
// and the scene is rebuilt only if that changed something. The return keeps a picking click from
// also resolving the scene. A click without Ctrl hands the point to ResolveTangentScene and then
// refreshes the selection actions.
void TangentController::TangentToolMouseUp(ShiftState shift, float x, float y)
{
  if (shift.ctrl) {
    const std::vector<TSK_Path*> hits =
        ShapesAtScreenPoint(m_tools.queryContext(), *m_state.document.PathList, false, x, y, true, false, true);
    if (ToggleTangentInputs(hits)) {
      m_canvas.RefreshCanvas();
      SetupTangentScene();
    }
    return;
  }
  ResolveTangentScene(m_state, {x, y});
  m_tools.UpdateSelectionActions();
}

// Uses the same function as the callback set in the constructor, but without a painter. An empty
// result means no snap, which a caller can tell from a snap whose shift happens to be zero.
std::optional<TPointF> TangentController::SnapCircleTangent(TSK_Path& circle)
{
  const CircleTangentSnap snap =
      skivora::SnapCircleTangent(*m_state.document.PathList, m_tools.canvasInput().view(), circle, nullptr);
  if (!snap.snapped) return std::nullopt;
  return snap.modelShift;
}

void TangentController::paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget&)
{
  // The canvas offers several steps in one paint; answering just this one draws the scene once, at
  // its place in the order.
  if (step != CanvasOverlayStep::TangentScene) return;
  const EditState& e = m_state.editing;
  if (e.FGeomTangentScene2)
    e.FGeomTangentScene2->Paint(canvas, false, 0);
  else if (e.FGeomTangentScene3)
    e.FGeomTangentScene3->Paint(canvas, false, 0);
}

// Handles the panel's own events; those of other objects go to the base class.
bool TangentController::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != LayoutTangent) return QObject::eventFilter(watched, event);
  // A press on the panel outside its controls moves it; the grabbed point stays under the
  // pointer.
  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) break;
    FLayoutTG_Dragging = true;
    FLayoutTG_DragOffset = mouse->position();
    LayoutTangent->raise();
    // Consumed, because a plain widget ignores a press and Qt would then offer it to the parent
    // window.
    return true;
  }
  case QEvent::MouseMove:
    if (FLayoutTG_Dragging) {
      const QPointF p = static_cast<QMouseEvent*>(event)->position();
      // Positions are relative to the panel, so the difference from the grabbed point is the
      // distance still to go. Grabbed at (50, 10) with the pointer now at (58, 13), the panel
      // moves by (8, 3), which puts the pointer back at (50, 10). The offset therefore stays the
      // same for the whole drag.
      LayoutTangent->move(LayoutTangent->pos() + (p - FLayoutTG_DragOffset).toPoint());
      return true;
    }
    break;
  case QEvent::MouseButtonRelease:
  case QEvent::Leave:
    // The drag ends here, but the event is passed on for normal handling.
    FLayoutTG_Dragging = false;
    break;
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}

} // namespace skivora::ui
