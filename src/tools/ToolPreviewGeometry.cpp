#include "tools/ToolPreviewGeometry.h"

#include "canvas/StatusTexts.h"
#include "geometry/GeometryHelpers.h"
#include "tools/DrawingTools.h"

#include <cmath>
#include <numbers>

namespace skivora {
namespace {

// A chord as long as the diameter is pulled in by this share so that the two centres exist.
constexpr float kChordShortening = 0.9999f;

// True when the arc about the centre from `from`, turning by sweep degrees (towards +y first
// for a positive sweep), passes the point's direction.
bool sweepPasses(TPointF centre, TPointF from, float sweep, TPointF point)
{
  const double a0 = std::atan2(double(from.y) - centre.y, double(from.x) - centre.x);
  const double at = std::atan2(double(point.y) - centre.y, double(point.x) - centre.x);
  double turned = (sweep >= 0.0f ? at - a0 : a0 - at) * 180.0 / std::numbers::pi;
  turned = std::fmod(turned, 360.0);
  if (turned < 0.0) turned += 360.0;
  return turned <= std::fabs(double(sweep));
}

} // namespace

RadiusArcPreview PreviewRadiusArc(const std::vector<TPointF>& picked, TPointF c, const DrawingToolOptions& options)
{
  RadiusArcPreview out;
  if (picked.empty()) return out;
  const TPointF S = picked[0];
  const TPointF E = picked.size() >= 2 ? picked[1] : c;
  // Without a usable radius the click makes no arc, so nothing is previewed either.
  const std::optional<float> radius = ArcToolRadius(options, PointDistance(S, E));
  if (!radius) return out;
  const std::optional<RadiusArcCircle> circle = RadiusArcThrough(S, E, *radius);
  out.S = S;
  out.E = circle ? circle->E : E;
  out.radius = *radius;
  if (!circle) return out;
  out.ok = true;
  if (S == circle->E) return out;
  if (picked.size() >= 2) {
    // Exactly the arc the third click at the pointer makes.
    const RadiusArcSide side = RadiusArcTowards(*circle, c);
    out.arcs.push_back({side.centre, *radius, S, circle->E, side.sweep});
    return out;
  }
  const float a1 = CalcAngleBetween(circle->C1, S, circle->E, false, 0.0f);
  float a2 = CalcAngleBetween(circle->C2, S, circle->E, false, 0.0f);
  // Coinciding centres give two half circles: the second goes the other way round.
  if (a1 == a2) a2 = -a2;
  out.arcs.push_back({circle->C1, *radius, S, circle->E, a1});
  out.arcs.push_back({circle->C2, *radius, S, circle->E, a2});
  return out;
}

std::optional<ThreePointArc> ArcThroughThreePoints(TPointF S, TPointF E, TPointF T)
{
  std::optional<ThreePointCircle> circle = ShowLineAngleStatus(S, E, T);
  if (!circle) return std::nullopt;
  const float radius = PointDistance(circle->centre, S);
  if (IsSamePoint(circle->centre, (S + E) / 2.0f, 0.0f)) {
    T = circle->centre + UnitVector(circle->centre, T) * (radius * kChordShortening);
    circle = ShowLineAngleStatus(S, E, T);
    if (!circle) return std::nullopt;
  }
  const TPointF centre = circle->centre;
  const TPointF u3 = UnitVector(centre, T);
  const float g = AngleBetweenVectors(UnitVector(centre, S), u3) + AngleBetweenVectors(UnitVector(centre, E), u3);
  float sweep = CalcAngleBetween(centre, S, E, g > 180.0f, 0.0f);
  // Near a half circle the short and the long way are both about 180 degrees and the turn's
  // direction is lost in rounding: the arc then goes round the side of the point passed.
  if (!sweepPasses(centre, S, sweep, T)) sweep = -sweep;
  return ThreePointArc{{centre, radius, S, E, sweep}, T, circle->statusText};
}

std::optional<PreviewArc> RelativeAngleIndicator(TPointF start, const RelativeLineDirection& direction)
{
  if (!direction.relative) return std::nullopt;
  const TPointF from = start + direction.baseDirection * kRelativeAngleIndicatorMm;
  const TPointF to = start + direction.direction * kRelativeAngleIndicatorMm;
  return PreviewArc{start, kRelativeAngleIndicatorMm, from, to, CalcAngleBetween(start, from, to, false, 0.0f)};
}

std::vector<PreviewLabel> RectangleLabels(TPointF p0, TPointF c, TPointF a, TPointF b,
                                          const TLengthFormatSettings& units)
{
  const std::string width = FormatLength(units, std::fabs(c.x - p0.x), true, false);
  const std::string height = FormatLength(units, std::fabs(c.y - p0.y), true, false);
  const float midX = (a.x + b.x) / 2;
  const float midY = (a.y + b.y) / 2;
  return {{{midX, a.y}, width, true},
          {{midX, b.y}, width, true},
          {{a.x, midY}, height, false},
          {{b.x, midY}, height, false}};
}

std::vector<PreviewLabel> CircleLabels(TPointF p0, TPointF c, TPointF b, const TLengthFormatSettings& units,
                                       const std::string& widthWord, const std::string& heightWord)
{
  return {{{b.x, b.y - 30}, widthWord + FormatLength(units, std::fabs(c.x - p0.x) * 2, true, false), true},
          {b, heightWord + FormatLength(units, std::fabs(c.y - p0.y) * 2, true, false), true}};
}

} // namespace skivora
