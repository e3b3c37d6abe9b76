// Length texts in millimetres and inches (decimal, fraction, hybrid), the round inch and
// millimetre steps, and the conversion of a number box's value, limits and increments between
// the two units: the value goes to a round step of the new unit, and an untouched box changed
// there and back is given back exactly as it was.
#include "document/UnitLengthFormat.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace skivora;

namespace {

struct LengthCase {
  double mm;
  bool shortForm;
  const char* text;
};

// The settings' record in inch mode: hybrid, 6 decimals, 1/64.
const LengthCase kHybridInch[] = {
    {12.7, false, "1/2 in (0.500000)"},
    {12.7, true, "1/2 in"},
    {38.1, false, "1 1/2 in (1.500000)"},
    {25.4, false, "1 in (1.000000)"},
    {-6.35, false, "-1/4 in (-0.250000)"},
    {10, false, "0.393701 in"},
    {10, true, "0.393701 in"},
    {0.3969, false, "1/64 in (0.015626)"},
    {0.001, false, "0 in (0.000000)"},
    {-0.001, false, "0 in (0.000000)"},
    {0, false, "0 in (0.000000)"},
    {254, false, "10 in (10.000000)"},
};

} // namespace

TEST(UnitLengthFormat, HybridInchTexts)
{
  const auto settings = makeLengthFormatSettings(TUnitMode::umIN);
  int i = 0;
  for (const auto& c : kHybridInch) {
    SCOPED_TRACE(testing::Message() << "case " << i++ << ": " << c.mm);
    EXPECT_EQ(FormatLength(settings, c.mm, true, c.shortForm), c.text);
  }
  EXPECT_EQ(FormatLength(settings, 12.7, false, false), "1/2 (0.500000)");
}

TEST(UnitLengthFormat, MillimetreTexts)
{
  const auto settings = makeLengthFormatSettings(TUnitMode::umMM);
  EXPECT_EQ(FormatLength(settings, 12.7, true, false), "12.70 mm");
  EXPECT_EQ(FormatLength(settings, 12.7, false, false), "12.70");
  EXPECT_EQ(FormatLength(settings, -0.004, true, false), "0.00 mm");
  EXPECT_EQ(FormatLength(settings, 1234.5678, true, true), "1234.57 mm");
}

TEST(UnitLengthFormat, TextsIgnoreCommaLocale)
{
  test::ScopedCommaLocale comma;
  const auto settings = makeLengthFormatSettings(TUnitMode::umMM);
  EXPECT_EQ(FormatLength(settings, 12.7, true, false), "12.70 mm");
  EXPECT_EQ(FormatLength(makeLengthFormatSettings(TUnitMode::umIN), 10, true, false), "0.393701 in");
}

TEST(UnitLengthFormat, OtherInchDisplayModes)
{
  auto settings = makeLengthFormatSettings(TUnitMode::umIN);
  settings.InchDisplayMode = TInchDisplayMode::idmDecimal;
  EXPECT_EQ(FormatLength(settings, 12.7, true, false), "0.500000 in");
  settings.InchDecimalDigits = 3;
  EXPECT_EQ(FormatLength(settings, 10, false, false), "0.394");
  settings.InchDisplayMode = TInchDisplayMode::idmFraction;
  EXPECT_EQ(FormatLength(settings, 10, true, false), "25/64 in");
  settings.InchFractionDenom = 16;
  EXPECT_EQ(FormatLength(settings, 10, true, false), "3/8 in");
  settings.InchFractionDenom = 0; // means 64
  EXPECT_EQ(FormatLength(settings, 38.1, true, false), "1 1/2 in");
  settings.InchDisplayMode = TInchDisplayMode(7); // unknown: millimetres with 2 decimals
  EXPECT_EQ(FormatLength(settings, 10, true, false), "10.00 mm");
  settings.UnitMode = TUnitMode(9);
  EXPECT_EQ(FormatLength(settings, 10, true, false), "10.00 mm");
}

