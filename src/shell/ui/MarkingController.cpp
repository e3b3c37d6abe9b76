/*
 * Builds the tabs and menu entries of the measuring and marking aids, turns their widgets into
 * option structs, and paints the aids' live previews over the canvas. A click arrives through the
 * click interface registered with the canvas input, is joined with the options read at that
 * moment, and goes to the free functions that edit the document. A paint arrives as an overlay
 * step and reads the same options and picked points, so the preview shows what the next click
 * would use. Dimension values are also mirrored into the stored settings, with a flag that stops
 * the mirroring while settings are being shown.
 */
#include "shell/ui/MarkingController.h"

#include "canvas/CanvasInput.h"
#include "canvas/LinePalette.h"
#include "canvas/RoutePainting.h"
#include "canvas/ui/CanvasController.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "document/ui/TopTabControls.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/PathConnection.h"
#include "geometry/SKPath.h"
#include "shell/ui/RepositoryController.h"
#include "tools/KeyCommands.h"
#include "tools/TemplatePlacement.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <cmath>

namespace skivora::ui {
namespace {

// The palette entry the measuring ruler is drawn with.
constexpr int kRulerPaletteEntry = 38;
// Radius of the dots on picked points (pixels) and of the yellow ring about a single picked point.
constexpr float kEndDotPx = 3.0f;
constexpr float kPickedRingPx = 5.0f;
constexpr TAlphaColor kPreviewYellow = 0xFFFFFF00;

// The value goes in again after the digits are set, so that the number finally held was entered
// under the box's own number of decimals.
TNumberBox* numberBox(QWidget* parent, const char* name, double value, double min, double max, double step,
                      int decimals)
{
  TNumberBox* box = makeTabNumberBox(parent, name, value, min, max, step, 80);
  box->setDecimalDigits(decimals);
  box->setValue(value);
  return box;
}

// The square that bounds the circle, as drawEllipse takes a rectangle: centre (10, 20) with radius
// 3 gives 7, 17, 13, 23. The radius is in the same units as the centre, so callers convert the
// centre to screen points first and the circle keeps its pixel size at any zoom.
TRectF circleAbout(TPointF c, float r)
{
  return {c.x - r, c.y - r, c.x + r, c.y + r};
}

} // namespace

// The widgets are built before the controller is offered to the input and the scene, because
// clicks and paints coming from those two read the boxes and check boxes. The references are kept,
// not owned, so the state, the frame and the other controllers must outlive this object.
MarkingController::MarkingController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                                     ToolsController& tools, RepositoryController& repository)
    : m_state(state), m_frame(frame), m_canvas(canvas), m_tools(tools), m_repository(repository)
{
  setObjectName("MarkingController");
  buildTabs();
  buildActions();
  offerFeatures(true);
  m_canvas.canvasScene().addOverlays(this);
}

// Both the scene and the canvas input hold a plain pointer to this object, so the two
// registrations are taken back before its members are destroyed.
MarkingController::~MarkingController()
{
  m_canvas.canvasScene().removeOverlays(this);
  offerFeatures(false);
}

// The whole feature set is read, one entry changed and the set written back, which leaves the
// entries of other parts as they were. On switching off, the entry is cleared only while it still
// points here, so a part that has taken the place since keeps it.
void MarkingController::offerFeatures(bool on)
{
  CanvasFeatures features = m_tools.canvasInput().features();
  if (on)
    features.marking = this;
  else if (features.marking == this)
    features.marking = nullptr;
  m_tools.canvasInput().setFeatures(features);
}

