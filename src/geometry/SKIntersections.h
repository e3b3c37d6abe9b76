#pragma once
// Crossings of two shapes, by pair of kinds: a LINE is a segment, an ARC an arc of the circle of
// its radius, an ELLIPSE of equal width and height its circle, all met analytically; a BEZIER
// (by its control points) and any other ELLIPSE meet other shapes along their exact curves
// (CurveMeetings), at a cost that follows the crossings, not the curves' length. This finder
// keeps the document's list up to date after every edit; its crossing flag is true where the
// shapes pass through each other at an angle and false where they only touch or meet at an end
// of both. A crossing may lie at most 0.008 mm beyond an end; stretches along which two shapes
// run together give their two end points only.
#include "geometry/Intersection.h"

class TSK_Path;

// New records for the crossings of the two shapes (either may be null: empty result). `work`,
// when given, is increased by what a search along exact curves took (FindCurveMeetings).
TIntersectionList GetPathIntersections(TSK_Path* first, TSK_Path* second, long* work = nullptr);

// Whether GetPathIntersections meets the two shapes along their exact curves: a BEZIER or an
// ELLIPSE that is not a circle, with a LINE, ARC, ELLIPSE or BEZIER. Such a pair's stretches
// running together give their ends and the crossings within them, whatever the pieces of the
// shapes' stored outlines do there.
bool MeetAlongExactCurves(const TSK_Path& first, const TSK_Path& second);

// The point lies on the arc's circle and within its sweep (or at one of its ends).
bool IsPointOnArc(const TPointF& pt, TSK_Path* arc);
