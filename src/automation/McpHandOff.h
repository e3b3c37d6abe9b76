#pragma once
// The hand-off between the server and the main thread, which alone touches the document. The
// server queues each request with the place its reply goes and carries on with other
// connections; the main thread runs the waiting requests one after the other when it may (its
// side decides when). While the window is busy (a modal dialog, a pop-up menu or a drag) it may
// still run the reads, which change nothing a dialog or drag holds, and leave the changes
// waiting.
//
// With a patience, no request waits longer than that to begin: one that has not begun by then
// is taken out of the queue and answered 503 "window busy" with a Retry-After, so that a client
// is never left hanging and a change it was told failed never runs later. Taking a request out
// to run it and taking it out to refuse it happen under one lock, so each happens at most once.
//
// Shutting down answers every waiting and every later request 503 at once, so that stopping the
// server never waits for a main thread that is busy stopping it.
#include "automation/McpContext.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace skivora {

// The main thread as the hand-off sees it.
class McpMainThread {
public:
  virtual ~McpMainThread() = default;
  // Called on the thread that queued a request: the main thread is to call
  // McpHandOff::runPending soon, and again later while requests it could not run now wait. Not
  // called again until the queue has been found empty, so a burst of requests costs the main
  // thread one wake-up. Must not wait for the main thread.
  virtual void wake() = 0;
};

class McpHandOff {
public:
  using Runner = std::function<McpReply(const McpRequest&)>;

  using Clock = std::chrono::steady_clock;

  // Which waiting requests runPending may run.
  enum class Runs {
    All,
    ReadsOnly, // the window is busy: the reads run, the changes keep waiting
  };

  // Without a patience a request waits until the main thread runs it or the hand-off shuts down.
  explicit McpHandOff(McpMainThread& mainThread, std::optional<std::chrono::milliseconds> patience = std::nullopt);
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
  // those that arrive meanwhile; with ReadsOnly, only the reads among them, the changes keeping
  // their place. A call made while a request runs (a nested event loop) does nothing. A runner
  // that throws answers its request 500.
  void runPending(const Runner& run, Runs runs = Runs::All);
  bool hasPending() const;
  size_t waitingCount() const;

  // Main thread: waiting requests and every later one are answered 503 {"error":"shutting down"}.
  void shutDown();
  bool isShuttingDown() const;

  static McpReply shuttingDownReply();
  static McpReply busyReply();
  // A request that changes nothing: GET (every GET route reads) and HEAD, in any letter case.
  static bool isRead(const McpRequest& request);

private:
  struct Job {
    McpRequest request;
    McpReplySink reply;
    Clock::time_point arrived;
  };

  McpMainThread& m_mainThread;
  mutable std::mutex m_mutex;
  std::deque<Job> m_waiting;
  bool m_shuttingDown = false;
  bool m_woken = false;   // the main thread has been woken and has not yet found the queue empty
  bool m_running = false; // main thread only
  std::optional<std::chrono::milliseconds> m_patience;
  std::condition_variable m_queueChanged; // wakes the refusing thread
  std::thread m_refuser;                  // answers the requests waiting past the patience

  void refuseOverdue();
  bool takeNext(Runs runs, Job& job);
};

} // namespace skivora
