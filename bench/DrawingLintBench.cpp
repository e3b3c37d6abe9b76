// The drawing check runs after every undo snapshot, so over the 10,000-shape grid drawing it is
// measured next to one snapshot, whole and kept from the run before one shape moved; after one
// line is added, at 10,000 and 30,000 shapes, the kept check walking the drawing and the one told
// the undo step's changes; a regularise run on an already regular drawing is one quiet pass (every comparison made,
// nothing moved); a fine drawing of tiny triangles is checked whole at 1,000 to 100,000 shapes;
// short lines beside a pile of copies, whose gaps between copies are left out, whole and kept;
// 1,000 to 100,000 exact copies of one curve, whole and kept; a line drawn far from a pile of split
// copies, one undo step at a time.
#include "BenchDrawing.h"
#include "canvas/IntersectionUpkeep.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/LayerState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/DrawingLint.h"
#include "tools/EditContext.h"
#include "tools/QuietEditorServices.h"
#include "tools/Regularize.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <utility>

namespace {

constexpr int kSide = 100; // 10,000 shapes

struct Drawing {
  skivora::EditorState state;
  skivora::QuietEditorServices services;
  skivora::EditContext ctx{state, services};

  explicit Drawing(int side = kSide)
  {
    state.CreateDocument();
    skivora::bench::GridDrawing grid(side);
    for (int i = 0; i < side * side; ++i) ctx.addToDocument(grid.shape(i, state.document.PathList->getNextID()));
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

// One line added at the end of the drawing after each run, as an automation request adds it; the
// check then walks every shape (`told` false) or is told the undo step's changes.
void keptAfterAddedLine(benchmark::State& bench, bool told)
{
  Drawing d(int(std::lround(std::sqrt(double(bench.range(0))))));
  skivora::KeptDrawingLint kept;
  TShapeList& doc = *d.state.document.PathList;
  const TIntersections& intersections = d.state.document.FIntersections;
  skivora::StepChanges step;
  step.to = 1;
  step.known = true;
  kept.runAtStep(doc, intersections, d.state.settings, step);
  size_t warnings = 0;
  int n = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    // Rows of lines below the drawing, never one over another.
    const float x = 40.0f * float(n / 50);
    const float y = -1.0f - float(n++ % 50);
    auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    line->drawLinePath({x, y}, {x + 30, y + 2});
    TSK_Path* added = d.ctx.addToDocument(std::move(line));
    d.ctx.UpdateIntersectionsOf(added);
    step.from = step.to++;
    step.changed = {added};
    bench.ResumeTiming();
    warnings = (told ? kept.runAtStep(doc, intersections, d.state.settings, step)
                     : kept.run(doc, intersections, d.state.settings))
                   .size();
    benchmark::DoNotOptimize(warnings);
  }
  bench.counters["warnings"] = double(warnings);
}
void BM_KeptDrawingLintWalkAfterAddedLine(benchmark::State& bench)
{
  keptAfterAddedLine(bench, false);
}
void BM_KeptDrawingLintToldAfterAddedLine(benchmark::State& bench)
{
  keptAfterAddedLine(bench, true);
}
// A fixed number of lines, so that every run checks the same drawings.
BENCHMARK(BM_KeptDrawingLintWalkAfterAddedLine)
    ->Arg(10000)
    ->Arg(30000)
    ->ArgName("shapes")
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeptDrawingLintToldAfterAddedLine)
    ->Arg(10000)
    ->Arg(30000)
    ->ArgName("shapes")
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

// A fine drawing checked whole by the kept check, as after an import: tiny triangles at a 0.12 mm
// pitch in blocks of 100 by 100, each end with a few dozen others within reach.
void BM_KeptDrawingLintFineDrawing(benchmark::State& bench)
{
  skivora::EditorState state;
  skivora::QuietEditorServices services;
  skivora::EditContext ctx{state, services};
  state.CreateDocument();
  TShapeList& doc = *state.document.PathList;
  const int triangles = int(bench.range(0) / 3);
  for (int i = 0; i < triangles; ++i) {
    const int block = i / 10000, k = i % 10000;
    const float x = float(block) * 20.0f + float(k % 100) * 0.12f;
    const float y = float(k / 100) * 0.12f;
    const TPointF a{x, y}, b{x + 0.045f, y + 0.075f}, c{x + 0.09f, y};
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
      auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
      line->drawLinePath(from, to);
      ctx.addToDocument(std::move(line));
    }
  }
  skivora::BuildIntersections(doc, state.document.FIntersections, false);
  skivora::KeptDrawingLint kept;
  size_t warnings = 0;
  for (auto _ : bench) {
    kept.forget();
    warnings = kept.run(doc, state.document.FIntersections, state.settings).size();
    benchmark::DoNotOptimize(warnings);
  }
  bench.counters["warnings"] = double(warnings);
  bench.counters["tgap_candidates"] = double(kept.candidatesLooked()) / double(bench.iterations());
}
BENCHMARK(BM_KeptDrawingLintFineDrawing)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("shapes")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_RegularizeQuietPass(benchmark::State& bench)
{
  Drawing d;
  skivora::RegularizeDrawing(d.ctx); // made regular once; each run below is one pass that finds nothing
  int iterations = 0;
  for (auto _ : bench) iterations = skivora::RegularizeDrawing(d.ctx).iterations;
  bench.counters["passes"] = iterations;
}
BENCHMARK(BM_RegularizeQuietPass)->Unit(benchmark::kMillisecond);

