// The main window driven as a user drives it, offscreen, on the 10,000-shape pattern document:
// each benchmark is one step of the window's work, from the synthetic event (or the command a
// key runs) until the canvas has painted the frame that step asked for.
//
//   Open      the Open command on a shown window, until the first frame with the drawing;
//   Start     a new window with the document on its command line, until that first frame;
//   Save      Ctrl+S on the opened document (the file written to disk);
//   Pan, Zoom one right-button drag step or one wheel notch, on the drawing and on an empty
//             one, grid on; the grid picture's rebuild once the view rests is counted apart
//             (settle_ui_cpu_ms: the window thread's processor time from the step to idle);
//   Undo, Redo of a move of one shape, on this document and on one of 30,000 shapes;
//   Drag      one step of a move of the selection, the first step of a move (with the marks
//             shown before it and hidden), and the release that ends a move (on both documents);
//   Hover     one pointer move over the drawing with the select tool and with the line tool;
//   Repaint   the whole canvas again with nothing changed, and after a change of view.
//
// The painting steps (pan, zoom, drag step, hover, repaint) run on the 30,000-shape drawing too
// (3,000 of the same pattern pieces): drawing:3 and shapes:30000.
//
//   Selected groups  pan, zoom and repaint with every shape selected, each shape its own group
//             (1,000 and 10,000), so that every frame draws a frame per group;
//   Import    an SVG file of top-level paths (1,000 and 10,000), split into shapes ("Yes"), from
//             the command until the window has painted the selected import; a 3 KB file of
//             nested uses whose 100,000 copies all overlap, "Yes": bounded and told; one blink
//             of the drawing check's rings right after it, the copies selected and not.
//   Large     a drawing of 180,000 outlines packed as a large import scaled down packs them:
//             open, Save, the window's hold by one auto-save tick (the write itself goes on
//             apart: write_ms), one blink of the drawing check's rings, Select All;
//   Huge      the auto-save tick's hold on a drawing of 360,000 outlines after the line tool's
//             click, click, Escape.
//   Paste     a paste of 100,000 shapes (Select All, Copy and Paste on 10,000 pattern pieces)
//             following the pointer: ten moves within the canvas, each until its frame, and the
//             click that puts the copies down (per move: move_ms; the click: click_ms).
//
// Run it pinned to two cores as the figures are meant: taskset -c 0,1 WindowUiBench.
#include "BenchApplication.h"
#include "canvas/CanvasInput.h"
#include "canvas/CanvasScene.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/ui/ExchangePrompts.h"
#include "io/ui/SvgDxfController.h"
#include "platform/ProcessMemory.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"
#include "shell/ui/WindowPrompts.h"
#include "tools/ui/LintController.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

using bench::application;
using bench::benchHome;
using bench::QuietPrompts;

using Clock = std::chrono::steady_clock;

// Agrees to the terms, saves nothing unasked and shows no dialog.
// Counts the canvas's paints, so that a step can wait for the frame it asked for.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget* canvas) : QObject(canvas) { canvas->installEventFilter(this); }
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

