// A 10,000-shape document: writing every shape's JSON object to text, reading the text back
// into fresh shapes, and the deep copy an undo snapshot makes.
#include "BenchDrawing.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kShapes = 10000;

// A mix of the kinds a drawing holds: lines, arcs, Bézier curves, ellipses and dots.
void fillDocument(TShapeList& doc)
{
  for (int i = 0; i < kShapes; ++i) {
    doc.add(skivora::bench::mixedShape(i, i % 40, doc.getNextID()), 0);
  }
}

std::string documentText(const TShapeList& doc)
{
  skivora::JsonValue shapes = skivora::JsonValue::array();
  for (const TSK_Path* s : doc) shapes.push_back(s->toJson());
  return skivora::writeJsonText(shapes);
}

void BM_WriteShapes(benchmark::State& state)
{
  TShapeList doc;
  fillDocument(doc);
  for (auto _ : state) benchmark::DoNotOptimize(documentText(doc));
  state.SetItemsProcessed(state.iterations() * kShapes);
  doc.clearAll();
}
BENCHMARK(BM_WriteShapes)->Unit(benchmark::kMillisecond);

// The shape objects alone, without turning them into text.
void BM_ShapesToJson(benchmark::State& state)
{
  TShapeList doc;
  fillDocument(doc);
  for (auto _ : state) {
    skivora::JsonValue shapes = skivora::JsonValue::array();
    for (const TSK_Path* s : doc) shapes.push_back(s->toJson());
    benchmark::DoNotOptimize(shapes.size());
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
  doc.clearAll();
}
BENCHMARK(BM_ShapesToJson)->Unit(benchmark::kMillisecond);

void BM_ReadShapes(benchmark::State& state)
{
  TShapeList source;
  fillDocument(source);
  const std::string text = documentText(source);
  source.clearAll();
  for (auto _ : state) {
    TShapeList doc;
    for (const auto& jo : skivora::parseJsonText(text)) {
      auto s = std::make_unique<TSK_Path>(-1, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, -1);
      s->loadJson(jo, nullptr);
      const int32_t layer = s->FLayerID;
      doc.add(std::move(s), layer);
    }
    doc.updateLastID();
    doc.restoreLayers();
    benchmark::DoNotOptimize(doc.count());
    doc.clearAll();
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}
BENCHMARK(BM_ReadShapes)->Unit(benchmark::kMillisecond);

void BM_UndoSnapshotCopy(benchmark::State& state)
{
  TShapeList doc;
  fillDocument(doc);
  for (auto _ : state) {
    TShapeList snapshot;
    snapshot.copyLayersFrom(doc);
    for (const TSK_Path* s : doc) snapshot.add(s->createCopy(), s->FLayerID);
    benchmark::DoNotOptimize(snapshot.count());
    snapshot.clearAll();
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
  doc.clearAll();
}
BENCHMARK(BM_UndoSnapshotCopy)->Unit(benchmark::kMillisecond);

} // namespace
