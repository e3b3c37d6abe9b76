/*
 * Paints the document onto a canvas, for the screen or for a printed page, and paints the rulers
 * beside it. paint() sets the current target, runs a base pass (background, grid, print areas,
 * shapes, shape marks) that the window may keep as one picture, and then draws the overlay steps
 * over it in a fixed order. Between paints the helpers work with the live screen view. Shapes pass
 * through paintShape(), which culls and filters them, to DrawShape(), which picks the drawing
 * method by kind; geometry comes from the model in millimetres and is turned into pixels through
 * view(). When the canvas is a recording, each shape's calls form one item, so that a single shape
 * can be recorded again.
 */
#include "canvas/CanvasScene.h"

#include "canvas/CanvasRecording.h"
#include "canvas/PrintMarks.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/StitchState.h"
#include "document/ViewState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/ShapePrefetch.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace skivora {
namespace {

// Grid lines and ruler ticks stop after this many, whatever the zoom: a safety net for
// absurd views (a scale far below the smallest zoom set by a fit of a huge drawing).
constexpr int kMaxLinesPerAxis = 20000;
// A shape is drawn when its box comes this close to the canvas (pixels): its stroke, handles and
// direction arrow reach this far past the box, so a shape just off the canvas still draws what
// it shows on the canvas, and a picture of the canvas moved by a few pixels stays exact.
constexpr float kCullMarginPx = 32.0f;

// The model rectangle of a canvas rectangle, grown by the cull margin.
TRectF culledModelRect(const ViewTransform& view, const TRectF& canvasRect)
{
  // The x scale serves both axes here, so the view must scale them alike. With a scale of 4, an
  // offset of 100 and a canvas 800 wide, the columns run from -25 to 175 mm; the margin adds 32 /
  // 4 = 8 on each side, giving -33 to 183.
  const float s = view.scale.x;
  const float grow = kCullMarginPx / s;
  const TRectF r = TRectF(TPointF{(canvasRect.Left - view.offset.x) / s, (canvasRect.Top - view.offset.y) / s},
                          TPointF{(canvasRect.Right - view.offset.x) / s, (canvasRect.Bottom - view.offset.y) / s})
                       .normalized();
  return {r.Left - grow, r.Top - grow, r.Right + grow, r.Bottom + grow};
}

// Edges that only touch count as meeting, so a box without width or height, such as that of a
// vertical line, is still found.
bool boxesMeet(const TRectF& a, const TRectF& b)
{
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

TRectF squareAround(const TPointF& p, float half)
{
  return {p.x - half, p.y - half, p.x + half, p.y + half};
}

// The last point of a path that is not a close command.
int lastDrawnPoint(const TPathData& path)
{
  // Ends at -1 for an empty path or one of close commands alone, which callers must expect.
  int i = path.Count() - 1;
  while (i >= 0 && path.Points(i).Kind == TPathPointKind::Close) --i;
  return i;
}

void drawRectEdges(CanvasPainter& canvas, const TRectF& r, float opacity)
{
  canvas.drawRect(r.normalized(), opacity);
}

} // namespace

// Scales first and shifts after, as matrices apply from left to right here. The offset is a
// parameter of its own, apart from view.offset, so that a caller can add a drag's pixel shift
// without touching the model.
TPathData ApplyViewTransform(const TPathData& modelPath, const ViewTransform& view, const TPointF& offset)
{
  TPathData out = modelPath;
  // At a scale of 1 a plain shift gives the same result. Only scale.x is asked, which counts on
  // both axes sharing one scale.
  if (view.scale.x != 1.0f)
    out.ApplyMatrix(TMatrix::scaling(view.scale.x, view.scale.y) * TMatrix::translation(offset.x, offset.y));
  else
    out.Translate(offset.x, offset.y);
  return out;
}

CanvasScene::CanvasScene(EditorState& state, const LinePalette& palette, PaintErrorLog& errorLog)
    : m_state(state), m_palette(palette), m_errorLog(errorLog),
      m_strokeDefs(ApplyStrokeDefs(state.paint.FIsBlackBackgroundMode))
{
}

// Inside paint() this is the target's view, which on a page differs from the screen's. Outside it,
// as for the rulers or paintShapeAgain(), it is the live view of the state.
ViewTransform CanvasScene::view() const
{
  return m_painting ? m_painting->view : ViewTransform{m_state.view.FScale, m_state.view.FOffset};
}

// A position known in screen pixels, such as the pointer's, is taken back to the model through the
// screen's view and out again through the page's. With a screen scale of 2, a page scale of 10 and
// no offsets, 100 px becomes 50 mm and then 500 px.
TPointF CanvasScene::screenPointOnTarget(TPointF screenPx) const
{
  if (!m_painting || !m_painting->isPage()) return screenPx;
  const ViewTransform screen{m_state.view.FScale, m_state.view.FOffset};
  return m_painting->view.worldToScreen(screen.screenToWorld(screenPx));
}

PaintTarget CanvasScene::screenTarget() const
{
  return PaintTarget::screen({m_state.view.FScale, m_state.view.FOffset});
}

const TLengthFormatSettings& CanvasScene::lengthFormat() const
{
  return m_state.settings.FOptions.LengthFormatSettings;
}

bool CanvasScene::isBlackBackground() const
{
  return m_state.paint.FIsBlackBackgroundMode;
}

TAlphaColor CanvasScene::backgroundColor() const
{
  return m_state.paint.FIsBlackBackgroundMode ? 0xFF000000 : m_state.settings.FOptions.WhiteBGColor;
}

void CanvasScene::overlay(CanvasOverlayStep step, CanvasPainter& canvas)
{
  const PaintTarget t = target();
  for (CanvasOverlays* o : m_overlays) o->paintOverlay(step, canvas, t);
  // The stack shows whatever the modes say on every target; a page puts it at its own corner.
  if (step == CanvasOverlayStep::Banners) {
    // All overlays are asked before anything is painted, so that their banners form one stack. The
    // boxes it takes up are kept for PaintScaleBar(), which runs later in the same paint and keeps
    // clear of them.
    std::vector<Banner> banners;
    for (CanvasOverlays* o : m_overlays) o->collectBanners(banners);
    m_bannerBoxes = PaintBanners(canvas, banners, t.bannerCorner, t.bannerScale);
  }
}

// The step is stored in the shared paint state, where the grid, the rulers and the scale bar pick
// it up. It follows the screen's scale, even while a page is painted.
float CanvasScene::updateGridTick()
{
  m_state.paint.FGridTick = gridStepFor(lengthFormat().UnitMode, m_state.view.FScale.x);
  return m_state.paint.FGridTick;
}

size_t CanvasScene::shapeCount() const
{
  return m_state.document.PathList ? size_t(m_state.document.PathList->count()) : 0;
}

// Uses the same grown rectangle as paintShapes() does for the screen, so that the shapes counted
// as visible match those a paint will visit. It reads the screen's view even if called during a
// page's paint.
PaintWork CanvasScene::paintWork(float canvasWidth, float canvasHeight) const
{
  PaintWork work;
  if (!m_state.document.PathList) return work;
  const ViewTransform v = screenTarget().view;
  const TRectF visible = culledModelRect(v, TRectF{0.0f, 0.0f, canvasWidth, canvasHeight});
  for (TSK_Path* shape : *m_state.document.PathList)
    addPaintWork(work, *shape, shape->getBoundary(false), visible, v.scale.x);
  return work;
}

void CanvasScene::paint(CanvasPainter& canvas)
{
  paint(canvas, screenTarget());
}

void CanvasScene::paint(CanvasPainter& canvas, const PaintTarget& target)
{
  // Between paints the scene paints for the screen again, however this one ends.
  struct Painting {
    // Holds a reference to m_painting itself, so the destructor clears the member on every way
    // out, exceptions included. Without it the member would point at a target that may be gone
    // once paint() returns.
    const PaintTarget*& current;
    ~Painting() { current = nullptr; }
  };
  m_painting = &target;
  const Painting painting{m_painting};
  // Cleared up front, so that a paint that fails before the banner step does not leave the boxes
  // of the previous one behind.
  m_bannerBoxes.clear();
  // An exception outside a single shape's drawing ends the paint where it is: what was drawn stays
  // on the canvas, the later steps are skipped, and the error goes to the log instead of the
  // caller.
  try {
    const bool printing = target.printing;
    // Everything up to the shapes: the window keeps it as one picture while it does not change.
    const BasePass base = [this, printing](CanvasPainter& layer) {
      // A page starts white whatever background the screen shows, and it gets no grid further
      // down.
      if (printing)
        layer.clear(0xFFFFFFFF);
      else
        layer.clear(backgroundColor());
      // Must come before the grid, which reads the stored step, and is repeated on each run of the
      // pass since the scale may have changed.
      updateGridTick();
      if (m_switches.chkOpacity) overlay(CanvasOverlayStep::Backdrops, layer);
      if (m_state.paint.FShowGrid && !printing) {
        if (m_gridLayer)
          m_gridLayer(layer);
        else
          DrawGridLines(layer, 0.0f, 0.0f, layer.width(), layer.height());
      }
      layer.stroke = {0xFF00FF00, layer.stroke.thickness, TStrokeDash::Solid};
      if (m_state.paint.FShowPrintAreas && m_state.paint.FIsPrintAreaAvailable) DrawPrintAreas(layer);
      paintShapes(layer);
      // The marks that follow the document and the view, not the pointer, stay in the kept
      // picture: thousands of intersection marks then cost nothing while the pointer moves.
      auto* items = dynamic_cast<CanvasRecording*>(&layer);
      // Beginning this item also ends the item of the last shape, so the marks' calls do not count
      // as that shape's. If the marks throw, endItems() is not reached, and a recording whose
      // items are not closed gives none of them out.
      if (items) items->beginItem(shapeMarksItem());
      paintShapeMarks(layer);
      if (items) items->endItems();
    };
    // The hook receives the pass as a callable and may show a kept picture in its place, so the
    // steps below must not count on the pass having just run on this canvas.
    if (m_baseLayer)
      m_baseLayer(canvas, base);
    else
      base(canvas);
    // The order of the list is the order of painting: a later step covers an earlier one.
    for (CanvasOverlayStep step :
         {CanvasOverlayStep::LintRings, CanvasOverlayStep::PrickingIronPreview, CanvasOverlayStep::CursorPoints,
          CanvasOverlayStep::PickedPoints, CanvasOverlayStep::CenterLinePreviews, CanvasOverlayStep::DimensionTool,
          CanvasOverlayStep::ToolPreviews, CanvasOverlayStep::RangeSelection})
      overlay(step, canvas);
    // Steps from here on begin with the drawing colour as the pen's, whatever the previous
    // overlays left there.
    canvas.stroke.color = m_state.paint.FColor_Drawing;
    for (CanvasOverlayStep step :
         {CanvasOverlayStep::OffsetTool, CanvasOverlayStep::SymmetryBanner, CanvasOverlayStep::StitchSimulation,
          CanvasOverlayStep::MeasureRuler, CanvasOverlayStep::BackdropHandles, CanvasOverlayStep::Banners,
          CanvasOverlayStep::SnapRings, CanvasOverlayStep::TangentScene, CanvasOverlayStep::NotchPreview}) {
      // The symmetry banner asks the user at the screen for a click, and the backdrop handles
      // are grabbed there: a page leaves both out.
      if (printing && (step == CanvasOverlayStep::SymmetryBanner || step == CanvasOverlayStep::BackdropHandles))
        continue;
      overlay(step, canvas);
    }
    // The scale bar has to follow the banner step, whose boxes it avoids. The thread list comes
    // last and so lies over everything else.
    if (!printing) {
      PaintScaleBar(canvas);
      overlay(CanvasOverlayStep::ThreadList, canvas);
    }
  } catch (const std::exception& e) {
    m_errorLog.log(e, nullptr);
  } catch (...) {
    m_errorLog.log("unknown", "unknown error while painting", nullptr);
  }
  // Copied after every paint, not only after a failed one, so the state keeps step with the log.
  m_state.paint.FLastPaintError = m_errorLog.lastLine();
}

// Paints the shapes in the order paintOrder() gives. With a shape limit it paints only those
// reaching the limit's areas, for a caller that keeps the remaining pixels from an earlier paint.
// Along the way it checks whether those kept pixels still match: m_limitHeld is only ever cleared
// here, so the caller must set it before and read it after.
void CanvasScene::paintShapes(CanvasPainter& canvas)
{
  if (!m_state.document.PathList) return;
  const ViewTransform v = view();
  const TRectF canvasRect{0.0f, 0.0f, canvas.width(), canvas.height()};
  const TRectF culled = culledModelRect(v, canvasRect);
  const PaintTarget t = target();
  const TShapeList& document = *m_state.document.PathList;
  // A recording marks each shape's calls, so that a moved shape can be recorded again alone.
  auto* items = dynamic_cast<CanvasRecording*>(&canvas);
  // The limit is for the screen alone; printing paints all shapes that pass the filters.
  const bool limited = m_shapeLimit && !t.printing;
  if (limited &&
      (m_state.input.FIsShapeDragging || m_state.input.FIsEdgeDragging || !m_state.stitch.FProjectionMarks.empty()))
    m_limitHeld = false; // marks drawn away from their shapes (labels at the pointer, projections)
  std::vector<TRectF> areas;
  TRectF keptCulled;
  TRectF onCanvas;
  TRectF keptOnCanvas;
  if (limited) {
    // The areas get the cull margin too, since a shape's stroke, handles or arrow may reach into
    // an area that its box stays out of.
    for (const TRectF& area : m_shapeLimit->areas) areas.push_back(culledModelRect(v, area));
    // What the earlier paint culled, worked out with the view it was painted in. The two
    // rectangles below carry no margin: they are what each view really shows.
    keptCulled = culledModelRect(m_shapeLimit->kept, canvasRect);
    onCanvas = v.visibleModelRect(canvas.width(), canvas.height()).normalized();
    keptOnCanvas = m_shapeLimit->kept.visibleModelRect(canvas.width(), canvas.height()).normalized();
  }
  const std::vector<TSK_Path*> order = paintOrder(document);
  for (size_t k = 0; k < order.size(); ++k) {
    // Both guards add to k instead of subtracting from the size: the size is unsigned, and with
    // few shapes a subtraction would wrap to a huge number.
    if (k + kShapesAhead < order.size()) prefetchShape(order[k + kShapesAhead]);
    if (k + kHeldAhead < order.size()) prefetchOutline(*order[k + kHeldAhead]);
    TSK_Path* shape = order[k];
    // Begun before any culling or filtering, so that a shape that draws nothing still owns an
    // empty item. When it comes into sight later, its calls have a place in the order to go to.
    if (items) items->beginItem(shape);
    if (!limited) {
      paintShape(canvas, *shape, t, culled, document);
      continue;
    }
    // Culled now and then are compared. A box 40 px off the right edge in the kept view and 20 px
    // off now crosses the 32 px margin but meets neither canvas, so the kept pixels remain good.
    // Had it met one of them, the limit would not hold.
    const bool shown = shapeOnCanvas(*shape, culled);
    if (shown != shapeOnCanvas(*shape, keptCulled)) {
      // Culled one way in the kept picture and the other way now: only a shape far enough off
      // both canvases leaves the kept pixels as this view draws them.
      const TRectF box = shape->getBoundary(false);
      if (boxesMeet(box, onCanvas) || boxesMeet(box, keptOnCanvas)) m_limitHeld = false;
    }
    if (!shown) continue;
    // By its box: a stitching hole larger than an area may cover it with no corner inside.
    const TRectF box = shape->getBoundary(false);
    // Touching one area is enough, and the shape is then painted whole. With no areas nothing is
    // painted, though the checks above still run for each shape.
    const bool reaches =
        std::any_of(areas.begin(), areas.end(), [&box](const TRectF& area) { return boxesMeet(box, area); });
    if (reaches) paintShape(canvas, *shape, t, culled, document);
  }
}

// The address of a static serves as the owner: it stays the same for the whole run and can never
// equal a shape's address. Owners are only compared, so what it points at does not matter.
const void* CanvasScene::shapeMarksItem()
{
  static const char owner = 0;
  return &owner;
}

void CanvasScene::paintShapeMarks(CanvasPainter& canvas)
{
  for (CanvasOverlayStep step :
       {CanvasOverlayStep::GroupFrames, CanvasOverlayStep::MandalaGuides, CanvasOverlayStep::IntersectionMarks})
    overlay(step, canvas);
}

// The one culling test shared by paintShapes(), paintShape() and ellipseShownWithHandles(). They
// have to agree on which shapes count as shown, so a change belongs here and not in one of the
// callers.
bool CanvasScene::shapeOnCanvas(TSK_Path& shape, const TRectF& culled) const
{
  return shape.inRange(culled.topLeft(), culled.bottomRight(), true);
}

// Paints one shape, or nothing when it is left out of the print, culled, or filtered by
// isShapeDrawn(). An exception from its drawing is logged together with the shape and goes no
// further, so the shapes after it are still painted.
void CanvasScene::paintShape(CanvasPainter& canvas, TSK_Path& shape, const PaintTarget& t, const TRectF& culled,
                             const TShapeList& document)
{
  if (t.isPage() && t.print.chkPrintSelectedShapesOnly && !shape.FSelected) return;
  // Printing skips the culling, so `culled` matters only on the screen.
  if (!t.printing && !shapeOnCanvas(shape, culled)) return;
  const TDrawPallet* entry = paletteEntryForPaint(shape, m_palette);
  if (!isShapeDrawn(shape, entry, m_state, document, m_switches)) return;
  // A shape sets the font size of each label it draws, and leaves the size it found: a label that
  // comes or goes (a length shown while dragging) then changes what the shape's own calls are,
  // not the state every shape after it starts from.
  struct KeptFontSize {
    CanvasPainter& canvas;
    // Taken before any drawing and put back by the destructor, also after a drawing that threw.
    const float size;
    ~KeptFontSize() { canvas.fontSize = size; }
  } keptFontSize{canvas, canvas.fontSize};
  canvas.stroke.dash = TStrokeDash::Solid;
  try {
    DrawShape(canvas, shape, false);
  } catch (const std::exception& e) {
    m_errorLog.log(e, &shape);
  } catch (...) {
    m_errorLog.log("unknown", "unknown error while drawing a shape", &shape);
  }
}

// Records one shape anew, for its calls to replace the old ones. The canvas must report the size
// of the whole canvas, since the culling is worked out from it. True means that the shape belongs
// to the document, not that anything was drawn: a culled or hidden shape gives true with no calls.
bool CanvasScene::paintShapeAgain(CanvasPainter& canvas, TSK_Path& shape)
{
  if (!m_state.document.PathList || m_state.document.PathList->indexOf(&shape) < 0) return false;
  paintShape(canvas, shape, target(), culledModelRect(view(), TRectF{0.0f, 0.0f, canvas.width(), canvas.height()}),
             *m_state.document.PathList);
  return true;
}

// Finds the selected ellipse painted last, the one lying over the others, by walking the selection
// backwards in document order. Null on a page, without a document, or when no such ellipse shows
// its handles.
TSK_Path* CanvasScene::ellipseShownWithHandles(float canvasWidth, float canvasHeight)
{
  if (!m_state.document.PathList || target().isPage()) return nullptr;
  const TShapeList& document = *m_state.document.PathList;
  const TRectF culled = culledModelRect(view(), TRectF{0.0f, 0.0f, canvasWidth, canvasHeight});
  // Ellipses are painted in document order (only stitching holes come after the rest), and
  // paintShape() and DrawShape() skip the same shapes as this.
  const std::vector<TSK_Path*> selected = m_state.selection.selected.inOrder(document);
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    TSK_Path& shape = **it;
    if (!isKind(shape, TShapeKind::Ellipse) || !handlesShown(shape)) continue;
    if (!m_state.paint.FShowDimensionShapes && shape.FIsDimensionLine) continue;
    if (!shapeOnCanvas(shape, culled) ||
        !isShapeDrawn(shape, paletteEntryForPaint(shape, m_palette), m_state, document, m_switches))
      continue;
    return &shape;
  }
  return nullptr;
}

