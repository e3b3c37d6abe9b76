/*
 * Applies one-step edits to the selected shapes and records each edit in the undo history once the
 * shapes have changed. Thickness and opacity are altered in place and carried over to the mandala
 * copies, while reversal searches the document itself for selected paths. Splitting templates
 * takes two passes: the old shapes are cut up and removed first, then the pieces are added. An
 * edit that changes nothing takes no snapshot.
 */
#include "tools/ShapeEdits.h"

#include "canvas/KeyboardRules.h"
#include "document/EditorState.h"
#include "document/MandalaState.h"
#include "document/UndoHistory.h"
#include "geometry/MandalaSections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/ClipboardCommands.h"
#include "tools/EditContext.h"
#include "tools/MandalaCopies.h"
#include "tools/PathConversion.h"

#include <algorithm>
#include <memory>
#include <set>

namespace skivora {

namespace {

void finish(const EditContext& ctx, bool changed)
{
  if (!changed) return;
  TakeUndoSnapshot(ctx);
  ctx.services.RefreshCanvas();
}

} // namespace

bool StepSelectedThickness(const EditContext& ctx, float direction)
{
  const float step = direction > 0 ? 0.5f : -0.5f;
  bool changed = false;
  for (TSK_Path* s : ctx.GetSelectedShapes(true, true)) {
    // The limit is tested on the value before the step, so 19.5 still grows to 20.0, and at 20.0
    // the shape is skipped.
    if (step > 0 ? s->FThickness >= 20.0f : s->FThickness <= 1.0f) continue;
    s->FThickness += step;
    UpdateMandalaCopies(ctx, *s, false);
    changed = true;
  }
  finish(ctx, changed);
  return changed;
}

bool StepSelectedOpacity(const EditContext& ctx, bool up)
{
  bool changed = false;
  for (TSK_Path* s : ctx.GetSelectedShapes(true, true)) {
    if (!isKind(*s, TShapeKind::Other)) continue;
    if (up ? s->FOpacity >= 1.0f : s->FOpacity <= 0.2f) continue;
    // The clamp catches a step that would overshoot: 0.95 going up gives 1.0 rather than 1.05, and
    // 0.25 going down gives 0.2.
    s->FOpacity = up ? std::min(1.0f, s->FOpacity + 0.1f) : std::max(0.2f, s->FOpacity - 0.1f);
    UpdateMandalaCopies(ctx, *s, false);
    changed = true;
  }
  finish(ctx, changed);
  return changed;
}

bool ReverseSelectedPaths(const EditContext& ctx)
{
  bool changed = false;
  for (TSK_Path* s : ctx.document()) {
    if (!s->FSelected || !IsLineArcOrBezier(*s)) continue;
    s->reversePath();
    changed = true;
  }
  ctx.services.RefreshCanvas();
  // Recorded at once: left for the next step, an undo in between would lose the reversal.
  if (changed) TakeUndoSnapshot(ctx);
  return changed;
}

bool SeparateTemplatesIntoShapes(const EditContext& ctx)
{
  std::vector<std::unique_ptr<TSK_Path>> pieces;
  std::set<int32_t> handledMandalas;
  bool any = false;
  for (TSK_Path* s : ctx.GetSelectedShapes(true, true)) {
    if (!isKind(*s, TShapeKind::Other)) continue;
    const int32_t mandala = s->FMandalaID;
    if (mandala > 0 && !handledMandalas.insert(mandala).second) continue;
    // The pieces wait outside the document, because the template's data must be read before the
    // shape is removed below.
    SplitPathData(ctx.shapeFactory(), s->Data(), pieces, 0, 1.0f);
    any = true;
    if (mandala > 0) {
      RemoveMandalaShapes(ctx, mandala);
    } else {
      ctx.document().removeShapes({s});
    }
  }
  const MandalaState& m = ctx.state.mandala;
  for (auto& piece : pieces) {
    piece->SetSelected(true);
    const bool member = m.FIsMandalaMode && IsLineArcOrBezier(*piece);
    if (member) {
      // The section count is kept within 2 to 36, so a setting of 1 is stored as 2 and the section
      // lookup uses that same number.
      const int n = std::clamp(m.FNumSections, 2, 36);
      piece->FMandalaID = ctx.document().getNextID();
      piece->FMandalaCenter = m.FLastMandalaCenter;
      piece->FMandalaRotation = m.FRotation;
      piece->FNumMandalaSections = n;
      piece->FMandalaSectionID = MandalaSectionOf(n, m.FLastMandalaCenter, piece->FStartPt, m.FRotation);
    }
    TSK_Path* added = ctx.addToDocument(std::move(piece));
    ctx.UpdateIntersectionsOf(added);
    // Copies are made last, once the piece has its mandala fields and is in the document.
    if (member) UpdateMandalaCopies(ctx, *added, false);
  }
  if (any) {
    ctx.services.RefreshCanvas();
    TakeUndoSnapshot(ctx);
  }
  return any;
}

bool SeparateTemplatesOnKey(const EditContext& ctx)
{
  if (IsRepeatedWithin(ctx.state, "F8", 400)) return false;
  return SeparateTemplatesIntoShapes(ctx);
}

} // namespace skivora
