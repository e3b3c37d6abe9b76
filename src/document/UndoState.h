#pragma once
// The undo and redo history: snapshots of the document, oldest first, each with the
// intersections of its time at the same index (records name their shapes by id only). The last
// undo entry equals the live document after every edit.
//
// A snapshot stores one unchanging copy per shape. A shape that stays the same from one snapshot
// to the next shares its copy with the snapshot before, and so does an unchanged intersection
// list: a step costs memory for what it changed, not for the whole document.
#include "document/SharedChunkList.h"
#include "geometry/ShapeList.h"
#include "geometry/ShapeListListener.h"
#include "platform/PointF.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TIntersections;

namespace skivora {

// A stored copy of one shape (TSK_Path::createCopy), never changed once stored.
using ShapeRecord = std::shared_ptr<const TSK_Path>;
// The copies of one snapshot, in document order; a snapshot shares the chunks of the one before
// that hold the same copies.
using ShapeRecords = SharedChunkList<ShapeRecord>;

// What a snapshot tells of the shape at one place without a look at its copy.
struct StoredPlace {
  int32_t id = 0;
  bool selected = false;
  bool stitchHole = false; // painted after the other shapes
  bool operator==(const StoredPlace&) const = default;
};
// The places of one snapshot, in its order, shared by the snapshots that have the same ones.
using StoredPlaces = std::shared_ptr<const std::vector<StoredPlace>>;

// The document at one step: its layer tables, a copy of every shape in document order (each on
// its own layer, with its selection flag) and its modified mark.
class UndoSnapshot {
public:
  explicit UndoSnapshot(TranslationLookup lookup = englishDocumentText, std::string langId = "en")
      : m_layers(std::move(lookup), std::move(langId))
  {
  }

  int32_t count() const { return int32_t(shapes.size()); }
  const TSK_Path* at(int32_t index) const { return shapes.at(size_t(index)).get(); }
  // Holds the layer tables only, never a shape.
  TShapeList& layers() { return m_layers; }
  const TShapeList& layers() const { return m_layers; }

  ShapeRecords shapes;
  // The id, selection and kind of each of `shapes`, at the same index; null when not known (then
  // read from the copies).
  StoredPlaces places;
  // How many of the shapes always show their stitch simulation (known with `places`).
  int32_t alwaysShowStitchSimulator = 0;
  // No shape in `shapes` has a larger id (the smallest int32_t while there are none). A shape
  // added since has a larger id than any before it, so it is known to be new without a search.
  int32_t largestId = INT32_MIN;
  bool FIsChanged = true;
  // Names this step for the whole run (never reused), so that what was found on the document at
  // this step can be kept by it.
  uint64_t serial = 0;

private:
  TShapeList m_layers;
};

// An intersection as a snapshot keeps it: point, crossing flag and the ids of its two shapes.
struct StoredIntersection {
  TPointF point;
  int32_t pathId1 = -1;
  int32_t pathId2 = -1;
  bool crossing = false;
};
// The intersections of one snapshot, in order. Snapshots with the same list share it, and lists
// that differ in a few records share the chunks of the others.
using StoredIntersectionList = SharedChunkList<StoredIntersection>;
using StoredIntersections = std::shared_ptr<const StoredIntersectionList>;

// Whether the live document may still be taken for the newest snapshot without comparing a
// shape: it lists the very shapes, in the very order, that it listed when the snapshot was taken
// or put back, and no shape left since. The shapes that joined it or whose geometry changed
// since (as the document tells its listeners) are named, so that a restore compares those.
// What is set directly without a new snapshot besides the geometry (the selection, the click
// marks) the restore reads from the shapes themselves; the shapes it was told of are named apart,
// for a new snapshot that copies only what changed.
class SnapshotWatch : public ShapeListListener {
public:
  // The live document, listing `shapes`, equals the snapshot `serial` from now on; its
  // intersection list `records` holds the snapshot's records in the same order (of those the
  // restore could put back).
  void mark(const std::vector<TSK_Path*>& shapes, const TIntersections& records, uint64_t serial);
  // Nothing is known until the next mark.
  void forget();
  // The document still lists exactly the marked shapes, and their changes were all heard.
  bool holds(const std::vector<TSK_Path*>& shapes) const;
  // The document lists the marked shapes in their order, maybe followed by others that joined.
  bool holdsFirst(const std::vector<TSK_Path*>& shapes) const;
  // The intersection list did not change since the mark either.
  bool holdsRecords(uint64_t intersectionsRevision) const
  {
    return m_marked && intersectionsRevision == m_intersectionsRevision;
  }
  // How the intersection list came from the one at the mark: its first records are the marked
  // ones with `removals` (TIntersections::removalsSince) taken out, and the others were added
  // since. Empty when not so known.
  struct RecordsSinceMark {
    size_t marked = 0;
    std::vector<std::span<const uint32_t>> removals;
  };
  std::optional<RecordsSinceMark> recordsSinceMark(const TIntersections& records) const;
  // The serial of the snapshot of the mark (0: none).
  uint64_t markedSerial() const { return m_marked ? m_serial : 0; }
  // The shapes that joined or changed since the mark, in the order heard, some maybe twice.
  const std::vector<TSK_Path*>& changed() const { return m_changed; }
  // The shapes whose other fields changed since the mark, some maybe twice; null when too many
  // were heard to be worth naming.
  const std::vector<TSK_Path*>* fieldsChanged() const { return m_fieldsOverflow ? nullptr : &m_fieldsChanged; }

  void shapesLeaving(const ShapeRemoval& removal) override;
  void shapeChanged(TSK_Path& shape) override;
  void shapeFieldsChanged(TSK_Path& shape) override;
  // Some shape may have changed in other fields than heard: every shape is to be compared.
  void shapeFieldsUnknown();

private:
  bool m_marked = false;
  std::vector<TSK_Path*> m_shapes;
  std::vector<TSK_Path*> m_changed;
  std::vector<TSK_Path*> m_fieldsChanged;
  bool m_fieldsOverflow = false;
  uint64_t m_intersectionsRevision = 0;
  size_t m_intersectionsCount = 0;
  uint64_t m_serial = 0;
};

// What the newest snapshot changed against the one before it. When `known`, the two list the
// same shapes in the same order apart from `joined` shapes at the end, nothing left, the layers
// are the same, and every other shape's record is shared with the snapshot before: `changed`
// names, in document order, the live shapes whose record is new (joined ones included).
struct StepChanges {
  uint64_t from = 0; // serial of the snapshot before (0: none)
  uint64_t to = 0;   // serial of the newest snapshot
  bool known = false;
  std::vector<TSK_Path*> changed;
};

struct UndoState {
  std::vector<std::unique_ptr<UndoSnapshot>> FUndoList;
  std::vector<std::unique_ptr<UndoSnapshot>> FRedoList;
  std::vector<StoredIntersections> FUndoIntersectionList;
  std::vector<StoredIntersections> FRedoIntersectionList;
  // Open undo steps (nested commands) and whether the document changed inside them.
  int FUndoStepDepth = 0;
  bool FUndoStepChanged = false;
  // Every step open now declared that its listeners hear each change it makes (StepWrites).
  bool FUndoStepHeardOnly = false;
  // Wheel rotation and scaling steps that still owe their snapshot.
  int FRequireSnapshotRotate = 0;
  int FRequireSnapshotScale = 0;
  // The serial of the last snapshot taken.
  uint64_t FLastSerial = 0;
  // Listens to the document (the editor makes it listen).
  SnapshotWatch FWatch;
  // Set by every snapshot taken; a restore leaves it not known.
  StepChanges FLastStep;
};

} // namespace skivora