// Sets the pen for the shape and hands it to the method of its kind. With keepStroke the caller's
// pen and fill stay, except for the kinds in the last branch, which always take the shape's own
// colour, thickness and dash.
void CanvasScene::DrawShape(CanvasPainter& canvas, TSK_Path& shape, bool keepStroke)
{
  if (!m_state.paint.FShowDimensionShapes && shape.FIsDimensionLine) return;
  const ViewTransform v = view();
  if (!keepStroke) {
    const PaintTarget t = target();
    const ShapeStroke s = SetShapeStroke(shape, m_palette, m_state, t, m_strokeDefs, logScale(t.view.scale.x));
    canvas.stroke = s.stroke;
    // Without a fill of its own, the shape is drawn with the fill colour the canvas already has.
    if (s.fill) canvas.fillColor = *s.fill;
  }
  const TShapeKind kind = shape.Kind();
  const bool direction = m_state.paint.FShowPathDirec && (kind == TShapeKind::Line || kind == TShapeKind::Bezier ||
                                                          kind == TShapeKind::Ellipse || kind == TShapeKind::Arc);
  if (kind == TShapeKind::Dot || kind == TShapeKind::StitchHole) {
    DrawDotShape(canvas, shape);
  } else if (kind == TShapeKind::Bezier) {
    DrawBezierShape(canvas, shape, false);
  } else if (kind == TShapeKind::Line) {
    DrawLineShape(canvas, shape);
  } else if (kind == TShapeKind::Ellipse) {
    DrawEllipseShape(canvas, shape);
  } else if (kind == TShapeKind::Arc) {
    DrawArcShape(canvas, shape);
  } else if (kind == TShapeKind::Text) {
    DrawTextShape(canvas, shape, ApplyViewTransform(shape.Data(), v, v.offset));
  } else if (kind == TShapeKind::Other) {
    DrawTemplateShape(canvas, shape, ApplyViewTransform(shape.Data(), v, v.offset));
  } else {
    canvas.stroke = {shape.FColor, shape.FThickness * target().lineFactor(), shape.FDash};
    canvas.drawPath(ApplyViewTransform(shape.Data(), v, v.offset), 1.0f);
  }
  // Drawn after the shape, so that the arrow lies over its outline and handles.
  if (direction) DrawPathDirection(canvas, ApplyViewTransform(shape.Data(), v, v.offset));
}

