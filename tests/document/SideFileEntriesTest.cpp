// Merging a side file entry by entry, as a copy writes it while another copy may have written it
// since: an entry that this copy added, changed or deleted takes this copy's state, every other
// entry the file's. A list this copy reordered keeps this copy's order, with the other copy's
// additions beside the entry they followed in the file; any other list keeps the file's order,
// with this copy's additions beside the entry they follow in this copy's list. Lists of one file
// keep their orders apart, and an entry both changed may be merged by the file's own rule.
#include "document/SideFileBaseline.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using skivora::SideFileEntries;

// "a=1 b=2": entries a and b with content "1" and "2".
SideFileEntries entries(const std::string& text)
{
  SideFileEntries list;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(pos, end - pos);
    const size_t eq = item.find('=');
    list.push_back({item.substr(0, eq), item.substr(eq + 1)});
    pos = end + 1;
  }
  return list;
}

std::string text(const SideFileEntries& list)
{
  std::string out;
  for (const auto& e : list) out += (out.empty() ? "" : " ") + e.key + "=" + e.bytes;
  return out;
}

struct MergeCase {
  const char* what;
  const char* base;
  const char* own;
  const char* fileNow;
  const char* expected;
};

const MergeCase kCases[] = {
    {"one copy alone writes its own list", "a=1 b=2", "a=1 c=3", "a=1 b=2", "a=1 c=3"},
    {"each copy's addition stays", "a=1", "a=1 mine=2", "a=1 theirs=3", "a=1 theirs=3 mine=2"},
    {"the other's addition stays where it stood", "a=1 b=2", "a=1 b=2", "a=1 new=9 b=2", "a=1 new=9 b=2"},
    {"an addition at the front stays in front", "a=1", "a=1", "new=9 a=1", "new=9 a=1"},
    {"the other's deletion holds", "a=1 b=2", "a=1 b=2", "a=1", "a=1"},
    {"this copy's deletion holds", "a=1 b=2", "a=1", "a=1 b=2", "a=1"},
    {"the other's change holds", "a=1 b=2", "a=1 b=2", "a=1 b=7", "a=1 b=7"},
    {"this copy's change holds", "a=1 b=2", "a=1 b=5", "a=1 b=2", "a=1 b=5"},
    {"both changed: the last writer wins that entry alone", "a=1 b=2", "a=4 b=5", "a=1 b=7", "a=4 b=5"},
    {"changed here, deleted there: the change wins", "a=1 b=2", "a=1 b=5", "a=1", "a=1 b=5"},
    {"deleted here, changed there: the deletion wins", "a=1 b=2", "a=1", "a=1 b=7", "a=1"},
    {"both added the same entry: this copy's", "a=1", "a=1 n=2", "a=1 n=3", "a=1 n=2"},
    {"this copy's order holds", "a=1 b=2 c=3", "c=3 a=1 b=2", "a=1 b=2 c=3", "c=3 a=1 b=2"},
    {"the file's order holds when this copy did not reorder", "a=1 b=2 c=3", "a=1 b=2 c=3", "c=3 a=1 b=2",
     "c=3 a=1 b=2"},
    {"a change of content is no reorder", "a=1 b=2 c=3", "a=1 b=5 c=3", "c=3 a=1 b=2", "c=3 a=1 b=5"},
    {"a deletion here is no reorder", "a=1 b=2 c=3", "a=1 c=3", "c=3 b=2 a=1", "c=3 a=1"},
    {"an addition here follows the entry before it in this copy's list", "a=1 b=2 c=3", "a=1 b=2 n=9 c=3",
     "c=3 b=2 a=1", "c=3 b=2 n=9 a=1"},
    {"an addition here after an entry moved there follows that entry", "a=1 b=2 c=3", "a=1 b=2 n=9 c=3", "b=2 a=1 c=3",
     "b=2 n=9 a=1 c=3"},
    {"an addition at the end here stays at the end", "a=1 b=2 c=3", "a=1 b=2 c=3 n=9", "c=3 a=1 b=2",
     "c=3 a=1 b=2 n=9"},
    {"an addition here in front stays in front", "a=1 b=2", "n=9 a=1 b=2", "b=2 a=1", "n=9 b=2 a=1"},
    {"reordered here and there: this copy's order", "a=1 b=2 c=3", "c=3 a=1 b=2", "b=2 a=1 c=3", "c=3 a=1 b=2"},
    {"reordered here, added there: the addition follows the entry before it in the file", "a=1 b=2 c=3", "c=3 b=2 a=1",
     "a=1 b=2 x=8 c=3", "c=3 b=2 x=8 a=1"},
    {"reordered here, deleted there", "a=1 b=2 c=3", "c=3 b=2 a=1", "a=1 c=3", "c=3 a=1"},
    {"an addition after an entry this copy deleted follows the entry before that", "a=1 b=2", "a=1", "a=1 b=2 n=9",
     "a=1 n=9"},
    {"no file yet", "", "a=1", "", "a=1"},
};

