/*
 * Moves whole-document copies between an undo and a redo stack, each paired entry by entry with a
 * stack of intersection lists, so every push, pop or clear here touches both of a pair. Recording
 * copies the live document onto the undo pair and empties the redo pair. Undo and redo shift one
 * entry across, then rebuild the live document from the top of the undo pair. Intersections travel
 * by shape id and are bound to the new shape copies on restore. While an UndoStep is open, a depth
 * counter and a changed flag in the editor state hold recording back.
 */
#include "tools/UndoHistory.h"

#include "document/EditorState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "translations/TMultiLang.h"

#include <unordered_map>

namespace skivora {
namespace {

// Holds the busy state for one scope, so that it ends on every way out of undo or redo, an
// exception included.
class BusyCursor {
public:
  explicit BusyCursor(EditorServices& services) : m_services(services) { m_services.setBusy(true); }
  ~BusyCursor() { m_services.setBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

private:
  EditorServices& m_services;
};

std::unique_ptr<TShapeList> makeSnapshotList(const EditorState& state)
{
  TMultiLang* table = state.FMultiLang;
  TranslationLookup lookup = englishDocumentText;
  // The lookup holds the bare table pointer: the table has to live as long as a list may call it.
  if (table)
    lookup = [table](std::string_view langId, std::string_view key) { return table->getTranslation(langId, key); };
  return std::make_unique<TShapeList>(lookup, state.FLangID);
}

void recordSnapshot(const EditContext& ctx)
{
  EditorState& state = ctx.state;
  TShapeList& document = ctx.document();
  // Comes before the copying below, so what the call changes in the document is in the snapshot
  // too.
  if (state.FOptions.ShowStitchPattern || ctx.services.isLeatherSimulatorActive() ||
      document.FNumAlwaysShowStitchSimulator > 0)
    ctx.services.FixStitchOrderIfBroken();
  document.FLastOperatedTime = currentDocumentTime();
  state.MarkModified(true);

  std::unique_ptr<TShapeList> snapshot = makeSnapshotList(state);
  snapshot->copyLayersFrom(document);
  for (TSK_Path* shape : document) {
    // Rounds the live shape, not the copy: both then hold the same ends.
    RoundLineEnds(*shape);
    const int32_t layer = shape->FLayerID;
    snapshot->add(shape->createCopy(), layer);
  }
  snapshot->FIsChanged = true;

  TIntersectionList intersections;
  intersections.reserve(size_t(state.FIntersections.Count()));
  for (const auto& rec : state.FIntersections) {
    auto copy = rec->createCopy();
    // Copied shapes have other addresses, so the ids tie a record to its shapes; -1 stands for a
    // side without one.
    copy->FPathID1 = rec->FPath1 ? rec->FPath1->ID() : -1;
    copy->FPathID2 = rec->FPath2 ? rec->FPath2->ID() : -1;
    intersections.push_back(std::move(copy));
  }

  // Both lists are complete before the first push: a failure while copying leaves the stacks as
  // they were.
  state.FUndoList.push_back(std::move(snapshot));
  state.FUndoIntersectionList.push_back(std::move(intersections));
  // After two undos from three snapshots the stacks hold 1 and 2; a new change makes that 2 and 0.
  ClearRedoHistory(state);
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshLint();
}

// Text editing and a stitching run in progress end before the document is replaced; references
// into the document let go of their shapes as the shapes leave.
void leavePendingEdits(const EditContext& ctx)
{
  EditorState& state = ctx.state;
  if (state.FEditingText) {
    ctx.services.LeaveTextEditing();
    state.FEditingText = nullptr;
  }
  if (state.FStitchingCount > 0) {
    state.FStitchingCount = 0;
    ctx.services.clearStitchIntersections();
  }
}

// Replaces the document by a copy of the snapshot and its intersections.
void restoreSnapshot(const EditContext& ctx, const TShapeList& snapshot, const TIntersectionList& intersections,
                     bool keepSelection)
{
  EditorState& state = ctx.state;
  TShapeList& document = ctx.document();
  // The memo is not part of a snapshot: it stays as the user wrote it.
  const std::string memo = document.FMemo;
  document.clearAll();
  document.FMemo = memo;

  document.FIsChanged = snapshot.FIsChanged;
  // The layers go in before the shapes, which are added by layer id.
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
    state.FIntersections.Add(std::move(copy));
  }
  // Counted anew from the restored shapes; recordSnapshot reads this number.
  document.countNumOfAlwaysShowStitchSimulator();

