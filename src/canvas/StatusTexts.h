#pragma once
// The texts of the status bar: the pointer position with the view scale, what the selected or
// new shape measures, the corner angle of two selected lines and the total length of the
// selection; and the three-point circle of the arc tool, which reports its turning there.
#include "platform/PointF.h"
#include "shell/UnitLengthFormat.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TIntersections;
class TSK_Path;
class TShapeList;

namespace skivora {

// ---- the arc tool's circle through three points ----

struct ThreePointCircle {
  TPointF centre;
  std::string statusText; // "Angle=" and the turning from A to C about the centre (1 or -1)
};
// The circle through A, B and C, where B and C are first exchanged so that A and B are the two
// points farthest apart (the caller's variables change). nullopt when the points are collinear.
std::optional<ThreePointCircle> ShowLineAngleStatus(TPointF A, TPointF& B, TPointF& C);

} // namespace skivora
