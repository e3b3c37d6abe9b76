// Reading an SVG whose one clip path has many points (a traced outline, a star of n points) and
// clips a few lines: the clip's area is worked out once, then each line is cut to it.
#include "io/SvgImport.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <string>

namespace {

using namespace skivora;

std::string starClipFile(int points)
{
  std::string svg = R"(<svg width="200mm" viewBox="0 0 200 200"><clipPath id="c"><polygon points=")";
  for (int i = 0; i < points; ++i) {
    const double a = 2.0 * std::numbers::pi * i / points;
    const double r = i % 2 == 0 ? 90.0 : 80.0;
    svg += std::to_string(100.0 + r * std::cos(a)) + "," + std::to_string(100.0 + r * std::sin(a)) + " ";
  }
  svg += R"("/></clipPath><g clip-path="url(#c)">)";
  for (int i = 0; i < 20; ++i)
    svg += "<path d=\"M0," + std::to_string(5 + 10 * i) + " L200," + std::to_string(5 + 10 * i) + "\"/>";
  return svg + "</g></svg>";
}

void BM_ReadStarClip(benchmark::State& state)
{
  const std::string svg = starClipFile(int(state.range(0)));
  for (auto _ : state) {
    int32_t id = 0;
    const SvgDrawing drawing = ReadSvgDrawing(svg, [&id] { return ++id; });
    benchmark::DoNotOptimize(drawing.outlines.size());
    state.counters["not_applied"] = double(drawing.clipsNotApplied);
  }
}
BENCHMARK(BM_ReadStarClip)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
