/*
 * Runs the panel and the canvas guides of the mandala mode, and stands between the drawing tools
 * and the functions that build mandala shapes. readPanel copies the controls into MandalaState,
 * and the calls that add shapes run it first, so that a shape is made from what the panel shows at
 * that moment. The mode follows the check box swMandalaMode, whose toggled signal runs
 * chkMandalaModeChange. The guides are painted from MandalaState about FLastMandalaCenter, so a
 * changed setting shows only once the state is read and the canvas refreshed.
 */
#include "tools/ui/MandalaController.h"

#include "canvas/CanvasInput.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/MandalaState.h"
#include "document/ViewState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/MandalaSections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/MandalaCopies.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace skivora::ui {
namespace {

// The tools that draw no mandala are out of reach while the mode is on.
constexpr ToolButton kToolsOffInMandalaMode[] = {ToolButton::sbStitch,     ToolButton::sbMentori,
                                                 ToolButton::sbCenterLine, ToolButton::sbDistMarkLine,
                                                 ToolButton::sbText,       ToolButton::sbDimensionLine};

// The guides are drawn in screen coordinates, so this width stays the same at any zoom.
constexpr float kGuideStroke = 0.75f; // pixels
constexpr float kGuideOpacity = 0.6f;

} // namespace

// buildPanel has to come before readPanel, which uses the widgets without testing for null.
// Setting the controls' first values calls nothing back, because their signals are connected
// afterwards; the closing readPanel is what brings those values into MandalaState.
MandalaController::MandalaController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                                     ToolsController& tools)
    : m_state(state), m_frame(frame), m_canvas(canvas), m_tools(tools)
{
  setObjectName("MandalaController");
  buildPanel();
  buildActions();
  // The features are copied, changed in one field and set back, so that the entries of other
  // controllers stay as they are.
  CanvasFeatures features = tools.canvasInput().features();
  features.mandala = this;
  tools.canvasInput().setFeatures(features);
  canvas.canvasScene().addOverlays(this);
  readPanel();
}

MandalaController::~MandalaController()
{
  // The scene holds a plain pointer to this object, so it must be taken out before the object
  // goes.
  m_canvas.canvasScene().removeOverlays(this);
  CanvasFeatures features = m_tools.canvasInput().features();
  // Cleared only while it still points here; an entry another object has put in its place is left
  // alone.
  if (features.mandala == this) features.mandala = nullptr;
  m_tools.canvasInput().setFeatures(features);
}

