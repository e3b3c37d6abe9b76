// The frustum development: the cup's default measurements, the same development whichever end is
// the top, the sector path text with six decimals and '.' in any locale, and the errors of both
// routines in their order.
#include "generators/FrustumPattern.h"

#include "support/TestEnvironment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace skivora;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes a plain function pointer, so it accepts lambdas without captures. The constant kNaN can
// still be used in them because it lives at namespace scope. Exceptions of another type pass
// through and fail the test.
std::string errorOf(void (*call)())
{
  try {
    call();
  } catch (const FrustumInputError& e) {
    return e.what();
  }
  return "(no error)";
}

} // namespace

TEST(FrustumDevelopment, CupDefaultsWithTheirThicknessCompensation)
{
  // Dt 60, Db 50, h 90, leather 2 mm, factor 58 %: each diameter grows by 2 · 0.58 · 2.
  const double Dt = 60 + 2 * 0.58 * 2, Db = 50 + 2 * 0.58 * 2;
  // The growth is 2 · 0.58 · 2 = 2.32 for both diameters, so their difference stays 10.
  EXPECT_NEAR(Dt, 62.32, 1e-9);
  EXPECT_NEAR(Db, 52.32, 1e-9);
  TFrustumDevelopment d;
  CalcFrustumDevelopment(d, Dt, Db, 90);
  // The radii differ by 5, so the slant is √(90² + 5²) = √8125 ≈ 90.139.
  EXPECT_NEAR(d.Slant, 90.139, 5e-4);
  // Extending the cone to its tip gives the outer radius by similar triangles: 31.16 · 90.139 / 5
  // ≈ 561.745. Taking off the slant leaves 471.606 for the inner one.
  EXPECT_NEAR(d.OuterRadius, 561.745, 5e-4);
  EXPECT_NEAR(d.InnerRadius, 471.606, 5e-4);
  // The sector's share of a full circle is big radius / outer radius, so the angle is 360 · 31.16
  // / 561.745 ≈ 19.969 degrees.
  EXPECT_NEAR(d.SectorAngleDeg, 19.969, 5e-4);
  EXPECT_NEAR(d.SectorAngleRad, d.SectorAngleDeg * std::numbers::pi / 180, 1e-12);
  EXPECT_DOUBLE_EQ(d.BigRadius, 31.16);
  EXPECT_DOUBLE_EQ(d.SmallRadius, 26.16);
  EXPECT_DOUBLE_EQ(d.Height, 90);
  EXPECT_NEAR(d.BigCircumference, 2 * std::numbers::pi * 31.16, 1e-9);
  EXPECT_NEAR(d.SmallCircumference, 2 * std::numbers::pi * 26.16, 1e-9);
  // The sector's arcs are the two rims' circumferences.
  EXPECT_NEAR(d.OuterRadius * d.SectorAngleRad, d.BigCircumference, 1e-9);
  EXPECT_NEAR(d.InnerRadius * d.SectorAngleRad, d.SmallCircumference, 1e-9);
}

TEST(FrustumDevelopment, SwappingTopAndBottomGivesTheSameDevelopment)
{
  TFrustumDevelopment a, b;
  CalcFrustumDevelopment(a, 60, 50, 90);
  // The function sorts the two diameters into a big and a small end itself, so callers may pass
  // them in either order.
  CalcFrustumDevelopment(b, 50, 60, 90);
  EXPECT_DOUBLE_EQ(a.OuterRadius, b.OuterRadius);
  EXPECT_DOUBLE_EQ(a.InnerRadius, b.InnerRadius);
  EXPECT_DOUBLE_EQ(a.SectorAngleDeg, b.SectorAngleDeg);
  EXPECT_DOUBLE_EQ(a.Slant, b.Slant);
}