double threadCpuMs()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Window {
  QuietPrompts* prompts = nullptr;
  std::unique_ptr<TfrmSkiv> window;
  PaintCounter* counter = nullptr;

  explicit Window(std::vector<std::string> args = {})
  {
    application();
    auto owned = std::make_unique<QuietPrompts>();
    prompts = owned.get();
    window = std::make_unique<TfrmSkiv>(StartupEnvironment{benchHome() / "config" / "skivora", std::move(args)},
                                        std::move(owned));
    counter = new PaintCounter(window->canvas().pbox);
    if (!window->FormCreate()) throw std::runtime_error("the window did not start");
    window->resize(1920, 1080);
    window->show();
    settle();
  }

  CanvasWidget& canvas() { return *window->canvas().pbox; }
  EditorState& state() { return window->state(); }
  TShapeList& document() { return *state().document.PathList; }

  // Runs the event loop until the canvas has painted once more than `before`, and the long
  // paint of a drawing that a first paint showed coming has followed.
  void waitForPaint(int before)
  {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while ((counter->paints <= before || canvas().longPaintPending()) && Clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Runs the event loop until nothing is left to do, the grid picture's rest included.
  void settle()
  {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    // Sleeping between looks, so that waiting for the rest costs the window's thread nothing.
    while (canvas().gridSettlePending() || canvas().longPaintPending()) {
      QThread::msleep(2);
      QCoreApplication::processEvents();
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  void open(const fs::path& file = bench::patternDocumentFile())
  {
    window->loadProject(file.string());
    waitForPaint(counter->paints);
  }

  void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
  {
    QMouseEvent event(type, at, window->canvas().pbox->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window->canvas().pbox, &event);
  }
  // One input step and the frame it asks for; the frame is waited for only when one was asked.
  template <typename Step> void step(Step&& run)
  {
    const int before = counter->paints;
    run();
    if (window->canvas().pbox->updatesEnabled()) {
      QCoreApplication::processEvents();
      if (counter->paints == before) QCoreApplication::processEvents();
    }
  }
  void pressTool(const char* name)
  {
    window->canvas().toolButton(name)->click();
    settle();
  }
  QPointF screenOf(TPointF mm) const
  {
    const TPointF p = ViewTransform{window->state().view.FScale, window->state().view.FOffset}.worldToScreen(mm);
    return {p.x, p.y};
  }
  void triggerShortcut(const char* keys)
  {
    for (QAction* action : window->findChildren<QAction*>())
      if (action->shortcut() == QKeySequence(keys) && action->isEnabled()) {
        action->trigger();
        return;
      }
    throw std::runtime_error(std::string("no action answers ") + keys);
  }
};

// A paint of the canvas at once, whole: a long one is first shown coming by a paint of the window
// without the drawing, then drawn by the next paint, here straight after.
void repaintCanvas(Window& w)
{
  w.canvas().repaint();
  if (w.canvas().longPaintPending()) w.canvas().repaint();
}

Window& openedWindow()
{
  static Window* w = [] {
    auto* made = new Window;
    made->open();
    made->settle();
    return made;
  }();
  return *w;
}

// The pattern with 3,000 pieces, 30,000 shapes, written once for this run.
const fs::path& largePatternFile()
{
  static const fs::path path = [] {
    const auto file = benchHome() / "documents" / "pattern30k.skc";
    const PrickingIronGroupList irons = bench::patternIrons();
    TShapeList doc;
    doc.clearPrintPagesInfo();
    // Rows of 75: as wide for its height as the canvas, like the 10,000-shape drawing.
    bench::patternPieces(doc, irons[0]->sharedPrickingIron(), 3000, 75);
    writeDocumentFile(file, doc, {});
    doc.clearAll();
    return file;
  }();
  return path;
}

Window& largeWindow()
{
  static Window* w = [] {
    auto* made = new Window;
    made->open(largePatternFile());
    made->settle();
    return made;
  }();
  return *w;
}

// The window with the 10,000- or the 30,000-shape drawing.
Window& windowWith(int64_t shapes)
{
  return shapes > 10000 ? largeWindow() : openedWindow();
}

Window& emptyWindow()
{
  static Window* w = new Window;
  return *w;
}

template <typename F> double secondsOf(F&& f)
{
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- open, start, save ----

void BM_Open(benchmark::State& run)
{
  Window& w = openedWindow();
  for (auto _ : run) {
    const double cpu = threadCpuMs();
    run.SetIterationTime(secondsOf([&] { w.open(); }));
    run.counters["ui_cpu_ms"] = threadCpuMs() - cpu;
    w.settle();
  }
  run.counters["shapes"] = double(w.document().count());
}
BENCHMARK(BM_Open)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StartWithDocument(benchmark::State& run)
{
  for (auto _ : run) {
    std::unique_ptr<Window> w;
    run.SetIterationTime(secondsOf([&] {
      w = std::make_unique<Window>(std::vector<std::string>{bench::patternDocumentFile().string()});
      if (w->document().count() == 0) throw std::runtime_error("the document was not opened");
    }));
    run.PauseTiming();
    w.reset();
    run.ResumeTiming();
  }
}
BENCHMARK(BM_StartWithDocument)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Ctrl+S on the window's changed document, timed until the window answers again.
void saveSteps(benchmark::State& run, Window& w)
{
  for (auto _ : run) {
    w.state().document.MarkModified(true);
    run.SetIterationTime(secondsOf([&] {
      w.triggerShortcut("Ctrl+S");
      QCoreApplication::processEvents();
    }));
    if (w.document().FIsChanged) throw std::runtime_error("Ctrl+S did not save");
  }
}

void BM_Save(benchmark::State& run)
{
  saveSteps(run, openedWindow());
}
BENCHMARK(BM_Save)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// ---- view ----

void viewSteps(benchmark::State& run, Window& w, bool zoom)
{
  w.pressTool("sbSelect");
  w.state().paint.FShowGrid = true;
  const QPointF centre(w.window->canvas().pbox->width() / 2.0, w.window->canvas().pbox->height() / 2.0);
  double settleMs = 0.0;
  int n = 0;
  for (auto _ : run) {
    const int sign = (n++ % 2 == 0) ? 1 : -1;
    run.SetIterationTime(secondsOf([&] {
      w.step([&] {
        if (zoom) {
          QWheelEvent wheel(centre, w.window->canvas().pbox->mapToGlobal(centre), {}, {0, 120 * sign}, Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
          QCoreApplication::sendEvent(w.window->canvas().pbox, &wheel);
        } else {
          w.send(QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
          w.send(QEvent::MouseMove, centre + QPointF(12.0 * sign, 7.0 * sign), Qt::NoButton, Qt::RightButton);
          w.send(QEvent::MouseButtonRelease, centre + QPointF(12.0 * sign, 7.0 * sign), Qt::RightButton, Qt::NoButton);
        }
      });
    }));
    const double cpu = threadCpuMs();
    w.settle();
    settleMs += threadCpuMs() - cpu;
  }
  run.counters["settle_ui_cpu_ms"] = benchmark::Counter(settleMs, benchmark::Counter::kAvgIterations);
}

// drawing: 0 none, 1 the 10,000 shapes, 3 the 30,000 shapes.
Window& viewWindow(int64_t drawing)
{
  return drawing == 0 ? emptyWindow() : windowWith(drawing * 10000);
}

void BM_Pan(benchmark::State& run)
{
  viewSteps(run, viewWindow(run.range(0)), false);
}
BENCHMARK(BM_Pan)->Arg(0)->Arg(1)->Arg(3)->ArgName("drawing")->UseManualTime()->Iterations(12)->Unit(
    benchmark::kMillisecond);

void BM_Zoom(benchmark::State& run)
{
  viewSteps(run, viewWindow(run.range(0)), true);
}
BENCHMARK(BM_Zoom)->Arg(0)->Arg(1)->Arg(3)->ArgName("drawing")->UseManualTime()->Iterations(12)->Unit(
    benchmark::kMillisecond);

// ---- editing ----

void click(Window& w, QPointF at)
{
  w.send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  w.send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  w.settle();
}

// Selects, by a click at its middle, a line of the pattern piece in the middle of the canvas
// that no other shape passes near there, and gives that middle on the screen. An earlier row may
// have moved a line over others: a click there would select them all, and the row would move
// more than one line.
void selectLoneLine(Window& w, QPointF& middle)
{
  w.window->canvas().actResetView->trigger();
  w.settle();
  const QRectF canvas = w.window->canvas().pbox->rect();
  std::vector<TSK_Path*> lines;
  for (TSK_Path* shape : w.document()) {
    if (shape->FShapeType != TShapeKind::Line) continue;
    const QPointF m = w.screenOf((shape->FStartPt + shape->FEndPt) * 0.5f);
    if (canvas.center().x() < m.x() && canvas.center().y() < m.y() && canvas.contains(m)) lines.push_back(shape);
  }
  for (TSK_Path* line : lines) {
    middle = w.screenOf((line->FStartPt + line->FEndPt) * 0.5f);
    click(w, middle);
    const auto selected =
        std::count_if(w.document().begin(), w.document().end(), [](const TSK_Path* shape) { return shape->FSelected; });
    if (line->FSelected && selected == 1) return;
  }
  throw std::runtime_error("no line in view that a click selects alone");
}

// Selects one line and moves it by a drag of a few steps; the move is one undo step.
void moveOneLine(Window& w, QPointF at, int steps)
{
  w.send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= steps; ++i)
    w.step([&] { w.send(QEvent::MouseMove, at + QPointF(3.0 * i, 2.0 * i), Qt::NoButton, Qt::LeftButton); });
  w.send(QEvent::MouseButtonRelease, at + QPointF(3.0 * steps, 2.0 * steps), Qt::LeftButton, Qt::NoButton);
  w.settle();
}

void BM_UndoRedo(benchmark::State& run)
{
  Window& w = windowWith(run.range(1));
  w.pressTool("sbSelect");
  QPointF at;
  selectLoneLine(w, at);
  moveOneLine(w, at, 3);
  const bool redo = run.range(0) == 1;
  for (auto _ : run) {
    if (redo) {
      w.triggerShortcut("Ctrl+Z");
      w.settle();
    }
    run.SetIterationTime(secondsOf([&] {
      w.triggerShortcut(redo ? "Shift+Ctrl+Z" : "Ctrl+Z");
      QCoreApplication::processEvents();
    }));
    w.settle();
    if (!redo) {
      w.triggerShortcut("Shift+Ctrl+Z");
      w.settle();
    }
  }
}
BENCHMARK(BM_UndoRedo)
    ->ArgsProduct({{0, 1}, {10000, 30000}})
    ->ArgNames({"redo", "shapes"})
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& run)
{
  Window& w = windowWith(run.range(0));
  w.pressTool("sbSelect");
  QPointF at;
  selectLoneLine(w, at);
  w.send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  w.step([&] { w.send(QEvent::MouseMove, at + QPointF(2, 2), Qt::NoButton, Qt::LeftButton); });
  int n = 0;
  for (auto _ : run) {
    const double d = (n++ % 20) + 3.0;
    run.SetIterationTime(secondsOf(
        [&] { w.step([&] { w.send(QEvent::MouseMove, at + QPointF(d, d), Qt::NoButton, Qt::LeftButton); }); }));
  }
  w.send(QEvent::MouseButtonRelease, at + QPointF(2, 2), Qt::LeftButton, Qt::NoButton);
  w.settle();
  if (!w.state().input.FIsShapeDragging && n > 0) run.counters["moved"] = 1;
}
BENCHMARK(BM_DragStep)
    ->Arg(10000)
    ->Arg(30000)
    ->ArgName("shapes")
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

// The first step of a drag, which takes the moved line's crossings away. With marks:1 the marks
// are shown already, as after any drag until the selection is dropped; with marks:0 they are
// hidden, as after a click on the empty canvas, and the step shows them.
void BM_DragFirstStep(benchmark::State& run)
{
  Window& w = windowWith(run.range(1));
  const bool marksShown = run.range(0) == 1;
  w.pressTool("sbSelect");
  QPointF at;
  selectLoneLine(w, at);
  moveOneLine(w, at, 1);
  at += QPointF(3, 2);
  int n = 0;
  for (auto _ : run) {
    if (!marksShown) {
      w.state().paint.FShow_intersections = false;
      w.window->canvas().RefreshShapeMarks();
      w.settle();
    }
    const double sign = (n++ % 2 == 0) ? 1.0 : -1.0;
    const QPointF to = at + QPointF(6.0 * sign, 4.0 * sign);
    w.send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    run.SetIterationTime(
        secondsOf([&] { w.step([&] { w.send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton); }); }));
    w.send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    w.settle();
    at = to;
  }
  if (!w.state().paint.FShow_intersections) throw std::runtime_error("the marks are not shown");
}
BENCHMARK(BM_DragFirstStep)
    ->ArgsProduct({{1, 0}, {10000, 30000}})
    ->ArgNames({"marks", "shapes"})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_DragRelease(benchmark::State& run)
{
  Window& w = windowWith(run.range(0));
  w.pressTool("sbSelect");
  QPointF at;
  selectLoneLine(w, at);
  int n = 0;
  for (auto _ : run) {
    const double sign = (n++ % 2 == 0) ? 1.0 : -1.0;
    const QPointF to = at + QPointF(6.0 * sign, 4.0 * sign);
    w.send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    w.step([&] { w.send(QEvent::MouseMove, (at + to) / 2.0, Qt::NoButton, Qt::LeftButton); });
    w.step([&] { w.send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton); });
    run.SetIterationTime(
        secondsOf([&] { w.step([&] { w.send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton); }); }));
    w.settle();
    at = to;
  }
}
BENCHMARK(BM_DragRelease)
    ->Arg(10000)
    ->Arg(30000)
    ->ArgName("shapes")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void hoverSteps(benchmark::State& run, const char* tool)
{
  Window& w = windowWith(run.range(0));
  w.pressTool(tool);
  w.window->canvas().actResetView->trigger();
  w.settle();
  const QPointF centre(w.window->canvas().pbox->width() / 2.0, w.window->canvas().pbox->height() / 2.0);
  int n = 0;
  for (auto _ : run) {
    const double d = double(n++ % 97);
    run.SetIterationTime(secondsOf(
        [&] { w.step([&] { w.send(QEvent::MouseMove, centre + QPointF(d, d * 0.7), Qt::NoButton, Qt::NoButton); }); }));
  }
  w.settle();
}

void BM_HoverSelectTool(benchmark::State& run)
{
  hoverSteps(run, "sbSelect");
}
BENCHMARK(BM_HoverSelectTool)
    ->Arg(10000)
    ->Arg(30000)
    ->ArgName("shapes")
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

void BM_HoverLineTool(benchmark::State& run)
{
  hoverSteps(run, "sbLine");
}
BENCHMARK(BM_HoverLineTool)
    ->Arg(10000)
    ->Arg(30000)
    ->ArgName("shapes")
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// ---- painting ----

void BM_RepaintUnchanged(benchmark::State& run)
{
  Window& w = windowWith(run.range(0));
  w.pressTool("sbSelect");
  w.window->canvas().actResetView->trigger();
  w.settle();
  const std::clock_t start = std::clock();
  for (auto _ : run) run.SetIterationTime(secondsOf([&] { repaintCanvas(w); }));
  run.counters["cpu_ms_all_threads"] =
      benchmark::Counter(1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RepaintUnchanged)
    ->Arg(10000)
    ->Arg(30000)
    ->ArgName("shapes")
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// A view nothing was cached for: every visible shape is drawn again.
void BM_RepaintNewView(benchmark::State& run)
{
  Window& w = windowWith(run.range(0));
  w.pressTool("sbSelect");
  w.window->canvas().actResetView->trigger();
  w.settle();
  const std::clock_t start = std::clock();
  int n = 0;
  for (auto _ : run) {
    w.state().view.FOffset.x += (n++ % 2 == 0) ? 0.25f : -0.25f;
    run.SetIterationTime(secondsOf([&] { repaintCanvas(w); }));
  }
  run.counters["cpu_ms_all_threads"] =
      benchmark::Counter(1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC, benchmark::Counter::kAvgIterations);
  w.settle();
}
BENCHMARK(BM_RepaintNewView)
    ->Arg(10000)
    ->Arg(30000)
    ->ArgName("shapes")
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// ---- large selections and imports ----

// Lines side by side in rows of 100, each its own group.
const fs::path& groupedLinesFile(int64_t groups)
{
  static std::map<int64_t, fs::path> files;
  auto& path = files[groups];
  if (path.empty()) {
    path = benchHome() / "documents" / ("groups" + std::to_string(groups) + ".skc");
    TShapeList doc;
    doc.clearPrintPagesInfo();
    for (int64_t i = 0; i < groups; ++i) {
      auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
      const float x = float(i % 100) * 4.0f;
      const float y = float(i / 100) * 4.0f;
      line->drawLinePath({x, y}, {x + 3.0f, y + 3.0f});
      line->FGroupID = doc.getNextID();
      doc.append(line.release());
    }
    writeDocumentFile(path, doc, {});
  }
  return path;
}

// A window with the grouped lines open and every shape selected.
Window& selectedGroupsWindow(int64_t groups)
{
  static std::map<int64_t, Window*> windows;
  Window*& w = windows[groups];
  if (!w) {
    w = new Window;
    w->open(groupedLinesFile(groups));
    w->pressTool("sbSelect");
    w->triggerShortcut("Ctrl+A");
    w->settle();
    if (std::any_of(w->document().begin(), w->document().end(), [](const TSK_Path* s) { return !s->FSelected; }))
      throw std::runtime_error("Ctrl+A left shapes unselected");
  }
  return *w;
}

// The rows of the selected-groups steps: 1,000 and 10,000 groups, timed by hand.
void overSelectedGroups(benchmark::internal::Benchmark* b)
{
  b->Arg(1000)->Arg(10000)->ArgName("groups")->UseManualTime()->Unit(benchmark::kMillisecond);
}

void BM_SelectedGroupsPan(benchmark::State& run)
{
  viewSteps(run, selectedGroupsWindow(run.range(0)), false);
}
BENCHMARK(BM_SelectedGroupsPan)->Apply(overSelectedGroups)->Iterations(12);

void BM_SelectedGroupsZoom(benchmark::State& run)
{
  viewSteps(run, selectedGroupsWindow(run.range(0)), true);
}
BENCHMARK(BM_SelectedGroupsZoom)->Apply(overSelectedGroups)->Iterations(12);

void BM_SelectedGroupsRepaint(benchmark::State& run)
{
  Window& w = selectedGroupsWindow(run.range(0));
  w.window->canvas().actResetView->trigger();
  w.settle();
  for (auto _ : run) run.SetIterationTime(secondsOf([&] { repaintCanvas(w); }));
}
BENCHMARK(BM_SelectedGroupsRepaint)->Apply(overSelectedGroups)->Iterations(30);

// Chooses the given file, answers the disassemble question and takes the proposed width.
class ImportAnswers final : public ExchangePrompts {
public:
  ImportAnswers(QString file, bool yes) : m_file(std::move(file)), m_yes(yes) {}
  bool runDialog(QDialog&) override { return false; }
  QString chooseFileToSave(const QString&, const QString&, const QString&, const QString&, const QString&) override
  {
    return {};
  }
  QString chooseFileToOpen(const QString&) override { return m_file; }
  void showInformation(const QString&) override {}
  // Warnings come this way too: the import goes on after them.
  void showError(const QString& text) override { told += text.toStdString(); }
  bool askYesNo(const QString&) override { return m_yes; }
  std::optional<QString> askText(const QString&, const QString&, const QString& value) override { return value; }

  std::string told;

private:
  QString m_file;
  bool m_yes;
};

// Overlapping zigzag outlines as a tracing writes them: each crosses its neighbours.
const fs::path& tracedPathsFile(int64_t paths)
{
  static std::map<int64_t, fs::path> files;
  auto& path = files[paths];
  if (path.empty()) {
    path = benchHome() / "documents" / ("traced" + std::to_string(paths) + ".svg");
    std::ofstream out(path);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\">\n";
    for (int64_t i = 0; i < paths; ++i) {
      const int64_t x = (i % 100) * 10;
      const int64_t y = (i / 100) * 10;
      out << "<path d=\"M" << x << "," << y << " l6,14 l6,-14 l6,14 l-18,-6 z\"/>\n";
    }
    out << "</svg>\n";
  }
  return path;
}

// A file of nested uses: under the root element's opening `root`, the outline "l0", six levels
// of ten uses of the level below ("l1" to "l6"), each use placed by the attributes `place` gives
// for its level and number, then `uses` after the definitions.
fs::path writeNestedUses(const char* name, const std::string& root, const std::string& outline,
                         const std::function<std::string(int, int)>& place, const std::string& uses)
{
  const auto file = benchHome() / "documents" / name;
  std::ofstream out(file);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " << root
      << "><defs><path id=\"l0\" d=\"" << outline << "\"/>\n";
  for (int level = 1; level <= 6; ++level) {
    out << "<g id=\"l" << level << "\">";
    for (int i = 0; i < 10; ++i) out << "<use xlink:href=\"#l" << level - 1 << "\" " << place(level, i) << "/>";
    out << "</g>\n";
  }
  out << "</defs>" << uses << "</svg>\n";
  return file;
}

// Outlines used in 7 levels of 10 uses each: 10 million placed, of which the walk copies its
// limit of outlines.
const fs::path& nestedUseFile()
{
  static const fs::path path = [] {
    std::string uses;
    for (int i = 0; i < 10; ++i)
      uses += "<use xlink:href=\"#l6\" transform=\"translate(" + std::to_string(i * 8000) + ",0)\"/>";
    return writeNestedUses(
        "nested.svg", "width=\"1200mm\" viewBox=\"0 0 80000 8000\"", "M0,0 l3,5 l3,-5 z",
        [](int level, int i) {
          // Across on odd levels, down on even ones, each level ten times as far apart.
          const int step = level <= 2 ? 8 : level <= 4 ? 80 : 800;
          return "x=\"" + std::to_string(level % 2 ? i * step : 0) + "\" y=\"" +
                 std::to_string(level % 2 ? 0 : i * step) + "\"";
        },
        uses);
  }();
  return path;
}

// `told`: a text the import must tell the user (none looked for when null).
void importSteps(benchmark::State& run, const fs::path& file, bool disassemble, const char* told = nullptr)
{
  for (auto _ : run) {
    run.PauseTiming();
    Window& w = emptyWindow();
    w.window->canvas().actResetView->trigger();
    w.document().clear();
    w.settle();
    auto answers = std::make_unique<ImportAnswers>(QString::fromStdString(file.string()), disassemble);
    const ImportAnswers* answered = answers.get();
    w.window->svgDxf().setPrompts(std::move(answers));
    const int before = w.counter->paints;
    run.ResumeTiming();
    run.SetIterationTime(secondsOf([&] {
      w.window->svgDxf().actImportSVG->trigger();
      w.waitForPaint(before);
    }));
    if (w.document().count() == 0) throw std::runtime_error("nothing was imported");
    if (told && answered->told.find(told) == std::string::npos)
      throw std::runtime_error(std::string("the import did not tell: ") + told);
    run.counters["shapes"] = double(w.document().count());
    run.counters["intersections"] = double(w.state().document.FIntersections.Count());
    w.settle();
  }
}
void BM_ImportSvg(benchmark::State& run)
{
  importSteps(run, tracedPathsFile(run.range(0)), true);
}
BENCHMARK(BM_ImportSvg)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("paths")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_ImportNestedUse(benchmark::State& run)
{
  importSteps(run, nestedUseFile(), run.range(0) == 1);
}
BENCHMARK(BM_ImportNestedUse)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("yes")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A V 4,000 units wide used in 6 levels of 10, each copy a few units to the side of the last: a
// million placed, of which the walk copies its limit of 100,000, every one crossing every other.
const fs::path& overlappingCopiesFile()
{
  static const fs::path path = writeNestedUses(
      "overlapping.svg", "width=\"200mm\" viewBox=\"0 0 20000 10000\"", "M0,0 l2000,3000 l2000,-3000",
      [](int level, int i) {
        const int steps[] = {1, 10, 100, 13, 130, 1300};
        return std::string(level <= 3 ? "x" : "y") + "=\"" + std::to_string(i * steps[level - 1]) + "\"";
      },
      "<use xlink:href=\"#l6\"/>");
  return path;
}

void BM_ImportOverlappingCopies(benchmark::State& run)
{
  importSteps(run, overlappingCopiesFile(), true, "were not computed");
}
BENCHMARK(BM_ImportOverlappingCopies)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Opens the file in the window, the time up to its first frame; the window is emptied after.
void openSteps(benchmark::State& run, Window& w, const fs::path& file)
{
  for (auto _ : run) {
    const double cpu = threadCpuMs();
    run.SetIterationTime(secondsOf([&] { w.open(file); }));
    run.counters["ui_cpu_ms"] = threadCpuMs() - cpu;
    run.counters["shapes"] = double(w.document().count());
    run.counters["intersections"] = double(w.state().document.FIntersections.Count());
    w.settle();
  }
  w.document().clear();
  w.state().document.FIntersections.Clear();
  w.settle();
}

// The drawing `svg` imported with "Yes" into the emptied window and saved as `file`, as a user
// saves an import to open it again.
void saveImported(Window& w, const fs::path& svg, const fs::path& file)
{
  w.document().clear();
  w.settle();
  w.window->svgDxf().setPrompts(std::make_unique<ImportAnswers>(QString::fromStdString(svg.string()), true));
  w.window->svgDxf().actImportSVG->trigger();
  w.settle();
  writeDocumentFile(file, w.document(), {});
}

// Those copies saved once imported, opened again: within the time their import took.
void BM_OpenSavedOverlappingCopies(benchmark::State& run)
{
  Window& w = emptyWindow();
  const fs::path file = benchHome() / "documents" / "overlapping-imported.skc";
  saveImported(w, overlappingCopiesFile(), file);
  openSteps(run, w, file);
}
BENCHMARK(BM_OpenSavedOverlappingCopies)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Triangles of three lines, 0.09 mm wide and 0.12 mm apart in blocks of 10 × 10, the blocks
// 1.2 mm apart in blocks of them and so on, `columns` blocks of the largest size across.
void appendTriangleBlocks(TShapeList& doc, int columns, int count)
{
  const float unit = 0.015f;
  int made = 0;
  for (int a = 0; a < columns && made < count; ++a)
    for (int b = 0; b < 10 && made < count; ++b)
      for (int c = 0; c < 10 && made < count; ++c)
        for (int d = 0; d < 10 && made < count; ++d)
          for (int e = 0; e < 10 && made < count; ++e)
            for (int f = 0; f < 10 && made < count; ++f, ++made) {
              const float x = float(a * 8000 + c * 800 + e * 80);
              const float y = float(b * 800 + d * 80 + f * 8);
              const TPointF p{x * unit, y * unit};
              const TPointF q{(x + 3) * unit, (y + 5) * unit};
              const TPointF r{(x + 6) * unit, y * unit};
              for (const auto& [from, to] : {std::pair{p, q}, std::pair{q, r}, std::pair{r, p}}) {
                auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 0.5f, TStrokeDash::Solid, doc.getNextID());
                line->drawLinePath(from, to);
                doc.append(line.release());
              }
            }
}

// 60,000 triangles of three lines, 0.09 mm wide and 0.12 mm apart in blocks of 10 × 10, the
// blocks 1.2 mm apart in blocks of them and so on, as the nested-use file above comes in when
// scaled to 1,200 mm; and a few lines a little off the horizontal for the drawing check.
const fs::path& largeImportFile()
{
  static const fs::path path = [] {
    const auto file = benchHome() / "documents" / "outlines180k.skc";
    TShapeList doc;
    doc.clearPrintPagesInfo();
    appendTriangleBlocks(doc, 6, 60000);
    for (int i = 0; i < 8; ++i) {
      auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 0.5f, TStrokeDash::Solid, doc.getNextID());
      const float y = 140.0f + float(i) * 5.0f;
      line->drawLinePath({10.0f, y}, {60.0f, y + 0.25f});
      doc.append(line.release());
    }
    writeDocumentFile(file, doc, {});
    return file;
  }();
  return path;
}

Window& largeImportWindow()
{
  static Window* w = [] {
    auto* made = new Window;
    made->window->state().settings.FOptions.ShowLintWarnings = true;
    made->open(largeImportFile());
    made->settle();
    return made;
  }();
  return *w;
}

void BM_LargeOpen(benchmark::State& run)
{
  openSteps(run, emptyWindow(), largeImportFile());
}
BENCHMARK(BM_LargeOpen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LargeSave(benchmark::State& run)
{
  Window& w = largeImportWindow();
  w.state().document.FFilename = (benchHome() / "documents" / "outlines180k-saved.skc").string();
  saveSteps(run, w);
}
BENCHMARK(BM_LargeSave)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The window's hold by the auto-save tick of an edited drawing; the write goes on beside it and
// is waited for outside the time (write_ms).
void BM_LargeAutoSaveHold(benchmark::State& run)
{
  Window& w = largeImportWindow();
  DocumentCommands& commands = w.window->documents();
  double writeMs = 0.0;
  for (auto _ : run) {
    TShapeList& doc = w.document();
    const double now = commands.now();
    doc.FIsChanged = true;
    doc.FLastOperatedTime = now - 10.0 / 86400.0;
    doc.FLastChangeTime = now - 10.0 / 86400.0;
    doc.FLastSavedTime = now - 20.0 / 86400.0;
    run.SetIterationTime(secondsOf([&] { commands.TimerAutoSaveTimer(); }));
    writeMs += 1000.0 * secondsOf([&] { commands.waitForAutoSave(); });
    if (!(doc.FLastSavedTime > now - 1.0 / 86400.0)) throw std::runtime_error("no auto-save was made");
  }
  run.counters["write_ms"] = benchmark::Counter(writeMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LargeAutoSaveHold)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// 120,000 triangles of three lines laid out as the 60,000 above, twice as wide: 360,000 shapes.
const fs::path& hugeDrawingFile()
{
  static const fs::path path = [] {
    const auto file = benchHome() / "documents" / "outlines360k.skc";
    TShapeList doc;
    doc.clearPrintPagesInfo();
    appendTriangleBlocks(doc, 12, 120000);
    writeDocumentFile(file, doc, {});
    return file;
  }();
  return path;
}

Window& hugeWindow()
{
  static Window* w = [] {
    auto* made = new Window;
    made->open(hugeDrawingFile());
    made->settle();
    return made;
  }();
  return *w;
}

// The window's hold by the auto-save tick on the 360,000-shape drawing after the line tool's
// click, click, Escape, once the drawing was left alone; the write goes on beside it (write_ms).
void BM_HugeAutoSaveHoldAfterLineTool(benchmark::State& run)
{
  Window& w = hugeWindow();
  DocumentCommands& commands = w.window->documents();
  // Only the ticks measured here write: the window's own timer would start writes of its own.
  w.window->documentPart().TimerAutoSave->stop();
  commands.waitForAutoSave();
  w.pressTool("sbLine");
  double writeMs = 0.0;
  int n = 0;
  int saved = 0; // ticks that wrote the document
  for (auto _ : run) {
    const float y = 130.0f + 2.0f * float(n++);
    for (const float x : {100.0f, 200.0f}) {
      const QPointF at = w.screenOf({x, y});
      w.send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      w.send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
      w.settle();
    }
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &escape);
    w.settle();
    TShapeList& doc = w.document();
    const double now = commands.now();
    if (!doc.FIsChanged) throw std::runtime_error("the line tool changed nothing");
    doc.FLastOperatedTime = now - 10.0 / 86400.0;
    doc.FLastChangeTime = now - 10.0 / 86400.0;
    doc.FLastSavedTime = now - 20.0 / 86400.0;
    run.SetIterationTime(secondsOf([&] { commands.TimerAutoSaveTimer(); }));
    writeMs += 1000.0 * secondsOf([&] { commands.waitForAutoSave(); });
    saved += doc.FLastSavedTime > now - 1.0 / 86400.0 ? 1 : 0;
  }
  run.counters["write_ms"] = benchmark::Counter(writeMs, benchmark::Counter::kAvgIterations);
  run.counters["shapes"] = double(w.document().count());
  run.counters["saved"] = double(saved);
}
BENCHMARK(BM_HugeAutoSaveHoldAfterLineTool)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LargeBlink(benchmark::State& run)
{
  Window& w = largeImportWindow();
  w.window->canvas().actResetView->trigger();
  w.state().paint.FShow_intersections = true;
  w.window->lint().RefreshLint();
  w.settle();
  if (w.window->lint().FLintWarnings().empty()) throw std::runtime_error("the drawing check found nothing");
  for (auto _ : run) {
    run.SetIterationTime(secondsOf([&] { w.step([&] { w.window->lint().LintAnimTimerTick(); }); }));
  }
  run.counters["warnings"] = double(w.window->lint().FLintWarnings().size());
}
BENCHMARK(BM_LargeBlink)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_LargeSelectAll(benchmark::State& run)
{
  Window& w = largeImportWindow();
  w.pressTool("sbSelect");
  for (auto _ : run) {
    run.SetIterationTime(secondsOf([&] { w.step([&] { w.triggerShortcut("Ctrl+A"); }); }));
    run.PauseTiming();
    w.window->findChild<QAction*>("actDeselectAll")->trigger();
    w.settle();
    run.ResumeTiming();
  }
}
BENCHMARK(BM_LargeSelectAll)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The window right after the import of the 100,000 overlapping copies ("Yes") with the drawing
// check on: the imported outlines are still selected.
Window& overlappingImportWindow()
{
  static Window* w = [] {
    auto* made = new Window;
    made->window->state().settings.FOptions.ShowLintWarnings = true;
    made->window->svgDxf().setPrompts(
        std::make_unique<ImportAnswers>(QString::fromStdString(overlappingCopiesFile().string()), true));
    made->window->svgDxf().actImportSVG->trigger();
    made->settle();
    return made;
  }();
  return *w;
}

// One blink of the drawing check's rings over those copies, still selected (selected:1, first)
// and once they are not (selected:0): under 50 ms of its 450 either way.
void BM_OverlappingImportBlink(benchmark::State& run)
{
  Window& w = overlappingImportWindow();
  const bool selected = run.range(0) == 1;
  if (!selected && !w.state().selection.selected.empty()) {
    w.window->findChild<QAction*>("actDeselectAll")->trigger();
    w.settle();
  }
  if (selected && w.state().selection.selected.empty()) throw std::runtime_error("the import left nothing selected");
  w.state().paint.FShow_intersections = true;
  w.settle();
  for (auto _ : run) {
    run.SetIterationTime(secondsOf([&] { w.step([&] { w.window->lint().LintAnimTimerTick(); }); }));
  }
  run.counters["selected"] = double(w.state().selection.selected.size());
  run.counters["shapes"] = double(w.document().count());
  run.counters["warnings"] = double(w.window->lint().FLintWarnings().size());
  run.counters["overlaid_ends"] = double(w.window->lint().overlaidEnds());
}
BENCHMARK(BM_OverlappingImportBlink)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("selected")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// 4,000 copies of one Bézier curve 100 mm wide, each 0.001 mm below the last: every pair runs side
// by side without meeting.
const fs::path& overlappingBeziersFile()
{
  static const fs::path path = [] {
    const auto file = benchHome() / "documents" / "overlapping-beziers.svg";
    std::ofstream out(file);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" viewBox=\"0 0 100 100\">\n";
    for (int i = 0; i < 4000; ++i) {
      const std::string y = std::to_string(i / 1000) + "." + std::string(i % 1000 < 100 ? 1 : 0, '0') +
                            std::string(i % 1000 < 10 ? 1 : 0, '0') + std::to_string(i % 1000);
      out << "<path d=\"M0," << y << " c30,60 70,-60 100,0\"/>\n";
    }
    out << "</svg>\n";
    return file;
  }();
  return path;
}

// The pile of Bézier copies imported with "Yes": bounded by its work and told.
void BM_ImportOverlappingBeziers(benchmark::State& run)
{
  importSteps(run, overlappingBeziersFile(), true, "were not computed");
}
BENCHMARK(BM_ImportOverlappingBeziers)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The pointer the window shows while the canvas records the drawing (the marks over the shapes
// are recorded right after them, in the same pass): 1 when it is the busy one.
class PointerWhileRecorded final : public CanvasOverlays {
public:
  bool busy = true;
  int recorded = 0;
  void paintOverlay(CanvasOverlayStep step, CanvasPainter&, const PaintTarget&) override
  {
    if (step != CanvasOverlayStep::IntersectionMarks) return;
    const QCursor* cursor = QApplication::overrideCursor();
    busy = busy && cursor && cursor->shape() == Qt::WaitCursor;
    ++recorded;
  }
};

// The 4,000 Bézier copies of about 1,100 points each imported with "Yes", up to the first paint
// after the import: the time the import holds the window (import_ms), the first frame after it
// (window_ms: the window painted again, under the busy pointer, before the drawing) and the
// drawing painted (the row's time). busy: 1 when every paint that recorded the drawing did so
// under the busy pointer.
void BM_BezierPileImportFirstPaint(benchmark::State& run)
{
  for (auto _ : run) {
    run.PauseTiming();
    Window& w = emptyWindow();
    w.window->canvas().actResetView->trigger();
    w.document().clear();
    w.settle();
    w.window->svgDxf().setPrompts(
        std::make_unique<ImportAnswers>(QString::fromStdString(overlappingBeziersFile().string()), true));
    PointerWhileRecorded pointer;
    w.window->canvas().canvasScene().addOverlays(&pointer);
    const int before = w.counter->paints;
    run.ResumeTiming();
    const auto start = Clock::now();
    w.window->svgDxf().actImportSVG->trigger();
    const auto imported = Clock::now();
    while (w.counter->paints <= before) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto framed = Clock::now();
    w.waitForPaint(before);
    const auto drawn = Clock::now();
    run.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
    w.window->canvas().canvasScene().removeOverlays(&pointer);
    run.counters["import_ms"] = std::chrono::duration<double, std::milli>(imported - start).count();
    run.counters["window_ms"] = std::chrono::duration<double, std::milli>(framed - start).count();
    run.counters["busy"] = pointer.busy && pointer.recorded > 0 ? 1.0 : 0.0;
    run.counters["shapes"] = double(w.document().count());
    w.document().clear();
    w.state().document.FIntersections.Clear();
    w.settle();
  }
}
BENCHMARK(BM_BezierPileImportFirstPaint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Those Bézier copies saved once imported, opened again, up to the drawing painted: the open
// shows its progress with a Cancel (progress: 1 when the dialog showed), the window is painted
// under the busy pointer before the drawing, as after the import (busy as above).
void BM_OpenSavedBezierPile(benchmark::State& run)
{
  Window& w = emptyWindow();
  const fs::path file = benchHome() / "documents" / "overlapping-beziers-imported.skc";
  saveImported(w, overlappingBeziersFile(), file);
  w.document().clear();
  w.state().document.FIntersections.Clear();
  w.settle();
  for (auto _ : run) {
    PointerWhileRecorded pointer;
    w.window->canvas().canvasScene().addOverlays(&pointer);
    bool progress = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* dialog : w.window->findChildren<QWidget*>("dlgProgress"))
        progress = progress || dialog->isVisible();
    });
    poll.start(20);
    run.SetIterationTime(secondsOf([&] { w.open(file); }));
    poll.stop();
    w.window->canvas().canvasScene().removeOverlays(&pointer);
    run.counters["progress"] = progress ? 1.0 : 0.0;
    run.counters["busy"] = pointer.busy && pointer.recorded > 0 ? 1.0 : 0.0;
    run.counters["shapes"] = double(w.document().count());
    w.settle();
  }
  w.document().clear();
  w.state().document.FIntersections.Clear();
  w.settle();
}
BENCHMARK(BM_OpenSavedBezierPile)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- holds of the largest drawings ----

// Runs the event loop until the canvas rests: the grid picture and a picture shown in place of
// the view's own drawn anew.
void settleFully(Window& w)
{
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  while (w.canvas().gridSettlePending() || w.canvas().restPending() || w.canvas().longPaintPending()) {
    QThread::msleep(2);
    QCoreApplication::processEvents();
  }
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// One wheel notch over the 180,000 outlines at the middle of the canvas, every shape selected or
// none, until the frame it asks for; the view drawn anew once it rests is counted apart
// (rest_ms: from the frame until the canvas rests).
void BM_LargeWheelZoom(benchmark::State& run)
{
  Window& w = largeImportWindow();
  w.pressTool("sbSelect");
  w.window->canvas().actResetView->trigger();
  if (run.range(0) == 1)
    w.triggerShortcut("Ctrl+A");
  else
    w.window->findChild<QAction*>("actDeselectAll")->trigger();
  settleFully(w);
  const QPointF centre(w.canvas().width() / 2.0, w.canvas().height() / 2.0);
  double restMs = 0.0;
  int n = 0;
  for (auto _ : run) {
    // In, out, in, out: the view stays about the whole drawing.
    const int sign = (n++ % 2 == 0) ? 1 : -1;
    run.SetIterationTime(secondsOf([&] {
      w.step([&] {
        QWheelEvent wheel(centre, w.canvas().mapToGlobal(centre), {}, {0, 120 * sign}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&w.canvas(), &wheel);
      });
    }));
    restMs += 1000.0 * secondsOf([&] { settleFully(w); });
  }
  run.counters["rest_ms"] = benchmark::Counter(restMs, benchmark::Counter::kAvgIterations);
  w.window->findChild<QAction*>("actDeselectAll")->trigger();
  settleFully(w);
}
BENCHMARK(BM_LargeWheelZoom)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("selected")
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

// The pile of 100,000 overlapping copies imported ("Yes": lines, "No": one outline per copy),
// then the whole canvas painted anew for it, as the first paint after the import does.
void BM_PileImportRepaint(benchmark::State& run)
{
  Window& w = emptyWindow();
  w.window->canvas().actResetView->trigger();
  w.document().clear();
  w.settle();
  w.window->svgDxf().setPrompts(
      std::make_unique<ImportAnswers>(QString::fromStdString(overlappingCopiesFile().string()), run.range(0) == 1));
  w.window->svgDxf().actImportSVG->trigger();
  settleFully(w);
  for (auto _ : run) {
    // Nothing kept: the first paint after the import draws everything.
    w.canvas().forgetPictures();
    run.SetIterationTime(secondsOf([&] {
      w.canvas().updateScene();
      repaintCanvas(w);
    }));
    settleFully(w);
  }
  run.counters["shapes"] = double(w.document().count());
  w.document().clear();
  w.state().document.FIntersections.Clear();
  w.settle();
}
BENCHMARK(BM_PileImportRepaint)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("yes")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// "Recalc Intersections" on a pile imported with "Yes": the 4,000 Bézier copies 0.001 mm apart
// (pile 0) or the 100,000 overlapping copies of a V (pile 1). Bounded by its work, it ends and
// tells what it left out (cancel 0), or it is cancelled once its progress has shown for a second
// (cancel 1) or once its bar stands at 99 % or more (cancel 2), and the time is that from the
// Cancel until the window is free again. left_out: the outlines told; rss_before_mb and rss_mb:
// the memory held before and after it (run a row alone for its own figure: freed memory stays
// with the process). longest_gap_ms: the longest the window went without handling its events
// while the progress was up (it handles them every 30 ms), the stretch from the last turn to the
// progress's end included; busy_after_ms: from the progress's end until the window is free (the
// undo step and the marks' paint, under the busy pointer).
void BM_RecalcPile(benchmark::State& run)
{
  Window& w = emptyWindow();
  w.window->canvas().actResetView->trigger();
  w.document().clear();
  w.state().document.FIntersections.Clear();
  w.settle();
  const fs::path& file = run.range(0) == 0 ? overlappingBeziersFile() : overlappingCopiesFile();
  w.window->svgDxf().setPrompts(std::make_unique<ImportAnswers>(QString::fromStdString(file.string()), true));
  w.window->svgDxf().actImportSVG->trigger();
  settleFully(w);
  const int64_t cancel = run.range(1);
  const int before = w.state().document.FIntersections.Count();
  const auto residentMb = [] {
    long size = 0, pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld %ld", &size, &pages) != 2) pages = 0;
      std::fclose(statm);
    }
    return double(pages) * double(sysconf(_SC_PAGESIZE)) / 1e6;
  };
  run.counters["rss_before_mb"] = residentMb();
  double leftOut = 0.0;
  double longestGapMs = 0.0;
  double busyAfterMs = 0.0;
  const auto msBetween = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  for (auto _ : run) {
    w.prompts->lastInformation.clear();
    Clock::time_point cancelledAt{};
    Clock::time_point lastTurn{};
    Clock::time_point progressEnded{};
    QProgressDialog* seen = nullptr;
    QTimer poll;
    QElapsedTimer shown;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QProgressDialog* dialog : w.window->findChildren<QProgressDialog*>("dlgProgress")) {
        if (!dialog->isVisible()) continue;
        const auto now = Clock::now();
        if (lastTurn != Clock::time_point{}) longestGapMs = std::max(longestGapMs, msBetween(lastTurn, now));
        lastTurn = now;
        if (dialog != seen) {
          seen = dialog;
          QObject::connect(dialog, &QObject::destroyed, [&] {
            progressEnded = Clock::now();
            longestGapMs = std::max(longestGapMs, msBetween(lastTurn, progressEnded));
          });
        }
        if (cancel == 0 || cancelledAt != Clock::time_point{}) continue;
        if (!shown.isValid()) shown.start();
        const bool afterASecond = cancel == 1 && shown.elapsed() >= 1000;
        const bool atEnd = cancel == 2 && dialog->value() >= dialog->maximum() * 99 / 100;
        if (!afterASecond && !atEnd) continue;
        cancelledAt = Clock::now();
        dialog->cancel();
      }
    });
    poll.start(5);
    const auto start = Clock::now();
    w.window->canvas().actRecalcIntersections->trigger();
    const auto end = Clock::now();
    poll.stop();
    if (progressEnded != Clock::time_point{}) busyAfterMs = msBetween(progressEnded, end);
    if (cancel != 0) {
      if (cancelledAt == Clock::time_point{}) throw std::runtime_error("no progress showed to be cancelled");
      run.SetIterationTime(std::chrono::duration<double>(end - cancelledAt).count());
      if (w.state().document.FIntersections.Count() != before)
        throw std::runtime_error("the Cancel did not leave the intersections as they were");
    } else {
      run.SetIterationTime(std::chrono::duration<double>(end - start).count());
      const std::string told = w.prompts->lastInformation.toStdString();
      const auto of = told.find("of ");
      if (of == std::string::npos) throw std::runtime_error("Recalc did not tell what it left out");
      leftOut = std::stod(told.substr(of + 3));
    }
    settleFully(w);
  }
  run.counters["shapes"] = double(w.document().count());
  run.counters["intersections"] = double(w.state().document.FIntersections.Count());
  run.counters["left_out"] = leftOut;
  run.counters["rss_mb"] = residentMb();
  run.counters["longest_gap_ms"] = longestGapMs;
  run.counters["busy_after_ms"] = busyAfterMs;
  w.document().clear();
  w.state().document.FIntersections.Clear();
  w.settle();
}
BENCHMARK(BM_RecalcPile)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"pile", "cancel"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A sheet of 1,000 × 1,000 mm of diagonal guide lines 30 mm long every 10 mm both ways, as a
// basket weave lays them: 20,000 lines, each crossing a few others.
const fs::path& crossingLinesFile()
{
  static const fs::path path = [] {
    const auto file = benchHome() / "documents" / "crossing20k.skc";
    TShapeList doc;
    doc.clearPrintPagesInfo();
    for (int i = 0; i < 10000; ++i) {
      const float x = float(i % 100) * 10.0f;
      const float y = float(i / 100) * 10.0f;
      for (const auto& [from, to] : {std::pair{TPointF{x, y}, TPointF{x + 30.0f, y + 30.0f}},
                                     std::pair{TPointF{x + 30.0f, y}, TPointF{x, y + 30.0f}}}) {
        auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 0.5f, TStrokeDash::Solid, doc.getNextID());
        line->drawLinePath(from, to);
        doc.append(line.release());
      }
    }
    writeDocumentFile(file, doc, {});
    return file;
  }();
  return path;
}

