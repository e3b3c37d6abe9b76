#pragma once
// The arithmetic users may type into number fields instead of a plain number: 12+3*2,
// (40-2*3)/2, 2^3, SQRT(2)*10, SQR(4). The infix text becomes a blank-separated postfix text
// (shunting-yard), which a value stack then evaluates in double precision.
//
// Reading rules: blanks are ignored, "--" reads as "+", a leading '-' gets a 0 in front, a comma
// is a decimal separator like '.', other characters (letters, units) are dropped. SQRT and SQR
// take an integer argument (or an expression giving one) and are replaced by their value rounded
// to the parser's maximum decimals before the rest is evaluated.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace skivora {

// Every failure of an evaluation: bad number, unbalanced parentheses, missing operand, division
// by zero, overflow, a power or root without a real value, an empty expression.
class ExpressionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TAssociativity { asNone, asLeft, asRight };

struct TOperatorRec {
  char iOperator;
  int32_t Precedence;
  TAssociativity associativity;
};

// The table row of an operator character; throws ExpressionError "Invalid operator!" otherwise.
TOperatorRec LookupOperator(char c);

class TExpressionParser {
public:
  TExpressionParser(char decimalSeparator, int32_t maxDecimals);

  char DecimalSeperator() const { return m_decimalSeparator; }
  void setDecimalSeperator(char c) { m_decimalSeparator = c; }
  int32_t MaxDecimals() const { return m_maxDecimals; }
  void setMaxDecimals(int32_t n) { m_maxDecimals = n; }

  // The value of an expression; throws ExpressionError.
  double ParseExpressionToFloat(const std::string& expression) const;

  // The value as a short text with at most MaxDecimals decimals (".5", "3", "1.41"), without
  // the leading-minus treatment of ParseExpressionToFloat; throws ExpressionError.
  std::string ParseExpressionToString(const std::string& expression) const;

  // The blank-separated postfix text of an expression (with SQRT and SQR already replaced).
  std::string infixToPostfix(const std::string& expression) const
  {
    Expansion expansion;
    return infixToPostfix(expression, expansion);
  }

  double evalPostfix(const std::string& postfix) const;

  // SQR and SQRT inside one another deeper than this are refused, and so is text whose arguments
  // would be read, all together, more than kMaxExpansionWork characters: each argument is read
  // again by the expression around it, and typed text must not make that work grow without bound.
  static constexpr int kMaxFunctionNesting = 32;
  static constexpr size_t kMaxExpansionWork = 20'000;

private:
  struct Expansion {
    int nesting = 0;                     // how many SQR or SQRT arguments the text lies in
    size_t workLeft = kMaxExpansionWork; // characters of arguments still allowed to be read
  };
  std::string infixToPostfix(const std::string& expression, Expansion& expansion) const;
  std::string expandFunction(const std::string& text, const std::string& name, bool isSqrt, Expansion& expansion) const;
  std::string formatValue(double value) const;
  double readNumber(const std::string& token) const;

  char m_decimalSeparator;
  int32_t m_maxDecimals;
};

} // namespace skivora
