#pragma once
// Painting the canvas: background, grid, rulers, overlay colours, the print-area frames and the
// warnings painted over the drawing. A print keeps nothing here: it paints through a target of
// its own.
#include "platform/AlphaColor.h"
#include "platform/PointF.h"

#include <string>

namespace skivora {

struct PaintState {
  bool FIsBlackBackgroundMode = true;
  bool FShowGrid = true;
  float FGridTick = 0.0f;
  TRectF FSelectedBoundary;
  bool FShowRuler = false;
  bool FRulerFixed = false;
  TPointF FRulerRealSt;
  bool FShowDimensionShapes = true;
  TAlphaColor FHandleColor = 0;
  TAlphaColor FColor_Drawing = 0;
  TAlphaColor FColor_Centerline = 0;
  std::string FLastPaintError;
  bool FShowPrintAreas = true;
  bool FIsPrintAreaAvailable = false;
  bool FShowPathDirec = false;
  bool FShowDblClickLilneTypeChangeWarning = false;
  bool FSplitNotSelectedWarning = false;
  bool FShow_intersections = false;
  bool FHideStrokeLines = false;
  int FLintHoveredIndex = -1;
};

} // namespace skivora