// A line drawn with the line tool across the whole sheet of crossing lines, shown whole: the
// second click until the frame that shows the line; the line is undone after.
void BM_LineIntoCrossingLines(benchmark::State& run)
{
  static Window* made = [] {
    auto* window = new Window;
    window->open(crossingLinesFile());
    window->settle();
    return window;
  }();
  Window& w = *made;
  w.state().paint.FShowGrid = false;
  w.window->canvas().actResetView->trigger();
  w.pressTool("sbLine");
  settleFully(w);
  const int before = w.document().count();
  double clickMs = 0.0;
  for (auto _ : run) {
    // Across the whole sheet, a little off the horizontal.
    click(w, w.screenOf({2.0f, 503.0f}));
    const QPointF end = w.screenOf({1021.0f, 521.0f});
    double click = 0.0;
    run.SetIterationTime(secondsOf([&] {
      const int paints = w.counter->paints;
      click = secondsOf([&] {
        w.send(QEvent::MouseButtonPress, end, Qt::LeftButton, Qt::LeftButton);
        w.send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
      });
      w.waitForPaint(paints);
    }));
    clickMs += 1000.0 * click;
    if (w.document().count() != before + 1) throw std::runtime_error("the line tool drew no line");
    run.counters["intersections"] = double(w.state().document.FIntersections.Count());
    settleFully(w);
    w.send(QEvent::MouseButtonPress, end, Qt::RightButton, Qt::RightButton);
    w.send(QEvent::MouseButtonRelease, end, Qt::RightButton, Qt::NoButton);
    w.triggerShortcut("Ctrl+Z");
    settleFully(w);
  }
  // The click's own work, before the frame.
  run.counters["click_ms"] = benchmark::Counter(clickMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LineIntoCrossingLines)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

// 360,000 short lines 0.5 mm long, 1 mm apart in rows of 600: none meets another.
const fs::path& shortLinesFile()
{
  static const fs::path path = [] {
    const auto file = benchHome() / "documents" / "lines360k.skc";
    TShapeList doc;
    doc.clearPrintPagesInfo();
    for (int i = 0; i < 360000; ++i) {
      const float x = float(i % 600);
      const float y = float(i / 600);
      auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 0.5f, TStrokeDash::Solid, doc.getNextID());
      line->drawLinePath({x, y}, {x + 0.5f, y + 0.25f});
      doc.append(line.release());
    }
    writeDocumentFile(file, doc, {});
    return file;
  }();
  return path;
}

