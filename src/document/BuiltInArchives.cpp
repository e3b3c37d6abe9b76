/*
 * Unpacks a ZIP archive given as Base64 text into a folder, writing a file only when it is absent
 * or older than its entry. Entry names pass IsSafeArchiveName before they become paths.
 * setFileTime stamps the entry's time on a written file, and fileTime reads it back on the next
 * run, so files already up to date are left alone.
 */
#include "document/BuiltInArchives.h"

#include "document/FileReplace.h"
#include "platform/Base64.h"
#include "platform/ZipArchive.h"
#include "translations/ProgramMessages.h"

#include <chrono>

namespace fs = std::filesystem;

namespace skivora {

namespace {

// Far above any built-in file; a damaged archive cannot make the program fill the disk.
constexpr uint64_t kMaxBuiltInEntry = 64ull << 20;

std::time_t fileTime(const fs::path& path)
{
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(path, ec);
  // An unreadable time counts as 1970, so the file looks older than an entry dated later and is
  // replaced.
  if (ec) return 0;
  return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(t));
}

void setFileTime(const fs::path& path, std::time_t time)
{
  std::error_code ec; // a file system without times still has the file
  fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(time)), ec);
}

bool keptOnceThere(const fs::path& path)
{
  const std::string name = path.filename().string();
  return name == "repository_tree.json" || name == "repository_index.txt";
}

} // namespace

bool IsSafeArchiveName(std::string_view name)
{
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    // Parts are compared whole: a/../b is refused at its second part, while a..b passes.
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::vector<fs::path> ExtractBase64Zip(std::string_view base64, const fs::path& destination)
{
  std::vector<fs::path> result;
  if (base64.empty()) return result;
  std::optional<std::string> bytes = Base64Decode(base64);
  if (!bytes) throw ZipError("The built-in archive is not Base64 text.");
  const ZipReader zip(std::move(*bytes));
  for (size_t i = 0; i < zip.entries().size(); ++i) {
    const ZipEntryInfo& entry = zip.entries()[i];
    if (!IsSafeArchiveName(entry.name)) continue;
    const fs::path target = destination / fs::path(entry.name).relative_path();
    // Listed before the checks below, so files left as they are appear in the result too.
    result.push_back(target);
    std::error_code ec;
    if (entry.isFolder()) {
      fs::create_directories(target, ec);
      if (ec)
        throw FileIoError(
            messageText("folderCannotCreate", "Cannot create the folder %s: %s", {target.string(), ec.message()}));
      continue;
    }
    // symlink_status does not follow links, so a link at the target is no regular file and is left
    // alone.
    const fs::file_status status = fs::symlink_status(target, ec);
    if (fs::exists(status)) {
      if (!fs::is_regular_file(status)) continue;
      if (keptOnceThere(target) || fileTime(target) >= entry.modified) continue;
    }
    fs::create_directories(target.parent_path(), ec);
    replaceFileContent(target, zip.read(i, kMaxBuiltInEntry));
    // Has to follow the write, which gives the file a new time. A file edited afterwards is newer
    // than its entry and stays until an entry with a later time arrives.
    setFileTime(target, entry.modified);
  }
  return result;
}

} // namespace skivora
