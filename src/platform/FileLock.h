#pragma once
// An exclusive advisory lock on a lock file, for copies of the program that take turns at a file
// they share. The system releases the lock when the holder closes it or dies, so a copy that was
// killed never keeps the others waiting. A lock file may be removed while its lock is held (a
// sweep of leftovers does so): a lock taken on a file that is no longer under its name is let go
// and taken again on the file that is, so two holders never hold two different files.
//
// A lock is a help, never a condition: where the file system keeps no locks (flock fails with
// ENOLCK or EOPNOTSUPP, as on NFS without its lock service and some FUSE mounts), or the lock
// file cannot be opened (a folder took its name, it belongs to another user), the outcome is
// Unlocked and the caller writes as it would without locks.
#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/types.h>

namespace skivora {

class FileLock {
public:
  enum class Outcome {
    Locked,   // held until the object goes
    Busy,     // another holder kept it for the whole patience
    Unlocked, // no lock can be had for this file; error() tells why. Nothing is held.
  };

  // Takes the lock on lockFile (made when missing), waiting at most patience for another holder
  // to let go. Another FileLock on the same file in this process waits as another process would.
  FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds patience);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  Outcome outcome() const { return m_outcome; }
  bool locked() const { return m_outcome == Outcome::Locked; }
  // The system's error number when the outcome is Unlocked.
  int error() const { return m_error; }

  // The system calls a lock makes, replaceable so that a test can play a file system without
  // locks or a lock file the user cannot write, which a test running as root cannot make.
  struct SystemCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<int(int fd, int operation)> flock;
  };
  // Replaces the calls for as long as it lives; not for use while other threads take locks.
  class ReplacedSystemCalls {
  public:
    explicit ReplacedSystemCalls(SystemCalls calls);
    ~ReplacedSystemCalls();
    ReplacedSystemCalls(const ReplacedSystemCalls&) = delete;
    ReplacedSystemCalls& operator=(const ReplacedSystemCalls&) = delete;

  private:
    SystemCalls m_previous;
  };

  // What a thread shows while one of its locks waits for another holder (the window: the busy
  // cursor), told with true when the wait begins and false when it ends. Each thread has its own;
  // a scope puts one in place and the one before back.
  using WaitNotice = std::function<void(bool waiting)>;
  class WaitNoticeScope {
  public:
    explicit WaitNoticeScope(WaitNotice notice);
    ~WaitNoticeScope();
    WaitNoticeScope(const WaitNoticeScope&) = delete;
    WaitNoticeScope& operator=(const WaitNoticeScope&) = delete;

  private:
    WaitNotice m_previous;
  };
  // This thread's notice; empty when none.
  static const WaitNotice& waitNotice();

private:
  int m_fd = -1;
  Outcome m_outcome = Outcome::Unlocked;
  int m_error = 0;
};

} // namespace skivora