// Remembers the logarithm of the last scale, as a whole paint asks for the same one shape after
// shape. Being const does not make it free of writes: two threads must not call it on one scene at
// once.
float CanvasScene::logScale(float scale) const
{
  if (scale != m_loggedScale) {
    m_logOfScale = zoomLog10(scale);
    m_loggedScale = scale;
  }
  return m_logOfScale;
}

// Where the shape's ends are to be drawn. While a tool drags the shape, the hook answers with the
// dragged positions; otherwise, or when it has none for this shape, they come from the model.
// Drawing through this lets a drag show without changing the shape.
DragGeometry CanvasScene::dragGeometryOf(const TSK_Path& shape) const
{
  if (m_dragGeometry)
    if (auto dragged = m_dragGeometry(shape)) return *dragged;
  const ViewTransform v = view();
  DragGeometry g;
  g.startMm = shape.FStartPt;
  g.endMm = shape.FEndPt;
  g.startPx = v.worldToScreen(shape.FStartPt);
  g.endPx = v.worldToScreen(shape.FEndPt);
  g.sweep = shape.FSweepAngle;
  return g;
}

// Handles are for the screen only, and a shape with a positive group id shows none even when
// selected.
bool CanvasScene::handlesShown(const TSK_Path& shape) const
{
  return !target().isPage() && shape.FSelected && shape.FGroupID <= 0;
}

