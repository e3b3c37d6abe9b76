// One automatic-pitch click on a 200 × 100 mm rectangle with 10 mm corner arcs at pitch 4, in
// each corner mode (0 smart corners, 1 all junctions, 2 uniform: the route walk with its pitch
// search of 99 dry walks). Each must stay under 0.5 s in a Release build.
#include "PrickingBenchDrawing.h"
#include "tools/ChainPricking.h"

#include <benchmark/benchmark.h>

namespace {

using namespace skivora;
using skivora::bench::PrickingDrawing;

void BM_AutoPrickRoundedRectangle(benchmark::State& bench)
{
  const int cornerMode = int(bench.range(0));
  for (auto _ : bench) {
    bench.PauseTiming();
    PrickingDrawing d;
    const float r = 10;
    std::vector<TSK_Path*> chain{d.addLine({r, 0}, {200 - r, 0}, 1),     d.addQuarterArc({200 - r, r}, r, -90, 2),
                                 d.addLine({200, r}, {200, 100 - r}, 3), d.addQuarterArc({200 - r, 100 - r}, r, 0, 4),
                                 d.addLine({200 - r, 100}, {r, 100}, 5), d.addQuarterArc({r, 100 - r}, r, 90, 6),
                                 d.addLine({0, 100 - r}, {0, r}, 7),     d.addQuarterArc({r, r}, r, 180, 8)};
    ChainPrickOptions options;
    options.cornerMode = cornerMode;
    bench.ResumeTiming();
    const ChainPrickResult result = AutoPrickChain(d.ctx(), chain, {r, 0}, options);
    benchmark::DoNotOptimize(result);
    bench.PauseTiming();
    bench.counters["holes"] = result.count;
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_AutoPrickRoundedRectangle)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
