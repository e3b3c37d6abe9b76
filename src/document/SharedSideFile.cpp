#include "document/SharedSideFile.h"

#include "document/FileReplace.h"
#include "document/SideFileError.h"

#include <algorithm>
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
  throw SideFileError({"sideFileNoBackupName", "No free name to keep the damaged file %s aside.", {file.string()}, {}});
}

std::filesystem::path sideFileLockOf(const std::filesystem::path& file)
{
  return folderOf(file) / ("." + file.filename().string() + ".lock");
}

SideFileLock::SideFileLock(const std::filesystem::path& file, std::chrono::milliseconds patience)
    : m_lock(sideFileLockOf(file), patience)
{
  if (m_lock.outcome() == FileLock::Outcome::Busy)
    throw SideFileError(
        {"sideFileBusy", "Cannot write %s: another window of the program kept it busy.", {file.string()}, {}},
        SideFileError::Kind::Busy);
}

namespace {

namespace fs = std::filesystem;

bool untouchedFor(const fs::path& path, std::chrono::hours age)
{
  std::error_code ec;
  const auto written = fs::last_write_time(path, ec);
  return !ec && fs::file_time_type::clock::now() - written > age;
}

bool isPlainFile(const fs::path& path)
{
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

std::vector<std::string> namesIn(const fs::path& folder)
{
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

void removeTemporaries(const fs::path& folder, const std::vector<std::string>& names, const std::string& target,
                       bool lockHeld)
{
  for (const std::string& name : names) {
    if (temporaryCopyTarget(name) != target) continue;
    const fs::path temp = folder / name;
    if (!isPlainFile(temp) || (!lockHeld && !untouchedFor(temp, kDeadTemporaryAge))) continue;
    std::error_code ec;
    fs::remove(temp, ec);
  }
}

} // namespace

void removeLeftoverTemporaries(const fs::path& file, bool lockHeld)
{
  const fs::path folder = folderOf(file);
  removeTemporaries(folder, namesIn(folder), file.filename().string(), lockHeld);
}

void sweepSideFileLeftovers(const fs::path& folder)
{
  const std::vector<std::string> names = namesIn(folder);
  std::vector<std::string> targets;
  for (const std::string& name : names)
    if (std::string target = temporaryCopyTarget(name); !target.empty()) targets.push_back(std::move(target));
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  for (const std::string& target : targets) {
    // A temporary without the target's lock file was not made by a writer that locks: only its
    // age tells it is dead.
    const fs::path lockFile = sideFileLockOf(folder / target);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(lockFile, ec))) {
      removeTemporaries(folder, names, target, false);
      continue;
    }
    const FileLock lock(lockFile, std::chrono::milliseconds(0));
    if (lock.outcome() != FileLock::Outcome::Busy) removeTemporaries(folder, names, target, lock.locked());
  }
  constexpr std::string_view kLockEnd = ".lock";
  for (const std::string& name : names) {
    if (name.size() <= 1 + kLockEnd.size() || name[0] != '.' || !name.ends_with(kLockEnd)) continue;
    const fs::path file = folder / name.substr(1, name.size() - 1 - kLockEnd.size());
    const fs::path lockFile = folder / name;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec)) || !isPlainFile(lockFile)) continue;
    const FileLock lock(lockFile, std::chrono::milliseconds(0));
    // Looked at again under the lock: a writer making the file holds the lock until it is there.
    if (lock.locked() && !fs::exists(fs::symlink_status(file, ec))) fs::remove(lockFile, ec);
  }
}

void updateSharedSideFile(const fs::path& file, const std::function<bool(bool lookOnly)>& pass, bool look)
{
  // The file is only ever replaced whole, so what the look reads is one copy's finished write.
  if (look && pass(true)) return;
  const SideFileLock lock(file);
  removeLeftoverTemporaries(file, lock.held());
  pass(false);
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
    // A folder (or a device, a pipe) under the name is no file that failed to read: the write
    // is what cannot be done.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
      throw SideFileError({"sideFileNotAFile",
                           "Cannot write %s: a folder or something else that is not a file has its name.",
                           {path.string()},
                           {}});
    throw SideFileError({"sideFileUnreadable", "Cannot read %s: it is left as it is.", {path.string()}, {}});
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
  std::string bytes;
  if (!format.write) bytes = format.bytes(written);
  const bool replace = fileNow != written && (format.write || bytes != bytesNow);
  if (lookOnly && (replace || !aside.empty())) return std::nullopt;
  std::vector<std::filesystem::path> kept;
  for (const std::string* damaged : aside)
    if (std::filesystem::path backup = keepDamagedSideFile(path, *damaged); !backup.empty()) kept.push_back(backup);
  if (replace && format.write)
    replaceFileContentWith(path, [&](const ByteSink& sink) { format.write(written, sink); });
  else if (replace)
    replaceFileContent(path, bytes);
  for (std::filesystem::path& backup : kept) baseline.rememberKeptAside(std::move(backup));
  baseline.forgetDamage();
  baseline.rememberWritten(own);
  baseline.rememberHeldEntries(!written.empty());
  return written;
}

} // namespace

SideFileEntries writeSharedSideFile(const std::filesystem::path& path, uint64_t maxBytes, const SideFileFormat& format,
                                    SharedSideFileBaseline& baseline, const SideFileEntries& own)
{
  std::optional<SideFileEntries> written;
  // Entries this copy changed are written: a look first would read and merge a large file twice.
  const bool ownChanged = baseline.own() && *baseline.own() != own;
  updateSharedSideFile(
      path,
      [&](bool lookOnly) {
        written = writePass(path, maxBytes, format, baseline, own, lookOnly);
        return written.has_value();
      },
      !ownChanged);
  return *written;
}

} // namespace skivora
