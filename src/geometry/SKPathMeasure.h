#pragma once
// Free routines that go with a shape's measuring operations.
#include "geometry/SKPath.h"
#include "platform/PathData.h"
#include "platform/PointF.h"

#include <vector>

// Every outline point in order, control points included: the start of a curve that follows a
// move twice, a subpath's end once more when another subpath follows, no close points. A lone
// move gives an empty list.
TPointFArray outlinePointList(const TPathData& data);

// Straight pieces of the outline flattened at 0.25 mm (as every length and interval of a shape
// is measured), each start in Left/Top and end in Right/Bottom, in path order.
std::vector<TRectF> OutlineIntervals(const TPathData& data);

// One coordinate of a cubic at t, rounded to float.
float CubicBezierCoord(float P0, float P1, float P2, float P3, float t);

// Foot of the perpendicular from p onto the LINE shape `line`: dir is the unit vector from p
// towards the line, height p's distance from it. True when the foot lies on the segment itself
// (within 0.1), not only on its extension.
bool CalcFootOnLinePath(TPointF p, const TSK_Path& line, TPointF& dir, TPointF& foot, float& height);
