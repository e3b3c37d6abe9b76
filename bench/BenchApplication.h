#pragma once
// What the Qt benchmarks share: one offscreen application for the whole run, a scratch home so a
// benchmark never reads or writes the user's settings, and prompts that answer without a window.
#include "BenchDrawing.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentFile.h"
#include "document/EditorState.h"
#include "document/ViewState.h"
#include "platform/ProcessMemory.h"
#include "shell/ui/TfrmSkiv.h"
#include "shell/ui/WindowPrompts.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace skivora::bench {

// HOME, the settings folder and the documents folder in a temporary folder of this run.
inline const std::filesystem::path& benchHome()
{
  static const std::filesystem::path home = [] {
    const auto folder = std::filesystem::temp_directory_path() / ("skivora-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "config");
    std::filesystem::create_directories(folder / "documents");
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (folder / "documents").c_str(), 1);
    // Gone with the run; only the process that made it removes it.
    // Kept apart from `home`, which is destroyed before this runs.
    static const pid_t owner = ::getpid();
    static const auto* kept = new std::filesystem::path(folder);
    std::atexit([] {
      std::error_code ignored;
      if (::getpid() == owner) std::filesystem::remove_all(*kept, ignored);
    });
    return folder;
  }();
  return home;
}

inline QApplication& application()
{
  static int argc = 1;
  static char name[] = "skivora-bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchHome();
  // The offscreen platform's notices about window features it lacks are no finding.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    if (!text.startsWith("This plugin does not support")) fprintf(stderr, "%s\n", qPrintable(text));
  });
  keepFreedMemoryForReuse(); // as the program's main does
  // Never destroyed, like the windows: torn down among the other statics at exit, the application
  // took its input devices down after the platform they belong to and crashed.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The 10,000-shape pattern document written once as a document file of this run.
inline const std::filesystem::path& patternDocumentFile()
{
  static const std::filesystem::path path = [] {
    const auto file = benchHome() / "documents" / "pattern.skc";
    PatternDocument pattern;
    writeDocumentFile(file, pattern.doc, {});
    return file;
  }();
  return path;
}

// Agrees to the licence, keeps no changes and remembers the last problem instead of showing it.
class QuietPrompts : public ui::WindowPrompts {
public:
  bool showLicense(QWidget*, const std::string&, bool) override { return true; }
  void showReadMe(QWidget*, const std::string&) override {}
  SaveChangesAnswer askSaveChanges(QWidget*, const QString&) override { return SaveChangesAnswer::No; }
  void showProblem(QWidget*, const QString& text) override { lastProblem = text; }
  void showInformation(QWidget*, const QString& text) override { lastInformation = text; }
  QString lastProblem;
  QString lastInformation;
};

// The main window with the scratch settings, full-HD and shown, made once for the whole run (and,
// like the application, never destroyed).
inline ui::TfrmSkiv& benchWindow()
{
  static ui::TfrmSkiv* w = [] {
    application();
    auto* made =
        new ui::TfrmSkiv(StartupEnvironment{benchHome() / "config" / "skivora", {}}, std::make_unique<QuietPrompts>());
    made->FormCreate();
    made->resize(1920, 1080);
    made->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return made;
  }();
  return *w;
}

// Times View All frames of the window. Each frame is a quarter pixel off the last: the canvas has
// no picture of it, so everything is drawn again.
inline void timeViewAllFrames(benchmark::State& run, ui::TfrmSkiv& w)
{
  ui::CanvasController& canvas = w.canvas();
  int n = 0;
  for (auto _ : run) {
    const auto start = std::chrono::steady_clock::now();
    canvas.actResetView->trigger();
    w.state().view.FOffset.x += (n++ % 2 == 0) ? 0.25f : -0.25f;
    canvas.pbox->repaint();
    // A long paint is first shown coming by a paint without the drawing; the next draws it.
    if (canvas.pbox->longPaintPending()) canvas.pbox->repaint();
    run.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// Times offscreen 1920 × 1080 frames of a canvas whose view is set, after one untimed frame that
// builds the grid picture as the first paint does. Reports "cpu_ms_all_threads", the processor
// time of all threads together per frame: the work a frame takes whatever the machine's load.
inline void timeOffscreenFrames(benchmark::State& run, ui::CanvasWidget& widget)
{
  widget.renderToImage(1920, 1080);
  const std::clock_t start = std::clock();
  for (auto _ : run) {
    QImage frame = widget.renderToImage(1920, 1080);
    benchmark::DoNotOptimize(frame.constBits());
  }
  const double allThreadsMs = 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC;
  run.counters["cpu_ms_all_threads"] = benchmark::Counter(allThreadsMs, benchmark::Counter::kAvgIterations);
}

} // namespace skivora::bench
