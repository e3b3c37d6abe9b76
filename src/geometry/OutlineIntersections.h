#pragma once
// The crossing of two unbounded lines, used by the line tools and by the outline finder
// (TSK_Path::calcIntersectionsWith), which works on stored outlines piece by piece and flags
// only contacts at shape ends as non-crossing. The finder pairs only pieces that lie close
// together (through box trees), so two long outlines cost what their crossings cost; pieces of
// two outlines that run together give no crossings with each other, only the stretch's ends and
// the points where one outline passes clearly from one side of the other to its other side.
// The slack that lets a crossing lie a little off the pieces serves only where an outline stops:
// elsewhere its pieces must truly meet, so that outlines running close beside each other (copies
// a hair apart) give their true crossings, not a record at every vertex.
// Outlines cut apart from two curves that run together (a curve and a piece split off it) pass
// through each other at nearly every piece while the curves never change sides. Where pieces lying
// along each other meet so, and the upkeep's finder follows the two shapes' exact curves
// (GetPathIntersections), the records there are that finder's: the contacts and crossings of the
// curves themselves, as the upkeep keeps them.
#include "platform/PointF.h"

// The crossing of the line through p1, p2 with the line through q1, q2 (points rounded to
// 0.0001 first). False for parallel lines, two horizontal or two vertical pieces, and lines
// whose slopes are equal.
bool CalcLinesCrossPoint(const TPointF& p1, const TPointF& p2, const TPointF& q1, const TPointF& q2, TPointF& pt);
