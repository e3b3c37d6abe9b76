#pragma once
// Length units of the interface. The model holds every length in millimetres; the interface shows
// millimetres or inches (decimal, fraction, or a fraction with its decimal beside it). Everything
// here is plain arithmetic on numbers and texts, shared by every dialog and the number boxes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skivora {

// Display unit. Stored in the settings file as 0 and 1.
enum class TUnitMode : int32_t { umMM = 0, umIN = 1 };

enum class TInchDisplayMode : int32_t { idmDecimal = 0, idmFraction = 1, idmHybrid = 2 };

// Copied by value into every formatting call.
struct TLengthFormatSettings {
  TUnitMode UnitMode = TUnitMode::umMM;
  TInchDisplayMode InchDisplayMode = TInchDisplayMode::idmHybrid;
  int32_t InchDecimalDigits = 6;
  int32_t InchFractionDenom = 64; // below 1 means 64
  int32_t MmDecimalDigits = 2;
  int32_t LargeTickInterval = 10; // ruler ticks
  int32_t SmallTickInterval = 5;
};

// The record as the settings fill it for a unit: hybrid inches with 6 decimals and 1/64,
// 2 millimetre decimals, ticks 10/5 for millimetres and 8/4 for inches.
TLengthFormatSettings makeLengthFormatSettings(TUnitMode unitMode);

// The same record showing the other unit (the second half of a length hint).
TLengthFormatSettings withOtherUnit(TLengthFormatSettings settings);

constexpr double kMmPerInch = 25.4;

double MmToInch(double x);
double InchToMm(double x);

// Nearest integer, halfway cases to the even neighbour.
double roundHalfEven(double x);

// x rounded to a whole multiple of 10^power (halfway cases to even).
double roundToPower(double x, int power);

// Greatest common divisor of |a| and |b|; Gcd(a, 0) = |a|.
int64_t Gcd(int64_t a, int64_t b);

// True when value lies within eps of the nearest integer.
bool IsNearlyInteger(double eps, double value);

// Fixed decimals ('.' point, at least one integer digit), " mm" appended when withUnit.
std::string FormatMm(int digits, bool withUnit, double valueMm);
// Fixed decimals, " in" appended when withUnit.
std::string FormatInchDecimal(int digits, bool withUnit, double valueInch);
// "1 1/2", "-1/4", "3"; a denominator of 0 or less means 64. " in" appended when withUnit.
std::string FormatInchFraction(int denominator, bool withUnit, double valueInch);

// The text of a length for hints, status texts, dimension labels, rulers and the scale bar.
// shortForm only drops the decimal in parentheses of the hybrid inch form.
std::string FormatLength(const TLengthFormatSettings& settings, double valueMm, bool withUnit, bool shortForm);

// A millimetre limit or step turned into a round inch value (single precision).
float NiceInchStep(double mm);
// An inch limit or step turned into a round millimetre value (single precision).
float NiceMmStep(double inch);

// What a number box holds that a unit change touches.
struct NumberBoxValues {
  double Value = 0;
  double Min = 0;
  double Max = 100;
  double HorzIncrement = 1;
  double VertIncrement = 5;
  int32_t DecimalDigits = 2;
  bool operator==(const NumberBoxValues&) const = default;
};

// A box's last unit change: the unit it went into, what it held before and what it got.
struct NumberBoxConversion {
  TUnitMode Unit = TUnitMode::umMM;
  NumberBoxValues Before;
  NumberBoxValues After;
};

// Converts a box showing the other unit into settings.UnitMode: the unit's decimals, limits and
// increments taken to round steps of the new unit, and the value to a round value of it (inch
// fractions from 1/64 to 1/4 as the millimetres grow; about three significant millimetre
// digits), then clamped by the new limits. When `last` went into the other unit, every field
// still holding what `last` gave it gets back what it held before, so that a change there and
// back leaves an untouched box exactly as it was.
NumberBoxValues ConvertNumberBoxValues(const NumberBoxValues& box, const TLengthFormatSettings& settings,
                                       const NumberBoxConversion* last = nullptr);

// A box's length in millimetres: the typed text when the box is being edited and the text is a
// number, else the box's value; multiplied by 25.4 when the box shows inches.
double boxValueMm(bool editing, std::string_view text, double value, bool isInch);

// The number a box's text stands for ('.' as the decimal point), or nothing.
std::optional<double> readBoxNumber(std::string_view text);

} // namespace skivora
