/*
 * Turns the simulated thread on or off and flips the flags on single holes. Both settings switches
 * driven by a key or box go through setShown and then repair the stitch order if the result is on.
 * The last two functions compare first, report whether anything changed and leave the repaint to
 * the caller.
 */
#include "tools/StitchSimulationCommands.h"

#include "canvas/KeyboardRules.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "tools/StitchOrder.h"

namespace skivora {
namespace {

// A key that also reaches its action acts once.
constexpr int64_t kKeyRepeatGuardMs = 400;

void setShown(EditorState& state, bool show)
{
  state.settings.FOptions.ShowStitchPattern = show;
  state.settings.FSettingsControls.chkShowStitchPattern = show;
}

} // namespace

void ShowHideStitchingSimulator(const EditContext& ctx)
{
  EditorState& s = ctx.state;
  // Tested before anything is changed, because a second delivery of the same key press would turn
  // the setting straight back.
  if (IsRepeatedWithin(s, "F6", kKeyRepeatGuardMs)) return;
  setShown(s, !s.settings.FOptions.ShowStitchPattern);
  if (s.settings.FOptions.ShowStitchPattern) FixStitchOrderIfBroken(s);
  ctx.services.RefreshCanvas();
}

void StoreShowStitchesBox(EditorState& state, bool ticked)
{
  setShown(state, ticked);
  if (ticked) FixStitchOrderIfBroken(state);
}

void ToggleAlwaysShowStitchSimulator(const EditContext& ctx)
{
  if (!ctx.state.document.PathList) return;
  for (TSK_Path* shape : ctx.GetSelectedShapes(false, false))
    if (isKind(*shape, TShapeKind::StitchHole)) shape->FAlwaysShowStitchSimulator = !shape->FAlwaysShowStitchSimulator;
  // The flags were written directly on the shapes, so the document's count has to be taken again
  // before the repaint.
  ctx.document().countNumOfAlwaysShowStitchSimulator();
  ctx.services.RefreshCanvas();
  TakeUndoSnapshot(ctx);
}

bool SetStitchPatternShown(EditorState& state, bool show)
{
  if (show == state.settings.FOptions.ShowStitchPattern) return false;
  setShown(state, show);
  return true;
}

bool UpdateHideStrokes(EditorState& state, bool boxTicked, bool leatherSimulatorPressed)
{
  const bool hide = boxTicked && leatherSimulatorPressed;
  if (hide == state.paint.FHideStrokeLines) return false;
  state.paint.FHideStrokeLines = hide;
  return true;
}

} // namespace skivora
