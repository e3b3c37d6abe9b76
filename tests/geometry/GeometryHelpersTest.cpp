// Point, angle, vector and colour helpers: the tolerance edges (float values just above or
// below the decimal constants), angle folding, rotation senses and the colour/JSON text forms.
#include "geometry/GeometryHelpers.h"

#include "platform/Json.h"
#include "support/TestEnvironment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using skivora::JsonValue;

TEST(PointEquality, RoundingAndToleranceEdges)
{
  // With a tolerance of 0 the match works at two decimals: 0.004 rounds to 0.00 and matches, 0.006
  // rounds to 0.01 and does not.
  EXPECT_TRUE(IsSamePoint({0, 0}, {0.004f, 0}, 0));
  EXPECT_FALSE(IsSamePoint({0, 0}, {0.006f, 0}, 0));
  EXPECT_FALSE(IsSamePoint({-0.006f, 0}, {0, 0}, 0));
  // The floats lie just below their decimal names: 0.005f is about 0.00499999989 and 0.015f about
  // 0.01499999966, so both round down.
  EXPECT_EQ(RoundTo2Decimals(0.005f), 0.0f);
  EXPECT_EQ(RoundTo2Decimals(0.015f), 0.01f);
  EXPECT_EQ(RoundTo2Decimals(-0.006f), -0.01f);
  // A nonzero tolerance is a strict limit, so a gap equal to it fails.
  EXPECT_FALSE(IsSamePoint({0, 0}, {0.1f, 0}, 0.1f));
  EXPECT_TRUE(IsSamePoint({0, 0}, {0.0999f, 0}, 0.1f));

  EXPECT_TRUE(IsClosePoint({0, 0}, {0.0499f, 0}));
  EXPECT_FALSE(IsClosePoint({0, 0}, {0.05f, 0}));
  // Near is a band that leaves out close points: 0.04 is refused for being too close, 0.2f for
  // being too far.
  EXPECT_TRUE(IsNearPoint({0, 0}, {0.06f, 0}));
  EXPECT_TRUE(IsNearPoint({0, 0}, {0.1999f, 0}));
  EXPECT_FALSE(IsNearPoint({0, 0}, {0.04f, 0}));
  EXPECT_FALSE(IsNearPoint({0, 0}, {0.2f, 0}));
  EXPECT_TRUE(IsVeryClosePoint({1, 1}, {1.005f, 1}));
  // 1.01f is stored as about 1.00999999, so the gap is slightly under 0.01 and must still be
  // refused.
  EXPECT_FALSE(IsVeryClosePoint({1, 1}, {1.01f, 1}));
  EXPECT_EQ(RoundPointTo4Decimals({1.00006f, -2.00006f}), TPointF(1.0001f, -2.0001f));
}

TEST(Angles, FoldingAndAxisTest)
{
  // The result is the distance to the nearest multiple of 90: 136 is 46 past 90 but 44 short of
  // 180, giving 44.
  const struct {
    float in, folded;
  } folds[] = {{-30, 30}, {100, 10}, {135, 45}, {136, 44}, {450, 0}};
  for (const auto& f : folds) EXPECT_FLOAT_EQ(FoldAngleTo45(f.in), f.folded) << f.in;
  // Exact axis angles do not count as almost aligned. The deviation must be above 0 and at most
  // 0.5 degrees, so 180.6 is out and 0.5 is in.
  for (float a : {0.0f, 90.0f, 180.6f}) EXPECT_FALSE(IsAlmostAxisAligned(a)) << a;
  for (float a : {89.6f, 270.3f, 0.5f}) EXPECT_TRUE(IsAlmostAxisAligned(a)) << a;
}

TEST(Angles, PolarAndBetween)
{
  // Angles run upwards from 0, so straight up on screen is 270 degrees, not -90.
  EXPECT_DOUBLE_EQ(PolarAngle({0, -1}), 3 * std::numbers::pi / 2);
  EXPECT_EQ(PolarAngle({0, 0}), 0.0);
  EXPECT_DOUBLE_EQ(PolarAngle({0, 1}), std::numbers::pi / 2);
  // A zero vector has no direction; its cosine is fixed at -1, which the next line sees as 180
  // degrees.
  EXPECT_EQ(CosAngleBetween({0, 0}, {1, 0}), -1.0f);
  EXPECT_FLOAT_EQ(AngleBetweenVectors({0, 0}, {1, 0}), 180.0f);
  EXPECT_FLOAT_EQ(AngleBetweenVectors({1, 0}, {0, 2}), 90.0f);

  EXPECT_FLOAT_EQ(ArcAngleOfPoint({0, 0}, {0, 10}, {10, 10}), 90.0f);
  // Unlike PolarAngle, this result is signed: the same upward direction gives -90 here.
  EXPECT_FLOAT_EQ(ArcAngleOfPoint({0, 0}, {0, -10}, {10, 10}), -90.0f);
  EXPECT_FLOAT_EQ(ArcAngleOfPoint({0, 0}, {20, 0}, {10, 10}), 0.0f);
}

