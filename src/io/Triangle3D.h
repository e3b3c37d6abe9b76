#pragma once
// Points and triangles of the solids written as STL. x and y are the drawing's millimetres as
// they are (y grows downwards on the screen), z is the height above the plane z = 0. The vertex
// order of a triangle is its winding: its normal is (B − A) × (C − A), so a triangle whose
// vertices run counter-clockwise as seen by a viewer faces that viewer.
#include <vector>

namespace skivora {

struct TVec3 {
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;

  static constexpr TVec3 Create(double x, double y, double z) { return {x, y, z}; }
  bool operator==(const TVec3&) const = default;
};

struct TTriangle3D {
  TVec3 A, B, C;
  bool operator==(const TTriangle3D&) const = default;
};

using TTriangleList = std::vector<TTriangle3D>;

TVec3 Vec3Sub(const TVec3& a, const TVec3& b);
TVec3 Vec3Cross(const TVec3& a, const TVec3& b); // right-handed
double Vec3Length(const TVec3& v);
TVec3 Vec3Normalize(const TVec3& v); // the zero vector for a length of at most 1e-30
TVec3 TriangleNormal(const TVec3& a, const TVec3& b, const TVec3& c);
double TriangleArea(const TVec3& a, const TVec3& b, const TVec3& c);
// Every axis differs by less than 1e-9.
bool VerticesEqual(const TVec3& a, const TVec3& b);

} // namespace skivora
