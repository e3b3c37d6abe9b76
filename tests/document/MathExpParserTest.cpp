// Typed arithmetic of number fields: precedence and associativity, "--", the leading minus,
// ignored characters, the decimal comma, SQRT and SQR with their rounding to the parser's
// decimals, and every failure raised as ExpressionError.
#include "document/MathExpParser.h"

#include <gtest/gtest.h>

using namespace skivora;

namespace {

// A typed text and its value, read by a parser with '.' as separator and two decimals.
struct ValueCase {
  const char* text;
  double expected;
};

// Some rows carry a rule. "2^3^2" groups from the right, 2^(3^2) = 512. "12mm" and "1 000" lose
// their letters and blanks. "2(3)" is 3, as there is no implied multiplication. "SQRT(2)*100" is
// 141, because the root is rounded to 1.41 before it is multiplied.
const ValueCase kValues[] = {
    {"1-2*3+4", -1},
    {"10-2-3", 5},
    {"2^3^2", 512},
    {"(1+2)*3", 9},
    {"((2))", 2},
    {"2*(3+4)-5", 9},
    {"-5+2", -3},
    {"5--3", 8},
    {"1 000", 1000},
    {"12mm", 12},
    {"10mm", 10},
    {".5+1", 1.5},
    {"1+.5", 1.5},
    {"12+3*2", 18},
    {"(40-2*3)/2", 17},
    {"2(3)", 3},
    {"SQRT(16)+1", 5},
    {"sqrt(2*8)", 4},
    {"Sqrt(16)*2", 8},
    {"SQR(3)", 9},
    {"SQR(2+1)", 9},
    {"SQRT(SQRT(16))", 2},
    {"SQRT(2)*100", 141},
    {"SQRT(0)+1", 1},
    {"SQR(0)+1", 1},
    {"SQR(SQRT(9))", 9},
    {"SQRT(16)+SQRT(16)", 8},
    {"SQR(50000)", 2500000000.0},
    {"SQR(0-50000)", 2500000000.0},
    {"7", 7},
    {"-7", -7},
    {"3/4", 0.75},
};

} // namespace

TEST(MathExpParser, EvaluatesTable)
{
  const TExpressionParser parser('.', 2);
  int i = 0;
  for (const auto& c : kValues) {
    SCOPED_TRACE(testing::Message() << "case " << i++ << ": " << c.text);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, which absorbs binary rounding but not
    // a wrong decimal.
    EXPECT_DOUBLE_EQ(parser.ParseExpressionToFloat(c.text), c.expected);
  }
}

TEST(MathExpParser, CommaReadsAsDecimalSeparatorNotAsTenfold)
{
  const TExpressionParser parser('.', 2);
  // Letters and blanks are dropped from the text; if the comma were dropped as well, "1,5" would
  // turn into 15.
  EXPECT_DOUBLE_EQ(parser.ParseExpressionToFloat("1,5"), 1.5);
  EXPECT_DOUBLE_EQ(parser.ParseExpressionToFloat("1,5*2"), 3.0);
  // The comma rule holds inside a function's brackets too: 2.25*4 is 9, and its root is 3.
  EXPECT_DOUBLE_EQ(parser.ParseExpressionToFloat("SQRT(2,25*4)"), 3.0);
  // A comma as a thousands mark next to a decimal point is no number: it fails loudly.
  EXPECT_THROW(parser.ParseExpressionToFloat("1,000.5"), ExpressionError);
}

TEST(MathExpParser, SqrOfLargeValueDoesNotWrapAround)
{
  const TExpressionParser parser('.', 2);
  // 46341^2 = 2147488281 is above the 32-bit range; it must not come out negative.
  EXPECT_DOUBLE_EQ(parser.ParseExpressionToFloat("SQR(46341)"), 2147488281.0);
  // The square of 2147483647 needs 62 bits, more than a double's 53, so both sides are the double
  // nearest to the exact value.
  EXPECT_DOUBLE_EQ(parser.ParseExpressionToFloat("SQR(2147483647)"), 4611686014132420609.0);
}

TEST(MathExpParser, SqrtResultIsRoundedToMaxDecimals)
{
  // The number of decimals given to the constructor decides where the root is cut: 1.41*100 = 141
  // with two, 1.4142*10000 = 14142 with four, 1*100 = 100 with none.
  EXPECT_DOUBLE_EQ(TExpressionParser('.', 2).ParseExpressionToFloat("SQRT(2)*100"), 141);
  EXPECT_DOUBLE_EQ(TExpressionParser('.', 4).ParseExpressionToFloat("SQRT(2)*10000"), 14142);
  EXPECT_DOUBLE_EQ(TExpressionParser('.', 0).ParseExpressionToFloat("SQRT(2)*100"), 100);
}