TEST(Angles, TurningDirection)
{
  // A positive result turns towards growing polar angle (clockwise on screen).
  EXPECT_NEAR(CalcAngleBetween({0, 0}, {10, 0}, {0, 10}, false, 0), 90.0f, 1e-4);
  EXPECT_NEAR(CalcAngleBetween({0, 0}, {10, 0}, {0, -10}, false, 0), -90.0f, 1e-4);
  // The flag selects the long way round: 90 - 360 = -270.
  EXPECT_NEAR(CalcAngleBetween({0, 0}, {10, 0}, {0, 10}, true, 0), -270.0f, 1e-4);
  EXPECT_NEAR(CalcAngleBetween({0, 0}, {10, 0}, {0, 10}, true, -1), -270.0f, 1e-4);
  EXPECT_NEAR(CalcAngleBetween({0, 0}, {10, 0}, {0, 10}, false, 1), 90.0f, 1e-4);
  EXPECT_EQ(RotationSign({10, 0}, {0, 10}, {0, 0}), 1);
  EXPECT_EQ(RotationSign({10, 0}, {0, -10}, {0, 0}), -1);
  // No turn at all counts as positive, so the sign is never 0 here.
  EXPECT_EQ(RotationSign({10, 0}, {10, 0}, {0, 0}), 1);
}

TEST(Vectors, UnitPerpendicularAndRotation)
{
  EXPECT_EQ(UnitVector({3, 3}, {3, 3}), TPointF(0, 0));
  EXPECT_EQ(UnitVector({0, 0}, {0, 5}), TPointF(0, 1));
  EXPECT_EQ(PerpendicularVector({1, 2}, true), TPointF(2, -1));
  EXPECT_EQ(PerpendicularVector({1, 2}, false), TPointF(-2, 1));
  // The length is dropped: a vector of length 5 comes back as a unit direction.
  const TPointF d = RotateDirection({5, 0}, 90);
  EXPECT_NEAR(d.x, 0, 1e-6);
  EXPECT_NEAR(d.y, 1, 1e-6);
  // Both rotation routines must agree, also past a half turn, and keep the distance to the centre.
  for (float angle : {30.0f, -45.0f, 90.0f, 181.0f}) {
    const TPointF a = RotatePointDeg({12, 3}, {2, -1}, angle);
    const TPointF b = RotatePointAround({12, 3}, {2, -1}, angle);
    EXPECT_NEAR(a.x, b.x, 1e-4) << angle;
    EXPECT_NEAR(a.y, b.y, 1e-4) << angle;
    EXPECT_NEAR(PointDistance(a, {2, -1}), PointDistance({12, 3}, {2, -1}), 1e-4);
  }
  const TPointF q = RotatePointDeg({10, 0}, {0, 0}, 90);
  EXPECT_NEAR(q.x, 0, 1e-5);
  EXPECT_NEAR(q.y, 10, 1e-5);
}

TEST(Segments, NearSegmentAndHeron)
{
  float cross = 0;
  // A segment of zero length has nothing near it, not even its own point.
  EXPECT_FALSE(IsPointNearSegment({1, 1}, {1, 1}, {1, 1}, cross, 5));
  EXPECT_FALSE(IsPointNearSegment({0, 0}, {10, 0}, {11, 0}, cross, 1)); // beyond b
  EXPECT_TRUE(IsPointNearSegment({0, 0}, {10, 0}, {10, 0}, cross, 1));  // ends included
  EXPECT_TRUE(IsPointNearSegment({0, 0}, {10, 0}, {5, 1}, cross, 1));   // distance equal passes
  EXPECT_FLOAT_EQ(cross, 10.0f);                                        // p below the line (y down): positive
  // The cross product is written even when the test fails: 10 * -1.5 = -15. It is scaled by the
  // segment length, so it is not the distance itself.
  EXPECT_FALSE(IsPointNearSegment({0, 0}, {10, 0}, {5, -1.5f}, cross, 1));
  EXPECT_FLOAT_EQ(cross, -15.0f);
  // Sides 1, 1 and 5 cannot close, and the height is then 0 instead of NaN.
  EXPECT_EQ(TriangleHeightHeron(1, 1, 5), 0.0f);
  // Half the perimeter is 6, the area sqrt(6*3*2*1) = 6, and the height over the third side 2*6/5
  // = 2.4.
  EXPECT_NEAR(TriangleHeightHeron(3, 4, 5), 2.4f, 1e-5);
}