// Number boxes are kept in the frame's shared struct, while the combo box and the check boxes are
// members here. The dimension tab starts from the stored settings; the distance-mark and
// centre-line tabs start from the fixed values given here and are not written to the settings by
// this code.
void MarkingController::buildTabs()
{
  MainNumberBoxes& b = m_frame.numberBoxes();
  SettingsControls& stored = m_state.settings.FSettingsControls;
  const auto page = [this](const char* name, const char* caption) { return addTopTabRow(m_frame, name, caption); };
  const auto label = [this](QHBoxLayout* row, const char* name, const char* caption, const char* key = nullptr) {
    addRowLabel(m_frame, row, name, caption, key);
  };
  const auto check = [this](QHBoxLayout* row, const char* name, const char* caption) {
    auto* box = new QCheckBox(row->parentWidget());
    box->setObjectName(name);
    m_frame.setDesignText(box, caption);
    row->addWidget(box);
    // What a tick changes is read again at the next paint, so asking for a repaint is enough to
    // bring a running preview up to date.
    connect(box, &QCheckBox::toggled, this, [this] { m_canvas.RefreshCanvas(); });
    return box;
  };

  QHBoxLayout* dimension = page("tabTop_Dimension", "Dimension");
  label(dimension, "lblDim_Pallet", "Line Type:");
  cmbDim_Pallet = new QComboBox(dimension->parentWidget());
  cmbDim_Pallet->setObjectName("cmbDim_Pallet");
  // Items are added in palette order, so the combo's index is the palette index itself, and
  // dimensionStyle() uses it as such. The list is filled once, here.
  for (int i = 0; i < m_canvas.FPalletList().size(); ++i) cmbDim_Pallet->addItem(QString::number(i));
  // The selection is made before the signal is connected; filling and selecting therefore neither
  // write to the settings nor ask for a repaint.
  cmbDim_Pallet->setCurrentIndex(stored.cmbDim_Pallet);
  dimension->addWidget(cmbDim_Pallet);
  connect(cmbDim_Pallet, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_showingSettings) return;
    // The combo reports -1 when nothing is selected; the stored index then stays as it was.
    if (index >= 0) m_state.settings.FSettingsControls.cmbDim_Pallet = index;
    m_canvas.RefreshCanvas();
  });
  label(dimension, "lblDim_Gap", "Gap:");
  b.nbDim_Gap1 = numberBox(dimension->parentWidget(), "nbDim_Gap1", stored.nbDim_Gap1, 0, 100, 0.1, 2);
  dimension->addWidget(b.nbDim_Gap1);
  label(dimension, "lblDMS_FontSize", "Font Size:", "lblTextFontSize");
  b.nbDMS_FontSize = numberBox(dimension->parentWidget(), "nbDMS_FontSize", stored.nbDMS_FontSize, 0.5, 200, 0.5, 1);
  dimension->addWidget(b.nbDMS_FontSize);
  label(dimension, "lblDMS_Precision", "Precision:");
  b.nbDMS_Precision = numberBox(dimension->parentWidget(), "nbDMS_Precision", stored.nbDMS_Precision, 0, 6, 1, 0);
  dimension->addWidget(b.nbDMS_Precision);
  chkDms_SingleLine = check(dimension, "chkDms_SingleLine", "Single Line");
  chkDms_ArrowOnly = check(dimension, "chkDms_ArrowOnly", "Arrow Only");
  chkDms_TextReverse = check(dimension, "chkDms_TextReverse", "Reverse Text");
  chkDms_TextInside = check(dimension, "chkDms_TextInside", "Inside");
  // "Inside" moves the text of a single line only.
  chkDms_TextInside->setEnabled(false);
  // Only the enabled state follows the Single Line box. A tick already in the Inside box stays
  // when it is greyed out and is there again when Single Line comes back.
  connect(chkDms_SingleLine, &QCheckBox::toggled, chkDms_TextInside, &QWidget::setEnabled);
  dimension->addStretch(1);

  QHBoxLayout* marking = page("tabTop_DistMarking", "Distance Marking");
  label(marking, "lblMarkingDistance", "Distance:");
  b.nbMarkingDistance1 = numberBox(marking->parentWidget(), "nbMarkingDistance1", 3, 0.1, 1000, 0.5, 2);
  marking->addWidget(b.nbMarkingDistance1);
  label(marking, "lblMarkLen", "Mark Length:", "lblMarkingLineLen");
  b.nbMarkLen1 = numberBox(marking->parentWidget(), "nbMarkLen1", 3, 0.1, 1000, 0.5, 2);
  marking->addWidget(b.nbMarkLen1);
  chkDrawFirstPos = check(marking, "chkDrawFirstPos", "Mark origins too");
  chkContinuousDistanceMarking = check(marking, "chkContinuousDistanceMarking", "Continuous Marking");
  marking->addStretch(1);

  QHBoxLayout* center = page("tabTop_CenterLine", "Center Line");
  label(center, "lblCenterLineLength", "Length:", "chkLineLength");
  b.nbCenterLineLength1 = numberBox(center->parentWidget(), "nbCenterLineLength1", 40, 1, 1000, 1, 2);
  center->addWidget(b.nbCenterLineLength1);
  label(center, "lblNumDividingCenter", "Divisions:", "lblCenterLineDivisions");
  b.nbNumDividingCenter = numberBox(center->parentWidget(), "nbNumDividingCenter", 2, 1, 1000, 1, 0);
  center->addWidget(b.nbNumDividingCenter);
  chkDrawEdges = check(center, "chkDrawEdges", "Draw lines to edges too");
  center->addStretch(1);

  // The stored dimension values follow the boxes, so that the settings file keeps them; the gap
  // is kept in millimetres, whatever unit the box shows.
  const auto stores = [this](TNumberBox* box, float SettingsControls::*field, bool length) {
    // A unit change alters the number in the box but not the length meant, so it must not be taken
    // for an edit. With length set, the value passes through boxMm(), so 0.1 shown in inches is
    // stored as 2.54; font size and precision are stored just as shown. The handlers are attached
    // after the boxes got their first values.
    box->setOnChange([this, field, length](TNumberBox& changed) {
      if (changed.InUnitConversion() || m_showingSettings) return;
      m_state.settings.FSettingsControls.*field = length ? boxMm(&changed, 0) : float(changed.Value());
      m_canvas.RefreshCanvas();
    });
  };
  // Passing the field as a pointer to member lets one handler serve all three settings. It looks
  // the field up in the current settings at the time of the change.
  stores(b.nbDim_Gap1, &SettingsControls::nbDim_Gap1, true);
  stores(b.nbDMS_FontSize, &SettingsControls::nbDMS_FontSize, false);
  stores(b.nbDMS_Precision, &SettingsControls::nbDMS_Precision, false);
}

