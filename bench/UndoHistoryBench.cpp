// Undo over a 10,000-shape (and a 30,000-shape) drawing with its intersections: recording the
// first step (rounding every LINE, copying every shape and intersection), recording the step of
// one changed shape (only that shape is copied), recording the step of one line added by a
// command that says its every change was heard (only the new line is looked at), undoing such a
// step and redoing it, and joining a chain of lines into one path text.
#include "canvas/IntersectionUpkeep.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/EditContext.h"
#include "tools/PathConversion.h"
#include "tools/QuietEditorServices.h"

#include <benchmark/benchmark.h>
#include <optional>
#include <vector>

namespace {

struct Drawing {
  skivora::EditorState state;
  skivora::QuietEditorServices services;
  skivora::EditContext ctx{state, services};

  explicit Drawing(int shapes)
  {
    state.CreateDocument();
    // A grid of lines and arcs that cross their neighbours.
    for (int i = 0; i < shapes; ++i) {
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
  Drawing d(int(bench.range(0)));
  for (auto _ : bench) {
    skivora::TakeUndoSnapshot(d.ctx);
    bench.PauseTiming();
    skivora::ClearUndoHistory(d.state.undo);
    bench.ResumeTiming();
  }
  bench.counters["intersections"] = double(d.state.document.FIntersections.Count());
}
BENCHMARK(BM_TakeUndoSnapshot)->Arg(10000)->Arg(30000)->ArgName("shapes")->Unit(benchmark::kMillisecond);

// A line in the middle of the drawing moves, as one drag does, and the step is recorded.
void moveMiddleLine(Drawing& d, float by)
{
  TShapeList& doc = *d.state.document.PathList;
  TSK_Path* line = doc.at(doc.count() / 2 + 1);
  d.ctx.RemoveIntersectionsOf(line);
  line->drawLinePath(line->FStartPt + TPointF(by, by), line->FEndPt + TPointF(by, by));
  d.ctx.UpdateIntersectionsOf(line);
}

// The step of each move, recorded as `writes` says.
void snapshotsOfMoves(benchmark::State& bench, skivora::StepWrites writes)
{
  Drawing d(int(bench.range(0)));
  skivora::TakeUndoSnapshot(d.ctx);
  int n = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    moveMiddleLine(d, (n++ % 2 == 0) ? 0.5f : -0.5f);
    bench.ResumeTiming();
    skivora::TakeUndoSnapshot(d.ctx, writes);
  }
}

void BM_TakeUndoSnapshotOfOneMove(benchmark::State& bench)
{
  snapshotsOfMoves(bench, skivora::StepWrites::Any);
}
BENCHMARK(BM_TakeUndoSnapshotOfOneMove)->Arg(10000)->Arg(30000)->ArgName("shapes")->Unit(benchmark::kMillisecond);

// The same move as the release of a drag records it: in a step that says the document heard every
// change, so the snapshot stores what the move changed and shares the rest with the step before.
void BM_TakeUndoSnapshotOfOneHeardMove(benchmark::State& bench)
{
  snapshotsOfMoves(bench, skivora::StepWrites::HeardOnly);
}
BENCHMARK(BM_TakeUndoSnapshotOfOneHeardMove)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("shapes")
    ->Unit(benchmark::kMicrosecond);

// A line joins the drawing in a step that says every change was heard, as the automation's add
// does; the step's snapshot is timed. Every 64 steps the added lines go and the history starts
// again, so that neither grows without end.
void BM_TakeUndoSnapshotOfOneAddedLine(benchmark::State& bench)
{
  Drawing d(int(bench.range(0)));
  skivora::TakeUndoSnapshot(d.ctx);
  std::vector<TSK_Path*> added;
  for (auto _ : bench) {
    bench.PauseTiming();
    if (added.size() == 64) {
      d.ctx.RemoveIntersectionsOf(added);
      d.state.document.PathList->removeShapes(added);
      added.clear();
      skivora::ClearUndoHistory(d.state.undo);
      skivora::TakeUndoSnapshot(d.ctx);
    }
    auto step = std::make_optional<skivora::UndoStep>(d.ctx, skivora::StepWrites::HeardOnly);
    auto line = d.ctx.newShape();
    // Apart from each other, each crossing a few shapes of the drawing's first rows.
    const float x = 1.0f + 4.5f * float(added.size());
    line->drawLinePath({x, -1.0f}, {x + 0.5f, 4.0f});
    added.push_back(d.ctx.addToDocument(std::move(line)));
    d.ctx.UpdateIntersectionsOf(added.back());
    skivora::TakeUndoSnapshot(d.ctx);
    bench.ResumeTiming();
    step.reset();
  }
}
BENCHMARK(BM_TakeUndoSnapshotOfOneAddedLine)->Arg(10000)->Arg(30000)->ArgName("shapes")->Unit(benchmark::kMicrosecond);

void BM_UndoAndRedo(benchmark::State& bench)
{
  Drawing d(int(bench.range(0)));
  skivora::TakeUndoSnapshot(d.ctx);
  moveMiddleLine(d, 0.5f);
  skivora::TakeUndoSnapshot(d.ctx);
  for (auto _ : bench) {
    skivora::UndoLastChange(d.ctx);
    skivora::RedoLastChange(d.ctx);
  }
}
BENCHMARK(BM_UndoAndRedo)->Arg(10000)->Arg(30000)->ArgName("shapes")->Unit(benchmark::kMillisecond);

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
