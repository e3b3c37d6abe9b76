#include "automation/McpHandOff.h"

#include "automation/McpValues.h"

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

void McpHandOff::Job::answer(McpReply reply)
{
  {
    std::lock_guard lock(m_mutex);
    m_reply = std::move(reply);
    m_done = true;
  }
  m_replied.notify_one();
}

McpReply McpHandOff::Job::awaitReply()
{
  std::unique_lock lock(m_mutex);
  m_replied.wait(lock, [this] { return m_done; });
  return std::move(m_reply);
}

McpReply McpHandOff::handle(McpRequest request)
{
  auto job = std::make_shared<Job>(std::move(request));
  bool wakeMainThread = false;
  {
    std::lock_guard lock(m_mutex);
    if (m_shuttingDown) return shuttingDownReply();
    m_waiting.push_back(job);
    wakeMainThread = !std::exchange(m_woken, true);
  }
  // Woken after the lock is let go: the main thread, once awake, takes it at once, and would
  // otherwise wait for this thread to be scheduled again. A wake-up that comes after shutDown
  // finds nothing to run.
  if (wakeMainThread) m_mainThread.wake();
  return job->awaitReply();
}

void McpHandOff::runPending(const Runner& run)
{
  if (m_running) return;
  m_running = true;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::lock_guard lock(m_mutex);
      if (m_waiting.empty() || m_shuttingDown) {
        m_woken = false;
        break;
      }
      job = m_waiting.front();
      m_waiting.pop_front();
    }
    McpReply reply;
    try {
      reply = run(job->request);
    } catch (const std::exception& e) {
      reply = {500, McpErrorReply(e.what())};
    } catch (...) {
      reply = {500, McpErrorReply("unexpected failure")};
    }
    job->answer(std::move(reply));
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
  std::deque<std::shared_ptr<Job>> waiting;
  {
    std::lock_guard lock(m_mutex);
    m_shuttingDown = true;
    waiting.swap(m_waiting);
  }
  for (const auto& job : waiting) job->answer(shuttingDownReply());
}

bool McpHandOff::isShuttingDown() const
{
  std::lock_guard lock(m_mutex);
  return m_shuttingDown;
}

} // namespace skivora
