// The flat pointer set: a pointer is a member once, null never is, and members stay findable as
// the table grows past its first room (addresses close together and far apart alike).
#include "platform/PointerSet.h"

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
