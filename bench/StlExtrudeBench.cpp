// One preview rebuild and save of the STL export for a stitched pattern piece (a 200 × 100 mm
// rounded rectangle with 200 round holes): the outline flattened and sorted into regions,
// extruded, welded and written as binary STL. Straight, and with a 6-step fillet on the top
// edge; the holes in rows along the edges (as stitched) or in a grid over the piece.
#include "StlBenchPlate.h"
#include "io/SolidExtrusion.h"
#include "io/StlFile.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

using namespace skivora;

void extrudeAndWrite(benchmark::State& state, bool holesInGrid, double fillet)
{
  const TPathData outline = bench::plateOutline(holesInGrid);
  const TExtrudeSettings settings = bench::pieceSettings(fillet);
  const auto file = std::filesystem::temp_directory_path() / "skivora-stl-bench.stl";
  size_t triangles = 0;
  for (auto _ : state) {
    OpenShapeWarning warning;
    TTriangleList t;
    for (const TPolyRegion& region : bench::regionsOf(outline)) AddRegionExtrude(region, settings, t, warning);
    WriteBinarySTL(file, t);
    triangles = t.size();
  }
  std::filesystem::remove(file);
  state.counters["triangles"] = double(triangles);
}

void straightHolesInRows(benchmark::State& state)
{
  extrudeAndWrite(state, false, 0.0);
}
BENCHMARK(straightHolesInRows)->Unit(benchmark::kMillisecond)->Apply(bench::withMinimum);

void straightHolesInGrid(benchmark::State& state)
{
  extrudeAndWrite(state, true, 0.0);
}
BENCHMARK(straightHolesInGrid)->Unit(benchmark::kMillisecond)->Apply(bench::withMinimum);

void filletedHolesInRows(benchmark::State& state)
{
  extrudeAndWrite(state, false, 1.0);
}
BENCHMARK(filletedHolesInRows)->Unit(benchmark::kMillisecond)->Apply(bench::withMinimum);

} // namespace
