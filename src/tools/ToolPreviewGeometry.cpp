#include "tools/ToolPreviewGeometry.h"

#include "geometry/GeometryHelpers.h"
#include "tools/DrawingTools.h"

#include <cmath>

namespace skivora {
namespace {

// A chord as long as the diameter is pulled in by this share so that the two centres exist.
constexpr float kChordShortening = 0.9999f;

} // namespace

RadiusArcPreview PreviewRadiusArc(const std::vector<TPointF>& picked, TPointF c, const DrawingToolOptions& options)
{
  RadiusArcPreview out;
  if (picked.empty()) return out;
  const TPointF S = picked[0];
  TPointF E = picked.size() >= 2 ? picked[1] : c;
  const float d = PointDistance(S, E);
  const float r =
      options.arcMode == ArcToolMode::Radius ? options.arcRadius : (d / 2) / (options.halfMoonRatio / 100.0f);
  const TPointF u = UnitVector(S, E);
  if (d > 2 * r) E = S + u * (2 * r);
  TPointF C1, C2;
  bool ok = CircleThroughTwoPoints(S, E, r, C1, C2);
  if (!ok) {
    E = S + u * (2 * r * kChordShortening);
    ok = CircleThroughTwoPoints(S, E, r, C1, C2);
  }
  out.ok = ok;
  out.S = S;
  out.E = E;
  out.radius = r;
  if (!ok || !(r > 0) || S == E) return out;
  const float a1 = CalcAngleBetween(C1, S, E, false, 0.0f);
  float a2 = CalcAngleBetween(C2, S, E, false, 0.0f);
  // Coinciding centres give two half circles: the second goes the other way round.
  if (a1 == a2) a2 = -a2;
  const bool one = picked.size() < 2;
  const float d1 = PointDistance(C1, c);
  const float d2 = PointDistance(C2, c);
  if (one || d1 >= d2) out.arcs.push_back({C1, r, S, E, a1});
  if (one || d2 >= d1) out.arcs.push_back({C2, r, S, E, a2});
  return out;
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