// Undo of a nudge (Ctrl+Right) of all 360,000 shapes, until the frame that shows them back.
void BM_UndoLargeNudge(benchmark::State& run)
{
  Window& w = emptyWindow();
  w.open(shortLinesFile());
  w.pressTool("sbSelect");
  w.window->canvas().actResetView->trigger();
  // Select All and the arrow keys work on the shapes while the canvas has the keyboard.
  w.window->activateWindow();
  w.window->canvas().pbox->setFocus();
  QCoreApplication::processEvents();
  for (auto _ : run) {
    // Undo puts back the unselected shapes of the step before.
    w.window->findChild<QAction*>("actSelectAll")->trigger();
    settleFully(w);
    const TPointF was = w.document()[0]->FStartPt;
    // The step Ctrl+Right takes.
    w.window->tools().canvasInput().NudgeSelection(1.0f, 0.0f);
    settleFully(w);
    if (w.document()[0]->FStartPt == was) throw std::runtime_error("the nudge moved nothing");
    run.SetIterationTime(secondsOf([&] {
      const int paints = w.counter->paints;
      w.triggerShortcut("Ctrl+Z");
      w.waitForPaint(paints);
    }));
    if (!(w.document()[0]->FStartPt == was)) throw std::runtime_error("Ctrl+Z did not put the shapes back");
    settleFully(w);
  }
  run.counters["shapes"] = double(w.document().count());
  w.document().clear();
  w.state().document.FIntersections.Clear();
  w.settle();
}
BENCHMARK(BM_UndoLargeNudge)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The 10,000 pattern pieces of the paste row, 100,000 shapes, written once for this run.
const fs::path& pattern100kFile()
{
  static const fs::path path = [] {
    const auto file = benchHome() / "documents" / "pattern100k.skc";
    const PrickingIronGroupList irons = bench::patternIrons();
    TShapeList doc;
    doc.clearPrintPagesInfo();
    bench::patternPieces(doc, irons[0]->sharedPrickingIron(), 10000, 140);
    writeDocumentFile(file, doc, {});
    doc.clearAll();
    return file;
  }();
  return path;
}