// 5,000 short lines in chains with 4,900 gaps, and beside them a pile of 4,000 copies of a curve
// 0.001 mm apart, each end of the pile near some 300 others: checked whole by the whole check
// (kept:0) and by the kept check (kept:1). The gaps between the copies of the pile are left out,
// the lines' gaps listed.
void BM_DrawingLintBesideAPile(benchmark::State& bench)
{
  skivora::EditorState state;
  state.CreateDocument();
  TShapeList& doc = *state.document.PathList;
  const auto add = [&](std::unique_ptr<TSK_Path> shape) {
    shape->updateId(doc.getNextID());
    doc.add(std::move(shape), state.layers.FActiveLayer);
  };
  for (int chain = 0; chain < 100; ++chain)
    for (int k = 0; k < 50; ++k) {
      const float x = float(k) * 1.1f;
      const float y = float(chain) * 5.0f;
      auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
      line->drawLinePath({x, y}, {x + 1.0f, y});
      add(std::move(line));
    }
  for (int i = 0; i < 4000; ++i) {
    const float d = float(i) * 0.001f;
    auto curve = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
    curve->drawBezierPath({100 + d, 0}, {110 + d, 20}, {120 + d, -20}, {130 + d, 0});
    add(std::move(curve));
  }
  const bool keptCheck = bench.range(0) == 1;
  skivora::KeptDrawingLint kept;
  skivora::LintFindings found;
  for (auto _ : bench) {
    if (keptCheck) {
      kept.forget();
      found.warnings = kept.run(doc, state.document.FIntersections, state.settings);
      found.overlaidEnds = kept.overlaidEnds();
    } else {
      found = skivora::CheckDrawing(doc, state.document.FIntersections, state.settings);
    }
    benchmark::DoNotOptimize(found);
  }
  bench.counters["warnings"] = double(found.warnings.size());
  bench.counters["overlaid_ends"] = double(found.overlaidEnds);
}
BENCHMARK(BM_DrawingLintBesideAPile)->Arg(0)->Arg(1)->ArgName("kept")->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Exact copies of one short curve, as a repeated paste leaves them: every end lies on the ends of
// all the other copies, and the gap search looks at that point once. Checked whole (kept:0) and by
// the kept check (kept:1) at 1,000 to 100,000 copies; pair_looks counts the points and ends the gap
// search looked at.
void BM_DrawingLintExactCopies(benchmark::State& bench)
{
  skivora::EditorState state;
  state.CreateDocument();
  TShapeList& doc = *state.document.PathList;
  for (int64_t i = 0; i < bench.range(0); ++i) {
    auto curve = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
    curve->drawBezierPath({0, 0}, {1, 2}, {2, -2}, {3, 0});
    curve->updateId(doc.getNextID());
    doc.add(std::move(curve), state.layers.FActiveLayer);
  }
  const bool keptCheck = bench.range(1) == 1;
  skivora::LintFindings found;
  size_t looks = 0;
  for (auto _ : bench) {
    if (keptCheck) {
      skivora::KeptDrawingLint kept;
      found.warnings = kept.run(doc, state.document.FIntersections, state.settings);
      found.overlaidEnds = kept.overlaidEnds();
      looks = kept.pairLooks();
    } else {
      found = skivora::CheckDrawing(doc, state.document.FIntersections, state.settings);
      looks = found.pairLooks;
    }
    benchmark::DoNotOptimize(found);
  }
  bench.counters["warnings"] = double(found.warnings.size());
  bench.counters["overlaid_ends"] = double(found.overlaidEnds);
  bench.counters["pair_looks"] = double(looks);
}
BENCHMARK(BM_DrawingLintExactCopies)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"copies", "kept"})
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A pile of near copies that do not lie over one another: copies of a 50 mm line, each moved
// 0.001 to 0.1 mm and split in two at a random point, so that the starts, the ends and the split
// points of the pile crowd together with gaps and T-junctions between them. The kept check is
// built over it (first_check_ms tells that run) and then told one undo step at a time of a line
// drawn far from the pile: each row times those runs at 1,000 to 10,000 shapes of the pile.
void addSplitCopyPile(TShapeList& doc, int32_t layer, int shapes)
{
  uint32_t seed = 12345u;
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1u << 24);
  };
  for (int i = 0; i < shapes / 2; ++i) {
    const double angle = next() * 2 * 3.14159265358979;
    const double by = 0.001 + next() * 0.099;
    const TPointF d{float(by * std::cos(angle)), float(by * std::sin(angle))};
    const TPointF a = TPointF{0, 0} + d, b = TPointF{50, 20} + d;
    const float t = float(0.05 + next() * 0.9);
    const TPointF at = a + (b - a) * t;
    for (const auto& [from, to] : {std::pair{a, at}, std::pair{at, b}}) {
      auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
      line->drawLinePath(from, to);
      doc.add(std::move(line), layer);
    }
  }
}

