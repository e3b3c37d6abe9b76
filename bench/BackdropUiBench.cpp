// A View All frame of the main window, offscreen, with and without a 6000 x 4000 pixel trace
// picture: the picture is decoded once when added, so a frame with it should cost little more
// than one without (the aim: within twice).
#include "BenchApplication.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/BackdropState.h"
#include "document/EditorState.h"
#include "document/ViewState.h"
#include "shell/ui/BackdropController.h"
#include "shell/ui/TfrmSkiv.h"
#include "shell/ui/WindowPrompts.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <unistd.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

using bench::application;
using bench::benchHome;
using bench::QuietPrompts;

TfrmSkiv& window()
{
  static TfrmSkiv* w = [] {
    application();
    auto* made =
        new TfrmSkiv(StartupEnvironment{benchHome() / "config" / "skivora", {}}, std::make_unique<QuietPrompts>());
    made->FormCreate();
    made->resize(1920, 1080);
    made->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return made;
  }();
  return *w;
}

fs::path bigPicture()
{
  const fs::path path = benchHome() / "big.png";
  if (!fs::exists(path)) {
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 6000, 4000);
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::blue);
    p.fillRect(image.rect(), g);
    p.end();
    image.save(QString::fromStdString(path.string()), "PNG");
  }
  return path;
}

void BM_ViewAllFrame(benchmark::State& run)
{
  TfrmSkiv& w = window();
  w.state().backdrops.FBackdrops.clear();
  w.backdrops().refillBox();
  if (run.range(0) == 1) w.backdrops().LoadBackdropFile(bigPicture().string());
  CanvasController& canvas = w.canvas();
  int n = 0;
  for (auto _ : run) {
    const auto start = std::chrono::steady_clock::now();
    canvas.actResetView->trigger();
    // Each frame a quarter pixel off the last: the canvas has no picture of it, so everything
    // below the shapes is drawn again.
    w.state().view.FOffset.x += (n++ % 2 == 0) ? 0.25f : -0.25f;
    canvas.pbox->repaint();
    run.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_ViewAllFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
