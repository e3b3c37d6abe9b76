/*
 * Works out the flat pattern of a truncated cone and writes an annular sector as SVG path text.
 * The two functions share no state: a caller can pass the radii and the angle in degrees from the
 * first to the second, which checks its input afresh. Bad input is thrown as FrustumInputError
 * with a Japanese message.
 */
#include "generators/FrustumPattern.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skivora {
namespace {

// The messages are the program's own and stay in Japanese in every interface language.
constexpr const char* kNotPositive = "TopDiameter, BottomDiameter, Height は正の値を指定してください。";
constexpr const char* kCylinder = "上径=下径（円筒）です。扇形ではなく長方形展開になります。";
constexpr const char* kBadRadii = "OuterR>0, InnerR>=0 を指定してください。";
constexpr const char* kBadAngle = "AngleDeg は (0, 360) の範囲で指定してください。";
constexpr const char* kInnerNotSmaller = "InnerR は OuterR より小さくしてください。";

// Diameters this close describe a cylinder.
constexpr double kSameRadiusTolerance = 1e-12;

// "Greater than 0" in the way that also turns away NaN.
bool positive(double v)
{
  return v > 0 && std::isfinite(v);
}

} // namespace

void CalcFrustumDevelopment(TFrustumDevelopment& out, double topDiameter, double bottomDiameter, double height)
{
  if (!positive(topDiameter) || !positive(bottomDiameter) || !positive(height)) throw FrustumInputError(kNotPositive);
  const double a = topDiameter / 2;
  const double b = bottomDiameter / 2;
  // Equal radii would make k zero, and the divisions by k below have no finite result. Throwing
  // before the first assignment also leaves out untouched.
  if (std::abs(a - b) <= kSameRadiusTolerance) throw FrustumInputError(kCylinder);

  const double R = std::max(a, b);
  const double r = std::min(a, b);
  const double d = R - r;
  const double s = std::sqrt(height * height + d * d);
  // The sine of the wall's half angle, which is also the sector's share of a full turn. Diameters
  // 100 and 60 with height 48 give d = 20, s = 52 and k = 5/13, so the flat radii are 130 and 78
  // (52 apart, the slant) and the angle is about 138.46 degrees.
  const double k = d / s;

  out.BigRadius = R;
  out.SmallRadius = r;
  out.Height = height;
  out.Slant = s;
  out.OuterRadius = R / k;
  out.InnerRadius = r / k;
  out.SectorAngleRad = 2 * std::numbers::pi * k;
  out.SectorAngleDeg = out.SectorAngleRad * 180 / std::numbers::pi;
  out.BigCircumference = 2 * std::numbers::pi * R;
  out.SmallCircumference = 2 * std::numbers::pi * r;
}

std::string BuildAnnularSectorPath(double outerR, double innerR, double angleDeg, double seamAllowance)
{
  // Comparisons written so that NaN fails each test.
  if (!(outerR > 0) || !(innerR >= 0) || !std::isfinite(outerR) || !std::isfinite(innerR))
    throw FrustumInputError(kBadRadii);
  if (!(angleDeg > 0 && angleDeg < 360)) throw FrustumInputError(kBadAngle);
  if (outerR <= innerR) throw FrustumInputError(kInnerNotSmaller);
  if (!std::isfinite(seamAllowance)) throw FrustumInputError(kBadRadii);

  const double theta = angleDeg * std::numbers::pi / 180;
  const double Ro = outerR + seamAllowance;
  // An allowance wider than innerR stops at the centre: 5 with a seam of 8 gives 0, not -3.
  const double Ri = std::max(0.0, innerR - seamAllowance);
  // SVG's large-arc flag, shared by both arcs since they span the same angle; without it a sector
  // over 180 degrees would take the short way round.
  const char* large = angleDeg > 180 ? "1" : "0";
  const auto n = [](double v) { return formatFixed(v, 6); };

  std::string text;
  text += "M " + n(Ro) + " " + n(0);
  text += " A " + n(Ro) + " " + n(Ro) + " 0 " + large + " 1 " + n(Ro * std::cos(theta)) + " " + n(Ro * std::sin(theta));
  text += " L " + n(Ri * std::cos(theta)) + " " + n(Ri * std::sin(theta));
  text += " A " + n(Ri) + " " + n(Ri) + " 0 " + large + " 0 " + n(Ri) + " " + n(0);
  text += " Z";
  return text;
}

} // namespace skivora
