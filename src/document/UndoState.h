#pragma once
// The undo and redo history: snapshots of the document, oldest first, each with the
// intersections of its time at the same index (records name their shapes by id only). The last
// undo entry equals the live document after every edit.
//
// A snapshot stores one unchanging copy per shape. A shape that stays the same from one snapshot
// to the next shares its copy with the snapshot before, and so does an unchanged intersection
// list: a step costs memory for what it changed, not for the whole document.
#include "geometry/ShapeList.h"
#include "platform/PointF.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace skivora {

// A stored copy of one shape (TSK_Path::createCopy), never changed once stored.
using ShapeRecord = std::shared_ptr<const TSK_Path>;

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

  std::vector<ShapeRecord> shapes;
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
// The intersections of one snapshot, shared by the snapshots that have the same list.
using StoredIntersections = std::shared_ptr<const std::vector<StoredIntersection>>;

struct UndoState {
  std::vector<std::unique_ptr<UndoSnapshot>> FUndoList;
  std::vector<std::unique_ptr<UndoSnapshot>> FRedoList;
  std::vector<StoredIntersections> FUndoIntersectionList;
  std::vector<StoredIntersections> FRedoIntersectionList;
  // Open undo steps (nested commands) and whether the document changed inside them.
  int FUndoStepDepth = 0;
  bool FUndoStepChanged = false;
  // Wheel rotation and scaling steps that still owe their snapshot.
  int FRequireSnapshotRotate = 0;
  int FRequireSnapshotScale = 0;
  // The serial of the last snapshot taken.
  uint64_t FLastSerial = 0;
};

} // namespace skivora
