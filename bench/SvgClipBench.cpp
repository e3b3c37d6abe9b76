// Reading an SVG whose one clip path has many points (a circle, as a traced outline turns a few
// times, or a star, which turns at every spike) and clips a few lines: the clip's area is worked
// out once, then each line is cut to it; a clip past the bound on its work is not worked out.
#include "io/SvgImport.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <string>

namespace {

using namespace skivora;

// A star of n points (n / 2 spikes), or with `smooth` a circle of n points.
std::string clipFile(int points, bool smooth)
{
  std::string svg = R"(<svg width="200mm" viewBox="0 0 200 200"><clipPath id="c"><polygon points=")";
  for (int i = 0; i < points; ++i) {
    const double a = 2.0 * std::numbers::pi * i / points;
    const double r = smooth || i % 2 == 0 ? 90.0 : 80.0;
    svg += std::to_string(100.0 + r * std::cos(a)) + "," + std::to_string(100.0 + r * std::sin(a)) + " ";
  }
  svg += R"svg("/></clipPath><g clip-path="url(#c)">)svg";
  for (int i = 0; i < 20; ++i)
    svg += "<path d=\"M0," + std::to_string(5 + 10 * i) + " L200," + std::to_string(5 + 10 * i) + "\"/>";
  return svg + "</g></svg>";
}

void BM_ReadClip(benchmark::State& state, bool smooth)
{
  const std::string svg = clipFile(int(state.range(0)), smooth);
  for (auto _ : state) {
    int32_t id = 0;
    const SvgDrawing drawing = ReadSvgDrawing(svg, [&id] { return ++id; });
    benchmark::DoNotOptimize(drawing.outlines.size());
    state.counters["not_applied"] = double(drawing.clipsNotApplied);
  }
}
// 44,000 points make a star just within the bound on a clip's work; 100,000 lie past it.
BENCHMARK_CAPTURE(BM_ReadClip, star, false)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(44000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadClip, circle, true)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace
