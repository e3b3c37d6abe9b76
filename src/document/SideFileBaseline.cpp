#include "document/SideFileBaseline.h"

#include "document/FileReplace.h"

#include <system_error>
#include <unordered_map>

namespace skivora {

namespace {

using EntryIndex = std::unordered_map<std::string, const SideFileEntry*>;

EntryIndex indexByKey(const SideFileEntries& entries)
{
  EntryIndex index;
  for (const SideFileEntry& e : entries) index.emplace(e.key, &e);
  return index;
}

const std::string* bytesOf(const EntryIndex& index, const std::string& key)
{
  auto it = index.find(key);
  return it == index.end() ? nullptr : &it->second->bytes;
}

bool sameState(const std::string* a, const std::string* b)
{
  return a == b || (a && b && *a == *b);
}

} // namespace

SideFileEntries mergeSideFileEntries(const SideFileEntries& base, const SideFileEntries& own,
                                     const SideFileEntries& fileNow)
{
  const EntryIndex baseIndex = indexByKey(base);
  const EntryIndex ownIndex = indexByKey(own);
  const EntryIndex fileIndex = indexByKey(fileNow);
  // The entry's merged content, or null when the merge deletes it.
  auto merged = [&](const std::string& key) -> const std::string* {
    const std::string* mine = bytesOf(ownIndex, key);
    return sameState(mine, bytesOf(baseIndex, key)) ? bytesOf(fileIndex, key) : mine;
  };

  // This copy's entries in its order; the entries of the file that this copy lacks follow the
  // last entry before them in the file that this copy also keeps, or lead when there is none.
  std::unordered_map<std::string, std::vector<const SideFileEntry*>> followers;
  std::vector<const SideFileEntry*> leading;
  const std::string* anchor = nullptr;
  for (const SideFileEntry& e : fileNow) {
    if (!merged(e.key)) continue;
    if (ownIndex.count(e.key))
      anchor = &e.key;
    else
      (anchor ? followers[*anchor] : leading).push_back(&e);
  }

  SideFileEntries result;
  result.reserve(own.size() + fileNow.size());
  auto placeFileOnly = [&result](const std::vector<const SideFileEntry*>& entries) {
    for (const SideFileEntry* f : entries) result.push_back(*f);
  };
  placeFileOnly(leading);
  for (const SideFileEntry& e : own) {
    const std::string* bytes = merged(e.key);
    if (!bytes) continue;
    result.push_back({e.key, *bytes});
    if (auto it = followers.find(e.key); it != followers.end()) placeFileOnly(it->second);
  }
  return result;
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
