#include "platform/PathData.h"

#include "platform/NumberText.h"
#include "platform/SvgNumber.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;

// Control distance of a cubic quarter ellipse, as a fraction of the half axis.
constexpr double kEllipseControl = 0.5522847498;
// Sweeps smaller than this (radians) draw nothing.
constexpr double kMinSweepRadians = 1e-10;
// Flattening never makes pieces shorter than this (millimetres).
constexpr double kMinFlatness = 0.05;
// Arcs are split into pieces of at most 90°. More pieces than this come only from a sweep of a
// thousand turns, which shapes fold first (FoldSweepAngle); the cap keeps memory bounded.
constexpr int64_t kMaxArcPieces = 4000;

struct DPoint {
  double x = 0;
  double y = 0;
};

TPointF toPointF(const DPoint& p)
{
  return {float(p.x), float(p.y)};
}
DPoint toDPoint(const TPointF& p)
{
  return {p.x, p.y};
}

// Appends cubic pieces of at most 90° for the ellipse (centre c, radii rx/ry, axes turned by
// `phi` radians) from angle a0 over `sweep` radians. The caller has placed the current point at
// the arc's start. `end`, when given, is used as the exact last point.
template <class Emit>
void appendArcPieces(Emit&& emit, DPoint c, double rx, double ry, double phi, double a0, double sweep,
                     const DPoint* end)
{
  const double turns = std::fabs(sweep) / (kPi / 2);
  // A hair of tolerance so an exact 90° multiple in float degrees is not split once more. Capped
  // before the conversion: a sweep of 1e30 turns has no int64 piece count.
  double count = std::ceil(turns - 1e-9);
  if (!(count >= 1)) count = 1;
  if (count > double(kMaxArcPieces)) count = double(kMaxArcPieces);
  const int64_t pieces = int64_t(count);
  const double step = sweep / double(pieces);
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  const double cphi = std::cos(phi);
  const double sphi = std::sin(phi);
  auto at = [&](double a) {
    const double ex = rx * std::cos(a);
    const double ey = ry * std::sin(a);
    return DPoint{c.x + ex * cphi - ey * sphi, c.y + ex * sphi + ey * cphi};
  };
  auto tangent = [&](double a) {
    const double dx = -rx * std::sin(a);
    const double dy = ry * std::cos(a);
    return DPoint{dx * cphi - dy * sphi, dx * sphi + dy * cphi};
  };
  DPoint p0 = at(a0);
  DPoint t0 = tangent(a0);
  for (int64_t i = 1; i <= pieces; ++i) {
    const double a1 = a0 + step * double(i);
    DPoint p1 = (i == pieces && end) ? *end : at(a1);
    const DPoint t1 = tangent(a1);
    emit(DPoint{p0.x + k * t0.x, p0.y + k * t0.y}, DPoint{p1.x - k * t1.x, p1.y - k * t1.y}, p1);
    p0 = p1;
    t0 = t1;
  }
}

// ---- Writing --------------------------------------------------------------------------------

using u128 = unsigned __int128;

constexpr int kShortDigits = 15;

constexpr auto kPow10 = [] {
  std::array<u128, 39> t{};
  t[0] = 1;
  for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}();

constexpr auto kPow10Double = [] {
  std::array<double, 23> t{};
  t[0] = 1;
  for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}();

constexpr auto kPow5 = [] {
  std::array<u128, 45> t{};
  t[0] = 1;
  for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 5;
  return t;
}();

// The value's digits rounded to 15 significant digits (half to even on the exact value, as
// std::to_chars rounds), trailing zeros dropped, and its decimal exponent.
struct ShortDigits {
  char digits[20];
  int count = 0;
  int exponent = 0;
};