TEST(ColourForm, NamesHexAndSvg)
{
  EXPECT_EQ(AlphaColorToString(0xFF00FFFF), "Aqua");
  EXPECT_EQ(AlphaColorToString(0xFFFF00FF), "Fuchsia");
  EXPECT_EQ(AlphaColorToString(0xFFA9A9A9), "Darkgray");
  EXPECT_EQ(AlphaColorToString(0xFF808080), "Gray");
  EXPECT_EQ(AlphaColorToString(0xFF000000), "Black");
  EXPECT_EQ(AlphaColorToString(0xFFFAFAD2), "Lightgoldenrodyellow");
  // Only opaque table colours get a name; others are written as hex with alpha first.
  EXPECT_EQ(AlphaColorToString(0x80FF0000), "#80FF0000");
  EXPECT_EQ(ColorToARGBHex(0x0A0B0C0D), "0A0B0C0D");
  EXPECT_EQ(ColorToSVGHex(0xFFFF0000), "Red");
  EXPECT_EQ(ColorToSVGHex(0x80FF0000), "#80FF0000");
  EXPECT_EQ(ColorToSVGHex(0xFF123456), "#123456");

  size_t count = 0;
  const NamedColorEntry* table = namedColorTable(count);
  EXPECT_EQ(count, 147u);
  for (size_t i = 0; i < count; ++i) {
    // Several names can share one value, such as Aqua and Cyan, so the round trip compares values
    // and not names.
    const std::string written = AlphaColorToString(table[i].value);
    EXPECT_EQ(StringToAlphaColor(written), table[i].value) << table[i].name;
  }
}

TEST(ColourForm, ParserAcceptsEveryStoredSpelling)
{
  EXPECT_EQ(StringToAlphaColor("cyan"), 0xFF00FFFFu);
  EXPECT_EQ(StringToAlphaColor("claRed"), 0xFFFF0000u);
  EXPECT_EQ(StringToAlphaColor("#80FF0000"), 0x80FF0000u);
  EXPECT_EQ(StringToAlphaColor("#123456"), 0xFF123456u);
  EXPECT_EQ(StringToAlphaColor("4294901760"), 0xFFFF0000u);
  // Read as a signed 32-bit number, -65536 has the same bits as 4294901760, which is 0xFFFF0000.
  EXPECT_EQ(StringToAlphaColor("-65536"), 0xFFFF0000u);
  for (const char* bad : {"", "#12", "notacolour", "#GG000000", "99999999999"})
    EXPECT_FALSE(StringToAlphaColor(bad).has_value()) << bad;
}

TEST(JsonValues, PointsAndColours)
{
  // The float is widened to double before writing, so 0.3f shows its stored value, and whole
  // numbers keep a ".0".
  EXPECT_EQ(skivora::writeJsonText(PointFToJson({10, 0.3f})), "[10.0,0.30000001192092896]");
  EXPECT_EQ(JsonToPointF(JsonValue::parse("[1.5, \"2.5\"]")), TPointF(1.5f, 2.5f));
  EXPECT_THROW(JsonToPointF(JsonValue::parse("[1]")), skivora::JsonError);
  EXPECT_THROW(JsonToPointF(JsonValue::parse("[1, \"x\"]")), skivora::JsonError);
  // 1e39 fits a double but exceeds the largest float, about 3.4e38.
  EXPECT_THROW(JsonToPointF(JsonValue::parse("[1, 1e39]")), skivora::JsonError);
  EXPECT_EQ(JsonToAlphaColor(JsonValue("Aqua")), 0xFF00FFFFu);
  EXPECT_THROW(JsonToAlphaColor(JsonValue("nope")), skivora::JsonError);
}

TEST(JsonValues, PointTextIgnoresACommaLocale)
{
  // The locale object must live to the end of the test. A decimal comma in the output would read
  // as an element separator and break the pair.
  skivora::test::ScopedCommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no decimal-comma locale installed";
  EXPECT_EQ(skivora::writeJsonText(PointFToJson({2.3f, -1.5e-6f})), "[2.2999999523162842,-1.5000000530562829E-6]");
  EXPECT_EQ(JsonToPointF(JsonValue::parse("[\"1.25\", 2]")), TPointF(1.25f, 2));
}
