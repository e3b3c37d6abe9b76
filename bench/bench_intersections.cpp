// Intersections and routes on a 10,000-shape drawing: the full pairwise computation with the
// analytic finder and with the outline finder, and one route search over the whole drawing.
#include "BenchDrawing.h"
#include "geometry/Intersection.h"
#include "geometry/PathConnection.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeBoxIndex.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// A 100 × 100 grid of cells, each holding one shape of a kind that cycles through lines, arcs,
// Béziers and circles; neighbouring shapes overlap so that every cell has a few crossings.
struct Drawing {
  std::vector<std::unique_ptr<TSK_Path>> owned;
  std::vector<TSK_Path*> shapes;

  explicit Drawing(int n)
  {
    const int side = int(std::ceil(std::sqrt(double(n))));
    skivora::bench::GridDrawing grid(side);
    for (int i = 0; i < n; ++i) {
      auto s = grid.shape(i, i + 1);
      shapes.push_back(s.get());
      owned.push_back(std::move(s));
    }
  }
};

Drawing& drawing()
{
  static Drawing d(10000);
  return d;
}

// Every pair once, as opening a document does; boxes reject most pairs.
void BM_AnalyticAllPairs(benchmark::State& state)
{
  auto& d = drawing();
  for (auto _ : state) {
    TIntersections list;
    for (size_t i = 0; i < d.shapes.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        for (auto& rec : GetPathIntersections(d.shapes[i], d.shapes[j])) list.Add(std::move(rec));
    benchmark::DoNotOptimize(list.Count());
    state.counters["intersections"] = list.Count();
  }
}
BENCHMARK(BM_AnalyticAllPairs)->Unit(benchmark::kMillisecond);

// The same pairs, found through the box grid: each shape meets only the earlier shapes whose
// boxes could touch its own, in document order, so the records come out identical.
void BM_AnalyticAllPairsIndexed(benchmark::State& state)
{
  auto& d = drawing();
  for (auto _ : state) {
    TIntersections list;
    ShapeBoxIndex index;
    for (size_t i = 0; i < d.shapes.size(); ++i) {
      const TRectF box = d.shapes[i]->getBoundary(false);
      for (int j : index.query(box, 0.1f))
        for (auto& rec : GetPathIntersections(d.shapes[i], d.shapes[size_t(j)])) list.Add(std::move(rec));
      index.insert(int(i), box);
    }
    benchmark::DoNotOptimize(list.Count());
    state.counters["intersections"] = list.Count();
  }
}
BENCHMARK(BM_AnalyticAllPairsIndexed)->Unit(benchmark::kMillisecond);

// One edited shape against the whole drawing, as after every edit.
void BM_AnalyticOneShape(benchmark::State& state)
{
  auto& d = drawing();
  TSK_Path* edited = d.shapes[d.shapes.size() / 2];
  for (auto _ : state) {
    size_t found = 0;
    for (TSK_Path* other : d.shapes)
      if (other != edited) found += GetPathIntersections(edited, other).size();
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_AnalyticOneShape)->Unit(benchmark::kMicrosecond);

void BM_OutlineAllPairs(benchmark::State& state)
{
  auto& d = drawing();
  for (auto _ : state) {
    TIntersections list;
    for (size_t i = 0; i < d.shapes.size(); ++i)
      for (size_t j = i + 1; j < d.shapes.size(); ++j)
        for (auto& rec : d.shapes[i]->calcIntersectionsWith(d.shapes[j], nullptr, false)) list.Add(std::move(rec));
    benchmark::DoNotOptimize(list.Count());
    state.counters["intersections"] = list.Count();
  }
}
BENCHMARK(BM_OutlineAllPairs)->Unit(benchmark::kMillisecond)->Iterations(1);

// A route along a chain of 10,000 connected lines (the measuring ruler's worst case).
void BM_RouteSearch(benchmark::State& state)
{
  std::vector<std::unique_ptr<TSK_Path>> owned;
  std::vector<TSK_Path*> chain;
  for (int i = 0; i < 10000; ++i) {
    auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, i + 1);
    const float x = float(i % 100) * 5.0f;
    const float y = float(i / 100) * 5.0f;
    // A serpentine: along a row, then down to the next.
    const float turnX = (i / 100) % 2 == 0 ? 495.0f : 0.0f;
    if (i % 100 == 99)
      s->drawLinePath({turnX, y}, {turnX, y + 5});
    else if ((i / 100) % 2 == 0)
      s->drawLinePath({x, y}, {x + 5, y});
    else
      s->drawLinePath({495 - x, y}, {490 - x, y});
    chain.push_back(s.get());
    owned.push_back(std::move(s));
  }
  TIntersections none;
  for (auto _ : state) {
    TVertexNetwork net(chain, none);
    const bool ok = net.dpConnect(chain.front()->FStartPt, chain[5000]->FStartPt);
    benchmark::DoNotOptimize(ok);
    state.counters["vertices"] = net.Count();
  }
}
BENCHMARK(BM_RouteSearch)->Unit(benchmark::kMillisecond);

} // namespace
