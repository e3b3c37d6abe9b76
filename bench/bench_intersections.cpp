// Intersections and routes on a 10,000-shape drawing: the full pairwise computation with the
// analytic finder and with the outline finder, and one route search over the whole drawing.
#include "BenchDrawing.h"
#include "PairedTimes.h"
#include "geometry/Intersection.h"
#include "geometry/PathConnection.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeBoxIndex.h"
#include "platform/ProcessMemory.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Freed memory is reused as in the program (its main asks for the same).
const bool kMemoryKept = (skivora::keepFreedMemoryForReuse(), true);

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

// A route along a chain of 1,000 to 100,000 connected lines (the measuring ruler's worst
// case), to the chain's middle.
struct Chain {
  std::vector<std::unique_ptr<TSK_Path>> owned;
  std::vector<TSK_Path*> lines;
  TIntersections none;

  explicit Chain(int n)
  {
    for (int i = 0; i < n; ++i) {
      owned.push_back(skivora::bench::chainLine(i, i + 1));
      lines.push_back(owned.back().get());
    }
  }
  // The vertices of the network, which reaches the goal.
  int search() const
  {
    TVertexNetwork net(lines, none);
    return net.dpConnect(lines.front()->FStartPt, lines[lines.size() / 2]->FStartPt) ? net.Count() : 0;
  }
};

void BM_RouteSearch(benchmark::State& state)
{
  const Chain chain(int(state.range(0)));
  for (auto _ : state) state.counters["vertices"] = chain.search();
}
BENCHMARK(BM_RouteSearch)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->ArgName("lines")
    ->Unit(benchmark::kMillisecond);

// A search along 10,000 lines and one along 30,000 in turn, so that both figures come from the
// same moments of a machine whose speed drifts: `ratio` is what the longer chain costs against
// the shorter. Neither search finds the other's arrays still in the cache, as a search in the
// window follows a frame's drawing rather than a search just like it.
void BM_RouteSearch30kAgainst10k(benchmark::State& state)
{
  Chain shorter(10000);
  Chain longer(30000);
  skivora::bench::PairedTimes times;
  for (auto _ : state) {
    const auto [shorterTime, longerTime] = times.time([&] { benchmark::DoNotOptimize(shorter.search()); },
                                                      [&] { benchmark::DoNotOptimize(longer.search()); });
    state.SetIterationTime(shorterTime + longerTime);
  }
  times.report(state, "ms_10k", "ms_30k");
}
BENCHMARK(BM_RouteSearch30kAgainst10k)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
