#pragma once
// Analytic crossings of two shapes, by pair of kinds: a LINE is a segment, an ARC or ELLIPSE
// the circle of its x radius (half its width), a BEZIER the straight pieces of its stored
// outline. This finder keeps the document's list up to date after every edit; its crossing
// flag is true where the shapes pass through each other at an angle and false where they only
// touch or meet at an end of both.
#include "geometry/Intersection.h"

class TSK_Path;

// New records for the crossings of the two shapes (either may be null: empty result).
TIntersectionList GetPathIntersections(TSK_Path* first, TSK_Path* second);

// The point lies on the arc's circle and within its sweep (or at one of its ends).
bool IsPointOnArc(const TPointF& pt, TSK_Path* arc);