// Setting the widgets fires the same handlers as a user's edit. The flag makes them return early,
// so nothing is written back to the settings being shown, and those handlers ask for no repaint.
// It has to be down again before this returns, or later edits would no longer be stored.
void MarkingController::showSettings()
{
  const SettingsControls& stored = m_state.settings.FSettingsControls;
  const MainNumberBoxes& b = m_frame.numberBoxes();
  m_showingSettings = true;
  cmbDim_Pallet->setCurrentIndex(stored.cmbDim_Pallet);
  // Start-up shows the settings before the boxes take the settings' unit, so the gap goes in as
  // millimetres; the unit step converts it with the other length boxes.
  b.nbDim_Gap1->setValue(stored.nbDim_Gap1);
  b.nbDMS_FontSize->setValue(stored.nbDMS_FontSize);
  b.nbDMS_Precision->setValue(stored.nbDMS_Precision);
  m_showingSettings = false;
}

void MarkingController::buildActions()
{
  QMenu* view = m_frame.menu(MainMenu::View);
  actShowHideDimensionLines = m_frame.addAction(view, "actShowHideDimensionLines", "Show/Hide Dimension Lines");
  connect(actShowHideDimensionLines, &QAction::triggered, this, [this] { actShowHideDimensionLinesExecute(); });
  actShowHideScale = m_frame.addAction(view, "actShowHideScale", "Show/Hide Measure");
  connect(actShowHideScale, &QAction::triggered, this, [this] { actShowHideScaleExecute(); });
  // S reaches the ruler through the key handler; the menu only shows the key.
  m_frame.setKeyText(actShowHideScale, "S");
}

EditContext MarkingController::editContext() const
{
  return m_tools.editContext();
}

// The returned function captures this controller, so it must not outlive it. The callers here hand
// it over as a temporary for a single operation.
TemplatePlacer MarkingController::templatePlacer() const
{
  return [this](const TSK_Path& part, TPointF p, TPointF u) { return m_repository.PlaceTemplateCopy(part, p, u); };
}