void BM_PasteFollowsPointer(benchmark::State& run)
{
  Window& w = emptyWindow();
  w.open(pattern100kFile());
  w.pressTool("sbSelect");
  w.window->canvas().actResetView->trigger();
  // The edit commands act on the shapes while the canvas has the keyboard.
  w.window->activateWindow();
  w.window->canvas().pbox->setFocus();
  w.settle();
  const int shapes = w.document().count();
  w.window->findChild<QAction*>("actSelectAll")->trigger();
  w.window->findChild<QAction*>("actCopyToClipboard")->trigger();
  w.settle();
  const QPointF centre = w.canvas().rect().center();
  double moveMs = 0.0, clickMs = 0.0;
  for (auto _ : run) {
    w.send(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    w.window->findChild<QAction*>("actPasteFromClipboard")->trigger();
    w.settle();
    if (w.document().count() != 2 * shapes || !w.state().input.FIsShapeDragging)
      throw std::runtime_error("the paste does not follow the pointer");
    const TPointF was = w.document()[shapes]->FStartPt;
    double moves = 0.0;
    QPointF at = centre;
    for (int i = 1; i <= 10; ++i) {
      at = centre + QPointF(17.0 * i, 9.0 * i);
      moves += secondsOf([&] { w.step([&] { w.send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }); });
    }
    const double click = secondsOf([&] {
      w.step([&] { w.send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); });
      w.step([&] { w.send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); });
    });
    run.SetIterationTime(moves + click);
    moveMs += 1000.0 * moves / 10.0;
    clickMs += 1000.0 * click;
    if (w.state().input.FIsShapeDragging || w.document()[shapes]->FStartPt == was)
      throw std::runtime_error("the click did not put the moved copies down");
    w.settle();
    // The placing and the paste are a step each.
    for (int undo = 0; undo < 2; ++undo) {
      w.triggerShortcut("Ctrl+Z");
      w.settle();
    }
    if (w.document().count() != shapes) throw std::runtime_error("Ctrl+Z did not take the paste back");
  }
  run.counters["move_ms"] = moveMs / double(run.iterations());
  run.counters["click_ms"] = clickMs / double(run.iterations());
  run.counters["pasted"] = double(shapes);
  w.document().clear();
  w.state().document.FIntersections.Clear();
  w.settle();
}
BENCHMARK(BM_PasteFollowsPointer)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
