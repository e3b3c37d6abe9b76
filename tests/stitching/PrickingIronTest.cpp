// Pricking irons and groups: defaults, the full and short JSON forms with their number texts,
// reading back (decimal comma, refusing incomplete irons without changing anything), the blade
// lists of groups (read order kept, addPrickingIron sorting), a group's identity (new for each
// group, written last, read when it is a GUID) and the blade-type index.
#include "stitching/PrickingIron.h"

#include "platform/Guid.h"
#include "platform/Json.h"

#include <gtest/gtest.h>

using skivora::JsonValue;
using skivora::parseJsonText;
using skivora::writeJsonText;

// Pins down how a pricking iron and its group turn into JSON and back, and what a failed read
// leaves behind. The writing checks compare whole texts, so key order and number spelling are part
// of the contract. The reading checks pass values or parsed text to loadJson and then look at the
// object, which has to keep its former state when PrickingIronError is thrown. A group wraps one
// iron and a list of blade counts, so its tests nest the iron's full form under "iron". The last
// test ties blade-type letters to list positions.
TEST(PrickingIron, DefaultsAndClone)
{
  TPrickingIron iron;
  EXPECT_EQ(iron.FBladeType, "F");
  EXPECT_EQ(iron.FPitch, 4.0f);
  EXPECT_EQ(iron.FWidth, 1.0f);
  EXPECT_EQ(iron.FHeight, 2.0f);
  EXPECT_EQ(iron.FAngle, 45.0f);
  EXPECT_EQ(iron.FName, "Unknown");

  iron.FName = "Diamond 3mm";
  iron.FBladeType = "D";
  iron.FPitch = 3;
  auto clone = iron.Clone();
  EXPECT_NE(clone.get(), &iron);
  // Comparing the full texts covers all six values of the iron in one check.
  EXPECT_EQ(writeJsonText(clone->toJsonObjectFull()), writeJsonText(iron.toJsonObjectFull()));
}

TEST(PrickingIron, JsonForms)
{
  TPrickingIron iron;
  iron.FName = "菱目 3.38mm";
  iron.FBladeType = "D";
  iron.FPitch = 3.38f;
  iron.FWidth = 0.8f;
  iron.FHeight = 2.2f;
  iron.FAngle = 32;
  // The text carries enough digits to give back the very same float: 3.38f is held as
  // 3.380000114440918, and that is what is written.
  EXPECT_EQ(writeJsonText(iron.toJsonObjectMinimal()), R"({"bt":"D","p":"3.380000114440918"})");
  EXPECT_EQ(writeJsonText(iron.toJsonObjectFull()),
            R"({"nm":"\u83F1\u76EE 3.38mm","bt":"D","p":"3.380000114440918","w":"0.80000001192092896",)"
            R"("h":"2.2000000476837158","a":"32.0"})");
  TPrickingIron four;
  // A whole number keeps one decimal, so 4 becomes "4.0". 3.96875 is 3 + 31/32, exact in binary,
  // and needs no further digits.
  EXPECT_EQ(four.toJsonObjectMinimal()["p"], "4.0");
  four.FPitch = 3.96875f;
  EXPECT_EQ(four.toJsonObjectMinimal()["p"], "3.96875");

  TPrickingIron back;
  back.loadJson(parseJsonText(writeJsonText(iron.toJsonObjectFull())));
  EXPECT_EQ(back.FName, iron.FName);
  // Exact comparison is intended: a trip through the text must not lose a single bit.
  EXPECT_EQ(back.FPitch, 3.38f);
  EXPECT_EQ(back.FWidth, 0.8f);
  EXPECT_EQ(back.FHeight, 2.2f);
  EXPECT_EQ(back.FAngle, 32.0f);
}

TEST(PrickingIron, ReadingAcceptsADecimalCommaPitchAndNumbers)
{
  TPrickingIron iron;
  // Values may arrive as text or as JSON numbers; w is a number here and the others are texts. An
  // angle of 0 is accepted.
  iron.loadJson(JsonValue{{"nm", "x"}, {"bt", "L"}, {"p", "3,38"}, {"w", 0.3}, {"h", "2"}, {"a", "0"}});
  EXPECT_EQ(iron.FPitch, 3.38f);
  EXPECT_EQ(iron.FWidth, 0.3f);
  EXPECT_EQ(iron.FBladeType, "L");
}

TEST(PrickingIron, IncompleteOrBrokenIronIsRefusedAndNothingChanges)
{
  const JsonValue good{{"nm", "x"}, {"bt", "L"}, {"p", "3"}, {"w", "0.3"}, {"h", "2"}, {"a", "0"}};
  // Each case spoils one key of an otherwise complete iron: a missing key, text that is no number,
  // "nan", which is not finite, 1e39, which is beyond the largest float of about 3.4e38, and a
  // number where bt needs text.
  const struct {
    const char* key;
    JsonValue value; // null = remove the key
  } cases[] = {{"p", nullptr}, {"a", nullptr}, {"nm", nullptr}, {"w", "wide"}, {"h", "nan"}, {"p", "1e39"}, {"bt", 3}};
  for (const auto& c : cases) {
    JsonValue jo = good;
    if (c.value.is_null())
      jo.erase(c.key);
    else
      jo[c.key] = c.value;
    TPrickingIron iron;
    EXPECT_THROW(iron.loadJson(jo), PrickingIronError) << c.key;
    // The good iron has pitch 3, so a reader that stored values before checking all of them would
    // leave 3 here instead of the default 4.
    EXPECT_EQ(iron.FPitch, 4.0f) << c.key;
    EXPECT_EQ(iron.FName, "Unknown") << c.key;
  }
}

