// Painting a 10,000-shape drawing (lines, arcs, circles, Béziers, dots, stitching holes and a few
// texts) into an offscreen 1920 × 1080 image at the "View All" scale, the grid drawn from its
// cached picture as on the screen, and zoomed in so that most shapes are culled. Also the
// crossing marks alone, 1,000 to 100,000 of them, as the window records and draws them.
#include "BenchApplication.h"
#include "canvas/CanvasRecording.h"
#include "canvas/CanvasScene.h"
#include "canvas/KeptMarks.h"
#include "canvas/ShapeBounds.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/QtCanvasPainter.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/TextPath.h"
#include "platform/ui/QtTextOutlineProvider.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <vector>

using namespace skivora;

namespace {

using bench::application;

struct Drawing {
  EditorState state;
  TShapeList& list = *(state.document.PathList = std::make_unique<TShapeList>());
  LinePalette palette;
  PaintErrorLog log{std::filesystem::temp_directory_path() / "skivora-bench-paint.log"};
  CanvasScene scene{state, palette, log};

  explicit Drawing(int count)
  {
    application();
    QtTextOutlineProvider fonts;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0.0f, 600.0f), y(0.0f, 340.0f), d(-15.0f, 15.0f);
    for (int i = 0; i < count; ++i) {
      // The document frees its shapes when the state goes.
      TSK_Path& s = *new TSK_Path(i % 36, palette[i % 36].GetColor(), 1.2f, palette[i % 36].FDash, list.getNextID());
      const TPointF p{x(random), y(random)};
      switch (i % 8) {
      case 0:
      case 1:
        s.drawLinePath(p, p + TPointF{d(random), d(random)});
        break;
      case 2:
        s.drawArcPath(p, {6.0f, 6.0f}, p + TPointF{6.0f, 0.0f}, p + TPointF{0.0f, 6.0f}, 90.0f);
        break;
      case 3:
        s.drawEllipsePath(p, 8.0f, 5.0f);
        break;
      case 4:
        s.drawBezierPath(p, p + TPointF{5.0f, -8.0f}, p + TPointF{10.0f, 8.0f}, p + TPointF{15.0f, 0.0f});
        break;
      case 5:
        s.drawDotPath(p, 0.45f);
        break;
      case 6:
        s.drawDotPath(p, 0.6f);
        s.FShapeType = TShapeKind::StitchHole;
        s.FPalletIndex = LinePalette::kStitchHoleEntry;
        break;
      default:
        if (i % 400 == 7)
          drawTextPath(s, fonts, "Skivora", p, 5.0f, 0.0f, "Meiryo UI", 0.0f, 1.0f);
        else
          s.drawLinePath(p, p + TPointF{d(random), 0.0f});
        break;
      }
      list.append(&s);
    }
  }
};

void paintFrames(benchmark::State& run, Drawing& drawing, float zoom)
{
  ui::CanvasWidget widget(drawing.scene);
  const ViewTransform fit = viewAll(drawing.list, 1920.0f, 1080.0f);
  drawing.state.view.FScale = fit.scale * zoom;
  drawing.state.view.FOffset = fit.offset;
  bench::timeOffscreenFrames(run, widget);
  run.counters["shapes"] = double(drawing.list.count());
}

void BM_PaintWholeDrawing(benchmark::State& run)
{
  Drawing drawing(int(run.range(0)));
  paintFrames(run, drawing, 1.0f);
}
BENCHMARK(BM_PaintWholeDrawing)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PaintZoomedIn(benchmark::State& run)
{
  Drawing drawing(int(run.range(0)));
  paintFrames(run, drawing, 8.0f);
}
BENCHMARK(BM_PaintZoomedIn)->Arg(10000)->Unit(benchmark::kMillisecond);

// The part of a paint that runs on the window's thread alone: the shape pass recorded.
void BM_RecordScene(benchmark::State& run)
{
  Drawing drawing(int(run.range(0)));
  const ViewTransform fit = viewAll(drawing.list, 1920.0f, 1080.0f);
  drawing.state.view.FScale = fit.scale;
  drawing.state.view.FOffset = fit.offset;
  drawing.state.paint.FShowGrid = false;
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
BENCHMARK(BM_RecordScene)->Arg(10000)->Unit(benchmark::kMillisecond);

// The crossing marks of one paint: a quarter of them repeat an earlier mark at the same place,
// as where several lines meet. They are recorded anew each time (a stroke width that changes
// from paint to paint keeps none of the runs) and replayed onto a full-HD picture, each disc
// copied from its kept picture.
void BM_PaintMarks(benchmark::State& run)
{
  application();
  const int count = int(run.range(0));
  std::mt19937 random(11);
  std::uniform_real_distribution<float> x(0.0f, 1920.0f), y(0.0f, 1080.0f);
  std::vector<KeptMarks::Disc> discs;
  for (int i = 0; i < count; ++i)
    discs.push_back(i % 4 == 3 ? discs[size_t(i) / 2]
                               : KeptMarks::Disc{{x(random), y(random)}, i % 3 ? 0xFFFF0000u : 0xFF0000FFu});
  QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter measurePainter(&scratch);
  ui::QtCanvasPainter measure(measurePainter, 1920.0f, 1080.0f);
  ui::QtDiscStamps stamps;
  KeptMarks marks;
  int n = 0;
  for (auto _ : run) {
    CanvasRecording recording(measure);
    recording.stroke.thickness = 1.0f + float(n++ % 2);
    marks.paint(recording, std::span<const KeptMarks::Disc>(discs));
    image.fill(Qt::black);
    QPainter painter(&image);
    ui::QtCanvasPainter canvas(painter, 1920.0f, 1080.0f, 1.0f, nullptr, &stamps);
    recording.replay(canvas, -1.0f, 1081.0f, {});
  }
  run.counters["runs"] = double(marks.runs());
}
BENCHMARK(BM_PaintMarks)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("marks")->Unit(benchmark::kMillisecond);

} // namespace
