#include "automation/McpHandOff.h"

#include "automation/McpValues.h"

#include <condition_variable>
#include <memory>
#include <optional>
#include <utility>

namespace skivora {

McpHandOff::~McpHandOff()
{
  shutDown();
}

McpReply McpHandOff::shuttingDownReply()
{
  return {503, McpErrorReply("shutting down")};
}

void McpHandOff::submit(McpRequest request, McpReplySink reply)
{
  bool queued = false;
  bool wakeMainThread = false;
  {
    std::lock_guard lock(m_mutex);
    if (!m_shuttingDown) {
      m_waiting.push_back({std::move(request), std::move(reply)});
      queued = true;
      wakeMainThread = !std::exchange(m_woken, true);
    }
  }
  if (!queued) return reply(shuttingDownReply());
  // Woken after the lock is let go: the main thread, once awake, takes it at once, and would
  // otherwise wait for this thread to be scheduled again. A wake-up that comes after shutDown
  // finds nothing to run.
  if (wakeMainThread) m_mainThread.wake();
}

McpReply McpHandOff::handle(McpRequest request)
{
  // The waiting thread sleeps on a lock of its own: a reply wakes only the thread it is for.
  struct Waiter {
    std::mutex mutex;
    std::condition_variable replied;
    std::optional<McpReply> reply;
  };
  auto waiter = std::make_shared<Waiter>();
  submit(std::move(request), [waiter](McpReply reply) {
    {
      std::lock_guard lock(waiter->mutex);
      waiter->reply = std::move(reply);
    }
    waiter->replied.notify_one();
  });
  std::unique_lock lock(waiter->mutex);
  waiter->replied.wait(lock, [&] { return waiter->reply.has_value(); });
  return std::move(*waiter->reply);
}

void McpHandOff::runPending(const Runner& run)
{
  if (m_running) return;
  m_running = true;
  for (;;) {
    Job job;
    {
      std::lock_guard lock(m_mutex);
      if (m_waiting.empty() || m_shuttingDown) {
        m_woken = false;
        break;
      }
      job = std::move(m_waiting.front());
      m_waiting.pop_front();
    }
    McpReply reply;
    try {
      reply = run(job.request);
    } catch (const std::exception& e) {
      reply = {500, McpErrorReply(e.what())};
    } catch (...) {
      reply = {500, McpErrorReply("unexpected failure")};
    }
    job.reply(std::move(reply));
  }
  m_running = false;
}

bool McpHandOff::hasPending() const
{
  std::lock_guard lock(m_mutex);
  return !m_waiting.empty();
}

size_t McpHandOff::waitingCount() const
{
  std::lock_guard lock(m_mutex);
  return m_waiting.size();
}

void McpHandOff::shutDown()
{
  std::deque<Job> waiting;
  {
    std::lock_guard lock(m_mutex);
    m_shuttingDown = true;
    waiting.swap(m_waiting);
  }
  for (Job& job : waiting) job.reply(shuttingDownReply());
}

bool McpHandOff::isShuttingDown() const
{
  std::lock_guard lock(m_mutex);
  return m_shuttingDown;
}

} // namespace skivora
