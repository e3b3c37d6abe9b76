#pragma once
// Moving, rotating, scaling and mirroring one shape by its kind's rule. A shape keeps its geometry
// in kind-specific fields (ends, control points, centre, size, rotation, an outline for templates
// and text) and is rebuilt through its kind's outline routine after a change. Millimetres; the
// y axis points down, so a positive angle turns clockwise on the screen. Each function returns
// whether the shape's kind has a rule (kinds without one are left alone).
#include "platform/PointF.h"

class TSK_Path;

namespace skivora {

// c + ((p.x − c.x)·sx, (p.y − c.y)·sy).
TPointF ScalePointAbout(TPointF p, TPointF c, float sx, float sy);
// About the vertical line through c (horizontally) or the horizontal one.
TPointF MirrorPointAbout(TPointF p, TPointF c, bool horizontally);
// Adds 360 while below 0 and takes 360 off while above 360.
float BringInto0To360(float degrees);

// A dot is made again at its new place with dotRadius; a hole with its pricking iron.
bool MoveShapeGeometry(TSK_Path& shape, TPointF d, float dotRadius);
// holesInPlace: the list being turned holds only holes, each of which turns about its own centre.
bool RotateShapeGeometry(TSK_Path& shape, TPointF c, float degrees, bool holesInPlace);
// holesOnly: the list being scaled holds only holes, which then stay as they are. An OTHER that
// is a mandala member scales about its own centre.
bool ScaleShapeGeometry(TSK_Path& shape, TPointF c, float sx, float sy, bool holesOnly);
// A TEXT stays as it is (and counts as flipped); a dot is made again with dotRadius.
bool FlipShapeGeometry(TSK_Path& shape, TPointF c, bool horizontally, float dotRadius);

// The outline of an OTHER or TEXT turned or scaled about c; start and end become the corners of
// the new bounds and the centre their middle. Other kinds are left alone.
void RotateTemplateShape(TSK_Path& shape, TPointF c, float degrees);
void ScaleTemplateShape(TSK_Path& shape, TPointF c, float sx, float sy);

} // namespace skivora
