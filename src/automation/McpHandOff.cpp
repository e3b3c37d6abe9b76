#include "automation/McpHandOff.h"

#include "automation/McpValues.h"

namespace skivora {

McpHandOff::~McpHandOff()
{
  shutDown();
}

McpReply McpHandOff::shuttingDownReply()
{
  return {503, McpErrorReply("shutting down")};
}

McpReply McpHandOff::handle(McpRequest request)
{
  auto job = std::make_shared<Job>();
  job->request = std::move(request);
  std::unique_lock lock(m_mutex);
  if (m_shuttingDown) return shuttingDownReply();
  m_waiting.push_back(job);
  // Woken under the lock: once shutDown has run, no connection thread reaches the main thread.
  if (!m_woken) {
    m_woken = true;
    m_mainThread.wake();
  }
  job->replied.wait(lock, [&] { return job->done; });
  return std::move(job->reply);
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
    {
      std::lock_guard lock(m_mutex);
      job->reply = std::move(reply);
      job->done = true;
    }
    job->replied.notify_one();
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
  std::deque<std::shared_ptr<Job>> answered;
  {
    std::lock_guard lock(m_mutex);
    m_shuttingDown = true;
    for (const auto& job : m_waiting) {
      job->reply = shuttingDownReply();
      job->done = true;
    }
    answered.swap(m_waiting);
  }
  for (const auto& job : answered) job->replied.notify_one();
}

bool McpHandOff::isShuttingDown() const
{
  std::lock_guard lock(m_mutex);
  return m_shuttingDown;
}

} // namespace skivora