// Every widget gets the tab page as its parent, so Qt deletes them together with the page and this
// class never does. The object names are set apart from the visible texts, which go through the
// frame's setDesignText.
void MandalaController::buildPanel()
{
  QWidget* page = m_frame.addRightTab("tabTop_Mandara", "Mandala");
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(6, 6, 6, 6);
  const auto label = [&](const char* name, const char* text) {
    auto* l = new QLabel(page);
    l->setObjectName(name);
    m_frame.setDesignText(l, text);
    return l;
  };
  const auto check = [&](const char* name, const char* text) {
    auto* c = new QCheckBox(page);
    c->setObjectName(name);
    m_frame.setDesignText(c, text);
    return c;
  };
  const auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(page);
    b->setObjectName(name);
    m_frame.setDesignText(b, text);
    return b;
  };
  const auto box = [&](const char* name, double value, double min, double max, int digits) {
    auto* b = new TNumberBox(page);
    b->setObjectName(name);
    b->setRange(min, max);
    b->setDecimalDigits(digits);
    b->setValue(value);
    b->setVertIncrement(1.0);
    return b;
  };

  // The switch itself has no text; its label is the phrase "lblMandalaMode".
  swMandalaMode = new QCheckBox(page);
  swMandalaMode->setObjectName("swMandalaMode");
  nbMandala_NumSections = box("nbMandala_NumSections", 6, 2, 36, 0);
  nbMandala_Rotation = box("nbMandala_Rotation", 0, -180, 180, 1);
  edMandala_circle_template = new QLineEdit(page);
  edMandala_circle_template->setObjectName("edMandala_circle_template");
  // The text comes from a freshly made MandalaState, not from m_state: the panel starts from the
  // default, and the constructor's readPanel then writes it into m_state.
  edMandala_circle_template->setText(QString::fromStdString(MandalaState{}.FCircleTemplate));
  nbMandala_circle_factor = box("nbMandala_circle_factor", 1.0, 0.1, 1000, 2);
  // Replaces the step of 1.0 that `box` sets: the factor multiplies every guide radius, so one
  // whole step from 1 would already double the circles.
  nbMandala_circle_factor->setVertIncrement(0.1);
  chkMandala_RelativeDiameter = check("chkMandala_RelativeDiameter", "Relative Diameter");
  chkMandala_RelativeDiameter->setChecked(true);
  chkMandala_NoIntersectionCalc = check("chkMandala_NoIntersectionCalc", "Skip Intersection Calculation");
  btnMandala_CalcIntersections = button("btnMandala_CalcIntersections", "Recalc Intersections");
  btnMandala_ClearIntersections = button("btnMandala_ClearIntersections", "Clear Intersections");
  btnSetNewMandalaCenter = button("btnSetNewMandalaCenter", "Change Mandala center");
  actHowToUseMandala = new QAction("How to use Mandala Mode", page);
  actHowToUseMandala->setObjectName("actHowToUseMandala");
  auto* help = new QToolButton(page);
  help->setObjectName("btnHowToUseMandala");
  help->setDefaultAction(actHowToUseMandala);

  // A label added with plain `row` shares its line with the control after it, whose `row++` moves
  // on. Controls spanning both columns move on by themselves.
  int row = 0;
  grid->addWidget(label("lblMandalaMode", "Mandala Mode"), row, 0);
  grid->addWidget(swMandalaMode, row++, 1);
  grid->addWidget(label("lblMandala_Num_Sections", "Sections:"), row, 0);
  grid->addWidget(nbMandala_NumSections, row++, 1);
  grid->addWidget(label("lblMandala_rotation", "Angle:"), row, 0);
  grid->addWidget(nbMandala_Rotation, row++, 1);
  grid->addWidget(label("lblMandala_ratio", "Guide Circle Ratios:"), row++, 0, 1, 2);
  grid->addWidget(edMandala_circle_template, row++, 0, 1, 2);
  grid->addWidget(label("lblMandala_Circle_factor", "Guide Circle Factor:"), row, 0);
  grid->addWidget(nbMandala_circle_factor, row++, 1);
  grid->addWidget(chkMandala_RelativeDiameter, row++, 0, 1, 2);
  grid->addWidget(chkMandala_NoIntersectionCalc, row++, 0, 1, 2);
  grid->addWidget(btnMandala_CalcIntersections, row++, 0, 1, 2);
  grid->addWidget(btnMandala_ClearIntersections, row++, 0, 1, 2);
  grid->addWidget(btnSetNewMandalaCenter, row++, 0, 1, 2);
  grid->addWidget(help, row++, 0, 1, 2);
  // `row` is now the first empty line; giving it all the stretch keeps the controls together at
  // the top of the tab.
  grid->setRowStretch(row, 1);

  // The window's number-box registry wires the section and rotation boxes (it repaints and
  // calls back into readPanel); the other controls are this panel's own.
  MainNumberBoxes& boxes = m_frame.numberBoxes();
  boxes.nbMandala_NumSections = nbMandala_NumSections;
  boxes.nbMandala_Rotation = nbMandala_Rotation;
  boxes.nbMandala_circle_factor = nbMandala_circle_factor;
  // Reading comes before repainting, since the guides are painted from MandalaState and not from
  // the boxes.
  const auto reread = [this](TNumberBox&) {
    readPanel();
    m_canvas.RefreshCanvas();
  };
  nbMandala_NumSections->setOnChange(reread);
  nbMandala_Rotation->setOnChange(reread);
  nbMandala_circle_factor->setOnChange(reread);
  connect(edMandala_circle_template, &QLineEdit::textChanged, this, [this] {
    readPanel();
    m_canvas.RefreshCanvas();
  });
  connect(chkMandala_RelativeDiameter, &QCheckBox::toggled, this, [this] {
    readPanel();
    m_canvas.RefreshCanvas();
  });
  // No repaint here: the guides do not use this flag, so it is enough that the state follows.
  connect(chkMandala_NoIntersectionCalc, &QCheckBox::toggled, this, [this] { readPanel(); });
  // toggled also fires when code changes the check box, which SetMandalaSwitch relies on; clicked
  // would not.
  connect(swMandalaMode, &QCheckBox::toggled, this, [this] { chkMandalaModeChange(); });
  connect(btnMandala_CalcIntersections, &QPushButton::clicked, this, [this] { btnMandala_CalcIntersectionsClick(); });
  connect(btnMandala_ClearIntersections, &QPushButton::clicked, this, [this] { btnMandala_ClearIntersectionsClick(); });
  connect(btnSetNewMandalaCenter, &QPushButton::clicked, this, [this] { btnSetNewMandalaCenterClick(); });
  // The window knows the help pages; "mandala" is the page written for this panel.
  connect(actHowToUseMandala, &QAction::triggered, this, [this] { m_frame.OpenHelpPage("mandala"); });
}

