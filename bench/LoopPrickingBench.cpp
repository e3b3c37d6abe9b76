// Pricking a whole closed outline in one go, as the automation route does: a rounded rectangle of
// the given perimeter (metres) at a 0.5 mm pitch, in a document that already holds a few hundred
// drawn lines and a thousand holes of an earlier row. Mode 0 spaces the holes by corners, mode 2
// walks the route with its pitch search. Every new hole first asks whether one stands there.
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

void BM_PrickLongOutline(benchmark::State& bench)
{
  const int cornerMode = int(bench.range(0));
  const float perimeter = float(bench.range(1)) * 1000;
  for (auto _ : bench) {
    bench.PauseTiming();
    EditorState state;
    state.CreateDocument();
    auto iron = std::make_shared<TPrickingIron>();
    iron->FBladeType = "D";
    state.stitch.FSelectedPrickingIron = iron;
    TShapeList& doc = *state.document.PathList;
    TIntersections intersections;
    LinePalette palette;
    const CanvasQueryContext query = queryContextOf(state, intersections, palette);
    HolePlacementContext ctx{query, state.stitch};

    // The drawing around it: short lines in a band inside the outline, and an earlier row.
    const float r = 20, h = 300, w = (perimeter - 2 * h + 8 * r - 2 * std::numbers::pi_v<float> * r) / 2;
    int id = 100;
    for (int i = 0; i < 400; ++i) {
      const float x = 40 + std::fmod(i * 37.0f, w - 80), y = 40 + std::fmod(i * 13.0f, h - 80);
      AddLine(doc, {x, y}, {x + 15, y + 6}, id++);
    }
    for (int i = 0; i < 1000; ++i) AddStitchHole(ctx, {50 + i * 0.6f, h / 2}, 0);

    std::vector<TSK_Path*> chain{AddLine(doc, {r, 0}, {w - r, 0}, 1), AddQuarterArc(doc, {w - r, r}, r, -90, 2),
                                 AddLine(doc, {w, r}, {w, h - r}, 3), AddQuarterArc(doc, {w - r, h - r}, r, 0, 4),
                                 AddLine(doc, {w - r, h}, {r, h}, 5), AddQuarterArc(doc, {r, h - r}, r, 90, 6),
                                 AddLine(doc, {0, h - r}, {0, r}, 7), AddQuarterArc(doc, {r, r}, r, 180, 8)};
    ChainPrickOptions options;
    options.cornerMode = cornerMode;
    options.pitch = 0.5f;
    bench.ResumeTiming();
    const ChainPrickResult result = AutoPrickChain(ctx, chain, {r, 0}, options);
    benchmark::DoNotOptimize(result);
    bench.PauseTiming();
    bench.counters["holes"] = result.count;
    bench.counters["shapes"] = doc.count();
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_PrickLongOutline)
    ->Args({0, 1})
    ->Args({0, 5})
    ->Args({2, 1})
    ->Args({2, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
