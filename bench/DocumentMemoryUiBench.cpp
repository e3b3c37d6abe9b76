// What opening, recovering and auto-saving a large document costs the whole window in memory, as
// multiples of its file: the pattern drawing of the file benchmarks at 10,000 and 110,000 shapes,
// written by the program, in the offscreen main window with its canvas, layer list and drawing
// check. From the window with an empty document:
// - open: the Open command's reading until the window has painted the drawing;
// - autosave: the line tool's click, click, Escape on the opened drawing (its first edit), then
//   the auto-save tick and its write;
// - recover: the same file left as a crashed run's auto-save, reopened as a start does after New,
//   then the auto-save of the recovered work (recovered work counts as changed).
// The counters give the most memory held at once beyond the window with an empty document, as
// multiples of the file: counted by the program's allocator ("heap") and as the process's
// resident memory ("rss", its high-water mark).
#include "BenchApplication.h"
#include "DocumentMemoryRows.h"
#include "canvas/ViewTransform.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/ViewState.h"
#include "geometry/ShapeList.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <stdexcept>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

void settle()
{
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void send(TfrmSkiv& w, QEvent::Type type, TPointF mm, Qt::MouseButton button, Qt::MouseButtons buttons)
{
  const TPointF p = ViewTransform{w.state().view.FScale, w.state().view.FOffset}.worldToScreen(mm);
  const QPointF at(p.x, p.y);
  QMouseEvent event(type, at, w.canvas().pbox->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w.canvas().pbox, &event);
}

// The document's first edit: a line drawn with the line tool, click, click, Escape.
void drawLine(TfrmSkiv& w)
{
  w.canvas().toolButton("sbLine")->click();
  settle();
  for (const float x : {-40.0f, -20.0f}) {
    send(w, QEvent::MouseButtonPress, {x, -10.0f}, Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, {x, -10.0f}, Qt::LeftButton, Qt::NoButton);
    settle();
  }
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &escape);
  settle();
}

// The auto-save tick once the document has been left alone, and its write to the end.
void autoSave(TfrmSkiv& w)
{
  DocumentCommands& commands = w.documents();
  TShapeList& doc = *w.state().document.PathList;
  if (!doc.FIsChanged) throw std::runtime_error("nothing to auto-save");
  const double now = commands.now();
  doc.FLastOperatedTime = now - 10.0 / 86400.0;
  doc.FLastChangeTime = now - 10.0 / 86400.0;
  doc.FLastSavedTime = now - 20.0 / 86400.0;
  commands.TimerAutoSaveTimer();
  commands.waitForAutoSave();
  if (!(doc.FLastSavedTime > now - 1.0 / 86400.0)) throw std::runtime_error("no auto-save was made");
  settle();
}

void BM_WindowDocumentMemory(benchmark::State& state)
{
  const int shapes = int(state.range(0));
  const fs::path file = bench::benchHome() / "documents" / ("memory" + std::to_string(shapes) + ".skc");
  const uint64_t fileBytes = bench::writePattern(file, shapes);
  TfrmSkiv& w = bench::benchWindow();
  // Only the ticks made here write: the window's own timer would start writes of its own.
  w.documentPart().TimerAutoSave->stop();
  const fs::path settings = w.state().settings.FAppDataPath;
  for (auto _ : state) {
    w.documents().NewProjectWithoutAsking();
    settle();
    bench::PeakMemory peak;
    peak.start();
    w.loadProject(file.string());
    settle();
    bench::reportMultiples(state, "open", fileBytes, peak);

    peak.restartPeak();
    drawLine(w);
    autoSave(w);
    bench::reportMultiples(state, "autosave", fileBytes, peak);

    w.documents().DeleteAutoSaveFile();
    w.documents().NewProjectWithoutAsking();
    settle();
    fs::copy_file(file, settings / "autosave_4242.tmp", fs::copy_options::overwrite_existing);
    peak.start();
    if (!w.recoverAutoSave()) throw std::runtime_error("nothing was recovered");
    settle();
    autoSave(w);
    bench::reportMultiples(state, "recover", fileBytes, peak);
    w.documents().DeleteAutoSaveFile();
  }
  w.documents().NewProjectWithoutAsking();
  settle();
  state.counters["shapes"] = double(shapes);
  state.counters["file_MB"] = double(fileBytes) / 1e6;
  fs::remove(file);
}
BENCHMARK(BM_WindowDocumentMemory)
    ->Arg(10000)
    ->Arg(110000)
    ->ArgName("shapes")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
