// Intersections of very long curves: two crossing Béziers 20 m long and an oval 100 m wide with a
// few shapes across it, through the analytic finder (after every edit and on opening) and the
// outline finder (Recalc Intersections). Their flattened outlines hold tens of thousands to a
// million pieces; each measurement must stay under 50 ms in a Release build.
#include "canvas/IntersectionUpkeep.h"
#include "geometry/Intersection.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<TSK_Path> bezier(TPointF p0, TPointF c1, TPointF c2, TPointF p3, int id)
{
  auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
  s->drawBezierPath(p0, c1, c2, p3);
  return s;
}

// Two S-shaped Béziers 20 m long that cross twice.
struct LongBeziers {
  std::unique_ptr<TSK_Path> a = bezier({0, 0}, {7000, 9000}, {13000, -9000}, {20000, 0}, 1);
  std::unique_ptr<TSK_Path> b = bezier({0, 100}, {7000, -9000}, {13000, 9000}, {20000, 100}, 2);
};

LongBeziers& beziers()
{
  static LongBeziers pair;
  return pair;
}

// A document holding the 100 m oval, a line across it, a 20 m Bézier through it and a circle on
// its outline.
struct OvalDrawing {
  TShapeList doc;
  OvalDrawing()
  {
    auto oval = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    oval->drawEllipsePath({0, 0}, 100000, 60000);
    doc.add(std::move(oval), 0);
    auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    line->drawLinePath({-60000, 10}, {60000, 10});
    doc.add(std::move(line), 0);
    doc.add(bezier({-55000, -20000}, {-40000, 0}, {-50000, 20000}, {-35000, 35000}, doc.getNextID()), 0);
    auto circle = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    circle->drawEllipsePath({50000, 0}, 200, 200);
    doc.add(std::move(circle), 0);
    for (TSK_Path* s : doc) s->getBoundary(false); // boxes are cached once, as in the editor
  }
  ~OvalDrawing() { doc.clearAll(); }
};

OvalDrawing& oval()
{
  static OvalDrawing drawing;
  return drawing;
}

// Times one finder on one pair and counts what it finds.
template <class Find> void measure(benchmark::State& state, Find find)
{
  for (auto _ : state) {
    const size_t found = find();
    benchmark::DoNotOptimize(found);
    state.counters["intersections"] = double(found);
  }
}

void BM_AnalyticTwoLongBeziers(benchmark::State& state)
{
  auto& p = beziers();
  measure(state, [&] { return GetPathIntersections(p.a.get(), p.b.get()).size(); });
}
BENCHMARK(BM_AnalyticTwoLongBeziers)->Unit(benchmark::kMillisecond);

// A 20 m Bézier and its copy in place: they run together from end to end.
void BM_AnalyticLongBezierOnItsCopy(benchmark::State& state)
{
  auto& p = beziers();
  auto copy = p.a->createCopy();
  measure(state, [&] { return GetPathIntersections(p.a.get(), copy.get()).size(); });
}
BENCHMARK(BM_AnalyticLongBezierOnItsCopy)->Unit(benchmark::kMillisecond);

void BM_OutlineTwoLongBeziers(benchmark::State& state)
{
  auto& p = beziers();
  measure(state, [&] { return p.a->calcIntersectionsWith(p.b.get(), nullptr, false).size(); });
}
BENCHMARK(BM_OutlineTwoLongBeziers)->Unit(benchmark::kMillisecond);

// Opening the oval's document: each shape against those before it, with the touches.
void BM_OpenLongOval(benchmark::State& state)
{
  auto& d = oval();
  measure(state, [&] {
    TIntersections list;
    skivora::BuildIntersections(d.doc, list, true);
    return size_t(list.Count());
  });
}
BENCHMARK(BM_OpenLongOval)->Unit(benchmark::kMillisecond);

void BM_RecalcLongOval(benchmark::State& state)
{
  auto& d = oval();
  measure(state, [&] {
    TIntersections list;
    skivora::RecalcIntersections(d.doc, list);
    return size_t(list.Count());
  });
}
BENCHMARK(BM_RecalcLongOval)->Unit(benchmark::kMillisecond);

} // namespace
