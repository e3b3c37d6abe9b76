#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace skivora {

FileLock::FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds patience)
{
  do {
    m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (m_fd < 0 && errno == EINTR);
  if (m_fd < 0) {
    m_error = errno;
    return;
  }
  // Polled rather than waited for in the call, so the wait has an end. The pauses stay short: a
  // copy that writes one change after another lets go only between its writes, and a waiter that
  // slept long would keep missing that moment.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  auto pause = std::chrono::microseconds(500);
  for (;;) {
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
      m_outcome = Outcome::Locked;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      m_error = errno;
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      m_outcome = Outcome::Busy;
      break;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(4));
  }
  ::close(m_fd);
  m_fd = -1;
}

FileLock::~FileLock()
{
  if (m_fd >= 0) ::close(m_fd); // closing lets go of the lock
}

} // namespace skivora