// Exact integer arithmetic for the usual case, a float coordinate between 1e-5 and 1e15: such a
// value is m·2^k with m below 2^24, so its full decimal expansion fits in 128 bits. Several times
// faster than formatting with a precision.
bool floatShortDigits(double magnitude, ShortDigits& out)
{
  if (double(float(magnitude)) != magnitude || magnitude < 1e-5 || magnitude >= 1e15) return false;
  // Normal double: 52 stored mantissa bits and a biased exponent.
  const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
  int k = int(bits >> 52) - 1075;
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  k += zeros;
  u128 n = 0;
  int fractionDigits = 0;
  if (k >= 0) {
    if (k > 50) return false;
    n = u128(m) << k;
  } else {
    fractionDigits = -k;
    if (fractionDigits >= int(kPow5.size())) return false;
    n = u128(m) * kPow5[size_t(fractionDigits)]; // magnitude = n / 10^fractionDigits exactly
  }
  // Digit count from the bit length (log10(2) ≈ 1233/4096), corrected by one comparison.
  const uint64_t high = uint64_t(n >> 64);
  const int bitLength = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(uint64_t(n));
  int total = (bitLength * 1233) >> 12;
  if (n >= kPow10[size_t(total)]) ++total;
  if (total < 1) total = 1;
  out.exponent = total - 1 - fractionDigits;
  uint64_t q = 0;
  int count = total;
  if (total > kShortDigits) {
    const u128 p = kPow10[size_t(total - kShortDigits)];
    // n / p estimated in double (exact powers of ten up to 1e19, error well below one), then
    // corrected exactly: avoids a slow 128-bit division.
    q = uint64_t(magnitude * kPow10Double[size_t(kShortDigits - 1 - out.exponent)]);
    while (u128(q) * p > n) --q;
    while (n - u128(q) * p >= p) ++q;
    const u128 r = n - u128(q) * p;
    const u128 half = p / 2;
    if (r > half || (r == half && (q & 1) != 0)) ++q;
    count = kShortDigits;
    if (q == uint64_t(kPow10[kShortDigits])) {
      q /= 10;
      ++out.exponent;
    }
  } else {
    q = uint64_t(n);
  }
  while (count > 1 && q % 10 == 0) {
    q /= 10;
    --count;
  }
  static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                   "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                   "8081828384858687888990919293949596979899";
  int i = count;
  while (i >= 2) {
    const size_t pair = size_t(q % 100) * 2;
    q /= 100;
    out.digits[--i] = kPairs[pair + 1];
    out.digits[--i] = kPairs[pair];
  }
  if (i == 1) out.digits[0] = char('0' + q);
  out.count = count;
  return true;
}

void generalShortDigits(double magnitude, ShortDigits& out)
{
  char buf[48];
  auto res = std::to_chars(buf, buf + sizeof(buf), magnitude, std::chars_format::scientific, kShortDigits - 1);
  const char* p = buf;
  int count = 0;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') out.digits[count++] = *p;
  std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, res.ptr, out.exponent);
  while (count > 1 && out.digits[count - 1] == '0') --count;
  out.count = count;
}

// Same text as formatShortNumber (15 significant digits, upper-case E below 0.00001 or from 15
// integer digits on), written straight into `out`: the text form is written for every shape
// copy, so no temporary strings per number.
void appendShortNumber(std::string& out, double value)
{
  if (!std::isfinite(value) || value == 0.0) {
    // Negative zero is written "0" as well.
    out += value == 0.0 ? std::string_view("0") : std::string_view(skivora::formatShortNumber(value));
    return;
  }
  const double magnitude = std::fabs(value);
  ShortDigits d;
  if (!floatShortDigits(magnitude, d)) generalShortDigits(magnitude, d);
  const char* digits = d.digits;
  const int count = d.count;
  const int exponent = d.exponent;

  // At most: sign, "0." and 4 zeros before 15 digits, or 15 digits and 14 zeros, or the E form.
  char buf[48];
  char* p = buf;
  if (value < 0) *p++ = '-';
  if (magnitude < 0.00001 || exponent >= kShortDigits) {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = '.';
      p = std::copy(digits + 1, digits + count, p);
    }
    *p++ = 'E';
    p = std::to_chars(p, buf + sizeof(buf), exponent).ptr;
  } else if (exponent >= 0) {
    const int intDigits = exponent + 1;
    if (count <= intDigits) {
      p = std::copy(digits, digits + count, p);
      p = std::fill_n(p, intDigits - count, '0');
    } else {
      p = std::copy(digits, digits + intDigits, p);
      *p++ = '.';
      p = std::copy(digits + intDigits, digits + count, p);
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    p = std::fill_n(p, -exponent - 1, '0');
    p = std::copy(digits, digits + count, p);
  }
  out.append(buf, size_t(p - buf));
}