TEST(SideFileEntries, MergeTakesEachEntryFromTheCopyThatChangedIt)
{
  for (const MergeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text(skivora::mergeSideFileEntries(entries(c.base), entries(c.own), entries(c.fileNow))), c.expected);
  }
}

// Lists keyed by their first letter: the order of one is its own business.
std::string firstLetter(std::string_view key, std::string_view)
{
  return std::string(key.substr(0, 1));
}

TEST(SideFileEntries, EachListKeepsTheOrderOfTheCopyThatReorderedIt)
{
  const struct {
    const char* what;
    const char* own;
    const char* fileNow;
    const char* expected;
  } cases[] = {
      {"one list reordered here, another there", "a2=1 a1=1 b1=1 b2=1", "a1=1 a2=1 b2=1 b1=1", "a2=1 a1=1 b2=1 b1=1"},
      {"a list reordered there, an addition at its end here", "a1=1 a2=1 a3=1 b1=1 b2=1", "a2=1 a1=1 b1=1 b2=1",
       "a2=1 a1=1 a3=1 b1=1 b2=1"},
      {"nothing reordered anywhere", "a1=1 a2=1 b1=1 b2=1", "b1=1 a1=1 a2=1 b2=1", "b1=1 a1=1 a2=1 b2=1"},
  };
  const skivora::SideFileMergeRules lists{firstLetter, {}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        text(skivora::mergeSideFileEntries(entries("a1=1 a2=1 b1=1 b2=1"), entries(c.own), entries(c.fileNow), lists)),
        c.expected);
  }
}

TEST(SideFileEntries, AnEntryBothChangedIsMergedByTheFilesRule)
{
  const skivora::SideFileMergeRules joined{{},
                                           [](const std::string& base, const std::string& own,
                                              const std::string& file) { return base + "+" + own + "+" + file; }};
  EXPECT_EQ(text(skivora::mergeSideFileEntries(entries("a=1 b=2"), entries("a=1 b=5"), entries("a=1 b=7"), joined)),
            "a=1 b=2+5+7");
  EXPECT_EQ(text(skivora::mergeSideFileEntries(entries("a=1 b=2"), entries("a=1 b=5"), entries("a=1 b=2"), joined)),
            "a=1 b=5")
      << "changed here alone: no merge";
}

TEST(SideFileEntries, TwoCopiesClosingInTurnKeepBothAdditions)
{
  // Copy B started earlier; A closes first, then B merges over what A wrote.
  const SideFileEntries start = entries("builtin=1");
  const SideFileEntries afterA = skivora::mergeSideFileEntries(start, entries("builtin=1 IronOfA=2"), start);
  const SideFileEntries afterB = skivora::mergeSideFileEntries(start, entries("builtin=1 IronOfB=3"), afterA);
  EXPECT_EQ(text(afterB), "builtin=1 IronOfA=2 IronOfB=3");
}

} // namespace
