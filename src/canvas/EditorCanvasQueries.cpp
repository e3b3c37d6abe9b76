/*
 * Gathers fields from the separate parts of the editor state into the bundles that canvas queries
 * and snap searches take. Nothing is searched here; what the state does not hold, such as the
 * intersection lists and the tool flags, comes in as arguments. The snap flags are those of the
 * moment of the call, but the result also keeps pointers into the state, so it must not outlive
 * it.
 */
#include "canvas/EditorCanvasQueries.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/StitchState.h"
#include "document/ViewState.h"
#include "geometry/MandalaSections.h"

#include <algorithm>

namespace skivora {

CanvasQueryContext queryContextOf(EditorState& state, TIntersections& intersections, const LinePalette& palette)
{
  // PathList must be set before this call, since it is dereferenced here.
  return CanvasQueryContext{*state.document.PathList,
                            intersections,
                            palette,
                            ViewTransform{state.view.FScale, state.view.FOffset},
                            state.layers.FActiveLayer,
                            {}};
}

SnapSettings snapSettingsOf(EditorState& state, const SnapToolState& tools)
{
  SnapSettings s;
  s.FShowGrid = state.paint.FShowGrid;
  s.FGridTick = state.paint.FGridTick;
  s.unitMode = state.settings.FOptions.UnitMode;
  s.selectToolActive = tools.selectToolActive;
  s.FIsShapeDragging = state.input.FIsShapeDragging;
  // One flag feeds both settings: a shape drag also counts as a moving selection.
  s.selectionMoving = state.input.FIsShapeDragging;
  s.FIsEdgeDragging = state.input.FIsEdgeDragging;
  s.bezierHandleDragging = tools.bezierHandleDragging;
  const MandalaState& m = state.mandala;
  // The centre follows the pointer until the click that places it.
  s.mandalaCentreDragging = m.FIsMandalaCenterChangeMode;
  s.FIsMandalaMode = m.FIsMandalaMode;
  s.FIsMandalaCenterChangeMode = m.FIsMandalaCenterChangeMode;
  s.FLastMandalaCenter = m.FLastMandalaCenter;
  // The section count is held within 2 to 36 before the template is built. Outside mandala mode no
  // points are filled in.
  if (m.FIsMandalaMode)
    s.mandalaTemplatePoints = GetMandalaTemplatePoints(std::clamp(m.FNumSections, 2, 36), m.FLastMandalaCenter,
                                                       m.FRotation, m.FMandala_Circle_Guides, m.FMandala_Circle_Factor);
  s.FSnapPoints = &state.snap.FSnapPoints;
  s.FStitchIntersections = tools.FStitchIntersections;
  s.FStitchIsecOverflowLogged = &state.stitch.FStitchIsecOverflowLogged;
  s.paintErrorLog = tools.paintErrorLog;
  return s;
}

} // namespace skivora