void appendPoint(std::string& out, const TPointF& p)
{
  appendShortNumber(out, p.x);
  out += ',';
  appendShortNumber(out, p.y);
}

// ---- Reading --------------------------------------------------------------------------------

bool isBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}
bool isNumberStart(char c)
{
  return isDigit(c) || c == '.' || c == '+' || c == '-';
}

// Points a command usually adds, for sizing the list before reading (an arc adds 3 to 12).
constexpr auto kPointsPerCommand = [] {
  std::array<uint8_t, 256> t{};
  for (const char c : std::string_view("MmLlHhVvZz")) t[uint8_t(c)] = 1;
  for (const char c : std::string_view("CcSsQqTt")) t[uint8_t(c)] = 3;
  t[uint8_t('A')] = t[uint8_t('a')] = 6;
  return t;
}();

// Reads SVG path data into a point list. Works on doubles and stores floats, so relative
// commands do not pile up rounding.
class PathTextReader {
public:
  explicit PathTextReader(std::string_view text) : m_text(text) {}

  std::vector<TPathPoint> read()
  {
    if (m_text.size() > kMaxPathTextLength)
      throw PathDataError("Path text is too long (" + std::to_string(m_text.size()) + " characters; at most " +
                          std::to_string(kMaxPathTextLength) + ")");
    // The list is kept by the path, so size it from the commands (exact for our own form)
    // rather than from the text length.
    m_points.reserve(std::min(estimatePointCount(), kMaxPathPoints));

    char command = 0;
    bool afterArguments = false;
    while (true) {
      skipBlanks();
      if (atEnd()) break;
      char c = m_text[m_pos];
      bool separated = false;
      if (c == ',') {
        if (!afterArguments) fail("unexpected ','");
        ++m_pos;
        skipBlanks();
        if (atEnd() || !isNumberStart(m_text[m_pos])) fail("missing number after ','");
        c = m_text[m_pos];
        separated = true;
      }
      if (isNumberStart(c)) {
        if (command == 0) fail("path text must begin with a command, not a number");
        if (command == 'Z' || command == 'z') fail("a number cannot follow 'Z'");
        // Extra coordinate pairs after a move are lines.
        if (command == 'M')
          command = 'L';
        else if (command == 'm')
          command = 'l';
      } else {
        if (separated) fail("missing number");
        if (!isCommand(c)) fail(std::string("unknown command '") + c + "'");
        command = c;
        ++m_pos;
        skipBlanks();
      }
      runCommand(command);
      afterArguments = command != 'Z' && command != 'z';
    }
    return std::move(m_points);
  }

private:
  size_t estimatePointCount() const
  {
    size_t count = 0;
    for (const char c : m_text) count += kPointsPerCommand[uint8_t(c)];
    return count;
  }

  static bool isCommand(char c) { return c != 0 && std::strchr("MmLlHhVvCcSsQqTtAaZz", c) != nullptr; }

  bool atEnd() const { return m_pos >= m_text.size(); }

  void skipBlanks()
  {
    while (m_pos < m_text.size() && isBlank(m_text[m_pos])) ++m_pos;
  }

