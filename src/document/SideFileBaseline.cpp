#include "document/SideFileBaseline.h"

#include "document/FileReplace.h"

#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace skivora {

namespace {

using Keys = std::vector<std::string_view>;
using KeySet = std::unordered_set<std::string_view>;

bool sameState(const std::string* a, const std::string* b)
{
  return a == b || (a && b && *a == *b);
}

struct Placed {
  const std::string* bytes = nullptr; // the content written for the entry
  std::string list;                   // the list it stands in, by that content
};

// The keys of primary, with others placed by secondary's order: each after the nearest key before
// it in secondary that primary holds, or in front when there is none but one follows; those after
// the last such key end the list, as they ended secondary, and so do all of them when secondary
// shares no key with primary (a list both sides began alone: what came later goes last). Where one of primary's keys
// has others to follow it, they come right after it when othersFirst, else after the keys of primary that follow it and
// that secondary lacks (what a third side put there). Others that secondary does not hold are
// left out.
Keys weave(const Keys& primary, const Keys& secondary, const KeySet& others, bool othersFirst)
{
  const KeySet inPrimary(primary.begin(), primary.end());
  const KeySet inSecondary(secondary.begin(), secondary.end());
  std::unordered_map<std::string_view, Keys> followers;
  Keys out;
  const std::string_view* anchor = nullptr;
  for (const std::string_view& key : secondary) {
    if (inPrimary.count(key))
      anchor = &key;
    else if (others.count(key))
      (anchor ? followers[*anchor] : out).push_back(key);
  }
  Keys trailing;
  if (!anchor) {
    trailing = std::move(out);
    out.clear();
  } else if (auto last = followers.find(*anchor); last != followers.end()) {
    trailing = std::move(last->second);
    followers.erase(last);
  }
  const Keys* pending = nullptr;
  auto flush = [&out, &pending] {
    if (pending) out.insert(out.end(), pending->begin(), pending->end());
    pending = nullptr;
  };
  for (const std::string_view& key : primary) {
    if (!othersFirst && inSecondary.count(key)) flush();
    out.push_back(key);
    if (auto it = followers.find(key); it != followers.end()) {
      pending = &it->second;
      if (othersFirst) flush();
    }
  }
  flush();
  out.insert(out.end(), trailing.begin(), trailing.end());
  return out;
}

// One list's keys in this copy's, the file's and the base's order, and its merged entries.
struct ListKeys {
  Keys own, file, base;
  KeySet merged;
};

} // namespace

SideFileEntries mergeSideFileEntries(const SideFileEntries& base, const SideFileEntries& own,
                                     const SideFileEntries& fileNow, const SideFileMergeRules& rules)
{
  auto indexByKey = [](const SideFileEntries& entries) {
    std::unordered_map<std::string_view, const std::string*> index;
    for (const SideFileEntry& e : entries) index.emplace(e.key, &e.bytes);
    return index;
  };
  const auto baseIndex = indexByKey(base), ownIndex = indexByKey(own), fileIndex = indexByKey(fileNow);
  auto bytesOf = [](const auto& index, std::string_view key) -> const std::string* {
    auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
  };
  auto listOf = [&rules](std::string_view key, const std::string& bytes) {
    return rules.listOf ? rules.listOf(key, bytes) : std::string();
  };

  // Each entry's content: the file's where this copy left it as it was, else this copy's (or
  // both merged); null where the merge deletes it.
  std::vector<std::string> mergedContents; // reserved: pointers into it stay valid
  mergedContents.reserve(own.size());
  std::unordered_map<std::string_view, Placed> placed;
  auto decide = [&](std::string_view key) {
    const std::string* mine = bytesOf(ownIndex, key);
    const std::string* was = bytesOf(baseIndex, key);
    const std::string* theirs = bytesOf(fileIndex, key);
    const std::string* bytes = mine;
    if (sameState(mine, was))
      bytes = theirs;
    else if (mine && was && theirs && *theirs != *was && *theirs != *mine && rules.mergeBoth)
      bytes = &mergedContents.emplace_back(rules.mergeBoth(*was, *mine, *theirs));
    if (bytes) placed.emplace(key, Placed{bytes, listOf(key, *bytes)});
  };
  for (const SideFileEntry& e : own) decide(e.key);
  for (const SideFileEntry& e : fileNow)
    if (!ownIndex.count(e.key)) decide(e.key);

  // The lists, each with its keys in every side's order.
  std::unordered_map<std::string, ListKeys> lists;
  std::unordered_map<std::string_view, std::string> ownList, baseList, fileList;
  for (const SideFileEntry& e : base) lists[baseList[e.key] = listOf(e.key, e.bytes)].base.push_back(e.key);
  for (const SideFileEntry& e : own) lists[ownList[e.key] = listOf(e.key, e.bytes)].own.push_back(e.key);
  for (const SideFileEntry& e : fileNow) lists[fileList[e.key] = listOf(e.key, e.bytes)].file.push_back(e.key);
  for (const auto& [key, p] : placed) lists[p.list].merged.insert(key);

  auto inList = [](const std::unordered_map<std::string_view, std::string>& listOfKey, std::string_view key,
                   const std::string& list) {
    auto it = listOfKey.find(key);
    return it != listOfKey.end() && it->second == list;
  };
  auto othersOf = [](const KeySet& merged, const Keys& primary) {
    KeySet others = merged;
    for (std::string_view key : primary) others.erase(key);
    return others;
  };
  // Each list's merged order.
  std::unordered_map<std::string, Keys> orders;
  for (auto& [list, keys] : lists) {
    if (keys.merged.empty()) continue;
    // Reordered: the entries this list held at base and holds now do not stand in base's order.
    Keys nowOrder, baseOrder;
    for (std::string_view key : keys.own)
      if (inList(baseList, key, list)) nowOrder.push_back(key);
    for (std::string_view key : keys.base)
      if (inList(ownList, key, list)) baseOrder.push_back(key);
    const bool reordered = nowOrder != baseOrder;
    const Keys& lead = reordered ? keys.own : keys.file;
    Keys primary;
    for (std::string_view key : lead)
      if (keys.merged.count(key)) primary.push_back(key);
    Keys order = weave(primary, reordered ? keys.file : keys.own, othersOf(keys.merged, primary), reordered);
    if (order.size() < keys.merged.size()) {
      // Content merged from both that stands in a list neither side had it in: last, in the
      // sides' order.
      KeySet inOrder(order.begin(), order.end());
      for (const SideFileEntries* side : {&own, &fileNow})
        for (const SideFileEntry& e : *side)
          if (keys.merged.count(e.key) && inOrder.insert(e.key).second) order.push_back(e.key);
    }
    orders[list] = std::move(order);
  }

  // The lists interleave as the file's entries do, with this copy's additions after the entry
  // before them in its list; each list then fills its places in its own merged order.
  Keys fileKeys, ownKeys;
  for (const SideFileEntry& e : fileNow)
    if (placed.count(e.key)) fileKeys.push_back(e.key);
  for (const SideFileEntry& e : own) ownKeys.push_back(e.key);
  KeySet ownOnly;
  for (const auto& [key, p] : placed)
    if (!fileIndex.count(key)) ownOnly.insert(key);
  std::unordered_map<std::string, size_t> next;
  SideFileEntries result;
  result.reserve(placed.size());
  for (std::string_view slot : weave(fileKeys, ownKeys, ownOnly, false)) {
    const std::string& list = placed.at(slot).list;
    const std::string_view key = orders.at(list).at(next[list]++);
    result.push_back({std::string(key), *placed.at(key).bytes});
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
