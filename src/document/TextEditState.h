#pragma once
// The text shape being edited in the text box; let go when it leaves the document.
#include "geometry/ShapeListListener.h"

namespace skivora {

struct TextEditState : ShapeListListener {
  TSK_Path* FEditingText = nullptr;

  void shapesLeaving(const ShapeRemoval& removal) override { removal.release(FEditingText); }
};

} // namespace skivora