  [[noreturn]] void fail(const std::string& what) const
  {
    throw PathDataError("Cannot read path text at character " + std::to_string(m_pos + 1) + ": " + what);
  }

  // Blanks and at most one comma between two numbers.
  void skipSeparator()
  {
    skipBlanks();
    if (!atEnd() && m_text[m_pos] == ',') {
      ++m_pos;
      skipBlanks();
    }
  }

  double number(bool first = false)
  {
    if (!first) skipSeparator();
    const size_t start = m_pos;
    const size_t length = skivora::svgNumberLength(m_text, m_pos);
    if (length == 0) fail("missing number");
    const size_t p = m_pos + length;
    const auto value = skivora::parseNumber(m_text.substr(start, p - start));
    // Whatever rounds to a finite float: the writer's 15 digits of the largest float lie a hair
    // above it.
    if (!value || !std::isfinite(float(*value)))
      fail("number '" + std::string(m_text.substr(start, std::min<size_t>(p - start, 40))) +
           "' is out of range (at most 3.4e38 in magnitude)");
    m_pos = p;
    return *value;
  }

  bool flag()
  {
    skipSeparator();
    if (atEnd() || (m_text[m_pos] != '0' && m_text[m_pos] != '1')) fail("arc flag must be 0 or 1");
    return m_text[m_pos++] == '1';
  }

  DPoint pair(bool relative, bool first = false)
  {
    const double x = number(first);
    const double y = number();
    return relative ? DPoint{m_cur.x + x, m_cur.y + y} : DPoint{x, y};
  }

  // Relative steps, reflections and arcs reach points that no number of the text names: each is
  // checked here, so the path holds only points its own text form can give back.
  void emit(TPathPointKind kind, const DPoint& p)
  {
    if (m_points.size() >= kMaxPathPoints)
      throw PathDataError("Path text has too many points (more than " + std::to_string(kMaxPathPoints) + ")");
    const TPointF stored = toPointF(p);
    if (!std::isfinite(stored.x) || !std::isfinite(stored.y))
      fail("a point lies out of range (beyond 3.4e38 in magnitude, or not a number)");
    m_points.push_back({kind, stored});
  }

  void cubic(const DPoint& c1, const DPoint& c2, const DPoint& end)
  {
    emit(TPathPointKind::CurveTo, c1);
    emit(TPathPointKind::CurveTo, c2);
    emit(TPathPointKind::CurveTo, end);
    m_lastCubicControl = c2;
    m_cur = end;
  }

  void quadratic(const DPoint& q, const DPoint& end)
  {
    // Exact degree elevation.
    const DPoint c1{m_cur.x + 2.0 / 3.0 * (q.x - m_cur.x), m_cur.y + 2.0 / 3.0 * (q.y - m_cur.y)};
    const DPoint c2{end.x + 2.0 / 3.0 * (q.x - end.x), end.y + 2.0 / 3.0 * (q.y - end.y)};
    cubic(c1, c2, end);
    m_lastQuadControl = q;
  }

