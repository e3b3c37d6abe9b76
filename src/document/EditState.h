#pragma once
// Editing commands' state: the copy buffer and pasting, the marking tools' temporary line and the
// arc of a radius dimension (shapes of the document, let go when they leave) and the in-line
// symmetry pick.
#include "geometry/ShapeListListener.h"

#include <memory>
#include <vector>

namespace skivora {

struct EditState : ShapeListListener {
  std::vector<std::unique_ptr<TSK_Path>> FCopyBuffer;
  bool FIsPasted = false;
  bool FUseMousePasteMode = true;
  TSK_Path* FTempDistMarkLine = nullptr; // the marking tools' temporary line, in the document
  TSK_Path* FDimensionShape = nullptr;   // the arc a radius dimension in progress measures
  bool FInLineSymmetryMode = false;

  void shapesLeaving(const ShapeRemoval& removal) override
  {
    removal.release(FTempDistMarkLine);
    removal.release(FDimensionShape);
  }
};

} // namespace skivora