float CanvasScene::layerOpacity(const TSK_Path& shape) const
{
  return GetLayerOpacity(shape, m_state, target(), m_switches);
}

void CanvasScene::setHandleStroke(CanvasPainter& canvas)
{
  canvas.stroke = {m_state.paint.FHandleColor, 1.0f, TStrokeDash::Solid};
}

void CanvasScene::drawSquareHandle(CanvasPainter& canvas, const TPointF& at, float opacity)
{
  canvas.drawRect(squareAround(at, 3.0f), opacity);
}

void CanvasScene::drawCircleHandle(CanvasPainter& canvas, const TPointF& at)
{
  canvas.drawEllipse(squareAround(at, 3.0f), 1.0f);
}

// Draws the outline, the centre disc, the handle and the projection mark, in that order. All but
// the mark and the printed dot follow a drag.
void CanvasScene::DrawDotShape(CanvasPainter& canvas, TSK_Path& shape)
{
  const ViewTransform v = view();
  const float scale = v.scale.x;
  const TPointF s = v.worldToScreen(shape.FStartPt);
  const TPointF P = dragGeometryOf(shape).startPx;
  // The drag's shift in pixels, zero when the shape is not being dragged. Added to the view's
  // offset below, it moves the outline as a whole.
  const TPointF d = P - s;
  const bool isHole = isKind(shape, TShapeKind::StitchHole);
  const bool patternShown = m_state.settings.FOptions.ShowStitchPattern || shape.FAlwaysShowStitchSimulator;

  const PaintTarget t = target();
  if (t.printing && t.print.chkPrintStitchingHoleAsDot) {
    const TPointF c = shape.FCenter;
    // A circle of half a millimetre across at the shape's centre, in place of its outline. It is
    // sized in the model, so it keeps that size on paper at any page scale.
    canvas.drawEllipse(v.shapeScreenRect(c - TPointF{0.25f, 0.25f}, c + TPointF{0.25f, 0.25f}).normalized(), 1.0f);
  } else {
    TPathData copy = ApplyViewTransform(shape.Data(), v, v.offset + d);
    const bool simulated = isHole && patternShown && !shape.FSelected && !m_state.stitch.FSelectNextStitchingHoleMode;
    if (simulated) {
      canvas.fillColor = 0xFF000000;
      // The rim grows with the hole's size on the canvas but stays between 0.3 and 1 px. A hole 2
      // mm wide gets 0.6 px at a scale of 2, and at a scale of 10 the 3 px worked out are cut to
      // 1.
      const float rim = std::clamp(shape.FWidth * scale * 0.15f, 0.3f, 1.0f);
      canvas.stroke = {0xFFFFFFFF, rim, TStrokeDash::Solid};
      canvas.fillAndDrawPath(std::move(copy), 0.45f, 0.12f);
    } else {
      canvas.drawPath(std::move(copy), layerOpacity(shape));
    }
  }

  // The centre disc; a tiny radius keeps it visible at any scale.
  const float zoomLog = logScale(scale);
  if (isHole && patternShown && !m_state.stitch.FSelectNextStitchingHoleMode) {
    // This disc hardly grows with the zoom: a zoomLog of 0 gives 1.9 px and 1 gives 2 px. The
    // other branch goes from 2 to 3 px over the same range. Far zoomed out both stop at 0.5 px,
    // before the radius could reach zero or turn negative.
    const float r = std::max((zoomLog - 1.0f) / 10.0f + 2.0f, 0.5f);
    canvas.fillEllipse(squareAround(P, r), 0.1f);
  } else {
    const float r = std::max(zoomLog + 2.0f, 0.5f);
    canvas.fillEllipse(squareAround(P, r), 0.6f);
  }

  if (handlesShown(shape)) {
    canvas.stroke = {m_state.paint.FIsBlackBackgroundMode ? 0xFFFFFFFFu : 0xFF000000u, 1.0f, TStrokeDash::Solid};
    drawSquareHandle(canvas, P, 0.7f);
  }
  if (const auto mark = m_state.stitch.FProjectionMarks.find(&shape); mark != m_state.stitch.FProjectionMarks.end()) {
    // The stored direction turned by a right angle, so the mark crosses it: 5 mm to either side of
    // the centre, 10 mm in all.
    const TPointF n = RotateDirection(mark->second, 90.0f);
    canvas.stroke = {0xFF0000FF, 1.0f, TStrokeDash::Solid};
    canvas.drawLine(v.worldToScreen(shape.FCenter + n * 5.0f), v.worldToScreen(shape.FCenter - n * 5.0f), 0.7f);
  }
}

void CanvasScene::DrawLineShape(CanvasPainter& canvas, TSK_Path& shape)
{
  const DragGeometry g = dragGeometryOf(shape);
  canvas.drawLine(g.startPx, g.endPx, layerOpacity(shape));
  if (handlesShown(shape)) {
    setHandleStroke(canvas);
    drawSquareHandle(canvas, g.startPx, 1.0f);
    drawSquareHandle(canvas, g.endPx, 1.0f);
  }
  // Points from start to end, so each arrowhead opens back along the line: the start's wings use
  // it as it is, the end's use its reverse.
  const TPointF d = UnitVector(shape.FStartPt, shape.FEndPt);
  if (shape.FShowArrowSt) DrawWorldLine(canvas, shape.FStartPt, shape.FArrowLen, 30.0f, d);
  if (shape.FShowArrowEd) DrawWorldLine(canvas, shape.FEndPt, shape.FArrowLen, 30.0f, -d);
}

