// One preview rebuild and save of the STL export for the stitched pattern piece of
// StlExtrudeBench with a ten-letter text engraved 0.5 mm deep into its top face and a 6-step
// fillet on that edge: glyph outlines from the font engine, the piece and its text flattened
// and sorted into regions, the engraved solid and the separate text bodies built, welded and
// written.
#include "BenchApplication.h"
#include "StlBenchPlate.h"
#include "geometry/SKPath.h"
#include "geometry/TextPath.h"
#include "io/StlFile.h"
#include "io/TextEngraving.h"
#include "platform/ui/QtTextOutlineProvider.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

using namespace skivora;

namespace {

using bench::application;

TPathData textOutline(const std::string& text)
{
  application();
  const QtTextOutlineProvider fonts;
  TSK_Path shape(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  drawTextPath(shape, fonts, text, {25.0f, 50.0f}, 16.0f, 0.0f, "DejaVu Sans", 0.0f, 1.0f);
  return shape.Data();
}

void engraveAndWrite(benchmark::State& state, bool withBodies)
{
  const TPathData outline = bench::plateOutline(false);
  const TPathData text = textOutline("Saddlebags");
  const TExtrudeSettings settings = bench::pieceSettings(1.0);
  const auto file = std::filesystem::temp_directory_path() / "skivora-stl-engrave-bench.stl";
  size_t triangles = 0;
  for (auto _ : state) {
    OpenShapeWarning warning;
    TTriangleList t;
    const std::vector<TPolyRegion> texts = bench::regionsOf(text);
    for (const TPolyRegion& region : bench::regionsOf(outline)) {
      AddEngravedExtrude(region, texts, false, t, settings, 0.5, warning);
      if (withBodies) AddTextBodies(region, texts, false, t, settings, 0.5, warning);
    }
    WriteBinarySTL(file, t);
    triangles = t.size();
  }
  std::filesystem::remove(file);
  state.counters["triangles"] = double(triangles);
}

void engravedFilleted(benchmark::State& state)
{
  engraveAndWrite(state, false);
}
BENCHMARK(engravedFilleted)->Unit(benchmark::kMillisecond)->Apply(bench::withMinimum);

void engravedFilletedWithTextBodies(benchmark::State& state)
{
  engraveAndWrite(state, true);
}
BENCHMARK(engravedFilletedWithTextBodies)->Unit(benchmark::kMillisecond)->Apply(bench::withMinimum);

} // namespace
