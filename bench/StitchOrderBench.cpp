// Stitch order on large drawings: the broken-order test that runs before every undo snapshot
// while stitches are shown (10,000 linked holes, which must stay well under 5 ms), and a reorder
// of 2,000 holes pricked on the lines, arcs and Béziers of a 10,000-shape drawing (under 300 ms).
#include "BenchDrawing.h"
#include "document/EditorState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/StitchOrder.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<TSK_Path> hole(TPointF centre, int id, const std::shared_ptr<const TPrickingIron>& iron)
{
  auto s = std::make_unique<TSK_Path>(36, 0xFFFFFFFF, 0.5f, TStrokeDash::Solid, id);
  s->createStichPath(centre, false, iron, 0, 0);
  return s;
}

std::shared_ptr<const TPrickingIron> diamondIron()
{
  auto iron = std::make_shared<TPrickingIron>();
  iron->FBladeType = "D";
  return iron;
}

void BM_IsStitchOrderBroken(benchmark::State& bench)
{
  constexpr int kHoles = 10000;
  TShapeList doc;
  const auto iron = diamondIron();
  // Rows of 100 holes 4 mm apart, each row one linked thread.
  for (int i = 0; i < kHoles; ++i) {
    auto s = hole({float(i % 100) * 4.0f, float(i / 100) * 10.0f}, i + 1, iron);
    if (i % 100 > 0) s->FPrevStitchID = i;
    if (i % 100 < 99) s->FNextStitchID = i + 2;
    doc.add(std::move(s), 0);
  }
  bool broken = true;
  for (auto _ : bench) {
    broken = skivora::IsStitchOrderBroken(doc);
    benchmark::DoNotOptimize(broken);
  }
  if (broken) bench.SkipWithError("a well-linked document was called broken");
}
BENCHMARK(BM_IsStitchOrderBroken)->Unit(benchmark::kMillisecond);

void BM_ReorderStitchesAlongShapes(benchmark::State& bench)
{
  constexpr int kShapes = 10000;
  constexpr int kHoles = 2000;
  constexpr int kHolesPerShape = 4;
  TShapeList doc;
  skivora::bench::GridDrawing grid(100);
  std::vector<TSK_Path*> hosts;
  for (int i = 0; i < kShapes; ++i) {
    auto s = grid.shape(i, i + 1);
    if (i % 4 != 3 && int(hosts.size()) * kHolesPerShape < kHoles) hosts.push_back(s.get());
    doc.add(std::move(s), 0);
  }
  // Holes on points of each host's outline, placed from the host's end backwards.
  const auto iron = diamondIron();
  std::vector<TSK_Path*> holes;
  int id = kShapes + 1;
  for (TSK_Path* host : hosts) {
    const auto& pts = host->Data().points();
    for (int k = kHolesPerShape; k >= 1; --k) {
      const TPointF p = pts[(pts.size() - 1) * size_t(k) / (kHolesPerShape + 1)].Point;
      auto h = hole(p, id++, iron);
      holes.push_back(h.get());
      doc.add(std::move(h), 0);
    }
  }
  int placed = 0;
  for (auto _ : bench) {
    placed = skivora::reorderStitchesAlongShapes(doc, holes);
    benchmark::DoNotOptimize(placed);
  }
  if (placed != kHoles) bench.SkipWithError("not every hole was placed");
  bench.counters["holes"] = double(placed);
}
BENCHMARK(BM_ReorderStitchesAlongShapes)->Unit(benchmark::kMillisecond);

} // namespace
