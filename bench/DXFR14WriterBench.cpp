// Exporting a large drawing to DXF R14: 10,000 entities of mixed kinds over 40 palette layers,
// filled into the writer and turned into the file text.
#include "io/DXFR14Writer.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

void fill(TDXFR14Writer& w, int count)
{
  for (int i = 0; i < count; ++i) {
    const float x = float(i % 100) * 3.25f;
    // Integer division puts 100 entities in each row: i = 250 falls in column 50 of row 2, at
    // (162.5, 5.5).
    const float y = float(i / 100) * 2.75f;
    // Since 40 is a multiple of 5, a layer holds one kind of entity: 7 and 47 are both ellipses on
    // layer "7", with dashes 1 and 5.
    const std::string layer = std::to_string(i % 40);
    const auto dash = TStrokeDash(i % 6);
    switch (i % 5) {
    case 0:
      w.AddLine({x, y}, {x + 2.5f, y + 1.25f}, layer, 256, dash);
      break;
    case 1:
      w.AddCircle({x, y}, 1.125, layer, 256, dash);
      break;
    case 2:
      w.AddEllipse({x, y}, 2.5, 1.25, 30, layer, 256, dash);
      break;
    case 3:
      w.AddBezierSpline({x, y}, {x + 1, y + 2}, {x + 2, y + 2}, {x + 3, y}, layer, 256, dash);
      break;
    default:
      w.AddArcCenterTwoPointsAbsSweep({x, y}, {x + 1, y}, {x, y + 1}, 90, layer, 256, dash, 0.00001, 0.0001);
      break;
    }
  }
}

void BM_FillWriter(benchmark::State& state)
{
  for (auto _ : state) {
    // A new writer each pass keeps entities from piling up; its construction and destruction are
    // timed too.
    TDXFR14Writer w;
    fill(w, int(state.range(0)));
    benchmark::DoNotOptimize(&w);
  }
}
BENCHMARK(BM_FillWriter)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FileText(benchmark::State& state)
{
  TDXFR14Writer w;
  // Filled before the loop, so only text() is timed, repeatedly on the same writer.
  fill(w, int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(w.text());
}
BENCHMARK(BM_FileText)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
