// The automation interface under load: GET /doc on the 10,000-shape pattern document, sent by
// keep-alive clients on their own threads through the loopback server and the hand-off to the
// one thread that runs the routes (standing for the window's thread: it sleeps until the
// hand-off wakes it). Reports the requests answered per second and the 99th-percentile round
// trip; AutomationServerUiBench measures the same through the window's own event loop. Also one
// edit (POST /shapes/line) on a document of 10,000 and of 30,000 lines.
#include "BenchDrawing.h"
#include "KeepAliveClients.h"
#include "automation/McpDispatch.h"
#include "automation/McpHandOff.h"
#include "automation/McpServer.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/UndoHistory.h"
#include "tools/EditContext.h"
#include "tools/QuietEditorServices.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <fmt/format.h>
#include <mutex>

using namespace skivora;

namespace {

// The thread that owns the editor: it sleeps until the hand-off wakes it.
class WakeSignal final : public McpMainThread {
public:
  void wake() override
  {
    {
      std::lock_guard lock(m_mutex);
      m_woken = true;
    }
    m_cv.notify_one();
  }
  // Waits for a wake-up or the time; true when woken.
  bool wait(std::chrono::milliseconds time)
  {
    std::unique_lock lock(m_mutex);
    const bool woken = m_cv.wait_for(lock, time, [this] { return m_woken; });
    m_woken = false;
    return woken;
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_woken = false;
};

struct Editor {
  EditorState state;
  skivora::QuietEditorServices services;
  EditContext edit{state, services};
  LinePalette palette;
  McpWindowServices window;
  PrickingIronGroupList irons = bench::patternIrons();

  Editor()
  {
    state.CreateDocument();
    bench::patternPieces(*state.document.PathList, irons[0]->sharedPrickingIron());
    for (TSK_Path* shape : *state.document.PathList) shape->getBoundary(false); // as painted
  }
  ~Editor() { state.document.PathList->clearAll(); }
};

void BM_GetDocThroughServerAndHandOff(benchmark::State& st)
{
  Editor editor;
  WakeSignal mainThread;
  McpHandOff handOff(mainThread);
  TSKMCPServer server(
      0, TSKMCPAsyncHandler([&](McpRequest r, McpReplySink reply) { handOff.submit(std::move(r), std::move(reply)); }));
  server.Start();
  const McpHandOff::Runner run = [&](const McpRequest& r) {
    return mcpDispatch(McpContext{editor.edit, editor.palette, editor.window}, r);
  };

  bench::KeepAliveClients clients(server.port(), "/doc");
  for (auto _ : st) {
    // This thread is the window's: it runs what waits whenever it is woken.
    clients.round(
        [&](const std::atomic<int>& running) {
          while (running > 0) {
            mainThread.wait(std::chrono::milliseconds(5));
            handOff.runPending(run);
          }
        },
        [&] { mainThread.wake(); });
  }
  handOff.shutDown();
  server.Stop();
  clients.report(st);
}
BENCHMARK(BM_GetDocThroughServerAndHandOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

namespace {

// The route alone on the window's thread, for comparison with the round trip above.
void BM_GetDocRoute(benchmark::State& st)
{
  Editor editor;
  const McpContext ctx{editor.edit, editor.palette, editor.window};
  for (auto _ : st) benchmark::DoNotOptimize(mcpDispatch(ctx, {"GET", "/doc", ""}));
}
BENCHMARK(BM_GetDocRoute)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// One edit through the automation interface on a document of 10,000 (and 30,000) lines: POST
// /shapes/line on the window's thread, as the hand-off runs it: the line, its intersections,
// the undo step.
void BM_AddLineRoute(benchmark::State& st)
{
  EditorState state;
  skivora::QuietEditorServices services;
  EditContext edit{state, services};
  LinePalette palette;
  McpWindowServices window;
  state.CreateDocument();
  TShapeList& doc = *state.document.PathList;
  for (int i = 0; i < int(st.range(0)); ++i) doc.add(bench::chainLine(i, doc.getNextID()), 0);
  for (TSK_Path* shape : doc) shape->getBoundary(false); // as painted
  BuildIntersections(doc, state.document.FIntersections, false);
  TakeUndoSnapshot(edit);
  const McpContext ctx{edit, palette, window};
  int n = 0;
  for (auto _ : st) {
    const float y = -1.0f - float(n++ % 50);
    const McpReply reply =
        mcpDispatch(ctx, {"POST", "/shapes/line", fmt::format(R"({{"x1":0,"y1":{},"x2":30,"y2":{}}})", y, y + 2)});
    if (reply.status != 200) st.SkipWithError("the line was not added");
  }
  doc.clearAll();
}
BENCHMARK(BM_AddLineRoute)->Arg(10000)->Arg(30000)->ArgName("lines")->Unit(benchmark::kMillisecond);

} // namespace
