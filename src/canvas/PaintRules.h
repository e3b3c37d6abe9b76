#pragma once
// Which shapes the canvas draws, in which order, with which stroke and opacity, on the screen,
// in the print preview and on paper (the paint's target tells which). Pure rules over the
// editor's state; no drawing here.
#include "canvas/CanvasPainter.h"
#include "canvas/LinePalette.h"
#include "canvas/PaintTarget.h"
#include "platform/AlphaColor.h"
#include "platform/PointF.h"

#include <cstddef>
#include <optional>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

class EditorState;

// States of the main window's check boxes that painting reads (named after the boxes); the print
// preview's boxes reach a page through its paint target.
struct CanvasSwitches {
  bool chkOpacity = true;               // backdrops shown
  bool chkHighlightActiveLayer = false; // "No layer highlight": no dimming
  bool chkSimulatorOn = false;          // "Show leather simulation"
  bool chkFillOn = false;               // "Show filled shapes"

  bool operator==(const CanvasSwitches&) const = default;
};

// Colours and widths of the canvas aids for the current background.
struct TStrokeDefs {
  TAlphaColor RulerColor = 0;
  TAlphaColor RulerTextColor = 0;
  TAlphaColor SelectionColor = 0;
  float SelectionThickness = 0.0f;
  float DotRadius = 0.0f; // millimetres
  float RulerThickness = 0.0f;
  TAlphaColor RulerPathColor = 0;
  TAlphaColor OffsetTempColor = 0;
};
TStrokeDefs ApplyStrokeDefs(bool blackBackground);

// A stroke width below this many pixels is raised to it, so no zoom makes a line vanish.
inline constexpr float kMinScreenStrokeWidth = 0.3f;

// On screen a line gains half a pixel per tenfold zoom and is exactly its thickness at 10 px/mm.
float screenStrokeWidth(float thickness, float scale);
// The logarithm the screen width grows with: log10 of the scale, 0 for a scale that is not
// positive. A paint takes it once for all of its shapes.
float zoomLog10(float scale);
// screenStrokeWidth with zoomLog10 of the scale already known.
float screenStrokeWidthAtLog(float thickness, float logScale);

// The shape names a catalogue item to be filled with.
bool hasCatalogItem(const TSK_Path& shape);

// Shapes in painting order: everything but stitching holes in document order, then the holes.
std::vector<TSK_Path*> paintOrder(const TShapeList& document);

// The palette entry painting uses: the indexed entry when the index lies in the palette, else
// the entry found by style.
const TDrawPallet* paletteEntryForPaint(const TSK_Path& shape, const LinePalette& palette);

// The visibility rules of the shape pass: hidden drawing lines, simulated holes, hidden line
// types, catalogue templates under the simulator, and the shape's layer.
bool isShapeDrawn(const TSK_Path& shape, const TDrawPallet* entry, const EditorState& state, const TShapeList& document,
                  const CanvasSwitches& switches);

// Stroke and fill of one shape. The fill is absent when the shape leaves it as it was.
struct ShapeStroke {
  CanvasStroke stroke;
  std::optional<TAlphaColor> fill;
};
// True when an entry left out of printing has the shape's colour, thickness and dash.
bool IsNotForPrintStyle(const TSK_Path& shape, const LinePalette& palette);
ShapeStroke SetShapeStroke(const TSK_Path& shape, const LinePalette& palette, const EditorState& state,
                           const PaintTarget& target, const TStrokeDefs& strokeDefs);
// The same with zoomLog10 of the target's scale already known.
ShapeStroke SetShapeStroke(const TSK_Path& shape, const LinePalette& palette, const EditorState& state,
                           const PaintTarget& target, const TStrokeDefs& strokeDefs, float logScale);

// 0.5 for shapes outside the active layer on screen, else 1.
float GetLayerOpacity(const TSK_Path& shape, const EditorState& state, const PaintTarget& target,
                      const CanvasSwitches& switches);

// What a whole paint of the drawing has to draw, gathered before it starts so that a paint that
// will hold the window is told by the busy pointer first. Its time follows the outlines to be
// stroked, not the number of shapes: a few thousand curves of a thousand points each cost more
// than a hundred thousand short lines, and a pile of lines across the canvas more than as many
// short ones.
struct PaintWork {
  size_t shapes = 0;         // shapes passed over (each is at least culled)
  size_t shapesShown = 0;    // of them, those whose box reaches the canvas
  size_t points = 0;         // outline points of the shapes shown
  double strokePixels = 0.0; // how far their strokes may run on the canvas, in pixels
};
// Adds a shape whose model box is `box` to the work of a paint that shows the model rectangle
// `visible` at `scale` pixels a millimetre.
void addPaintWork(PaintWork& work, const TSK_Path& shape, const TRectF& box, const TRectF& visible, float scale);

// What a paint costs on a common machine, in microseconds: a shape passed over, a shape drawn,
// a point of its outline, a pixel of its stroke.
struct PaintCosts {
  double passedUs = 0.3;
  double shapeUs = 8.0;
  double pointUs = 1.5;
  double pixelUs = 0.05;
};
double estimatedPaintMs(const PaintWork& work, const PaintCosts& costs = {});

// A paint estimated to take this long shows the busy pointer before it starts: with the
// estimate's spread between machines it stays below the half second a hold may last unmarked.
inline constexpr double kLongPaintMs = 250.0;
// A machine slower than the estimate: a whole paint that last took this long is long again.
inline constexpr double kLongLastPaintMs = 400.0;
// Whether a whole paint is to show the busy pointer: by the work it has to draw, or by the time
// the last whole paint took.
bool isLongPaint(const PaintWork& work, double lastWholePaintMs, double longMs = kLongPaintMs,
                 double longLastMs = kLongLastPaintMs);

} // namespace skivora
