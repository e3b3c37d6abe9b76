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
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/ShapePrefetch.h"
#include "geometry/ShapeRecord.h"
#include "platform/FlatSet.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace skivora {
namespace {

TShapeList& documentOf(const UndoContext& ctx)
{
  const auto& document = ctx.state.document.PathList;
  if (!document) throw std::logic_error("The document has not been made yet");
  return *document;
}

StoredPlace placeOf(const TSK_Path& shape)
{
  return {shape.ID(), shape.FSelected, isKind(shape, TShapeKind::StitchHole)};
}

// The places of a snapshot, read from its copies when it does not know them.
StoredPlaces placesOf(const UndoSnapshot& snapshot)
{
  if (snapshot.places && snapshot.places->size() == snapshot.shapes.size()) return snapshot.places;
  auto places = std::make_shared<std::vector<StoredPlace>>();
  places->reserve(snapshot.shapes.size());
  for (const ShapeRecord& record : snapshot.shapes) places->push_back(placeOf(*record));
  return places;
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

StoredIntersection storedOf(const TIntersection& rec)
{
  return {rec.FPoint, rec.FPath1 ? rec.FPath1->ID() : -1, rec.FPath2 ? rec.FPath2->ID() : -1, rec.FIsCrossing};
}

// The live list as a snapshot keeps it. `since`: how the live list came from the one `previous`
// stores (SnapshotWatch::recordsSinceMark); the records that stayed are then taken over from it
// without a look at them, and only the chunks that lost records are copied.
StoredIntersections storeIntersections(const TIntersections& live, const StoredIntersections& previous,
                                       std::optional<SnapshotWatch::RecordsSinceMark> since = std::nullopt)
{
  const size_t count = size_t(live.Count());
  if (since && previous && since->marked == previous->size()) {
    if (since->removals.empty() && count == since->marked) return previous;
    auto stored = std::make_shared<StoredIntersectionList>(*previous);
    for (std::span<const uint32_t> removal : since->removals) {
      // Indexes past the stored records took out records added since, which are not stored yet.
      const auto end = std::lower_bound(removal.begin(), removal.end(), uint32_t(stored->size()));
      stored->erase(removal.first(size_t(end - removal.begin())));
    }
    if (stored->size() <= count) {
      for (size_t i = stored->size(); i < count; ++i) stored->push_back(storedOf(*live[int(i)]));
      return stored;
    }
  }
  auto stored = std::make_shared<StoredIntersectionList>();
  for (size_t i = 0; i < count; ++i) stored->push_back(storedOf(*live[int(i)]));
  if (previous && std::equal(stored->begin(), stored->end(), previous->begin(), previous->end(), sameStored))
    return previous;
  return stored;
}

// The same for what a shape holds outside itself and the comparison reads: its GUIDs (too long
// to be kept inside their strings) and its outline.
void prefetchHeld(const TSK_Path& shape)
{
  __builtin_prefetch(shape.FGUID.data());
  __builtin_prefetch(shape.FCatalogGUID.data());
  prefetchOutline(shape);
}

// Whether the live document may be taken for the newest snapshot as far as the editor's state
// tells: no wheel step owes its snapshot, no command is half done, no drag, text edit or
// stitching run goes on (each changes shapes before its snapshot).
bool nothingPending(const EditorState& state)
{
  const UndoState& history = state.undo;
  const InputState& input = state.input;
  return history.FRequireSnapshotRotate == 0 && history.FRequireSnapshotScale == 0 && history.FUndoStepDepth == 0 &&
         !history.FUndoStepChanged && !input.FIsMouseDown && !input.FIsShapeDragging && !input.FIsEdgeDragging &&
         !state.text.FEditingText && state.stitch.FStitchingCount == 0;
}

// Up to this many named shapes are each looked for in the document on their own; more are looked
// up in one pass over it.
constexpr size_t kFewNamed = 8;

// The places in `shapes` (the live document) whose record may differ from the one `before` keeps
// at the same place, in order, when a step that declared every change heard ends: the watch still
// holds from `before` on, its shapes come first, and what follows them joined since. Empty when
// not so known: then every shape is compared.
std::optional<std::vector<size_t>> heardPlaces(const EditorState& state, const std::vector<TSK_Path*>& shapes,
                                               const UndoSnapshot& before)
{
  const SnapshotWatch& watch = state.undo.FWatch;
  const size_t marked = before.shapes.size();
  const std::vector<TSK_Path*>* fields = watch.fieldsChanged();
  if (!fields || watch.markedSerial() != before.serial || !before.places || before.places->size() != marked ||
      shapes.size() < marked || !watch.holdsFirst(shapes) || !nothingPending(state))
    return std::nullopt;
  std::vector<TSK_Path*> named = watch.changed();
  named.insert(named.end(), fields->begin(), fields->end());

  std::vector<size_t> places;
  const auto first = shapes.begin();
  const auto joined = first + std::ptrdiff_t(marked);
  if (named.size() <= kFewNamed && size_t(shapes.end() - joined) <= kFewNamed) {
    for (const TSK_Path* shape : named) {
      if (std::find(joined, shapes.end(), shape) != shapes.end()) continue;
      if (const auto it = std::find(first, joined, shape); it != joined) places.push_back(size_t(it - first));
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
  } else {
    const PointerSet<TSK_Path> heard(named);
    for (size_t j = 0; j < marked; ++j)
      if (heard.contains(shapes[j])) places.push_back(j);
  }
  for (size_t j = marked; j < shapes.size(); ++j) places.push_back(j);
  return places;
}

// The record of a live shape for a new snapshot: `previous` when the shape equals it, else a new
// copy (or none yet, for a leaving shape that is to be its own record).
ShapeRecord recordOf(TSK_Path& shape, const ShapeRecord* previous, bool leaves)
{
  // A stored LINE has rounded ends, and rounding them again changes nothing: a shape equal to
  // its stored copy needs no rounding.
  if (previous && SameShapeRecord(shape, **previous)) return *previous;
  RoundLineEnds(shape);
  if (previous && SameShapeRecord(shape, **previous)) return *previous;
  if (leaves) return nullptr;
  return ShapeRecord(shape.createCopy());
}

// Fills `snapshot` from `before` and the shapes at `heard` places alone (heardPlaces): every other
// shape keeps the record and place it has there. The shapes whose record is new go to `changed`.
void recordHeard(UndoSnapshot& snapshot, const UndoSnapshot& before, const std::vector<TSK_Path*>& shapes,
                 const std::vector<size_t>& heard, std::vector<TSK_Path*>& changed)
{
  const size_t marked = before.shapes.size();
  snapshot.shapes = before.shapes;
  snapshot.shapes.resize(shapes.size());
  snapshot.largestId = before.largestId;
  int32_t alwaysShowStitchSimulator = before.alwaysShowStitchSimulator;
  std::shared_ptr<std::vector<StoredPlace>> places; // made once a place differs
  PreviousRecords previous(&before);
  for (const size_t j : heard) {
    TSK_Path& shape = *shapes[j];
    if (j < marked) alwaysShowStitchSimulator -= before.shapes[j]->FAlwaysShowStitchSimulator ? 1 : 0;
    if (shape.FAlwaysShowStitchSimulator) ++alwaysShowStitchSimulator;
    snapshot.largestId = std::max(snapshot.largestId, shape.ID());
    ShapeRecord record = recordOf(shape, previous.find(j, shape.ID()), false);
    if (j >= marked || record != before.shapes[j]) changed.push_back(&shape);
    snapshot.shapes.set(j, std::move(record));
    const StoredPlace place = placeOf(shape);
    if (!places && j < marked && (*before.places)[j] == place) continue;
    if (!places) {
      places = std::make_shared<std::vector<StoredPlace>>();
      places->reserve(shapes.size());
      *places = *before.places;
      places->resize(shapes.size());
    }
    (*places)[j] = place;
  }
  if (places)
    snapshot.places = std::move(places);
  else
    snapshot.places = before.places;
  snapshot.alwaysShowStitchSimulator = alwaysShowStitchSimulator;
}

// Fills `snapshot` by comparing every live shape with the record `before` keeps of it. The
// shapes of `leaving` that are to be their own records get none yet: their places go to
// `recordsToTake`.
void recordCompared(UndoSnapshot& snapshot, const UndoSnapshot* before, const std::vector<TSK_Path*>& shapes,
                    const std::vector<TSK_Path*>& leaving, std::vector<std::pair<size_t, TSK_Path*>>& recordsToTake)
{
  snapshot.shapes.reserve(shapes.size());
  PreviousRecords previous(before);
  auto places = std::make_shared<std::vector<StoredPlace>>();
  places->reserve(shapes.size());
  int32_t alwaysShowStitchSimulator = 0;
  size_t nextLeaving = 0;
  const ShapeRecords* stored = before ? &before->shapes : nullptr;
  for (size_t j = 0; j < shapes.size(); ++j) {
    TSK_Path* const shape = shapes[j];
    // The shapes and their stored copies lie all over the heap.
    if (j + kShapesAhead < shapes.size()) prefetchShape(shapes[j + kShapesAhead]);
    if (j + kHeldAhead < shapes.size()) prefetchHeld(*shapes[j + kHeldAhead]);
    if (stored && j + kShapesAhead < stored->size()) prefetchShape((*stored)[j + kShapesAhead].get());
    if (stored && j + kHeldAhead < stored->size()) prefetchHeld(*(*stored)[j + kHeldAhead]);
    snapshot.largestId = std::max(snapshot.largestId, shape->ID());
    places->push_back(placeOf(*shape));
    if (shape->FAlwaysShowStitchSimulator) ++alwaysShowStitchSimulator;
    const bool leaves = nextLeaving < leaving.size() && leaving[nextLeaving] == shape;
    if (leaves) ++nextLeaving;
    ShapeRecord record = recordOf(*shape, previous.find(snapshot.shapes.size(), shape->ID()), leaves);
    if (!record) recordsToTake.emplace_back(snapshot.shapes.size(), shape);
    snapshot.shapes.push_back(std::move(record));
  }
  if (before && before->places && *before->places == *places)
    snapshot.places = before->places;
  else
    snapshot.places = std::move(places);
  snapshot.alwaysShowStitchSimulator = alwaysShowStitchSimulator;
}

// What a snapshot made by comparison changed against `before` (StepChanges), from the two
// snapshots' places and records.
void noteComparedChanges(StepChanges& step, const UndoSnapshot& snapshot, const UndoSnapshot& before,
                         const std::vector<TSK_Path*>& shapes)
{
  const StoredPlaces was = placesOf(before);
  const size_t marked = was->size();
  if (shapes.size() < marked) return;
  for (size_t j = 0; j < marked; ++j)
    if ((*snapshot.places)[j].id != (*was)[j].id) return;
  for (size_t j = marked; j < shapes.size(); ++j)
    if ((*snapshot.places)[j].id <= before.largestId) return; // not known to be new
  for (size_t j = 0; j < shapes.size(); ++j)
    if (j >= marked || snapshot.shapes[j] != before.shapes[j]) step.changed.push_back(shapes[j]);
  step.known = true;
}

#ifndef NDEBUG
// The intersections stored after a step that said every change was heard must be the live ones.
void verifyHeardRecords(const StoredIntersectionList& stored, const TIntersections& live)
{
  bool same = stored.size() == size_t(live.Count());
  int i = 0;
  for (auto rec = stored.begin(); same && rec != stored.end(); ++rec) same = sameStored(*rec, storedOf(*live[i++]));
  if (same) return;
  std::fprintf(stderr, "Undo: a step said the document heard every change it made, but its intersections differ "
                       "from the stored ones.\n");
  std::abort();
}

// A snapshot made from what was heard must be the one a comparison of every shape makes.
void verifyHeard(const UndoSnapshot& snapshot, const std::vector<TSK_Path*>& shapes)
{
  const auto fail = [](size_t j, const TSK_Path& shape, const char* what) {
    std::fprintf(stderr, "Undo: a step said the document heard every change it made, but shape %d (place %zu) %s.\n",
                 int(shape.ID()), j, what);
    std::abort();
  };
  int32_t alwaysShowStitchSimulator = 0;
  for (size_t j = 0; j < shapes.size(); ++j) {
    const TSK_Path& shape = *shapes[j];
    if (!SameShapeRecord(shape, *snapshot.shapes[j])) fail(j, shape, "differs from its stored copy");
    if (!((*snapshot.places)[j] == placeOf(shape))) fail(j, shape, "has another stored place");
    if (shape.ID() > snapshot.largestId) fail(j, shape, "has an id above the stored largest");
    if (shape.FAlwaysShowStitchSimulator) ++alwaysShowStitchSimulator;
  }
  if (snapshot.places->size() != shapes.size() || alwaysShowStitchSimulator != snapshot.alwaysShowStitchSimulator) {
    std::fprintf(stderr, "Undo: a snapshot made from what was heard miscounts the document.\n");
    std::abort();
  }
}
#endif

// A new undo step of the live document. The listed shapes (in document order) then leave the
// document, and the step keeps those it needs as its records instead of copies of them.
// `heardOnly`: the step that ends declared every change heard (StepWrites::HeardOnly).
void recordSnapshot(const UndoContext& ctx, const std::vector<TSK_Path*>& leaving = {}, bool heardOnly = false)
{
  EditorState& state = ctx.state;
  TShapeList& document = documentOf(ctx);
  // The repair tells the document's listeners of every hole it relinks: a step that heard every
  // change still needs to look only at the shapes heard of.
  if (ctx.repair && (state.settings.FOptions.ShowStitchPattern || ctx.services.isLeatherSimulatorActive() ||
                     document.FNumAlwaysShowStitchSimulator > 0))
    ctx.repair->repairBeforeSnapshot(state);
  document.FLastOperatedTime = currentDocumentTime();
  state.document.MarkModified(true);

  UndoState& history = state.undo;
  auto snapshot = std::make_unique<UndoSnapshot>(state.settings.documentLookup(), state.settings.FLangID);
  snapshot->layers().copyLayersFrom(document);
  const UndoSnapshot* before = history.FUndoList.empty() ? nullptr : history.FUndoList.back().get();
  const std::vector<TSK_Path*>& shapes = document.items();
  const bool sameLayers = before && document.sameLayersAs(before->layers());
  StepChanges step;
  step.from = before ? before->serial : 0;
  std::optional<std::vector<size_t>> heard;
  if (heardOnly && leaving.empty() && sameLayers) heard = heardPlaces(state, shapes, *before);
  // Leaving shapes that are to be their own records, with their places in the snapshot.
  std::vector<std::pair<size_t, TSK_Path*>> recordsToTake;
  if (heard) {
    recordHeard(*snapshot, *before, shapes, *heard, step.changed);
    step.known = true;
#ifndef NDEBUG
    verifyHeard(*snapshot, shapes);
#endif
  } else {
    recordCompared(*snapshot, before, shapes, leaving, recordsToTake);
    if (sameLayers && leaving.empty()) noteComparedChanges(step, *snapshot, *before, shapes);
  }
  snapshot->FIsChanged = true;
  snapshot->serial = ++history.FLastSerial;
  const uint64_t serial = snapshot->serial;
  step.to = serial;

  const TIntersections& liveRecords = state.document.FIntersections;
  const StoredIntersections& storedBefore =
      history.FUndoIntersectionList.empty() ? nullptr : history.FUndoIntersectionList.back();
  StoredIntersections intersections = storeIntersections(
      liveRecords, storedBefore, heard ? history.FWatch.recordsSinceMark(liveRecords) : std::nullopt);
#ifndef NDEBUG
  if (heard) verifyHeardRecords(*intersections, liveRecords);
#endif

  if (!leaving.empty()) {
    // The shapes leave once their intersections are stored. What a copy would carry is the
    // shape's own; the rest of it (caches, click marks) is never read from a record.
    std::vector<std::unique_ptr<TSK_Path>> taken = document.takeShapes(leaving);
    auto next = taken.begin();
    for (const auto& [index, shape] : recordsToTake) {
      const auto it = std::find_if(next, taken.end(), [shape = shape](const auto& t) { return t.get() == shape; });
      if (it == taken.end()) {
        // A shape the document did not own is still its owner's: it is copied.
        snapshot->shapes.set(index, ShapeRecord(shape->createCopy()));
        continue;
      }
      snapshot->shapes.set(index, ShapeRecord(std::move(*it)));
      next = it + 1;
    }
  }

  history.FUndoList.push_back(std::move(snapshot));
  history.FUndoIntersectionList.push_back(std::move(intersections));
  ClearRedoHistory(history);
  history.FLastStep = std::move(step);
  // Until the caller's next step the newest step holds shapes the document no longer has.
  if (leaving.empty())
    history.FWatch.mark(document.items(), state.document.FIntersections, serial);
  else
    history.FWatch.forget();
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
    ctx.services.EndTextEditing();
  }
  if (state.stitch.FStitchingCount > 0) {
    state.stitch.FStitchingCount = 0;
    ctx.services.clearStitchIntersections();
  }
}

// The live shapes by id, built on the first shape that is not at its stored place; an id two
// shapes share answers for neither. The ids come from the snapshot the live document equals
// when there is one, else from the shapes themselves.
class LiveShapes {
public:
  LiveShapes(const std::vector<TSK_Path*>& shapes, const std::vector<StoredPlace>* known)
      : m_shapes(shapes), m_known(known)
  {
  }

  int32_t idAt(size_t index) const { return m_known ? (*m_known)[index].id : m_shapes[index]->ID(); }
  bool stitchHoleAt(size_t index) const
  {
    return m_known ? (*m_known)[index].stitchHole : isKind(*m_shapes[index], TShapeKind::StitchHole);
  }

  // The index of the live shape that may be the stored shape at `index`, or -1.
  int find(size_t index, int32_t id)
  {
    if (index < m_shapes.size() && idAt(index) == id) return int(index);
    if (!m_indexed) {
      m_indexed = true;
      m_byId.reserve(m_shapes.size());
      for (size_t i = 0; i < m_shapes.size(); ++i) {
        const auto [it, added] = m_byId.try_emplace(idAt(i), int(i));
        if (!added) it->second = -1;
      }
    }
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? -1 : it->second;
  }

private:
  const std::vector<TSK_Path*>& m_shapes;
  const std::vector<StoredPlace>* m_known;
  bool m_indexed = false;
  std::unordered_map<int32_t, int> m_byId;
};

// The restored shapes by id, the first in the snapshot's order answering for an id that several
// share. A sorted array: a whole document's ids cost one sort (none when they already come in
// order), not a table entry each; the shapes are filled in once all are restored.
class ShapesById {
public:
  explicit ShapesById(const std::vector<StoredPlace>& places)
  {
    m_entries.reserve(places.size());
    for (size_t j = 0; j < places.size(); ++j) m_entries.push_back({places[j].id, j, nullptr});
    const auto byId = [](const Entry& a, const Entry& b) { return a.id < b.id; };
    if (!std::is_sorted(m_entries.begin(), m_entries.end(), byId))
      std::stable_sort(m_entries.begin(), m_entries.end(), byId);
  }
  bool unique() const
  {
    return std::adjacent_find(m_entries.begin(), m_entries.end(),
                              [](const Entry& a, const Entry& b) { return a.id == b.id; }) == m_entries.end();
  }
  // The restored shapes, at the snapshot's places.
  void fill(const std::vector<TSK_Path*>& restored)
  {
    for (Entry& e : m_entries) e.shape = restored[e.index];
  }
  // Null when no restored shape has the id.
  TSK_Path* find(int32_t id) const
  {
    if (m_entries.empty()) return nullptr;
    // Ids handed out one after another sit at their distance from the first: a drawing that lost
    // no shape answers without a search.
    const int64_t guess = int64_t(id) - int64_t(m_entries.front().id);
    if (guess >= 0 && guess < int64_t(m_entries.size()) && m_entries[size_t(guess)].id == id &&
        (guess == 0 || m_entries[size_t(guess) - 1].id != id))
      return m_entries[size_t(guess)].shape;
    const auto it =
        std::lower_bound(m_entries.begin(), m_entries.end(), id, [](const Entry& e, int32_t v) { return e.id < v; });
    return it != m_entries.end() && it->id == id ? it->shape : nullptr;
  }

private:
  struct Entry {
    int32_t id;
    size_t index; // in the snapshot
    TSK_Path* shape;
  };
  std::vector<Entry> m_entries;
};

// A live record and a stored one name the same shapes at the same point: the shapes the stored
// ids name in the restored document, which spares reading each shape for its id.
bool sameRecord(const TIntersection& live, const StoredIntersection& stored, const ShapesById& byId)
{
  return std::bit_cast<uint64_t>(live.FPoint) == std::bit_cast<uint64_t>(stored.point) &&
         live.FIsCrossing == stored.crossing && live.FPath1 && live.FPath2 &&
         live.FPath1 == byId.find(stored.pathId1) && live.FPath2 == byId.find(stored.pathId2);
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
void restoreIntersections(TIntersections& live, const StoredIntersectionList& stored, const ShapesById& byId,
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
    if (!lookUp && next < liveCount && sameRecord(*live[next], rec, byId)) {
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

// What the canvas draws of the layer tables: each layer's id, name, visibility and independence.
using LayerTable = std::vector<std::tuple<int32_t, std::string, bool, bool>>;
LayerTable layerTable(const TShapeList& document)
{
  LayerTable table;
  for (int32_t id : document.Layers())
    table.emplace_back(id, document.GetLayerName(id), document.GetlayerVisible(id), document.GetIsIndependentLayer(id));
  return table;
}

// The document's print pages, which a restore keeps.
struct PrintPages {
  std::vector<TPointF> offsets;
  std::vector<bool> targets;
  std::vector<int32_t> scales;
};
PrintPages printPages(const TShapeList& document)
{
  return {document.PrintOffset(), document.PrintTarget(), document.PrintScalePos()};
}

// The ids of the shapes a restore replaces by copies, asked for every stored record.
using ReplacedIds = FlatSet<int32_t, INT32_MIN>;

// How a live intersection list that holds the records of `from`, in their order, becomes one
// that holds those of `to`, when the two differ only in records of replaced shapes: the records
// of replaced shapes go (`dropped`, by index in `from`) and are made anew (`made`, by index in
// `to`); every other record stays. Empty when the lists differ otherwise.
struct RecordEdits {
  std::vector<size_t> dropped;
  std::vector<size_t> made;
};
std::optional<RecordEdits> recordEdits(const StoredIntersectionList& from, const StoredIntersectionList& to,
                                       const ReplacedIds& replaced)
{
  const auto namesReplaced = [&replaced](const StoredIntersection& rec) {
    return replaced.contains(rec.pathId1) || replaced.contains(rec.pathId2);
  };
  RecordEdits edits;
  size_t i = 0;
  size_t j = 0;
  auto a = from.begin();
  auto b = to.begin();
  while (i < from.size() || j < to.size()) {
    if (i < from.size() && j < to.size() && sameStored(*a, *b) && !namesReplaced(*a)) {
      ++i, ++a;
      ++j, ++b;
    } else if (i < from.size() && namesReplaced(*a)) {
      edits.dropped.push_back(i++);
      ++a;
    } else if (j < to.size() && namesReplaced(*b)) {
      edits.made.push_back(j++);
      ++b;
    } else {
      return std::nullopt;
    }
  }
  return edits;
}

// Asks for the lines of a shape that a restore reads of a shape it keeps without a comparison:
// the selection flag and the fields a copy starts afresh.
void prefetchFlags(const TSK_Path* shape)
{
  __builtin_prefetch(&shape->FSelected);
  __builtin_prefetch(&shape->FClickedPathIndex);
  __builtin_prefetch(&shape->FExportStrokeDashToSVG);
  __builtin_prefetch(&shape->FIsManuallyClicked);
}

// Replaces the document by the snapshot and its intersections. Every reference into the document
// lets go of its shape as when the whole document is replaced; a shape that already equals its
// stored copy then stays in place instead of being copied again.
//
// `current`, when given, is the snapshot the live document was left as (the one undo or redo
// leaves). Neighbouring snapshots share the copy of every shape that did not change, so a shape
// the two snapshots hold as the very same copy at the same place equals it already: it stays
// without a comparison, unless the document told of a change to it since (SnapshotWatch). Only
// its selection and click marks are looked at; they change without a snapshot.
void restoreSnapshot(const UndoContext& ctx, const UndoSnapshot& snapshot, const StoredIntersectionList& intersections,
                     bool keepSelection, const UndoSnapshot* current = nullptr,
                     const StoredIntersectionList* currentIntersections = nullptr)
{
  EditorState& state = ctx.state;
  TShapeList& document = documentOf(ctx);
  UndoState& history = state.undo;

  const StoredPlaces places = placesOf(snapshot);
  const size_t count = snapshot.shapes.size();
  ShapesById byId(*places);
  const bool uniqueIds = byId.unique();

  const std::vector<TSK_Path*> live = document.items();
  // `current` counts only while the document still lists the shapes it was left with; its places
  // then stand for the live shapes' ids and kinds.
  StoredPlaces currentPlaces;
  if (current && current->shapes.size() == live.size() && history.FWatch.holds(live))
    currentPlaces = placesOf(*current);
  const auto sharedAt = [&](size_t j) {
    return currentPlaces && j < live.size() && snapshot.shapes[j] == current->shapes[j];
  };
  PointerSet<const TSK_Path> changedSince;
  if (currentPlaces) changedSince = PointerSet<const TSK_Path>(history.FWatch.changed());
  // A shape kept without a comparison may differ from its stored copy in a field the watch heard
  // of apart from the geometry: the next snapshot is to look at it (null: too many to name).
  const std::vector<TSK_Path*>* heardFields = history.FWatch.fieldsChanged();
  PointerSet<const TSK_Path> fieldsSince;
  const bool anyFieldsHeard = currentPlaces && heardFields && !heardFields->empty();
  if (anyFieldsHeard) fieldsSince = PointerSet<const TSK_Path>(*heardFields);
  const bool fieldsKnown = !currentPlaces || heardFields != nullptr;

  // Which live shapes stay: with ids the snapshot gives twice, none. The selection of a shape
  // kept without a comparison is noted while its flags are at hand (-1: not noted).
  std::vector<TSK_Path*> restored(count, nullptr);
  std::vector<char> stays(live.size(), 0);
  std::vector<signed char> selectedBefore(count, -1);
  LiveShapes liveShapes(live, currentPlaces.get());
  if (uniqueIds) {
    for (size_t j = 0; j < count; ++j) {
      // The shapes lie all over the heap; of one kept without a comparison only its flags are read.
      if (const size_t a = j + kShapesAhead; a < count) {
        if (sharedAt(a)) {
          prefetchFlags(live[a]);
        } else {
          prefetchShape(snapshot.shapes[a].get());
          if (a < live.size()) prefetchShape(live[a]);
        }
      }
      if (const size_t h = j + kHeldAhead; h < count && !sharedAt(h)) {
        prefetchHeld(*snapshot.shapes[h]);
        if (h < live.size()) prefetchHeld(*live[h]);
      }
      if (sharedAt(j) && !stays[j] && !changedSince.contains(live[j]) && HasFreshCopyFields(*live[j])) {
        stays[j] = 1;
        restored[j] = live[j];
        selectedBefore[j] = live[j]->FSelected ? 1 : 0;
        continue;
      }
      const int k = liveShapes.find(j, (*places)[j].id);
      if (k < 0 || stays[size_t(k)] || !IsFreshCopyOf(*live[size_t(k)], *snapshot.shapes[j])) continue;
      stays[size_t(k)] = 1;
      restored[j] = live[size_t(k)];
    }
  }
  std::vector<TSK_Path*> leaving, staying;
  for (size_t k = 0; k < live.size(); ++k) (stays[k] ? staying : leaving).push_back(live[k]);

  // While the live intersection list still holds the records `current` stored, in their order,
  // only the records of replaced shapes change, when the two snapshots' lists differ in those
  // alone. Many replaced shapes: the whole list is gone through.
  TIntersections& records = state.document.FIntersections;
  std::optional<RecordEdits> recordChanges;
  constexpr size_t kFewReplaced = 64;
  if (currentPlaces && currentIntersections && uniqueIds && leaving.size() <= kFewReplaced &&
      history.FWatch.holdsRecords(records.revision()) && size_t(records.Count()) == currentIntersections->size()) {
    ReplacedIds replacedIds(leaving.size());
    for (size_t k = 0; k < live.size(); ++k)
      if (!stays[k]) replacedIds.insert((*currentPlaces)[k].id);
    recordChanges = recordEdits(*currentIntersections, intersections, replacedIds);
  }

  // Every shape keeps its place when each stored shape takes the place of the live shape with its
  // id, in the same painting order (stitching holes are painted after the other shapes).
  bool samePlaces = uniqueIds && live.size() == count;
  for (size_t j = 0; samePlaces && j < live.size(); ++j)
    samePlaces = liveShapes.idAt(j) == (*places)[j].id && liveShapes.stitchHoleAt(j) == (*places)[j].stitchHole;
  const LayerTable layersBefore = layerTable(document);
  RestoredShapes restoredShapes;

  // The memo and the print pages are not part of a snapshot: they stay as the user left them,
  // so that an undo of a drawing edit never takes arranged pages back to the single default one.
  std::string memo = std::move(document.FMemo);
  PrintPages pages = printPages(document);
  // With the records known, the leaving shapes' records are among those dropped below: no
  // search of the whole list.
  if (recordChanges)
    document.removeShapesKeepingRecords(leaving);
  else
    document.removeShapes(leaving);
  if (!staying.empty() && document.hasListeners()) document.tellShapesLeaving(ShapeRemoval(staying));
  document.clearAllButShapes();
  document.FMemo = std::move(memo);
  document.PrintOffset() = std::move(pages.offsets);
  document.PrintTarget() = std::move(pages.targets);
  document.PrintScalePos() = std::move(pages.scales);

  document.FIsChanged = snapshot.FIsChanged;
  document.copyLayersFrom(snapshot.layers());
  std::unordered_set<const TSK_Path*> copied;
  // The shapes that differ from their stored copies once put back: by the selection (undo
  // selects nothing) or by a field heard of (above).
  std::vector<size_t> differing;
  for (size_t j = 0; j < count; ++j) {
    TSK_Path* shape = restored[j];
    const bool selected = keepSelection && (*places)[j].selected;
    if ((!keepSelection && (*places)[j].selected) ||
        (anyFieldsHeard && selectedBefore[j] >= 0 && fieldsSince.contains(shape)))
      differing.push_back(j);
    if (!shape) {
      const TSK_Path& stored = *snapshot.shapes[j];
      auto copy = stored.createCopy();
      shape = copy.get();
      document.add(std::move(copy), stored.FLayerID);
      copied.insert(shape);
      restored[j] = shape;
      if (samePlaces) {
        restoredShapes.replaced.emplace_back(live[j], shape);
        restoredShapes.changed.push_back(shape);
      }
      shape->SetSelected(selected);
      continue;
    }
    const bool before = selectedBefore[j] < 0 ? shape->FSelected : selectedBefore[j] == 1;
    if (before == selected) continue;
    if (samePlaces) restoredShapes.changed.push_back(shape);
    shape->SetSelected(selected);
  }
  byId.fill(restored);
  document.rearrange(restored);

  if (recordChanges) {
    std::vector<std::pair<size_t, std::unique_ptr<TIntersection>>> made;
    made.reserve(recordChanges->made.size());
    size_t missing = 0;
    for (size_t j : recordChanges->made) {
      const StoredIntersection& rec = intersections[j];
      TSK_Path* const first = byId.find(rec.pathId1);
      TSK_Path* const second = byId.find(rec.pathId2);
      if (!first || !second) { // dropped, as restoreIntersections drops it
        ++missing;
        continue;
      }
      auto copy = std::make_unique<TIntersection>(rec.point, first, second);
      copy->FIsCrossing = rec.crossing;
      made.emplace_back(j - missing, std::move(copy));
    }
    records.edit(recordChanges->dropped, std::move(made));
  } else {
    restoreIntersections(records, intersections, byId, copied);
  }
  if (snapshot.places)
    document.FNumAlwaysShowStitchSimulator = snapshot.alwaysShowStitchSimulator;
  else
    document.countNumOfAlwaysShowStitchSimulator();
  history.FWatch.mark(document.items(), state.document.FIntersections, snapshot.serial);
  if (!fieldsKnown) history.FWatch.shapeFieldsUnknown();
  for (const size_t j : differing) history.FWatch.shapeFieldsChanged(*restored[j]);
  history.FLastStep = {0, snapshot.serial, false, {}};

  ctx.services.RefreshLayerList();
  const bool inPlace = samePlaces && layerTable(document) == layersBefore;
  if (inPlace)
    ctx.services.RefreshRestoredShapes(restoredShapes);
  else
    ctx.services.RefreshCanvas();
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshLintAtStep(snapshot.serial);
}

// Undo and Redo change the document as any edit does: the auto-save is to write the state they
// bring back, not keep the one before them.
void markStepTaken(const UndoContext& ctx)
{
  documentOf(ctx).FLastOperatedTime = currentDocumentTime();
  ctx.state.document.MarkModified(true);
}

} // namespace

void TakeUndoSnapshot(const UndoContext& ctx, StepWrites writes)
{
  if (ctx.state.undo.FUndoStepDepth > 0) {
    // The open step's own word on what it writes holds.
    ctx.state.undo.FUndoStepChanged = true;
    return;
  }
  recordSnapshot(ctx, {}, writes == StepWrites::HeardOnly);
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
  const bool settled = nothingPending(state);
  leavePendingEdits(ctx);
  state.input.Clicked_Points.clear();
  BusyCursor busy(ctx.services);

  state.undo.FRedoList.push_back(std::move(state.undo.FUndoList.back()));
  state.undo.FUndoList.pop_back();
  state.undo.FRedoIntersectionList.push_back(std::move(state.undo.FUndoIntersectionList.back()));
  state.undo.FUndoIntersectionList.pop_back();

  restoreSnapshot(ctx, *state.undo.FUndoList.back(), *state.undo.FUndoIntersectionList.back(), false,
                  settled ? state.undo.FRedoList.back().get() : nullptr,
                  settled ? state.undo.FRedoIntersectionList.back().get() : nullptr);
  state.selection.FSelectionCount = 0;
  markStepTaken(ctx);
  return true;
}

bool RedoLastChange(const UndoContext& ctx)
{
  EditorState& state = ctx.state;
  if (state.undo.FRedoList.empty()) return false;
  const bool settled = nothingPending(state);
  leavePendingEdits(ctx);
  BusyCursor busy(ctx.services);

  const UndoSnapshot* current = state.undo.FUndoList.empty() ? nullptr : state.undo.FUndoList.back().get();
  const StoredIntersectionList* currentIntersections =
      state.undo.FUndoIntersectionList.empty() ? nullptr : state.undo.FUndoIntersectionList.back().get();
  state.undo.FUndoList.push_back(std::move(state.undo.FRedoList.back()));
  state.undo.FRedoList.pop_back();
  state.undo.FUndoIntersectionList.push_back(std::move(state.undo.FRedoIntersectionList.back()));
  state.undo.FRedoIntersectionList.pop_back();

  restoreSnapshot(ctx, *state.undo.FUndoList.back(), *state.undo.FUndoIntersectionList.back(), true,
                  settled ? current : nullptr, settled ? currentIntersections : nullptr);
  markStepTaken(ctx);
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
  history.FWatch.forget();
  history.FLastStep = {};
}

void SnapshotWatch::mark(const std::vector<TSK_Path*>& shapes, const TIntersections& records, uint64_t serial)
{
  // Mostly the document only grew since the last mark: the marked list is kept and added to.
  if (holdsFirst(shapes))
    m_shapes.insert(m_shapes.end(), shapes.begin() + std::ptrdiff_t(m_shapes.size()), shapes.end());
  else
    m_shapes = shapes;
  m_marked = true;
  m_changed.clear();
  m_fieldsChanged.clear();
  m_fieldsOverflow = false;
  m_intersectionsRevision = records.revision();
  m_intersectionsCount = size_t(records.Count());
  m_serial = serial;
}

std::optional<SnapshotWatch::RecordsSinceMark> SnapshotWatch::recordsSinceMark(const TIntersections& records) const
{
  if (!m_marked) return std::nullopt;
  std::optional<std::vector<std::span<const uint32_t>>> removals = records.removalsSince(m_intersectionsRevision);
  if (!removals) return std::nullopt;
  return RecordsSinceMark{m_intersectionsCount, std::move(*removals)};
}

void SnapshotWatch::forget()
{
  m_marked = false;
  m_shapes.clear();
  m_changed.clear();
  m_fieldsChanged.clear();
  m_fieldsOverflow = false;
}

bool SnapshotWatch::holds(const std::vector<TSK_Path*>& shapes) const
{
  return m_marked && shapes == m_shapes;
}

bool SnapshotWatch::holdsFirst(const std::vector<TSK_Path*>& shapes) const
{
  return m_marked && shapes.size() >= m_shapes.size() && std::equal(m_shapes.begin(), m_shapes.end(), shapes.begin());
}

void SnapshotWatch::shapesLeaving(const ShapeRemoval& removal)
{
  if (m_marked && !removal.empty()) forget();
}

void SnapshotWatch::shapeChanged(TSK_Path& shape)
{
  if (!m_marked) return;
  // Past the document's size the changes are not worth naming: every shape is compared.
  if (m_changed.size() > m_shapes.size() + 64) {
    forget();
    return;
  }
  m_changed.push_back(&shape);
}

void SnapshotWatch::shapeFieldsUnknown()
{
  m_fieldsChanged.clear();
  m_fieldsOverflow = true;
}

void SnapshotWatch::shapeFieldsChanged(TSK_Path& shape)
{
  if (!m_marked || m_fieldsOverflow) return;
  // A whole selection at once: past the document's size every shape is compared.
  if (m_fieldsChanged.size() > m_shapes.size() + 64) {
    shapeFieldsUnknown();
    return;
  }
  m_fieldsChanged.push_back(&shape);
}

void ClearRedoHistory(UndoState& history)
{
  history.FRedoList.clear();
  history.FRedoIntersectionList.clear();
}

ShapeRecords StoredCopiesOfDocument(const EditorState& state)
{
  const std::vector<TSK_Path*>& shapes = state.document.PathList->items();
  const UndoState& history = state.undo;
  const UndoSnapshot* newest = history.FUndoList.empty() ? nullptr : history.FUndoList.back().get();
  const auto copyOf = [](const TSK_Path& shape, const ShapeRecord* stored) {
    return stored && SameShapeFields(shape, **stored) ? *stored : ShapeRecord(shape.createCopy());
  };
  if (newest) {
    if (const std::optional<std::vector<size_t>> heard = heardPlaces(state, shapes, *newest)) {
      const size_t marked = newest->shapes.size();
      ShapeRecords records = newest->shapes;
      records.resize(shapes.size());
      for (const size_t j : *heard) records.set(j, copyOf(*shapes[j], j < marked ? &newest->shapes[j] : nullptr));
      return records;
    }
  }
  ShapeRecords records;
  records.reserve(shapes.size());
  PreviousRecords previous(newest);
  const ShapeRecords* stored = newest ? &newest->shapes : nullptr;
  for (size_t j = 0; j < shapes.size(); ++j) {
    // The shapes and their stored copies lie all over the heap.
    if (j + kShapesAhead < shapes.size()) prefetchShape(shapes[j + kShapesAhead]);
    if (j + kHeldAhead < shapes.size()) prefetchHeld(*shapes[j + kHeldAhead]);
    if (stored && j + kShapesAhead < stored->size()) prefetchShape((*stored)[j + kShapesAhead].get());
    if (stored && j + kHeldAhead < stored->size()) prefetchHeld(*(*stored)[j + kHeldAhead]);
    records.push_back(copyOf(*shapes[j], previous.find(j, shapes[j]->ID())));
  }
  return records;
}

bool CanUndo(const UndoState& history)
{
  return history.FUndoList.size() > 1;
}

bool CanRedo(const UndoState& history)
{
  return !history.FRedoList.empty();
}

UndoStep::UndoStep(const UndoContext& ctx, StepWrites writes) : m_ctx(ctx)
{
  UndoState& history = m_ctx.state.undo;
  const bool heardOnly = writes == StepWrites::HeardOnly;
  if (history.FUndoStepDepth++ == 0)
    history.FUndoStepHeardOnly = heardOnly;
  else if (!heardOnly)
    history.FUndoStepHeardOnly = false;
}

UndoStep::~UndoStep()
{
  EditorState& state = m_ctx.state;
  if (--state.undo.FUndoStepDepth > 0) return;
  const bool heardOnly = std::exchange(state.undo.FUndoStepHeardOnly, false);
  if (!state.undo.FUndoStepChanged) return;
  state.undo.FUndoStepChanged = false;
  try {
    recordSnapshot(m_ctx, {}, heardOnly);
  } catch (...) {
    // Out of memory or a failing service: the next snapshot records the document as it is.
  }
}

void UndoStep::changed()
{
  m_ctx.state.undo.FUndoStepChanged = true;
}

} // namespace skivora
