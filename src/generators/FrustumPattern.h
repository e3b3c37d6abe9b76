#pragma once
// The flat development of a truncated cone (a frustum): the annular sector that rolls up into
// the cone's side wall, and that sector as SVG path text. Lengths are millimetres.
#include <stdexcept>
#include <string>

namespace skivora {

// What CalcFrustumDevelopment finds for one frustum.
struct TFrustumDevelopment {
  double BigRadius = 0;   // the larger of the two end radii
  double SmallRadius = 0; // the smaller one
  double Height = 0;
  double Slant = 0;       // the slant height: the wall's width once laid flat
  double OuterRadius = 0; // the radii of the flat annular sector
  double InnerRadius = 0;
  double SectorAngleRad = 0; // the sector's opening angle
  double SectorAngleDeg = 0;
  double BigCircumference = 0; // 2π × each end radius
  double SmallCircumference = 0;
};

// The input of a development or of a sector that makes no sense; the message is the user's.
class FrustumInputError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// The development of a frustum with these end diameters and height. Which end is the top does
// not matter. Throws FrustumInputError when a value is not positive (or not a number) and when
// the diameters are equal (a cylinder unrolls into a rectangle, not a sector).
void CalcFrustumDevelopment(TFrustumDevelopment& out, double topDiameter, double bottomDiameter, double height);

// The annular sector between the radii from angle 0 to angleDeg (clockwise on screen: y grows
// downwards), widened by the seam allowance on both arcs: the outer arc, a line inwards, the
// inner arc back, closed. Numbers with six decimals and '.' whatever the locale. Throws
// FrustumInputError for outerR <= 0 or innerR < 0, an angle outside (0, 360), and
// outerR <= innerR, tested in that order.
std::string BuildAnnularSectorPath(double outerR, double innerR, double angleDeg, double seamAllowance);

} // namespace skivora