// The fallback is returned as it is when the box does not exist, so it has to be given in
// millimetres. The unit is looked up in the options on each call, so a value read here must not be
// taken in the middle of a unit conversion.
float MarkingController::boxMm(const TNumberBox* box, float fallback) const
{
  return box ? float(GetBoxValueMm(*box, m_state.settings.FOptions.UnitMode == TUnitMode::umIN)) : fallback;
}

// Puts together a fresh style from the widgets on each call, so a click and the preview before it
// agree as long as no box changed between them. Missing widgets are replaced by fixed values or
// count as unticked.
DimensionStyle MarkingController::dimensionStyle() const
{
  const MainNumberBoxes& b = m_frame.numberBoxes();
  const LinePalette& palette = m_canvas.FPalletList();
  DimensionStyle style;
  const int index = cmbDim_Pallet ? cmbDim_Pallet->currentIndex() : 7;
  // An index the palette does not hold, such as -1 for no selection, leaves the style's default
  // pen in place instead of reading past the entries.
  if (palette.contains(index)) {
    const TDrawPallet& e = palette[index];
    style.pen = {index, e.GetColor(), e.FThickness, e.FDash};
  }
  style.gap = boxMm(b.nbDim_Gap1, 0.5f);
  style.fontSize = b.nbDMS_FontSize ? float(b.nbDMS_FontSize->Value()) : 2.0f;
  // Rounded rather than cut off, as the box holds a floating-point number: 2.9999 gives 3, where a
  // plain cast would give 2.
  style.precision = b.nbDMS_Precision ? int(std::lround(b.nbDMS_Precision->Value())) : 1;
  style.singleLine = chkDms_SingleLine && chkDms_SingleLine->isChecked();
  style.arrowOnly = chkDms_ArrowOnly && chkDms_ArrowOnly->isChecked();
  style.reverseText = chkDms_TextReverse && chkDms_TextReverse->isChecked();
  style.inside = chkDms_TextInside && chkDms_TextInside->isChecked();
  style.units = m_state.settings.FOptions.LengthFormatSettings;
  return style;
}

// Like dimensionStyle(), read anew for each click and each preview. Lengths leave here in
// millimetres whatever unit the boxes show, so the tools need not know the unit.
MarkingToolOptions MarkingController::markingOptions() const
{
  const MainNumberBoxes& b = m_frame.numberBoxes();
  MarkingToolOptions o;
  o.markLength = boxMm(b.nbMarkLen1, 3.0f);
  o.markingDistance = boxMm(b.nbMarkingDistance1, 3.0f);
  o.markOrigins = chkDrawFirstPos && chkDrawFirstPos->isChecked();
  o.continuous = chkContinuousDistanceMarking && chkContinuousDistanceMarking->isChecked();
  o.centerLineLength = boxMm(b.nbCenterLineLength1, 40.0f);
  o.dividingCount = b.nbNumDividingCenter ? int(std::lround(b.nbNumDividingCenter->Value())) : 2;
  o.drawEdges = chkDrawEdges && chkDrawEdges->isChecked();
  o.dotRadius = m_canvas.canvasScene().strokeDefs().DotRadius;
  // The template is asked for with the other options, so the selection at the time of the click
  // decides what is placed.
  o.repositoryTemplate = m_repository.visibleSelectedTemplate();
  return o;
}

void MarkingController::actShowHideDimensionLinesExecute()
{
  ShowHideDimensionLines(editContext());
}

void MarkingController::actShowHideScaleExecute()
{
  ShowHideScale(editContext(), m_tools.canvasInput());
}

// A command that is none of the four finds no box and changes nothing.
void MarkingController::toggleDimensionOption(KeyCommand command)
{
  QCheckBox* box = command == KeyCommand::ToggleDimSingleLine    ? chkDms_SingleLine
                   : command == KeyCommand::ToggleDimArrowOnly   ? chkDms_ArrowOnly
                   : command == KeyCommand::ToggleDimTextReverse ? chkDms_TextReverse
                   : command == KeyCommand::ToggleDimTextInside  ? chkDms_TextInside
                                                                 : nullptr;
  // The enabled check keeps the key for Inside without effect while Single Line is off, just as
  // the mouse would be. Going through setChecked() fires the box's toggled signal, which brings
  // the repaint and, for Single Line, the enabling of Inside.
  if (box && box->isEnabled()) box->setChecked(!box->isChecked());
}

