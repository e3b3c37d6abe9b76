#pragma once
// The hand-off between the server and the main thread, which alone touches the document. The
// server queues each request with the place its reply goes and carries on with other
// connections; the main thread runs the waiting requests one after the other when it may (its
// side decides when: not inside a modal dialog or a drag) and hands each reply to its sink.
// Shutting down answers every waiting and every later request 503 at once, so that stopping the
// server never waits for a main thread that is busy stopping it.
#include "automation/McpContext.h"

#include <deque>
#include <functional>
#include <mutex>

namespace skivora {

// The main thread as the hand-off sees it.
class McpMainThread {
public:
  virtual ~McpMainThread() = default;
  // Called on the thread that queued a request: the main thread is to call
  // McpHandOff::runPending soon, and again later if it cannot run requests now. Not called again
  // until runPending has found nothing left to run, so a burst of requests costs the main thread
  // one wake-up. Must not wait for the main thread.
  virtual void wake() = 0;
};

class McpHandOff {
public:
  using Runner = std::function<McpReply(const McpRequest&)>;

  explicit McpHandOff(McpMainThread& mainThread) : m_mainThread(mainThread) {}
  McpHandOff(const McpHandOff&) = delete;
  McpHandOff& operator=(const McpHandOff&) = delete;
  ~McpHandOff();

  // Any thread: queues the request. `reply` is called once: on the main thread by runPending,
  // or at once with the 503 reply while shutting down (on the calling thread, or on the thread
  // that shuts down).
  void submit(McpRequest request, McpReplySink reply);
  // Any thread but the main one: queues the request and waits for its reply.
  McpReply handle(McpRequest request);

  // Main thread: runs the waiting requests in their order of arrival, one at a time, including
  // those that arrive meanwhile. A call made while a request runs (a nested event loop) does
  // nothing. A runner that throws answers its request 500.
  void runPending(const Runner& run);
  bool hasPending() const;
  size_t waitingCount() const;

  // Main thread: waiting requests and every later one are answered 503 {"error":"shutting down"}.
  void shutDown();
  bool isShuttingDown() const;

  static McpReply shuttingDownReply();

private:
  struct Job {
    McpRequest request;
    McpReplySink reply;
  };

  McpMainThread& m_mainThread;
  mutable std::mutex m_mutex;
  std::deque<Job> m_waiting;
  bool m_shuttingDown = false;
  bool m_woken = false;   // the main thread has been woken and has not yet found the queue empty
  bool m_running = false; // main thread only
};

} // namespace skivora
