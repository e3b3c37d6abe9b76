/*
 * Paints what lies over the drawing, such as intersection marks, tool previews and snap rings, and
 * collects the banners that tell of special modes. The object enters itself with the canvas scene
 * when built and leaves it when destroyed, so the canvas controller must outlive it. paintOverlay
 * hands each step to its own painter and afterwards puts stroke and fill colour back, so the
 * painters may change both. Points come mostly in model coordinates and are turned into screen
 * ones just before drawing, while mark radii and label offsets are screen sizes. The painters read
 * the editor state and write nothing to it; the disc list and the recorded marks are their own.
 */
#include "tools/ui/CanvasOverlayController.h"

#include "canvas/CanvasInput.h"
#include "canvas/DrawingToolSizes.h"
#include "canvas/HitTest.h"
#include "canvas/LinePalette.h"
#include "canvas/Selection.h"
#include "canvas/Snapping.h"
#include "canvas/ui/CanvasController.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/StitchState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/MandalaSections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/ToolPreviewGeometry.h"
#include "tools/ui/ToolsController.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace skivora::ui {
namespace {

// Alpha comes first, then red, green and blue; FF in front is opaque.
constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kBlue = 0xFF0000FF;
constexpr TAlphaColor kYellow = 0xFFFFFF00;
constexpr TAlphaColor kOrange = 0xFFFFA500;
constexpr TAlphaColor kGreen = 0xFF008000;
constexpr float kLabelFontSize = 20.0f;

} // namespace

CanvasOverlayController::CanvasOverlayController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                                                 ToolsController& tools)
    : m_state(state), m_frame(frame), m_canvas(canvas), m_tools(tools)
{
  setObjectName("CanvasOverlayController");
  // Comes last: from here on the scene may call back, and every reference is set by then.
  m_canvas.canvasScene().addOverlays(this);
}

CanvasOverlayController::~CanvasOverlayController()
{
  // Leaves the scene before any member goes, so no paint reaches a half-destroyed object.
  m_canvas.canvasScene().removeOverlays(this);
}

// Only the centre goes through the view; the radius does not scale. With r = 4 the box is 8 wide
// at every zoom.
TRectF CanvasOverlayController::circleAt(TPointF model, float r) const
{
  const TPointF c = m_canvas.canvasScene().view().worldToScreen(model);
  return {c.x - r, c.y - r, c.x + r, c.y + r};
}

// The model point the previews run to: the sticky point if there is one, else the mouse position.
// Ctrl passes over the sticky point, and paintStickyPoint hides its dot on the same test, so dot
// and preview agree.
TPointF CanvasOverlayController::cursorPoint() const
{
  const CanvasInput& input = m_tools.canvasInput();
  if (!m_state.snap.FStickyExists || input.input().FLastShiftState.ctrl)
    return input.ScreenToWorld(m_state.input.FLastMousePos);
  return m_state.snap.FStickyPoint;
}

void CanvasOverlayController::paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target)
{
  // Some of the steps below dereference the list without a test of their own.
  if (!m_state.document.PathList) return;
  const CanvasStroke stroke = canvas.stroke;
  const TAlphaColor fill = canvas.fillColor;
  switch (step) {
  case CanvasOverlayStep::GroupFrames:
    PaintGroupBounds(canvas, target.view, *m_state.document.PathList, m_tools.editContext().EverySelectedShape(),
                     m_tools.groupBounds());
    break;
  case CanvasOverlayStep::IntersectionMarks:
    paintIntersectionMarks(canvas);
    break;
  case CanvasOverlayStep::CursorPoints:
    paintStickyPoint(canvas);
    break;
  case CanvasOverlayStep::PickedPoints:
    paintPickedPoints(canvas);
    break;
  case CanvasOverlayStep::ToolPreviews:
    paintToolPreviews(canvas);
    break;
  case CanvasOverlayStep::RangeSelection:
    paintRangeFrame(canvas);
    break;
  case CanvasOverlayStep::SymmetryBanner:
    paintSymmetryBanner(canvas);
    break;
  case CanvasOverlayStep::SnapRings:
    paintSnapRings(canvas);
    break;
  default:
    // Nothing was drawn, so there is no stroke or fill to put back.
    return;
  }
  canvas.stroke = stroke;
  canvas.fillColor = fill;
}

