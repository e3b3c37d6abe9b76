#include "document/FileReplace.h"

#include "translations/ProgramMessages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skivora {

namespace {

// "Cannot read <file>: <reason>" and "Cannot write <file>: <reason>" in the window's language; a
// system error text stays as the system gives it.
std::string cannotText(bool write, const std::filesystem::path& path, const std::string& why)
{
  return write ? messageText("fileCannotWrite", "Cannot write %s: %s", {path.string(), why})
               : messageText("fileCannotRead", "Cannot read %s: %s", {path.string(), why});
}

[[noreturn]] void fail(const std::filesystem::path& path, bool write, int err)
{
  throw FileIoError(cannotText(write, path, std::strerror(err)));
}

constexpr std::string_view kTemporarySuffix = ".XXXXXX";

// The mkstemp template of a temporary copy of path, beside it.
std::string temporaryTemplate(const std::filesystem::path& path)
{
  return (folderOf(path) / ("." + path.filename().string() + std::string(kTemporarySuffix))).string();
}

// The mask new files get. Read from the kernel's status file so the process-wide umask is never
// changed, not even for a moment.
mode_t currentUmask()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      try {
        return mode_t(std::stoul(line.substr(6), nullptr, 8));
      } catch (const std::exception&) {
        break;
      }
    }
  }
  return 022;
}

bool writeAll(int fd, std::string_view bytes)
{
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// A rename is on disk only once the folder holding the new name is: without this, a crash soon
// after a save can bring back the old file, or no file at all, on some file systems.
void syncFolder(const std::filesystem::path& folder, const std::filesystem::path& file)
{
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail(file, true, errno);
  // EINVAL: the file system keeps no folder entries to sync.
  if (::fsync(fd) != 0 && errno != EINVAL) {
    const int err = errno;
    ::close(fd);
    fail(file, true, err);
  }
  ::close(fd);
}

} // namespace

std::filesystem::path folderOf(const std::filesystem::path& file)
{
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

std::string temporaryCopyTarget(const std::string& name)
{
  const size_t suffix = kTemporarySuffix.size();
  if (name.size() < 2 + suffix || name[0] != '.' || name[name.size() - suffix] != '.') return {};
  for (size_t i = name.size() - suffix + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return {};
  return name.substr(1, name.size() - 1 - suffix);
}

void replaceFileContent(const std::filesystem::path& path, std::string_view bytes)
{
  replaceFileContentWith(path, [bytes](const ByteSink& write) { write(bytes); });
}

void replaceFileContentWith(const std::filesystem::path& requested, const std::function<void(const ByteSink&)>& produce)
{
  std::filesystem::path path = requested;
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    const auto target = std::filesystem::weakly_canonical(path, ec);
    if (!ec) path = target;
  }

  mode_t mode = 0666 & ~currentUmask();
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

  // Hidden and without the target's extension, so no listing of the program's files picks up a
  // half-written one.
  const std::filesystem::path folder = folderOf(path);
  std::string tmpName = temporaryTemplate(path);
  const int fd = ::mkstemp(tmpName.data());
  if (fd < 0) fail(path, true, errno);

  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(tmpName.c_str());
    fail(path, true, err);
  };
  if (::fchmod(fd, mode) != 0) abandon(errno);
  try {
    produce([&](std::string_view bytes) {
      if (!writeAll(fd, bytes)) fail(path, true, errno);
    });
  } catch (...) {
    ::close(fd);
    ::unlink(tmpName.c_str());
    throw;
  }
  if (::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmpName.c_str());
    fail(path, true, err);
  }
  if (::rename(tmpName.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmpName.c_str());
    fail(path, true, err);
  }
  syncFolder(folder, path);
}