TEST(FrustumDevelopment, BadInputsAreRefusedWithTheirTexts)
{
  const std::string notPositive = "TopDiameter, BottomDiameter, Height は正の値を指定してください。";
  // Equal diameters leave a radius difference of 0. The cone then has no tip, and the outer radius
  // would need a division by zero.
  const std::string cylinder = "上径=下径（円筒）です。扇形ではなく長方形展開になります。";
  struct Case {
    double top, bottom, height;
    std::string text;
  };
  const Case cases[] = {
      {0, 50, 90, notPositive},    {60, -1, 90, notPositive}, {60, 50, 0, notPositive}, {kNaN, 50, 90, notPositive},
      {60, 50, kNaN, notPositive}, {50, 50, 90, cylinder},    {0, 0, 0, notPositive},
  };
  // The case of three zeros has equal diameters too but expects the first text, so the sign check
  // has to come before the cylinder check. NaN must also fail that check, although both kNaN <= 0
  // and kNaN > 0 are false.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const Case& c = cases[i];
    TFrustumDevelopment d;
    try {
      CalcFrustumDevelopment(d, c.top, c.bottom, c.height);
      // Reached when nothing was thrown. Without it a missing error would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const FrustumInputError& e) {
      EXPECT_EQ(e.what(), c.text);
    }
  }
}

TEST(AnnularSectorPath, QuarterSectorTextInAnyLocale)
{
  // The path starts at angle 0 on the outer arc, runs to (0, 10), goes straight in to (0, 5) and
  // returns on the inner arc. The sweep flag is 1 on the way out and 0 on the way back, since the
  // arcs run in opposite directions.
  const std::string expected = "M 10.000000 0.000000 A 10.000000 10.000000 0 0 1 0.000000 10.000000 L 0.000000 "
                               "5.000000 A 5.000000 5.000000 0 0 0 5.000000 0.000000 Z";
  EXPECT_EQ(BuildAnnularSectorPath(10, 5, 90, 0), expected);
  test::ScopedCommaLocale comma;
  // The check above has already run in the default locale, so a skip drops just the comma-locale
  // half.
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale installed";
  EXPECT_EQ(BuildAnnularSectorPath(10, 5, 90, 0), expected);
}

TEST(AnnularSectorPath, WideSectorsTakeTheLargeArcAndTheAllowanceWidensBothArcs)
{
  // The allowance moves the arcs to 10 + 1 and 5 − 1. Since 270 is more than 180, both large-arc
  // flags are 1. The cosine of 270 degrees comes out as a tiny negative number, yet the text must
  // read 0.000000 without a minus sign.
  EXPECT_EQ(BuildAnnularSectorPath(10, 5, 270, 1),
            "M 11.000000 0.000000 A 11.000000 11.000000 0 1 1 0.000000 -11.000000 L 0.000000 -4.000000 "
            "A 4.000000 4.000000 0 1 0 4.000000 0.000000 Z");
  // An allowance larger than the inner radius closes the sector at the centre.
  EXPECT_EQ(BuildAnnularSectorPath(10, 1, 180, 2).substr(0, 60),
            "M 12.000000 0.000000 A 12.000000 12.000000 0 0 1 -12.000000 ");
  // The inner radius 1 − 2 is held at 0. At exactly 180 degrees the large-arc flag is still 0.
  EXPECT_NE(BuildAnnularSectorPath(10, 1, 180, 2).find("A 0.000000 0.000000 0 0 0 0.000000 0.000000 Z"),
            std::string::npos);
}

TEST(AnnularSectorPath, ErrorsComeInTheirOrder)
{
  // The angle of 400 is wrong as well, so this shows that the radii are checked first. The calls
  // with 5 and 10 then show the angle being checked before the comparison of the two radii.
  EXPECT_EQ(errorOf([] { BuildAnnularSectorPath(0, 5, 400, 0); }), "OuterR>0, InnerR>=0 を指定してください。");
  EXPECT_EQ(errorOf([] { BuildAnnularSectorPath(10, -1, 400, 0); }), "OuterR>0, InnerR>=0 を指定してください。");
  EXPECT_EQ(errorOf([] { BuildAnnularSectorPath(5, 10, 360, 0); }), "AngleDeg は (0, 360) の範囲で指定してください。");
  EXPECT_EQ(errorOf([] { BuildAnnularSectorPath(5, 10, 0, 0); }), "AngleDeg は (0, 360) の範囲で指定してください。");
  EXPECT_EQ(errorOf([] { BuildAnnularSectorPath(5, 10, kNaN, 0); }), "AngleDeg は (0, 360) の範囲で指定してください。");
  // Equal radii would leave a sector without width, so they are refused like an inner radius that
  // is too large.
  EXPECT_EQ(errorOf([] { BuildAnnularSectorPath(5, 5, 90, 0); }), "InnerR は OuterR より小さくしてください。");
  EXPECT_EQ(errorOf([] { BuildAnnularSectorPath(5, 10, 90, 0); }), "InnerR は OuterR より小さくしてください。");
}
