#pragma once
// The selection's count and the shapes it names: the first one selected and the one under the
// last right click. Both let go of a shape that leaves the document. The selected shapes are
// followed as they change, so that the commands that depend on the selection need not read
// every shape.
#include "geometry/SelectedShapeSet.h"
#include "geometry/ShapeListListener.h"

namespace skivora {

struct SelectionState : ShapeListListener {
  int FSelectionCount = 0;
  TSK_Path* FFirstSelection = nullptr;
  TSK_Path* FLastRightClickMousePosItem = nullptr;
  // Every selected shape of the document.
  SelectedShapeSet selected;

  void shapesLeaving(const ShapeRemoval& removal) override
  {
    removal.release(FFirstSelection);
    removal.release(FLastRightClickMousePosItem);
    selected.shapesLeaving(removal);
  }
  void shapeChanged(TSK_Path& shape) override { selected.follow(shape); }
  void shapeFieldsChanged(TSK_Path& shape) override { selected.follow(shape); }
};

} // namespace skivora