  void runCommand(char command)
  {
    const bool rel = command >= 'a' && command <= 'z';
    const char upper = rel ? char(command - 'a' + 'A') : command;
    const bool first = true;
    switch (upper) {
    case 'M':
      m_cur = pair(rel, first);
      m_start = m_cur;
      emit(TPathPointKind::MoveTo, m_cur);
      break;
    case 'L':
      m_cur = pair(rel, first);
      emit(TPathPointKind::LineTo, m_cur);
      break;
    case 'H':
      m_cur.x = number(first) + (rel ? m_cur.x : 0.0);
      emit(TPathPointKind::LineTo, m_cur);
      break;
    case 'V':
      m_cur.y = number(first) + (rel ? m_cur.y : 0.0);
      emit(TPathPointKind::LineTo, m_cur);
      break;
    case 'C': {
      const DPoint c1 = pair(rel, first);
      const DPoint c2 = pair(rel);
      const DPoint end = pair(rel);
      cubic(c1, c2, end);
      break;
    }
    case 'S': {
      const DPoint c2 = pair(rel, first);
      const DPoint end = pair(rel);
      const bool smooth = m_prevUpper == 'C' || m_prevUpper == 'S';
      const DPoint c1 = smooth ? DPoint{2 * m_cur.x - m_lastCubicControl.x, 2 * m_cur.y - m_lastCubicControl.y} : m_cur;
      cubic(c1, c2, end);
      break;
    }
    case 'Q': {
      const DPoint q = pair(rel, first);
      const DPoint end = pair(rel);
      quadratic(q, end);
      break;
    }
    case 'T': {
      const DPoint end = pair(rel, first);
      const bool smooth = m_prevUpper == 'Q' || m_prevUpper == 'T';
      const DPoint q = smooth ? DPoint{2 * m_cur.x - m_lastQuadControl.x, 2 * m_cur.y - m_lastQuadControl.y} : m_cur;
      quadratic(q, end);
      break;
    }
    case 'A': {
      const double rx = number(first);
      const double ry = number();
      const double angle = number();
      const bool large = flag();
      const bool sweep = flag();
      const DPoint end = pair(rel);
      arc(rx, ry, angle, large, sweep, end);
      break;
    }
    case 'Z':
      emit(TPathPointKind::Close, m_start);
      m_cur = m_start;
      break;
    }
    m_prevUpper = upper;
  }

  // Endpoint arc to centre form, then cubic pieces.
  void arc(double rx, double ry, double angleDegrees, bool large, bool sweep, const DPoint& end)
  {
    const DPoint start = m_cur;
    if (start.x == end.x && start.y == end.y) return; // an arc to its own start draws nothing
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
      emit(TPathPointKind::LineTo, end);
      m_cur = end;
      return;
    }
    const double phi = std::fmod(angleDegrees, 360.0) * kDegToRad;
    const double cphi = std::cos(phi);
    const double sphi = std::sin(phi);
    const double hx = (start.x - end.x) / 2;
    const double hy = (start.y - end.y) / 2;
    const double x1 = cphi * hx + sphi * hy;
    const double y1 = -sphi * hx + cphi * hy;
    // Radii too small to reach the end point are scaled up just enough.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
      const double s = std::sqrt(lambda);
      rx *= s;
      ry *= s;
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    const double den = rx2 * y1 * y1 + ry2 * x1 * x1;
    double coef = den > 0 ? std::sqrt(std::max(0.0, (rx2 * ry2 - den) / den)) : 0.0;
    if (large == sweep) coef = -coef;
    const double cx1 = coef * rx * y1 / ry;
    const double cy1 = -coef * ry * x1 / rx;
    const DPoint centre{cphi * cx1 - sphi * cy1 + (start.x + end.x) / 2,
                        sphi * cx1 + cphi * cy1 + (start.y + end.y) / 2};
    const double theta1 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    const double theta2 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
    double delta = theta2 - theta1;
    if (sweep && delta < 0)
      delta += 2 * kPi;
    else if (!sweep && delta > 0)
      delta -= 2 * kPi;
    // Radii so small that their squares vanish, or so large that they overflow, leave no centre.
    if (!std::isfinite(delta) || !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(rx) ||
        !std::isfinite(ry))
      fail("the arc's radii give no centre that can be computed");
    appendArcPieces([this](const DPoint& c1, const DPoint& c2, const DPoint& p) { cubic(c1, c2, p); }, centre, rx, ry,
                    phi, theta1, delta, &end);
    m_cur = end;
  }

  std::string_view m_text;
  size_t m_pos = 0;
  std::vector<TPathPoint> m_points;
  DPoint m_cur;
  DPoint m_start;
  DPoint m_lastCubicControl;
  DPoint m_lastQuadControl;
  char m_prevUpper = 0;
};

} // namespace

// ---- TMatrix --------------------------------------------------------------------------------

