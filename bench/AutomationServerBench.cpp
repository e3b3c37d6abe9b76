// The automation interface under load: GET /doc on the 10,000-shape pattern document, sent by
// keep-alive clients on their own threads through the loopback server and the hand-off to the
// one thread that runs the routes (standing for the window's thread, which wakes on every
// request). Reports the requests answered per second and the 99th-percentile round trip.
#include "BenchDrawing.h"
#include "automation/McpDispatch.h"
#include "automation/McpHandOff.h"
#include "automation/McpServer.h"
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "tools/EditContext.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace skivora;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 4;
constexpr int kRequestsPerClient = 500;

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
  EditorServices services;
  EditContext edit{state, services};
  LinePalette palette;
  McpWindowServices window;
  PrickingIronGroupList irons;

  Editor()
  {
    state.CreateDocument();
    irons.push_back(std::make_unique<TPrickingIronGroup>(true));
    irons[0]->PrickingIron().FBladeType = "D";
    irons[0]->PrickingIron().FPitch = 4.0f;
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
  TSKMCPServer server(0, [&](const McpRequest& r) { return handOff.handle(r); });
  server.Start();
  const McpHandOff::Runner run = [&](const McpRequest& r) {
    return mcpDispatch(McpContext{editor.edit, editor.palette, editor.window}, r);
  };

  std::vector<double> latenciesMs;
  int64_t answered = 0;
  int64_t failed = 0;
  double seconds = 0.0;
  for (auto _ : st) {
    std::atomic<int> running = kClients;
    std::mutex latencyMutex;
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&] {
        httplib::Client cli("127.0.0.1", server.port());
        cli.set_keep_alive(true);
        cli.set_tcp_nodelay(true);
        std::vector<double> mine;
        mine.reserve(kRequestsPerClient);
        int64_t bad = 0;
        for (int i = 0; i < kRequestsPerClient; ++i) {
          const auto sent = Clock::now();
          const auto res = cli.Get("/doc");
          if (!res || res->status != 200) ++bad;
          mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        }
        std::lock_guard lock(latencyMutex);
        latenciesMs.insert(latenciesMs.end(), mine.begin(), mine.end());
        failed += bad;
        --running;
        mainThread.wake();
      });
    }
    // This thread is the window's: it runs what waits whenever it is woken.
    while (running > 0) {
      mainThread.wait(std::chrono::milliseconds(5));
      handOff.runPending(run);
    }
    for (auto& t : clients) t.join();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    answered += int64_t(kClients) * kRequestsPerClient;
  }
  handOff.shutDown();
  server.Stop();

  std::sort(latenciesMs.begin(), latenciesMs.end());
  st.counters["requests_per_s"] = double(answered) / seconds;
  st.counters["p50_ms"] = latenciesMs.empty() ? 0.0 : latenciesMs[latenciesMs.size() / 2];
  st.counters["p99_ms"] = latenciesMs.empty() ? 0.0 : latenciesMs[latenciesMs.size() * 99 / 100];
  st.counters["failed"] = double(failed);
  st.SetItemsProcessed(answered);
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
