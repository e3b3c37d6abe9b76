/*
 * Works out typed arithmetic in two steps: infixToPostfix cleans the text and turns it into
 * blank-separated postfix, and evalPostfix runs that over a stack of doubles. SQRT and SQR never
 * reach the postfix: expandFunction replaces them with number text first, calling both steps again
 * for an argument that is itself an expression. The Expansion passed by reference through that
 * recursion keeps one nesting count and one work budget for the whole input. The operator table
 * drives both steps, and failures found here leave as ExpressionError. Parsing changes no member,
 * so a parser can be used again after a failure.
 */
#include "document/MathExpParser.h"

#include "platform/NumberText.h"
#include "translations/ProgramMessages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace skivora {
namespace {

// Searched in this order.
constexpr TOperatorRec kOperators[] = {
    {'^', 4, TAssociativity::asRight}, {'*', 3, TAssociativity::asLeft}, {'/', 3, TAssociativity::asLeft},
    {'+', 2, TAssociativity::asLeft},  {'-', 2, TAssociativity::asLeft}, {'(', 1, TAssociativity::asNone},
    {')', 1, TAssociativity::asNone},
};

// infixToPostfix asks this before LookupOperator, which throws for a character outside the table.
bool isOperatorChar(char c)
{
  return std::any_of(std::begin(kOperators), std::end(kOperators),
                     [c](const TOperatorRec& r) { return r.iOperator == c; });
}

// The parser's own separator, '.' and ',' all read as the decimal point.
bool isDecimalMark(char c, char separator)
{
  if (c == '.' || c == ',') return true;
  // A separator that is also an operator or a digit is not honoured: with '-' as separator, 5-3
  // would otherwise read as 5.3.
  return c == separator && !isOperatorChar(separator) && !(separator >= '0' && separator <= '9');
}

// Function arguments holding any of these are evaluated before the function.
bool holdsExpression(const std::string& s)
{
  return s.find_first_of("^*/+-()") != std::string::npos;
}

// The search resumes behind the match, so inserted text is not scanned again: "---" becomes "+-".
// The searched text must not be empty, or pos would stand still and the loop would not end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out.append(s, pos, std::string::npos);
  return out;
}

// Run on the result of each operator, so NaN or infinity stops the evaluation at once instead of
// spreading. (0-8)^0.5 ends as no real value, 10^400 as overflow.
double checkedResult(double r)
{
  if (std::isnan(r)) throw ExpressionError(messageText("exprNoRealValue", "The result has no real value"));
  if (std::isinf(r)) throw ExpressionError(messageText("exprOverflow", "Floating point overflow"));
  return r;
}

void applyOperator(std::vector<double>& stack, char op)
{
  if (stack.size() < 2)
    throw ExpressionError(messageText("exprNeedsTwoValues", "Operator '%s' needs two values", {std::string(1, op)}));
  // The right operand was pushed last and so comes off first: "8 3 -" must give 5, not -5.
  const double b = stack.back();
  stack.pop_back();
  const double a = stack.back();
  stack.pop_back();
  double r = 0;
  switch (op) {
  case '+':
    r = a + b;
    break;
  case '-':
    r = a - b;
    break;
  case '*':
    r = a * b;
    break;
  case '/':
    if (b == 0) throw ExpressionError(messageText("exprDivisionByZero", "Division by zero"));
    r = a / b;
    break;
  case '^':
    // pow would return infinity here, which checkedResult would report as an overflow.
    if (a == 0 && b < 0) throw ExpressionError(messageText("exprDivisionByZero", "Division by zero"));
    r = std::pow(a, b);
    break;
  default:
    LookupOperator(op); // '(' or ')' here means a broken postfix text
    throw ExpressionError(messageText("exprInvalidOperator", "Invalid operator!"));
  }
  stack.push_back(checkedResult(r));
}

} // namespace

TOperatorRec LookupOperator(char c)
{
  for (const auto& r : kOperators)
    if (r.iOperator == c) return r;
  throw ExpressionError(messageText("exprInvalidOperator", "Invalid operator!"));
}

TExpressionParser::TExpressionParser(char decimalSeparator, int32_t maxDecimals)
    : m_decimalSeparator(decimalSeparator), m_maxDecimals(maxDecimals)
{
}

