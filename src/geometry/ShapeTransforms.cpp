/*
 * Applies a move, turn, scaling or mirroring to one shape, with a switch on its kind in each
 * function. Most kinds are rebuilt: their defining points are transformed and handed to the kind's
 * draw routine, which makes the outline anew. Templates and text have no such points, so their
 * outline itself is transformed, and for turning, scaling and mirroring takeBoundsOfOutline then
 * derives start, end and centre from the result.
 */
#include "geometry/ShapeTransforms.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"

#include <cmath>
#include <numbers>

namespace skivora {
namespace {

// Remakes a hole at its centre with its own iron; a hole without an iron keeps its outline.
void remakeHole(TSK_Path& hole, TPointF centre, float rotation)
{
  // Without an iron nothing is rebuilt, yet the calling functions still return true, as the kind
  // has a rule.
  if (hole.PrickingIron())
    hole.createStichPath(centre, hole.FStitchInversed, hole.sharedPrickingIron(), rotation, 0.0f);
}

// After the outline of a template or text changed: start and end at the corners of its bounds,
// the centre in their middle.
void takeBoundsOfOutline(TSK_Path& shape)
{
  // The box has to be dropped before it is asked for, or the corners could be those of the outline
  // before the change.
  shape.resetBoundary();
  const TRectF r = shape.getBoundary(false);
  shape.FStartPt = r.topLeft();
  shape.FEndPt = r.bottomRight();
  shape.FCenter = r.center();
}

void transformOutlineAbout(TSK_Path& shape, TPointF c, const TMatrix& m)
{
  // The left factor acts first: c goes to the origin, m is applied, c goes back. With c (10, 0)
  // and a turn of 90 degrees, (12, 0) becomes (2, 0), then (0, 2), then (10, 2).
  shape.Data().ApplyMatrix(TMatrix::translation(-c.x, -c.y) * m * TMatrix::translation(c.x, c.y));
  takeBoundsOfOutline(shape);
}

bool isTemplateOrText(const TSK_Path& shape)
{
  return isKind(shape, TShapeKind::Other) || isKind(shape, TShapeKind::Text);
}

} // namespace

TPointF ScalePointAbout(TPointF p, TPointF c, float sx, float sy)
{
  return {c.x + (p.x - c.x) * sx, c.y + (p.y - c.y) * sy};
}

TPointF MirrorPointAbout(TPointF p, TPointF c, bool horizontally)
{
  // With c.x 10, a point at x 4 lands at 20 - 4 = 16; the other coordinate stays.
  return horizontally ? TPointF(2.0f * c.x - p.x, p.y) : TPointF(p.x, 2.0f * c.y - p.y);
}

float BringInto0To360(float degrees)
{
  // An infinite value would never leave the loops below, since adding or taking off 360 does not
  // change it.
  if (!std::isfinite(degrees)) return degrees;
  // The loops of the rule, without their cost for a huge stored value.
  if (std::fabs(degrees) > 3600.0f) degrees = std::fmod(degrees, 360.0f);
  while (degrees < 0.0f) degrees += 360.0f;
  while (degrees > 360.0f) degrees -= 360.0f;
  // Examples: -90 gives 270, 725 gives 5, and 360 stays 360. 4000 is first cut to 40 by fmod, and
  // -4000 to -40, which the loop lifts to 320.
  return degrees;
}

void RotateTemplateShape(TSK_Path& shape, TPointF c, float degrees)
{
  if (!isTemplateOrText(shape)) return;
  // Only the outline turns here; FRotation is left to the caller, and RotateShapeGeometry adds the
  // angle itself.
  transformOutlineAbout(shape, c, TMatrix::rotation(double(degrees) * std::numbers::pi / 180.0));
}

void ScaleTemplateShape(TSK_Path& shape, TPointF c, float sx, float sy)
{
  if (!isTemplateOrText(shape)) return;
  transformOutlineAbout(shape, c, TMatrix::scaling(sx, sy));
}

bool MoveShapeGeometry(TSK_Path& s, TPointF d, float dotRadius)
{
  switch (s.Kind()) {
  case TShapeKind::Line:
    // The moved points are new values made before the call, so the routine can store them in the
    // fields they were computed from.
    s.drawLinePath(s.FStartPt + d, s.FEndPt + d);
    return true;
  case TShapeKind::Bezier:
    s.drawBezierPath(s.FStartPt + d, s.FBezierCp1 + d, s.FBezierCp2 + d, s.FEndPt + d);
    return true;
  case TShapeKind::Arc:
    s.drawArcPath(s.FCenter + d, {s.FWidth, s.FHeight}, s.FStartPt + d, s.FEndPt + d, s.FSweepAngle);
    return true;
  case TShapeKind::Ellipse:
    s.drawEllipsePath(s.FCenter + d, s.FWidth, s.FHeight);
    return true;
  case TShapeKind::Dot:
    s.drawDotPath(s.FStartPt + d, dotRadius);
    return true;
  case TShapeKind::StitchHole:
    remakeHole(s, s.FStartPt + d, s.FRotation);
    return true;
  case TShapeKind::Other:
    s.TranslateData(d);
    s.getBoundary(true);
    return true;
  case TShapeKind::Text:
    s.TranslateData(d);
    // Text keeps its start and end apart from the outline, so they are moved by the same offset.
    s.SetStartPt(s.FStartPt + d);
    s.SetEndPt(s.FEndPt + d);
    return true;
  default:
    return false;
  }
}

bool RotateShapeGeometry(TSK_Path& s, TPointF c, float degrees, bool holesInPlace)
{
  const auto turn = [c, degrees](TPointF p) { return RotatePointAround(p, c, degrees); };
  switch (s.Kind()) {
  case TShapeKind::Line:
    s.drawLinePath(turn(s.FStartPt), turn(s.FEndPt));
    return true;
  case TShapeKind::Bezier:
    s.drawBezierPath(turn(s.FStartPt), turn(s.FBezierCp1), turn(s.FBezierCp2), turn(s.FEndPt));
    return true;
  case TShapeKind::Arc:
    // The turn lies wholly in the three points; the size and the sweep do not depend on it.
    s.drawArcPath(turn(s.FCenter), {s.FWidth, s.FHeight}, turn(s.FStartPt), turn(s.FEndPt), s.FSweepAngle);
    return true;
  case TShapeKind::Ellipse:
    s.drawEllipsePath(turn(s.FCenter), s.FWidth, s.FHeight);
    return true;
  case TShapeKind::Dot:
    // The dot keeps its own size: FWidth is its diameter, so a width of 2 gives a radius of 1.
    s.drawDotPath(turn(s.FCenter), s.FWidth / 2.0f);
    return true;
  case TShapeKind::StitchHole:
    // A hole needs both a place and an angle: at 30 degrees and turned by 90 it is remade at 120,
    // even when its place is kept.
    remakeHole(s, holesInPlace ? s.FStartPt : turn(s.FStartPt), s.FRotation + degrees);
    return true;
  case TShapeKind::Other:
  case TShapeKind::Text:
    RotateTemplateShape(s, c, degrees);
    s.FRotation += degrees;
    return true;
  default:
    return false;
  }
}

bool ScaleShapeGeometry(TSK_Path& s, TPointF c, float sx, float sy, bool holesOnly)
{
  const auto scale = [c, sx, sy](TPointF p) { return ScalePointAbout(p, c, sx, sy); };
  switch (s.Kind()) {
  case TShapeKind::Line:
    s.drawLinePath(scale(s.FStartPt), scale(s.FEndPt));
    return true;
  case TShapeKind::Bezier:
    s.drawBezierPath(scale(s.FStartPt), scale(s.FBezierCp1), scale(s.FBezierCp2), scale(s.FEndPt));
    return true;
  case TShapeKind::Arc:
    s.drawArcPath(scale(s.FCenter), {s.FWidth * sx, s.FHeight * sy}, scale(s.FStartPt), scale(s.FEndPt), s.FSweepAngle);
    return true;
  case TShapeKind::Ellipse:
    s.drawEllipsePath(scale(s.FCenter), s.FWidth * sx, s.FHeight * sy);
    return true;
  case TShapeKind::Dot:
    // Only the place scales; the dot stays as large as it was.
    s.drawDotPath(scale(s.FCenter), s.FWidth / 2.0f);
    return true;
  case TShapeKind::StitchHole:
    // False tells the caller that the hole was not changed, although its kind has a rule.
    if (holesOnly) return false;
    // The holes move apart or together, but sx and sy do not touch their size or angle.
    remakeHole(s, scale(s.FStartPt), s.FRotation);
    return true;
  case TShapeKind::Other:
    ScaleTemplateShape(s, s.FMandalaID > 0 ? s.GetCenter() : c, sx, sy);
    return true;
  case TShapeKind::Text:
    ScaleTemplateShape(s, c, sx, sy);
    // A font has one size, so it takes the mean of the factors: with sx 2 and sy 1, size 10
    // becomes 15. The outline was already scaled by the exact factors.
    s.FFontSize *= (sx + sy) / 2.0f;
    return true;
  default:
    return false;
  }
}

bool FlipShapeGeometry(TSK_Path& s, TPointF c, bool horizontally, float dotRadius)
{
  const auto mirror = [c, horizontally](TPointF p) { return MirrorPointAbout(p, c, horizontally); };
  switch (s.Kind()) {
  case TShapeKind::Line:
    s.drawLinePath(mirror(s.FStartPt), mirror(s.FEndPt));
    return true;
  case TShapeKind::Bezier:
    s.drawBezierPath(mirror(s.FStartPt), mirror(s.FBezierCp1), mirror(s.FBezierCp2), mirror(s.FEndPt));
    return true;
  case TShapeKind::Arc:
    // Mirroring reverses the direction from start to end, so a sweep of 90 becomes -90; with the
    // old sign the arc would bulge to the wrong side.
    s.drawArcPath(mirror(s.FCenter), {s.FWidth, s.FHeight}, mirror(s.FStartPt), mirror(s.FEndPt), -s.FSweepAngle);
    return true;
  case TShapeKind::Ellipse:
    s.drawEllipsePath(mirror(s.FCenter), s.FWidth, s.FHeight);
    return true;
  case TShapeKind::Dot:
    s.drawDotPath(mirror(s.FCenter), dotRadius);
    return true;
  case TShapeKind::StitchHole: {
    const float r = BringInto0To360(s.FRotation);
    // A direction r becomes 180 - r across a vertical line and 360 - r across a horizontal one: 30
    // gives 150 or 330. The result can be negative, as 270 gives -90, hence the second call, which
    // makes it 270.
    remakeHole(s, mirror(s.FStartPt), BringInto0To360((horizontally ? 180.0f : 360.0f) - r));
    return true;
  }
  case TShapeKind::Other:
    // Negates first and shifts afterwards, which is 2c - p as in MirrorPointAbout.
    s.Data().ApplyMatrix(horizontally ? TMatrix::scaling(-1, 1) * TMatrix::translation(2.0 * c.x, 0)
                                      : TMatrix::scaling(1, -1) * TMatrix::translation(0, 2.0 * c.y));
    takeBoundsOfOutline(s);
    return true;
  case TShapeKind::Text:
    return true;
  default:
    return false;
  }
}

} // namespace skivora
