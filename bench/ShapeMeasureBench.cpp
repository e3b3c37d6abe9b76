// Measuring a 10,000-shape drawing the way the canvas does on every repaint and mouse move:
// culling against the visible area with cached boxes, boxes after every shape was rebuilt,
// snap points (with a Bézier's arc-length quarter points cold and cached) and the straight
// pieces the intersection finder walks.
#include "BenchDrawing.h"
#include "geometry/SKPath.h"
#include "platform/AlphaColor.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kShapes = 10000;

std::vector<std::unique_ptr<TSK_Path>> makeDrawing()
{
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  shapes.reserve(kShapes);
  for (int i = 0; i < kShapes; ++i) {
    shapes.push_back(skivora::bench::mixedShape(i, 0, i + 1));
  }
  return shapes;
}

void BM_CullWithCachedBoxes(benchmark::State& state)
{
  auto shapes = makeDrawing();
  for (auto _ : state) {
    int visible = 0;
    for (auto& s : shapes) visible += s->inRange({50, 50}, {150, 120}, true) ? 1 : 0;
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}
BENCHMARK(BM_CullWithCachedBoxes)->Unit(benchmark::kMicrosecond);

void BM_BoxesAfterRebuild(benchmark::State& state)
{
  auto shapes = makeDrawing();
  for (auto _ : state) {
    for (auto& s : shapes) {
      s->resetBoundary();
      benchmark::DoNotOptimize(s->getBoundary(false));
    }
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}
BENCHMARK(BM_BoxesAfterRebuild)->Unit(benchmark::kMillisecond);

void BM_SnapPointsCached(benchmark::State& state)
{
  auto shapes = makeDrawing();
  for (auto _ : state) {
    size_t n = 0;
    for (auto& s : shapes) n += s->getControlPoints(true, false, s->FShapeType == TShapeKind::Bezier).size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}
BENCHMARK(BM_SnapPointsCached)->Unit(benchmark::kMillisecond);

// Every Bézier's quarter points computed afresh: the cost the cache saves on each mouse move.
void BM_BezierQuarterPointsCold(benchmark::State& state)
{
  auto shapes = makeDrawing();
  std::vector<TSK_Path*> curves;
  for (auto& s : shapes)
    if (s->FShapeType == TShapeKind::Bezier) curves.push_back(s.get());
  for (auto _ : state) {
    for (TSK_Path* s : curves) {
      s->resetBoundary();
      benchmark::DoNotOptimize(s->getControlPoints(false, false, true));
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(curves.size()));
}
BENCHMARK(BM_BezierQuarterPointsCold)->Unit(benchmark::kMillisecond);

void BM_FastIntervals(benchmark::State& state)
{
  auto shapes = makeDrawing();
  for (auto _ : state) {
    size_t n = 0;
    for (auto& s : shapes) n += s->getIntervalsFast(false).size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}
BENCHMARK(BM_FastIntervals)->Unit(benchmark::kMillisecond);

} // namespace