TEST(UnitLengthFormat, HybridWithDenominatorBelowOneUses64)
{
  auto settings = makeLengthFormatSettings(TUnitMode::umIN);
  settings.InchFractionDenom = 0;
  EXPECT_EQ(FormatLength(settings, 0.3969, true, false), "1/64 in (0.015626)");
}

TEST(UnitLengthFormat, FractionForms)
{
  struct Case {
    int denom;
    double inch;
    const char* text;
  } cases[] = {
      {64, 0.5, "1/2"},         {64, 1.5, "1 1/2"},   {64, 3.0, "3"},          {64, -0.25, "-1/4"},
      {64, 2.015625, "2 1/64"}, {8, 0.3, "1/4"},      {0, 0.75, "3/4"},        {-5, 0.125, "1/8"},
      {4, -2.5, "-2 1/2"},      {64, 1.0 / 128, "0"}, {64, 3.0 / 128, "1/32"}, // 1.5/64 rounds to the even 2/64
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatInchFraction(c.denom, false, c.inch), c.text);
  }
  EXPECT_EQ(FormatInchFraction(64, true, 0.5), "1/2 in");
  // Far beyond any drawing: whole inches only, no overflow.
  EXPECT_EQ(FormatInchFraction(64, false, 1e300).size(), 301u);
}

TEST(UnitLengthFormat, DecimalForms)
{
  EXPECT_EQ(FormatMm(2, true, 12.7), "12.70 mm");
  EXPECT_EQ(FormatMm(0, false, 12.7), "13");
  EXPECT_EQ(FormatMm(-3, false, 12.7), "13");
  EXPECT_EQ(FormatMm(1, false, 0.25), "0.2");
  EXPECT_EQ(FormatInchDecimal(6, true, -0.25), "-0.250000 in");
  EXPECT_EQ(FormatInchDecimal(2, false, 0.5), "0.50");
}

TEST(UnitLengthFormat, GcdAndNearlyInteger)
{
  EXPECT_EQ(Gcd(12, 18), 6);
  EXPECT_EQ(Gcd(-12, 18), 6);
  EXPECT_EQ(Gcd(7, 0), 7);
  EXPECT_EQ(Gcd(-7, 0), 7);
  EXPECT_EQ(Gcd(0, 0), 0);
  EXPECT_TRUE(IsNearlyInteger(0.0002, 1.0001));
  EXPECT_TRUE(IsNearlyInteger(0.0002, -2.9999));
  EXPECT_FALSE(IsNearlyInteger(0.0002, 1.0003));
  EXPECT_TRUE(IsNearlyInteger(0, 4));
}

TEST(UnitLengthFormat, RoundingHalfEven)
{
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(3.5), 4);
  EXPECT_EQ(roundHalfEven(-2.5), -2);
  EXPECT_EQ(roundHalfEven(2.6), 3);
  EXPECT_DOUBLE_EQ(roundToPower(254, 1), 250);
  EXPECT_DOUBLE_EQ(roundToPower(10.31875, 0), 10);
  EXPECT_DOUBLE_EQ(roundToPower(0.396875, -2), 0.4);
  EXPECT_DOUBLE_EQ(roundToPower(1250, 2), 1200);
}

TEST(UnitLengthFormat, Conversions)
{
  EXPECT_DOUBLE_EQ(MmToInch(25.4), 1.0);
  EXPECT_DOUBLE_EQ(InchToMm(0.5), 12.7);
}

TEST(UnitLengthFormat, SettingsRecordPerUnit)
{
  const auto mm = makeLengthFormatSettings(TUnitMode::umMM);
  EXPECT_EQ(mm.UnitMode, TUnitMode::umMM);
  EXPECT_EQ(mm.InchDisplayMode, TInchDisplayMode::idmHybrid);
  EXPECT_EQ(mm.InchDecimalDigits, 6);
  EXPECT_EQ(mm.InchFractionDenom, 64);
  EXPECT_EQ(mm.MmDecimalDigits, 2);
  EXPECT_EQ(mm.LargeTickInterval, 10);
  EXPECT_EQ(mm.SmallTickInterval, 5);
  const auto in = makeLengthFormatSettings(TUnitMode::umIN);
  EXPECT_EQ(in.LargeTickInterval, 8);
  EXPECT_EQ(in.SmallTickInterval, 4);
  EXPECT_EQ(withOtherUnit(in).UnitMode, TUnitMode::umMM);
  EXPECT_EQ(withOtherUnit(in).LargeTickInterval, 8);
}

