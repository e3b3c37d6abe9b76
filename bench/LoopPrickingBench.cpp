// Pricking a whole closed outline in one go, as the automation route does: a rounded rectangle of
// the given perimeter (metres) at a 0.5 mm pitch, in a document that already holds a few hundred
// drawn lines and a thousand holes of an earlier row. Mode 0 spaces the holes by corners, mode 2
// walks the route with its pitch search. Every new hole first asks whether one stands there.
#include "PrickingBenchDrawing.h"
#include "tools/ChainPricking.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

namespace {

using namespace skivora;
using skivora::bench::PrickingDrawing;

void BM_PrickLongOutline(benchmark::State& bench)
{
  const int cornerMode = int(bench.range(0));
  const float perimeter = float(bench.range(1)) * 1000;
  for (auto _ : bench) {
    bench.PauseTiming();
    PrickingDrawing d;
    TShapeList& doc = d.doc();

    // The drawing around it: short lines in a band inside the outline, and an earlier row.
    const float r = 20, h = 300, w = (perimeter - 2 * h + 8 * r - 2 * std::numbers::pi_v<float> * r) / 2;
    int id = 100;
    for (int i = 0; i < 400; ++i) {
      const float x = 40 + std::fmod(i * 37.0f, w - 80), y = 40 + std::fmod(i * 13.0f, h - 80);
      d.addLine({x, y}, {x + 15, y + 6}, id++);
    }
    for (int i = 0; i < 1000; ++i) AddStitchHole(d.ctx(), {50 + i * 0.6f, h / 2}, 0);

    std::vector<TSK_Path*> chain{d.addLine({r, 0}, {w - r, 0}, 1), d.addQuarterArc({w - r, r}, r, -90, 2),
                                 d.addLine({w, r}, {w, h - r}, 3), d.addQuarterArc({w - r, h - r}, r, 0, 4),
                                 d.addLine({w - r, h}, {r, h}, 5), d.addQuarterArc({r, h - r}, r, 90, 6),
                                 d.addLine({0, h - r}, {0, r}, 7), d.addQuarterArc({r, r}, r, 180, 8)};
    ChainPrickOptions options;
    options.cornerMode = cornerMode;
    options.pitch = 0.5f;
    bench.ResumeTiming();
    const ChainPrickResult result = AutoPrickChain(d.ctx(), chain, {r, 0}, options);
    benchmark::DoNotOptimize(result);
    bench.PauseTiming();
    bench.counters["holes"] = result.count;
    bench.counters["shapes"] = doc.count();
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_PrickLongOutline)
    ->Args({0, 1})
    ->Args({0, 5})
    ->Args({2, 1})
    ->Args({2, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