// Draws the curve from the dragged ends and control points, then the handles and the offset ticks.
// forceHandles shows the handles even when the shape is not selected or the target is a page.
void CanvasScene::DrawBezierShape(CanvasPainter& canvas, TSK_Path& shape, bool forceHandles)
{
  const ViewTransform v = view();
  const DragGeometry g = dragGeometryOf(shape);
  const TPointF A = g.startPx;
  const TPointF B = g.endPx;
  TPointF C1 = v.worldToScreen(shape.FBezierCp1);
  TPointF C2 = v.worldToScreen(shape.FBezierCp2);
  // Each control point moves by as many pixels as its own end was dragged, which keeps the curve's
  // shape near that end. An end pulled 10 px to the right takes its control point 10 px along.
  // Positions given outright by the drag replace the result, so they have to be applied after
  // this.
  if (!g.keepBezierHandles) {
    C1 += A - v.worldToScreen(shape.FStartPt);
    C2 += B - v.worldToScreen(shape.FEndPt);
  }
  if (g.cp1Px) C1 = *g.cp1Px;
  if (g.cp2Px) C2 = *g.cp2Px;
  // The mirrored partner is drawn first, under this curve, with a dotted pen that is put back
  // afterwards. The partner's own drag geometry must not name a mirrored curve leading back here,
  // or the calls would never end.
  if (g.mirroredCurve) {
    const CanvasStroke own = canvas.stroke;
    canvas.stroke = {m_state.paint.FColor_Centerline,
                     screenStrokeWidthAtLog(g.mirroredCurve->FThickness, logScale(v.scale.x)), TStrokeDash::Dot};
    DrawBezierShape(canvas, *g.mirroredCurve, false);
    canvas.stroke = own;
  }
  TPathData path;
  path.MoveTo(A);
  path.CurveTo(C1, C2, B);
  // The path is handed over, not copied; it must not be used after this line.
  canvas.drawPath(std::move(path), layerOpacity(shape));
  if (handlesShown(shape) || forceHandles) {
    setHandleStroke(canvas);
    canvas.drawLine(A, C1, 0.7f);
    canvas.drawLine(C2, B, 0.7f);
    for (const TPointF& p : {A, C1, C2, B}) {
      const TRectF r = squareAround(p, 3.0f);
      TPathData square;
      square.MoveTo(r.topLeft());
      square.LineTo({r.Right, r.Top});
      square.LineTo(r.bottomRight());
      square.LineTo({r.Left, r.Bottom});
      square.ClosePath();
      canvas.drawPath(std::move(square), 0.7f);
    }
  }
  if (shape.FShowBezierOffsetSupport) PaintIntervalTicks(canvas, shape, 0.5f, m_offsetSupportDistance);
}

void CanvasScene::DrawEllipseShape(CanvasPainter& canvas, TSK_Path& shape)
{
  const ViewTransform v = view();
  TPointF m = shape.FCenter;
  // Only for a single selected ellipse being dragged. The hook both draws its guides on the canvas
  // and returns the shift that snaps the centre, so it has to run before the box is worked out.
  if (m_circleTangentSnap && shape.FSelected && m_state.input.FIsShapeDragging &&
      m_state.selection.FSelectionCount == 1) {
    // The guides leave the shape's pen as it was.
    const CanvasStroke pen = canvas.stroke;
    const TAlphaColor fill = canvas.fillColor;
    m = m + m_circleTangentSnap(shape, canvas);
    canvas.stroke = pen;
    canvas.fillColor = fill;
  }
  const TPointF half{shape.FWidth / 2.0f, shape.FHeight / 2.0f};
  const TPointF A = v.worldToScreen(m - half);
  const TPointF B = v.worldToScreen(m + half);
  // The corners are put in order because the box's four corners are named one by one for the
  // handles below.
  const TRectF box = TRectF(A, B).normalized();
  canvas.drawEllipse(box, layerOpacity(shape));
  if (handlesShown(shape)) {
    setHandleStroke(canvas);
    drawSquareHandle(canvas, v.worldToScreen(m), 1.0f);
    for (const TPointF& corner :
         {box.topLeft(), TPointF{box.Right, box.Top}, box.bottomRight(), TPointF{box.Left, box.Bottom}})
      drawSquareHandle(canvas, corner, 1.0f);
    canvas.stroke.dash = TStrokeDash::Dot;
    drawRectEdges(canvas, box, 0.7f);
  }
}

void CanvasScene::DrawArcShape(CanvasPainter& canvas, TSK_Path& shape)
{
  const ViewTransform v = view();
  const DragGeometry g = dragGeometryOf(shape);
  // True while a drag changes the sweep or an end. Only then is the arc built anew and the label
  // with its angle shown.
  const bool reshaped = g.sweep != shape.FSweepAngle || g.startMm != shape.FStartPt || g.endMm != shape.FEndPt;
  if (reshaped) {
    // The dragged arc is built in a copy, so the document's shape stays as it was until the drag
    // is applied elsewhere.
    auto copy = shape.createCopy();
    copy->drawArcPath(shape.FCenter, TPointF{shape.FWidth, shape.FHeight}, g.startMm, g.endMm, g.sweep);
    canvas.drawPath(ApplyViewTransform(copy->Data(), v, v.offset), layerOpacity(shape));
  } else {
    canvas.drawPath(ApplyViewTransform(shape.Data(), v, v.offset), layerOpacity(shape));
  }
  if (!shape.FSelected || target().isPage()) return;
  canvas.stroke = {m_state.paint.FHandleColor, 1.0f, TStrokeDash::Dot};
  const TPointF c = v.worldToScreen(shape.FCenter);
  const TPointF s = v.worldToScreen(g.startMm);
  const TPointF e = v.worldToScreen(g.endMm);
  drawCircleHandle(canvas, c);
  drawCircleHandle(canvas, s);
  drawCircleHandle(canvas, e);
  canvas.drawLine(s, c, 0.8f);
  canvas.drawLine(e, c, 0.8f);
  if (reshaped) {
    const std::string text = formatFixed(std::fabs(g.sweep), 1) + " degree";
    canvas.stroke.dash = TStrokeDash::Solid;
    canvas.fontSize = 15.0f;
    canvas.fillColor = canvas.stroke.color;
    // Measured only after the font size is set, as the extent depends on it. The width also serves
    // as the box's height: a text 60 px wide with the pointer at (200, 200) gets a box from (197,
    // 160) to (257, 220). paintShape() puts the font size back.
    const float w = canvas.textExtent(text).x;
    const TPointF tl = m_state.input.FLastMousePos - TPointF{3.0f, 2.0f * w / 3.0f};
    canvas.fillText({tl.x, tl.y, tl.x + w, tl.y + w}, text, 1.0f);
  }
}

void CanvasScene::DrawTextShape(CanvasPainter& canvas, TSK_Path& shape, const TPathData& screenPath)
{
  if (shape.FTextFill)
    canvas.fillPath(screenPath, layerOpacity(shape));
  else
    canvas.drawPath(screenPath, layerOpacity(shape));
  // An empty path has no bounds to put handles on.
  if (!handlesShown(shape) || screenPath.IsEmpty()) return;
  const TRectF b = screenPath.GetBounds();
  setHandleStroke(canvas);
  for (const TPointF& corner : {b.topLeft(), TPointF{b.Right, b.Top}, b.bottomRight(), TPointF{b.Left, b.Bottom}})
    drawSquareHandle(canvas, corner, 1.0f);
  canvas.stroke.dash = TStrokeDash::Dot;
  drawRectEdges(canvas, b, 0.7f);
  if (shape.FTextRadius != 0.0f) {
    canvas.stroke.dash = TStrokeDash::Solid;
    // The radius handle sits to the right of the start point by the radius, whose sign is dropped.
    // The distance is in the model, so the handle moves with the zoom.
    drawSquareHandle(canvas, view().worldToScreen(shape.FStartPt + TPointF{std::fabs(shape.FTextRadius), 0.0f}), 1.0f);
  }
}

