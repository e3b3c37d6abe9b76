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

std::optional<std::string> readSideFile(const std::filesystem::path& path, uint64_t maxBytes)
{
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  try {
    return readFileBytes(path, maxBytes);
  } catch (const FileIoError&) {
    return std::nullopt;
  }
}

} // namespace skivora
