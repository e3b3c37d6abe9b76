// The flat sets: a key is a member once, the empty key (null, or -1 for ids) never is, and members
// stay findable as the table grows past its first room (keys close together and far apart alike).
#include "platform/FlatSet.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

TEST(PointerSet, KeepsEachPointerOnceAndNeverNull)
{
  int a = 0, b = 0;
  PointerSet<int> set;
  EXPECT_FALSE(set.contains(&a));
  EXPECT_TRUE(set.insert(&a));
  EXPECT_FALSE(set.insert(&a));
  EXPECT_FALSE(set.insert(nullptr));
  EXPECT_TRUE(set.contains(&a));
  EXPECT_FALSE(set.contains(&b));
  EXPECT_FALSE(set.contains(nullptr));
  EXPECT_EQ(set.size(), 1u);
}

TEST(PointerSet, FindsEveryMemberAfterGrowing)
{
  std::vector<long> block(5000);
  std::vector<long*> members;
  for (size_t i = 0; i < block.size(); i += 2) members.push_back(&block[i]);
  struct Case {
    const char* name;
    PointerSet<long> set;
  };
  Case cases[] = {{"grown one by one", PointerSet<long>()}, {"built from the list", PointerSet<long>(members)}};
  for (long* p : members) cases[0].set.insert(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.set.size(), members.size());
    for (size_t i = 0; i < block.size(); ++i) EXPECT_EQ(c.set.contains(&block[i]), i % 2 == 0) << i;
  }
}

TEST(FlatSet, KeepsEachIdOnceAndNeverTheEmptyOne)
{
  FlatSet<int32_t, -1> ids(4);
  EXPECT_FALSE(ids.insert(-1));
  EXPECT_FALSE(ids.contains(-1));
  // Consecutive ids and ids far apart, well past the room first asked for.
  std::vector<int32_t> members;
  for (int32_t id = 0; id < 3000; ++id) members.push_back(id % 2 == 0 ? id : id * 65537);
  for (const int32_t id : members) EXPECT_TRUE(ids.insert(id)) << id;
  for (const int32_t id : members) EXPECT_FALSE(ids.insert(id)) << id;
  EXPECT_EQ(ids.size(), members.size());
  for (const int32_t id : members) EXPECT_TRUE(ids.contains(id)) << id;
  EXPECT_FALSE(ids.contains(1));
  EXPECT_FALSE(ids.contains(-2));
}