// Fills the shape with its catalogue picture, and returns false before drawing anything when some
// part of that is not to be had: pictures switched off, no catalogue item, no layout or no tile.
// The caller then fills with the plain colour.
bool CanvasScene::fillWithLeather(CanvasPainter& canvas, const TSK_Path& shape, const TPathData& screenPath)
{
  if (!m_leatherPictures || !m_switches.chkSimulatorOn || !hasCatalogItem(shape)) return false;
  const std::optional<LeatherPictureFacts> picture = m_leatherPictures->leatherPicture(shape.FCatalogGUID);
  if (!picture) return false;
  const TRectF box = screenPath.GetBounds();
  const std::optional<LeatherTileLayout> layout =
      layoutLeatherTile(*picture, shape.FCatalogScale, shape.FCatalogRotation, view().scale, box);
  if (!layout) return false;
  CanvasPictureFill fill;
  fill.tile = m_leatherPictures->leatherTile(shape.FCatalogGUID, layout->request);
  if (!fill.tile) return false;
  // The tiles start at the outline's own corner, so the pattern travels with the shape instead of
  // staying fixed to the canvas.
  fill.origin = box.topLeft();
  fill.tileSize = layout->tileSize;
  canvas.fillPathWithPicture(screenPath, fill, 1.0f);
  return true;
}

void CanvasScene::DrawTemplateShape(CanvasPainter& canvas, TSK_Path& shape, const TPathData& screenPath)
{
  const DragGeometry g = dragGeometryOf(shape);
  const bool filled = shape.fillPath() && m_switches.chkFillOn;
  if (filled && !fillWithLeather(canvas, shape, screenPath)) canvas.fillPath(screenPath, shape.FOpacity);
  // A filled shape goes without an outline until it is selected; a selected one gets its outline
  // half as thick again.
  if (!filled || shape.FSelected) {
    if (shape.FSelected) canvas.stroke.thickness *= 1.5f;
    canvas.drawPath(screenPath, layerOpacity(shape));
  }
  if (!handlesShown(shape)) return;
  setHandleStroke(canvas);
  // The frame spans the shape's start and end points, dragged or not, and not the bounds of its
  // outline.
  const TRectF box = TRectF(g.startPx, g.endPx).normalized();
  for (const TPointF& corner :
       {box.topLeft(), TPointF{box.Right, box.Top}, box.bottomRight(), TPointF{box.Left, box.Bottom}})
    drawCircleHandle(canvas, corner);
  canvas.stroke.dash = TStrokeDash::Dot;
  drawRectEdges(canvas, box, 0.7f);
}

void CanvasScene::DrawPathDirection(CanvasPainter& canvas, const TPathData& screenPath)
{
  const int last = lastDrawnPoint(screenPath);
  // An arrow needs two points, one to stand on and one to take the direction from.
  if (last < 1) return;
  const TPointF T = screenPath.Points(last).Point;
  const TPointF Q = screenPath.Points(last - 1).Point;
  // Points back from the last point to the one before it, so the wings trail behind the tip. For a
  // path from (0, 0) to (100, 0) they run from (100, 0) to about (91.3, 5) and (91.3, -5), and
  // stay 10 px long at any zoom.
  const TPointF d = UnitVector(T, Q);
  canvas.drawLine(T, T + RotateDirection(d, 30.0f) * 10.0f, 1.0f);
  canvas.drawLine(T, T + RotateDirection(d, -30.0f) * 10.0f, 1.0f);
}

void CanvasScene::DrawPrintAreas(CanvasPainter& canvas)
{
  if (!m_state.paint.FIsPrintAreaAvailable || target().isPage() || !m_printPageRect || !m_state.document.PathList)
    return;
  const ViewTransform v = view();
  // Without a value the page frames are drawn with no overlap marks.
  const std::optional<float> overlap = m_tileOverlap ? m_tileOverlap() : std::nullopt;
  for (int i = 0; i < int(m_state.document.PathList->PrintOffset().size()); ++i) {
    const auto r = m_printPageRect(i);
    // A page without a rectangle is passed over; the pages after it keep their numbers.
    if (!r) continue;
    canvas.stroke = {0xFF0000FF, 1.0f, TStrokeDash::DashDotDot};
    canvas.drawRect(v.shapeScreenRect(r->topLeft(), r->bottomRight()).normalized(), 0.9f);
    if (overlap) PaintTileOverlapMarks(canvas, v, *r, *overlap);
  }
}

// An arrowhead of two wings, one to each side of the direction. Its length is in millimetres, so
// it grows with the zoom, unlike the arrow of DrawPathDirection().
void CanvasScene::DrawWorldLine(CanvasPainter& canvas, const TPointF& tip, float length, float angle,
                                const TPointF& direction)
{
  const ViewTransform v = view();
  const TPointF a = v.worldToScreen(tip);
  canvas.drawLine(a, v.worldToScreen(tip + RotateDirection(direction, angle) * length), 1.0f);
  canvas.drawLine(a, v.worldToScreen(tip + RotateDirection(direction, -angle) * length), 1.0f);
}

// Writes a label level, or turned a quarter for the vertical ruler. When centred, `at` gives the
// middle along the direction the text runs in and the near edge across it. The font size stays set
// on the canvas.
void CanvasScene::DrawTextLabel(CanvasPainter& canvas, const TPointF& at, const std::string& text, int fontSize,
                                bool centred, float opacity, bool vertical)
{
  canvas.fontSize = float(fontSize);
  const TPointF size = canvas.textExtent(text);
  TRectF r{at, at + size};
  if (centred) {
    const TPointF shift = vertical ? TPointF{0.0f, -size.y / 2.0f} : TPointF{-size.x / 2.0f, 0.0f};
    r = {r.topLeft() + shift, r.bottomRight() + shift};
  }
  if (!vertical) {
    canvas.fillText(r, text, opacity);
    return;
  }
  TPathData outline = canvas.textOutline(text);
  const TPointF c{size.x / 2.0f, size.y / 2.0f};
  // Turned, the text's height lies across from at.x: a long label would stick out past the far
  // edge if its length were laid across.
  const TPointF target{at.x + size.y / 2.0f, r.center().y};
  // Moves the text's middle to the origin, turns it there and carries it to the target. A centred
  // text of 40 by 16 at (0, 100) has its middle put at (8, 100), and so covers columns 0 to 16 and
  // rows 80 to 120.
  outline.ApplyMatrix(TMatrix::translation(-c.x, -c.y) * TMatrix::rotation(-std::numbers::pi / 2.0) *
                      TMatrix::translation(target.x, target.y));
  canvas.drawPath(std::move(outline), 1.0f);
}

