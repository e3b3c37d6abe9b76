// Editing commands over a 10,000-shape drawing with half of it selected: sending the selection to
// the back, deleting it (with the repair of hole links), inserting 5,000 copies and turning the
// selection. Each is one pass or one sort over the document, plus the undo snapshot it records.
#include "BenchDrawing.h"
#include "tools/QuietEditorServices.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/UndoHistory.h"
#include "tools/ClipboardCommands.h"
#include "tools/EditContext.h"
#include "tools/SelectionCommands.h"
#include "tools/TransformCommands.h"

#include <benchmark/benchmark.h>
#include <memory>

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
    TShapeList& doc = *state.document.PathList;
    for (int i = 0; i < kSide * kSide; ++i) {
      auto s = grid.shape(i, doc.getNextID());
      s->SetSelected(i % 2 == 0);
      doc.add(std::move(s), 0);
    }
  }
  void selectHalf() const
  {
    int i = 0;
    for (TSK_Path* s : *state.document.PathList) s->SetSelected(i++ % 2 == 0);
  }
};

void BM_SendToBack(benchmark::State& bench)
{
  Drawing d;
  for (auto _ : bench) skivora::SendToBack(d.ctx);
}
BENCHMARK(BM_SendToBack)->Unit(benchmark::kMillisecond);

void BM_DeleteSelectedShapes(benchmark::State& bench)
{
  for (auto _ : bench) {
    bench.PauseTiming();
    auto d = std::make_unique<Drawing>();
    bench.ResumeTiming();
    skivora::DeleteSelectedShapes(d->ctx);
    bench.PauseTiming();
    d.reset();
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteSelectedShapes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InsertCopiedShapes(benchmark::State& bench)
{
  Drawing d;
  for (TSK_Path* s : *d.state.document.PathList)
    if (s->FSelected) d.state.editing.FCopyBuffer.push_back(s->createCopy());
  d.state.editing.FUseMousePasteMode = false;
  for (auto _ : bench) {
    skivora::InsertCopiedShapes(d.ctx, {1, 0}, false);
    bench.PauseTiming();
    d.selectHalf();
    skivora::DeleteSelectedShapes(d.ctx); // keeps the drawing at its size
    d.selectHalf();
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_InsertCopiedShapes)->Unit(benchmark::kMillisecond)->Iterations(5);

// The shapes stay among the same neighbours (aligning half the drawing on one edge would pile it
// up and time the crossings of the pile instead).
void BM_RotateSelection(benchmark::State& bench)
{
  Drawing d;
  for (auto _ : bench) skivora::RotateSelectedShapes(d.ctx, true, 0.5f);
}
BENCHMARK(BM_RotateSelection)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