TPointF MarkingController::cursorPoint() const
{
  const CanvasInput& input = m_tools.canvasInput();
  // The last mouse position is kept in screen coordinates and is converted with the current view,
  // so the point stays right after scrolling or zooming.
  if (!m_state.snap.FStickyExists || input.input().FLastShiftState.ctrl)
    return input.ScreenToWorld(m_state.input.FLastMousePos);
  return m_state.snap.FStickyPoint;
}

bool MarkingController::AddCenterLinePoint(TPointF p)
{
  const CanvasQueryContext query = m_tools.queryContext();
  // The namespace is spelled out because the unqualified name would find this member first and
  // hide the free function that does the work. The other click methods do the same.
  return skivora::AddCenterLinePoint(editContext(), query, m_tools.snapSettings(), p, false, markingOptions());
}

bool MarkingController::AddDimensionPoint(TPointF p)
{
  // Brings the tool's options into view as soon as a point is picked.
  if (m_frame.numberBoxes().nbDim_Gap1) m_frame.showTopTab("tabTop_Dimension");
  // Two positions go to the tool: the picked point, as the caller found it, and the bare pointer
  // without snapping. The preview uses the bare pointer too once two points are picked.
  const TPointF pointer = m_tools.canvasInput().ScreenToWorld(m_state.input.FLastMousePos);
  return skivora::AddDimensionPoint(editContext(), m_tools.queryContext(), p, pointer, dimensionStyle());
}

void MarkingController::AddDotOrTemplate(TPointF p, bool select)
{
  skivora::AddDotOrTemplate(editContext(), p, select, markingOptions(), templatePlacer());
}

// The operation returns a pointer, and null means that no marks were made; the caller just learns
// whether there was a result.
bool MarkingController::AddDistanceMarks(TPointF p)
{
  return skivora::AddDistanceMarks(editContext(), m_tools.queryContext(), p, markingOptions(), templatePlacer()) !=
         nullptr;
}

// The scene calls this for its overlay steps, and those not handled here fall through to the
// default. The check for a path list covers the painters below: the ruler dereferences the list
// without looking again.
void MarkingController::paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget&)
{
  // Drawn in the view of the paint in progress: a printed or previewed page shows them too.
  if (!m_state.document.PathList) return;
  switch (step) {
  case CanvasOverlayStep::CenterLinePreviews:
    paintMarkingPreviews(canvas);
    break;
  case CanvasOverlayStep::DimensionTool:
    paintDimensionPreview(canvas);
    break;
  case CanvasOverlayStep::MeasureRuler:
    if (m_state.paint.FShowRuler) PaintMeasureRuler(canvas);
    break;
  default:
    break;
  }
}

void MarkingController::paintMarkingPreviews(CanvasPainter& canvas)
{
  const CanvasInput& input = m_tools.canvasInput();
  const bool centerLine = input.isPressed(ToolButton::sbCenterLine);
  const bool distance = input.isPressed(ToolButton::sbDistMarkLine);
  const std::vector<TPointF>& picked = m_state.input.Clicked_Points;
  // These previews need exactly one picked point: with none there is nothing to start from, and
  // with more the pair is no longer being chosen.
  if ((!centerLine && !distance) || picked.size() != 1) return;
  const ViewTransform view = m_canvas.canvasScene().view();
  const TPointF p0 = picked.front();
  const TPointF c = cursorPoint();
  // The painter is shared with whatever is drawn next, so its stroke is put back at the end.
  const CanvasStroke kept = canvas.stroke;
  canvas.stroke = {kPreviewYellow, 1.0f, TStrokeDash::Solid};
  canvas.drawEllipse(circleAbout(view.worldToScreen(p0), kPickedRingPx), 1.0f);
  canvas.stroke = {kPreviewYellow, 2.0f, TStrokeDash::Dot};
  const MarkingToolOptions options = markingOptions();
  if (distance) {
    // No tick comes back when there is nothing to mark at the cursor; then just the ring about the
    // picked point is drawn.
    if (const auto tick = PreviewDistanceMark(editContext(), m_tools.queryContext(), c, options))
      canvas.drawLine(view.worldToScreen(tick->a), view.worldToScreen(tick->b), 1.0f);
  } else {
    // The dotted yellow line joins the two points being chosen, while the centre lines that would
    // result follow in the current pen at double thickness, so a pen of 1 is shown at 2. The
    // segments come from the same options a click would use.
    canvas.drawLine(view.worldToScreen(c), view.worldToScreen(p0), 1.0f);
    const CurrentPen& pen = m_canvas.FPalletList().currentPen();
    canvas.stroke = {pen.color, pen.thickness * 2, pen.dash};
    for (const auto& [from, to] :
         CenterLineSegments(c, p0, options.drawEdges, options.dividingCount, options.centerLineLength))
      canvas.drawLine(view.worldToScreen(from), view.worldToScreen(to), 1.0f);
  }
  canvas.stroke = kept;
}

