// Intersection upkeep on a 10,000-shape drawing: adding one shape (its update against the whole
// drawing, as after every edit), dropping it again, the full "Recalc Intersections" rebuild, and
// the snap search that runs on every pointer move. Also adding one shape to drawings of 10,000 and
// 30,000 shapes, by a scan of the drawing and through the box grid the editor keeps.
#include "BenchDrawing.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "canvas/Snapping.h"
#include "geometry/Intersection.h"
#include "geometry/KeptShapeBoxes.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

using namespace skivora;

namespace {

// The grid drawing of 10,000 lines, arcs, Béziers and circles as a document, with its
// intersections computed.
struct Drawing {
  TShapeList doc;
  TIntersections isecs;

  explicit Drawing(int n)
  {
    const int side = int(std::ceil(std::sqrt(double(n))));
    skivora::bench::GridDrawing grid(side);
    for (int i = 0; i < n; ++i) {
      auto s = grid.shape(i, doc.getNextID());
      doc.add(std::move(s), 0);
    }
    RecalcIntersections(doc, isecs);
  }
  ~Drawing()
  {
    isecs.Clear();
    doc.clearAll();
  }
};

Drawing& drawing()
{
  static Drawing d(10000);
  return d;
}

// A new line across a few cells in the middle of the drawing, its crossings found (through
// `kept` when given): added, updated, then taken out again so that every iteration starts from
// the same drawing.
void addOneLineEachTime(benchmark::State& state, Drawing& d, KeptShapeBoxes* kept)
{
  const auto before = d.isecs.Count();
  int added = 0;
  for (auto _ : state) {
    auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, d.doc.getNextID());
    line->drawLinePath({495, 480}, {527, 513});
    TSK_Path* raw = line.get();
    d.doc.add(std::move(line), 0);
    UpdateIntersectionsOf(d.doc, d.isecs, raw, {}, kept);
    added = d.isecs.Count() - before;

    state.PauseTiming();
    RemoveIntersectionsOf(d.isecs, raw);
    d.doc.remove(raw); // the document frees it
    state.ResumeTiming();
  }
  state.counters["intersections_added"] = added;
}

// The line added to the 10,000-shape drawing, found by a scan of the drawing.
void BM_AddOneShape(benchmark::State& state)
{
  auto& d = drawing();
  addOneLineEachTime(state, d, nullptr);
}
BENCHMARK(BM_AddOneShape)->Unit(benchmark::kMicrosecond);

// The same line added to a drawing of range(0) shapes, found by a scan of the drawing (kept: 0)
// or through the kept box grid (kept: 1), which follows the shape joining and leaving.
void BM_AddOneShapeAtSize(benchmark::State& state)
{
  Drawing d(int(state.range(0)));
  KeptShapeBoxes boxes;
  boxes.listenTo(d.doc);
  boxes.build(d.doc);
  KeptShapeBoxes* kept = state.range(1) != 0 ? &boxes : nullptr;
  addOneLineEachTime(state, d, kept);
  state.counters["full_builds"] = boxes.fullBuilds();
}
BENCHMARK(BM_AddOneShapeAtSize)
    ->ArgsProduct({{10000, 30000}, {0, 1}})
    ->ArgNames({"shapes", "kept"})
    ->Unit(benchmark::kMicrosecond);

// The other half of an edit: a changed shape drops its records before it is updated again.
void BM_RemoveAndUpdateOneShape(benchmark::State& state)
{
  auto& d = drawing();
  TSK_Path* edited = d.doc[d.doc.count() / 2];
  for (auto _ : state) {
    RemoveIntersectionsOf(d.isecs, edited);
    UpdateIntersectionsOf(d.doc, d.isecs, edited);
  }
  state.counters["intersections"] = d.isecs.Count();
}
BENCHMARK(BM_RemoveAndUpdateOneShape)->Unit(benchmark::kMicrosecond);

// "Recalc Intersections" of the whole drawing.
void BM_RecalcIntersections(benchmark::State& state)
{
  auto& d = drawing();
  TIntersections list;
  for (auto _ : state) {
    RecalcIntersections(d.doc, list);
    benchmark::DoNotOptimize(list.Count());
  }
  state.counters["intersections"] = list.Count();
}
BENCHMARK(BM_RecalcIntersections)->Unit(benchmark::kMillisecond);

// "Recalc Intersections" on a pile of 4,000 copies of one Bézier of 100 mm, each 0.001 mm above
// the last: its bound stops it; left_out counts the copies told.
void BM_RecalcCurvePile(benchmark::State& state)
{
  TShapeList doc;
  for (int i = 0; i < 4000; ++i) {
    const float y = 0.001f * float(i);
    auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    s->drawBezierPath({0, y}, {30, 60 + y}, {70, -60 + y}, {100, y});
    doc.add(std::move(s), 0);
  }
  TIntersections list;
  IntersectionWork work;
  for (auto _ : state) {
    work = IntersectionWork{};
    work.bound = IntersectionBound::recalc();
    RecalcIntersections(doc, list, &work);
  }
  state.counters["intersections"] = list.Count();
  state.counters["left_out"] = double(work.shapesLeftOut);
  list.Clear();
  doc.clearAll();
}
BENCHMARK(BM_RecalcCurvePile)->Unit(benchmark::kMillisecond)->Iterations(1);

// The 5-pixel snap search of a pointer move over the drawing with its intersections.
void BM_SnapPoint(benchmark::State& state)
{
  auto& d = drawing();
  LinePalette palette;
  const CanvasQueryContext ctx{d.doc, d.isecs, palette, ViewTransform{}, 0, {}};
  SnapSettings settings;
  for (auto _ : state) {
    TPointF out;
    benchmark::DoNotOptimize(SnapPoint(ctx, settings, d.doc, false, 5003.0f, 4987.0f, 5.0f, out, false));
  }
}
BENCHMARK(BM_SnapPoint)->Unit(benchmark::kMicrosecond);

} // namespace
