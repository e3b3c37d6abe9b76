/*
 * Plane geometry on float points, plus conversion of points and colours to and from text and JSON.
 * Most of the geometry computes in double and narrows to float at the end, so callers see float
 * results with little accumulated error. Angles between directions come from arccosines, which
 * carry no turning direction; the functions that need a sign rotate by the angle both ways and see
 * which result lands nearer the target. The JSON readers throw JsonError on bad input, while
 * degenerate geometry mostly yields a fixed fallback value. No state is kept between calls.
 */
#include "geometry/GeometryHelpers.h"

#include "platform/Json.h"
#include "platform/NumberText.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;

// Half away from zero on the scaled value, in double so that float inputs like 0.005 round as
// their exact value says (just below the half) rather than as their decimal text suggests.
double roundHalfAway(double x, double factor)
{
  const double scaled = x * factor;
  return std::trunc(scaled < 0 ? scaled - 0.5 : scaled + 0.5) / factor;
}

// Rounding can push a cosine slightly past 1 or -1, where acos would return NaN. A NaN input
// passes through unchanged, since both comparisons are false.
double clampCos(double c)
{
  return c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
}

double radToDeg(double r)
{
  return r * 180.0 / kPi;
}

} // namespace

float PointDistance(const TPointF& p, const TPointF& q)
{
  const double dx = double(p.x) - q.x;
  const double dy = double(p.y) - q.y;
  return float(std::sqrt(dx * dx + dy * dy));
}

float RoundTo2Decimals(float x)
{
  return float(roundHalfAway(x, 100.0));
}

TPointF RoundPointTo4Decimals(const TPointF& p)
{
  return {float(roundHalfAway(p.x, 10000.0)), float(roundHalfAway(p.y, 10000.0))};
}

// A nonzero tolerance is a strict distance limit; zero switches to comparing coordinates rounded
// to two decimals. In that mode 1.004 and 1.006 differ (1.00 against 1.01) although they are only
// 0.002 apart.
bool IsSamePoint(const TPointF& p, const TPointF& q, float tolerance)
{
  if (tolerance != 0.0f) return PointDistance(p, q) < tolerance;
  return RoundTo2Decimals(p.x) == RoundTo2Decimals(q.x) && RoundTo2Decimals(p.y) == RoundTo2Decimals(q.y);
}

bool IsVeryClosePoint(const TPointF& p, const TPointF& q)
{
  return double(PointDistance(p, q)) <= 0.008;
}

bool IsClosePoint(const TPointF& p, const TPointF& q)
{
  return double(PointDistance(p, q)) <= 0.05;
}

// The lower bound leaves out what IsClosePoint accepts, so the two bands never overlap.
bool IsNearPoint(const TPointF& p, const TPointF& q)
{
  const double d = PointDistance(p, q);
  return d > 0.05 && d <= 0.2;
}

// Gives the distance in degrees to the nearest multiple of 90: -100 becomes 100, then 10; 80 also
// gives 10. Infinite or NaN input gives 0.
float FoldAngleTo45(float degrees)
{
  float b = std::fabs(degrees);
  if (!std::isfinite(b)) return 0.0f;
  // fmod gives the same remainder as repeated subtraction without looping over huge angles.
  if (b >= 90.0f) b = float(std::fmod(double(b), 90.0));
  return b <= 45.0f ? b : 90.0f - b;
}

// Exactly aligned angles return false, because the folded value must be above 0: 89.7 qualifies,
// 90 does not.
bool IsAlmostAxisAligned(float degrees)
{
  const float f = FoldAngleTo45(degrees);
  return f > 0.0f && f <= 0.5f;
}

// Radians counted from the positive x axis; the zero vector gives 0. acos only covers the half
// with y >= 0, so a negative y is mirrored: (0, -1) goes from π/2 to 3π/2.
double PolarAngle(const TPointF& v)
{
  if (v.x == 0.0f && v.y == 0.0f) return 0.0;
  const double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y);
  double a = std::acos(clampCos(v.x / len));
  if (v.y < 0.0f) a = 2.0 * kPi - a;
  return a;
}

// A zero vector has no direction and yields -1, which the angle functions turn into 180 degrees.
float CosAngleBetween(const TPointF& v, const TPointF& w)
{
  if (v.isZero() || w.isZero()) return -1.0f;
  const double dot = double(v.x) * w.x + double(v.y) * w.y;
  return float(dot / (v.length() * w.length()));
}

