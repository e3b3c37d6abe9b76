#include "document/SharedSideFile.h"

#include "document/FileReplace.h"

#include <system_error>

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

constexpr int kMaxBackups = 99;

std::filesystem::path backupName(const std::filesystem::path& file, int n)
{
  std::filesystem::path name = file;
  name += n == 1 ? std::string(".bak") : ".bak" + std::to_string(n);
  return name;
}

} // namespace

std::filesystem::path keepDamagedSideFile(const std::filesystem::path& file, const std::string& bytes)
{
  for (int n = 1; n <= kMaxBackups; ++n) {
    const std::filesystem::path backup = backupName(file, n);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(backup, ec))) {
      if (readSideFile(backup, bytes.size()) == bytes) return backup;
      continue;
    }
    replaceFileContent(backup, bytes);
    return backup;
  }
  throw FileIoError("No free name to keep the damaged file " + file.string() + " aside");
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
  return read;
}

SideFileEntries writeSharedSideFile(const std::filesystem::path& path, uint64_t maxBytes, const SideFileFormat& format,
                                    SharedSideFileBaseline& baseline, const SideFileEntries& own)
{
  const std::optional<std::string> bytesNow = readSideFile(path, maxBytes);
  std::error_code ec;
  if (!bytesNow && std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
    throw FileIoError("Cannot read " + path.string() + ": it is left as it is"); // not replaced unseen
  std::optional<SideFileEntries> fileNow;
  if (bytesNow) fileNow = format.entries(*bytesNow);
  // What this copy found damaged goes aside first; so does a file damaged since (by hand), which
  // this write would otherwise replace.
  if (baseline.damage()) keepDamagedSideFile(path, *baseline.damage());
  if (bytesNow && !fileNow) keepDamagedSideFile(path, *bytesNow);

  SideFileEntries written = baseline.merged(own, bytesNow, fileNow, format.rules);
  const std::string bytes = format.bytes(written);
  if (bytes != bytesNow && fileNow != written) replaceFileContent(path, bytes);
  baseline.forgetDamage();
  baseline.rememberWritten(own);
  return written;
}

} // namespace skivora