// Needs the tool pressed, at least one picked point and a source of text outlines, since the
// layout includes the label. With a dimension shape set, it lays out a radius dimension from the
// first picked point; otherwise it measures between picked points.
void MarkingController::paintDimensionPreview(CanvasPainter& canvas)
{
  const CanvasInput& input = m_tools.canvasInput();
  const std::vector<TPointF>& picked = m_state.input.Clicked_Points;
  const ITextOutlineProvider* fonts = editContext().services.textOutlines();
  if (!input.isPressed(ToolButton::sbDimensionLine) || picked.empty() || !fonts) return;
  const DimensionStyle style = dimensionStyle();
  if (const TSK_Path* arc = m_state.editing.FDimensionShape) {
    paintDimensionLayout(canvas, LayOutRadiusDimension(*arc, picked.front(), cursorPoint(), style, *fonts));
    return;
  }
  // Placed by two points, the dimension follows the pointer itself, not a snap point.
  const TPointF p = picked.size() >= 2 ? input.ScreenToWorld(m_state.input.FLastMousePos) : cursorPoint();
  // At most two points are taken as ends. The minimum also keeps the range inside the list when
  // just one is picked: one pick gives one end, three picks give two.
  const std::vector<TPointF> ends(picked.begin(), picked.begin() + std::min<size_t>(picked.size(), 2));
  paintDimensionLayout(canvas, LayOutDistanceDimension(ends, p, style, *fonts));
}

// The layout is in world coordinates and is converted point by point here. End dots get their
// radius after the conversion and so keep their size in pixels, whereas arrows are given world
// lengths and grow with the zoom.
void MarkingController::paintDimensionLayout(CanvasPainter& canvas, const DimensionLayout& layout)
{
  CanvasScene& scene = m_canvas.canvasScene();
  const ViewTransform view = scene.view();
  const DimensionStyle style = dimensionStyle();
  const CanvasStroke kept = canvas.stroke;
  canvas.stroke = {style.pen.color, style.pen.thickness, style.pen.dash};
  canvas.fillColor = style.pen.color;
  for (TPointF dot : layout.endDots) canvas.drawEllipse(circleAbout(view.worldToScreen(dot), kEndDotPx), 1.0f);
  for (const DimensionSegment& line : layout.lines) {
    canvas.drawLine(view.worldToScreen(line.from), view.worldToScreen(line.to), 1.0f);
    // A line may carry an arrow at either end, both or neither. The two calls swap the end points,
    // which turns the arrowheads opposite ways.
    if (line.arrowAtEnd)
      scene.DrawWorldLine(canvas, line.to, kDimensionArrowLength, kDimensionArrowAngle, UnitVector(line.to, line.from));
    if (line.arrowAtStart)
      scene.DrawWorldLine(canvas, line.from, kDimensionArrowLength, kDimensionArrowAngle,
                          UnitVector(line.from, line.to));
  }
  // There may be no label, or one without any outline; neither is drawn.
  if (layout.label && !layout.label->Data().IsEmpty()) {
    // The letters are drawn as outlines, and a dashed pen would break them up. This comes after
    // the lines, which keep the pen's own dash.
    canvas.stroke.dash = TStrokeDash::Solid;
    canvas.drawPath(ApplyViewTransform(layout.label->Data(), view, view.offset), 1.0f);
  }
  canvas.stroke = kept;
}

