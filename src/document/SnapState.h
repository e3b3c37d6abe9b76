#pragma once
// Snapping: the sticky point under the pointer, extra snap points offered by the tools, and the
// rotation centre a move or rotation keeps to.
#include "platform/PointF.h"

#include <vector>

namespace skivora {

struct SnapState {
  bool FStickyExists = false;
  TPointF FStickyPoint;
  std::vector<TPointF> FSnapPoints;
  bool FIsSnapPointManuallySet = false;
  bool FIsRotationCenterSpecified = false;
  TPointF FRotationCenter;
};

} // namespace skivora
