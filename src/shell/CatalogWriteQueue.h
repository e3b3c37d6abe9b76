#pragma once
// Writes the catalogue's files on a thread of its own, so the window never waits for a write.
// Each change hands over a copy of the catalogue (TSK_CatalogDict::takeWriteCopy: the pictures
// are shared, not copied); the thread writes the copies one after the other, each starting from
// the files' state the one before left. A change during a write waits in the queue; a copy
// handed over while another still waits replaces it, as it holds that one's changes too.
#include "shell/Catalog.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skivora {

// How one write ended.
struct CatalogWriteResult {
  std::vector<CatalogWriteFailure> failures;    // none when every file was written
  std::string failure;                          // empty when written; else why not, in English
  bool tooLarge = false;                        // a failure is a shop over the read limit
  std::vector<std::string> broughtBack;         // shops another copy had deleted
  std::vector<std::filesystem::path> keptAside; // backups of damaged shop files
};

class CatalogWriteQueue {
public:
  // The writer: writes a copy into the folder (throws on failure). done is called on the
  // queue's thread once each write has ended, with its result in hand.
  using Writer = std::function<void(TSK_CatalogDict&, const std::filesystem::path&)>;
  using Done = std::function<void(CatalogWriteResult)>;
  CatalogWriteQueue(Writer writer, Done done);
  // Waits for the write running, drops the ones waiting.
  ~CatalogWriteQueue();
  CatalogWriteQueue(const CatalogWriteQueue&) = delete;
  CatalogWriteQueue& operator=(const CatalogWriteQueue&) = delete;

  // Queues a write of the catalogue's changes into the folder: returns at once.
  void write(TSK_CatalogDict& dict, const std::filesystem::path& folder);
  // Waits until every write queued so far has ended (done called for each).
  void waitIdle();
  // Shut-down: waits for the queue, then writes what the catalogue still holds and what a
  // failed write left, on the calling thread. Returns how that ended (done is not called).
  CatalogWriteResult finish(TSK_CatalogDict& dict, const std::filesystem::path& folder);
  // Whether a write is running or waiting.
  bool busy() const;

private:
  void run();
  CatalogWriteResult writeNow(std::unique_ptr<TSK_CatalogDict> copy, const std::filesystem::path& folder);

  Writer m_writer;
  Done m_done;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::unique_ptr<TSK_CatalogDict> m_waiting;
  std::filesystem::path m_waitingFolder;
  bool m_running = false;
  bool m_stop = false;
  // The copy last written, with the files' state it left; whether its write failed part-way.
  std::unique_ptr<TSK_CatalogDict> m_last;
  bool m_lastUnfinished = false;
  std::thread m_thread;
};

} // namespace skivora