TMatrix TMatrix::rotation(double radians)
{
  TMatrix m;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  m.m11 = c;
  m.m12 = s;
  m.m21 = -s;
  m.m22 = c;
  return m;
}

TMatrix TMatrix::translation(double dx, double dy)
{
  TMatrix m;
  m.m31 = dx;
  m.m32 = dy;
  return m;
}

TMatrix TMatrix::scaling(double sx, double sy)
{
  TMatrix m;
  m.m11 = sx;
  m.m22 = sy;
  return m;
}

TMatrix TMatrix::operator*(const TMatrix& o) const
{
  // Row vectors: p·this·o applies this first.
  TMatrix r;
  r.m11 = m11 * o.m11 + m12 * o.m21 + m13 * o.m31;
  r.m12 = m11 * o.m12 + m12 * o.m22 + m13 * o.m32;
  r.m13 = m11 * o.m13 + m12 * o.m23 + m13 * o.m33;
  r.m21 = m21 * o.m11 + m22 * o.m21 + m23 * o.m31;
  r.m22 = m21 * o.m12 + m22 * o.m22 + m23 * o.m32;
  r.m23 = m21 * o.m13 + m22 * o.m23 + m23 * o.m33;
  r.m31 = m31 * o.m11 + m32 * o.m21 + m33 * o.m31;
  r.m32 = m31 * o.m12 + m32 * o.m22 + m33 * o.m32;
  r.m33 = m31 * o.m13 + m32 * o.m23 + m33 * o.m33;
  return r;
}

TPointF TMatrix::map(const TPointF& p) const
{
  const double x = p.x;
  const double y = p.y;
  return {float(x * m11 + y * m21 + m31), float(x * m12 + y * m22 + m32)};
}

// ---- TPathData ------------------------------------------------------------------------------

void TPathData::MoveTo(const TPointF& p)
{
  m_points.push_back({TPathPointKind::MoveTo, p});
}

void TPathData::LineTo(const TPointF& p)
{
  m_points.push_back({TPathPointKind::LineTo, p});
}

void TPathData::CurveTo(const TPointF& c1, const TPointF& c2, const TPointF& end)
{
  m_points.push_back({TPathPointKind::CurveTo, c1});
  m_points.push_back({TPathPointKind::CurveTo, c2});
  m_points.push_back({TPathPointKind::CurveTo, end});
}

void TPathData::ClosePath()
{
  // The close point holds the subpath's start: the last move, or the start an earlier close
  // went back to; (0, 0) when there is neither.
  TPointF start;
  for (auto it = m_points.rbegin(); it != m_points.rend(); ++it) {
    if (it->Kind == TPathPointKind::MoveTo || it->Kind == TPathPointKind::Close) {
      start = it->Point;
      break;
    }
  }
  m_points.push_back({TPathPointKind::Close, start});
}

TPointF TPathData::LastPoint() const
{
  return m_points.empty() ? TPointF{} : m_points.back().Point;
}

float FoldSweepAngle(float sweepDegrees)
{
  if (!std::isfinite(sweepDegrees) || std::fabs(sweepDegrees) <= 720.0f) return sweepDegrees;
  // In double: the remainder of a float by 360 is exact there.
  const double rest = std::fmod(std::fabs(double(sweepDegrees)), 360.0);
  return float(std::copysign(rest == 0.0 ? 360.0 : rest, double(sweepDegrees)));
}

void TPathData::AddArc(const TPointF& center, const TPointF& radius, float startAngle, float sweepAngle)
{
  const double a0 = double(startAngle) * kDegToRad;
  const double sweep = double(sweepAngle) * kDegToRad;
  if (!std::isfinite(a0) || !std::isfinite(sweep) || std::fabs(sweep) < kMinSweepRadians) return;
  const DPoint c = toDPoint(center);
  const double rx = radius.x;
  const double ry = radius.y;
  MoveTo(toPointF({c.x + rx * std::cos(a0), c.y + ry * std::sin(a0)}));
  appendArcPieces(
      [this](const DPoint& c1, const DPoint& c2, const DPoint& p) { CurveTo(toPointF(c1), toPointF(c2), toPointF(p)); },
      c, rx, ry, 0.0, a0, sweep, nullptr);
}

