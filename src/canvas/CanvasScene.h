#pragma once
// The canvas picture: one routine paints the whole scene from the model on every repaint, for
// the screen, the print preview and the printed page alike (told apart by the paint's target,
// which carries the view and which of the three it is). It draws the background, the grid, print-area frames, the
// shapes in painting order with their renderers, and the scale bar, and calls the window's overlays for the steps that
// belong to other parts of the editor. The rulers and the grid picture are painted from here too.
//
// Painting never changes the document. An error while one shape is drawn is logged and that
// shape skipped; any other error ends the paint and is logged. Nothing is ever shown.
#include "canvas/Banners.h"
#include "canvas/CanvasPainter.h"
#include "canvas/GridRules.h"
#include "canvas/LeatherFill.h"
#include "canvas/LinePalette.h"
#include "canvas/PaintErrorLog.h"
#include "canvas/PaintRules.h"
#include "canvas/PaintTarget.h"
#include "canvas/ShapeBounds.h"
#include "canvas/ViewTransform.h"
#include "document/UnitLengthFormat.h"
#include "platform/PathData.h"
#include "platform/PointF.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

class EditorState;

// The layers of the paint pass that other parts of the editor draw, in painting order.
enum class CanvasOverlayStep {
  Backdrops,   // after the background, before the grid
  GroupFrames, // after the shapes
  MandalaGuides,
  IntersectionMarks, // intersection marks, extra snap points
  // The drawing check's rings: over the kept picture of the drawing, so that a blink repaints
  // them alone.
  LintRings,
  PrickingIronPreview,
  CursorPoints, // the cursor point and the sticky point
  PickedPoints,
  CenterLinePreviews,
  DimensionTool,
  ToolPreviews,
  RangeSelection,
  OffsetTool,
  SymmetryBanner,
  StitchSimulation,
  MeasureRuler,
  BackdropHandles,
  Banners,
  SnapRings,
  TangentScene,
  NotchPreview,
  ThreadList, // after the scale bar
};

// The window's painters for the overlay steps; each step has nothing to draw by default. The
// target is the one the scene paints for: its view maps the drawing. A page shows the overlays
// whose state holds, as the screen does, apart from the screen's aids (backdrop handles, the
// symmetry banner, the thread list).
class CanvasOverlays {
public:
  virtual ~CanvasOverlays() = default;
  virtual void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target)
  {
    (void)step;
    (void)canvas;
    (void)target;
  }
  // The banners whose condition holds now; the canvas stacks them in their rows' order.
  virtual void collectBanners(std::vector<Banner>& banners) { (void)banners; }
};

// A shape's ends and sweep as they are at this moment: the stored values, or the dragged ones
// while an end drag is in progress. The renderers draw from these.
struct DragGeometry {
  TPointF startMm;
  TPointF endMm;
  TPointF startPx;
  TPointF endPx;
  float sweep = 0.0f;
  // Shift held during an end drag: a Bézier's handles stay where they are.
  bool keepBezierHandles = false;
  // A Bézier handle being dragged: the handles' live canvas positions, and the joined curve
  // with its mirrored handle (drawn dotted) when the drag mirrors it.
  std::optional<TPointF> cp1Px;
  std::optional<TPointF> cp2Px;
  std::shared_ptr<TSK_Path> mirroredCurve;
};

// What the grid lines are drawn from, taken from the editor's state on the window's thread so
// that the lines can be drawn on another.
struct GridLines {
  ViewTransform view;
  float step = 1.0f; // millimetres between lines
  int largeInterval = 1;
  int smallInterval = 0;
  TAlphaColor color = 0xFF000000;
};

// The grid lines for the canvas area from (x0, y0) of the given size, drawn shifted so that
// (x0, y0) lands at (0, 0).
void drawGridLines(CanvasPainter& canvas, const GridLines& grid, float x0, float y0, float width, float height);

// A shape's path data in canvas pixels: scaled (unless the scale is exactly 1) and moved.
TPathData ApplyViewTransform(const TPathData& modelPath, const ViewTransform& view, const TPointF& offset);

