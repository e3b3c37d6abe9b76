// The STL preview's rasteriser: 100,000 triangles drawn into an 800 × 600 view must take well
// under 50 ms (Release build), so that dragging the model round follows the mouse. The model is
// a 100 × 60 mm sheet of 250 × 200 cells, gently waved so that faces shade differently, framed
// as the dialog frames it; a second run turns it to an oblique view with a clear material.
#include "io/StlPreviewCamera.h"
#include "io/StlPreviewMesh.h"
#include "io/StlRasterizer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

using namespace skivora;

TTriangleList wavedSheet()
{
  constexpr int nx = 250, ny = 200;
  auto z = [](double x, double y) { return 1.5 * std::sin(x * 0.2) * std::cos(y * 0.15); };
  TTriangleList t;
  t.reserve(size_t(nx) * ny * 2);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double x0 = 100.0 * i / nx, x1 = 100.0 * (i + 1) / nx, y0 = 60.0 * j / ny, y1 = 60.0 * (j + 1) / ny;
      const TVec3 a{x0, y0, z(x0, y0)}, b{x1, y0, z(x1, y0)}, c{x1, y1, z(x1, y1)}, d{x0, y1, z(x0, y1)};
      t.push_back({a, b, c});
      t.push_back({a, c, d});
    }
  return t;
}

void render(benchmark::State& state, bool oblique)
{
  const TTriangleList triangles = wavedSheet();
  TPreviewMesh mesh;
  TPreviewBBox box;
  StlPreviewCamera camera;
  BuildPreviewMesh(&triangles, mesh, box, 0.0f);
  camera.frame(box);
  BuildPreviewMesh(&triangles, mesh, box, camera.SceneScale);
  if (oblique) {
    camera.Yaw = 150.0f;
    camera.Pitch = -50.0f;
  }
  std::vector<uint32_t> pixels(800 * 600);
  const TRasterTarget target{pixels.data(), 800, 600, 800};
  const TRasterMesh body{&mesh, MaterialOf(0xFFCD853F, oblique ? 3 : 0), true};
  const std::vector<TRasterLight> lights = PreviewLights();
  StlRasterizer rasterizer;
  for (auto _ : state) {
    rasterizer.render(target, camera, std::span(&body, 1), lights);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["triangles"] = double(triangles.size());
}

void BM_Raster100kFramed(benchmark::State& state)
{
  render(state, false);
}
void BM_Raster100kObliqueClear(benchmark::State& state)
{
  render(state, true);
}

BENCHMARK(BM_Raster100kFramed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster100kObliqueClear)->Unit(benchmark::kMillisecond);

} // namespace
