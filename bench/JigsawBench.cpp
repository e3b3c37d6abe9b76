// A 50 × 50 jigsaw puzzle (5,100 edges, 15,100 shapes): every edge built, moved and turned, the
// rows and columns grouped, the intersections of all new shapes found and the undo snapshot taken,
// into an empty document each time. The puzzle must stand within a second.
#include "tools/QuietEditorServices.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/UndoHistory.h"
#include "generators/Jigsaw.h"
#include "geometry/ShapeList.h"
#include "tools/EditContext.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

void BM_Jigsaw50x50(benchmark::State& bench)
{
  for (auto _ : bench) {
    bench.PauseTiming();
    auto state = std::make_unique<skivora::EditorState>();
    skivora::QuietEditorServices services;
    state->CreateDocument();
    const skivora::EditContext ctx{*state, services};
    skivora::TakeUndoSnapshot(ctx);
    bench.ResumeTiming();

    const auto added = skivora::AddJigsawPuzzle(ctx, skivora::JigsawInputs{20.0f, 50, 50, 65535, false, false});
    benchmark::DoNotOptimize(added.data());
    bench.counters["shapes"] = double(added.size());
    bench.counters["crossings"] = double(state->document.FIntersections.Count());

    bench.PauseTiming();
    state.reset();
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_Jigsaw50x50)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
