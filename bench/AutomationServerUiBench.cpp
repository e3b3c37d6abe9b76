// The automation interface in the program's window: GET /doc on the 10,000-shape pattern
// document opened in the main window, sent by keep-alive clients through the loopback server and
// the window's hand-off, the window's thread woken by a queued call in its event loop as in the
// program. Reports as the model benchmark beside it does, for comparison.
#include "BenchApplication.h"
#include "KeepAliveClients.h"
#include "automation/ui/AutomationController.h"
#include "shell/ui/TfrmSkiv.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace skivora;

namespace {

// Runs the window's event loop until nothing is left to do, the grid picture's rest included.
void settle(ui::TfrmSkiv& w)
{
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  while (w.canvas().pbox->gridSettlePending()) {
    QThread::msleep(2);
    QCoreApplication::processEvents();
  }
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void BM_GetDocThroughTheWindow(benchmark::State& st)
{
  ui::TfrmSkiv& w = bench::benchWindow();
  if (!w.loadProject(bench::patternDocumentFile().string())) throw std::runtime_error("the document was not opened");
  settle(w);
  ui::AutomationController automation(w.tools(), w.canvas(), w.lint(), 0);
  automation.Start();

  bench::KeepAliveClients clients(automation.port(), "/doc");
  for (auto _ : st) {
    clients.round(
        [](const std::atomic<int>& running) {
          while (running > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        },
        // Wakes the event loop, so that it sees the clients have finished.
        [&] {
          QMetaObject::invokeMethod(
              &automation, [] {}, Qt::QueuedConnection);
        });
  }
  automation.Stop();
  clients.report(st);
}
BENCHMARK(BM_GetDocThroughTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