void TPathData::AddEllipse(const TRectF& rect)
{
  // Left middle → top middle → right middle → bottom middle → left middle. With y growing
  // downwards that is clockwise on screen, the same turning sense as an arc of positive sweep.
  const double cx = (double(rect.Left) + rect.Right) / 2;
  const double cy = (double(rect.Top) + rect.Bottom) / 2;
  const double kx = (double(rect.Right) - rect.Left) / 2 * kEllipseControl;
  const double ky = (double(rect.Bottom) - rect.Top) / 2 * kEllipseControl;
  const double l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
  auto f = [](double x, double y) { return TPointF{float(x), float(y)}; };
  MoveTo(f(l, cy));
  CurveTo(f(l, cy - ky), f(cx - kx, t), f(cx, t));
  CurveTo(f(cx + kx, t), f(r, cy - ky), f(r, cy));
  CurveTo(f(r, cy + ky), f(cx + kx, b), f(cx, b));
  CurveTo(f(cx - kx, b), f(l, cy + ky), f(l, cy));
}

void TPathData::AddPath(const TPathData& other)
{
  if (&other == this) {
    const std::vector<TPathPoint> copy = other.m_points;
    m_points.insert(m_points.end(), copy.begin(), copy.end());
    return;
  }
  m_points.insert(m_points.end(), other.m_points.begin(), other.m_points.end());
}

namespace {

// The four points of the cubic piece starting at index i (its first CurveTo point), or false
// when the three CurveTo points of a full piece are not there.
bool isFullCurve(const std::vector<TPathPoint>& pts, size_t i)
{
  return pts[i].Kind == TPathPointKind::CurveTo && i + 2 < pts.size() && pts[i + 1].Kind == TPathPointKind::CurveTo &&
         pts[i + 2].Kind == TPathPointKind::CurveTo;
}

// Pieces of about `step` for the cubic, at least 1 and at most kMaxFlattenPiecesPerCurve.
int64_t flattenPieceCount(const DPoint& p0, const DPoint& p1, const DPoint& p2, const DPoint& p3, double step)
{
  auto dist = [](const DPoint& a, const DPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); };
  // Mean of chord and control polygon: close to the true length, and never below the chord.
  const double length = (dist(p0, p3) + dist(p0, p1) + dist(p1, p2) + dist(p2, p3)) / 2;
  // The hair below keeps rounding noise from adding a piece to an exact multiple.
  double count = std::ceil(length / step - 1e-9);
  if (!(count >= 1)) count = 1; // also catches NaN
  if (count > double(kMaxFlattenPiecesPerCurve)) count = double(kMaxFlattenPiecesPerCurve);
  return int64_t(count);
}

} // namespace

