// One frame of a drawing with 10,000 linked stitching holes (100 rows of 100, each row a thread,
// with the outline each row follows) at the "View All" scale in an offscreen 1920 × 1080 image,
// with the simulated thread shown and without it, apart and in turn. The thread may cost at most
// as much again as the frame without it.
#include "BenchApplication.h"
#include "CountingPainter.h"
#include "PairedTimes.h"
#include "canvas/CanvasRecording.h"
#include "canvas/CanvasScene.h"
#include "canvas/ShapeBounds.h"
#include "canvas/StitchSimulation.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/QtCanvasPainter.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace skivora;

namespace {

using bench::application;

// The thread as the window paints it: one overlay step of the scene.
class ThreadOverlay : public CanvasOverlays {
public:
  explicit ThreadOverlay(StitchSimulation& simulation) : m_simulation(simulation) {}
  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override
  {
    if (step != CanvasOverlayStep::StitchSimulation || !m_simulation.isShown()) return;
    m_simulation.PaintStitchSimulation(canvas, target);
    m_simulation.MarkLooseSelectedHoles(canvas, target);
  }

private:
  StitchSimulation& m_simulation;
};

struct LinkedHoles {
  static constexpr int kRows = 100;
  static constexpr int kHolesPerRow = 100;
  static constexpr float kPitch = 4.0f;

  EditorState state;
  TShapeList& list = *(state.document.PathList = std::make_unique<TShapeList>());
  LinePalette palette;
  PaintErrorLog log{std::filesystem::temp_directory_path() / "skivora-bench-stitches.log"};
  CanvasScene scene{state, palette, log};
  StitchSimulation simulation{state, scene};
  ThreadOverlay overlay{simulation};

  LinkedHoles()
  {
    application();
    scene.addOverlays(&overlay);
    for (int r = 0; r < kRows; ++r) {
      const float y = kPitch * float(r);
      // The document frees its shapes when the state goes.
      TSK_Path& outline = *new TSK_Path(10, palette[10].GetColor(), 1.0f, palette[10].FDash, list.getNextID());
      outline.drawLinePath({0.0f, y + 1.0f}, {kPitch * kHolesPerRow, y + 1.0f});
      list.append(&outline);
      TSK_Path* previous = nullptr;
      for (int i = 0; i < kHolesPerRow; ++i) {
        const float x = kPitch * float(i);
        TSK_Path& hole =
            *new TSK_Path(LinePalette::kStitchHoleEntry, 0xFFFFFFFF, 1.0f, TStrokeDash::Solid, list.getNextID());
        hole.drawDotPath({x, y}, 0.6f);
        hole.FShapeType = TShapeKind::StitchHole;
        hole.FStitchIn = {x - 0.4f, y};
        hole.FStitchOut = {x + 0.4f, y};
        if (r % 2 == 1) hole.FThreadCode = "MEISI_SF:MS068"; // half the rows a gradient thread
        if (previous) {
          previous->FNextStitchID = hole.ID();
          hole.FPrevStitchID = previous->ID();
        }
        previous = &hole;
        list.append(&hole);
      }
    }
  }
  ~LinkedHoles() { scene.removeOverlays(&overlay); }

  // The "View All" view of the whole drawing in a 1920 × 1080 image, as the frames are drawn.
  ViewTransform showAll()
  {
    const ViewTransform fit = viewAll(list, 1920.0f, 1080.0f);
    state.view.FScale = fit.scale;
    state.view.FOffset = fit.offset;
    return fit;
  }
};

void paintFrames(benchmark::State& run, bool threadShown)
{
  LinkedHoles drawing;
  drawing.state.settings.FOptions.ShowStitchPattern = threadShown;
  ui::CanvasWidget widget(drawing.scene);
  const ViewTransform fit = drawing.showAll();
  bench::timeOffscreenFrames(run, widget);
  run.counters["holes"] = double(LinkedHoles::kRows * LinkedHoles::kHolesPerRow);
  run.counters["px_per_mm"] = double(fit.scale.x);
}

void BM_FrameWithoutThread(benchmark::State& run)
{
  paintFrames(run, false);
}
BENCHMARK(BM_FrameWithoutThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameWithThread(benchmark::State& run)
{
  paintFrames(run, true);
}
BENCHMARK(BM_FrameWithThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both frames in turn, so that the two figures come from the same moments of the machine: the
// ratio of the frame with the thread to the one without is what the thread costs.
void BM_FrameWithThreadAgainstWithout(benchmark::State& run)
{
  LinkedHoles without;
  LinkedHoles with;
  with.state.settings.FOptions.ShowStitchPattern = true;
  ui::CanvasWidget plain(without.scene);
  ui::CanvasWidget threaded(with.scene);
  without.showAll();
  with.showAll();
  plain.renderToImage(1920, 1080);
  threaded.renderToImage(1920, 1080);
  const auto drawWithout = [&] {
    QImage a = plain.renderToImage(1920, 1080);
    benchmark::DoNotOptimize(a.constBits());
  };
  const auto drawWith = [&] {
    QImage b = threaded.renderToImage(1920, 1080);
    benchmark::DoNotOptimize(b.constBits());
  };
  bench::PairedTimes times;
  for (auto _ : run) run.SetIterationTime(times.time(drawWithout, drawWith).second);
  times.report(run, "without_ms");
}
BENCHMARK(BM_FrameWithThreadAgainstWithout)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

namespace {

// The thread's own work without any drawing: chains, lookups and colours.
void BM_ThreadPassOnly(benchmark::State& run)
{
  LinkedHoles drawing;
  drawing.state.settings.FOptions.ShowStitchPattern = true;
  const ViewTransform fit = drawing.showAll();
  bench::CountingPainter canvas;
  const PaintTarget screen = PaintTarget::screen(fit);
  for (auto _ : run) drawing.simulation.PaintStitchSimulation(canvas, screen);
  run.counters["lines"] = benchmark::Counter(double(canvas.lines), benchmark::Counter::kAvgIterations);
  run.counters["paths"] = benchmark::Counter(double(canvas.paths), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ThreadPassOnly)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The part of a frame on the window's thread: the scene recorded (the base as its picture).
void BM_RecordFrame(benchmark::State& run)
{
  LinkedHoles drawing;
  drawing.state.settings.FOptions.ShowStitchPattern = run.range(0) != 0;
  ui::CanvasWidget widget(drawing.scene);
  drawing.showAll();
  widget.renderToImage(1920, 1080);
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&scratch);
  ui::QtCanvasPainter measure(painter, 1920.0f, 1080.0f);
  CanvasRecording recording(measure);
  for (auto _ : run) {
    recording.begin(measure);
    drawing.scene.paint(recording);
    benchmark::DoNotOptimize(recording.size());
  }
}
BENCHMARK(BM_RecordFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