// The ends of the shape get a tick each, whatever the spacing. In between, an interval's end gets
// one only when it lies far enough, in a straight line, from the last tick drawn: with 0.5 mm and
// ends at 0.2, 0.4, 0.6 and 0.8, only 0.6 does.
void CanvasScene::PaintIntervalTicks(CanvasPainter& canvas, TSK_Path& shape, float minSpacingMm, float halfLengthMm)
{
  PaintPerpendicularTick(canvas, shape, halfLengthMm, shape.FStartPt);
  TPointF last = shape.FStartPt;
  for (const TRectF& interval : shape.getIntervals(false)) {
    const TPointF q = interval.bottomRight();
    if ((q - last).length() >= minSpacingMm) {
      PaintPerpendicularTick(canvas, shape, halfLengthMm, q);
      last = q;
    }
  }
  PaintPerpendicularTick(canvas, shape, halfLengthMm, shape.FEndPt);
}

void CanvasScene::PaintPerpendicularTick(CanvasPainter& canvas, TSK_Path& shape, float halfLengthMm,
                                         const TPointF& pointMm)
{
  // The straight piece of the outline through the point gives the direction across.
  constexpr float kOnPieceTolerance = 0.01f;
  for (const TRectF& interval : shape.getIntervals(false)) {
    // An interval is a straight piece held in a rectangle, from its top left to its bottom right
    // corner. It must not be normalized, as that could turn the piece into the other diagonal.
    const TPointF a = interval.topLeft();
    const TPointF b = interval.bottomRight();
    // A piece without length has no direction to turn.
    if (a == b) continue;
    float cross = 0.0f;
    // The first piece near enough wins, so a point on a corner takes the direction of the earlier
    // piece. When none is within 0.01 mm, no tick is drawn.
    if (!IsPointNearSegment(a, b, pointMm, cross, kOnPieceTolerance)) continue;
    const TPointF n = RotateDirection(UnitVector(a, b), 90.0f);
    const ViewTransform v = view();
    canvas.stroke = {0xFFFFA500, 1.0f, canvas.stroke.dash};
    canvas.drawLine(v.worldToScreen(pointMm + n * halfLengthMm), v.worldToScreen(pointMm - n * halfLengthMm), 1.0f);
    return;
  }
}

// Gathers all that drawGridLines() needs into one value, so that the lines can be drawn without
// the scene. It also refreshes the stored step when the scale has changed since the last call.
GridLines CanvasScene::gridLines()
{
  if (m_state.view.FPrevScale != m_state.view.FScale) {
    updateGridTick();
    m_state.view.FPrevScale = m_state.view.FScale;
  }
  GridLines grid;
  grid.view = view();
  grid.step = m_state.paint.FGridTick > 0.0f ? m_state.paint.FGridTick : updateGridTick();
  // At least 1, because the line counter starts over on reaching it: with zero it never would.
  grid.largeInterval = std::max(1, lengthFormat().LargeTickInterval);
  grid.smallInterval = lengthFormat().SmallTickInterval;
  grid.color = m_state.paint.FIsBlackBackgroundMode ? 0xFFFFFFFFu : 0xFF000000u;
  return grid;
}

void CanvasScene::DrawGridLines(CanvasPainter& canvas, float x0, float y0, float width, float height)
{
  drawGridLines(canvas, gridLines(), x0, y0, width, height);
}

// Draws the grid lines of one part of the canvas, whose top left corner (x0, y0) becomes the
// target's origin. Colour, step and view come from `grid` alone.
void drawGridLines(CanvasPainter& canvas, const GridLines& grid, float x0, float y0, float width, float height)
{
  const ViewTransform& v = grid.view;
  const TPointF TL = v.screenToWorld(x0, y0);
  const TPointF BR = v.screenToWorld(x0 + width - 1.0f, y0 + height - 1.0f);
  canvas.stroke = {grid.color, 0.5f, TStrokeDash::Solid};
  const float step = grid.step;
  const int large = grid.largeInterval;
  const float L = step * float(large);

  const auto applyStyle = [&](int i) {
    const GridLineStyle style = gridLineStyle(i, grid.smallInterval);
    canvas.stroke.dash = style.dash;
    canvas.stroke.thickness = style.thickness;
  };
  // The start is asked for with the large step, so that the counter i is 0 on a large line. With a
  // step of 5 and large lines every 10, a start at 100 puts the next large line at 150, where i is
  // 0 again.
  const double startX = firstGridLine(TL.x, L);
  for (int k = 0, i = 0; k < kMaxLinesPerAxis; ++k) {
    // Worked out from k each time and in double, so that rounding errors do not add up along the
    // axis.
    const double x = startX + double(k) * step;
    if (x > BR.x) break;
    applyStyle(i);
    const float px = v.worldToScreen(float(x), TL.y).x;
    canvas.drawLine({px - x0, 0.0f}, {px - x0, height - 1.0f}, 0.4f);
    if (++i == large) i = 0;
  }
  const double startY = firstGridLine(TL.y, L);
  for (int k = 0, i = 0; k < kMaxLinesPerAxis; ++k) {
    const double y = startY + double(k) * step;
    if (y > BR.y) break;
    applyStyle(i);
    const float py = v.worldToScreen(TL.x, float(y)).y;
    canvas.drawLine({0.0f, py - y0}, {width - 1.0f, py - y0}, 0.4f);
    if (++i == large) i = 0;
  }
  // Puts back a plain dash and thickness; the colour stays that of the grid.
  canvas.stroke.dash = TStrokeDash::Solid;
  canvas.stroke.thickness = 1.0f;
}