// Finds the ruler's far end from the pointer, looks for a route along the document's paths between
// both ends, then draws the lengths, the route if there is one, and the ticks on top.
void MarkingController::PaintMeasureRuler(CanvasPainter& canvas)
{
  CanvasScene& scene = m_canvas.canvasScene();
  const CanvasInput& input = m_tools.canvasInput();
  const ViewTransform view = scene.view();
  const TPointF start = m_state.paint.FRulerRealSt;
  const TPointF mouse = m_state.input.FLastMousePos;
  // Passed as an optional, so that a stale sticky point is not used when none exists. Unlike in
  // cursorPoint(), Ctrl plays no part here; the Shift state goes to RulerEndPoint() instead.
  const std::optional<TPointF> sticky =
      m_state.snap.FStickyExists ? std::optional<TPointF>(m_state.snap.FStickyPoint) : std::nullopt;
  const TPointF end =
      RulerEndPoint(start, input.ScreenToWorldSnapped(mouse), sticky, input.input().FLastShiftState.shift);
  // The lengths sit beside the pointer where this paint shows it.
  const TPointF labelAt = scene.screenPointOnTarget(mouse);

  const LinePalette& palette = m_canvas.FPalletList();
  // A palette without the ruler's entry falls back to the scene's ruler colour. This colour serves
  // the labels; the ticks further down are drawn with the scene's own ruler colour and thickness.
  const TAlphaColor rulerColor =
      palette.contains(kRulerPaletteEntry) ? palette[kRulerPaletteEntry].GetColor() : scene.strokeDefs().RulerColor;
  const TStrokeDefs& defs = scene.strokeDefs();
  const TLengthFormatSettings& units = m_state.settings.FOptions.LengthFormatSettings;
  const CanvasStroke kept = canvas.stroke;

  // Null when no route joins the two ends; then just the ruler's direct length is shown. The route
  // object is a member, so it lives on between paints.
  const TRouteVertex* reached =
      m_rulerRoute.connect(*m_state.document.PathList, m_state.document.FIntersections, start, end);
  canvas.stroke.color = rulerColor;
  canvas.fillColor = rulerColor;
  // The vertical view scale goes into the layout along with the tick intervals, so the ticks have
  // to be laid out anew when the zoom changes.
  const RulerLayout ruler = LayOutMeasureRuler(
      start, end, {m_state.paint.FGridTick, units.LargeTickInterval, units.SmallTickInterval, view.scale.y});
  // The label offsets are in screen units and do not follow the zoom. With the pointer shown at
  // (100, 50), the direct length goes to (120, 50) and the route's total to (120, 90), so the two
  // stay apart.
  scene.DrawTextLabel(canvas, labelAt + TPointF{20, 0}, FormatLength(units, ruler.length, true, false), 30, false, 1.0f,
                      false);
  if (reached) {
    // Put together piece by piece: GCC 12 takes "(" + text for an overlapping copy.
    std::string total(1, '(');
    total += m_state.settings.translate("TotalLen");
    total += FormatLength(units, reached->MinDist(), true, false);
    total += ')';
    scene.DrawTextLabel(canvas, labelAt + TPointF{20, 40}, total, 25, false, 1.0f, false);
    if (const TVertexNetwork* network = m_rulerRoute.network()) PaintRoute(canvas, view, defs, *network, *reached);
  }
  canvas.stroke = {defs.RulerColor, defs.RulerThickness, TStrokeDash::Solid};
  // All ticks are gathered into one path and drawn in a single call. The MoveTo before each LineTo
  // starts a new piece; without it the ticks would be joined to one another.
  TPathData ticks;
  for (const auto& [from, to] : ruler.ticks) {
    ticks.MoveTo(view.worldToScreen(from));
    ticks.LineTo(view.worldToScreen(to));
  }
  canvas.drawPath(std::move(ticks), 1.0f);
  canvas.stroke = kept;
}

} // namespace skivora::ui
