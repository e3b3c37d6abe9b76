// The offset tool recomputes and draws its preview on every paint: a closed chain of 200 selected
// pieces, lines and Bézier curves in turn, offset to the inside (joints cut at their crossings)
// and to the outside (mitres). One paint's worth must stay well within a 16 ms frame.
#include "CountingPainter.h"
#include "tools/QuietEditorServices.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/EditContext.h"
#include "tools/ToolPreviews.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

namespace {

constexpr int kPieces = 200;
constexpr float kRadius = 150.0f;

struct ClosedChain {
  skivora::EditorState state;
  skivora::QuietEditorServices services;
  skivora::EditContext ctx{state, services};

  ClosedChain()
  {
    state.CreateDocument();
    const auto at = [](int i, float r) {
      const double a = 2.0 * std::numbers::pi * i / kPieces;
      return TPointF{float(r * std::cos(a)), float(r * std::sin(a))};
    };
    for (int i = 0; i < kPieces; ++i) {
      auto shape = ctx.newShape();
      const TPointF a = at(i, kRadius);
      const TPointF b = at(i + 1, kRadius);
      if (i % 2 == 0) {
        shape->drawLinePath(a, b);
      } else {
        // A curve bulging outwards, so that its ends meet the lines at an angle.
        const TPointF c1 = at(i, kRadius + 3.0f) + (b - a) * 0.2f;
        const TPointF c2 = at(i + 1, kRadius + 3.0f) - (b - a) * 0.2f;
        shape->drawBezierPath(a, c1, c2, b);
      }
      shape->SetSelected(true);
      ctx.addToDocument(std::move(shape));
    }
  }
};

void paintPreview(benchmark::State& bench, TPointF mouse)
{
  ClosedChain chain;
  skivora::bench::CountingPainter canvas;
  const skivora::ViewTransform view{{5.0f, 5.0f}, {960.0f, 540.0f}};
  for (auto _ : bench) {
    skivora::PaintOffsetPreview(chain.ctx, canvas, view, mouse, 3.0f, 0xFFBB00BB);
    benchmark::DoNotOptimize(canvas.strokes());
  }
  bench.counters["drawn"] = double(canvas.strokes()) / double(bench.iterations());
}

void BM_OffsetPreviewClosedChainInside(benchmark::State& bench)
{
  paintPreview(bench, {0.0f, 0.0f});
}
BENCHMARK(BM_OffsetPreviewClosedChainInside)->Unit(benchmark::kMillisecond);

void BM_OffsetPreviewClosedChainOutside(benchmark::State& bench)
{
  paintPreview(bench, {kRadius + 40.0f, 0.0f});
}
BENCHMARK(BM_OffsetPreviewClosedChainOutside)->Unit(benchmark::kMillisecond);

} // namespace