// Paints one ruler: the selection's extent, the pointer's mark, then ticks and labels counted from
// an origin. Labels are left out where they would run into each other.
void CanvasScene::paintRuler(CanvasPainter& ruler, bool horizontal)
{
  const float w = ruler.width();
  const float h = ruler.height();
  // A copy, so that the ruler's own number format does not reach the document's settings.
  TLengthFormatSettings labels = lengthFormat();
  if (labels.UnitMode == TUnitMode::umIN)
    labels.InchDisplayMode = TInchDisplayMode::idmFraction;
  else
    labels.MmDecimalDigits = 1;
  const ViewTransform v = view();
  const TPointF mark =
      m_state.snap.FStickyExists ? v.worldToScreen(m_state.snap.FStickyPoint) : m_state.input.FLastMousePos;
  const bool black = m_state.paint.FIsBlackBackgroundMode;
  ruler.clear(black ? 0xFF303030 : m_state.settings.FOptions.WhiteBGColor);
  const TPointF TL = v.screenToWorld(0.0f, 0.0f);
  const TPointF BR = v.screenToWorld(w - 1.0f, h - 1.0f);
  const TAlphaColor ink = black ? 0xFFFFFFFF : 0xFF000000;
  ruler.stroke = {ink, 0.75f, TStrokeDash::Solid};
  ruler.fillColor = ink;
  const float step = updateGridTick();
  const int large = std::max(1, labels.LargeTickInterval);
  const int small = labels.SmallTickInterval;
  std::optional<TRectF> selected;
  if (m_state.document.PathList)
    selected = m_selectionBounds.of(m_state.selection.selected, *m_state.document.PathList);
  // Without a selection the stored box keeps its last value; S1 and S2 are then worked out from it
  // but not used.
  if (selected) m_state.paint.FSelectedBoundary = *selected;
  const bool selection = selected.has_value();
  const TPointF S1 = v.worldToScreen(m_state.paint.FSelectedBoundary.topLeft());
  const TPointF S2 = v.worldToScreen(m_state.paint.FSelectedBoundary.bottomRight());

  // Lengths count from the first clicked point, else from the selection's left or top edge, else
  // from the model's zero. While points are clicked the selection's band is not drawn.
  float origin = 0.0f;
  if (!m_state.input.Clicked_Points.empty()) {
    origin = horizontal ? m_state.input.Clicked_Points.front().x : m_state.input.Clicked_Points.front().y;
  } else if (selection) {
    origin = horizontal ? m_state.paint.FSelectedBoundary.Left : m_state.paint.FSelectedBoundary.Top;
    ruler.fillColor = 0xFF0000FF;
    if (horizontal)
      ruler.fillRect(TRectF(S1.x, h - 10.0f, S2.x, h - 1.0f).normalized(), 0.6f);
    else
      ruler.fillRect(TRectF(w - 10.0f, S1.y, w - 1.0f, S2.y).normalized(), 0.6f);
    // The labels keep the ruler's ink, readable on the white background as on the dark one.
    ruler.fillColor = ink;
  }
  const float first = firstRulerTick(origin, horizontal ? TL.x : TL.y, step, large);

  // The pointer's mark is drawn before the ticks, so they stay readable over it, and the ticks get
  // their pen back.
  const CanvasStroke saved = ruler.stroke;
  ruler.stroke = {0xFFFFFF00, 2.0f, saved.dash};
  if (horizontal)
    ruler.drawLine({mark.x, 0.0f}, {mark.x, h - 1.0f}, 1.0f);
  else
    ruler.drawLine({0.0f, mark.y}, {w - 1.0f, mark.y}, 1.0f);
  ruler.stroke = saved;

  const float base = std::min(w, h);
  const float end = horizontal ? BR.x : BR.y;
  const float length = horizontal ? w : h;
  const auto labelText = [&](double at) {
    std::string text = FormatLength(labels, at - origin, false, false);
    // Turns "12.0" into "12". This counts on the single decimal set above for millimetres: with
    // two, "1.05" would become "15".
    if (const auto dotZero = text.find(".0"); dotZero != std::string::npos) text.erase(dotZero, 2);
    return text;
  };
  const auto position = [&](double at) {
    return horizontal ? v.worldToScreen(float(at), TL.y).x : v.worldToScreen(TL.x, float(at)).y;
  };
  // The size has to be set before the labels are measured. The tick number below tells where the
  // loop meets the origin: with a first tick at -50, a step of 5 and an origin of 0 it is 10.
  ruler.fontSize = 15.0f;
  // The origin's label is always written: the labels before it leave room for it.
  const long long originTick = std::llround((double(origin) - double(first)) / double(step));
  // Worked out before the loop, since labels written earlier must already leave room for it.
  // Without a value the origin goes unlabelled.
  const std::optional<RulerLabelSpan> originLabel =
      rulerOriginLabel(RulerLabelSpan{position(origin), ruler.textExtent(labelText(origin)).x}, length);
  std::optional<RulerLabelSpan> last;
  for (int k = 0, i = 0; k < kMaxLinesPerAxis; ++k) {
    const double at = double(first) + double(k) * step;
    if (at > end) break;
    const float len = rulerTickLength(i, base, small);
    const float p = position(at);
    if (horizontal)
      ruler.drawLine({p, h - 1.0f}, {p, h - len}, 0.4f);
    else
      ruler.drawLine({w - 1.0f, p}, {w - len, p}, 0.4f);
    const std::string text = labelText(at);
    // In millimetres a tick is labelled when its text shows a whole number, and otherwise on every
    // small interval. The floor of 1 keeps the remainder from dividing by zero.
    const bool labelled =
        labels.UnitMode == TUnitMode::umMM ? text.find('.') == std::string::npos : i % std::max(1, small) == 0;
    const bool atOrigin = k == originTick;
    if (labelled && (!atOrigin || originLabel)) {
      ruler.fontSize = 15.0f;
      const RulerLabelSpan span = atOrigin ? *originLabel : RulerLabelSpan{p, ruler.textExtent(text).x};
      std::optional<RulerLabelSpan> next;
      // The label ahead that this one must leave room for. Between large ticks it is that of the
      // next large tick: with 10 ticks to a large one, i = 3 at k = 13 looks ahead to k = 20.
      // Before the origin, a large tick, or one whose next large tick is the origin, looks to the
      // origin's label.
      if (i != 0 && k + (large - i) != originTick) {
        const double nextAt = at + double(large - i) * step;
        next = RulerLabelSpan{position(nextAt), ruler.textExtent(labelText(nextAt)).x};
        // A label that would be cut off by the ruler's end is not going to be written, so it takes
        // no room from this one.
        if (!rulerLabelWhole(*next, length)) next.reset();
      } else if (k < originTick) {
        next = originLabel;
      }
      if (rulerLabelWhole(span, length) && rulerLabelFits(span, atOrigin, last, next)) {
        if (horizontal)
          DrawTextLabel(ruler, {span.centre, 0.0f}, text, 15, true, 1.0f, false);
        else
          DrawTextLabel(ruler, {0.0f, span.centre}, text, 15, true, 1.0f, true);
        // Only a label really written counts as the last; one that was left out blocks nothing.
        last = span;
      }
    }
    if (++i == large) i = 0;
  }
  ruler.stroke.dash = TStrokeDash::Solid;
  ruler.stroke.thickness = 1.0f;
}

// Draws the bar with its length in the unit in use. It relies on the banner step having run in
// this paint, and on m_coveredBoxes for the other places to avoid.
void CanvasScene::PaintScaleBar(CanvasPainter& canvas)
{
  TLengthFormatSettings copy = lengthFormat();
  const float step = m_state.paint.FGridTick > 0.0f ? m_state.paint.FGridTick : updateGridTick();
  const ScaleBarLayout bar = scaleBarLayout(view(), canvas.width(), step, copy.UnitMode);
  // Whole millimetres, and the decimals a bar shorter than a step of 1 mm needs, so that it never reads "0 mm".
  if (copy.UnitMode == TUnitMode::umMM) copy.MmDecimalDigits = scaleBarMmDecimals(bar.lengthMm);
  const std::string text = FormatLength(copy, bar.lengthMm, true, false);
  const TDrawPallet& entry = m_palette[LinePalette::kScaleEntry];
  canvas.stroke = {entry.GetColor(), entry.FThickness, entry.FDash};
  canvas.fontSize = 15.0f;
  std::vector<TRectF> keepClear = m_bannerBoxes;
  keepClear.insert(keepClear.end(), m_coveredBoxes.begin(), m_coveredBoxes.end());
  // The text has to be measured at the size set above, because its width decides the place along
  // with the bar's length.
  const ScaleBarPlacement place = placeScaleBar(bar.lengthPx, canvas.width(), canvas.textExtent(text).x, keepClear);
  const TPointF A = place.a;
  const TPointF B = place.b;
  // A half transparent ground in black or white, after the background mode, keeps the bar readable
  // over shapes. The fill then takes the pen's colour so that the text matches the bar.
  canvas.fillColor = m_state.paint.FIsBlackBackgroundMode ? 0xFF000000 : 0xFFFFFFFF;
  canvas.fillRect(place.background, 0.5f);
  canvas.fillColor = canvas.stroke.color;
  canvas.drawLine(A + TPointF{0.0f, 5.0f}, A - TPointF{0.0f, 5.0f}, 1.0f);
  canvas.drawLine(B + TPointF{0.0f, 5.0f}, B - TPointF{0.0f, 5.0f}, 1.0f);
  canvas.drawLine(A, B, 1.0f);
  canvas.fillText(place.textRect, text, 1.0f);
}

} // namespace skivora
