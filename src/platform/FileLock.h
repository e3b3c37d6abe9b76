#pragma once
// An exclusive advisory lock on a lock file, for copies of the program that take turns at a file
// they share. The system releases the lock when the holder closes it or dies, so a copy that was
// killed never keeps the others waiting. The lock file itself is left in place: removing it
// would let one copy lock a file that another is about to replace.
#include <chrono>
#include <filesystem>

namespace skivora {

class FileLock {
public:
  enum class Outcome {
    Locked, // held until the object goes
    Busy,   // another holder kept it for the whole patience
    Failed, // the lock file could not be made or locked; error() tells why
  };

  // Takes the lock on lockFile (made when missing), waiting at most patience for another holder
  // to let go. Another FileLock on the same file in this process waits as another process would.
  FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds patience);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  Outcome outcome() const { return m_outcome; }
  bool locked() const { return m_outcome == Outcome::Locked; }
  // The system's error number when the outcome is Failed.
  int error() const { return m_error; }

private:
  int m_fd = -1;
  Outcome m_outcome = Outcome::Failed;
  int m_error = 0;
};

} // namespace skivora
