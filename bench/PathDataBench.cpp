// Copying a shape goes through its outline text, so writing and reading that text must stay cheap:
// a flattened ellipse (the common case) and a document's worth of them.
#include "platform/PathData.h"

#include <benchmark/benchmark.h>

namespace {

TPathData flattenedEllipse()
{
  TPathData p;
  p.MoveTo({123.456f, 78.9f});
  p.AddEllipse({100.25f, 60.5f, 146.66f, 97.3f});
  p.Flatten(0.3f);
  return p;
}

void writeText(benchmark::State& state)
{
  const TPathData p = flattenedEllipse();
  for (auto _ : state) benchmark::DoNotOptimize(p.Data());
  state.SetItemsProcessed(state.iterations() * p.Count());
}
BENCHMARK(writeText);

void readText(benchmark::State& state)
{
  const std::string text = flattenedEllipse().Data();
  TPathData p;
  for (auto _ : state) {
    p.setData(text);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * p.Count());
}
BENCHMARK(readText);

// What copying every shape of a 10,000-shape document costs.
void copyTenThousandOutlines(benchmark::State& state)
{
  const TPathData p = flattenedEllipse();
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      TPathData copy(p.Data());
      benchmark::DoNotOptimize(copy);
    }
  }
}
BENCHMARK(copyTenThousandOutlines)->Unit(benchmark::kMillisecond);

void readSvgWithArcs(benchmark::State& state)
{
  std::string text = "M0,0";
  for (int i = 0; i < 200; ++i) text += " a5,3 30 0,1 10,0 q5,5 10,0 t10,0 s5,5 10,0 h1 v1";
  TPathData p;
  for (auto _ : state) {
    p.setData(text);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * p.Count());
}
BENCHMARK(readSvgWithArcs);

} // namespace
