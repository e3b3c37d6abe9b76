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
#include "geometry/ShapeRecord.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace skivora {
namespace {

TShapeList& documentOf(const UndoContext& ctx)
{
  const auto& document = ctx.state.document.PathList;
  if (!document) throw std::logic_error("The document has not been made yet");
  return *document;
}

// The previous snapshot's copies by position, then by id: a shape mostly keeps its place from
// one step to the next, so the id table is only built once a shape has moved in the order.
class PreviousRecords {
public:
  explicit PreviousRecords(const UndoSnapshot* previous) : m_previous(previous) {}

  const ShapeRecord* find(size_t index, int32_t id)
  {
    if (!m_previous) return nullptr;
    const auto& shapes = m_previous->shapes;
    if (index < shapes.size() && shapes[index]->ID() == id) return &shapes[index];
    // A shape made since the previous snapshot (one added at the end) has a larger id than any
    // stored there: there is nothing to find, and no reason to build the id table.
    if (id > m_previous->largestId) return nullptr;
    if (!m_indexed) {
      m_indexed = true;
      m_byId.reserve(shapes.size());
      for (const ShapeRecord& record : shapes) m_byId.try_emplace(record->ID(), &record);
    }
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
  }

private:
  const UndoSnapshot* m_previous;
  bool m_indexed = false;
  std::unordered_map<int32_t, const ShapeRecord*> m_byId;
};

bool sameStored(const StoredIntersection& a, const StoredIntersection& b)
{
  return std::bit_cast<uint64_t>(a.point) == std::bit_cast<uint64_t>(b.point) && a.pathId1 == b.pathId1 &&
         a.pathId2 == b.pathId2 && a.crossing == b.crossing;
}

StoredIntersections storeIntersections(const TIntersections& live, const StoredIntersections& previous)
{
  auto stored = std::make_shared<std::vector<StoredIntersection>>();
  stored->reserve(size_t(live.Count()));
  for (const auto& rec : live)
    stored->push_back(
        {rec->FPoint, rec->FPath1 ? rec->FPath1->ID() : -1, rec->FPath2 ? rec->FPath2->ID() : -1, rec->FIsCrossing});
  if (previous && std::equal(stored->begin(), stored->end(), previous->begin(), previous->end(), sameStored))
    return previous;
  return stored;
}

// A new undo step of the live document. The listed shapes (in document order) then leave the
// document, and the step keeps those it needs as its records instead of copies of them.
void recordSnapshot(const UndoContext& ctx, const std::vector<TSK_Path*>& leaving = {})
{
  EditorState& state = ctx.state;
  TShapeList& document = documentOf(ctx);
  if (ctx.repair && (state.settings.FOptions.ShowStitchPattern || ctx.services.isLeatherSimulatorActive() ||
                     document.FNumAlwaysShowStitchSimulator > 0))
    ctx.repair->repairBeforeSnapshot(state);
  document.FLastOperatedTime = currentDocumentTime();
  state.document.MarkModified(true);

  UndoState& history = state.undo;
  auto snapshot = std::make_unique<UndoSnapshot>(state.settings.documentLookup(), state.settings.FLangID);
  snapshot->layers().copyLayersFrom(document);
  snapshot->shapes.reserve(size_t(document.count()));
  PreviousRecords previous(history.FUndoList.empty() ? nullptr : history.FUndoList.back().get());
  // Leaving shapes that are to be their own records, with their places in the snapshot.
  std::vector<std::pair<size_t, TSK_Path*>> recordsToTake;
  size_t nextLeaving = 0;
  for (TSK_Path* shape : document) {
    snapshot->largestId = std::max(snapshot->largestId, shape->ID());
    const bool leaves = nextLeaving < leaving.size() && leaving[nextLeaving] == shape;
    if (leaves) ++nextLeaving;
    const ShapeRecord* record = previous.find(snapshot->shapes.size(), shape->ID());
    // A stored LINE has rounded ends, and rounding them again changes nothing: a shape equal to
    // its stored copy needs no rounding.
    if (record && SameShapeRecord(*shape, **record)) {
      snapshot->shapes.push_back(*record);
      continue;
    }
    RoundLineEnds(*shape);
    if (record && SameShapeRecord(*shape, **record)) {
      snapshot->shapes.push_back(*record);
    } else if (leaves) {
      recordsToTake.emplace_back(snapshot->shapes.size(), shape);
      snapshot->shapes.emplace_back();
    } else {
      snapshot->shapes.push_back(ShapeRecord(shape->createCopy()));
    }
  }
  snapshot->FIsChanged = true;
  snapshot->serial = ++history.FLastSerial;
  const uint64_t serial = snapshot->serial;

  StoredIntersections intersections =
      storeIntersections(state.document.FIntersections,
                         history.FUndoIntersectionList.empty() ? nullptr : history.FUndoIntersectionList.back());

  if (!leaving.empty()) {
    // The shapes leave once their intersections are stored. What a copy would carry is the
    // shape's own; the rest of it (caches, click marks) is never read from a record.
    std::vector<std::unique_ptr<TSK_Path>> taken = document.takeShapes(leaving);
    auto next = taken.begin();
    for (const auto& [index, shape] : recordsToTake) {
      const auto it = std::find_if(next, taken.end(), [shape = shape](const auto& t) { return t.get() == shape; });
      if (it == taken.end()) {
        // A shape the document did not own is still its owner's: it is copied.
        snapshot->shapes[index] = ShapeRecord(shape->createCopy());
        continue;
      }
      snapshot->shapes[index] = ShapeRecord(std::move(*it));
      next = it + 1;
    }
  }

  history.FUndoList.push_back(std::move(snapshot));
  history.FUndoIntersectionList.push_back(std::move(intersections));
  ClearRedoHistory(history);
  ctx.services.UpdateSelectionActions();
  if (leaving.empty())
    ctx.services.RefreshLintAtStep(serial);
  else
    ctx.services.RefreshLint(); // the document is no longer the step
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

// The live shapes by id, built on the first shape that is not at its stored place; an id two
// shapes share answers for neither.
class LiveShapes {
public:
  explicit LiveShapes(const std::vector<TSK_Path*>& shapes) : m_shapes(shapes) {}

  // The index of the live shape that may be the stored shape at `index`, or -1.
  int find(size_t index, int32_t id)
  {
    if (index < m_shapes.size() && m_shapes[index]->ID() == id) return int(index);
    if (!m_indexed) {
      m_indexed = true;
      m_byId.reserve(m_shapes.size());
      for (size_t i = 0; i < m_shapes.size(); ++i) {
        const auto [it, added] = m_byId.try_emplace(m_shapes[i]->ID(), int(i));
        if (!added) it->second = -1;
      }
    }
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? -1 : it->second;
  }

private:
  const std::vector<TSK_Path*>& m_shapes;
  bool m_indexed = false;
  std::unordered_map<int32_t, int> m_byId;
};

// The restored shapes by id, the first in the snapshot's order answering for an id that several
// share. A sorted array: a whole document's ids cost one sort, not a table entry each.
class ShapesById {
public:
  explicit ShapesById(const std::vector<ShapeRecord>& shapes)
  {
    m_entries.reserve(shapes.size());
    for (const ShapeRecord& record : shapes) m_entries.push_back({record->ID(), nullptr});
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
  }
  bool unique() const
  {
    return std::adjacent_find(m_entries.begin(), m_entries.end(),
                              [](const Entry& a, const Entry& b) { return a.id == b.id; }) == m_entries.end();
  }
  // The shape restored for the id, unless one answers for it already.
  void offer(int32_t id, TSK_Path* shape)
  {
    const auto it = first(id);
    if (it != m_entries.end() && it->id == id && !it->shape) it->shape = shape;
  }
  // Null when no restored shape has the id.
  TSK_Path* find(int32_t id) const
  {
    const auto it =
        std::lower_bound(m_entries.begin(), m_entries.end(), id, [](const Entry& e, int32_t v) { return e.id < v; });
    return it != m_entries.end() && it->id == id ? it->shape : nullptr;
  }

private:
  struct Entry {
    int32_t id;
    TSK_Path* shape;
  };
  std::vector<Entry>::iterator first(int32_t id)
  {
    return std::lower_bound(m_entries.begin(), m_entries.end(), id, [](const Entry& e, int32_t v) { return e.id < v; });
  }
  std::vector<Entry> m_entries;
};

// A live record and a stored one name the same shapes (by id) at the same point.
bool sameRecord(const TIntersection& live, const StoredIntersection& stored)
{
  return live.FPath1 && live.FPath2 && live.FPath1->ID() == stored.pathId1 && live.FPath2->ID() == stored.pathId2 &&
         std::bit_cast<uint64_t>(live.FPoint) == std::bit_cast<uint64_t>(stored.point) &&
         live.FIsCrossing == stored.crossing;
}

struct RecordKey {
  const TSK_Path* a;
  const TSK_Path* b;
  uint64_t point;
  bool crossing;
  bool operator==(const RecordKey&) const = default;
};
struct RecordKeyHash {
  size_t operator()(const RecordKey& k) const
  {
    const size_t h = std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
    return (h * 0x9E3779B97F4A7C15ull) ^ k.point ^ size_t(k.crossing);
  }
};

// Makes the live intersection list the stored one, keeping the live records that already are
// stored ones. Both lists mostly agree record for record; where they part, the rest of the live
// list is looked up by shapes and point. The live records left over go before the missing ones
// are made, so that none of them turns a stored record away as a duplicate.
void restoreIntersections(TIntersections& live, const std::vector<StoredIntersection>& stored, const ShapesById& byId,
                          const std::unordered_set<const TSK_Path*>& copied)
{
  struct Planned {
    int liveIndex; // -1: a record to make
    const StoredIntersection* rec;
    TSK_Path* first;
    TSK_Path* second;
  };
  const int liveCount = live.Count();
  std::vector<Planned> plan;
  plan.reserve(stored.size());
  std::vector<int> keep;
  keep.reserve(stored.size());
  std::unordered_map<RecordKey, std::vector<int>, RecordKeyHash> rest;
  bool lookUp = false;
  int next = 0;
  for (const StoredIntersection& rec : stored) {
    if (!lookUp && next < liveCount && sameRecord(*live[next], rec)) {
      keep.push_back(next);
      plan.push_back({next++, &rec, nullptr, nullptr});
      continue;
    }
    TSK_Path* const first = byId.find(rec.pathId1);
    TSK_Path* const second = byId.find(rec.pathId2);
    // A record whose shape is gone is dropped rather than restored with a missing shape.
    if (!first || !second) continue;
    const bool fresh = copied.count(first) || copied.count(second);
    if (!fresh && !lookUp) {
      lookUp = true;
      for (int i = liveCount - 1; i >= next; --i) {
        const TIntersection& r = *live[i];
        rest[{r.FPath1, r.FPath2, std::bit_cast<uint64_t>(r.FPoint), r.FIsCrossing}].push_back(i);
      }
    }
    if (!fresh) {
      const auto it = rest.find({first, second, std::bit_cast<uint64_t>(rec.point), rec.crossing});
      if (it != rest.end() && !it->second.empty()) {
        keep.push_back(it->second.back());
        plan.push_back({it->second.back(), &rec, nullptr, nullptr});
        it->second.pop_back();
        continue;
      }
    }
    plan.push_back({-1, &rec, first, second});
  }
  live.rearrange(keep); // the kept records now stand at 0 .. keep.size() - 1, in stored order

  std::vector<int> order;
  order.reserve(plan.size());
  int kept = 0;
  for (const Planned& p : plan) {
    if (p.liveIndex >= 0) {
      order.push_back(kept++);
      continue;
    }
    auto copy = std::make_unique<TIntersection>(p.rec->point, p.first, p.second);
    copy->FIsCrossing = p.rec->crossing;
    const int index = live.Add(std::move(copy));
    if (index >= 0) order.push_back(index);
  }
  if (order.size() != keep.size()) live.rearrange(order);
  for (const auto& rec : live) rec->FPathID1 = rec->FPathID2 = -1;
}

// Replaces the document by the snapshot and its intersections. Every reference into the document
// lets go of its shape as when the whole document is replaced; a shape that already equals its
// stored copy then stays in place instead of being copied again.
void restoreSnapshot(const UndoContext& ctx, const UndoSnapshot& snapshot,
                     const std::vector<StoredIntersection>& intersections, bool keepSelection)
{
  EditorState& state = ctx.state;
  TShapeList& document = documentOf(ctx);

  ShapesById byId(snapshot.shapes);
  const bool uniqueIds = byId.unique();

  // Which live shapes stay: with ids the snapshot gives twice, none.
  const std::vector<TSK_Path*> live = document.items();
  std::vector<TSK_Path*> restored(snapshot.shapes.size(), nullptr);
  std::vector<char> stays(live.size(), 0);
  if (uniqueIds) {
    LiveShapes liveShapes(live);
    for (size_t j = 0; j < snapshot.shapes.size(); ++j) {
      const int k = liveShapes.find(j, snapshot.shapes[j]->ID());
      if (k < 0 || stays[size_t(k)] || !IsFreshCopyOf(*live[size_t(k)], *snapshot.shapes[j])) continue;
      stays[size_t(k)] = 1;
      restored[j] = live[size_t(k)];
    }
  }
  std::vector<TSK_Path*> leaving, staying;
  for (size_t k = 0; k < live.size(); ++k) (stays[k] ? staying : leaving).push_back(live[k]);

  // The memo is not part of a snapshot: it stays as the user wrote it.
  const std::string memo = document.FMemo;
  document.removeShapes(leaving);
  if (!staying.empty() && document.hasListeners()) document.tellShapesLeaving(ShapeRemoval(staying));
  document.clearAllButShapes();
  document.FMemo = memo;

  document.FIsChanged = snapshot.FIsChanged;
  document.copyLayersFrom(snapshot.layers());
  std::unordered_set<const TSK_Path*> copied;
  for (size_t j = 0; j < snapshot.shapes.size(); ++j) {
    const TSK_Path& stored = *snapshot.shapes[j];
    TSK_Path* shape = restored[j];
    if (!shape) {
      auto copy = stored.createCopy();
      shape = copy.get();
      document.add(std::move(copy), stored.FLayerID);
      copied.insert(shape);
      restored[j] = shape;
    }
    shape->SetSelected(keepSelection && stored.FSelected);
    byId.offer(shape->ID(), shape);
  }
  document.rearrange(restored);

  restoreIntersections(state.document.FIntersections, intersections, byId, copied);
  document.countNumOfAlwaysShowStitchSimulator();

  ctx.services.RefreshLayerList();
  ctx.services.RefreshCanvas();
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshLintAtStep(snapshot.serial);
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

void TakeUndoSnapshotThenRemove(const UndoContext& ctx, const std::vector<TSK_Path*>& leaving)
{
  if (ctx.state.undo.FUndoStepDepth > 0) {
    ctx.state.undo.FUndoStepChanged = true;
    documentOf(ctx).removeShapes(leaving);
    return;
  }
  recordSnapshot(ctx, leaving);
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

  restoreSnapshot(ctx, *state.undo.FUndoList.back(), *state.undo.FUndoIntersectionList.back(), false);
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

  restoreSnapshot(ctx, *state.undo.FUndoList.back(), *state.undo.FUndoIntersectionList.back(), true);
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
  restoreSnapshot(ctx, *state.undo.FUndoList.back(), *state.undo.FUndoIntersectionList.back(), true);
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
