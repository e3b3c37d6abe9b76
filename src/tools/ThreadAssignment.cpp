/*
 * Applies a thread to stitch holes while the picker is open and can take it back. The constructor
 * fixes the target holes and copies their threads and the affected settings before anything
 * changes. preview writes straight into the holes and settings, accept records that state for
 * undo, and cancel writes the copies back. The targets are plain pointers, so the holes must
 * outlive this object's use of them.
 */
#include "tools/ThreadAssignment.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "stitching/ThreadCatalog.h"

#include <optional>

namespace skivora {
namespace {

std::vector<TSK_Path*> holesOf(const std::vector<TSK_Path*>& shapes)
{
  std::vector<TSK_Path*> holes;
  for (TSK_Path* s : shapes)
    if (isKind(*s, TShapeKind::StitchHole)) holes.push_back(s);
  return holes;
}

} // namespace

ThreadColorChange::ThreadColorChange(const EditContext& ctx) : m_ctx(ctx)
{
  TSK_Options& o = ctx.state.settings.FOptions;
  if (ctx.state.document.PathList) {
    m_targets = holesOf(ctx.GetSelectedShapes(true, false));
    if (m_targets.empty()) m_targets = holesOf({ctx.document().begin(), ctx.document().end()});
  }
  m_holeCount = m_targets.size();
  m_initialCode = o.LastThreadCode;
  m_initialDiameter = o.ThreadDiameterMm;
  // The first target with a code decides, and those without one are passed over: codes "", "A",
  // "B" open the picker with "A". If none has a code, the last thread set above stands.
  for (TSK_Path* hole : m_targets)
    if (!hole->FThreadCode.empty()) {
      m_initialCode = hole->FThreadCode;
      m_initialDiameter = hole->FThreadDiameter;
      break;
    }
  for (TSK_Path* hole : m_targets)
    m_saved.push_back({hole, hole->FThreadCode, hole->FThreadDiameter, hole->FThreadColor});
  m_savedCycleMm = o.ThreadCycleMm;
  m_savedLeatherMm = o.LeatherThicknessMm;
  m_savedStartPhase = o.ThreadStartPhase;
  m_savedShowStitchPattern = o.ShowStitchPattern;
}

float ThreadColorChange::initialCycleMm() const
{
  return ThreadCycleLength(m_initialCode, m_ctx.state.settings.FOptions.ThreadCycleMm);
}

void ThreadColorChange::preview(const ThreadChoice& choice)
{
  TSK_Options& o = m_ctx.state.settings.FOptions;
  o.ThreadCycleMm = choice.cycleMm;
  o.LeatherThicknessMm = choice.leatherMm;
  o.ThreadStartPhase = choice.startPhase;
  // Cycle, leather and start phase are already stored at this point; without a colour the holes
  // stay as they are and nothing is repainted.
  if (choice.code.empty()) return;
  TThreadColorInfo info;
  // A code the catalogue doesn't know still sets code and diameter, but each hole keeps its own
  // colour.
  const bool known = FindThreadColor(choice.code, info);
  // No undo step until OK: the holes tell their listeners, so the history copies them again.
  for (TSK_Path* hole : m_targets)
    hole->SetThread(choice.code, choice.diameterMm, known ? std::optional(info.Color) : hole->FThreadColor);
  o.ShowStitchPattern = true;
  m_ctx.services.RefreshCanvas();
}

void ThreadColorChange::accept(const ThreadChoice& choice)
{
  // The holes aren't written here: they carry what the latest preview gave them, so the accepted
  // choice must have been previewed.
  TSK_Options& o = m_ctx.state.settings.FOptions;
  // Without a chosen colour the holes kept what they had; so does the last thread, which every
  // hole without a code of its own is drawn in.
  if (!choice.code.empty()) o.LastThreadCode = choice.code;
  if (choice.diameterMm > 0.0f) o.ThreadDiameterMm = choice.diameterMm;
  m_ctx.services.RefreshCanvas();
  TakeUndoSnapshot(m_ctx);
}

void ThreadColorChange::cancel()
{
  // LastThreadCode and ThreadDiameterMm need no restoring, since preview leaves them alone.
  for (const SavedHole& s : m_saved) s.hole->SetThread(s.code, s.diameter, s.color);
  TSK_Options& o = m_ctx.state.settings.FOptions;
  o.ThreadCycleMm = m_savedCycleMm;
  o.LeatherThicknessMm = m_savedLeatherMm;
  o.ThreadStartPhase = m_savedStartPhase;
  o.ShowStitchPattern = m_savedShowStitchPattern;
  m_ctx.services.RefreshCanvas();
}

} // namespace skivora