TEST(UnitLengthFormat, NiceInchStepTable)
{
  struct Case {
    double mm;
    float inch;
  } cases[] = {
      {0.0, 0.0f},
      {0.049, float(0.049 / 25.4)},
      {0.05, 1.0f / 64},
      {0.1, 1.0f / 64},
      {0.11, 1.0f / 32},
      {0.5, 1.0f / 32},
      {0.51, 1.0f / 16},
      {1, 1.0f / 16},
      {1.1, 1.0f / 8},
      {3, 1.0f / 8},
      {3.126, 5.0f / 32},
      {4, 5.0f / 32},
      {4.1, 3.0f / 16},
      {5, 3.0f / 16},
      {5.1, 0.25f},
      {7.5, 0.25f},
      {7.6, 3.0f / 8},
      {10, 3.0f / 8},
      {10.1, 0.5f},
      {15, 0.5f},
      {15.1, 1.0f},
      {25, 1.0f},
      {30.1, 2.0f},
      {50, 2.0f},
      {60.1, 4.0f},
      {100, 4.0f},
      {120.1, float(120.1 / 25.4)},
      {1000, float(1000 / 25.4)},
      {-10, float(-10 / 25.4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mm);
    EXPECT_FLOAT_EQ(NiceInchStep(c.mm), c.inch);
  }
}

TEST(UnitLengthFormat, NiceMmStepTable)
{
  struct Case {
    double inch;
    float mm;
  } cases[] = {
      {0.01, float(0.01 * 25.4)},
      {1.0 / 64, 0.1f},
      {0.02, 0.5f},
      {1.0 / 32, 0.5f},
      {1.0 / 16, 1.0f},
      {0.1, 3.0f},
      {1.0 / 8, 3.0f},
      {0.15625, 4.0f},
      {11.0 / 64, 4.0f},
      {3.0 / 16, 5.0f},
      {0.25, 7.5f},
      {3.0 / 8, 10.0f},
      {0.5, 15.0f},
      {1, 25.0f},
      {2, 50.0f},
      {4, 100.0f},
      {4.5, float(4.5 * 25.4)},
      {-1, float(-25.4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inch);
    EXPECT_FLOAT_EQ(NiceMmStep(c.inch), c.mm);
  }
}

TEST(UnitLengthFormat, UsualMillimetreStepsSurviveRoundTrip)
{
  for (double step : {0.1, 0.5, 1.0, 3.0, 4.0, 5.0, 7.5, 10.0, 15.0, 25.0, 50.0, 100.0}) {
    SCOPED_TRACE(step);
    EXPECT_FLOAT_EQ(NiceMmStep(NiceInchStep(step)), float(step));
  }
  // Far from the steps, limits simply scale.
  EXPECT_FLOAT_EQ(NiceMmStep(NiceInchStep(1000)), 1000.0f);
}

namespace {

NumberBoxValues box(double value, double min = 0, double max = 1000, double horz = 1, double vert = 5, int dec = 2)
{
  NumberBoxValues b;
  b.Value = value;
  b.Min = min;
  b.Max = max;
  b.HorzIncrement = horz;
  b.VertIncrement = vert;
  b.DecimalDigits = dec;
  return b;
}

} // namespace

TEST(UnitLengthFormat, ConvertBoxToInches)
{
  // Inch users get fractions: the step grows with the millimetre value.
  const auto in = makeLengthFormatSettings(TUnitMode::umIN);
  struct Case {
    double mm;
    double inch;
  } cases[] = {
      {10, 0.40625},  // 13/32: step 1/32 below 20 mm
      {50, 2.0},      // step 1/8
      {5, 0.1875},    // 3/16 (0.19685 in on 1/32 steps)
      {4, 10.0 / 64}, // 0.1575 in on 1/64 steps
      {19, 0.75},     // 0.748 in on 1/32 steps
      {30, 1.1875},   // 1.181 in on 1/16 steps
      {99, 3.875},    // 3.898 in on 1/8 steps
      {200, 7.75},    // 7.874 in on 1/4 steps
      {0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mm);
    const auto out = ConvertNumberBoxValues(box(c.mm), in);
    EXPECT_DOUBLE_EQ(out.Value, c.inch);
    EXPECT_EQ(out.DecimalDigits, 6);
  }
  const auto out = ConvertNumberBoxValues(box(10, 0, 100, 1, 10), in);
  EXPECT_DOUBLE_EQ(out.Max, 4.0);
  EXPECT_DOUBLE_EQ(out.Min, 0.0);
  EXPECT_DOUBLE_EQ(out.VertIncrement, 0.375);
  EXPECT_DOUBLE_EQ(out.HorzIncrement, 0.0625);
}

TEST(UnitLengthFormat, ConvertBoxToMillimetres)
{
  // Millimetres keep about three significant digits.
  const auto mm = makeLengthFormatSettings(TUnitMode::umMM);
  struct Case {
    double inch;
    double mm;
  } cases[] = {
      {0.40625, 10},  // 10.31875 taken to whole millimetres
      {2, 51},        // 50.8
      {10, 250},      // 254 taken to tens
      {0.1875, 4.8},  // 4.7625 to tenths
      {0.02, 0.51},   // 0.508 to hundredths
      {0.003, 0.076}, // 0.0762 to thousandths
      {100, 2500},    // 2540 to hundreds
      {1000, 25400},  // from 10000 on, whole millimetres
      {0.5, 13},      // 12.7 is below 100: whole millimetres
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inch);
    const auto out = ConvertNumberBoxValues(box(c.inch, 0, 100000, 1.0 / 16, 0.375, 6), mm);
    EXPECT_NEAR(out.Value, c.mm, 1e-12);
    EXPECT_EQ(out.DecimalDigits, 2);
  }
  const auto out = ConvertNumberBoxValues(box(1, 0, 4, 1.0 / 16, 0.375, 6), mm);
  EXPECT_DOUBLE_EQ(out.Max, 100);
  EXPECT_DOUBLE_EQ(out.VertIncrement, 10);
  EXPECT_DOUBLE_EQ(out.HorzIncrement, 1);
}

TEST(UnitLengthFormat, ConvertedValueIsClampedByNewLimits)
{
  // 100 mm max becomes 4 in; 110 mm -> 4.25 in is over it.
  const auto in = ConvertNumberBoxValues(box(110, 0, 100), makeLengthFormatSettings(TUnitMode::umIN));
  EXPECT_DOUBLE_EQ(in.Max, 4.0);
  EXPECT_DOUBLE_EQ(in.Value, 4.0);
  // 1 in min becomes 25 mm; 0.9 in -> 23 mm is under it.
  const auto mm = ConvertNumberBoxValues(box(0.9, 1, 4, 1, 1, 6), makeLengthFormatSettings(TUnitMode::umMM));
  EXPECT_DOUBLE_EQ(mm.Min, 25.0);
  EXPECT_DOUBLE_EQ(mm.Value, 25.0);
}

TEST(UnitLengthFormat, TenMillimetresThereAndBack)
{
  const auto in = ConvertNumberBoxValues(box(10, 0, 100, 1, 10), makeLengthFormatSettings(TUnitMode::umIN));
  EXPECT_DOUBLE_EQ(in.Value, 0.40625);
  // Without the memory of the way there, 13/32 in comes back as round millimetres.
  const auto back = ConvertNumberBoxValues(in, makeLengthFormatSettings(TUnitMode::umMM));
  EXPECT_DOUBLE_EQ(back.Value, 10);
  EXPECT_DOUBLE_EQ(back.Max, 100);
  EXPECT_DOUBLE_EQ(back.VertIncrement, 10);
  EXPECT_DOUBLE_EQ(back.HorzIncrement, 1);
  EXPECT_EQ(back.DecimalDigits, 2);
}

// Fillet radius 5 mm went 5 -> 3/16 in -> 4.8 mm and offset 3 mm went 3 -> 1/8 in -> 3.2 mm: the
// rounded inch value was taken as the length.
TEST(UnitLengthFormat, AUnitChangeThereAndBackLeavesTheBoxAsItWas)
{
  const auto in = makeLengthFormatSettings(TUnitMode::umIN);
  const auto mm = makeLengthFormatSettings(TUnitMode::umMM);
  const struct Case {
    NumberBoxValues box;
    TLengthFormatSettings first, second;
    double shown; // the round value of the other unit
  } cases[] = {
      {box(5, 0, 1000, 0.5, 1), in, mm, 3.0 / 16},            // fillet radius
      {box(3, 0, 1000, 0.1, 1), in, mm, 1.0 / 8},             // offset distance
      {box(20, 0, 10000, 10, 100, 1), in, mm, 13.0 / 16},     // text radius (1 decimal)
      {box(12.34, 0.1, 1000, 0.5, 2), in, mm, 0.5},           // any typed length
      {box(100000, 0, 100000, 1, 5), in, mm, 3937},           // clamped at the inch maximum
      {box(0.19, 0, 40, 1.0 / 16, 0.375, 6), mm, in, 4.8},    // an inch user's length
      {box(13.0 / 16, 0, 393.700787, 0.5, 4, 6), mm, in, 21}, // 20.6375 mm
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const NumberBoxValues there = ConvertNumberBoxValues(c.box, c.first);
    EXPECT_NEAR(there.Value, c.shown, 1e-12);
    const NumberBoxConversion conversion{c.first.UnitMode, c.box, there};
    const NumberBoxValues back = ConvertNumberBoxValues(there, c.second, &conversion);
    EXPECT_EQ(back, c.box) << back.Value << " for " << c.box.Value;
  }
}

TEST(UnitLengthFormat, AChangedBoxConvertsWhatItHoldsNow)
{
  const auto in = makeLengthFormatSettings(TUnitMode::umIN);
  const auto mm = makeLengthFormatSettings(TUnitMode::umMM);
  const NumberBoxValues before = box(5, 0, 1000, 0.5, 1);
  NumberBoxValues there = ConvertNumberBoxValues(before, in);
  const NumberBoxConversion conversion{TUnitMode::umIN, before, there};
  there.Value = 0.5; // typed in inches
  const NumberBoxValues back = ConvertNumberBoxValues(there, mm, &conversion);
  EXPECT_DOUBLE_EQ(back.Value, 13); // 12.7 mm taken to whole millimetres
  EXPECT_DOUBLE_EQ(back.Max, 1000); // untouched: as before
  // A conversion into the same unit again is no way back: nothing is restored.
  const NumberBoxValues again = ConvertNumberBoxValues(there, in, &conversion);
  EXPECT_DOUBLE_EQ(again.Value, 1.0 / 64); // 0.5 read as millimetres, on 1/64 steps
}

TEST(UnitLengthFormat, BoxValueReadsTypedTextOnlyWhileEditing)
{
  EXPECT_DOUBLE_EQ(boxValueMm(true, "12.5", 3, false), 12.5);
  EXPECT_DOUBLE_EQ(boxValueMm(true, "12+", 3, false), 3);
  EXPECT_DOUBLE_EQ(boxValueMm(false, "12.5", 3, false), 3);
  EXPECT_DOUBLE_EQ(boxValueMm(true, "0.5", 3, true), 12.7);
  EXPECT_DOUBLE_EQ(boxValueMm(false, "", 2, true), 50.8);
}