float AngleBetweenVectors(const TPointF& v, const TPointF& w)
{
  return float(radToDeg(std::acos(clampCos(CosAngleBetween(v, w)))));
}

// Only the x offset and radius.x set the size of the angle; y merely picks the sign. With centre
// (0, 0), radius.x 2 and point (1, -1.732) the cosine is 0.5 and the result -60.
float ArcAngleOfPoint(const TPointF& centre, const TPointF& p, const TPointF& radius)
{
  double c = (double(p.x) - centre.x) / radius.x;
  if (std::isnan(c)) c = 1.0;                              // a zero radius with the point on the centre: angle 0
  // acos is steep near 1: without this rounding 0.999999 would give about 0.08 degrees instead of
  // 0.
  if (std::isfinite(c)) c = std::nearbyint(c * 1e5) / 1e5; // ties to even under the default mode
  c = clampCos(c);
  const double a = radToDeg(std::acos(c));
  return float(centre.y > p.y ? -a : a);
}

TPointF UnitVector(const TPointF& from, const TPointF& to)
{
  const float d = PointDistance(from, to);
  if (d == 0.0f) return {0.0f, 0.0f};
  return {(to.x - from.x) / d, (to.y - from.y) / d};
}

TPointF PerpendicularVector(const TPointF& v, bool flag)
{
  return flag ? TPointF{v.y, -v.x} : TPointF{-v.y, v.x};
}

// The result has length 1 whatever the length of v, so callers scale it themselves.
TPointF RotateDirection(const TPointF& v, float degrees)
{
  const double theta = PolarAngle(v) + degrees * kDegToRad;
  return {float(std::cos(theta)), float(std::sin(theta))};
}

TPointF RotatePointDeg(const TPointF& p, const TPointF& centre, float degrees)
{
  const double theta = degrees * kDegToRad;
  const double dx = double(p.x) - centre.x;
  const double dy = double(p.y) - centre.y;
  return {float(centre.x + std::cos(theta) * dx - std::sin(theta) * dy),
          float(centre.y + std::sin(theta) * dx + std::cos(theta) * dy)};
}

TPointF RotatePointAround(const TPointF& p, const TPointF& centre, float degrees)
{
  // The path-object route: the point is stored as floats after each step (translate, rotate,
  // translate back), so it can differ from RotatePointDeg in the last bits.
  const TPointF moved{p.x - centre.x, p.y - centre.y};
  const double theta = degrees * kDegToRad;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const TPointF rotated{float(moved.x * c - moved.y * s), float(moved.x * s + moved.y * c)};
  return {rotated.x + centre.x, rotated.y + centre.y};
}

// With a nonzero sign the caller dictates the direction and only the size is computed; with zero
// the direction is found by trial. For a quarter turn from (1, 0) to (0, 1) about the origin the
// trial gives 90, or -270 when reflex is set.
float CalcAngleBetween(const TPointF& centre, const TPointF& p1, const TPointF& p2, bool reflex, float sign)
{
  const TPointF u1 = UnitVector(centre, p1);
  const TPointF u2 = UnitVector(centre, p2);
  const float a = float(radToDeg(std::acos(clampCos(CosAngleBetween(u1, u2)))));
  if (sign != 0.0f) {
    const float turned = reflex ? 360.0f - a : a;
    return sign < 0.0f ? -turned : turned;
  }
  // The distance to p2, not p1, so that the correctly turned direction lands on p2 itself.
  const float r = PointDistance(centre, p2);
  const TPointF q1 = centre + RotateDirection(u1, a) * r;
  const TPointF q2 = centre + RotateDirection(u1, -a) * r;
  // The reflex angle runs the other way round to the same end direction, hence the swapped sign.
  const float positive = reflex ? -(360.0f - a) : a;
  const float negative = reflex ? 360.0f - a : -a;
  if (IsSamePoint(p2, q1, 0.0f)) return positive;
  if (IsSamePoint(p2, q2, 0.0f)) return negative;
  return PointDistance(p2, q2) > PointDistance(p2, q1) ? positive : negative;
}

// Rotates a by the unsigned angle both ways and keeps the direction that ends nearer b. The points
// may lie at different distances from the centre; equal distances give 1.
int RotationSign(const TPointF& a, const TPointF& b, const TPointF& centre)
{
  const float alpha =
      float(radToDeg(std::acos(clampCos(CosAngleBetween(UnitVector(centre, a), UnitVector(centre, b))))));
  const TPointF r1 = RotatePointDeg(a, centre, alpha);
  const TPointF r2 = RotatePointDeg(a, centre, -alpha);
  return PointDistance(b, r1) > PointDistance(b, r2) ? -1 : 1;
}

