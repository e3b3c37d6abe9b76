/*
 * Turns millimetre lengths into display text and carries a number box's contents from one unit to
 * the other. FormatLength chooses a formatter by unit and inch display mode, and the formatters
 * add the unit suffix themselves. ConvertNumberBoxValues rounds limits, increments and value by
 * separate tables, puts back what the previous conversion had replaced, and clamps last. No state
 * is kept between calls: settings and the previous conversion come from the caller.
 * Nearest-integer rounding goes through roundHalfEven, so ties fall the same way in texts and
 * boxes.
 */
#include "document/UnitLengthFormat.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

namespace skivora {
namespace {

// Digits beyond this say nothing about a length and would only grow the text.
constexpr int kMaxDecimals = 20;

std::string fixedText(int digits, double value)
{
  // A negative digit count becomes 0, so a bad setting gives whole numbers.
  digits = std::clamp(digits, 0, kMaxDecimals);
  return formatFixed(value, digits);
}

} // namespace

TLengthFormatSettings makeLengthFormatSettings(TUnitMode unitMode)
{
  TLengthFormatSettings s;
  s.UnitMode = unitMode;
  s.InchDisplayMode = TInchDisplayMode::idmHybrid;
  s.InchDecimalDigits = 6;
  s.InchFractionDenom = 64;
  s.MmDecimalDigits = 2;
  if (unitMode == TUnitMode::umIN) {
    s.LargeTickInterval = 8;
    s.SmallTickInterval = 4;
  } else {
    s.LargeTickInterval = 10;
    s.SmallTickInterval = 5;
  }
  return s;
}

TLengthFormatSettings withOtherUnit(TLengthFormatSettings settings)
{
  // Works on a by-value copy; only the unit flips, and the tick intervals stay those of the record
  // passed in.
  settings.UnitMode = settings.UnitMode == TUnitMode::umIN ? TUnitMode::umMM : TUnitMode::umIN;
  return settings;
}

double MmToInch(double x)
{
  return x / kMmPerInch;
}
double InchToMm(double x)
{
  return x * kMmPerInch;
}

double roundHalfEven(double x)
{
  // NaN and the infinities come back unchanged.
  if (!std::isfinite(x)) return x;
  const double r = std::round(x); // halfway cases away from zero
  // The fraction of a double is exact, so comparing with 0.5 catches just the true ties. Halving a
  // tie leaves .25 or .75, which std::round settles without another tie: 2.5 -> 1.25 -> 1 -> 2,
  // and 3.5 -> 1.75 -> 2 -> 4.
  if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
  return r;
}

double roundToPower(double x, int power)
{
  // Multiplying by an exact power of ten for negative powers keeps 0.01-steps free of the
  // error that dividing by the inexact 0.01 would add.
  if (power >= 0) {
    const double f = std::pow(10.0, power);
    return roundHalfEven(x / f) * f;
  }
  const double f = std::pow(10.0, -power);
  return roundHalfEven(x * f) / f;
}

int64_t Gcd(int64_t a, int64_t b)
{
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  // Euclid's algorithm; when a < b the first pass merely swaps them. (48, 64) -> (64, 48) -> (48,
  // 16) -> (16, 0) gives 16.
  while (b != 0) {
    const int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

bool IsNearlyInteger(double eps, double value)
{
  // False for NaN and for infinities, since their difference is NaN and fails the comparison.
  return std::fabs(value - roundHalfEven(value)) <= eps;
}

std::string FormatMm(int digits, bool withUnit, double valueMm)
{
  std::string s = fixedText(digits, valueMm);
  if (withUnit) s += " mm";
  return s;
}

std::string FormatInchDecimal(int digits, bool withUnit, double valueInch)
{
  std::string s = fixedText(digits, valueInch);
  if (withUnit) s += " in";
  return s;
}

std::string FormatInchFraction(int denominator, bool withUnit, double valueInch)
{
  if (denominator <= 0) denominator = 64;
  std::string s = valueInch < 0 ? "-" : "";
  // Counts whole steps of 1/denominator before splitting, so a carry reaches the whole part: 1.999
  // at 64 is 127.936 -> 128 -> "2". For 1.5 the count is 96: whole 1, rest 32, reduced by 32 to "1
  // 1/2".
  const double n = roundHalfEven(double(denominator) * std::fabs(valueInch));
  // Beyond 2^53 there are no fractions left to show; the whole part alone is exact enough.
  constexpr double kExactLimit = 9007199254740992.0;
  // Also keeps NaN, infinities and huge counts away from the int64_t casts below, which are
  // undefined for values out of range.
  if (!std::isfinite(n) || n >= kExactLimit) {
    s += fixedText(0, std::floor(n / denominator));
  } else {
    const auto whole = int64_t(n) / denominator;
    auto rest = int64_t(n) % denominator;
    if (rest == 0) {
      s += std::to_string(whole);
    } else {
      int64_t denom = denominator;
      const int64_t g = Gcd(rest, denom);
      rest /= g;
      denom /= g;
      if (whole != 0) s += std::to_string(whole) + " ";
      s += std::to_string(rest) + "/" + std::to_string(denom);
    }
  }
  if (withUnit) s += " in";
  return s;
}

std::string FormatLength(const TLengthFormatSettings& settings, double valueMm, bool withUnit, bool shortForm)
{
  switch (settings.UnitMode) {
  case TUnitMode::umMM:
    return FormatMm(settings.MmDecimalDigits, withUnit, valueMm);
  case TUnitMode::umIN: {
    double b = valueMm / kMmPerInch;
    // Clears conversion noise and its minus sign: -0.001 mm is about -0.00004 in and shows as
    // plain zero.
    if (std::fabs(b) < 0.0001) b = 0;
    switch (settings.InchDisplayMode) {
    case TInchDisplayMode::idmDecimal:
      return FormatInchDecimal(settings.InchDecimalDigits, withUnit, b);
    case TInchDisplayMode::idmFraction:
      return FormatInchFraction(settings.InchFractionDenom, withUnit, b);
    case TInchDisplayMode::idmHybrid: {
      const int d = settings.InchFractionDenom < 1 ? 64 : settings.InchFractionDenom;
      // The tolerance is in steps of 1/d, not in inches. With d = 64, 12.7 mm gives exactly 32
      // steps and shows "1/2" with the decimal beside it; 10 mm gives 25.197 steps and shows the
      // decimal alone.
      if (IsNearlyInteger(0.0002, b * d)) {
        const std::string f = FormatInchFraction(d, withUnit, b);
        if (shortForm) return f;
        return f + " (" + FormatInchDecimal(settings.InchDecimalDigits, false, b) + ")";
      }
      return FormatInchDecimal(settings.InchDecimalDigits, withUnit, b);
    }
    }
    // Reached when the display mode holds a number outside the enum; the text then falls back to
    // millimetres.
    return FormatMm(2, withUnit, valueMm);
  }
  }
  return FormatMm(2, withUnit, valueMm);
}

float NiceInchStep(double a)
{
  // The bounds sit just above round millimetre values, so 5, 7.5 and 10 fall in the rows for 3/16,
  // 1/4 and 3/8. Zero, negative and very small inputs are converted without snapping, as are those
  // from 120.1 up.
  if (a < 0.05) return float(a / kMmPerInch);
  if (a < 0.11) return 1.0f / 64;
  if (a < 0.51) return 1.0f / 32;
  if (a < 1.1) return 1.0f / 16;
  if (a < 3.126) return 1.0f / 8;
  if (a < 4.1) return 5.0f / 32;
  if (a < 5.1) return 3.0f / 16;
  if (a < 7.6) return 1.0f / 4;
  if (a < 10.1) return 3.0f / 8;
  if (a < 15.1) return 1.0f / 2;
  if (a < 30.1) return 1.0f;
  if (a < 60.1) return 2.0f;
  if (a < 120.1) return 4.0f;
  return float(a / kMmPerInch);
}

float NiceMmStep(double a)
{
  // The bounds are binary fractions, exact in float and double, so <= reliably matches a step made
  // by NiceInchStep: 3/16 gives 5 and 3/8 gives 10.
  if (a < 1.0 / 64) return float(a * kMmPerInch);
  if (a <= 1.0 / 64) return 0.1f;
  if (a <= 1.0 / 32) return 0.5f;
  if (a <= 1.0 / 16) return 1.0f;
  if (a <= 1.0 / 8) return 3.0f;
  if (a <= 11.0 / 64) return 4.0f;
  if (a <= 3.0 / 16) return 5.0f;
  if (a <= 1.0 / 4) return 7.5f;
  if (a <= 3.0 / 8) return 10.0f;
  if (a <= 1.0 / 2) return 15.0f;
  if (a <= 1.0) return 25.0f;
  if (a <= 2.0) return 50.0f;
  if (a <= 4.0) return 100.0f;
  return float(a * kMmPerInch);
}

namespace {

// Inch values snap to a fraction that suits the size of the millimetre value.
double inchStepFor(double mm)
{
  if (mm < 5) return 1.0 / 64;
  if (mm < 20) return 1.0 / 32;
  if (mm < 50) return 1.0 / 16;
  if (mm < 100) return 1.0 / 8;
  return 1.0 / 4;
}

// Millimetre values keep about three significant digits.
double mmFromInchRounded(double inch)
{
  const double c = inch * kMmPerInch;
  // From 0.0001 up to 10000 the rows keep two leading digits: 4.7625 -> 4.8, 50.8 -> 51, 266.7 ->
  // 270. Negative lengths all take this first row and keep six decimals, so -2 in gives -50.8.
  if (c < 0.0001) return roundToPower(c, -6);
  if (c < 0.001) return roundToPower(c, -5);
  if (c < 0.01) return roundToPower(c, -4);
  if (c < 0.1) return roundToPower(c, -3);
  if (c < 1) return roundToPower(c, -2);
  if (c < 10) return roundToPower(c, -1);
  if (c < 100) return roundToPower(c, 0);
  if (c < 1000) return roundToPower(c, 1);
  if (c < 10000) return roundToPower(c, 2);
  return roundHalfEven(c);
}

} // namespace

NumberBoxValues ConvertNumberBoxValues(const NumberBoxValues& box, const TLengthFormatSettings& settings,
                                       const NumberBoxConversion* last)
{
  NumberBoxValues out = box;
  if (settings.UnitMode == TUnitMode::umIN) {
    out.DecimalDigits = settings.InchDecimalDigits;
    out.Min = NiceInchStep(box.Min);
    out.Max = NiceInchStep(box.Max);
    const double q = inchStepFor(box.Value);
    // The step is chosen from the millimetre value but applied in inches: 5 mm uses 1/32, 0.19685
    // * 32 = 6.3 -> 6, which is 3/16.
    out.Value = roundHalfEven(MmToInch(box.Value) / q) * q;
    out.HorzIncrement = NiceInchStep(box.HorzIncrement);
    out.VertIncrement = NiceInchStep(box.VertIncrement);
  } else {
    out.DecimalDigits = settings.MmDecimalDigits;
    out.Min = NiceMmStep(box.Min);
    out.Max = NiceMmStep(box.Max);
    out.Value = mmFromInchRounded(box.Value);
    out.HorzIncrement = NiceMmStep(box.HorzIncrement);
    out.VertIncrement = NiceMmStep(box.VertIncrement);
  }
  if (last && last->Unit != settings.UnitMode) {
    // Back into the unit of before: what nobody changed since is taken back as it was, so the
    // rounding there and back never drifts (5 mm -> 3/16 in -> 5 mm, not 4.8).
    const auto restore = [&](auto field) {
      // Compares exactly and field by field, so an edited value keeps its new conversion while
      // untouched limits are restored. It must run after the conversion above, whose results it
      // overwrites.
      if (box.*field == last->After.*field) out.*field = last->Before.*field;
    };
    restore(&NumberBoxValues::Value);
    restore(&NumberBoxValues::Min);
    restore(&NumberBoxValues::Max);
    restore(&NumberBoxValues::HorzIncrement);
    restore(&NumberBoxValues::VertIncrement);
    restore(&NumberBoxValues::DecimalDigits);
  }
  // The limits are converted first, so the new value is clamped by the new limits.
  if (out.Max < out.Min) out.Max = out.Min;
  // std::clamp requires Min <= Max, which the line above ensures, as limits rounded or restored
  // separately may cross. The clamp can bite: 120 mm under a limit of 120 becomes 4.75 in, the
  // limit becomes 4, and so does the value.
  out.Value = std::clamp(out.Value, out.Min, out.Max);
  return out;
}

std::optional<double> readBoxNumber(std::string_view text)
{
  return parseNumber(text);
}

double boxValueMm(bool editing, std::string_view text, double value, bool isInch)
{
  double v = value;
  if (editing) {
    // Text that is no number leaves the stored value in use. Both are in the box's own unit, so
    // the factor is applied once, below: "2" typed in an inch box gives 50.8.
    if (const auto typed = readBoxNumber(text)) v = *typed;
  }
  return isInch ? v * kMmPerInch : v;
}

} // namespace skivora
