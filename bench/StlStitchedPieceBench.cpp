// One preview rebuild of the STL export (what the dialog runs after each option change) for a
// long pattern piece pricked all round: a 100 mm wide strip with 5 mm rounded corners, its
// length chosen so that holes 4 mm apart give the count asked for, the holes either on a
// stitch line 3 mm inside the edge or centred on the cut line (notches). A rebuild's time must
// grow in step with the number of holes: 4,000 holes take about twice as long as 2,000 (at
// most 2.2 times), and 2,000 holes less than a second; 8,000 holes show where the growth goes.
#include "StlBenchPlate.h"
#include "geometry/SKPath.h"
#include "io/StlExportSession.h"
#include "stitching/PrickingIron.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace skivora;

constexpr float kWidth = 100.0f, kCorner = 5.0f, kPitch = 4.0f;

struct StitchedStrip {
  std::vector<std::unique_ptr<TSK_Path>> shapes;

  StitchedStrip(int holes, float inset)
  {
    // The length that gives the holes' line a perimeter of holes × pitch.
    const float r = std::max(kCorner - inset, 0.0f);
    const float perimeter = float(holes) * kPitch;
    const float straight = (perimeter - 2.0f * std::numbers::pi_v<float> * r) / 2.0f - (kWidth - 2.0f * kCorner);
    const float length = straight + 2.0f * kCorner;
    int id = 1;
    auto line = [&](TPointF a, TPointF b) {
      auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id++);
      s->drawLinePath(a, b);
      shapes.push_back(std::move(s));
    };
    auto arc = [&](TPointF c, float startDeg) {
      auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id++);
      const float a0 = startDeg * std::numbers::pi_v<float> / 180,
                  a1 = (startDeg + 90) * std::numbers::pi_v<float> / 180;
      s->drawArcPath(c, {kCorner, kCorner}, {c.x + kCorner * std::cos(a0), c.y + kCorner * std::sin(a0)},
                     {c.x + kCorner * std::cos(a1), c.y + kCorner * std::sin(a1)}, 90);
      shapes.push_back(std::move(s));
    };
    const float L = length, W = kWidth, k = kCorner;
    line({k, 0}, {L - k, 0});
    arc({L - k, k}, 270);
    line({L, k}, {L, W - k});
    arc({L - k, W - k}, 0);
    line({L - k, W}, {k, W});
    arc({k, W - k}, 90);
    line({0, W - k}, {0, k});
    arc({k, k}, 180);

    // The holes walk the line `inset` inside the edge at the pitch.
    auto iron = std::make_shared<TPrickingIron>();
    iron->FBladeType = "D";
    const float side = L - 2.0f * k, end = W - 2.0f * k, quarter = std::numbers::pi_v<float> / 2.0f * r;
    auto at = [&](float s) -> TPointF {
      const float legs[8] = {side, quarter, end, quarter, side, quarter, end, quarter};
      const TPointF corners[4] = {{L - k, k}, {L - k, W - k}, {k, W - k}, {k, k}};
      for (int i = 0; i < 8; ++i) {
        if (s > legs[i] && i < 7) {
          s -= legs[i];
          continue;
        }
        switch (i) {
        case 0:
          return {k + s, inset};
        case 2:
          return {L - inset, k + s};
        case 4:
          return {L - k - s, W - inset};
        case 6:
          return {inset, W - k - s};
        default: {
          const TPointF c = corners[i / 2];
          const float a = (270.0f + 90.0f * float(i / 2)) * std::numbers::pi_v<float> / 180 + (r > 0 ? s / r : 0);
          return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
        }
        }
      }
      return {k, inset};
    };
    for (int i = 0; i < holes; ++i) {
      auto h = std::make_unique<TSK_Path>(36, 0xFF000000, 1.0f, TStrokeDash::Solid, id++);
      h->createStichPath(at(float(i) * kPitch), false, iron, 0.0f, 0.0f);
      shapes.push_back(std::move(h));
    }
  }

  std::vector<const TSK_Path*> selection() const
  {
    std::vector<const TSK_Path*> out;
    for (const auto& s : shapes) out.push_back(s.get());
    return out;
  }
};

void rebuild(benchmark::State& state, float inset)
{
  const StitchedStrip strip(int(state.range(0)), inset);
  StlExportSession session(strip.selection(), {}, TUnitMode::umMM);
  const TSTLExportOptions options;
  size_t triangles = 0;
  // The dialog hands the memory of one rebuild's triangles on to a later one, so only its first
  // rebuild writes them into fresh pages (on a virtual machine that alone can take longer than
  // the rebuild): one untimed rebuild first.
  session.rebuildPattern(options);
  for (auto _ : state) {
    if (session.rebuildPattern(options).State != TSTLRebuildState::Built) state.SkipWithError("nothing built");
    triangles = session.triangles().size();
  }
  state.counters["triangles"] = double(triangles);
}

// Doubling steps, so a term above linear shows as a ratio above 2 between neighbours.
void holeCounts(benchmark::internal::Benchmark* b)
{
  for (int holes : {1000, 2000, 4000, 8000}) b->Arg(holes);
  b->Unit(benchmark::kMillisecond)->Apply(bench::withMinimum);
}

void holesOnAStitchLine(benchmark::State& state)
{
  rebuild(state, 3.0f);
}
BENCHMARK(holesOnAStitchLine)->Apply(holeCounts);

void holesOnTheCutLine(benchmark::State& state)
{
  rebuild(state, 0.0f);
}
BENCHMARK(holesOnTheCutLine)->Apply(holeCounts);

} // namespace
