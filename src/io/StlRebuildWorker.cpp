/*
 * Rebuilds a model on a background thread, keeping just the newest request. Each request or cancel
 * raises m_newest under the mutex and copies it to m_wanted, which the running rebuild polls
 * without the lock. run publishes a result only if its number is still the newest; take then hands
 * it over once.
 */
#include "io/StlRebuildWorker.h"

namespace skivora {

StlRebuildWorker::StlRebuildWorker(std::function<void()> ready) : m_ready(std::move(ready))
{
  m_thread = std::thread([this] { run(); });
}

StlRebuildWorker::~StlRebuildWorker()
{
  {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
    // A new number makes the running rebuild's callback return true; join still waits for that
    // rebuild to return.
    m_wanted = ++m_newest;
    m_waiting.reset();
  }
  m_changed.notify_all();
  m_thread.join();
}

void StlRebuildWorker::request(std::unique_ptr<StlExportSession> session, const TSTLExportOptions& options)
{
  {
    const std::lock_guard lock(m_mutex);
    m_waiting = std::move(session);
    m_options = options;
    m_wanted = ++m_newest;
    m_built.reset();
  }
  m_changed.notify_all();
}

void StlRebuildWorker::cancel()
{
  {
    const std::lock_guard lock(m_mutex);
    m_waiting.reset();
    m_wanted = ++m_newest;
    // Counts as finished at once, so wait returns even while the old rebuild winds down.
    m_finished = m_newest;
    m_built.reset();
  }
  m_changed.notify_all();
}

std::optional<TSTLBuiltModel> StlRebuildWorker::take()
{
  const std::lock_guard lock(m_mutex);
  std::optional<TSTLBuiltModel> built = std::move(m_built);
  // A moved-from optional still holds a value, so it must be emptied.
  m_built.reset();
  return built;
}

void StlRebuildWorker::wait()
{
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_finished == m_newest; });
}

bool StlRebuildWorker::busy() const
{
  const std::lock_guard lock(m_mutex);
  return m_finished != m_newest;
}

void StlRebuildWorker::run()
{
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stop || m_waiting; });
    if (m_stop) return;
    std::unique_ptr<StlExportSession> session = std::move(m_waiting);
    const TSTLExportOptions options = m_options;
    const uint64_t number = m_newest;
    lock.unlock();

    TSTLBuiltModel model;
    model.Result = session->rebuild(options, [this, number] { return m_wanted.load() != number; });
    model.WantsOpenShapeWarning = session->warning().shown();
    model.Session = std::move(session);

    lock.lock();
    if (number != m_newest) continue; // a newer request waits or was cancelled
    m_built = std::move(model);
    m_finished = number;
    lock.unlock();
    m_changed.notify_all();
    // Runs on the worker thread without the lock, so it may call take.
    if (m_ready) m_ready();
    lock.lock();
  }
}

} // namespace skivora