double TExpressionParser::ParseExpressionToFloat(const std::string& expression) const
{
  std::string s = expression;
  // The operator table has no unary minus, so -2^2 is read as 0-2^2 and gives -4. With "--5" the
  // added 0 also gives the later "+" its left operand.
  if (!s.empty() && s.front() == '-') s.insert(0, "0");
  return evalPostfix(infixToPostfix(s));
}

std::string TExpressionParser::ParseExpressionToString(const std::string& expression) const
{
  return formatValue(evalPostfix(infixToPostfix(expression)));
}

std::string TExpressionParser::formatValue(double value) const
{
  // The setter takes any number, so the limit is applied here, at the point of use.
  const int decimals = std::clamp(m_maxDecimals, 0, 20);
  std::string s = formatFixed(value, decimals);
  // Zeros are stripped only behind a decimal point; with 0 decimals, 100 must not shrink to 1.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // Only significant integer digits: one half is ".5".
  const size_t digitsStart = s.front() == '-' ? 1 : 0;
  if (s.compare(digitsStart, 2, "0.") == 0) s.erase(digitsStart, 1);
  // A small negative value can round to "-0.00", which the stripping above leaves as "-0".
  if (s == "-0") s = "0";
  if (m_decimalSeparator != '.') std::replace(s.begin(), s.end(), '.', m_decimalSeparator);
  return s;
}

double TExpressionParser::readNumber(const std::string& token) const
{
  const auto v = parseNumber(token);
  if (!v) {
    // An empty token comes from an expression that held no numbers or operators, so it gets its
    // own message.
    if (token.empty()) throw ExpressionError(messageText("exprEmpty", "The expression is empty"));
    throw ExpressionError(messageText("exprNotANumber", "'%s' is not a valid number", {token}));
  }
  return *v;
}

// Works from left to right on an upper-case copy, so sqrt and SQRT both match. The value is
// written back into the text as digits, and the caller then parses it like a typed number.
std::string TExpressionParser::expandFunction(const std::string& text, const std::string& name, bool isSqrt,
                                              Expansion& expansion) const
{
  std::string t = text;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  size_t searchFrom = 0;
  for (;;) {
    const size_t found = t.find(name, searchFrom);
    if (found == std::string::npos) break;
    const size_t open = t.find('(', found);
    if (open == std::string::npos)
      throw ExpressionError(messageText("exprArgumentInParentheses", "%s needs its argument in parentheses", {name}));
    size_t close = std::string::npos;
    // Counting depth finds the parenthesis that closes the function, not the first one: in
    // SQRT((1+2)*3) the argument is (1+2)*3.
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
      if (t[i] == '(')
        ++depth;
      else if (t[i] == ')' && --depth == 0) {
        close = i;
        break;
      }
    }
    if (close == std::string::npos) throw ExpressionError(messageText("exprUnbalanced", "Unbalanced parentheses"));
    std::string arg = t.substr(open + 1, close - open - 1);
    // Built before arg is overwritten with its value, because the search below needs the argument
    // as it stands in the text.
    const std::string toReplace = name + "(" + arg + ")";
    if (holdsExpression(arg)) {
      if (expansion.nesting >= kMaxFunctionNesting)
        throw ExpressionError(messageText("exprNestedTooDeeply", "SQR and SQRT are nested too deeply"));
      if (arg.size() > expansion.workLeft)
        throw ExpressionError(messageText("exprTooLong", "The expression is too long to work out"));
      // The budget is shared by the whole input and not given back, unlike the nesting count. For
      // SQR(SQR(2)) the outer argument costs 6 characters, and the inner 2 costs nothing because
      // it needs no evaluation.
      expansion.workLeft -= arg.size();
      ++expansion.nesting;
      const std::string postfix = infixToPostfix(arg, expansion);
      --expansion.nesting;
      // The argument is rounded before the whole-number test: with two decimals, SQR(2.999+0)
      // becomes SQR(3) and gives 9.
      arg = formatValue(evalPostfix(postfix));
    }

    const auto n = parseInt32(arg);
    if (!n) throw ExpressionError(messageText("exprWholeNumber", "%s needs a whole number, not '%s'", {name, arg}));
    double value = 0;
    if (isSqrt) {
      // Reached by an argument such as 2-6, which arrives here as -4.
      if (*n < 0) throw ExpressionError(messageText("exprNoRealValue", "The result has no real value"));
      value = std::sqrt(double(*n));
    } else {
      // 64-bit, so that squares of large 32-bit values stay right.
      value = double(int64_t(*n) * int64_t(*n));
    }
    const size_t at = t.find(toReplace);
    if (at != std::string::npos) t.replace(at, toReplace.size(), formatValue(value));
    searchFrom = found + 1;
  }
  return t;
}

