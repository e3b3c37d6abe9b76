#include "document/UndoHistory.h"

#include "document/DocumentRepairs.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/TextEditState.h"
#include "document/UndoState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <stdexcept>
#include <unordered_map>

namespace skivora {
namespace {

TShapeList& documentOf(const UndoContext& ctx)
{
  const auto& document = ctx.state.document.PathList;
  if (!document) throw std::logic_error("The document has not been made yet");
  return *document;
}

void recordSnapshot(const UndoContext& ctx)
{
  EditorState& state = ctx.state;
  TShapeList& document = documentOf(ctx);
  if (ctx.repair && (state.settings.FOptions.ShowStitchPattern || ctx.services.isLeatherSimulatorActive() ||
                     document.FNumAlwaysShowStitchSimulator > 0))
    ctx.repair->repairBeforeSnapshot(state);
  document.FLastOperatedTime = currentDocumentTime();
  state.document.MarkModified(true);

  auto snapshot = std::make_unique<TShapeList>(state.settings.documentLookup(), state.settings.FLangID);
  snapshot->copyLayersFrom(document);
  for (TSK_Path* shape : document) {
    RoundLineEnds(*shape);
    const int32_t layer = shape->FLayerID;
    snapshot->add(shape->createCopy(), layer);
  }
  snapshot->FIsChanged = true;

  TIntersectionList intersections;
  intersections.reserve(size_t(state.document.FIntersections.Count()));
  for (const auto& rec : state.document.FIntersections) {
    auto copy = rec->createCopy();
    copy->FPathID1 = rec->FPath1 ? rec->FPath1->ID() : -1;
    copy->FPathID2 = rec->FPath2 ? rec->FPath2->ID() : -1;
    intersections.push_back(std::move(copy));
  }

  state.undo.FUndoList.push_back(std::move(snapshot));
  state.undo.FUndoIntersectionList.push_back(std::move(intersections));
  ClearRedoHistory(state.undo);
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshLint();
}

// Text editing and a stitching run in progress end before the document is replaced; references
// into the document let go of their shapes as the shapes leave.
void leavePendingEdits(const UndoContext& ctx)
{
  EditorState& state = ctx.state;
  if (state.text.FEditingText) {
    ctx.services.LeaveTextEditing();
    state.text.FEditingText = nullptr;
  }
  if (state.stitch.FStitchingCount > 0) {
    state.stitch.FStitchingCount = 0;
    ctx.services.clearStitchIntersections();
  }
}

// Replaces the document by a copy of the snapshot and its intersections.
void restoreSnapshot(const UndoContext& ctx, const TShapeList& snapshot, const TIntersectionList& intersections,
                     bool keepSelection)
{
  EditorState& state = ctx.state;
  TShapeList& document = documentOf(ctx);
  // The memo is not part of a snapshot: it stays as the user wrote it.
  const std::string memo = document.FMemo;
  document.clearAll();
  document.FMemo = memo;

  document.FIsChanged = snapshot.FIsChanged;
  document.copyLayersFrom(snapshot);
  std::unordered_map<int32_t, TSK_Path*> byId;
  for (const TSK_Path* stored : snapshot) {
    auto copy = stored->createCopy();
    if (!keepSelection) copy->SetSelected(false);
    TSK_Path* shape = copy.get();
    const int32_t layer = shape->FLayerID;
    document.add(std::move(copy), layer);
    byId.try_emplace(shape->ID(), shape); // the first shape with an id answers for it
  }

  for (const auto& rec : intersections) {
    const auto first = byId.find(rec->FPathID1);
    const auto second = byId.find(rec->FPathID2);
    // A record whose shape is gone is dropped rather than restored with a missing shape.
    if (first == byId.end() || second == byId.end()) continue;
    auto copy = std::make_unique<TIntersection>(rec->FPoint, first->second, second->second);
    copy->FIsCrossing = rec->FIsCrossing;
    state.document.FIntersections.Add(std::move(copy));
  }
  document.countNumOfAlwaysShowStitchSimulator();

  ctx.services.RefreshLayerList();
  ctx.services.RefreshCanvas();
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshLint();
}

} // namespace

void TakeUndoSnapshot(const UndoContext& ctx)
{
  if (ctx.state.undo.FUndoStepDepth > 0) {
    ctx.state.undo.FUndoStepChanged = true;
    return;
  }
  recordSnapshot(ctx);
}

bool UndoLastChange(const UndoContext& ctx)
{
  EditorState& state = ctx.state;
  FlushPendingSnapshot(ctx);
  if (state.undo.FUndoList.size() < 2) return false;
  leavePendingEdits(ctx);
  state.input.Clicked_Points.clear();
  BusyCursor busy(ctx.services);

  state.undo.FRedoList.push_back(std::move(state.undo.FUndoList.back()));
  state.undo.FUndoList.pop_back();
  state.undo.FRedoIntersectionList.push_back(std::move(state.undo.FUndoIntersectionList.back()));
  state.undo.FUndoIntersectionList.pop_back();

  restoreSnapshot(ctx, *state.undo.FUndoList.back(), state.undo.FUndoIntersectionList.back(), false);
  state.selection.FSelectionCount = 0;
  return true;
}

bool RedoLastChange(const UndoContext& ctx)
{
  EditorState& state = ctx.state;
  if (state.undo.FRedoList.empty()) return false;
  leavePendingEdits(ctx);
  BusyCursor busy(ctx.services);

  state.undo.FUndoList.push_back(std::move(state.undo.FRedoList.back()));
  state.undo.FRedoList.pop_back();
  state.undo.FUndoIntersectionList.push_back(std::move(state.undo.FRedoIntersectionList.back()));
  state.undo.FRedoIntersectionList.pop_back();

  restoreSnapshot(ctx, *state.undo.FUndoList.back(), state.undo.FUndoIntersectionList.back(), true);
  return true;
}

bool RevertToLastSnapshot(const UndoContext& ctx)
{
  EditorState& state = ctx.state;
  state.undo.FUndoStepChanged = false;
  if (state.undo.FUndoList.empty()) return false;
  leavePendingEdits(ctx);
  TShapeList& document = documentOf(ctx);
  const bool changed = document.FIsChanged; // a failed command changes nothing, this flag neither
  restoreSnapshot(ctx, *state.undo.FUndoList.back(), state.undo.FUndoIntersectionList.back(), true);
  document.FIsChanged = changed;
  return true;
}

void FlushPendingSnapshot(const UndoContext& ctx)
{
  EditorState& state = ctx.state;
  if (state.undo.FRequireSnapshotRotate == 0 && state.undo.FRequireSnapshotScale == 0) return;
  state.undo.FRequireSnapshotRotate = 0;
  state.undo.FRequireSnapshotScale = 0;
  TakeUndoSnapshot(ctx);
}

void ClearUndoHistory(UndoState& history)
{
  history.FUndoList.clear();
  history.FUndoIntersectionList.clear();
}

void ClearRedoHistory(UndoState& history)
{
  history.FRedoList.clear();
  history.FRedoIntersectionList.clear();
}

bool CanUndo(const UndoState& history)
{
  return history.FUndoList.size() > 1;
}

bool CanRedo(const UndoState& history)
{
  return !history.FRedoList.empty();
}

UndoStep::UndoStep(const UndoContext& ctx) : m_ctx(ctx)
{
  ++m_ctx.state.undo.FUndoStepDepth;
}

UndoStep::~UndoStep()
{
  EditorState& state = m_ctx.state;
  if (--state.undo.FUndoStepDepth > 0 || !state.undo.FUndoStepChanged) return;
  state.undo.FUndoStepChanged = false;
  try {
    recordSnapshot(m_ctx);
  } catch (...) {
    // Out of memory or a failing service: the next snapshot records the document as it is.
  }
}

void UndoStep::changed()
{
  m_ctx.state.undo.FUndoStepChanged = true;
}

} // namespace skivora
