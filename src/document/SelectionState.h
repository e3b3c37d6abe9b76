#pragma once
// The selection's count and the shapes it names: the first one selected and the one under the
// last right click. Both let go of a shape that leaves the document.
#include "geometry/ShapeListListener.h"

namespace skivora {

struct SelectionState : ShapeListListener {
  int FSelectionCount = 0;
  TSK_Path* FFirstSelection = nullptr;
  TSK_Path* FLastRightClickMousePosItem = nullptr;

  void shapesLeaving(const ShapeRemoval& removal) override
  {
    removal.release(FFirstSelection);
    removal.release(FLastRightClickMousePosItem);
  }
};

} // namespace skivora