TEST(MathExpParser, FailuresAreRaised)
{
  const TExpressionParser parser('.', 2);
  // A minus sign directly after '*' or '^' is refused, although a leading one and "--" are
  // accepted. A root needs a whole, non-negative argument: 2.25, 9/2 and 0-4 fail, while 2,25*4
  // passes elsewhere because its value is 9. 10^400 exceeds the range of a double, and (0-8)^(1/3)
  // raises a negative number to a fraction.
  const char* bad[] = {
      "(1+2",   "1+2)",    "4/0", "",   "5*-3",    "1.2.3",       "SQRT(2.25)", "SQRT(9/2)", "SQRT(0-4)",
      "SQRT16", "SQRT(16", "+",   "*3", "2^0.5^-", "(0-8)^(1/3)", "10^400",     "0^-1",      "SQRT(99999999999)",
      "2^-1+1",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parser.ParseExpressionToFloat(text), ExpressionError);
  }
}

TEST(MathExpParser, PostfixText)
{
  const TExpressionParser parser('.', 2);
  // '*' binds tighter than '-', so 2 3 * comes first. '+' ranks equal to '-' and groups from the
  // left, so '-' is put out before 4 is read. Each token is followed by a blank, the last one too.
  EXPECT_EQ(parser.infixToPostfix("1-2*3+4"), "1 2 3 * - 4 + ");
  // '^' groups from the right: the second one does not push out the first, and both follow the
  // three operands.
  EXPECT_EQ(parser.infixToPostfix("2^3^2"), "2 3 2 ^ ^ ");
  EXPECT_EQ(parser.infixToPostfix("(1+2)*3"), "1 2 + 3 * ");
  // The double minus has already become a plus at this stage.
  EXPECT_EQ(parser.infixToPostfix("5--3"), "5 3 + ");
  // Functions do not appear in postfix text; their rounded result stands there as an ordinary
  // number, here 1.41 for SQRT(2).
  EXPECT_EQ(parser.infixToPostfix("SQRT(2)*100"), "1.41 100 * ");
  EXPECT_EQ(parser.infixToPostfix("SQRT(2*2)/8"), "2 8 / ");
  // Empty text is no error at this step, whereas ParseExpressionToFloat raises one for it.
  EXPECT_EQ(parser.infixToPostfix(""), "");
}

TEST(MathExpParser, ExpressionToStringShowsOnlySignificantDigits)
{
  const TExpressionParser parser('.', 2);
  // The zero before the point is left out, also behind a minus sign, yet a result of zero is still
  // shown as "0". At most two decimals appear: 2/3 gives ".67", and 6/2 gives "3" without a point.
  EXPECT_EQ(parser.ParseExpressionToString("1/2"), ".5");
  EXPECT_EQ(parser.ParseExpressionToString("6/2"), "3");
  EXPECT_EQ(parser.ParseExpressionToString("2/3"), ".67");
  EXPECT_EQ(parser.ParseExpressionToString("0-1/2"), "-.5");
  EXPECT_EQ(parser.ParseExpressionToString("1-1"), "0");
  EXPECT_EQ(parser.ParseExpressionToString("10/4"), "2.5");
  // No leading-minus treatment here.
  EXPECT_THROW(parser.ParseExpressionToString("-1"), ExpressionError);
}

TEST(MathExpParser, LookupOperatorTable)
{
  // The order of the ranks decides the grouping: '^' above '*' and '/', these above '+', and '('
  // below them.
  EXPECT_EQ(LookupOperator('^').Precedence, 4);
  EXPECT_EQ(LookupOperator('^').associativity, TAssociativity::asRight);
  EXPECT_EQ(LookupOperator('*').Precedence, 3);
  EXPECT_EQ(LookupOperator('/').Precedence, 3);
  EXPECT_EQ(LookupOperator('+').Precedence, 2);
  EXPECT_EQ(LookupOperator('-').associativity, TAssociativity::asLeft);
  EXPECT_EQ(LookupOperator('(').Precedence, 1);
  EXPECT_EQ(LookupOperator(')').associativity, TAssociativity::asNone);
  try {
    // A character that is no operator raises an error instead of returning some default entry.
    LookupOperator('%');
    FAIL() << "no error";
  } catch (const ExpressionError& e) {
    EXPECT_STREQ(e.what(), "Invalid operator!");
  }
}

TEST(MathExpParser, NestedFunctionsAreReadToTheirLimitAndRefusedPastIt)
{
  const TExpressionParser parser('.', 2);
  // Each level is an expression of its own: SQRT(SQR(1+1)) is read inside out.
  EXPECT_DOUBLE_EQ(parser.ParseExpressionToFloat("SQRT(SQR(1+1))"), 2);
  // Wraps "1+0" in the given number of SQR calls; one level gives "SQR(1+0+0)". As 1 squared plus
  // 0 is 1, the expected value is 1 at any depth, and the depth alone decides between success and
  // refusal.
  auto nested = [](int levels) {
    std::string text = "1+0";
    for (int i = 0; i < levels; ++i) text = "SQR(" + text + "+0)";
    return text;
  };
  EXPECT_DOUBLE_EQ(parser.ParseExpressionToFloat(nested(TExpressionParser::kMaxFunctionNesting)), 1);
  // One level past the limit must already fail, which pins the limit exactly.
  EXPECT_THROW(parser.ParseExpressionToFloat(nested(TExpressionParser::kMaxFunctionNesting + 1)), ExpressionError);
  // A typed text of a thousand levels is refused at once rather than read a thousand times over.
  EXPECT_THROW(parser.ParseExpressionToFloat(nested(1000)), ExpressionError);
}