void MandalaController::buildActions()
{
  QMenu* edit = m_frame.menu(MainMenu::Edit);
  actMirrorMandalaItem = m_frame.addAction(edit, "actMirrorMandalaItem", "Mirror within a mandala section");
  connect(actMirrorMandalaItem, &QAction::triggered, this, [this] { actMirrorMandalaItemExecute(); });
  // The same action sits in both menus, so one handler, text and enabled state serve them both.
  m_frame.menu(MainMenu::SelectionPopup)->addAction(actMirrorMandalaItem);
  m_tools.applyActionShortcuts();
}

// The one place where the controls reach MandalaState. It neither repaints nor touches the mode
// flag or the centre, so callers that need a new picture must refresh the canvas themselves.
void MandalaController::readPanel()
{
  MandalaState& m = m_state.mandala;
  // Rounded before the cast, which would otherwise turn 6.999 into 6. The limits are those the box
  // was given.
  m.FNumSections = std::clamp(int(std::lround(nbMandala_NumSections->Value())), 2, 36);
  m.FRotation = float(nbMandala_Rotation->Value());
  // The floor keeps the multiplier above zero, so that the guide circles cannot shrink into the
  // centre.
  m.FMandala_Circle_Factor = float(std::max(0.1, nbMandala_circle_factor->Value()));
  m.FCircleTemplate = edMandala_circle_template->text().toStdString();
  m.FRelativeDiameter = chkMandala_RelativeDiameter->isChecked();
  // Works from the template and the diameter flag stored just above, so it must stay after both.
  m.FMandala_Circle_Guides = ReadMandalaCircleGuides(m.FCircleTemplate, m.FRelativeDiameter);
  m.FSkipMandalaIntersections = chkMandala_NoIntersectionCalc->isChecked();
}

void MandalaController::chkMandalaModeChange()
{
  MandalaState& m = m_state.mandala;
  const bool on = swMandalaMode->isChecked();
  m.FIsMandalaMode = on;
  if (on) {
    const TPointF size{float(m_canvas.pbox->width()), float(m_canvas.pbox->height())};
    const TRectF visible = m_canvas.canvasScene().view().visibleModelRect(size.x, size.y);
    const TPointF c = m.FLastMandalaCenter;
    // The view moves only when the centre is out of sight, because centring also replaces the
    // user's zoom. With 0 to 200 visible across, a centre at x = 250 moves the view, while one at
    // exactly 200 still counts as visible.
    if (c.x < visible.Left || c.x > visible.Right || c.y < visible.Top || c.y > visible.Bottom) CenterViewOnMandala();
  }
  // The loop runs both ways, giving the buttons back when the mode ends. A tool without a button
  // is skipped.
  for (ToolButton tool : kToolsOffInMandalaMode)
    if (QToolButton* button = m_canvas.toolButton(tool)) button->setEnabled(!on);
  // Leaving the mode goes back to the selection tool, whichever tool was in use.
  if (!on) {
    m_tools.canvasInput().pressTool(ToolButton::sbSelect);
    m_tools.canvasInput().sbToolsClick(ToolButton::sbSelect);
  }
  readPanel();
  m_canvas.RefreshCanvas();
}

