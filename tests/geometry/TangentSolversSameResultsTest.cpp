// Both tangent solvers share one through-point problem (tangentdetail::ThroughPointProblem) while
// each keeps its own tangency convention. These cases pin every solution bit for bit, as each
// solver gave it with its own problem record before they were joined: a change of a residual, a
// sign or a guard shows here even where the solutions still look right.
#include "geometry/GeomTangentTools.h"
#include "geometry/GeomTangentTools3.h"
#include "geometry/TangentTestPrimitives.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace skivora;

namespace {

using test::circlePrim;
using test::linePrim;

// FNV-1a over the bits of every value; the text lists them for a failure message.
struct Fingerprint {
  uint64_t hash = 1469598103934665603ull;
  std::string text;

  void add(double v)
  {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) {
      hash ^= (bits >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a ", v);
    text += buf;
  }
  void add(const TGeomTangentCircleSolution& s)
  {
    add(s.Valid);
    add(s.Circle.Center.x);
    add(s.Circle.Center.y);
    add(s.Circle.Radius);
    add(s.Sign1);
    add(s.Sign2);
  }
};

struct Pair {
  const char* name;
  TGeomPrimitive a, b;
  TPointF through;
};

std::vector<Pair> pairs()
{
  return {
      {"two circles", circlePrim(0, 0, 10), circlePrim(30, 5, 6), {12, 20}},
      {"circle inside circle", circlePrim(0, 0, 20), circlePrim(4, 0, 5), {-12, 3}},
      {"circle and line", circlePrim(0, 0, 8), linePrim(-20, 15, 25, 12), {3, 11}},
      {"two lines", linePrim(0, 0, 40, 0), linePrim(0, 5, 30, 35), {20, 6}},
      {"parallel lines", linePrim(0, 0, 40, 0), linePrim(0, 10, 40, 10), {15, 4}},
      {"degenerate line", linePrim(5, 5, 5, 5), circlePrim(0, 0, 3), {9, 1}},
  };
}

// The two-primitive tools: multi-start list, best choice with and without a previous one, and
// the residuals.
uint64_t twoPrimitiveFingerprint(const Pair& p, std::string& text)
{
  Fingerprint f;
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  FindTangentCirclesMultiStart(p.a, p.b, p.through, list, count);
  f.add(count);
  for (int i = 0; i < count; ++i) f.add(list[size_t(i)]);
  TGeomTangentCircleSolution best, again;
  f.add(SolveBestTangentCircle(p.a, p.b, p.through, false, {}, best));
  f.add(best);
  f.add(SolveBestTangentCircle(p.a, p.b, {p.through.x + 0.5f, p.through.y}, best.Valid, best, again));
  f.add(again);
  for (int s : {-1, 1}) {
    f.add(TangencyResidual(p.a, s, 3.25, -1.5, 4.0));
    f.add(TangencyResidual(p.b, s, 0.0, 0.0, 2.0));
    f.add(TangentResidualNorm(p.a, p.b, p.through, 3.25, -1.5, 4.0, s, -s));
    f.add(TangentResidualNorm(p.a, p.b, p.through, p.through.x, p.through.y, 4.0, s, s));
  }
  text = f.text;
  return f.hash;
}

// The three-primitive solver: circles through a point, circles tangent to three, the residuals.
uint64_t threePrimitiveFingerprint(const Pair& p, std::string& text)
{
  Fingerprint f;
  tangent3::TGeomTangentCircleSolutionArray list;
  int count = 0;
  f.add(tangent3::TangentCirclesThroughPoint(p.a, p.b, p.through, count, list));
  f.add(count);
  for (int i = 0; i < count; ++i) f.add(list[size_t(i)]);
  TGeomTangentCircleSolution one;
  f.add(tangent3::SolveTangentCircleNewton(p.a, p.b, p.through, one, 5.0, {p.through.x + 3, p.through.y - 2}, 1, -1));
  f.add(one);
  tangent3::TGeomTangentCircleSolution3Array list3;
  int count3 = 0;
  const TGeomPrimitive third = circlePrim(p.through.x, p.through.y, 1.5);
  f.add(tangent3::FindTangentCircles3(p.a, p.b, third, count3, list3));
  f.add(count3);
  for (int i = 0; i < count3; ++i) {
    const auto& s = list3[size_t(i)];
    for (double v : {s.Circle.Center.x, s.Circle.Center.y, float(s.Circle.Radius)}) f.add(v);
    for (int sign : {s.Sign1, s.Sign2, s.Sign3}) f.add(sign);
  }
  for (int s : {-1, 1}) {
    f.add(tangent3::TangencyResidual(p.a, s, 4.0, 3.25, -1.5));
    f.add(tangent3::TangencyResidual(p.b, s, 2.0, 0.0, 0.0));
    f.add(tangent3::TangentResidualNorm(p.a, p.b, p.through, s, -s, 4.0, 3.25, -1.5));
    f.add(tangent3::TangentResidualNorm(p.a, p.b, p.through, s, s, 4.0, p.through.x, p.through.y));
    f.add(tangent3::ThreePrimResidualNorm(p.a, p.b, third, s, -s, s, 4.0, 3.25, -1.5));
  }
  text = f.text;
  return f.hash;
}

struct Expected {
  uint64_t twoPrimitive;
  uint64_t threePrimitive;
};

// Recorded from the solvers as they were before sharing the problem record.
constexpr Expected kExpected[] = {
    {0x50c57ba46d0685aaull, 0x0967cb4b228c4a17ull}, {0xd950d009f56b9ff8ull, 0xab06a532ccbe1a6full},
    {0xb3ad62b432ca8198ull, 0x51fb28d8695a2518ull}, {0xdd177ba16a83a5f9ull, 0x700f80c0cb800595ull},
    {0x904d7973f2a3adfdull, 0x40a3c868f3f10b12ull}, {0xedc1eb166a825d5full, 0xc3da8d90bafd7f39ull},
};

TEST(TangentSolvers, KeepTheirResultsBitForBit)
{
  const std::vector<Pair> cases = pairs();
  ASSERT_EQ(cases.size(), std::size(kExpected));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::string text2, text3;
    const uint64_t two = twoPrimitiveFingerprint(cases[i], text2);
    const uint64_t three = threePrimitiveFingerprint(cases[i], text3);
    EXPECT_EQ(two, kExpected[i].twoPrimitive) << text2;
    EXPECT_EQ(three, kExpected[i].threePrimitive) << text3;
  }
}

} // namespace
