#pragma once
// Keep-alive clients of the automation interface on their own threads, each sending one request
// after the other and timing every round trip, while the benchmark's own thread stands for the
// window's thread (or is it). Reports the requests answered per second, the median and the
// 99th-percentile round trip, and the failed requests.
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skivora::bench {

class KeepAliveClients {
public:
  static constexpr int kClients = 4;
  static constexpr int kRequestsPerClient = 500;

  KeepAliveClients(int port, std::string path) : m_port(port), m_path(std::move(path)) {}

  // One round: every client sends its requests while `serve` runs on this thread until
  // `running` is 0. A client that has finished calls `finished` on its own thread.
  void round(const std::function<void(const std::atomic<int>& running)>& serve, const std::function<void()>& finished)
  {
    std::atomic<int> running = kClients;
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&] {
        send();
        --running;
        finished();
      });
    serve(running);
    for (auto& t : clients) t.join();
    m_seconds += std::chrono::duration<double>(Clock::now() - start).count();
    m_answered += int64_t(kClients) * kRequestsPerClient;
  }

  void report(benchmark::State& st)
  {
    std::sort(m_latenciesMs.begin(), m_latenciesMs.end());
    const auto percentile = [&](size_t p) {
      return m_latenciesMs.empty() ? 0.0 : m_latenciesMs[m_latenciesMs.size() * p / 100];
    };
    st.counters["requests_per_s"] = m_seconds > 0.0 ? double(m_answered) / m_seconds : 0.0;
    st.counters["p50_ms"] = percentile(50);
    st.counters["p99_ms"] = percentile(99);
    st.counters["failed"] = double(m_failed);
    st.SetItemsProcessed(m_answered);
  }

private:
  using Clock = std::chrono::steady_clock;

  int m_port;
  std::string m_path;
  std::mutex m_mutex;
  std::vector<double> m_latenciesMs;
  int64_t m_answered = 0;
  int64_t m_failed = 0;
  double m_seconds = 0.0;

  void send()
  {
    httplib::Client cli("127.0.0.1", m_port);
    cli.set_keep_alive(true);
    cli.set_tcp_nodelay(true);
    std::vector<double> mine;
    mine.reserve(kRequestsPerClient);
    int64_t bad = 0;
    for (int i = 0; i < kRequestsPerClient; ++i) {
      const auto sent = Clock::now();
      const auto res = cli.Get(m_path);
      if (!res || res->status != 200) ++bad;
      mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    std::lock_guard lock(m_mutex);
    m_latenciesMs.insert(m_latenciesMs.end(), mine.begin(), mine.end());
    m_failed += bad;
  }
};

} // namespace skivora::bench