// Every member of every mandala loses its intersections, and gets them again when asked.
void MandalaController::forEachMember(bool withIntersections)
{
  if (!m_state.document.PathList) return;
  const EditContext ctx = m_tools.editContext();
  // The members of all mandalas are gathered first and handed over as one list, so that each step
  // below handles them together. An ID of 0 or less means the shape belongs to no mandala.
  std::vector<TSK_Path*> members;
  for (TSK_Path* shape : *m_state.document.PathList)
    if (shape->FMandalaID > 0) members.push_back(shape);
  // Removal comes first in both cases, so that a recalculation starts without the members' old
  // intersections.
  ctx.RemoveIntersectionsOf(members);
  if (withIntersections) ctx.UpdateIntersectionsOf(members);
  m_canvas.RefreshCanvas();
}

void MandalaController::btnMandala_CalcIntersectionsClick()
{
  forEachMember(true);
}

void MandalaController::btnMandala_ClearIntersectionsClick()
{
  forEachMember(false);
}

void MandalaController::btnSetNewMandalaCenterClick()
{
  // Only switches the mode on; the centre itself stays where it is until it is set elsewhere.
  m_state.mandala.FIsMandalaCenterChangeMode = true;
  m_canvas.RefreshCanvas();
}

void MandalaController::actMirrorMandalaItemExecute()
{
  // Brings MandalaState up to date before the mirroring runs.
  readPanel();
  MirrorSelectedMandalas(m_tools.editContext());
  m_canvas.RefreshCanvas();
}

// --- MandalaDrawing ---

void MandalaController::AddMandalaLine(TPointF a, TPointF b)
{
  readPanel();
  const EditContext ctx = m_tools.editContext();
  AddDrawnMandalaLine(ctx, a, b, m_tools.drawingToolOptions());
  // The shape is finished, so its points must not count towards the next one. `a` and `b` are
  // copies and do not depend on this list.
  m_state.input.Clicked_Points.clear();
}

void MandalaController::AddMandalaLines(TPointF a, TPointF b)
{
  readPanel();
  const EditContext ctx = m_tools.editContext();
  // The namespace has to be written out: inside the class the bare name finds this member
  // function, which hides the free one. The same holds for the curve, ellipse, arc and copies
  // below.
  skivora::AddMandalaLines(ctx, a, b, ctx.services.currentPen(), false, true);
  m_state.input.Clicked_Points.clear();
}

// A null `pen` means a curve drawn by itself: it gets the current pen and its own undo step.
// Otherwise the palette index, colour, thickness and dash are taken from that shape and no step is
// taken here.
void MandalaController::AddMandalaBezier(TPointF st, TPointF cp1, TPointF cp2, TPointF ep, const TSK_Path* pen)
{
  readPanel();
  const EditContext ctx = m_tools.editContext();
  const ShapePen style =
      pen ? ShapePen{pen->FPalletIndex, pen->FColor, pen->FThickness, pen->FDash} : ctx.services.currentPen();
  // A piece of a drawn circle: the circle's click takes the one undo step for all its pieces.
  skivora::AddMandalaBezier(ctx, st, cp1, cp2, ep, style, false, pen == nullptr);
  m_state.input.Clicked_Points.clear();
}

void MandalaController::AddMandalaEllipse(const TSK_Path& ellipse)
{
  readPanel();
  skivora::AddMandalaEllipse(m_tools.editContext(), ellipse, true, false);
  m_state.input.Clicked_Points.clear();
}

// Whether an undo step is taken is the caller's choice, passed on unchanged.
void MandalaController::AddMandalaArc(const TSK_Path& arc, bool takeSnapshot)
{
  readPanel();
  skivora::AddMandalaArc(m_tools.editContext(), arc, takeSnapshot, false);
  m_state.input.Clicked_Points.clear();
}

// Unlike the calls that add shapes, this neither reads the panel nor clears the picked points.
void MandalaController::UpdateMandalaCopies(TSK_Path& member, bool withIntersections)
{
  skivora::UpdateMandalaCopies(m_tools.editContext(), member, withIntersections);
}