class CanvasScene {
public:
  // The document is the state's PathList; while there is none, no shapes are drawn.
  CanvasScene(EditorState& state, const LinePalette& palette, PaintErrorLog& errorLog);
  CanvasScene(const CanvasScene&) = delete;
  CanvasScene& operator=(const CanvasScene&) = delete;

  // What the window keeps outside the editor state.
  CanvasSwitches& switches() { return m_switches; }
  const TStrokeDefs& strokeDefs() const { return m_strokeDefs; }
  void setStrokeDefs(const TStrokeDefs& defs) { m_strokeDefs = defs; }
  // The settings' length units, which the grid, the rulers and the scale bar follow.
  const TLengthFormatSettings& lengthFormat() const;
  // The painters of the overlay steps, asked in the order they were added; each part of the
  // window adds its own and removes it before it goes.
  void setOverlays(CanvasOverlays* overlays) { m_overlays.assign(overlays ? 1 : 0, overlays); }
  // The leather pictures templates are filled with; none: templates keep their solid fill.
  void setLeatherPictures(LeatherPictures* pictures) { m_leatherPictures = pictures; }
  void addOverlays(CanvasOverlays* overlays) { m_overlays.push_back(overlays); }
  void removeOverlays(const CanvasOverlays* overlays) { std::erase(m_overlays, overlays); }
  // The canvas rectangles (pixels) that panels of the window lie over; the scale bar keeps clear
  // of them as of the banners. True when they changed.
  bool setCoveredBoxes(std::vector<TRectF> boxes)
  {
    if (boxes == m_coveredBoxes) return false;
    m_coveredBoxes = std::move(boxes);
    return true;
  }
  // The grid layer (the widget draws it from its cached picture); without one the grid lines
  // are drawn directly.
  void setGridLayer(std::function<void(CanvasPainter&)> layer) { m_gridLayer = std::move(layer); }
  // The base layer: called with the canvas and the pass that draws everything below the overlays
  // (background, backdrops, grid, print areas, shapes, group frames, mandala guides and
  // intersection marks), which it runs on the canvas or on a
  // picture of its own: the widget keeps the base as a picture while it does not change.
  // Afterwards the canvas's stroke, fill and font size must be those the pass left.
  using BasePass = std::function<void(CanvasPainter&)>;
  void setBaseLayer(std::function<void(CanvasPainter&, const BasePass&)> layer) { m_baseLayer = std::move(layer); }
  // The drag in progress; without one every shape is drawn from its stored values.
  void setDragGeometry(std::function<std::optional<DragGeometry>(const TSK_Path&)> provider)
  {
    m_dragGeometry = std::move(provider);
  }
  // The rectangle in millimetres of print page i; without one no print-area frame is drawn.
  void setPrintPageRect(std::function<std::optional<TRectF>(int page)> provider)
  {
    m_printPageRect = std::move(provider);
  }
  // The overlap length in millimetres while pages print as tiles; the frames then carry the
  // tiles' overlap marks.
  void setTileOverlap(std::function<std::optional<float>()> provider) { m_tileOverlap = std::move(provider); }
  // The offset distance the offset tool shows ticks at, millimetres.
  void setOffsetSupportDistance(float mm) { m_offsetSupportDistance = mm; }
  // The tangent snap of the lone circle being moved: the shift (mm) that makes it touch nearby
  // lines, its guides drawn on the canvas. Without one the circle is drawn where it is.
  void setCircleTangentSnap(std::function<TPointF(TSK_Path&, CanvasPainter&)> snap)
  {
    m_circleTangentSnap = std::move(snap);
  }

  // The view of the paint in progress; outside a paint the screen's.
  ViewTransform view() const;
  // A point of the screen's canvas (the pointer, a range frame's corner) where the paint in
  // progress shows the same place of the drawing; on the screen the point itself.
  TPointF screenPointOnTarget(TPointF screenPx) const;
  bool isBlackBackground() const;
  // The colour the screen's canvas is cleared to.
  TAlphaColor backgroundColor() const;
  // The screen: the editor's view, none of the print switches.
  PaintTarget screenTarget() const;

