#pragma once
// One straight piece of a shape's outline, from St to Ed.
#include "platform/PointF.h"

struct TPathInterval {
  TPointF St;
  TPointF Ed;

  constexpr bool operator==(const TPathInterval&) const = default;
};