// Discs for the intersection records come first and can be switched off; the marks of the snap
// points follow in either case. A record passes the cheap test against the canvas edge before its
// shapes are looked up, and is left out when either shape is hidden.
void CanvasOverlayController::paintIntersectionMarks(CanvasPainter& canvas)
{
  const TShapeList& doc = *m_state.document.PathList;
  const LinePalette& palette = m_canvas.FPalletList();
  if (m_state.paint.FShow_intersections) {
    // Most shapes share a layer: the answer for the layer looked up last is kept. The palette's
    // hidden entries are listed once.
    int32_t layer = 0;
    bool layerKnown = false;
    bool layerVisible = false;
    std::vector<char> hiddenEntries(size_t(std::max(palette.size(), 0)));
    // Read once per paint, so the loop over the records needs no palette access. The max above
    // keeps a negative size from becoming a huge one.
    for (size_t k = 0; k < hiddenEntries.size(); ++k) hiddenEntries[k] = !palette[int(k)].FIsVisible;
    // Hidden means the layer or the palette entry is invisible. A missing shape hides nothing, so
    // its record is judged by the other shape, and an index outside the palette hides nothing
    // either.
    const auto hidden = [&](const TSK_Path* shape) {
      if (!shape) return false;
      // The flag is needed because layer starts at 0, which may be a real layer id: without it the
      // first shape on layer 0 would be taken as invisible.
      if (!layerKnown || shape->FLayerID != layer) {
        layer = shape->FLayerID;
        layerVisible = doc.GetlayerVisible(layer);
        layerKnown = true;
      }
      if (!layerVisible) return true;
      const int entry = shape->FPalletIndex;
      return entry >= 0 && size_t(entry) < hiddenEntries.size() && hiddenEntries[size_t(entry)];
    };
    // A mark off the canvas draws nothing: thousands of them then cost nothing in a close view.
    const TRectF shown{-4.0f, -4.0f, canvas.width() + 4.0f, canvas.height() + 4.0f};
    // A shape's records mostly come one after another: the answer for the shape before is kept
    // for each side of a record.
    struct Kept {
      const TSK_Path* shape = nullptr;
      bool hidden = false;
    };
    Kept first, second;
    const auto keptHidden = [&hidden](Kept& kept, const TSK_Path* shape) {
      // For the records A-B, A-C, A-D the first side looks A up once and the second side looks up
      // B, C and D once each. A null shape is asked for again every time, which costs only the
      // null test.
      if (!kept.shape || shape != kept.shape) kept = {shape, hidden(shape)};
      return kept.hidden;
    };
    const TIntersections& records = m_state.document.FIntersections;
    const int count = records.Count();
    const ViewTransform view = m_canvas.canvasScene().view();
    m_discs.clear();
    for (int i = 0; i < count; ++i) {
      // Records and shapes lie all over the heap: those looked at a few steps on are asked for
      // now, the shapes' layer and palette entry once their records are in.
      if (i + 8 < count) __builtin_prefetch(records[i + 8]);
      // Record 8 is asked for at i = 0, read for its shapes at i = 4 and painted at i = 8. Both
      // bounds tests keep the look-ahead inside the list.
      if (i + 4 < count) {
        const TIntersection& ahead = *records[i + 4];
        for (const TSK_Path* shape : {ahead.FPath1, ahead.FPath2})
          if (shape) {
            __builtin_prefetch(&shape->FLayerID);
            __builtin_prefetch(&shape->FPalletIndex);
          }
      }
      const TIntersection* rec = records[i];
      const TPointF centre = view.worldToScreen(rec->FPoint);
      const TRectF mark = KeptMarks::discRect(centre);
      // On a canvas 800 wide the right limit is 804: a mark starting at 804 is still drawn, one
      // starting beyond it is not.
      if (mark.Right < shown.Left || mark.Left > shown.Right || mark.Bottom < shown.Top || mark.Top > shown.Bottom)
        continue;
      // When the first shape is hidden the second is not looked up; its kept answer stays right,
      // as it belongs to the shape stored with it.
      if (keptHidden(first, rec->FPath1) || keptHidden(second, rec->FPath2)) continue;
      // Red where the record is a crossing, blue for the other records.
      m_discs.push_back({centre, rec->FIsCrossing ? kRed : kBlue});
    }
    // Kept from paint to paint: a change of a few marks records only the runs they fall in. The
    // discs are filled without an outline, so the stroke width and dash do not show; they are
    // the same on every paint, whatever was drawn before the marks, or every run would be new.
    const CanvasStroke before = canvas.stroke;
    canvas.stroke.thickness = 1.0f;
    canvas.stroke.dash = TStrokeDash::Solid;
    m_marks.paint(canvas, m_discs);
    canvas.stroke.thickness = before.thickness;
    canvas.stroke.dash = before.dash;
  }
  for (TPointF p : m_state.snap.FSnapPoints) {
    // Set for every point, since the ring of the point before left the stroke red and 2 wide.
    canvas.stroke.color = kBlue;
    canvas.fillColor = kBlue;
    canvas.fillEllipse(circleAt(p, 3), 1.0f);
    canvas.stroke = {kRed, 2.0f, TStrokeDash::Solid};
    canvas.drawEllipse(circleAt(p, 4), 1.0f);
  }
}

