#include "document/SideFileBaseline.h"

#include "document/FileReplace.h"

#include <system_error>

namespace skivora {

void SideFileBaseline::rememberFile(std::optional<std::string> bytes)
{
  m_fileKnown = true;
  m_file = std::move(bytes);
}

void SideFileBaseline::rememberOwn(std::string bytes)
{
  m_own = std::move(bytes);
}

void SideFileBaseline::rememberWritten(const std::string& bytes)
{
  m_fileKnown = true;
  m_file = bytes;
  m_own = bytes;
}

bool SideFileBaseline::leavesFileAlone(const std::optional<std::string>& fileNow, const std::string& ownNow) const
{
  if (!m_fileKnown || !m_own) return false;
  return keepsOtherCopysChange(ownNow, m_own, fileNow, m_file);
}

bool isOrdinaryFile(const std::filesystem::path& path)
{
  namespace fs = std::filesystem;
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec)) ||
         (fs::is_symlink(path, ec) && fs::is_regular_file(path, ec));
}

std::optional<std::string> readSideFile(const std::filesystem::path& path, uint64_t maxBytes)
{
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!isOrdinaryFile(path) || fs::file_size(path, ec) > maxBytes || ec) return std::nullopt;
  try {
    return readFileBytes(path, maxBytes);
  } catch (const FileIoError&) {
    return std::nullopt;
  }
}

} // namespace skivora
