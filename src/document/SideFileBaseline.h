#pragma once
// Several copies of the program may run at once over one settings folder ("Open New Window"
// starts another), and each writes its side files: the settings, the pricking irons, the parts
// repository's index and tree, the catalogue's shops. Written whole from memory, the copy that closes
// last would undo what the others wrote before it. So a copy remembers, for each value, what the
// file held when the copy read it (or last wrote it) and what the copy itself would have written
// once its start-up settled (or when it last wrote). At the next write a value the copy has not
// changed since, while the file's value has changed, is another copy's change: it stays. Where
// both changed the same value, the copy that writes last wins. One copy alone never finds the file
// changed behind it, so it writes as it always did.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skivora {

// The rule for one value (a settings key, a section, a whole file); nullopt stands for absent.
inline bool keepsOtherCopysChange(const std::optional<std::string>& ownNow, const std::optional<std::string>& ownThen,
                                  const std::optional<std::string>& fileNow, const std::optional<std::string>& fileThen)
{
  return ownNow == ownThen && fileNow != fileThen;
}

// One entry of a side file written as a list (an iron group, a repository folder, a catalogue
// item): the identity it keeps across edits, and its content as the file writes it.
struct SideFileEntry {
  std::string key;
  std::string bytes;
  bool operator==(const SideFileEntry&) const = default;
};
using SideFileEntries = std::vector<SideFileEntry>; // in the file's order; keys are unique

// Keys made unique as a file's entries are read in order: a key that comes again is followed by
// the separator and its number, the first repeat numbered firstRepeat.
class SideFileEntryKeys {
public:
  SideFileEntryKeys(std::string separator, int firstRepeat) : m_separator(std::move(separator)), m_first(firstRepeat) {}
  std::string next(std::string key)
  {
    const int repeats = m_seen[key]++;
    return repeats == 0 ? key : key + m_separator + std::to_string(m_first + repeats - 1);
  }

private:
  std::string m_separator;
  int m_first;
  std::unordered_map<std::string, int> m_seen;
};

// How a side file's entries form the lists whose order the user sets, and how an entry both
// copies changed is merged. listOf names the list an entry stands in (a folder's parts, a brand's
// items); without it the whole file is one list. mergeBoth gives the content of an entry that this
// copy and another both changed since base; without it this copy's content wins.
struct SideFileMergeRules {
  std::function<std::string(std::string_view key, std::string_view bytes)> listOf;
  std::function<std::string(const std::string& base, const std::string& own, const std::string& file)> mergeBoth;
};

// The list this copy writes when the file may hold other copies' changes, merged entry by entry:
// `base` is the list as this copy last read or wrote the file, `own` this copy's list now and
// `fileNow` the file's list now. An entry this copy changed, added or deleted since `base` takes
// this copy's state (the last writer wins where both changed it, unless the rules merge the two);
// any other entry takes the file's state, so another copy's additions, changes and deletions stay.
// The order of a list is an edit too: a list this copy reordered since `base` keeps this copy's
// order, with the other copies' additions after the entry that precedes them in the file; any
// other list keeps the file's order, with this copy's additions (and entries it moved into the
// list) after the entry that precedes them in this copy's list, behind what the others added
// there. Additions that end their side's list end the merged list.
SideFileEntries mergeSideFileEntries(const SideFileEntries& base, const SideFileEntries& own,
                                     const SideFileEntries& fileNow, const SideFileMergeRules& rules = {});

// An ordinary file, or a link to one: a pipe or device would block a read.
bool isOrdinaryFile(const std::filesystem::path& path);

// The file's bytes; nullopt when it is missing, not an ordinary file, larger than maxBytes or
// cannot be read.
std::optional<std::string> readSideFile(const std::filesystem::path& path, uint64_t maxBytes);

} // namespace skivora
