// The chunked list the undo history keeps its long lists in: it reads as the plain list it
// stands for through every append and removal, a copy shares every chunk, and a change to one
// list copies only the chunks it touches, never changing a list that shares them.
#include "document/SharedChunkList.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using skivora::SharedChunkList;

namespace {

using List = SharedChunkList<int>;
constexpr size_t kChunk = List::kChunk;

List listOf(size_t n)
{
  List list;
  for (size_t i = 0; i < n; ++i) list.push_back(int(i));
  return list;
}

std::vector<int> plain(const List& list)
{
  return std::vector<int>(list.begin(), list.end());
}

// Every entry read by index and by walking agrees with `expected`.
void expectReads(const List& list, const std::vector<int>& expected)
{
  ASSERT_EQ(list.size(), expected.size());
  EXPECT_EQ(plain(list), expected);
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(list[i], expected[i]) << i;
}

} // namespace

TEST(SharedChunkList, ReadsAsThePlainListThroughAppendsAndRemovals)
{
  struct Case {
    const char* name;
    size_t size;
    std::vector<uint32_t> removed;
  };
  const Case cases[] = {
      {"nothing taken out", 3 * kChunk + 7, {}},
      {"first and last", 3 * kChunk + 7, {0, 3 * kChunk + 6}},
      {"a chunk's edges", 3 * kChunk, {kChunk - 1, kChunk, 2 * kChunk - 1}},
      {"a whole chunk", 3 * kChunk,
       [] {
         std::vector<uint32_t> all;
         for (uint32_t i = kChunk; i < 2 * kChunk; ++i) all.push_back(i);
         return all;
       }()},
      {"every other", 2 * kChunk + 1,
       [] {
         std::vector<uint32_t> odd;
         for (uint32_t i = 1; i < 2 * kChunk + 1; i += 2) odd.push_back(i);
         return odd;
       }()},
      {"everything", 5, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List list = listOf(c.size);
    std::vector<int> expected = plain(list);
    list.erase(c.removed);
    for (auto it = c.removed.rbegin(); it != c.removed.rend(); ++it) expected.erase(expected.begin() + *it);
    expectReads(list, expected);
    // It keeps growing as the plain list does after the removal.
    for (int i = 0; i < int(kChunk) + 3; ++i) {
      list.push_back(-i);
      expected.push_back(-i);
    }
    expectReads(list, expected);
  }
}

TEST(SharedChunkList, ACopySharesItsChunksUntilOneOfThemChanges)
{
  const List first = listOf(4 * kChunk + 10);
  const std::vector<int> firstEntries = plain(first);
  List second = first;
  EXPECT_EQ(second.sharedEntries(first), first.size());

  // Taking out entries of the second chunk copies it alone.
  second.erase(std::vector<uint32_t>{uint32_t(kChunk + 3), uint32_t(kChunk + 9)});
  EXPECT_EQ(second.sharedEntries(first), first.size() - kChunk);
  // Growing the copy copies its shared last chunk once, then appends in place.
  second.push_back(-1);
  second.push_back(-2);
  EXPECT_EQ(second.sharedEntries(first), first.size() - kChunk - 10);
  EXPECT_EQ(plain(first), firstEntries) << "the list it was copied from is as it was";
  EXPECT_EQ(second.size(), first.size());
  EXPECT_EQ(second[second.size() - 1], -2);
}

TEST(SharedChunkList, SettingAnEntryOrResizingCopiesOnlyTheChunksTouched)
{
  const List first = listOf(3 * kChunk + 5);
  const std::vector<int> firstEntries = plain(first);
  List second = first;
  second.set(kChunk + 7, -7);
  EXPECT_EQ(second[kChunk + 7], -7);
  EXPECT_EQ(second.sharedEntries(first), first.size() - kChunk);
  second.set(kChunk + 8, -8); // the chunk is this list's own by now
  EXPECT_EQ(second.sharedEntries(first), first.size() - kChunk);

  // Cut inside the last full chunk, then grown past the old end with default entries.
  second.resize(2 * kChunk + 3);
  EXPECT_EQ(second.size(), 2 * kChunk + 3);
  EXPECT_EQ(second.sharedEntries(first), kChunk);
  second.resize(3 * kChunk + 10);
  std::vector<int> expected(firstEntries.begin(), firstEntries.begin() + std::ptrdiff_t(2 * kChunk + 3));
  expected[kChunk + 7] = -7;
  expected[kChunk + 8] = -8;
  expected.resize(3 * kChunk + 10, 0);
  expectReads(second, expected);
  EXPECT_EQ(plain(first), firstEntries) << "the list it was copied from is as it was";
  EXPECT_THROW(second.at(second.size()), std::out_of_range);
  second.resize(0);
  EXPECT_TRUE(second.empty());
}

TEST(SharedChunkList, RemovalsOutOfOrderOrRangeChangeNothing)
{
  List list = listOf(10);
  const std::vector<int> before = plain(list);
  for (const std::vector<uint32_t>& bad :
       {std::vector<uint32_t>{3, 2}, std::vector<uint32_t>{4, 4}, std::vector<uint32_t>{10}}) {
    EXPECT_THROW(list.erase(bad), std::invalid_argument);
    EXPECT_EQ(plain(list), before);
  }
}
