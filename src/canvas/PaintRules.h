#pragma once
// Which shapes the canvas draws, in which order, with which stroke and opacity, on the screen,
// in the print preview and on paper (the paint's target tells which). Pure rules over the
// editor's state; no drawing here.
#include "canvas/CanvasPainter.h"
#include "canvas/LinePalette.h"
#include "canvas/PaintTarget.h"
#include "platform/AlphaColor.h"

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

} // namespace skivora
