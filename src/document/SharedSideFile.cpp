#include "document/SharedSideFile.h"

#include "document/FileReplace.h"

#include <cstring>
#include <system_error>
#include <vector>

namespace skivora {

SideFileEntries SharedSideFileBaseline::merged(const SideFileEntries& own, const std::optional<std::string>& bytesNow,
                                               const std::optional<SideFileEntries>& fileNow,
                                               const SideFileMergeRules& rules) const
{
  if (!fileNow || !m_own || !m_readKnown) return own;
  if (!m_written && bytesNow == m_read) return own; // no other copy wrote since this one read
  return mergeSideFileEntries(*m_own, own, *fileNow, rules);
}

namespace {

// Far beyond any folder a user keeps: the count only stops a folder that cannot be read from
// being searched for ever.
constexpr int kMaxBackups = 1000000;

std::filesystem::path backupName(const std::filesystem::path& file, int n)
{
  std::filesystem::path name = file;
  name += n == 1 ? std::string(".bak") : ".bak" + std::to_string(n);
  return name;
}

} // namespace

bool isBlankSideFile(std::string_view bytes)
{
  return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::filesystem::path keepDamagedSideFile(const std::filesystem::path& file, const std::string& bytes)
{
  if (isBlankSideFile(bytes)) return {};
  for (int n = 1; n <= kMaxBackups; ++n) {
    const std::filesystem::path backup = backupName(file, n);
    if (createFileExclusively(backup, bytes) || readSideFile(backup, bytes.size()) == bytes) return backup;
  }
  throw FileIoError("No free name to keep the damaged file " + file.string() + " aside");
}

namespace {

std::filesystem::path lockFileOf(const std::filesystem::path& file)
{
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  return folder / ("." + file.filename().string() + ".lock");
}

} // namespace

SideFileLock::SideFileLock(const std::filesystem::path& file, std::chrono::milliseconds patience)
    : m_lock(lockFileOf(file), patience)
{
  switch (m_lock.outcome()) {
  case FileLock::Outcome::Locked:
    return;
  case FileLock::Outcome::Busy:
    throw FileIoError("Cannot write " + file.string() +
                      ": another window of the program kept it busy. It is written again at the next change "
                      "and when the program closes.");
  case FileLock::Outcome::Failed:
    break;
  }
  throw FileIoError("Cannot write " + file.string() + ": its lock file " + lockFileOf(file).string() +
                    " cannot be used: " + std::strerror(m_lock.error()));
}

SharedSideFileRead readSharedSideFile(const std::filesystem::path& path, uint64_t maxBytes,
                                      const SideFileFormat& format, SharedSideFileBaseline& baseline)
{
  SharedSideFileRead read;
  read.bytes = readSideFile(path, maxBytes);
  if (read.bytes) {
    read.entries = format.entries(*read.bytes);
    read.damaged = !read.entries;
    if (read.damaged) baseline.rememberDamage(*read.bytes);
  }
  baseline.rememberRead(read.bytes);
  baseline.rememberHeldEntries(read.entries && !read.entries->empty());
  return read;
}

namespace {

// One pass of a write: reads the file, merges, keeps damage aside and replaces the file. With
// lookOnly it writes nothing and returns nullopt as soon as it would write anything.
std::optional<SideFileEntries> writePass(const std::filesystem::path& path, uint64_t maxBytes,
                                         const SideFileFormat& format, SharedSideFileBaseline& baseline,
                                         const SideFileEntries& own, bool lookOnly)
{
  const std::optional<std::string> bytesNow = readSideFile(path, maxBytes);
  std::error_code ec;
  if (!bytesNow && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    // Without the lock, another copy may have made the file just after it was found missing.
    if (lookOnly) return std::nullopt;
    throw FileIoError("Cannot read " + path.string() + ": it is left as it is"); // not replaced unseen
  }
  std::optional<SideFileEntries> fileNow;
  if (bytesNow) fileNow = format.entries(*bytesNow);
  // What this copy found damaged goes aside first; so does a file damaged since (by hand), which
  // this write would otherwise replace, and a file emptied since: its entries were not deleted
  // by another copy, so this copy's are written as for a file gone.
  std::vector<const std::string*> aside;
  if (baseline.damage() && !isBlankSideFile(*baseline.damage())) aside.push_back(&*baseline.damage());
  const bool emptied = fileNow && fileNow->empty() && baseline.heldEntries();
  if (emptied) fileNow.reset();
  if (bytesNow && !fileNow && !isBlankSideFile(*bytesNow)) aside.push_back(&*bytesNow);

  SideFileEntries written = baseline.merged(own, bytesNow, fileNow, format.rules);
  const std::string bytes = format.bytes(written);
  const bool replace = bytes != bytesNow && fileNow != written;
  if (lookOnly && (replace || !aside.empty())) return std::nullopt;
  for (const std::string* damaged : aside) keepDamagedSideFile(path, *damaged);
  if (replace) replaceFileContent(path, bytes);
  baseline.forgetDamage();
  baseline.rememberWritten(own);
  baseline.rememberHeldEntries(!written.empty());
  return written;
}

} // namespace

SideFileEntries writeSharedSideFile(const std::filesystem::path& path, uint64_t maxBytes, const SideFileFormat& format,
                                    SharedSideFileBaseline& baseline, const SideFileEntries& own)
{
  // Most writes at shut-down change nothing: looked at without the lock, such a write leaves the
  // folder as it was, without even a lock file. The file is only ever replaced whole, so what is
  // read is one copy's finished write.
  if (std::optional<SideFileEntries> unchanged = writePass(path, maxBytes, format, baseline, own, true))
    return *unchanged;
  const SideFileLock lock(path);
  return *writePass(path, maxBytes, format, baseline, own, false);
}

} // namespace skivora
