// Braced GUIDs: fresh ones differ, are version 4 and upper case; the check accepts only the
// braced 8-4-4-4-12 form.
#include "platform/Guid.h"

#include <gtest/gtest.h>
#include <set>

TEST(Guid, NewOnesAreBracedUpperCaseAndDistinct)
{
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string g = NewGuidString();
    EXPECT_TRUE(IsBracedGuid(g)) << g;
    // Normalizing raises letters to upper case, so an unchanged string had no lower-case ones.
    EXPECT_EQ(g, NormalizeGuid(g));
    // Brace at 0, eight digits, dash at 9, four digits, dash at 14: index 15 is the version digit.
    EXPECT_EQ(g[15], '4');
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Guid, OnlyTheBracedFormIsAccepted)
{
  EXPECT_TRUE(IsBracedGuid(EmptyGuidString));
  EXPECT_TRUE(IsBracedGuid("{a1b2c3d4-0000-4000-8000-abcdefabcdef}"));
  EXPECT_EQ(NormalizeGuid("{a1b2c3d4-0000-4000-8000-abcdefabcdef}"), "{A1B2C3D4-0000-4000-8000-ABCDEFABCDEF}");
  // In turn: empty, no braces, a last group of 11 digits, an underscore for a dash, a non-hex g.
  for (const char* bad : {"", "a1b2c3d4-0000-4000-8000-abcdefabcdef", "{a1b2c3d4-0000-4000-8000-abcdefabcde}",
                          "{a1b2c3d4_0000-4000-8000-abcdefabcdef}", "{g1b2c3d4-0000-4000-8000-abcdefabcdef}"})
    EXPECT_FALSE(IsBracedGuid(bad)) << bad;
}
