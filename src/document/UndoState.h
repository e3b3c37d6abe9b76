#pragma once
// The undo and redo history: full copies of the document, oldest first, each with the
// intersections of its time at the same index (records name their shapes by id only). The last
// undo entry equals the live document after every edit.
#include "geometry/Intersection.h"
#include "geometry/ShapeList.h"

#include <memory>
#include <vector>

namespace skivora {

struct UndoState {
  std::vector<std::unique_ptr<TShapeList>> FUndoList;
  std::vector<std::unique_ptr<TShapeList>> FRedoList;
  std::vector<TIntersectionList> FUndoIntersectionList;
  std::vector<TIntersectionList> FRedoIntersectionList;
  // Open undo steps (nested commands) and whether the document changed inside them.
  int FUndoStepDepth = 0;
  bool FUndoStepChanged = false;
  // Wheel rotation and scaling steps that still owe their snapshot.
  int FRequireSnapshotRotate = 0;
  int FRequireSnapshotScale = 0;
};

} // namespace skivora
