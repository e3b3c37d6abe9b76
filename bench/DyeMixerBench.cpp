// The dye simulator searches the best recipes of 2, 3 and 4 dyes after every change of the target
// colour (375 combinations, each with up to 15 least-squares solves); it runs on the window's
// thread and must stay well under a frame. Mixing one recipe runs on every preview.
#include "generators/DyeMixer.h"

#include <benchmark/benchmark.h>

using namespace skivora;

namespace {

void BM_InverseSearchWithDilution(benchmark::State& state)
{
  for (auto _ : state) benchmark::DoNotOptimize(InverseSearch(TDyeSystem::dsREN, true, {0, 0, 128}));
}

void BM_InverseSearchWithoutDilution(benchmark::State& state)
{
  for (auto _ : state) benchmark::DoNotOptimize(InverseSearch(TDyeSystem::dsCrafters, false, {120, 60, 40}));
}

void BM_MixDyeColor(benchmark::State& state)
{
  const TDyeRecipe recipe = {{"navy_blue", 60}, {"lemon_yellow", 40}, {"sky_blue", 10}, {"natural", 110}};
  for (auto _ : state) benchmark::DoNotOptimize(MixDyeColor(recipe, TDyeSystem::dsREN));
}

} // namespace

BENCHMARK(BM_InverseSearchWithDilution)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InverseSearchWithoutDilution)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixDyeColor);
