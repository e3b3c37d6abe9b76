// The drawing check runs after every undo snapshot, so over the 10,000-shape grid drawing it is
// measured next to one snapshot, whole and kept from the run before one shape moved; a
// regularise run on an already regular drawing is one quiet pass (every comparison made, nothing
// moved).
#include "BenchDrawing.h"
#include "canvas/IntersectionUpkeep.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/DrawingLint.h"
#include "tools/EditContext.h"
#include "tools/QuietEditorServices.h"
#include "tools/Regularize.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 100; // 10,000 shapes

struct Drawing {
  skivora::EditorState state;
  skivora::QuietEditorServices services;
  skivora::EditContext ctx{state, services};

  Drawing()
  {
    state.CreateDocument();
    skivora::bench::GridDrawing grid(kSide);
    for (int i = 0; i < kSide * kSide; ++i) ctx.addToDocument(grid.shape(i, state.document.PathList->getNextID()));
    skivora::BuildIntersections(*state.document.PathList, state.document.FIntersections, false);
  }
};

void BM_TakeUndoSnapshotOfGrid(benchmark::State& bench)
{
  Drawing d;
  for (auto _ : bench) {
    skivora::TakeUndoSnapshot(d.ctx);
    bench.PauseTiming();
    skivora::ClearUndoHistory(d.state.undo);
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_TakeUndoSnapshotOfGrid)->Unit(benchmark::kMillisecond);

void BM_RunDrawingLint(benchmark::State& bench)
{
  Drawing d;
  size_t warnings = 0;
  for (auto _ : bench) {
    const auto list =
        skivora::RunDrawingLint(*d.state.document.PathList, d.state.document.FIntersections, d.state.settings);
    warnings = list.size();
    benchmark::DoNotOptimize(warnings);
  }
  bench.counters["warnings"] = double(warnings);
}
BENCHMARK(BM_RunDrawingLint)->Unit(benchmark::kMillisecond);

// The check kept from run to run after one shape of the drawing moved, as after a drag.
void BM_KeptDrawingLintAfterOneMove(benchmark::State& bench)
{
  Drawing d;
  skivora::KeptDrawingLint kept;
  TShapeList& doc = *d.state.document.PathList;
  kept.run(doc, d.state.document.FIntersections, d.state.settings);
  TSK_Path* line = doc.at(doc.count() / 2);
  size_t warnings = 0;
  int n = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    const TPointF by = (n++ % 2 == 0) ? TPointF{0.5f, 0.5f} : TPointF{-0.5f, -0.5f};
    d.ctx.RemoveIntersectionsOf(line);
    line->drawLinePath(line->FStartPt + by, line->FEndPt + by);
    d.ctx.UpdateIntersectionsOf(line);
    bench.ResumeTiming();
    warnings = kept.run(doc, d.state.document.FIntersections, d.state.settings).size();
    benchmark::DoNotOptimize(warnings);
  }
  bench.counters["warnings"] = double(warnings);
}
BENCHMARK(BM_KeptDrawingLintAfterOneMove)->Unit(benchmark::kMillisecond);

void BM_RegularizeQuietPass(benchmark::State& bench)
{
  Drawing d;
  skivora::RegularizeDrawing(d.ctx); // made regular once; each run below is one pass that finds nothing
  int iterations = 0;
  for (auto _ : bench) iterations = skivora::RegularizeDrawing(d.ctx).iterations;
  bench.counters["passes"] = iterations;
}
BENCHMARK(BM_RegularizeQuietPass)->Unit(benchmark::kMillisecond);

} // namespace
