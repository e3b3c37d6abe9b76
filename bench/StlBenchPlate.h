#pragma once
// The STL benchmarks' pattern piece: a 200 × 100 mm rectangle with 5 mm rounded corners and 200
// round stitching holes of radius 0.4 mm (four cubic quarters, 128 points each once flattened),
// either in rows 4 mm inside the edges, as a piece is stitched, or spread over it in a grid.
#include "io/PlanarRegions.h"
#include "io/SolidExtrusion.h"
#include "platform/PathData.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace skivora::bench {

// The machine running the benchmarks is often shared: with --benchmark_repetitions the fastest
// run, the one least disturbed, is reported beside the mean and median.
inline void withMinimum(benchmark::internal::Benchmark* b)
{
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

inline void addCircle(TPathData& p, float cx, float cy, float r)
{
  p.AddEllipse({cx - r, cy - r, cx + r, cy + r});
  p.ClosePath();
}

inline TPathData plateOutline(bool holesInGrid)
{
  TPathData p;
  const float w = 200.0f, h = 100.0f, r = 5.0f, k = 0.5522847498f * r;
  p.MoveTo({r, 0});
  p.LineTo({w - r, 0});
  p.CurveTo({w - r + k, 0}, {w, r - k}, {w, r});
  p.LineTo({w, h - r});
  p.CurveTo({w, h - r + k}, {w - r + k, h}, {w - r, h});
  p.LineTo({r, h});
  p.CurveTo({r - k, h}, {0, h - r + k}, {0, h - r});
  p.LineTo({0, r});
  p.CurveTo({0, r - k}, {r - k, 0}, {r, 0});
  p.ClosePath();
  if (holesInGrid) {
    for (int i = 0; i < 200; ++i) addCircle(p, 7.5f + float(i % 20) * 9.5f, 7.5f + float(i / 20) * 9.5f, 0.4f);
  } else {
    for (int i = 0; i < 70; ++i) { // rows along the long edges, 2.7 mm apart
      addCircle(p, 6.85f + float(i) * 2.7f, 4.0f, 0.4f);
      addCircle(p, 6.85f + float(i) * 2.7f, h - 4.0f, 0.4f);
    }
    for (int i = 0; i < 30; ++i) { // and along the short ones
      addCircle(p, 4.0f, 10.9f + float(i) * 2.7f, 0.4f);
      addCircle(p, w - 4.0f, 10.9f + float(i) * 2.7f, 0.4f);
    }
  }
  return p;
}

// The export dialog's settings for a 2.5 mm piece, its top edge rounded by the radius (0: none)
// in six steps.
inline TExtrudeSettings pieceSettings(double topFillet)
{
  TExtrudeSettings settings = TExtrudeSettings::Init();
  settings.Height = 2.5;
  settings.TopFillet = topFillet;
  settings.FilletSteps = 6;
  settings.SkipDegenerate = false;
  return settings;
}

// As the export dialog gets its regions: flattened at 32 steps per curve and sorted.
inline std::vector<TPolyRegion> regionsOf(const TPathData& outline)
{
  return BuildPolyRegions(PathDataToPolygons(outline, 32, 0.00001f));
}

} // namespace skivora::bench