// cross is written even when the result is false. For a (0, 0), b (4, 0), p (2, 1) it is 4, and
// dividing by the length 4 gives the distance 1.
bool IsPointNearSegment(const TPointF& a, const TPointF& b, const TPointF& p, float& cross, float maxDist)
{
  const double abx = double(b.x) - a.x;
  const double aby = double(b.y) - a.y;
  const double apx = double(p.x) - a.x;
  const double apy = double(p.y) - a.y;
  const double c = apy * abx - apx * aby;
  cross = float(c);
  const double len2 = abx * abx + aby * aby;
  if (len2 <= 0.0) return false;
  if (std::fabs(c) / std::sqrt(len2) > maxDist) return false;
  const double dot = apx * abx + apy * aby;
  // The projection must fall within the segment, both ends included; dot is compared with the
  // squared length to avoid a division.
  return !(dot < 0.0 || dot > len2);
}

// Height onto the side s3: for 3, 4, 5 the product q is 36, the area 6 and the height 2.4. Lengths
// that cannot form a triangle make q negative and give 0.
float TriangleHeightHeron(float s1, float s2, float s3)
{
  const double s = (double(s1) + s2 + s3) / 2.0;
  const double q = s * (s - s1) * (s - s2) * (s - s3);
  if (q < 0.0) return 0.0f;
  return float(2.0 * std::sqrt(q) / s3);
}

std::string ColorToARGBHex(TAlphaColor c)
{
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (int shift = 28; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
  return out;
}

std::string ColorToSVGHex(TAlphaColor c)
{
  std::string text = AlphaColorToString(c);
  if (text.empty() || text[0] != '#') return text;
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // Drops an opaque alpha, so #FF112233 becomes #112233.
    if (text.compare(i, 3, "#FF") == 0) {
      out += '#';
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

skivora::JsonValue PointFToJson(const TPointF& p)
{
  return skivora::JsonValue::array({double(p.x), double(p.y)});
}

namespace {

float jsonNumberAsFloat(skivora::JsonNode v)
{
  double d = 0;
  if (v.isNumber()) {
    d = v.number();
  } else if (v.isString()) {
    auto parsed = skivora::parseNumber(v.string());
    if (!parsed) throw skivora::JsonError("A point coordinate is not a number: \"" + std::string(v.string()) + "\"");
    d = *parsed;
  } else {
    throw skivora::JsonError("A point coordinate is not a number");
  }
  // Checked after narrowing, because a finite double such as 1e39 does not fit a float.
  const float f = float(d);
  if (!std::isfinite(f)) throw skivora::JsonError("A point coordinate is out of range");
  return f;
}

} // namespace

TPointF JsonToPointF(skivora::JsonNode v)
{
  // Elements after the second are ignored.
  if (!v.isArray() || v.size() < 2) throw skivora::JsonError("A point must be an array of two numbers");
  auto element = v.elements().begin();
  const float x = jsonNumberAsFloat(*element);
  return {x, jsonNumberAsFloat(*++element)};
}

TPointF JsonToPointF(const skivora::JsonValue& v)
{
  return JsonToPointF(skivora::JsonDocument::fromValue(v).root());
}

TAlphaColor JsonToAlphaColor(skivora::JsonNode v)
{
  if (v.isInteger()) {
    const int64_t n = v.integer();
    // Signed 32-bit values are accepted too and wrap to the same bits: -16777216 becomes
    // 0xFF000000. Integers outside the range fall through to the string check and throw there.
    if (!(v.isUnsigned() && v.unsignedInteger() > uint64_t(INT64_MAX)) && n >= INT32_MIN && n <= int64_t(UINT32_MAX))
      return TAlphaColor(uint32_t(n));
  }
  if (!v.isString()) throw skivora::JsonError("A colour must be a colour name or \"#AARRGGBB\"");
  auto c = StringToAlphaColor(v.string());
  if (!c) throw skivora::JsonError("Not a colour: \"" + std::string(v.string()) + "\"");
  return *c;
}

TAlphaColor JsonToAlphaColor(const skivora::JsonValue& v)
{
  const skivora::JsonDocument doc = skivora::JsonDocument::fromValue(v);
  return JsonToAlphaColor(doc.root());
}