  ctx.services.RefreshLayerList();
  ctx.services.RefreshCanvas();
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshLint();
}

} // namespace

void TakeUndoSnapshot(const EditContext& ctx)
{
  // Three requests inside one open step set the same flag and give one snapshot at its end.
  if (ctx.state.FUndoStepDepth > 0) {
    ctx.state.FUndoStepChanged = true;
    return;
  }
  recordSnapshot(ctx);
}

bool UndoLastChange(const EditContext& ctx)
{
  EditorState& state = ctx.state;
  // Comes before the size test: an owed snapshot may be the second one that makes undo possible.
  FlushPendingSnapshot(ctx);
  if (state.FUndoList.size() < 2) return false;
  leavePendingEdits(ctx);
  state.Clicked_Points.clear();
  BusyCursor busy(ctx.services);

  // With 3 undo snapshots and no redo this leaves 2 and 1. The new top is restored but stays on
  // the stack, as it stands for the live document.
  state.FRedoList.push_back(std::move(state.FUndoList.back()));
  state.FUndoList.pop_back();
  state.FRedoIntersectionList.push_back(std::move(state.FUndoIntersectionList.back()));
  state.FUndoIntersectionList.pop_back();

  restoreSnapshot(ctx, *state.FUndoList.back(), state.FUndoIntersectionList.back(), false);
  state.FSelectionCount = 0;
  return true;
}

bool RedoLastChange(const EditContext& ctx)
{
  EditorState& state = ctx.state;
  if (state.FRedoList.empty()) return false;
  leavePendingEdits(ctx);
  BusyCursor busy(ctx.services);

  state.FUndoList.push_back(std::move(state.FRedoList.back()));
  state.FRedoList.pop_back();
  state.FUndoIntersectionList.push_back(std::move(state.FRedoIntersectionList.back()));
  state.FRedoIntersectionList.pop_back();

  restoreSnapshot(ctx, *state.FUndoList.back(), state.FUndoIntersectionList.back(), true);
  return true;
}

void FlushPendingSnapshot(const EditContext& ctx)
{
  EditorState& state = ctx.state;
  if (state.FRequireSnapshotRotate == 0 && state.FRequireSnapshotScale == 0) return;
  // Zeroed first, so a flush reached from within the snapshot returns at once; rotation and
  // scaling owed together give one snapshot.
  state.FRequireSnapshotRotate = 0;
  state.FRequireSnapshotScale = 0;
  TakeUndoSnapshot(ctx);
}

void ClearUndoHistory(EditorState& state)
{
  state.FUndoList.clear();
  state.FUndoIntersectionList.clear();
}

void ClearRedoHistory(EditorState& state)
{
  state.FRedoList.clear();
  state.FRedoIntersectionList.clear();
}

bool CanUndo(const EditorState& state)
{
  return state.FUndoList.size() > 1;
}

bool CanRedo(const EditorState& state)
{
  return !state.FRedoList.empty();
}

UndoStep::UndoStep(const EditContext& ctx) : m_ctx(ctx)
{
  ++m_ctx.state.FUndoStepDepth;
}

UndoStep::~UndoStep()
{
  EditorState& state = m_ctx.state;
  // The flag is shared by all nested steps: a change reported by an inner one is recorded when the
  // outermost closes.
  if (--state.FUndoStepDepth > 0 || !state.FUndoStepChanged) return;
  state.FUndoStepChanged = false;
  // An exception leaving a destructor would end the program, and this one may run while another
  // exception unwinds.
  try {
    recordSnapshot(m_ctx);
  } catch (...) {
    // Out of memory or a failing service: the next snapshot records the document as it is.
  }
}

void UndoStep::changed()
{
  m_ctx.state.FUndoStepChanged = true;
}

} // namespace skivora
