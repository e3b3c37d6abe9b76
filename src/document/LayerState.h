#pragma once
// The layer new shapes go to, and how clicks treat the other layers.
#include <cstdint>

namespace skivora {

struct LayerState {
  int32_t FActiveLayer = 0;
  int32_t FOldActiveLayer = 0;   // the layer a click on a row's check box returns to
  bool FIgnoreLayer = false;     // clicks reach shapes on every layer
  bool FIsLayerMoveMode = false; // the next click picks the layer to move the selection to
};

} // namespace skivora
