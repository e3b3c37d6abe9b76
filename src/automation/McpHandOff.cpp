#include "automation/McpHandOff.h"

#include "automation/McpValues.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace skivora {
namespace {

// What a refused client is told to wait before asking again: dialogs close at a person's pace.
constexpr int kBusyRetryAfterSeconds = 2;

} // namespace

McpHandOff::McpHandOff(McpMainThread& mainThread, std::optional<std::chrono::milliseconds> patience)
    : m_mainThread(mainThread), m_patience(patience)
{
  if (m_patience) m_refuser = std::thread([this] { refuseOverdue(); });
}

McpHandOff::~McpHandOff()
{
  shutDown();
}

McpReply McpHandOff::shuttingDownReply()
{
  return {503, McpErrorReply("shutting down")};
}

McpReply McpHandOff::busyReply()
{
  return {503, McpErrorReply("window busy"), kBusyRetryAfterSeconds};
}

bool McpHandOff::isRead(const McpRequest& request)
{
  return equalsIgnoringAsciiCase(request.method, "GET") || equalsIgnoringAsciiCase(request.method, "HEAD");
}

// The refusing thread sleeps until the oldest waiting request is due, takes out every request
// due by then and answers it, and sleeps again; it ends when the hand-off shuts down.
void McpHandOff::refuseOverdue()
{
  std::unique_lock lock(m_mutex);
  while (!m_shuttingDown) {
    if (m_waiting.empty()) {
      m_queueChanged.wait(lock);
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (now < m_waiting.front().arrived + *m_patience) {
      m_queueChanged.wait_until(lock, m_waiting.front().arrived + *m_patience);
      continue;
    }
    // The queue stays in order of arrival, so the overdue requests are at its front.
    std::deque<Job> overdue;
    while (!m_waiting.empty() && m_waiting.front().arrived + *m_patience <= now) {
      overdue.push_back(std::move(m_waiting.front()));
      m_waiting.pop_front();
    }
    // A request that comes next wakes the main thread again.
    if (m_waiting.empty()) m_woken = false;
    lock.unlock();
    for (Job& job : overdue) job.reply(busyReply());
    lock.lock();
  }
}

void McpHandOff::submit(McpRequest request, McpReplySink reply)
{
  bool queued = false;
  bool wakeMainThread = false;
  {
    std::lock_guard lock(m_mutex);
    if (!m_shuttingDown) {
      m_waiting.push_back({std::move(request), std::move(reply), Clock::now()});
      queued = true;
      wakeMainThread = !std::exchange(m_woken, true);
    }
  }
  if (!queued) return reply(shuttingDownReply());
  m_queueChanged.notify_one();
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

bool McpHandOff::takeNext(Runs runs, Job& job)
{
  std::lock_guard lock(m_mutex);
  if (!m_shuttingDown) {
    const auto next = runs == Runs::All ? m_waiting.begin()
                                        : std::find_if(m_waiting.begin(), m_waiting.end(),
                                                       [](const Job& waiting) { return isRead(waiting.request); });
    if (next != m_waiting.end()) {
      job = std::move(*next);
      m_waiting.erase(next);
      return true;
    }
  }
  // Changes left waiting keep the main thread's wake-up: its side comes back for them.
  if (m_waiting.empty() || m_shuttingDown) m_woken = false;
  return false;
}

void McpHandOff::runPending(const Runner& run, Runs runs)
{
  if (m_running) return;
  m_running = true;
  Job job;
  while (takeNext(runs, job)) {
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
  m_queueChanged.notify_one();
  if (m_refuser.joinable()) m_refuser.join();
  for (Job& job : waiting) job.reply(shuttingDownReply());
}

bool McpHandOff::isShuttingDown() const
{
  std::lock_guard lock(m_mutex);
  return m_shuttingDown;
}

} // namespace skivora
