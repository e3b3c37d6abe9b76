#pragma once
// Whether a shape's geometry can be written out at all: every number its kind is drawn and
// exported from is finite. An arc made with an infinite radius or read with a NaN sweep is not;
// the vector exports and the bounds leave such a shape out rather than write "inf" or "nan".
class TSK_Path;

namespace skivora {

// The points and sizes of the shape's kind (LINE: its ends; BEZIER: ends and control points;
// ARC: centre, ends, radii and sweep; ELLIPSE: centre, size and rotation; DOT and S_HOLE: centre)
// and every point of its outline are finite, and an arc's cubic pieces can be worked out in
// single values (an arc whose circle reaches near the end of their range cannot).
bool hasFiniteGeometry(const TSK_Path& shape);

// Whether the shape's extent fits single values, beside any other shape that fits them too: its
// geometry is finite (above) and every point it is drawn through (its kind's points, an arc's
// pieces and an ellipse about their centres, its outline) lies within half the range of single
// values, so that no width or height taken across such shapes overflows. A file that states the
// drawing's size (SVG) leaves out a shape that does not fit, as it leaves out a non-finite one.
bool fitsSinglePrecision(const TSK_Path& shape);

} // namespace skivora
