// A repaint of the measuring ruler over the 10,000-shape grid drawing: the route from a fixed
// start to a pointer that moves along the drawing, with the ruler's ticks, as every pointer move
// repaints it. The network is kept while the drawing stays as it is, so a frame pays for the
// route search and the drawing's fingerprint only; the first frame after a change is measured
// apart. Within 16 ms per frame in a release build.
#include "BenchDrawing.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/MeasureRuler.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "geometry/PathConnection.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 100; // 10,000 shapes

struct Drawing {
  skivora::EditorState state;
  Drawing()
  {
    state.CreateDocument();
    skivora::bench::GridDrawing grid(kSide);
    TShapeList& doc = *state.document.PathList;
    for (int i = 0; i < kSide * kSide; ++i) doc.add(grid.shape(i, doc.getNextID()), 0);
    skivora::BuildIntersections(doc, state.document.FIntersections, false);
  }
};

void rulerFrame(skivora::RulerRoute& route, Drawing& d, TPointF end)
{
  const TPointF start{0, 0};
  const TRouteVertex* reached = route.connect(*d.state.document.PathList, d.state.document.FIntersections, start, end);
  const skivora::RulerLayout ruler = skivora::LayOutMeasureRuler(start, end, {1.0f, 10, 5, 10.0f});
  benchmark::DoNotOptimize(reached);
  benchmark::DoNotOptimize(ruler.ticks.data());
}

void BM_RulerRepaintOverGrid(benchmark::State& bench)
{
  Drawing d;
  skivora::RulerRoute route;
  int step = 0;
  for (auto _ : bench) {
    // The pointer walks along the first row of cells, shape ends and all.
    rulerFrame(route, d, {float(step % 90) + 10.0f, 0.0f});
    ++step;
  }
}
BENCHMARK(BM_RulerRepaintOverGrid)->Unit(benchmark::kMillisecond);

void BM_RulerFirstFrameAfterAChange(benchmark::State& bench)
{
  Drawing d;
  for (auto _ : bench) {
    skivora::RulerRoute route;
    rulerFrame(route, d, {40.0f, 0.0f});
  }
}
BENCHMARK(BM_RulerFirstFrameAfterAChange)->Unit(benchmark::kMillisecond);

} // namespace
