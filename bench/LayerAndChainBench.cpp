// Two lookups that must stay near linear in the drawing's size: reading a file whose shapes name
// layers its layer list lacks (each such layer is restored once) or lists (each added once), and finding the closed outline a
// shape belongs to through the kept boxes (each joint asks only the shapes near it). Both at
// 1,000, 10,000 and 100,000 shapes: the outline as the whole drawing, and a 64-sided outline amid
// the benchmark grid.
#include "BenchDrawing.h"
#include "document/DocumentFile.h"
#include "document/PrickingIronLookup.h"
#include "geometry/KeptShapeBoxes.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/ChainPricking.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

using namespace skivora;

namespace {

std::unique_ptr<TSK_Path> line(TPointF a, TPointF b, int id)
{
  auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
  s->drawLinePath(a, b);
  return s;
}

// n lines on a grid, shape i naming layer i / 10, and only layer 0 in the file's layer list
// (or, with listed, every layer in it).
std::string fileWithLayers(int n, bool listed)
{
  TShapeList doc;
  for (int32_t layer = 1; listed && layer <= (n - 1) / 10; ++layer) doc.addLayer(layer, "Part", true);
  for (int i = 0; i < n; ++i) {
    const float x = float(i % 300) * 3.0f;
    const float y = float(i / 300) * 3.0f;
    auto s = line({x, y}, {x + 2.0f, y + 1.0f}, doc.getNextID());
    TSK_Path* added = s.get();
    doc.add(std::move(s), 0);
    added->FLayerID = i / 10;
  }
  std::string bytes = documentFileBytes(doc, {});
  doc.clearAll();
  return bytes;
}

void readLayers(benchmark::State& state, bool listed)
{
  const int n = int(state.range(0));
  const std::string bytes = fileWithLayers(n, listed);
  PrickingIronGroupList groups;
  UnknownPrickingIrons unknown;
  size_t layers = 0;
  for (auto _ : state) {
    TShapeList doc;
    DocumentReadContext context;
    context.prickingIronGroups = &groups;
    context.unknownIrons = &unknown;
    const auto parsed = parseProgramDocument(bytes);
    readDocumentJson(parsed->root(), doc, context);
    doc.restoreLayers(); // as the Open command does once the file is read
    layers = doc.Layers().size();
    state.PauseTiming();
    doc.clearAll();
    state.ResumeTiming();
  }
  state.counters["layers"] = double(layers);
}

void BM_ReadUnlistedLayers(benchmark::State& state)
{
  readLayers(state, false);
}
BENCHMARK(BM_ReadUnlistedLayers)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("shapes")->Unit(benchmark::kMillisecond);

// The same drawing with every layer in the file's list, each added as it is read.
void BM_ReadListedLayers(benchmark::State& state)
{
  readLayers(state, true);
}
BENCHMARK(BM_ReadListedLayers)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("shapes")->Unit(benchmark::kMillisecond);

// Adds a closed polygon of `sides` sides round the centre; gives the place of its first side.
int addPolygon(TShapeList& doc, int sides, TPointF centre, double radius)
{
  const auto corner = [&](int i) {
    const double a = 2.0 * std::numbers::pi * double(i % sides) / double(sides);
    return TPointF{float(centre.x + radius * std::cos(a)), float(centre.y + radius * std::sin(a))};
  };
  const int first = doc.count();
  for (int i = 0; i < sides; ++i) doc.add(line(corner(i), corner(i + 1), doc.getNextID()), 0);
  return first;
}

// The outline through the first side, asked of the kept boxes as a right click asks it.
void timeChainLookup(benchmark::State& state, TShapeList& doc, KeptShapeBoxes& boxes, int first)
{
  boxes.build(doc);
  size_t found = 0;
  for (auto _ : state) {
    const std::vector<TSK_Path*> chain = GetConnectedChain(doc, boxes, *doc[first]);
    found = chain.size();
    benchmark::DoNotOptimize(chain.data());
  }
  state.counters["chain"] = double(found);
}

// A closed polygon of n sides is the whole drawing.
void BM_ConnectedChainThroughKeptBoxes(benchmark::State& state)
{
  const int n = int(state.range(0));
  TShapeList doc;
  KeptShapeBoxes boxes;
  boxes.listenTo(doc);
  const int first = addPolygon(doc, n, {0, 0}, double(n) * 0.5);
  timeChainLookup(state, doc, boxes, first);
}
BENCHMARK(BM_ConnectedChainThroughKeptBoxes)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("shapes")
    ->Unit(benchmark::kMillisecond);

// A 64-sided outline beside the benchmark grid of n shapes.
void BM_ConnectedChainAmidTheDrawing(benchmark::State& state)
{
  const int n = int(state.range(0));
  TShapeList doc;
  KeptShapeBoxes boxes;
  boxes.listenTo(doc);
  bench::GridDrawing grid(int(std::sqrt(double(n))));
  for (int i = 0; i < n; ++i) doc.add(grid.shape(i, doc.getNextID()), 0);
  const int first = addPolygon(doc, 64, {-100, -100}, 40.0);
  timeChainLookup(state, doc, boxes, first);
}
BENCHMARK(BM_ConnectedChainAmidTheDrawing)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("shapes")
    ->Unit(benchmark::kMillisecond);

} // namespace
