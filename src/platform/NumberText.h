#pragma once
// Locale-independent number text. Every file the program writes uses '.' as the decimal
// separator whatever the process locale, so none of this goes through printf or iostreams.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skivora {

// The number form: general format with 17 significant digits, trailing zeros dropped,
// scientific (upper-case E) below 0.00001 or above 17 integer digits, ".0" appended when the
// text has neither '.' nor 'E'. Pass a float to write its exact double widening.
std::string formatNumber(double value);

// The short number form: general format with 15 significant digits, nothing appended.
std::string formatShortNumber(double value);

// General format with the given significant digits (1..17); appendDotZero as in formatNumber.
std::string formatGeneral(double value, int significantDigits, bool appendDotZero);
// The same written into `out`, which holds at least kMaxGeneralNumberText characters; returns the
// length written.
inline constexpr size_t kMaxGeneralNumberText = 32;
size_t formatGeneralInto(char* out, double value, int significantDigits, bool appendDotZero);

// Fixed notation with exactly `decimals` digits after '.', half away from zero on the decimal text.
std::string formatFixed(double value, int decimals);
// The same appended to `out`, for writers that build a whole file in one buffer.
void appendFixed(std::string& out, double value, int decimals);

// Reads a decimal number in any notation ("12", "-1.5", ".5", "1e-3", "1.5E-6"), blanks around
// it allowed; nothing else may follow. '.' is the only decimal separator.
std::optional<double> parseNumber(std::string_view text);

// Reads a decimal 32-bit signed integer, blanks around it allowed.
std::optional<int32_t> parseInt32(std::string_view text);

} // namespace skivora
