#pragma once
// A cpp-httplib server on 127.0.0.1 at a port the system picks, for tests of the program's web
// requests. Handlers that stall wait on release(), which the destructor calls, so no test waits
// for a stalled handler longer than it takes to end.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>

namespace skivora::test {

class LocalHttpServer {
public:
  LocalHttpServer()
  {
    server.set_logger([this](const httplib::Request&, const httplib::Response&) { ++m_requests; });
  }
  ~LocalHttpServer()
  {
    release();
    server.stop();
    if (m_thread.joinable()) m_thread.join();
  }

  // Starts listening once the handlers are set.
  void start()
  {
    m_port = server.bind_to_any_port("127.0.0.1");
    // The socket listens from here on; stop() ends the loop only once it runs.
    m_thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
  int port() const { return m_port; }
  // Requests answered so far (a request cut off by the client may not count).
  int requests() const { return m_requests; }
  // Requests that reached a handler, counted before it answers.
  std::atomic<int> arrivals = 0;

  // Blocks a handler until released or the time is up.
  void stall(std::chrono::milliseconds upTo = std::chrono::seconds(10))
  {
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, upTo, [this] { return m_released; });
  }
  void release()
  {
    {
      const std::lock_guard lock(m_mutex);
      m_released = true;
    }
    m_wake.notify_all();
  }
  bool released()
  {
    const std::lock_guard lock(m_mutex);
    return m_released;
  }

  httplib::Server server;

private:
  int m_port = 0;
  std::atomic<int> m_requests = 0;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_released = false;
};

} // namespace skivora::test