void TPathData::Flatten(float flatness)
{
  double step = double(flatness);
  if (!(step >= kMinFlatness)) step = kMinFlatness; // also catches NaN

  // First the piece count of every curve, so that a path of many long curves can share out the
  // point budget instead of growing without bound.
  std::vector<int64_t> counts;
  int64_t otherPoints = 0;
  int64_t wanted = 0;
  {
    DPoint cur;
    for (size_t i = 0; i < m_points.size(); ++i) {
      if (!isFullCurve(m_points, i)) {
        ++otherPoints;
        cur = toDPoint(m_points[i].Point);
        continue;
      }
      const DPoint p3 = toDPoint(m_points[i + 2].Point);
      counts.push_back(flattenPieceCount(cur, toDPoint(m_points[i].Point), toDPoint(m_points[i + 1].Point), p3, step));
      wanted += counts.back();
      cur = p3;
      i += 2;
    }
  }
  const int64_t curves = int64_t(counts.size());
  const int64_t room = int64_t(kMaxFlattenPoints) - otherPoints;
  if (otherPoints + wanted > int64_t(kMaxFlattenPoints) && room > curves) {
    // Every curve keeps one piece; the pieces beyond it shrink in proportion.
    const double share = double(room - curves) / double(wanted - curves);
    for (int64_t& n : counts) n = 1 + int64_t(double(n - 1) * share);
  } else if (otherPoints + wanted > int64_t(kMaxFlattenPoints)) {
    std::fill(counts.begin(), counts.end(), int64_t(1));
  }

  std::vector<TPathPoint> out;
  out.reserve(size_t(otherPoints + std::accumulate(counts.begin(), counts.end(), int64_t(0))));
  DPoint cur;
  size_t curve = 0;
  for (size_t i = 0; i < m_points.size(); ++i) {
    const TPathPoint& pt = m_points[i];
    if (!isFullCurve(m_points, i)) {
      // A stray control point without its full piece is kept as a line to it.
      out.push_back({pt.Kind == TPathPointKind::CurveTo ? TPathPointKind::LineTo : pt.Kind, pt.Point});
      cur = toDPoint(pt.Point);
      continue;
    }
    const DPoint p0 = cur;
    const DPoint p1 = toDPoint(pt.Point);
    const DPoint p2 = toDPoint(m_points[i + 1].Point);
    const DPoint p3 = toDPoint(m_points[i + 2].Point);
    const int64_t n = counts[curve++];
    for (int64_t s = 1; s < n; ++s) {
      const double t = double(s) / double(n);
      const double u = 1 - t;
      const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
      out.push_back({TPathPointKind::LineTo, toPointF({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                                                       b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y})});
    }
    out.push_back({TPathPointKind::LineTo, m_points[i + 2].Point});
    cur = p3;
    i += 2;
  }
  m_points = std::move(out);
}

void TPathData::Translate(float dx, float dy)
{
  for (auto& p : m_points) {
    p.Point.x += dx;
    p.Point.y += dy;
  }
}

void TPathData::ApplyMatrix(const TMatrix& m)
{
  for (auto& p : m_points) p.Point = m.map(p.Point);
}

TRectF TPathData::GetBounds() const
{
  if (m_points.empty()) return {};
  TRectF r(m_points.front().Point, m_points.front().Point);
  for (const auto& p : m_points) {
    r.Left = std::min(r.Left, p.Point.x);
    r.Top = std::min(r.Top, p.Point.y);
    r.Right = std::max(r.Right, p.Point.x);
    r.Bottom = std::max(r.Bottom, p.Point.y);
  }
  return r;
}

std::string TPathData::Data() const
{
  std::string out;
  // About 24 characters per point is typical; one allocation for most outlines.
  out.reserve(m_points.size() * 24 + 8);
  for (size_t i = 0; i < m_points.size(); ++i) {
    const TPathPoint& p = m_points[i];
    switch (p.Kind) {
    case TPathPointKind::MoveTo:
      out += 'M';
      appendPoint(out, p.Point);
      break;
    case TPathPointKind::LineTo:
      out += 'L';
      appendPoint(out, p.Point);
      break;
    case TPathPointKind::CurveTo:
      out += 'C';
      appendPoint(out, p.Point);
      // A full piece is written as one command; a cut-off piece writes what is there.
      for (int k = 0; k < 2 && i + 1 < m_points.size() && m_points[i + 1].Kind == TPathPointKind::CurveTo; ++k) {
        ++i;
        out += ' ';
        appendPoint(out, m_points[i].Point);
      }
      break;
    case TPathPointKind::Close:
      out += 'Z';
      break;
    }
    out += ' ';
  }
  return out;
}

void TPathData::setData(std::string_view text)
{
  PathTextReader reader(text);
  m_points = reader.read();
}
