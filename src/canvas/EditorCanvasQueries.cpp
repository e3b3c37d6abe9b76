#include "canvas/EditorCanvasQueries.h"

#include "document/EditorState.h"

namespace skivora {

CanvasQueryContext queryContextOf(EditorState& state, TIntersections& intersections, const LinePalette& palette)
{
  return CanvasQueryContext{
      *state.PathList, intersections, palette, ViewTransform{state.FScale, state.FOffset}, state.FActiveLayer, {}};
}

SnapSettings snapSettingsOf(EditorState& state, const SnapToolState& tools)
{
  SnapSettings s;
  s.FShowGrid = state.FShowGrid;
  s.FGridTick = state.FGridTick;
  s.unitMode = state.FOptions.UnitMode;
  s.selectToolActive = tools.selectToolActive;
  s.FIsShapeDragging = state.FIsShapeDragging;
  s.FIsEdgeDragging = state.FIsEdgeDragging;
  s.bezierHandleDragging = tools.bezierHandleDragging;
  s.mandalaCentreDragging = tools.mandalaCentreDragging;
  s.FIsMandalaMode = state.FIsMandalaMode;
  s.FIsMandalaCenterChangeMode = state.FIsMandalaCenterChangeMode;
  s.FLastMandalaCenter = state.FLastMandalaCenter;
  s.mandalaTemplatePoints = tools.mandalaTemplatePoints;
  s.FSnapPoints = &state.FSnapPoints;
  s.FStitchIntersections = tools.FStitchIntersections;
  s.FStitchIsecOverflowLogged = &state.FStitchIsecOverflowLogged;
  s.paintErrorLog = tools.paintErrorLog;
  return s;
}

} // namespace skivora
