#pragma once
// The hand-off between the server's connection threads and the main thread, which alone touches
// the document. A connection thread queues its request and waits; the main thread runs the
// waiting requests one after the other when it may (its side decides when: not inside a modal
// dialog or a drag) and hands each reply back. Shutting down answers every waiting and every
// later request 503 at once, so that stopping the server, which joins the connection threads,
// never waits for a main thread that is busy stopping it.
#include "automation/McpContext.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace skivora {

// The main thread as the hand-off sees it.
class McpMainThread {
public:
  virtual ~McpMainThread() = default;
  // Called on a connection thread with a request waiting: the main thread is to call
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

  // Connection thread: queues the request and waits for its reply.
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
  // One request and its reply. The connection thread sleeps on its own job, with a lock of its
  // own: a reply wakes only the thread it is for, and that thread does not then contend for the
  // queue's lock with the main thread taking the next request.
  class Job {
  public:
    explicit Job(McpRequest r) : request(std::move(r)) {}
    const McpRequest request;
    void answer(McpReply reply);
    McpReply awaitReply();

  private:
    std::mutex m_mutex;
    std::condition_variable m_replied;
    McpReply m_reply;
    bool m_done = false;
  };

  McpMainThread& m_mainThread;
  mutable std::mutex m_mutex;
  std::deque<std::shared_ptr<Job>> m_waiting;
  bool m_shuttingDown = false;
  bool m_woken = false;   // the main thread has been woken and has not yet found the queue empty
  bool m_running = false; // main thread only
};

} // namespace skivora