void CanvasOverlayController::paintStickyPoint(CanvasPainter& canvas)
{
  if (!m_state.snap.FStickyExists || m_tools.canvasInput().input().FLastShiftState.ctrl) return;
  const TPointF sticky = m_state.snap.FStickyPoint;
  canvas.stroke = {m_state.paint.FHandleColor, canvas.stroke.thickness, TStrokeDash::Solid};
  canvas.fillColor = m_state.paint.FHandleColor;
  canvas.fillEllipse(circleAt(sticky, 4), 0.8f);
  const MandalaState& mandala = m_state.mandala;
  if (!mandala.FIsMandalaMode) return;
  // The same point in every section: the first in the handle colour, the others in the
  // centre-line colour.
  const int n = std::max(1, mandala.FNumSections);
  const int s = MandalaSectionOf(n, mandala.FLastMandalaCenter, sticky, mandala.FRotation);
  // The loop places points counted from the first section, so a point in another one is first
  // brought back there. With 6 sections and the sticky point in section 2, q lies in section 0 and
  // the loop paints six dots.
  const TPointF q = s != 0 ? MandalaPointToFirstSection(n, s, sticky, mandala.FLastMandalaCenter) : sticky;
  for (int i = 0; i < n; ++i) {
    canvas.fillEllipse(circleAt(MandalaPointToSection(n, i, q, mandala.FLastMandalaCenter), 4), 0.8f);
    // Takes effect from the second dot on: the first keeps the handle colour set above.
    canvas.fillColor = m_state.paint.FColor_Centerline;
  }
}

void CanvasOverlayController::paintPickedPoints(CanvasPainter& canvas)
{
  canvas.stroke.color = kYellow;
  canvas.stroke.dash = TStrokeDash::Solid;
  for (TPointF p : m_state.input.Clicked_Points) canvas.drawEllipse(circleAt(p, 1), 1.0f);
}