std::string TExpressionParser::infixToPostfix(const std::string& expression, Expansion& expansion) const
{
  // A decimal comma reads as the decimal point: dropping it would turn 1,5 into 15.
  std::string s = expression;
  for (char& c : s)
    if (isDecimalMark(c, m_decimalSeparator)) c = '.';
  // Without a unary minus, 5--3 can only work as 5+3.
  s = replaceAll(s, "--", "+");
  // Must come before the expansion, which looks for the name directly followed by its parenthesis:
  // "SQRT (4)" has to be "SQRT(4)" by then.
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  // SQRT goes first because SQR is the start of its name, and a search for SQR would also hit
  // SQRT.
  s = expandFunction(s, "SQRT", true, expansion);
  s = expandFunction(s, "SQR", false, expansion);
  // Needed a second time: expandFunction inserts values written with the parser's own separator,
  // which may not be '.'.
  for (char& c : s)
    if (isDecimalMark(c, m_decimalSeparator)) c = '.';

  std::string number;
  std::string output;
  std::vector<TOperatorRec> stack;
  // A number ends only at an operator or at the end of the text, so digits around a dropped
  // character join: 3x4 reads as 34.
  auto flushNumber = [&] {
    if (number.empty()) return;
    output += number;
    output += ' ';
    number.clear();
  };
  for (const char c : s) {
    if ((c >= '0' && c <= '9') || c == '.') {
      number += c;
      continue;
    }
    if (!isOperatorChar(c)) continue; // letters and units are ignored: 10mm reads as 10
    flushNumber();
    const TOperatorRec op = LookupOperator(c);
    if (c == '(') {
      stack.push_back(op);
    } else if (c == ')') {
      // Operators go to the output back to the matching '(', which is discarded, so the postfix
      // text carries no parentheses.
      for (;;) {
        if (stack.empty()) throw ExpressionError(messageText("exprUnbalanced", "Unbalanced parentheses"));
        const TOperatorRec top = stack.back();
        stack.pop_back();
        if (top.iOperator == '(') break;
        output += top.iOperator;
        output += ' ';
      }
    } else if (op.associativity == TAssociativity::asRight) {
      stack.push_back(op); // '^' binds tightest and groups to the right: it never pops
    } else {
      // Equal precedence pops too, which groups to the left: 8-3-2 becomes "8 3 - 2 -" and gives
      // 3, not 7. '(' has the lowest precedence, so the loop stops there and leaves the operators
      // outside the parentheses waiting.
      while (!stack.empty() && stack.back().Precedence >= op.Precedence) {
        output += stack.back().iOperator;
        output += ' ';
        stack.pop_back();
      }
      stack.push_back(op);
    }
  }
  flushNumber();
  while (!stack.empty()) {
    // A '(' still on the stack was never closed.
    if (stack.back().iOperator == '(') throw ExpressionError(messageText("exprUnbalanced", "Unbalanced parentheses"));
    output += stack.back().iOperator;
    output += ' ';
    stack.pop_back();
  }
  return output;
}

double TExpressionParser::evalPostfix(const std::string& postfix) const
{
  // Starting with one empty token means front() exists even for an empty text, which readNumber
  // then reports as an empty expression. The blank after the last item leaves an empty token at
  // the end, skipped below.
  std::vector<std::string> tokens(1);
  for (const char c : postfix) {
    if (c == ' ')
      tokens.emplace_back();
    else
      tokens.back() += c;
  }
  std::vector<double> stack;
  // Postfix must open with a number, so a text starting with an operator fails here as an invalid
  // number.
  stack.push_back(readNumber(tokens.front()));
  for (size_t i = 1; i < tokens.size(); ++i) {
    const std::string& tok = tokens[i];
    if (tok.empty()) continue;
    if ((tok[0] >= '0' && tok[0] <= '9') || tok[0] == '.')
      stack.push_back(readNumber(tok));
    else
      applyOperator(stack, tok[0]);
  }
  // Values left below the top are ignored: 2(3) gives 3.
  if (stack.empty()) throw ExpressionError(messageText("exprNoValue", "The expression has no value"));
  return stack.back();
}

} // namespace skivora
