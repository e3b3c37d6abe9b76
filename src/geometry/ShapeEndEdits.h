#pragma once
// Small edits of the ends of lines, arcs and Bézier curves that the drawing check, the fillet,
// the drawing tools and the duplication of shapes share.
#include "platform/PointF.h"

class TSK_Path;

// Direction from FStartPt to FEndPt in degrees, in (-180, 180] (y grows downwards).
float LineAngleDeg(const TSK_Path& shape);
// The angle moved by half turns into (-90, 90].
float FoldAngleToHalfTurn(float degrees);

enum class LineAxis { Automatic = 0, Horizontal = 1, Vertical = 2 };

// Makes a LINE exactly horizontal or vertical. Automatic picks the nearer axis and refuses a
// line more than toleranceDeg off it (a negative tolerance means 0.5). With moveEnd the end
// takes the start's coordinate, else the start the end's. False when nothing changed.
bool SnapLineToAxis(TSK_Path& line, LineAxis axis, float toleranceDeg, bool moveEnd);

// Moves one end of a LINE, BEZIER (its neighbouring control point moves along) or ARC.
bool MoveShapeEnd(TSK_Path& shape, bool atStart, TPointF p);

// Refits an ARC through new ends, keeping its radius, turning sense and whether it is reflex;
// false (the arc unchanged) when no circle of its radius passes through both.
bool MoveArcEnd(TSK_Path& arc, TPointF newStart, TPointF newEnd);
