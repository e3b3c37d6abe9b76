// Undo over a 10,000-shape drawing with its intersections: recording one step (rounding every
// LINE, copying every shape and intersection), undoing it and redoing it, and joining a chain of
// lines into one path text.
#include "tools/QuietEditorServices.h"
#include "canvas/IntersectionUpkeep.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/EditContext.h"
#include "tools/PathConversion.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kShapes = 10000;

struct Drawing {
  skivora::EditorState state;
  skivora::QuietEditorServices services;
  skivora::EditContext ctx{state, services};

  Drawing()
  {
    state.CreateDocument();
    // A grid of lines and arcs that cross their neighbours.
    for (int i = 0; i < kShapes; ++i) {
      auto s = ctx.newShape();
      const float x = float(i % 100) * 3.0f;
      const float y = float(i / 100) * 3.0f;
      if (i % 4 == 3)
        s->drawArcPath({x, y}, {2.0f, 2.0f}, {x + 2.0f, y}, {x, y + 2.0f}, 90);
      else
        s->drawLinePath({x - 1.0f, y + 0.123456f}, {x + 3.5f, y + 1.5f});
      ctx.addToDocument(std::move(s));
    }
    skivora::BuildIntersections(*state.document.PathList, state.document.FIntersections, false);
  }
};

void BM_TakeUndoSnapshot(benchmark::State& bench)
{
  Drawing d;
  for (auto _ : bench) {
    skivora::TakeUndoSnapshot(d.ctx);
    bench.PauseTiming();
    skivora::ClearUndoHistory(d.state.undo);
    bench.ResumeTiming();
  }
  bench.counters["intersections"] = double(d.state.document.FIntersections.Count());
}
BENCHMARK(BM_TakeUndoSnapshot)->Unit(benchmark::kMillisecond);

void BM_UndoAndRedo(benchmark::State& bench)
{
  Drawing d;
  skivora::TakeUndoSnapshot(d.ctx);
  d.state.document.PathList->at(0)->drawLinePath({0, 0}, {1, 1});
  skivora::TakeUndoSnapshot(d.ctx);
  for (auto _ : bench) {
    skivora::UndoLastChange(d.ctx);
    skivora::RedoLastChange(d.ctx);
  }
}
BENCHMARK(BM_UndoAndRedo)->Unit(benchmark::kMillisecond);

void BM_JoinChain(benchmark::State& bench)
{
  skivora::EditorState state;
  skivora::QuietEditorServices services;
  skivora::EditContext ctx{state, services};
  state.CreateDocument();
  std::vector<TSK_Path*> pieces;
  for (int i = 0; i < 2000; ++i) {
    auto s = ctx.newShape();
    s->drawLinePath({float(i), float(i % 2)}, {float(i + 1), float((i + 1) % 2)});
    pieces.push_back(ctx.addToDocument(std::move(s)));
  }
  for (auto _ : bench) {
    std::vector<TSK_Path*> list = pieces;
    benchmark::DoNotOptimize(skivora::JoinShapesToPathText(*state.document.PathList, list, true));
  }
}
BENCHMARK(BM_JoinChain)->Unit(benchmark::kMillisecond);

} // namespace
