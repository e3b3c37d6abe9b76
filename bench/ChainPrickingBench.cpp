// One automatic-pitch click on a 200 × 100 mm rectangle with 10 mm corner arcs at pitch 4, in
// each corner mode (0 smart corners, 1 all junctions, 2 uniform: the route walk with its pitch
// search of 99 dry walks). Each must stay under 0.5 s in a Release build.
#include "canvas/EditorCanvasQueries.h"
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/StitchState.h"
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "stitching/PrickingIron.h"
#include "tools/ChainPricking.h"
#include "tools/StitchPlacement.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

namespace {

using namespace skivora;

TSK_Path* AddLine(TShapeList& doc, TPointF a, TPointF b, int id)
{
  auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
  s->drawLinePath(a, b);
  TSK_Path* p = s.get();
  doc.add(std::move(s), 0);
  return p;
}

TSK_Path* AddQuarterArc(TShapeList& doc, TPointF centre, float radius, float startDeg, int id)
{
  auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
  const float a0 = startDeg * std::numbers::pi_v<float> / 180;
  const float a1 = (startDeg + 90) * std::numbers::pi_v<float> / 180;
  s->drawArcPath(centre, {radius, radius}, {centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)},
                 {centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)}, 90);
  TSK_Path* p = s.get();
  doc.add(std::move(s), 0);
  return p;
}

void BM_AutoPrickRoundedRectangle(benchmark::State& bench)
{
  const int cornerMode = int(bench.range(0));
  for (auto _ : bench) {
    bench.PauseTiming();
    EditorState state;
    state.CreateDocument();
    auto iron = std::make_shared<TPrickingIron>();
    iron->FBladeType = "D";
    state.stitch.FSelectedPrickingIron = iron;
    TShapeList& doc = *state.document.PathList;
    const float r = 10;
    std::vector<TSK_Path*> chain{
        AddLine(doc, {r, 0}, {200 - r, 0}, 1),     AddQuarterArc(doc, {200 - r, r}, r, -90, 2),
        AddLine(doc, {200, r}, {200, 100 - r}, 3), AddQuarterArc(doc, {200 - r, 100 - r}, r, 0, 4),
        AddLine(doc, {200 - r, 100}, {r, 100}, 5), AddQuarterArc(doc, {r, 100 - r}, r, 90, 6),
        AddLine(doc, {0, 100 - r}, {0, r}, 7),     AddQuarterArc(doc, {r, r}, r, 180, 8)};
    TIntersections intersections;
    LinePalette palette;
    const CanvasQueryContext query = queryContextOf(state, intersections, palette);
    HolePlacementContext ctx{query, state.stitch};
    ChainPrickOptions options;
    options.cornerMode = cornerMode;
    bench.ResumeTiming();
    const ChainPrickResult result = AutoPrickChain(ctx, chain, {r, 0}, options);
    benchmark::DoNotOptimize(result);
    bench.PauseTiming();
    bench.counters["holes"] = result.count;
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_AutoPrickRoundedRectangle)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
