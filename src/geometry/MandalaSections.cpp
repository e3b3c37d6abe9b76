/*
 * Converts between section numbers and angles around a centre, and lays points out on guide
 * circles. Section boundaries and template points become unit vectors through one shared helper,
 * taking degrees. Guide radii are parsed from text first, then scaled when the points are built.
 * No state is kept between calls, but the section functions divide by n, so it must not be zero.
 */
#include "geometry/MandalaSections.h"

#include "geometry/GeometryHelpers.h"
#include "platform/NumberText.h"

#include <cmath>
#include <string>

namespace skivora {

namespace {

TPointF direction(float degrees)
{
  const double a = double(degrees) * M_PI / 180.0;
  return {float(std::cos(a)), float(std::sin(a))};
}

} // namespace

float MandalaSectionAngle(int n, int i, float rotation)
{
  return 360.0f / float(n) * float(i) + rotation;
}

int MandalaSectionOf(int n, TPointF centre, TPointF point, float rotation)
{
  // A point on a boundary belongs to the lower section; the angle to a boundary point is off by
  // rounding, so the step is allowed a thousandth of a degree.
  const float step = 360.0f / float(n) + 1e-3f;
  const TPointF v = point - centre;
  for (int i = 0; i <= n - 2; ++i) {
    const TPointF b0 = direction(MandalaSectionAngle(n, i, rotation));
    const TPointF b1 = direction(MandalaSectionAngle(n, i + 1, rotation));
    // The point must lie within one step of both boundaries: with n = 6 and no rotation, a point
    // at 90 degrees fails section 0 and fits section 1, 30 degrees from each side.
    if (AngleBetweenVectors(v, b0) <= step && AngleBetweenVectors(v, b1) <= step) return i;
  }
  // Reached by elimination, without a test of its own; n = 1 gives 0.
  return n - 1;
}

TPointF MandalaPointToFirstSection(int n, int i, TPointF point, TPointF centre)
{
  return RotatePointDeg(point, centre, -float(i) * 360.0f / float(n));
}

TPointF MandalaPointToSection(int n, int i, TPointF point, TPointF centre)
{
  return RotatePointDeg(point, centre, float(i) * 360.0f / float(n));
}

std::vector<float> ReadMandalaCircleGuides(std::string_view text, bool relative)
{
  std::vector<float> out;
  float sum = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == ',')) ++pos;
    size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != ',') ++end;
    if (end == pos) break;
    const float value = float(parseNumber(text.substr(pos, end - pos)).value_or(0.0));
    pos = end;
    // The negated comparison also drops NaN. A skipped part leaves the sum alone, so relative "5 x
    // 10" gives 5 and 15.
    if (!(value > 0.0f) || !std::isfinite(value)) continue;
    sum += value;
    out.push_back(relative ? sum : value);
  }
  return out;
}

std::vector<TPointF> GetMandalaTemplatePoints(int n, TPointF centre, float rotation, const std::vector<float>& guides,
                                              float factor)
{
  std::vector<TPointF> out;
  const int m = 2 * n;
  for (const float g : guides) {
    const float r = g * factor;
    for (int k = 0; k < m; ++k) {
      float angle = rotation + float(k) * 360.0f / float(m);
      if (angle > 360.0f) angle -= 360.0f;
      out.push_back(centre + direction(angle) * r);
    }
  }
  return out;
}

} // namespace skivora
