#pragma once
// The ways a lock can be out of reach although the side file itself can be written: a file system
// without locks (flock fails with ENOLCK or EOPNOTSUPP, as NFS without its lock service and some
// FUSE mounts do), a lock file the user may read but not write (left by a run as another user:
// played through the open call, since a test running as root passes every mode bit), and a
// folder in the lock file's place.
#include "platform/FileLock.h"
#include "support/TestEnvironment.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/file.h>
#include <vector>

namespace skivora::test {

struct LockDenial {
  const char* name;
  // Makes the denial for side files in folder for as long as the result lives.
  std::function<std::shared_ptr<void>(const std::filesystem::path& folder, const std::vector<std::string>& files)> make;
};

inline std::shared_ptr<void> flockFailing(int error)
{
  FileLock::SystemCalls calls;
  calls.flock = [error](int, int) {
    errno = error;
    return -1;
  };
  return std::make_shared<FileLock::ReplacedSystemCalls>(calls);
}

inline bool isLockFile(const char* path)
{
  const std::string name = path;
  return name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0;
}

inline std::vector<LockDenial> lockDenials()
{
  return {
      {"flock fails with ENOLCK", [](const auto&, const auto&) { return flockFailing(ENOLCK); }},
      {"flock fails with EOPNOTSUPP", [](const auto&, const auto&) { return flockFailing(EOPNOTSUPP); }},
      {"a lock file the user cannot write",
       [](const std::filesystem::path& folder, const std::vector<std::string>& files) {
         for (const std::string& file : files) writeFileBytes(folder / ("." + file + ".lock"), "");
         FileLock::SystemCalls calls;
         calls.open = [](const char* path, int flags, mode_t mode) {
           if (isLockFile(path) && (flags & O_ACCMODE) != O_RDONLY) {
             errno = EACCES;
             return -1;
           }
           return ::open(path, flags, mode);
         };
         return std::shared_ptr<void>(std::make_shared<FileLock::ReplacedSystemCalls>(calls));
       }},
      {"a folder in the lock file's place",
       [](const std::filesystem::path& folder, const std::vector<std::string>& files) {
         for (const std::string& file : files) std::filesystem::create_directories(folder / ("." + file + ".lock"));
         return std::shared_ptr<void>();
       }},
  };
}

// The hidden temporary copies ".<name>.XXXXXX" in a folder.
inline std::vector<std::string> temporaryCopiesIn(const std::filesystem::path& folder)
{
  std::vector<std::string> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.' && name.find(".lock") == std::string::npos)
      found.push_back(name);
  }
  return found;
}

} // namespace skivora::test
