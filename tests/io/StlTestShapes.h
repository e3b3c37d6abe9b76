#pragma once
// Outlines for the STL tests, written the way the outline preparation hands them on: SVG path
// text, flattened at 32 steps per curve and sorted into regions.
#include "io/PlanarRegions.h"
#include "io/SolidExtrusion.h"
#include "io/Triangle3D.h"
#include "platform/NumberText.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace skivora::test {

inline std::vector<TPolyRegion> regionsOf(const std::string& pathText)
{
  return BuildPolyRegions(PathDataToPolygons(TPathData(pathText), 32, 0.00001f));
}

inline TPolyRegion regionOf(const std::string& pathText)
{
  const auto regions = regionsOf(pathText);
  return regions.empty() ? TPolyRegion{} : regions.front();
}

inline std::string num(double v)
{
  return formatFixed(v, 6);
}

// An axis-parallel rectangle, drawn counter-clockwise by the shoelace sign or the other way.
inline std::string rectPath(double x, double y, double w, double h, bool ccw = true)
{
  const std::string a = num(x), b = num(y), c = num(x + w), d = num(y + h);
  return ccw ? "M" + a + "," + b + " L" + c + "," + b + " L" + c + "," + d + " L" + a + "," + d + " Z "
             : "M" + a + "," + b + " L" + a + "," + d + " L" + c + "," + d + " L" + c + "," + b + " Z ";
}

// A w x h rectangle centred on (cx, cy), turned by the angle (degrees, counter-clockwise by the
// shoelace sign).
inline std::string rotatedRectPath(double cx, double cy, double w, double h, double degrees)
{
  const double a = degrees * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
  auto p = [&](double x, double y) { return num(cx + x * c - y * s) + "," + num(cy + x * s + y * c); };
  return "M" + p(-w / 2, -h / 2) + " L" + p(w / 2, -h / 2) + " L" + p(w / 2, h / 2) + " L" + p(-w / 2, h / 2) + " Z ";
}

// A circle as four cubic quarters (128 points once flattened), like a round stitching hole.
inline std::string circlePath(double cx, double cy, double r, bool ccw = true)
{
  const double k = 0.5522847498 * r;
  const double s = ccw ? 1.0 : -1.0;
  auto p = [&](double x, double y) { return num(cx + x) + "," + num(cy + s * y); };
  return "M" + p(r, 0) + " C" + p(r, k) + " " + p(k, r) + " " + p(0, r) + " C" + p(-k, r) + " " + p(-r, k) + " " +
         p(-r, 0) + " C" + p(-r, -k) + " " + p(-k, -r) + " " + p(0, -r) + " C" + p(k, -r) + " " + p(r, -k) + " " +
         p(r, 0) + " Z ";
}

// A rectangle with corners rounded by radius r, each corner one cubic.
inline std::string roundedRectPath(double x, double y, double w, double h, double r)
{
  const double k = 0.5522847498 * r;
  auto p = [&](double px, double py) { return num(px) + "," + num(py); };
  const double x1 = x + w, y1 = y + h;
  return "M" + p(x + r, y) + " L" + p(x1 - r, y) + " C" + p(x1 - r + k, y) + " " + p(x1, y + r - k) + " " +
         p(x1, y + r) + " L" + p(x1, y1 - r) + " C" + p(x1, y1 - r + k) + " " + p(x1 - r + k, y1) + " " +
         p(x1 - r, y1) + " L" + p(x + r, y1) + " C" + p(x + r - k, y1) + " " + p(x, y1 - r + k) + " " + p(x, y1 - r) +
         " L" + p(x, y + r) + " C" + p(x, y + r - k) + " " + p(x + r - k, y) + " " + p(x + r, y) + " Z ";
}

// A letter O as a font gives it: an outer oval with an oval counter, drawn the other way round.
inline std::string letterOPath(double cx, double cy, double size)
{
  auto oval = [&](double rx, double ry, bool ccw) {
    const double kx = 0.5522847498 * rx, ky = 0.5522847498 * ry, s = ccw ? 1.0 : -1.0;
    auto p = [&](double x, double y) { return num(cx + x) + "," + num(cy + s * y); };
    return "M" + p(rx, 0) + " C" + p(rx, ky) + " " + p(kx, ry) + " " + p(0, ry) + " C" + p(-kx, ry) + " " + p(-rx, ky) +
           " " + p(-rx, 0) + " C" + p(-rx, -ky) + " " + p(-kx, -ry) + " " + p(0, -ry) + " C" + p(kx, -ry) + " " +
           p(rx, -ky) + " " + p(rx, 0) + " Z ";
  };
  return oval(0.35 * size, 0.5 * size, false) + oval(0.2 * size, 0.35 * size, true);
}

inline double ringArea(const TPolygon& ring)
{
  return std::fabs(SignedArea2D(ring));
}

inline double regionArea(const TPolyRegion& region)
{
  double a = ringArea(region.Outer);
  for (const TPolygon& h : region.Holes) a -= ringArea(h);
  return a;
}

inline TVec3 normalOf(const TTriangle3D& t)
{
  return TriangleNormal(t.A, t.B, t.C);
}

// Sum of the areas of the flat triangles at height z whose normal points along +z (up) or −z.
inline double capArea(const TTriangleList& triangles, double z, bool up, double tolerance = 1e-6)
{
  double sum = 0.0;
  for (const TTriangle3D& t : triangles) {
    if (std::fabs(t.A.Z - z) > tolerance || std::fabs(t.B.Z - z) > tolerance || std::fabs(t.C.Z - z) > tolerance)
      continue;
    const double nz = normalOf(t).Z;
    if (up ? nz > 0.5 : nz < -0.5) sum += TriangleArea(t.A, t.B, t.C);
  }
  return sum;
}

inline TExtrudeSettings settingsOfHeight(double height)
{
  TExtrudeSettings s = TExtrudeSettings::Init();
  s.Height = height;
  return s;
}

} // namespace skivora::test