  // The base passes from now on draw only the shapes that may reach these canvas rectangles
  // (a kept picture moved by whole pixels shows the rest of the canvas as it was); `kept` is the
  // view the kept picture was drawn for. None: every shape on the canvas.
  struct ShapeLimit {
    std::vector<TRectF> areas;
    ViewTransform kept;
  };
  void limitShapes(std::optional<ShapeLimit> limit)
  {
    m_shapeLimit = std::move(limit);
    m_limitHeld = true;
  }
  // False when the last base pass under a limit met a shape that the kept picture and this view
  // cull differently on the canvas itself (or marks that reach far from their shapes), so that the
  // kept picture cannot stand for the rest of the canvas.
  bool limitHeld() const { return m_limitHeld; }

  // The shapes a whole paint passes over: the document's.
  size_t shapeCount() const;
  // What a whole paint of the shapes on a canvas of this size has to draw in the screen's view.
  PaintWork paintWork(float canvasWidth, float canvasHeight) const;
  // The paint under way shows the drawing through a kept picture moved or stretched to a view it
  // was not drawn for, and everything is drawn anew once the view rests: the overlays may do the
  // same with their own pictures meanwhile.
  void setInterimPaint(bool interim) { m_interimPaint = interim; }
  bool interimPaint() const { return m_interimPaint; }

  // The whole scene on a canvas of the painter's size, for the screen.
  void paint(CanvasPainter& canvas);
  // The whole scene for the given target; the editor's view and paint state stay as they are.
  void paint(CanvasPainter& canvas, const PaintTarget& target);
  // One shape as the paint in progress draws it among the others (nothing when it lies off the
  // canvas or is not shown), for a kept picture that only this shape changed in. False when the
  // shape is not in the document.
  bool paintShapeAgain(CanvasPainter& canvas, TSK_Path& shape);
  // The marks drawn over the shapes that follow the document, not the pointer (group frames,
  // mandala guides, intersection marks), as the paint in progress draws them. A recording of the
  // scene keeps them as one item after the shapes' items, owned by shapeMarksItem(), so that
  // they can be recorded again alone when the intersections or the groups change.
  void paintShapeMarks(CanvasPainter& canvas);
  static const void* shapeMarksItem();
  // The selected ellipse outside any group that the screen's paint, on a canvas of this size,
  // draws last with its handles: the status labels describe it. None when no such ellipse shows.
  TSK_Path* ellipseShownWithHandles(float canvasWidth, float canvasHeight);
  // One shape with its renderer; keepStroke leaves the canvas stroke as the caller set it.
  void DrawShape(CanvasPainter& canvas, TSK_Path& shape, bool keepStroke);

  // Renderers; they take the model shape and make their own canvas geometry.
  void DrawDotShape(CanvasPainter& canvas, TSK_Path& shape);
  void DrawLineShape(CanvasPainter& canvas, TSK_Path& shape);
  void DrawBezierShape(CanvasPainter& canvas, TSK_Path& shape, bool forceHandles);
  void DrawEllipseShape(CanvasPainter& canvas, TSK_Path& shape);
  void DrawArcShape(CanvasPainter& canvas, TSK_Path& shape);
  // These take the shape's path already in canvas pixels.
  void DrawTextShape(CanvasPainter& canvas, TSK_Path& shape, const TPathData& screenPath);
  void DrawTemplateShape(CanvasPainter& canvas, TSK_Path& shape, const TPathData& screenPath);
  // Fills a template with its leather picture; false when it has none to show.
  bool fillWithLeather(CanvasPainter& canvas, const TSK_Path& shape, const TPathData& screenPath);
  void DrawPathDirection(CanvasPainter& canvas, const TPathData& screenPath);
  void DrawPrintAreas(CanvasPainter& canvas);

