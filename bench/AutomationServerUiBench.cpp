// The automation interface in the program's window: GET /doc on the 10,000-shape pattern
// document opened in the main window, sent by keep-alive clients through the loopback server and
// the window's hand-off, the window's thread woken by a queued call in its event loop as in the
// program. Reports as the model benchmark beside it does, for comparison. Also one edit, POST
// /shapes/line, on a document of 10,000 and of 30,000 lines: the round trip of one request from
// a client, the window's thread running its event loop meanwhile.
#include "BenchApplication.h"
#include "KeepAliveClients.h"
#include "automation/ui/AutomationController.h"
#include "document/DocumentFile.h"
#include "shell/ui/TfrmSkiv.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <httplib.h>
#include <stdexcept>
#include <string>
#include <thread>

using namespace skivora;

namespace {

// Runs the window's event loop until nothing is left to do, the grid picture's rest included.
void settle(ui::TfrmSkiv& w)
{
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  while (w.canvas().pbox->gridSettlePending() || w.canvas().pbox->longPaintPending()) {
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

// A document of `lines` lines meeting end to end, as a file of this run.
std::string lineDocumentFile(int lines)
{
  const auto file = bench::benchHome() / "documents" / ("lines-" + std::to_string(lines) + ".skc");
  TShapeList doc;
  doc.clearPrintPagesInfo();
  for (int i = 0; i < lines; ++i) doc.add(bench::chainLine(i, doc.getNextID()), 0);
  writeDocumentFile(file, doc, {});
  doc.clearAll();
  return file.string();
}

void BM_AddLineThroughTheWindow(benchmark::State& st)
{
  ui::TfrmSkiv& w = bench::benchWindow();
  if (!w.loadProject(lineDocumentFile(int(st.range(0))))) throw std::runtime_error("the document was not opened");
  settle(w);
  ui::AutomationController automation(w.tools(), w.canvas(), w.lint(), 0);
  automation.Start();
  httplib::Client client("127.0.0.1", automation.port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  int n = 0;
  for (auto _ : st) {
    const int y = -1 - n++ % 50; // whole millimetres: the text needs no decimal separator
    const std::string body =
        "{\"x1\":0,\"y1\":" + std::to_string(y) + ",\"x2\":30,\"y2\":" + std::to_string(y + 2) + "}";
    std::atomic<bool> answered = false;
    bool ok = false;
    double ms = 0.0;
    std::thread sender([&] {
      const auto sent = std::chrono::steady_clock::now();
      const auto res = client.Post("/shapes/line", body, "application/json");
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
      ok = res && res->status == 200;
      answered = true;
      QMetaObject::invokeMethod(
          &automation, [] {}, Qt::QueuedConnection);
    });
    while (!answered) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    sender.join();
    if (!ok) st.SkipWithError("the line was not added");
    st.SetIterationTime(ms / 1000.0);
    settle(w);
  }
  automation.Stop();
}
BENCHMARK(BM_AddLineThroughTheWindow)
    ->Arg(10000)
    ->Arg(30000)
    ->ArgName("lines")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace
