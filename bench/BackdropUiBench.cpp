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

using bench::benchHome;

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
  TfrmSkiv& w = bench::benchWindow();
  w.state().backdrops.FBackdrops.clear();
  w.backdrops().refillBox();
  if (run.range(0) == 1) w.backdrops().LoadBackdropFile(bigPicture().string());
  bench::timeViewAllFrames(run, w);
}
BENCHMARK(BM_ViewAllFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
