#pragma once
// The automation interface without a window: an editor with a palette for the routes, and a
// server on a free loopback port whose requests a thread of the test runs, as the window's
// thread does in the program.
#include "automation/McpDispatch.h"
#include "automation/McpHandOff.h"
#include "automation/McpServer.h"
#include "canvas/LinePalette.h"
#include "platform/Json.h"
#include "tools/EditTestSupport.h"

#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>

namespace skivora::test {

struct McpEditor : EditEditor {
  LinePalette palette;
  McpWindowServices window;

  McpContext context() { return {ctx, palette, window}; }
  McpReply request(const std::string& method, const std::string& path, const std::string& body = {})
  {
    return mcpDispatch(context(), {method, path, body});
  }
  // The reply body of a request that must succeed, parsed.
  JsonValue json(const std::string& method, const std::string& path, const std::string& body = {})
  {
    const McpReply reply = request(method, path, body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return parseJsonText(reply.body);
  }
};

// A thread of the test standing for the window's thread: it runs the waiting requests whenever
// the hand-off wakes it, through `run`.
class TestMainThread final : public McpMainThread {
public:
  explicit TestMainThread(McpHandOff::Runner run) : m_run(std::move(run)) {}
  ~TestMainThread() override { stop(); }

  void start(McpHandOff& handOff)
  {
    m_handOff = &handOff;
    m_thread = std::thread([this] {
      std::unique_lock lock(m_mutex);
      for (;;) {
        m_wake.wait(lock, [this] { return m_woken || m_stop; });
        if (m_stop) return;
        m_woken = false;
        if (m_paused) continue;
        lock.unlock();
        m_handOff->runPending(m_run);
        lock.lock();
      }
    });
  }
  void wake() override
  {
    std::lock_guard lock(m_mutex);
    m_woken = true;
    m_wake.notify_all();
  }
  // While paused, requests wait (a modal dialog in the program).
  void setPaused(bool paused)
  {
    {
      std::lock_guard lock(m_mutex);
      m_paused = paused;
    }
    if (!paused) wake();
  }
  void stop()
  {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
      m_wake.notify_all();
    }
    if (m_thread.joinable()) m_thread.join();
  }

private:
  McpHandOff::Runner m_run;
  McpHandOff* m_handOff = nullptr;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_woken = false;
  bool m_paused = false;
  bool m_stop = false;
};

// Server, hand-off and main thread on a free port.
struct LoopbackInterface {
  TestMainThread mainThread;
  McpHandOff handOff{mainThread};
  TSKMCPServer server;

  explicit LoopbackInterface(McpHandOff::Runner run, McpServerLimits limits = {})
      : mainThread(std::move(run)), server(0, TSKMCPAsyncHandler([this](McpRequest r, McpReplySink reply) {
                                             handOff.submit(std::move(r), std::move(reply));
                                           }),
                                           limits)
  {
    mainThread.start(handOff);
    server.Start();
  }
  ~LoopbackInterface()
  {
    handOff.shutDown();
    server.Stop();
    mainThread.stop();
  }
  httplib::Client client() const
  {
    httplib::Client c("127.0.0.1", server.port());
    c.set_read_timeout(10, 0);
    return c;
  }
};

} // namespace skivora::test