// Takes over the member's section count and centre; the angle and the circle settings stay as the
// panel has them. A member with 8 sections sets the box to 8, while a count outside 2 to 36 leaves
// the box unchanged.
void MandalaController::ShowMandalaOf(const TSK_Path& member)
{
  if (member.FNumMandalaSections >= 2 && member.FNumMandalaSections <= 36)
    nbMandala_NumSections->setValue(member.FNumMandalaSections);
  m_state.mandala.FLastMandalaCenter = member.FMandalaCenter;
  readPanel();
}

bool MandalaController::IsMandalaSwitchOn() const
{
  return swMandalaMode->isChecked();
}

void MandalaController::SetMandalaSwitch(bool on)
{
  // Qt sends no toggled signal when the value stays the same, so the flag is written directly in
  // case it had come to differ from the check box. The view, tool buttons and current tool are
  // then left alone.
  if (swMandalaMode->isChecked() == on) {
    m_state.mandala.FIsMandalaMode = on;
    return;
  }
  swMandalaMode->setChecked(on); // runs chkMandalaModeChange
}

// Sets a fixed zoom and puts the centre in the middle of the canvas. A model point p shows at p *
// scale + offset: on a canvas of 900 by 600 with the centre at (100, 50), the offset is (450 -
// 300, 300 - 150) = (150, 150), and the centre shows at (450, 300).
void MandalaController::CenterViewOnMandala()
{
  constexpr float kScale = 3.0f; // pixels per millimetre
  const TPointF c = m_state.mandala.FLastMandalaCenter;
  m_state.view.FScale = {kScale, kScale};
  m_state.view.FOffset =
      TPointF{float(m_canvas.pbox->width()) / 2.0f, float(m_canvas.pbox->height()) / 2.0f} - c * kScale;
  m_canvas.RefreshCanvas();
}

// Does nothing, not even a repaint, unless the box has the focus.
void MandalaController::MandalaTemplateBoxLoseFocus()
{
  if (!edMandala_circle_template->hasFocus()) return;
  edMandala_circle_template->clearFocus();
  MandalaTemplateBoxChanged();
}

bool MandalaController::MandalaTemplateBoxFocused() const
{
  return edMandala_circle_template->hasFocus();
}

void MandalaController::MandalaTemplateBoxChanged()
{
  readPanel();
  m_canvas.RefreshCanvas();
}

// --- Guides ---

void MandalaController::paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target)
{
  const MandalaState& m = m_state.mandala;
  if (step != CanvasOverlayStep::MandalaGuides || !m.FIsMandalaMode) return;
  const ViewTransform& view = target.view;
  const TPointF c = m.FLastMandalaCenter;
  const TPointF cPx = view.worldToScreen(c);
  // The pen is put back at the end, so that what is drawn after the guides keeps its own.
  const CanvasStroke kept = canvas.stroke;
  // Two rays for each section: 6 sections give 12 rays 30 degrees apart, the even ones bounding
  // sections of 60 degrees. The clamp keeps the division below from meeting zero, whatever was
  // stored in the state.
  const int rays = 2 * std::clamp(m.FNumSections, 2, 36);
  for (int i = 0; i < rays; ++i) {
    const float angle = 360.0f / float(rays) * float(i) + m.FRotation;
    // The length is in model units, so the rays grow and shrink with the zoom.
    const TPointF end = c + RotateDirection({1, 0}, angle) * m.FLastMandalaSectionLength;
    // Even rays bound the sections, odd ones halve them.
    canvas.stroke = {i % 2 == 0 ? m.FMandalaSectionColor : m.FMandalaSectionColor2, kGuideStroke, TStrokeDash::Solid};
    canvas.drawLine(cPx, view.worldToScreen(end), kGuideOpacity);
  }
  canvas.stroke = {m.FMandalaSectionColor, kGuideStroke, TStrokeDash::Solid};
  for (float g : m.FMandala_Circle_Guides) {
    // A guide of 10 with a factor of 1.5 gives a radius of 15, drawn in the square from 15 before
    // the centre to 15 past it on both axes.
    const float r = g * m.FMandala_Circle_Factor;
    const TPointF a = view.worldToScreen(c - TPointF{r, r});
    const TPointF b = view.worldToScreen(c + TPointF{r, r});
    canvas.drawEllipse(TRectF(a, b).normalized(), kGuideOpacity);
  }
  canvas.stroke = kept;
}

} // namespace skivora::ui
