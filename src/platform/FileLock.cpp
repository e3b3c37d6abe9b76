#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace skivora {

namespace {

FileLock::SystemCalls& systemCalls()
{
  static FileLock::SystemCalls calls;
  return calls;
}

int openFile(const char* path, int flags, mode_t mode)
{
  const FileLock::SystemCalls& calls = systemCalls();
  int fd;
  do {
    fd = calls.open ? calls.open(path, flags, mode) : ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int lockDescriptor(int fd, int operation)
{
  const FileLock::SystemCalls& calls = systemCalls();
  return calls.flock ? calls.flock(fd, operation) : ::flock(fd, operation);
}

// flock needs no more than a read descriptor, so a lock file the user cannot write (left by a run
// as another user) still locks; created when missing. Non-blocking, so a pipe put under the name
// does not hang the open.
int openLockFile(const std::filesystem::path& lockFile)
{
  constexpr int kCommon = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = openFile(lockFile.c_str(), O_RDONLY | O_CREAT | kCommon, 0666);
  if (fd < 0 && errno == EACCES) fd = openFile(lockFile.c_str(), O_WRONLY | kCommon, 0);
  return fd;
}

// The lock file is still under its name: a sweep did not remove it between the open and the lock.
bool stillNamed(int fd, const std::filesystem::path& lockFile)
{
  struct stat held {
  }, named{};
  if (::fstat(fd, &held) != 0 || ::stat(lockFile.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

FileLock::ReplacedSystemCalls::ReplacedSystemCalls(SystemCalls calls) : m_previous(std::move(systemCalls()))
{
  systemCalls() = std::move(calls);
}

FileLock::ReplacedSystemCalls::~ReplacedSystemCalls()
{
  systemCalls() = std::move(m_previous);
}

namespace {

FileLock::WaitNotice& threadWaitNotice()
{
  thread_local FileLock::WaitNotice notice;
  return notice;
}

// Tells the thread's notice once, at the first pause, and its end however the wait ends.
class ShownWait {
public:
  ~ShownWait()
  {
    if (m_shown) threadWaitNotice()(false);
  }
  void begin()
  {
    if (m_shown || !threadWaitNotice()) return;
    m_shown = true;
    threadWaitNotice()(true);
  }

private:
  bool m_shown = false;
};

} // namespace

FileLock::WaitNoticeScope::WaitNoticeScope(WaitNotice notice) : m_previous(std::move(threadWaitNotice()))
{
  threadWaitNotice() = std::move(notice);
}

FileLock::WaitNoticeScope::~WaitNoticeScope()
{
  threadWaitNotice() = std::move(m_previous);
}

const FileLock::WaitNotice& FileLock::waitNotice()
{
  return threadWaitNotice();
}

FileLock::FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds patience)
{
  ShownWait shown;
  // Polled rather than waited for in the call, so the wait has an end. The pauses stay short: a
  // copy that writes one change after another lets go only between its writes, and a waiter that
  // slept long would keep missing that moment.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  auto pause = std::chrono::microseconds(500);
  // A lock file removed under a waiter is made again; the count only bounds a sweep that keeps
  // removing it.
  for (int renamed = 0; renamed < 100;) {
    m_fd = openLockFile(lockFile);
    if (m_fd < 0) {
      m_error = errno;
      return; // Unlocked
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      m_error = S_ISREG(st.st_mode) ? errno : EISDIR; // something else took the name
      break;
    }
    for (;;) {
      if (lockDescriptor(m_fd, LOCK_EX | LOCK_NB) == 0) {
        if (stillNamed(m_fd, lockFile)) {
          m_outcome = Outcome::Locked;
          return;
        }
        break; // taken again on the file now under the name
      }
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        m_error = errno; // no locks here: ENOLCK, EOPNOTSUPP, ...
        ::close(m_fd);
        m_fd = -1;
        return;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) {
        m_outcome = Outcome::Busy;
        ::close(m_fd);
        m_fd = -1;
        return;
      }
      shown.begin();
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
      pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(4));
    }
    ::close(m_fd);
    m_fd = -1;
    ++renamed;
  }
  if (m_error == 0) m_error = EAGAIN;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

FileLock::~FileLock()
{
  if (m_fd >= 0) ::close(m_fd); // closing lets go of the lock
}

} // namespace skivora
