#pragma once
// What the drawing tools' previews show before the next click, computed with the same operations
// as the click so that the preview is the shape the click makes: the arc by radius or half moon
// (both candidates with one point picked, the one bulging towards the pointer with two), the arc
// through three points, the line tool's relative-angle indicator, and the size labels of the
// rectangle and the circle.
#include "canvas/DrawingToolSizes.h"
#include "document/UnitLengthFormat.h"
#include "platform/PointF.h"

#include <optional>
#include <string>
#include <vector>

namespace skivora {

struct PreviewArc {
  TPointF centre;
  float radius = 0.0f;
  TPointF start;
  TPointF end;
  float sweep = 0.0f; // degrees, signed
};

struct RadiusArcPreview {
  bool ok = false; // the radius is usable (ArcToolRadius) and a circle of it passes through both ends
  TPointF S;
  TPointF E; // the end, pulled in to the diameter when the pointer lies farther
  float radius = 0.0f;
  std::vector<PreviewArc> arcs;
};

// Radius and half-moon modes: from the first picked point to the pointer c (one point picked:
// both candidates) or to the second picked point (the arc a third click at c makes,
// RadiusArcTowards).
RadiusArcPreview PreviewRadiusArc(const std::vector<TPointF>& picked, TPointF c, const DrawingToolOptions& options);

// The arc through three points S, E and T, from S to E about the circle's centre the short or the
// long way, whichever passes T. E and T are exchanged when T lies farther from S, so that the arc
// ends at the farther point. A half circle (the centre on the chord's middle) takes T just
// inside so that the circle is found again and the sweep knows its side.
struct ThreePointArc {
  PreviewArc arc;         // start S, end E (after the exchange), radius |S − first centre|
  TPointF T;              // the point passed (after the exchange)
  std::string statusText; // "Angle=" and the turning, for the status line
};
// nullopt when the points are collinear, two of them on one another among them.
std::optional<ThreePointArc> ArcThroughThreePoints(TPointF S, TPointF E, TPointF T);

// The line tool's relative-angle indicator: an arc of 3 mm about the start from the base line's
// direction to the new line's, the short way; nullopt when the relative mode is not in effect.
inline constexpr float kRelativeAngleIndicatorMm = 3.0f;
std::optional<PreviewArc> RelativeAngleIndicator(TPointF start, const RelativeLineDirection& direction);

// A text written beside a preview, at a canvas point.
struct PreviewLabel {
  TPointF at;
  std::string text;
  bool centred = false;
};

// The rectangle from p0 to its corner c (model points; canvas points a and b of c and p0): the
// width on the top and bottom edges, centred, and the height beside the left and right edges.
std::vector<PreviewLabel> RectangleLabels(TPointF p0, TPointF c, TPointF a, TPointF b,
                                          const TLengthFormatSettings& units);
// The circle about p0 with the pointer c at a corner of its box (b the canvas centre): width
// 30 pixels above the centre, height at the centre.
std::vector<PreviewLabel> CircleLabels(TPointF p0, TPointF c, TPointF b, const TLengthFormatSettings& units,
                                       const std::string& widthWord, const std::string& heightWord);

} // namespace skivora