  // An arrow head at tip (mm): two lines of `length` mm at ±angle degrees about the direction.
  void DrawWorldLine(CanvasPainter& canvas, const TPointF& tip, float length, float angle, const TPointF& direction);
  // A one-line text at a canvas point; a vertical label reads upwards and is drawn as an
  // outline with the canvas stroke.
  void DrawTextLabel(CanvasPainter& canvas, const TPointF& at, const std::string& text, int fontSize, bool centred,
                     float opacity, bool vertical);
  void PaintIntervalTicks(CanvasPainter& canvas, TSK_Path& shape, float minSpacingMm, float halfLengthMm);
  void PaintPerpendicularTick(CanvasPainter& canvas, TSK_Path& shape, float halfLengthMm, const TPointF& pointMm);

  // The grid lines for the canvas area from (x0, y0) of the given size, drawn shifted so that
  // (x0, y0) lands at (0, 0).
  void DrawGridLines(CanvasPainter& canvas, float x0, float y0, float width, float height);
  // The grid for the current view (sets FGridTick as a paint does).
  GridLines gridLines();
  // A ruler along the top (horizontal) or the left edge; the painter is the ruler's own.
  void paintRuler(CanvasPainter& ruler, bool horizontal);
  void PaintScaleBar(CanvasPainter& canvas);
  // Sets FGridTick by the step rule for the current scale and unit, and returns it.
  float updateGridTick();

private:
  EditorState& m_state;
  const LinePalette& m_palette;
  PaintErrorLog& m_errorLog;
  CanvasSwitches m_switches;
  LeatherPictures* m_leatherPictures = nullptr;
  TStrokeDefs m_strokeDefs;
  std::vector<CanvasOverlays*> m_overlays;
  std::function<void(CanvasPainter&)> m_gridLayer;
  std::function<void(CanvasPainter&, const BasePass&)> m_baseLayer;
  std::function<std::optional<DragGeometry>(const TSK_Path&)> m_dragGeometry;
  std::function<std::optional<TRectF>(int)> m_printPageRect;
  std::function<std::optional<float>()> m_tileOverlap;
  float m_offsetSupportDistance = 1.0f;
  std::function<TPointF(TSK_Path&, CanvasPainter&)> m_circleTangentSnap;

  bool m_interimPaint = false;
  std::optional<ShapeLimit> m_shapeLimit;
  bool m_limitHeld = true;

  // The target of the paint in progress, none between paints.
  const PaintTarget* m_painting = nullptr;
  // The banners of the paint under way: the scale bar keeps clear of them.
  std::vector<TRectF> m_bannerBoxes;
  std::vector<TRectF> m_coveredBoxes;
  // The rulers' band and origin follow the selection however it changed.
  SelectionBounds m_selectionBounds;

  PaintTarget target() const { return m_painting ? *m_painting : screenTarget(); }
  // zoomLog10 of the scale, kept for the last scale asked for: every shape of a paint asks for
  // the same one.
  float logScale(float scale) const;
  mutable float m_loggedScale = 0.0f;
  mutable float m_logOfScale = 0.0f;
  void overlay(CanvasOverlayStep step, CanvasPainter& canvas);
  void paintShapes(CanvasPainter& canvas);
  // culled: the model rectangle a shape's box must meet to be drawn (the canvas and its margin).
  void paintShape(CanvasPainter& canvas, TSK_Path& shape, const PaintTarget& t, const TRectF& culled,
                  const TShapeList& document);
  // Whether the shape's box meets `culled`: the canvas with a margin as wide as a stroke reaches.
  bool shapeOnCanvas(TSK_Path& shape, const TRectF& culled) const;
  DragGeometry dragGeometryOf(const TSK_Path& shape) const;
  bool handlesShown(const TSK_Path& shape) const;
  float layerOpacity(const TSK_Path& shape) const;
  void drawSquareHandle(CanvasPainter& canvas, const TPointF& at, float opacity);
  void drawCircleHandle(CanvasPainter& canvas, const TPointF& at);
  void setHandleStroke(CanvasPainter& canvas);
};

} // namespace skivora
