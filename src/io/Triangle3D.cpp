/*
 * Vector arithmetic for the triangles of a solid: normal and area both come from the cross product
 * of the edges leaving A.
 */
#include "io/Triangle3D.h"

#include <cmath>

namespace skivora {

TVec3 Vec3Sub(const TVec3& a, const TVec3& b)
{
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

TVec3 Vec3Cross(const TVec3& a, const TVec3& b)
{
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

double Vec3Length(const TVec3& v)
{
  return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

TVec3 Vec3Normalize(const TVec3& v)
{
  const double length = Vec3Length(v);
  // The negated comparison also catches a NaN length, which would pass a plain `length <= 1e-30`
  // test and spread into the result.
  if (!(length > 1e-30)) return {};
  return {v.X / length, v.Y / length, v.Z / length};
}

TVec3 TriangleNormal(const TVec3& a, const TVec3& b, const TVec3& c)
{
  return Vec3Normalize(Vec3Cross(Vec3Sub(b, a), Vec3Sub(c, a)));
}

double TriangleArea(const TVec3& a, const TVec3& b, const TVec3& c)
{
  // Edges (2, 0, 0) and (0, 3, 0) span a parallelogram of 6, so the area is 3.
  return 0.5 * Vec3Length(Vec3Cross(Vec3Sub(b, a), Vec3Sub(c, a)));
}

bool VerticesEqual(const TVec3& a, const TVec3& b)
{
  return std::fabs(a.X - b.X) < 1e-9 && std::fabs(a.Y - b.Y) < 1e-9 && std::fabs(a.Z - b.Z) < 1e-9;
}

} // namespace skivora