// Finds the pressed drawing tool, moves the pointer point to where that tool would put it, then
// draws the unfinished shape with its measures. The arc modes return early; rectangle, circle,
// line and Bézier share the end. Nothing shows before a first point is picked, which is also why
// front() may be called.
void CanvasOverlayController::paintToolPreviews(CanvasPainter& canvas)
{
  const std::vector<TPointF>& picked = m_state.input.Clicked_Points;
  const CanvasInput& input = m_tools.canvasInput();
  const bool line = input.isPressed(ToolButton::sbLine);
  const bool bezier = input.isPressed(ToolButton::sbBezier);
  const bool circle = input.isPressed(ToolButton::sbCircle);
  const bool rect = input.isPressed(ToolButton::sbRect);
  const bool arc = input.isPressed(ToolButton::sbArc);
  if (picked.empty() || !(line || bezier || circle || rect || arc)) return;
  CanvasScene& scene = m_canvas.canvasScene();
  const ViewTransform view = scene.view();
  const TStrokeDefs& defs = scene.strokeDefs();
  const DrawingToolOptions options = m_tools.drawingToolOptions();
  const TLengthFormatSettings& units = m_state.settings.FOptions.LengthFormatSettings;
  const CurrentPen& pen = m_canvas.FPalletList().currentPen();
  const TPointF p0 = picked.front();
  // In model coordinates, and replaced step by step below: the drawing and the measured lengths
  // both use the last value.
  TPointF c = cursorPoint();
  // Runs before GetLineToolVector, which then starts from the point already constrained.
  if (line && (options.lineAngleMode == LineAngleMode::HorizontalOrVertical || input.input().FLastShiftState.shift))
    c = ConstrainDragPoint(p0, c, true);
  // A pen of 2 gives a dotted preview line of 3.
  canvas.stroke = {m_state.paint.FColor_Drawing, pen.thickness * 1.5f, TStrokeDash::Dot};
  const auto label = [&](const PreviewLabel& l, float opacity) {
    scene.DrawTextLabel(canvas, l.at, l.text, int(kLabelFontSize), l.centred, opacity, false);
  };

  const auto drawArc = [&](const PreviewArc& a) {
    // Serves only to build the path and is gone after the call; it never enters the document.
    TSK_Path shape(0, 0, 1, TStrokeDash::Solid, -1);
    shape.drawArcPath(a.centre, {a.radius, a.radius}, a.start, a.end, a.sweep);
    canvas.drawPath(ApplyViewTransform(shape.Data(), view, view.offset), 1.0f);
  };
  // Writes the straight distance at the middle of the chord and the radius 30 above it. It
  // switches stroke and fill to the ruler text colour, so the arcs have to be drawn before it is
  // called.
  const auto arcLabels = [&](TPointF S, TPointF E, float radius) {
    const float chord = PointDistance(S, E);
    // Written this way round, the test also turns away a chord that is not a number.
    if (!(chord > 0)) return;
    canvas.stroke.color = defs.RulerTextColor;
    canvas.fillColor = defs.RulerTextColor;
    const TPointF mid = (view.worldToScreen(S) + view.worldToScreen(E)) / 2.0f;
    label({mid, m_state.settings.translate("directdist") + FormatLength(units, chord, true, false), true}, 0.8f);
    label({mid - TPointF{0, 30}, "R = " + FormatLength(units, radius, true, false), true}, 0.8f);
  };

  if (line) {
    // The relative mode turns the line from a line ending or crossing at the first point.
    std::vector<TEdgeDraggingInfo> atStart;
    // The search for lines at the first point runs only for the relative mode; in the others the
    // list stays empty.
    if (LineToolUsesRelativeAngle(options)) atStart = GetEdgeDragInfos(m_tools.queryContext(), p0);
    const LineToolVector v = GetLineToolVector(p0, c, options, atStart);
    // The end the tool would give the line, so the drawn piece and its length match the line and
    // not the raw pointer.
    c = v.end;
    if (const std::optional<PreviewArc> indicator = RelativeAngleIndicator(p0, v.direction)) drawArc(*indicator);
  }
  // From here c is no longer the pointer but the point whose distance from p0 gives the two half
  // axes.
  if (circle) c = GetEllipseToolSize(p0, c, options);

  if (arc && options.arcMode != ArcToolMode::ThreePoints) {
    const RadiusArcPreview preview = PreviewRadiusArc(picked, c, options);
    if (!preview.ok) return;
    // The drawing colour while only the first point is picked, the centre-line colour from the
    // second on.
    canvas.stroke = {picked.size() < 2 ? m_state.paint.FColor_Drawing : m_state.paint.FColor_Centerline,
                     pen.thickness * 1.5f, TStrokeDash::Dot};
    for (const PreviewArc& a : preview.arcs) drawArc(a);
    if (!preview.arcs.empty()) arcLabels(preview.S, preview.E, preview.radius);
    return;
  }
  if (arc) {
    // Three points: a straight line until the second point is picked, then the arc through the
    // two and the pointer.
    if (picked.size() == 1) {
      canvas.drawLine(view.worldToScreen(p0), view.worldToScreen(c), 1.0f);
      return;
    }
    // picked[1] exists here: the list is not empty and the case of one point has returned above.
    const std::optional<ThreePointArc> through = ArcThroughThreePoints(p0, picked[1], c);
    // No arc, a radius that is zero or not a number, or equal ends: nothing is drawn for these
    // positions of the pointer.
    if (!through || !(through->arc.radius > 0) || through->arc.start == through->arc.end) return;
    drawArc(through->arc);
    arcLabels(through->arc.start, through->arc.end, through->arc.radius);
    return;
  }

  const TPointF A = view.worldToScreen(c);
  if (rect) {
    const TPointF corner = GetRectToolSize(p0, c, options);
    const TPointF a = view.worldToScreen(corner);
    const TPointF b = view.worldToScreen(p0);
    // Sorted, since the drag may go any way: from (100, 80) to (40, 120) the frame is 40, 80, 100,
    // 120.
    canvas.drawRect({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, 1.0f);
    canvas.stroke.color = defs.RulerTextColor;
    canvas.fillColor = defs.RulerTextColor;
    for (const PreviewLabel& l : RectangleLabels(p0, corner, a, b, units)) label(l, 1.0f);
  } else if (circle) {
    const TPointF b = view.worldToScreen(p0);
    const TPointF half = A - b;
    // The first point is the centre, not a corner. With b at (100, 100) and A at (130, 80), half
    // is (30, -20) and the box runs from (70, 80) to (130, 120).
    canvas.drawEllipse(
        {b.x - std::fabs(half.x), b.y - std::fabs(half.y), b.x + std::fabs(half.x), b.y + std::fabs(half.y)}, 1.0f);
    canvas.stroke.color = defs.RulerTextColor;
    canvas.fillColor = defs.RulerTextColor;
    for (const PreviewLabel& l :
         CircleLabels(p0, c, b, units, m_state.settings.translate("Width="), m_state.settings.translate("Height=")))
      label(l, 1.0f);
    // A dot of radius 3 marks the centre.
    canvas.fillEllipse({b.x - 3, b.y - 3, b.x + 3, b.y + 3}, 1.0f);
  } else {
    // Line and Bézier: from the pointer back through the picked points, each piece's length
    // beside its far corner.
    TPointF previous = A;
    // Kept beside the screen point and moved on with it: lines are drawn between screen points,
    // lengths measured between model points, so zoom does not change the figures.
    TPointF previousModel = c;
    // Two picked points and the pointer give two pieces: pointer to second point, then second to
    // first.
    for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
      const TPointF at = view.worldToScreen(*it);
      canvas.drawLine(previous, at, 1.0f);
      canvas.stroke.color = defs.RulerTextColor;
      canvas.stroke.thickness = pen.thickness * 1.5f;
      canvas.fillColor = defs.RulerTextColor;
      label({previous + TPointF{20, 0}, FormatLength(units, PointDistance(previousModel, *it), true, false), false},
            1.0f);
      previous = at;
      previousModel = *it;
    }
  }
}

