#pragma once
// Entries of a stored list that could not be read, kept to be written back as they came, each at
// its place among the entries that were read: saving never drops what reading could not use.
#include "platform/Json.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace skivora {

struct KeptEntry {
  KeptEntry() = default;
  KeptEntry(size_t readBefore, JsonValue entry, std::string why = {})
      : before(readBefore), stored(std::move(entry)), reason(std::move(why))
  {
  }
  size_t before = 0; // how many entries that were read came before it
  JsonValue stored;
  // Why the entry could not be used, as the user was told it (in the language of the reading,
  // without a file name); empty when nobody was told.
  std::string reason;
};

// Calls read(i) for each of the `count` entries that were read and keep(entry) for each kept
// entry (in reading order), a kept entry in front of the entry that had `before` read entries
// ahead of it, or after the last one once fewer are left.
template <typename Read, typename Keep>
void forEachWithKept(size_t count, const std::vector<KeptEntry>& kept, Read read, Keep keep)
{
  auto next = kept.begin();
  for (size_t i = 0; i <= count; ++i) {
    for (; next != kept.end() && (next->before <= i || i == count); ++next) keep(*next);
    if (i < count) read(i);
  }
}

// The list again: the `count` entries that were read, given by entry(i), with the kept entries at
// their places (forEachWithKept).
template <typename Entry>
std::vector<JsonValue> withKeptEntries(size_t count, const std::vector<KeptEntry>& kept, Entry entry)
{
  std::vector<JsonValue> list;
  forEachWithKept(
      count, kept, [&](size_t i) { list.push_back(entry(i)); },
      [&list](const KeptEntry& e) { list.push_back(e.stored); });
  return list;
}

} // namespace skivora
