#pragma once
// Editing commands' state: the copy buffer and pasting, the marking tools' temporary line (a
// shape of the document, let go when it leaves) and the in-line symmetry pick.
#include "geometry/ShapeListListener.h"

#include <memory>
#include <vector>

namespace skivora {

struct EditState : ShapeListListener {
  std::vector<std::unique_ptr<TSK_Path>> FCopyBuffer;
  bool FIsPasted = false;
  bool FUseMousePasteMode = true;
  TSK_Path* FTempDistMarkLine = nullptr; // the marking tools' temporary line, in the document
  bool FInLineSymmetryMode = false;

  void shapesLeaving(const ShapeRemoval& removal) override { removal.release(FTempDistMarkLine); }
};

} // namespace skivora
