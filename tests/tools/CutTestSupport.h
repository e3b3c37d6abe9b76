#pragma once
// The canvas queries that the cutting tools (trim, notch, split) hit-test with: the editor's
// document at the initial view of 10 pixels per millimetre and the default palette.
#include "EditTestSupport.h"
#include "canvas/CanvasQueryContext.h"
#include "canvas/LinePalette.h"
#include "document/LayerState.h"
#include "document/UndoState.h"

namespace skivora::test {

struct CutEditor : EditEditor {
  LinePalette palette;
  CanvasQueryContext query()
  {
    return {doc(), state.document.FIntersections, palette, ViewTransform{}, state.layers.FActiveLayer, {}};
  }
  size_t snapshots() const { return state.undo.FUndoList.size(); }
};

} // namespace skivora::test