void BM_KeptDrawingLintEditBesideSplitPile(benchmark::State& bench)
{
  skivora::EditorState state;
  skivora::QuietEditorServices services;
  skivora::EditContext ctx{state, services};
  state.CreateDocument();
  TShapeList& doc = *state.document.PathList;
  addSplitCopyPile(doc, state.layers.FActiveLayer, int(bench.range(0)));
  const TIntersections& intersections = state.document.FIntersections;
  skivora::KeptDrawingLint kept;
  skivora::StepChanges step;
  step.to = 1;
  step.known = true;
  // Processor time: the machines that run the benchmarks are often busy.
  const std::clock_t began = std::clock();
  kept.runAtStep(doc, intersections, state.settings, step);
  const double firstMs = double(std::clock() - began) * 1000.0 / CLOCKS_PER_SEC;
  const double firstTouched = double(kept.recordsTouched());
  const double leftOut = double(kept.shapesLeftOut());
  size_t warnings = 0;
  int n = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    const float x = 200.0f + 40.0f * float(n / 50);
    const float y = 200.0f + float(n++ % 50);
    auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    line->drawLinePath({x, y}, {x + 30, y + 2});
    TSK_Path* added = ctx.addToDocument(std::move(line));
    ctx.UpdateIntersectionsOf(added);
    step.from = step.to++;
    step.changed = {added};
    bench.ResumeTiming();
    warnings = kept.runAtStep(doc, intersections, state.settings, step).size();
    benchmark::DoNotOptimize(warnings);
  }
  bench.counters["warnings"] = double(warnings);
  bench.counters["first_check_ms"] = firstMs;
  bench.counters["first_records"] = firstTouched;
  bench.counters["left_out"] = leftOut;
}
BENCHMARK(BM_KeptDrawingLintEditBesideSplitPile)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(10000)
    ->ArgName("shapes")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