TEST(PrickingIronGroup, BladeLists)
{
  TPrickingIronGroup group(false);
  EXPECT_EQ(group.AvailableBlades(), std::vector<int32_t>{1});
  EXPECT_FALSE(group.FIsSystemGroup);
  EXPECT_TRUE(TPrickingIronGroup(true).FIsSystemGroup);

  const JsonValue iron = group.PrickingIron().toJsonObjectFull();
  TPrickingIronGroup a(false);
  // Counts are stored as texts. The list read has no 1, yet the group keeps its 1 in front.
  a.loadJson(JsonValue{{"iron", iron}, {"blades", {"2", "4"}}});
  EXPECT_EQ(a.AvailableBlades(), (std::vector<int32_t>{1, 2, 4}));
  // Adding sorts: 3 lands between 2 and 4 and not at the end.
  a.addPrickingIron(3);
  EXPECT_EQ(a.AvailableBlades(), (std::vector<int32_t>{1, 2, 3, 4}));

  TPrickingIronGroup b(false);
  // Reading does not sort: 10 stays before 2, and the 1 from the text is not entered a second
  // time.
  b.loadJson(JsonValue{{"iron", iron}, {"blades", {"10", "2", "1"}}});
  EXPECT_EQ(b.AvailableBlades(), (std::vector<int32_t>{1, 10, 2}));
  // A count that is already present changes nothing, not even the order; a sort here would give 1,
  // 2, 10.
  b.addPrickingIron(2);
  EXPECT_EQ(b.AvailableBlades(), (std::vector<int32_t>{1, 10, 2}));
  b.addPrickingIron(0);
  EXPECT_EQ(b.AvailableBlades(), (std::vector<int32_t>{1, 10, 2}));
}

TEST(PrickingIronGroup, JsonFormAndSystemFlag)
{
  TPrickingIronGroup group(true);
  group.PrickingIron().FName = "Round 4mm";
  group.PrickingIron().FBladeType = "R";
  group.addPrickingIron(2);
  group.addPrickingIron(6);
  // A fixed identity replaces the generated one, so that the whole text can be compared.
  group.FGUID = "{0F0F0F0F-1111-4222-8333-444455556666}";
  const std::string text = writeJsonText(group.toJsonObject());
  EXPECT_EQ(text, R"({"iron":{"nm":"Round 4mm","bt":"R","p":"4.0","w":"1.0","h":"2.0","a":"45.0"},)"
                  R"("blades":["1","2","6"],"system_iron":true,"id":"{0F0F0F0F-1111-4222-8333-444455556666}"})");

  TPrickingIronGroup back(false);
  TPrickingIron* ironBefore = &back.PrickingIron();
  back.loadJson(parseJsonText(text));
  EXPECT_EQ(&back.PrickingIron(), ironBefore); // holes may already refer to it
  EXPECT_TRUE(back.FIsSystemGroup);
  EXPECT_EQ(writeJsonText(back.toJsonObject()), text);

  // Every new group has an identity of its own; one that is not a GUID, or none, leaves it.
  TPrickingIronGroup other(false);
  EXPECT_TRUE(IsBracedGuid(other.FGUID));
  EXPECT_NE(other.FGUID, TPrickingIronGroup(false).FGUID);
  const std::string own = other.FGUID;
  for (const char* id : {R"("id":"not a GUID")", R"("id":7)"}) {
    JsonValue withId = parseJsonText(text);
    withId.erase("id");
    // Position 1 is just behind the opening brace, so the piece becomes the first key, as in
    // {"id":7,"iron":...
    other.loadJson(parseJsonText(writeJsonText(withId).insert(1, std::string(id) + ",")));
    EXPECT_EQ(other.FGUID, own) << id;
  }

  JsonValue userGroup = parseJsonText(text);
  // Without the flag the read still succeeds, and a group built as a user's group stays one.
  userGroup.erase("system_iron");
  TPrickingIronGroup user(false);
  user.loadJson(userGroup);
  EXPECT_FALSE(user.FIsSystemGroup);
}

TEST(PrickingIronGroup, BrokenGroupChangesNothing)
{
  const JsonValue iron = TPrickingIron().toJsonObjectFull();
  // In order: no iron, an iron with only a name, a blade count that is no number, a flag given as
  // text, and an array in place of an object.
  const JsonValue broken[] = {
      JsonValue{{"blades", {"2"}}},
      JsonValue{{"iron", {{"nm", "x"}}}, {"blades", {"2"}}},
      JsonValue{{"iron", iron}, {"blades", {"two"}}},
      JsonValue{{"iron", iron}, {"system_iron", "yes"}},
      JsonValue::array(),
  };
  for (const auto& jo : broken) {
    TPrickingIronGroup group(false);
    EXPECT_THROW(group.loadJson(jo), PrickingIronError) << jo.dump();
    EXPECT_EQ(group.AvailableBlades(), std::vector<int32_t>{1});
    EXPECT_EQ(group.PrickingIron().FName, "Unknown");
  }
}

TEST(PrickingIron, BladeTypeIndex)
{
  const char* types[] = {"D", "F", "L", "R"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(BladeTypeToIndex(types[i]), i);
    EXPECT_EQ(IndexToBladeType(i), types[i]);
  }
  // Matching is exact: lower case, an empty text and a doubled letter give -1, and indexes outside
  // 0 to 3 give an empty text.
  EXPECT_EQ(BladeTypeToIndex("d"), -1);
  EXPECT_EQ(BladeTypeToIndex(""), -1);
  EXPECT_EQ(BladeTypeToIndex("DD"), -1);
  EXPECT_EQ(IndexToBladeType(-1), "");
  EXPECT_EQ(IndexToBladeType(4), "");
}
