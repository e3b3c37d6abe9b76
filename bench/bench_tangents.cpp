// The tangent tools run on every mouse move: one call below is the work of one move.
#include "geometry/GeomTangentScene.h"
#include "geometry/GeomTangentScene3.h"
#include "geometry/GeomTangentTools.h"
#include "geometry/GeomTangentTools3.h"

#include <benchmark/benchmark.h>

using namespace skivora;

namespace {

TGeomPrimitive circlePrim(float x, float y, double r)
{
  return TGeomPrimitive::FromCircle(TGeomCircle::Create({x, y}, r));
}

TGeomPrimitive linePrim(float x1, float y1, float x2, float y2)
{
  return TGeomPrimitive::FromLine(TGeomLine::Create({x1, y1}, {x2, y2}));
}

// A mouse path: a small circle of positions around `centre`.
TPointF mouseAt(int64_t i, const TPointF& centre)
{
  // The modulo keeps the path bounded however many iterations run: the offset grows by 0.1 a call
  // from 0 to 6.3, then starts again from `centre`. Call 10 around {5, 6} has a step of 1.0 and
  // gives {6, 5.5}.
  const float step = float(i % 64) * 0.1f;
  return {centre.x + step, centre.y - step * 0.5f};
}

// The nested case: both small circles lie wholly inside the one of radius 20 (the farther one
// reaches about 11.3 from its centre) and clear of each other.
void BM_ThreeCircles(benchmark::State& state)
{
  const TGeomPrimitive a = circlePrim(0, 0, 20), b = circlePrim(-6, 0, 3), c = circlePrim(7, 2, 4);
  // The array and the count live outside the loop, so each pass reuses them and their construction
  // is not timed.
  tangent3::TGeomTangentCircleSolution3Array list;
  int count = 0;
  for (auto _ : state) {
    tangent3::FindTangentCircles3(a, b, c, count, list);
    benchmark::DoNotOptimize(list);
  }
  // The input never changes here, so the count left by the last call stands for the whole run.
  state.counters["circles"] = count;
}
BENCHMARK(BM_ThreeCircles)->Unit(benchmark::kMillisecond);

// The opposite of the nested case: the centres are about 56 to 60 apart and no two radii add up to
// more than 25, so each circle lies outside the others.
void BM_ThreeSeparateCircles(benchmark::State& state)
{
  const TGeomPrimitive a = circlePrim(0, 0, 10), b = circlePrim(60, 5, 15), c = circlePrim(25, 50, 8);
  tangent3::TGeomTangentCircleSolution3Array list;
  int count = 0;
  for (auto _ : state) {
    tangent3::FindTangentCircles3(a, b, c, count, list);
    benchmark::DoNotOptimize(list);
  }
  state.counters["circles"] = count;
}
BENCHMARK(BM_ThreeSeparateCircles)->Unit(benchmark::kMillisecond);

// Both circles hang above the line y = 0 without touching it, their lowest points at 4 and 2, and
// they are clear of each other.
void BM_LineAndTwoCircles(benchmark::State& state)
{
  const TGeomPrimitive a = linePrim(-50, 0, 50, 0), b = circlePrim(-5, 6, 2), c = circlePrim(6, 5, 3);
  tangent3::TGeomTangentCircleSolution3Array list;
  int count = 0;
  for (auto _ : state) {
    tangent3::FindTangentCircles3(a, b, c, count, list);
    benchmark::DoNotOptimize(list);
  }
  state.counters["circles"] = count;
}
BENCHMARK(BM_LineAndTwoCircles)->Unit(benchmark::kMillisecond);

// The sides of a 3-4-5 right triangle, each starting where the last one ends. Its inscribed circle
// has radius (3 + 4 - 5) / 2 = 1 and centre {1, 1}, which makes a result easy to check by hand.
void BM_ThreeLines(benchmark::State& state)
{
  const TGeomPrimitive a = linePrim(0, 0, 4, 0), b = linePrim(4, 0, 0, 3), c = linePrim(0, 3, 0, 0);
  tangent3::TGeomTangentCircleSolution3Array list;
  int count = 0;
  for (auto _ : state) {
    tangent3::FindTangentCircles3(a, b, c, count, list);
    benchmark::DoNotOptimize(list);
  }
  state.counters["circles"] = count;
}
// With no unit given, the library prints nanoseconds, unlike the searches registered in
// milliseconds or microseconds.
BENCHMARK(BM_ThreeLines);

// Through the mouse point, two circles: the 2,304-start search.
void BM_ThroughPointTwoCircles(benchmark::State& state)
{
  const TGeomPrimitive a = circlePrim(0, 0, 2), b = circlePrim(12, 0, 3);
  tangent3::TGeomTangentCircleSolutionArray list;
  int count = 0;
  int64_t i = 0;
  for (auto _ : state) {
    // Each pass asks about a new point. The last of the 64, {11.3, 2.85}, is about 2.93 from the
    // centre of `b` and so just inside it; the other 63 lie outside both circles.
    tangent3::TangentCirclesThroughPoint(a, b, mouseAt(i++, {5, 6}), count, list);
    benchmark::DoNotOptimize(list);
  }
  // This is the count at the last mouse position only, so it can change with the number of
  // iterations.
  state.counters["circles"] = count;
}
BENCHMARK(BM_ThroughPointTwoCircles)->Unit(benchmark::kMillisecond);

void BM_ThroughPointCircleAndLine(benchmark::State& state)
{
  // The mouse runs from {4, 4} to {10.3, 0.85}, so it stays outside the circle and on the circle's
  // side of the line.
  const TGeomPrimitive a = circlePrim(0, 10, 3), b = linePrim(-20, 0, 20, 0);
  tangent3::TGeomTangentCircleSolutionArray list;
  int count = 0;
  int64_t i = 0;
  for (auto _ : state) {
    tangent3::TangentCirclesThroughPoint(a, b, mouseAt(i++, {4, 4}), count, list);
    benchmark::DoNotOptimize(list);
  }
  state.counters["circles"] = count;
}
BENCHMARK(BM_ThroughPointCircleAndLine);

// The two-primitive tool's searches: 64 starts, and the best pick with a previous choice.
void BM_MultiStartTwoCircles(benchmark::State& state)
{
  const TGeomPrimitive a = circlePrim(0, 0, 1), b = circlePrim(10, 0, 1);
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  int64_t i = 0;
  for (auto _ : state) {
    FindTangentCirclesMultiStart(a, b, mouseAt(i++, {5, 5}), list, count);
    benchmark::DoNotOptimize(list);
  }
  state.counters["circles"] = count;
}
BENCHMARK(BM_MultiStartTwoCircles)->Unit(benchmark::kMicrosecond);

void BM_TrackerCircleMode(benchmark::State& state)
{
  const TGeomCircle a = TGeomCircle::Create({0, 0}, 1), b = TGeomCircle::Create({10, 0}, 1);
  // The tracker outlives the iterations, so each update after the first follows an earlier one, as
  // in a real drag. Creating it inside the loop would leave no previous choice to measure.
  TGeomTangentTracker tracker;
  TGeomTangentCircleSolution circle;
  TGeomCommonTangentSolution line;
  int64_t i = 0;
  for (auto _ : state) {
    tracker.Update(a, b, mouseAt(i++, {5, 5}), gmTangentCircle, circle, line);
    benchmark::DoNotOptimize(circle);
  }
}
BENCHMARK(BM_TrackerCircleMode)->Unit(benchmark::kMicrosecond);

// Both calls are timed together, so the figure is their sum. The circles `c1` and `c2` are about
// 20.4 apart with radii adding up to 8, so they have four common tangents.
void BM_FixedRadiusAndCommonTangents(benchmark::State& state)
{
  const TGeomPrimitive a = circlePrim(0, 0, 3), b = linePrim(-20, 8, 20, 9);
  const TGeomCircle c1 = TGeomCircle::Create({0, 0}, 3), c2 = TGeomCircle::Create({20, 4}, 5);
  TGeomTangentCircleSolutionArray circles;
  TGeomCommonTangentSolutionArray lines;
  int n = 0, m = 0;
  for (auto _ : state) {
    TangentCirclesFixedRadius(a, b, 2.5, circles, n);
    CircleCircleCommonTangents(c1, c2, lines, m);
    benchmark::DoNotOptimize(circles);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_FixedRadiusAndCommonTangents);

// One mouse move of the two-circle scene: the 64-start search above, then resolving, choosing
// and polishing. Within 1.5 times BM_MultiStartTwoCircles.
void BM_SceneMoveTwoCircles(benchmark::State& state)
{
  TGeomTangentScene scene;
  // Circles and mouse path match BM_MultiStartTwoCircles; change them in both places or the ratio
  // between the two times means nothing.
  scene.SetPrimitives(circlePrim(0, 0, 1), circlePrim(10, 0, 1));
  int64_t i = 0;
  for (auto _ : state) {
    scene.MouseMove(mouseAt(i++, {5, 5}));
    benchmark::DoNotOptimize(scene.CircleSolution());
  }
  state.counters["circles"] = scene.CandidateCount();
}
BENCHMARK(BM_SceneMoveTwoCircles)->Unit(benchmark::kMicrosecond);

// One mouse move of the three-circle scene once its candidates are known: a choice among them.
// Under a tenth of BM_SceneMoveThreeCirclesUncached.
void BM_SceneMoveThreeCirclesCached(benchmark::State& state)
{
  TGeomTangentScene3 scene;
  scene.SetThreePrimitives(circlePrim(0, 0, 10), circlePrim(60, 5, 15), circlePrim(25, 50, 8));
  // This untimed move makes the full search happen before the loop, so that the timed moves only
  // choose among known candidates.
  scene.MouseMove({20, 20});
  int64_t i = 0;
  for (auto _ : state) {
    scene.MouseMove(mouseAt(i++, {20, 20}));
    benchmark::DoNotOptimize(scene.CircleSolution3());
  }
  state.counters["circles"] = scene.ThreePrimCandidateCount();
}
BENCHMARK(BM_SceneMoveThreeCirclesCached)->Unit(benchmark::kMicrosecond);

// The same move when the primitives have just been set: the full search runs.
void BM_SceneMoveThreeCirclesUncached(benchmark::State& state)
{
  TGeomTangentScene3 scene;
  const TGeomPrimitive a = circlePrim(0, 0, 10), b = circlePrim(60, 5, 15), c = circlePrim(25, 50, 8);
  int64_t i = 0;
  for (auto _ : state) {
    // Setting the primitives again in every pass, even to the same values, is what makes each move
    // search afresh; done once before the loop, it would leave later moves measuring the cached
    // case.
    scene.SetThreePrimitives(a, b, c);
    scene.MouseMove(mouseAt(i++, {20, 20}));
    benchmark::DoNotOptimize(scene.CircleSolution3());
  }
}
BENCHMARK(BM_SceneMoveThreeCirclesUncached)->Unit(benchmark::kMicrosecond);

} // namespace
