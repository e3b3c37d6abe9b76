/*
 * Converts canvas points and pixel tolerances to model units through the view, and decides from
 * the palette whether a shape's line type shows.
 */
#include "canvas/CanvasQueryContext.h"

#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Guid.h"

namespace skivora {

TPointF CanvasQueryContext::ScreenToWorldSnapped(const TPointF& canvasPoint) const
{
  return view.screenToWorld(canvasPoint, snap, false);
}

float PixelTolerance(const ViewTransform& view, float pixels)
{
  // Subtracting two mapped points cancels the view's offset; at 1 mm per pixel, 5 pixels give
  // about 7.07 mm.
  const TPointF a = view.screenToWorld(TPointF{0.0f, 0.0f});
  const TPointF b = view.screenToWorld(TPointF{pixels, pixels});
  return float((b - a).length());
}

bool IsHiddenLineType(const TSK_Path& shape, const LinePalette& palette)
{
  const TDrawPallet* entry = palette.GetPalletOfShape(shape);
  if (!entry || entry->FIsVisible) return false;
  // An empty string and EmptyGuidString both mean no item.
  const bool carriesCatalogItem = !shape.FCatalogGUID.empty() && shape.FCatalogGUID != EmptyGuidString;
  return !carriesCatalogItem;
}

bool IsOwnPaletteEntryVisible(const TSK_Path& shape, const LinePalette& palette)
{
  // Must precede the indexing below.
  if (!palette.contains(shape.FPalletIndex)) return true;
  return palette[shape.FPalletIndex].FIsVisible;
}

} // namespace skivora
