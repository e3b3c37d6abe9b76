#pragma once
// What the canvas queries (hit tests, selection, snapping, the editing tools' geometry) read:
// the document, its intersection list, the line-type palette and the view. The editor owns all
// of it; the context only refers to it, so one context can be made per call.
#include "canvas/InputEvents.h"
#include "canvas/LinePalette.h"
#include "canvas/ViewTransform.h"
#include "document/StitchLinks.h" // FindShapeById
#include "platform/PointF.h"

#include <cstdint>

class KeptShapeBoxes;
class TIntersections;
class TSK_Path;
class TShapeList;

namespace skivora {

class SnapIndex;

struct CanvasQueryContext {
  TShapeList& PathList;
  TIntersections& FIntersections;
  const LinePalette& FPalletList;
  ViewTransform view; // FScale and FOffset
  int32_t FActiveLayer = 0;
  // The canvas-to-model snap search the window runs for a click (5 pixels); empty: no snapping.
  SnapSearch snap;
  // The snap candidates of PathList by place, kept between calls; null: the searches scan.
  SnapIndex* snapIndex = nullptr;
  // The boxes of PathList's shapes, kept between calls; null: the hit tests scan every shape.
  KeptShapeBoxes* shapeBoxes = nullptr;

  // Canvas point to model point without snapping, rounded to 0.001 mm (ScreenToWorld).
  TPointF ScreenToWorld(const TPointF& canvasPoint) const { return view.screenToWorld(canvasPoint); }
  // The same with snapping on: the snapped point when the search finds one.
  TPointF ScreenToWorldSnapped(const TPointF& canvasPoint) const;
  TPointF WorldToScreen(const TPointF& model) const { return view.worldToScreen(model); }
};

// A tolerance of `pixels` canvas pixels as a model distance: the distance between the model
// points of the canvas points (0, 0) and (pixels, pixels), that is √2 · pixels along the
// diagonal at any zoom.
float PixelTolerance(const ViewTransform& view, float pixels);

// True when the shape's palette entry exists and is hidden and the shape carries no catalogue
// item (such a shape stays reachable, since it shows the item).
bool IsHiddenLineType(const TSK_Path& shape, const LinePalette& palette);
// The visibility of the entry FPalletList[FPalletIndex] itself; an index outside the palette
// counts as visible.
bool IsOwnPaletteEntryVisible(const TSK_Path& shape, const LinePalette& palette);

} // namespace skivora