bool createFileExclusively(const std::filesystem::path& path, std::string_view bytes)
{
  std::string tmpName = temporaryTemplate(path);
  const int fd = ::mkstemp(tmpName.data());
  if (fd < 0) fail(path, true, errno);
  const auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(tmpName.c_str());
    fail(path, true, err);
  };
  if (::fchmod(fd, 0666 & ~currentUmask()) != 0) abandon(errno);
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmpName.c_str());
    fail(path, true, err);
  }
  bool made = ::link(tmpName.c_str(), path.c_str()) == 0;
  int err = made ? 0 : errno;
  if (!made && err != EEXIST) {
    // A file system without hard links: the name is taken by an exclusive open instead, and the
    // bytes written into it.
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    err = out < 0 ? errno : 0;
    if (out >= 0) {
      const bool written = writeAll(out, bytes) && ::fsync(out) == 0;
      err = written ? 0 : errno;
      if (::close(out) != 0 && written) err = errno;
      if (err != 0) ::unlink(path.c_str());
      made = err == 0;
    }
  }
  ::unlink(tmpName.c_str());
  if (!made && err != EEXIST) fail(path, true, err);
  if (made) syncFolder(folderOf(path), path);
  return made;
}

namespace {

// A large file's text goes into memory of large pages where the system offers them: the first
// touch of each small page costs more than reading the bytes into it.
void preferLargePages(char* data, size_t size)
{
  constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLargePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// "256 MB", "64 KB", "100 bytes": a limit as a message names it.
std::string sizeText(uint64_t bytes)
{
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

} // namespace

namespace {

// What this machine holds; as for a machine of 16 GB where the system does not tell.
uint64_t physicalMemoryBytes()
{
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return uint64_t(16) << 30;
  return uint64_t(pages) * uint64_t(pageSize);
}

} // namespace

uint64_t maxCatalogFileBytes()
{
  static const uint64_t limit = [] {
    // The read's or the write's most (under three times the file: see the header), and room.
    constexpr uint64_t kCopiesHeld = 4;
    return physicalMemoryBytes() / kCopiesHeld;
  }();
  return limit;
}

uint64_t documentFileLimitFor(uint64_t physicalBytes)
{
  // The program never sees the memory as a whole: the system, the desktop and whatever else runs
  // keep their part. What is left must hold the document at its most, which is the file times
  // the measured worst multiple (the open, the recovery with its auto-save, the auto-save after
  // an edit). A limit any larger lets the program write a document that this machine can then
  // no longer open or recover, as a quarter of the memory did.
  const uint64_t reserve = std::max(kDesktopReserveBytes, physicalBytes / 8);
  const uint64_t left = physicalBytes > reserve ? physicalBytes - reserve : 0;
  return std::max(kLeastDocumentLimitBytes, uint64_t(double(left) / kDocumentMemoryMultiple));
}

uint64_t maxDocumentFileBytes()
{
  static const uint64_t limit = documentFileLimitFor(physicalMemoryBytes());
  return limit;
}

std::string readFileBytes(const std::filesystem::path& path, uint64_t maxBytes)
{
  // Opened without waiting: opening a pipe would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail(path, false, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    fail(path, false, err);
  }
  const auto refuse = [&](const std::string& why) {
    ::close(fd);
    throw FileIoError(cannotText(false, path, why));
  };
  if (S_ISDIR(info.st_mode)) refuse(std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) refuse(messageText("fileNotOrdinary", "it is not an ordinary file"));
  const std::string tooLarge = messageText("fileTooLarge", "the file is larger than %s", {sizeText(maxBytes)});
  if (info.st_size > 0 && uint64_t(info.st_size) > maxBytes) refuse(tooLarge);
  std::string out;
  if (info.st_size > 0) {
    out.reserve(size_t(info.st_size));
    preferLargePages(out.data(), out.capacity());
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      fail(path, false, err);
    }
    if (n == 0) break;
    if (out.size() + size_t(n) > maxBytes) refuse(tooLarge);
    out.append(buffer, size_t(n));
  }
  ::close(fd);
  return out;
}

} // namespace skivora
