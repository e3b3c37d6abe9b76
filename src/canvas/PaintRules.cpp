/*
 * Decides what a paint shows and how, from the shapes, the palette and the editor's state, without
 * changing any of them. The functions cover successive questions about a shape: its place in the
 * order, its palette entry, whether it is drawn, and its stroke and opacity. Separate from these,
 * addPaintWork sums up the load shape by shape, and isLongPaint weighs that total, turned into
 * milliseconds, together with the duration of the last whole paint.
 */
#include "canvas/PaintRules.h"

#include "document/EditorState.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Guid.h"

#include <algorithm>
#include <cmath>

namespace skivora {

bool hasCatalogItem(const TSK_Path& shape)
{
  return !shape.FCatalogGUID.empty() && shape.FCatalogGUID != EmptyGuidString;
}

TStrokeDefs ApplyStrokeDefs(bool blackBackground)
{
  TStrokeDefs d;
  d.SelectionColor = 0xFFFF5500;
  d.RulerColor = blackBackground ? 0xFFFFA500 : 0xFFFF8C00;
  d.RulerTextColor = blackBackground ? 0xFFFFFFFF : 0xFF333333;
  d.RulerPathColor = 0xFF0000FF;
  d.OffsetTempColor = blackBackground ? 0xFFFF00FF : 0xFFBB00BB;
  d.SelectionThickness = 2.0f;
  d.DotRadius = 0.45f;
  d.RulerThickness = 1.0f;
  return d;
}

// A NaN scale fails the comparison too and yields 0, the same result as a scale of 1.
float zoomLog10(float scale)
{
  return scale > 0.0f ? std::log10(scale) : 0.0f;
}

float screenStrokeWidth(float thickness, float scale)
{
  return screenStrokeWidthAtLog(thickness, zoomLog10(scale));
}

// A thickness of 2 gives 1.5 at scale 1, 2 at scale 10 and 2.5 at scale 100. The comparison is
// negated so that a NaN width also ends at the minimum.
float screenStrokeWidthAtLog(float thickness, float logScale)
{
  const float t = thickness + logScale / 2.0f - 0.5f;
  if (!(t >= kMinScreenStrokeWidth)) return kMinScreenStrokeWidth;
  return t;
}

// Two passes keep the document order within each group, and holes coming last puts them on top of
// the lines they sit on.
std::vector<TSK_Path*> paintOrder(const TShapeList& document)
{
  std::vector<TSK_Path*> order;
  order.reserve(size_t(document.count()));
  for (TSK_Path* shape : document)
    if (!isKind(*shape, TShapeKind::StitchHole)) order.push_back(shape);
  for (TSK_Path* shape : document)
    if (isKind(*shape, TShapeKind::StitchHole)) order.push_back(shape);
  return order;
}

// Differs from GetPalletOfShape for indexes inside the palette: index 0 means entry 0 rather than
// a search by colour, and a stitching hole uses its own index instead of entry 36. The result can
// be null, which isShapeDrawn treats as a visible line type.
const TDrawPallet* paletteEntryForPaint(const TSK_Path& shape, const LinePalette& palette)
{
  if (palette.contains(shape.FPalletIndex)) return &palette[shape.FPalletIndex];
  return palette.GetPalletOfShape(shape);
}

bool isShapeDrawn(const TSK_Path& shape, const TDrawPallet* entry, const EditorState& state, const TShapeList& document,
                  const CanvasSwitches& switches)
{
  const bool isHole = isKind(shape, TShapeKind::StitchHole);
  // Hidden stroke lines spare stitching holes and shapes with a catalogue item; for other shapes
  // this outranks the palette entry.
  const bool hidden = state.paint.FHideStrokeLines && !hasCatalogItem(shape) && !isHole;
  if (hidden) return false;
  const bool simulated = isHole && (state.settings.FOptions.ShowStitchPattern || shape.FAlwaysShowStitchSimulator);
  const bool drawn = simulated || !entry || entry->FIsVisible ||
                     (hasCatalogItem(shape) && switches.chkSimulatorOn && switches.chkFillOn);
  // The layer has the last word: even a simulated hole disappears with its layer.
  return drawn && document.GetlayerVisible(shape.FLayerID);
}

bool IsNotForPrintStyle(const TSK_Path& shape, const LinePalette& palette)
{
  for (int i = 0; i < palette.size(); ++i) {
    const TDrawPallet& e = palette[i];
    if (!e.FIgnoreInPrinting) continue;
    // Compares the shape's own copies of the style, not its index, and the thickness must match
    // exactly. GetColor makes the outcome depend on the background mode in force.
    if (e.GetColor() == shape.FColor && e.FThickness == shape.FThickness && e.FDash == shape.FDash) return true;
  }
  return false;
}

ShapeStroke SetShapeStroke(const TSK_Path& shape, const LinePalette& palette, const EditorState& state,
                           const PaintTarget& target, const TStrokeDefs& strokeDefs)
{
  return SetShapeStroke(shape, palette, state, target, strokeDefs, zoomLog10(target.view.scale.x));
}

ShapeStroke SetShapeStroke(const TSK_Path& shape, const LinePalette& palette, const EditorState& state,
                           const PaintTarget& target, const TStrokeDefs& strokeDefs, float logScale)
{
  TDrawPallet e;
  if (palette.contains(shape.FPalletIndex)) {
    e.copyFrom(palette[shape.FPalletIndex]);
  } else {
    // The mode must be set before the colour, because SetColor writes the colour of the mode in
    // force. The other way round, on a white background, GetColor would return the default black
    // instead of the shape's colour.
    e.FIsBlackBackgroundMode = state.paint.FIsBlackBackgroundMode;
    e.SetColor(shape.FColor);
    e.FDash = shape.FDash;
  }
  // Thickness comes from the shape even when colour and dash come from the palette.
  e.FThickness = shape.FThickness;
  const TAlphaColor color = e.GetColor();

  ShapeStroke out;
  if (target.printing) {
    const TAlphaColor printColor = target.print.chkPrintInColor ? color : 0xFF000000;
    out.fill = printColor;
    out.stroke.color = printColor;
    out.stroke.dash = shape.FDash;
    const float printed = std::max(0.0f, target.print.printThicknessFactor * shape.FThickness);
    // In the preview, the switch keeps lines left out of printing at their printed width.
    // Otherwise they get thickness 0 below, as they do on paper.
    if (target.previewing && (target.print.chkShowNotForPrintLines || !IsNotForPrintStyle(shape, palette))) {
      out.stroke.thickness = printed;
      return out;
    }
    out.stroke.thickness = IsNotForPrintStyle(shape, palette) ? 0.0f : printed;
    return out;
  }
  const float t = screenStrokeWidthAtLog(shape.FThickness, logScale);
  // Returns before the selection colour is considered, and leaves the fill unset.
  if (shape.FIsSymmetryTarget) {
    out.stroke = {state.paint.FColor_Centerline, 2.5f, TStrokeDash::Dot};
    return out;
  }
  // Selection recolours the stroke alone; the fill keeps the shape's colour.
  out.stroke = {shape.FSelected ? strokeDefs.SelectionColor : color, t, e.FDash};
  out.fill = color;
  return out;
}

float GetLayerOpacity(const TSK_Path& shape, const EditorState& state, const PaintTarget& target,
                      const CanvasSwitches& switches)
{
  if (target.isPage() || switches.chkHighlightActiveLayer || state.layers.FIgnoreLayer ||
      shape.FLayerID == state.layers.FActiveLayer)
    return 1.0f;
  return 0.5f;
}

void addPaintWork(PaintWork& work, const TSK_Path& shape, const TRectF& box, const TRectF& visible, float scale)
{
  ++work.shapes;
  // Boxes that merely touch the visible edge still count as shown. A culled shape adds to the
  // shapes count and nothing else.
  if (box.Right < visible.Left || box.Left > visible.Right || box.Bottom < visible.Top || box.Top > visible.Bottom)
    return;
  ++work.shapesShown;
  // A line, an arc or an ellipse is drawn from its geometry: two points' worth at least.
  work.points += size_t(std::max(shape.Data().Count(), 2));
  // The stroke runs at most across its box, and never further than across the canvas.
  const double across = double(visible.Right - visible.Left) * double(scale);
  const double down = double(visible.Bottom - visible.Top) * double(scale);
  // With 100 by 100 mm visible at 10 pixels per mm, a box of 300 by 2 mm adds 1000 + 20 = 1020
  // pixels rather than 3020.
  const double width = std::min(double(box.Right - box.Left) * double(scale), across);
  const double height = std::min(double(box.Bottom - box.Top) * double(scale), down);
  // A NaN sum fails this test, so one bad box cannot spoil the running total.
  if (width + height > 0.0) work.strokePixels += width + height;
}

double estimatedPaintMs(const PaintWork& work, const PaintCosts& costs)
{
  // For example, 1000 shapes, all shown, with 100000 points and 100000 stroke pixels cost 300 +
  // 8000 + 150000 + 5000 µs by default, about 163 ms, which is below the 250 ms limit.
  const double us = double(work.shapes) * costs.passedUs + double(work.shapesShown) * costs.shapeUs +
                    double(work.points) * costs.pointUs + work.strokePixels * costs.pixelUs;
  return us / 1000.0;
}

bool isLongPaint(const PaintWork& work, double lastWholePaintMs, double longMs, double longLastMs)
{
  // Either condition is enough, so a slow last paint marks the next one as long however small its
  // estimate.
  return estimatedPaintMs(work) >= longMs || lastWholePaintMs >= longLastMs;
}

} // namespace skivora