void CanvasOverlayController::paintRangeFrame(CanvasPainter& canvas)
{
  if (!m_state.input.FIsRangeSelecting) return;
  const CanvasScene& scene = m_canvas.canvasScene();
  // Mouse positions are screen points already, so they are carried over to the painted target
  // instead of going through worldToScreen.
  const TPointF a = scene.screenPointOnTarget(m_state.input.FFirstMousePos);
  const TPointF b = scene.screenPointOnTarget(m_state.input.FLastMousePos);
  canvas.stroke = {m_state.paint.FColor_Drawing, 1.5f, TStrokeDash::Dot};
  canvas.drawRect({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, 0.9f);
}

void CanvasOverlayController::paintSymmetryBanner(CanvasPainter& canvas)
{
  if (!m_state.editing.FInLineSymmetryMode) return;
  // Put back at the end by hand, since paintOverlay restores only stroke and fill.
  const float fontSize = canvas.fontSize;
  canvas.fontSize = 16;
  canvas.stroke = {m_state.paint.FColor_Centerline, 1.0f, TStrokeDash::Solid};
  canvas.fillColor = m_state.paint.FColor_Centerline;
  const std::string text = m_state.settings.translate("symmetryMode");
  // Measured after the font size is set, as the extent depends on it.
  const TPointF size = canvas.textExtent(text);
  canvas.fillText({5, 5, 5 + size.x, size.y + 5}, text, 1.0f);
  canvas.fontSize = fontSize;
}

// Draws a large ring round the snap centre while a shape is dragged, then rings the snap targets
// near it. Without a snap centre nothing is drawn.
void CanvasOverlayController::paintSnapRings(CanvasPainter& canvas)
{
  const CanvasInput& input = m_tools.canvasInput();
  const InputState& in = m_state.input;
  const std::optional<TPointF> centre = input.SnapRingCentre();
  if (!centre) return;
  const TPointF q = *centre;
  const ViewTransform view = m_canvas.canvasScene().view();
  const TPointF Q = view.worldToScreen(q);
  canvas.stroke = {kBlue, 3.0f, TStrokeDash::Solid};
  canvas.fillColor = kBlue;
  // Comes before the test for Ctrl and the tangent mode, so this ring shows in those cases too.
  if (in.FIsShapeDragging) canvas.drawEllipse({Q.x - 10, Q.y - 10, Q.x + 10, Q.y + 10}, 1.0f);

  const bool tangent = input.features().tangent && input.features().tangent->IsTangentCircleMode();
  if (tangent || input.input().FLastShiftState.ctrl) return;
  bool single = false;
  const std::vector<TPointF> targets = GetNearestShapePoints(m_tools.queryContext(), m_tools.snapSettings(), q, single);
  // Near the pointer as the screen shows it: a page rings the targets the screen rings.
  const ViewTransform screen = input.view();
  const TPointF pointer = screen.worldToScreen(q);
  // One target in reach is enough to ring them all: of three targets with one near the pointer,
  // all three get a ring.
  const bool near = std::any_of(targets.begin(), targets.end(), [&](TPointF t) {
    return PointDistance(screen.worldToScreen(t), pointer) < kSnapRingReachPx;
  });
  if (!near) return;
  const TAlphaColor current = m_state.paint.FIsBlackBackgroundMode ? kYellow : kOrange;
  for (TPointF t : targets) {
    // The rings only show the targets: the pointer handling has made a lone target under the
    // pointer the sticky point already.
    const TAlphaColor color = IsSamePoint(t, q, 0.0f) ? current : kGreen;
    canvas.stroke = {color, 2.0f, TStrokeDash::Solid};
    canvas.fillColor = color;
    canvas.drawEllipse(circleAt(t, 7), 1.0f);
  }
}

// Appends one banner for each condition that holds. The conditions are tested independently, so
// several banners can stand at once, each naming its own row.
void CanvasOverlayController::collectBanners(std::vector<Banner>& banners)
{
  const SettingsState& settings = m_state.settings;
  const auto add = [&](BannerRow row, const std::string& text, TAlphaColor background) {
    banners.push_back({row, text, background});
  };
  const CanvasInput& input = m_tools.canvasInput();
  const TShapeList* doc = m_state.document.PathList.get();
  if (m_state.stitch.FSelectNextStitchingHoleMode)
    add(BannerRow::SelectNextStitchingHole, settings.translate("selectNextStitchingHoleMode"), kRed);
  const TDrawPallet* entry = m_canvas.FPalletList().GetSelectedPallet();
  // A hidden palette entry is reported for the other tools, not while the select tool is pressed.
  if (entry && !entry->FIsVisible && !input.isPressed(ToolButton::sbSelect))
    add(BannerRow::PaletteHidden, settings.translate("palletIsNotVisible"), kRed);
  if (m_state.paint.FHideStrokeLines)
    add(BannerRow::StrokesHidden, settings.translate("hideStrokeLinesWarning"), 0xFFA349A4);
  if (m_state.paint.FShowDblClickLilneTypeChangeWarning)
    add(BannerRow::DoubleClickLineType, settings.translate("DblClickLineTypeChangeDisabled"), kRed);
  if (m_state.paint.FSplitNotSelectedWarning)
    add(BannerRow::SplitSelectFirst, settings.translate("splitSelectFirst"), kRed);
  // Shown as it stands: the message is not looked up as a translation key here.
  if (!settings.FBusyMessage.empty()) add(BannerRow::Busy, settings.FBusyMessage, kRed);
  const int32_t active = m_state.layers.FActiveLayer;
  // While a document is replaced its layers are not there yet: no layer is hidden then.
  if (doc && doc->hasLayer(active) && !doc->GetlayerVisible(active))
    add(BannerRow::LayerHidden, settings.translate("LayerIsNotVisible"), kRed);
  if (m_state.layers.FIgnoreLayer)
    add(BannerRow::LayerIgnored,
        settings.translate("LayerIgnored") + "(" + settings.translate("Cancel_LayerIgnored_win") + ")", kRed);
  if (m_state.editing.FTangentCircleMode) {
    // The guide needs the circle tool as well as the mode; the message below it shows with any
    // tool while the mode is on.
    if (input.isPressed(ToolButton::sbCircle))
      add(BannerRow::TangentGuide, settings.translate("TangentOperationGuide"), kRed);
    if (!m_state.editing.FGeomMessage.empty()) add(BannerRow::TangentMessage, m_state.editing.FGeomMessage, kRed);
  }
  if (m_state.layers.FIsLayerMoveMode) add(BannerRow::LayerMoveMode, settings.translate("LayerMoveModeOn"), kOrange);
  if (doc && doc->GetIsIndependentLayer(active))
    add(BannerRow::IndependentLayer, "** " + settings.translate("IndependentLayer") + " **", kGreen);
}

} // namespace skivora::ui
