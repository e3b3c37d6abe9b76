/*
 * Hands catalogue copies from the caller to one worker thread through a single waiting slot. write
 * fills the slot, run empties it, writeNow does the writing, and the result goes to the done
 * callback. The mutex guards the slot and the flags; m_last is used without it, so finish must
 * first wait until the worker is idle, and nothing may be queued while finish writes.
 */
#include "shell/CatalogWriteQueue.h"

#include "shell/CatalogFiles.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace skivora {

// The thread starts last, as m_thread is the last member declared: run uses the mutex, the
// conditions and the flags at once.
CatalogWriteQueue::CatalogWriteQueue(Writer writer, Done done)
    : m_writer(std::move(writer)), m_done(std::move(done)), m_thread([this] { run(); })
{
}

CatalogWriteQueue::~CatalogWriteQueue()
{
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep.
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void CatalogWriteQueue::write(TSK_CatalogDict& dict, const std::filesystem::path& folder)
{
  std::unique_ptr<TSK_CatalogDict> copy = dict.takeWriteCopy();
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A copy still waiting is replaced: its marks and deletes go to the new one, whose shops
    // hold its changes.
    if (m_waiting) copy->adoptFileState(*m_waiting, true);
    m_waiting = std::move(copy);
    m_waitingFolder = folder;
  }
  m_wake.notify_all();
}

bool CatalogWriteQueue::busy() const
{
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_running || m_waiting;
}

void CatalogWriteQueue::waitIdle()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  m_idle.wait(lock, [this] { return !m_running && !m_waiting; });
}

CatalogWriteResult CatalogWriteQueue::writeNow(std::unique_ptr<TSK_CatalogDict> copy,
                                               const std::filesystem::path& folder)
{
  // Only this queue's thread, or the caller of finish once it is idle, gets here: m_last is
  // theirs alone.
  if (m_last) copy->adoptFileState(*m_last, m_lastUnfinished);
  CatalogWriteResult result;
  try {
    m_writer(*copy, folder);
  } catch (const CatalogSaveError& e) {
    result.failures = e.failures();
  } catch (const CatalogShopTooLargeError& e) {
    result.failures.push_back({e.shopName, {}, true, e.limit});
  } catch (const std::exception& e) {
    result.failures.push_back(CatalogWriteFailure::of({}, e));
  }
  m_lastUnfinished = !result.failures.empty();
  result.failure = CatalogWriteFailuresText(result.failures, {});
  result.tooLarge = std::any_of(result.failures.begin(), result.failures.end(),
                                [](const CatalogWriteFailure& f) { return f.tooLarge; });
  // Both lists are taken before the copy moves into m_last, after which copy is null.
  result.broughtBack = copy->takeShopsBroughtBack();
  result.keptAside = copy->takeFilesKeptAside();
  m_last = std::move(copy);
  return result;
}

void CatalogWriteQueue::run()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || m_waiting; });
    if (m_stop) return;
    std::unique_ptr<TSK_CatalogDict> copy = std::move(m_waiting);
    const std::filesystem::path folder = m_waitingFolder;
    // Set before the lock is released: the slot is already empty, so waitIdle would otherwise take
    // the queue for idle.
    m_running = true;
    // Unlocked, so write can queue the next copy meanwhile. m_running stays true during the done
    // callback, which therefore must not call waitIdle or finish: they would wait for themselves.
    lock.unlock();
    CatalogWriteResult result = writeNow(std::move(copy), folder);
    // Told once the write has ended, with its result: never before it is there.
    if (m_done) m_done(std::move(result));
    lock.lock();
    m_running = false;
    if (!m_waiting) m_idle.notify_all();
  }
}

CatalogWriteResult CatalogWriteQueue::finish(TSK_CatalogDict& dict, const std::filesystem::path& folder)
{
  waitIdle();
  return writeNow(dict.takeWriteCopy(), folder);
}

} // namespace skivora
