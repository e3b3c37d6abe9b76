#pragma once
// The STL preview's rebuilds, off the window's thread. A request carries a session of its own
// (StlExportSession::copyForRebuild) and the options; a newer request makes the running one give
// up at its next step and takes the place of any that waits. Only the newest request's model is
// handed back, so a user typing a number sees the model of the last digit, and the window stays
// answering meanwhile.
#include "io/StlExportSession.h"
#include "io/StlExportSettings.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace skivora {

struct TSTLBuiltModel {
  std::unique_ptr<StlExportSession> Session; // its shapes and triangles
  TSTLRebuildResult Result;
  bool WantsOpenShapeWarning = false; // a region could not be closed into a solid
};

class StlRebuildWorker {
public:
  // ready is called on the worker's thread each time the newest request's model is ready.
  explicit StlRebuildWorker(std::function<void()> ready);
  // Gives up the running rebuild and waits for the thread to end.
  ~StlRebuildWorker();
  StlRebuildWorker(const StlRebuildWorker&) = delete;
  StlRebuildWorker& operator=(const StlRebuildWorker&) = delete;

  void request(std::unique_ptr<StlExportSession> session, const TSTLExportOptions& options);
  // Forgets every request: nothing is handed back until the next one.
  void cancel();
  // The newest request's model, once, when it is built.
  std::optional<TSTLBuiltModel> take();
  // Blocks until the newest request is built (at once when nothing is asked for).
  void wait();
  // A request is waiting or being built.
  bool busy() const;

private:
  void run();

  std::function<void()> m_ready;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::unique_ptr<StlExportSession> m_waiting;
  TSTLExportOptions m_options;
  uint64_t m_newest = 0;   // the number of the newest request
  uint64_t m_finished = 0; // the number of the newest request built or given up
  std::atomic<uint64_t> m_wanted{0};
  std::optional<TSTLBuiltModel> m_built;
  bool m_stop = false;
  std::thread m_thread;
};

} // namespace skivora
