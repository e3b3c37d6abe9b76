// Number text: the number form (17 digits, ".0", upper-case E below 1e-5), the short form
// (15 digits) and locale-independent reading, checked under a decimal-comma locale as well.
#include "platform/NumberText.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace skivora;

namespace {

struct FormCase {
  double value;
  const char* number;
  const char* shortForm;
};

// The number form adds ".0" to whole values in plain notation only: 10 becomes "10.0" but 1e20
// stays "1E20". 0.00001 is still written plainly, while 1.5e-6 takes an exponent.
const FormCase kForms[] = {
    {10.0, "10.0", "10"},
    {12.5, "12.5", "12.5"},
    {double(0.3f), "0.30000001192092896", "0.300000011920929"},
    {double(2.3f), "2.2999999523162842", "2.29999995231628"},
    {double(0.6f), "0.60000002384185791", "0.600000023841858"},
    {1.5e-6, "1.5E-6", "1.5E-6"},
    {0.00001, "0.000010000000000000001", "0.00001"},
    {-45.0, "-45.0", "-45"},
    {0.0, "0.0", "0"},
    {1e20, "1E20", "1E20"},
    {123456789.0, "123456789.0", "123456789"},
    {-0.25, "-0.25", "-0.25"},
};

// Shared by two tests, so the same table is checked with and without the comma locale.
void checkForms()
{
  for (size_t i = 0; i < std::size(kForms); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(formatNumber(kForms[i].value), kForms[i].number);
    EXPECT_EQ(formatShortNumber(kForms[i].value), kForms[i].shortForm);
  }
}

} // namespace

TEST(NumberText, FormsMatchTheFileConvention)
{
  checkForms();
}

TEST(NumberText, FormsIgnoreACommaLocale)
{
  // Must stay in scope while the checks run; a formatter that followed the locale would write
  // "12,5".
  test::ScopedCommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no decimal-comma locale installed";
  checkForms();
  EXPECT_EQ(parseNumber("1.5"), 1.5);
  EXPECT_EQ(formatFixed(2.5, 2), "2.50");
}

TEST(NumberText, ParseAcceptsDecimalNotationsOnly)
{
  EXPECT_EQ(parseNumber(" 12 "), 12.0);
  EXPECT_EQ(parseNumber("-1.5"), -1.5);
  EXPECT_EQ(parseNumber("+.5"), 0.5);
  EXPECT_EQ(parseNumber("1.5E-6"), 1.5e-6);
  // Too small reads as zero, while too large (1e999 below) is refused.
  EXPECT_EQ(parseNumber("1e-400"), 0.0);
  for (const char* bad : {"", " ", "1,5", "abc", "1.2.3", "--1", "nan", "inf", "1e999", "12x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseNumber(bad).has_value());
  }
  EXPECT_EQ(parseInt32("-42"), -42);
  // One above the largest 32-bit signed value, 2147483647.
  EXPECT_FALSE(parseInt32("2147483648").has_value());
  EXPECT_FALSE(parseInt32("1.0").has_value());
}

TEST(NumberText, FixedNeverWritesNegativeZero)
{
  EXPECT_EQ(formatFixed(-0.0, 3), "0.000");
  // Rounding to two places leaves zero, and the sign must go with the digits.
  EXPECT_EQ(formatFixed(-0.0001, 2), "0.00");
  // -1.25 is exact in binary, so this is a true tie and goes to the even digit.
  EXPECT_EQ(formatFixed(-1.25, 1), "-1.2");
}
