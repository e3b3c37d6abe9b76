// The dye simulator's 360 × 240 preview is stretched from the leather picture and tinted whenever
// the predicted colour changes (120 ms after typing stops); one preview must fit in a few
// milliseconds. The first case stretches anew each time, the second reuses the stretched copy as
// the dialog does between changes of size.
#include "generators/ui/LeatherPreview.h"

#include <benchmark/benchmark.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

void BM_TintedPreviewFirst(benchmark::State& state)
{
  LeatherPreview leather;
  int flip = 0;
  for (auto _ : state) {
    // Alternating sizes make every call stretch the picture again.
    const QSize size = (++flip % 2) ? QSize(360, 240) : QSize(361, 240);
    benchmark::DoNotOptimize(leather.tinted(size, {51, 50, 52}));
  }
}

void BM_TintedPreview(benchmark::State& state)
{
  LeatherPreview leather;
  uint8_t shade = 0;
  for (auto _ : state) benchmark::DoNotOptimize(leather.tinted(QSize(360, 240), {shade++, 50, 52}));
}

} // namespace

BENCHMARK(BM_TintedPreviewFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TintedPreview)->Unit(benchmark::kMillisecond);
