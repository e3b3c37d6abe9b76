// The pricking-iron file and the built-in irons: the twenty built-in groups in table order with
// their blade counts and blade shapes, the six later ones, the file's bytes (byte-order mark, one
// line, CR LF, numbers as texts), reading back, files that do not read completely (not JSON, a root
// array, a bad group: the rest still loads), the backup kept before such a file is rewritten, the
// blade words of the names in Japanese and back, and the default iron.
#include "document/PrickingIronFile.h"

#include "document/BuiltInPrickingIrons.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <set>

using namespace skivora;

namespace {

struct Row {
  const char* name;
  const char* bladeType;
  float pitch;
  std::vector<int32_t> blades;
};
const std::vector<int32_t> A{1, 2, 5, 10}, B{1, 2, 5, 9}, C{1, 2, 4, 6};

const Row kFullSet[] = {
    {"Diamond 3mm", "D", 3.0f, A},        {"Diamond 3.38mm", "D", 3.38f, A},
    {"Diamond 3.85mm", "D", 3.85f, B},    {"Diamond 4mm", "D", 4.0f, C},
    {"Diamond 4.5mm", "D", 4.5f, C},      {"Diamond 5mm", "D", 5.0f, C},
    {"Diamond 1/8 inch", "D", 3.175f, C}, {"Diamond 5/32 inch", "D", 3.96875f, C},
    {"French 3mm", "F", 3.0f, A},         {"French 3.38mm", "F", 3.38f, A},
    {"French 3.85mm", "F", 3.85f, B},     {"French 4mm", "F", 4.0f, B},
    {"French 1/8 inch", "F", 3.175f, B},  {"French 5/32 inch", "F", 3.96875f, C},
    {"Flat 3mm", "L", 3.0f, A},           {"Flat 4mm", "L", 4.0f, B},
    {"Flat 5mm", "L", 5.0f, B},           {"Round 3mm", "R", 3.0f, A},
    {"Round 4mm", "R", 4.0f, C},          {"Round 5mm", "R", 5.0f, C},
};

void expectRow(const TPrickingIronGroup& g, const Row& row, size_t i)
{
  const TPrickingIron& iron = g.PrickingIron();
  EXPECT_EQ(iron.FName, row.name) << "group " << i;
  EXPECT_EQ(iron.FBladeType, row.bladeType) << "group " << i;
  EXPECT_EQ(iron.FPitch, row.pitch) << "group " << i;
  EXPECT_EQ(g.AvailableBlades(), row.blades) << "group " << i;
  EXPECT_TRUE(g.FIsSystemGroup) << "group " << i;
}

std::string fileText(const std::filesystem::path& folder)
{
  return test::readFileBytes(folder / kPrickingIronFileName);
}

} // namespace

TEST(BuiltInPrickingIrons, FullSetInTableOrderWithBladeShapes)
{
  PrickingIronGroupList groups;
  CreateDefaultPrickingIrons(groups, false, "en");
  ASSERT_EQ(groups.size(), 20u);
  for (size_t i = 0; i < groups.size(); ++i) expectRow(*groups[i], kFullSet[i], i);

  struct Shape {
    size_t group;
    float width, height, angle;
  };
  const Shape shapes[] = {{0, 0.6f, 2.2f, 32}, {1, 0.6f, 2.2f, 32}, {2, 0.8f, 2.2f, 32},
                          {8, 0.25f, 2, 45},   {14, 0.3f, 2, 0},    {17, 1.2f, 1.2f, 0}};
  for (const Shape& s : shapes) {
    const TPrickingIron& iron = groups[s.group]->PrickingIron();
    EXPECT_EQ(iron.FWidth, s.width) << iron.FName;
    EXPECT_EQ(iron.FHeight, s.height) << iron.FName;
    EXPECT_EQ(iron.FAngle, s.angle) << iron.FName;
  }
}

TEST(BuiltInPrickingIrons, LaterOnesAreSixAppendedAfterTheExisting)
{
  PrickingIronGroupList groups;
  groups.push_back(std::make_unique<TPrickingIronGroup>(false));
  CreateDefaultPrickingIrons(groups, true, "en");
  ASSERT_EQ(groups.size(), 7u);
  const size_t rows[] = {4, 5, 6, 7, 12, 13};
  for (size_t i = 0; i < 6; ++i) expectRow(*groups[i + 1], kFullSet[rows[i]], rows[i]);
}

TEST(BuiltInPrickingIrons, LaterOnesAlreadyHeldAreNotAddedTwice)
{
  // Settings lost or reset: the collection has the later irons from an earlier start.
  PrickingIronGroupList groups;
  CreateDefaultPrickingIrons(groups, false, "en");
  CreateDefaultPrickingIrons(groups, true, "en");
  EXPECT_EQ(groups.size(), 20u);
  groups[4]->FIsSystemGroup = false; // the user's own 4.5 mm diamond iron does not count
  CreateDefaultPrickingIrons(groups, true, "en");
  ASSERT_EQ(groups.size(), 21u);
  expectRow(*groups[20], kFullSet[4], 4);
}

TEST(BuiltInPrickingIrons, JapaneseBladeWordsAndBack)
{
  PrickingIronGroupList groups;
  CreateDefaultPrickingIrons(groups, false, "ja");
  EXPECT_EQ(groups[0]->PrickingIron().FName, "菱目 3mm");
  EXPECT_EQ(groups[8]->PrickingIron().FName, "ヨーロッパ目 3mm");

  const std::pair<const char*, const char*> names[] = {
      {"Diamond 3mm", "菱目 3mm"}, {"French 5/32 inch", "ヨーロッパ目 5/32 inch"},
      {"Flat 4mm", "平目 4mm"},    {"Round 5mm", "丸目 5mm"},
      {"My Diamond", "My 菱目 "},  {"Custom 2mm", "Custom 2mm"}};
  for (const auto& [english, japanese] : names) {
    EXPECT_EQ(translatedPrickingIronName(english, "ja"), japanese) << english;
    EXPECT_EQ(translatedPrickingIronName(japanese, "de"),
              english == std::string("My Diamond") ? "My Diamond " : english)
        << japanese;
  }
  TranslatePrickingIronNames(groups, "en");
  EXPECT_EQ(groups[0]->PrickingIron().FName, "Diamond 3mm");
  EXPECT_EQ(groups[19]->PrickingIron().FName, "Round 5mm");
}

TEST(BuiltInPrickingIrons, DefaultIronIsTheDiamondOfPitchFour)
{
  PrickingIronGroupList groups;
  EXPECT_EQ(DefaultPrickingIronGroup(groups), nullptr);
  CreateDefaultPrickingIrons(groups, false, "en");
  EXPECT_EQ(DefaultPrickingIronGroup(groups), groups[3].get());
  groups.erase(groups.begin() + 3);
  EXPECT_EQ(DefaultPrickingIronGroup(groups), nullptr) << "the French 4 mm iron is not a diamond";
}

TEST(PrickingIronFile, BytesOfTheBuiltInSet)
{
  const auto folder = test::makeScratchFolder("irons-bytes");
  PrickingIronGroupList groups;
  CreateDefaultPrickingIrons(groups, false, "en");
  SavePrickingIronGroups(folder, groups, false);
  const std::string bytes = fileText(folder);
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(bytes.find('\n'), bytes.size() - 1) << "one line";
  EXPECT_EQ(bytes.rfind(R"({"meta":{"file_type":"Skivora_PrickingIronGroups","version":"3.7.5"},)"
                        R"("pricking_iron_groups":[{"iron":{"nm":"Diamond 3mm","bt":"D","p":"3.0",)",
                        3),
            3u);
  EXPECT_NE(bytes.find(R"("nm":"Diamond 3.38mm","bt":"D","p":"3.380000114440918")"), std::string::npos);
  EXPECT_NE(bytes.find(R"("nm":"Diamond 4mm","bt":"D","p":"4.0")"), std::string::npos);
  EXPECT_NE(bytes.find(R"("blades":["1","2","5","10"],"system_iron":true,"id":"{)"), std::string::npos);
  EXPECT_EQ(bytes.find("\"system_iron\":false"), std::string::npos);

  PrickingIronGroupList back;
  const PrickingIronFileRead read = LoadPrickingIronGroups(folder, back);
  EXPECT_TRUE(read.complete);
  ASSERT_EQ(read.loaded, 20);
  for (size_t i = 0; i < back.size(); ++i) expectRow(*back[i], kFullSet[i], i);
  EXPECT_EQ(back[1]->PrickingIron().FPitch, 3.38f);
}

TEST(PrickingIronFile, JapaneseNamesAreStoredEscaped)
{
  const auto folder = test::makeScratchFolder("irons-ja");
  PrickingIronGroupList groups;
  CreateDefaultPrickingIrons(groups, false, "ja");
  SavePrickingIronGroups(folder, groups, false);
  EXPECT_NE(fileText(folder).find(R"("nm":"\u83F1\u76EE 3mm")"), std::string::npos);
  PrickingIronGroupList back;
  LoadPrickingIronGroups(folder, back);
  EXPECT_EQ(back.at(0)->PrickingIron().FName, "菱目 3mm");
}

TEST(PrickingIronFile, FilesThatDoNotReadCompletely)
{
  const std::string good = R"({"iron":{"nm":"Mine","bt":"F","p":"3,5","w":"1","h":"2","a":"45"},"blades":["4"]})";
  const std::string bad = R"({"iron":{"nm":"Broken","bt":"F"}})";
  struct Case {
    std::string text;
    int loaded;
    bool complete;
  };
  const Case cases[] = {
      {"not json", 0, false},
      {"[" + good + "]", 0, false},
      {R"({"meta":{}})", 0, false},
      {R"({"pricking_iron_groups":{}})", 0, false},
      {R"({"pricking_iron_groups":[]})", 0, true},
      {R"({"pricking_iron_groups":[)" + good + "," + bad + ",42," + good + "]}", 2, false},
      {"\xEF\xBB\xBF{\"pricking_iron_groups\":[" + good + "]}\r\n", 1, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    PrickingIronGroupList groups;
    const PrickingIronFileRead read = ReadPrickingIronGroups(cases[i].text, groups);
    EXPECT_EQ(read.loaded, cases[i].loaded) << "case " << i;
    EXPECT_EQ(int(groups.size()), cases[i].loaded) << "case " << i;
    EXPECT_EQ(read.complete, cases[i].complete) << "case " << i;
    for (const auto& g : groups) {
      EXPECT_EQ(g->PrickingIron().FName, "Mine") << "case " << i;
      EXPECT_EQ(g->PrickingIron().FPitch, 3.5f) << "case " << i;
      EXPECT_EQ(g->AvailableBlades(), (std::vector<int32_t>{1, 4})) << "case " << i;
      EXPECT_FALSE(g->FIsSystemGroup) << "case " << i;
    }
  }

  PrickingIronGroupList none;
  const PrickingIronFileRead missing = LoadPrickingIronGroups(test::makeScratchFolder("irons-missing"), none);
  EXPECT_TRUE(missing.complete) << "a missing file loses nothing";
  EXPECT_EQ(missing.loaded, 0);
}

TEST(PrickingIronFile, DamagedFileIsKeptAsBackupBeforeItIsRewritten)
{
  const auto folder = test::makeScratchFolder("irons-backup");
  const std::string damaged = "[{\"iron\":{}}]";
  test::writeFileBytes(folder / kPrickingIronFileName, damaged);
  PrickingIronGroupList groups;
  CreateDefaultPrickingIrons(groups, false, "en");
  SavePrickingIronGroups(folder, groups, true);
  EXPECT_EQ(test::readFileBytes(folder / "prickingirons.skcp.bak"), damaged);
  PrickingIronGroupList back;
  EXPECT_EQ(LoadPrickingIronGroups(folder, back).loaded, 20);

  // Without the request, or without an old file, no backup is made.
  const auto fresh = test::makeScratchFolder("irons-nobackup");
  SavePrickingIronGroups(fresh, groups, true);
  SavePrickingIronGroups(fresh, groups, false);
  EXPECT_FALSE(std::filesystem::exists(fresh / "prickingirons.skcp.bak"));
}

TEST(PrickingIronFile, EachBadGroupCostsOnlyItself)
{
  // Groups that cannot be read: an incomplete iron, no object, a blade count that is no number, a
  // pitch beyond the float range, a "system_iron" that is no Boolean.
  const std::string text = R"({"pricking_iron_groups":[{"iron":{"nm":"Broken","bt":"F"}},7,)"
                           R"({"iron":{"nm":"ok","bt":"L","p":"3,5","w":"0.3","h":"2","a":"0"},"blades":["4","x"]},)"
                           R"({"iron":{"nm":"big","bt":"R","p":"1e39","w":"1","h":"1","a":"0"}},)"
                           R"({"iron":{"nm":"max","bt":"R","p":"3.4028234663852886e38","w":"1","h":"1","a":"0"},)"
                           R"("blades":["2147483647","-3","2"],"system_iron":"yes"},)"
                           R"({"iron":{"nm":"菱","bt":"D","p":4,"w":"0.8","h":"2.2","a":"32"},"blades":[5,"6"],)"
                           R"("system_iron":true},)"
                           R"({"iron":{"nm":"max","bt":"R","p":"3.4028234663852886e38","w":"1","h":"1","a":"0"},)"
                           R"("blades":["2147483647","-3","2"]}]})";
  PrickingIronGroupList groups;
  const PrickingIronFileRead read = ReadPrickingIronGroups(text, groups);
  EXPECT_FALSE(read.complete);
  ASSERT_EQ(read.loaded, 2);
  EXPECT_EQ(groups[0]->PrickingIron().FName, "菱");
  EXPECT_EQ(groups[0]->AvailableBlades(), (std::vector<int32_t>{1, 5, 6}));
  EXPECT_TRUE(groups[0]->FIsSystemGroup);
  EXPECT_EQ(groups[1]->PrickingIron().FPitch, 3.4028234663852886e38f);
  EXPECT_EQ(groups[1]->AvailableBlades(), (std::vector<int32_t>{1, 2147483647, 2})) << "counts below 1 are left out";
}

// As entries for the merge between copies, the file keeps its bytes: a copy alone writes what it
// always wrote. Each group is known by its identity, so a second group of the same name is an
// entry of its own, and so is a group that cannot be read.
TEST(PrickingIronFile, EntriesWriteTheFileByteForByte)
{
  PrickingIronGroupList groups;
  CreateDefaultPrickingIrons(groups, false, "ja");
  groups.push_back(std::make_unique<TPrickingIronGroup>(false));
  groups.push_back(std::make_unique<TPrickingIronGroup>(false)); // both named "Unknown"
  const SideFileFormat format = prickingIronFileFormat();
  const SideFileEntries entries = prickingIronFileEntries(groups);
  EXPECT_EQ(format.bytes(entries), prickingIronFileBytes(groups));
  EXPECT_EQ(format.entries(prickingIronFileBytes(groups)), entries);
  ASSERT_EQ(entries.size(), 22u);
  EXPECT_NE(entries[20].key, entries[21].key);

  const std::optional<SideFileEntries> withBad = format.entries(R"({"pricking_iron_groups":[{"iron":7},{"iron":8},)" +
                                                                writeJsonText(groups[0]->toJsonObject()) + "]}");
  ASSERT_TRUE(withBad);
  ASSERT_EQ(withBad->size(), 3u);
  EXPECT_EQ((*withBad)[2], entries[0]);
  EXPECT_NE((*withBad)[0].key, (*withBad)[1].key);
  EXPECT_FALSE(format.entries("not JSON"));
  EXPECT_FALSE(format.entries(R"({"pricking_iron_groups":7})"));
}

// Groups read from a file of a version that wrote no identities get ones made from their names,
// so every copy reading that file knows each group alike: the built-in ones as the built-in set
// is made, groups of one name by their number among them. An identity two groups share by hand
// editing stays the first's.
TEST(PrickingIronFile, GroupsWithoutIdentityGetTheSameOneInEveryReader)
{
  PrickingIronGroupList groups;
  CreateDefaultPrickingIrons(groups, false, "en");
  for (int i = 0; i < 2; ++i) groups.push_back(std::make_unique<TPrickingIronGroup>(false)); // both "Unknown"
  JsonValue older = prickingIronFileJson(groups);
  for (JsonValue& group : older["pricking_iron_groups"]) group.erase("id");
  const std::string bytes = jsonFileBytes(older);

  PrickingIronGroupList first, second;
  ReadPrickingIronGroups(bytes.substr(3), first);
  ReadPrickingIronGroups(bytes.substr(3), second);
  ASSERT_EQ(first.size(), 22u);
  std::set<std::string> distinct;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_TRUE(IsBracedGuid(first[i]->FGUID)) << i;
    EXPECT_EQ(first[i]->FGUID, second[i]->FGUID) << i;
    if (i < 20) {
      EXPECT_EQ(first[i]->FGUID, groups[i]->FGUID) << i;
    }
    distinct.insert(first[i]->FGUID);
  }
  EXPECT_EQ(distinct.size(), 22u);
  EXPECT_EQ(prickingIronFileFormat().entries(bytes), prickingIronFileEntries(first))
      << "the older file reads as the entries its next write holds";

  JsonValue shared = prickingIronFileJson(groups);
  shared["pricking_iron_groups"][21]["id"] = shared["pricking_iron_groups"][0]["id"];
  PrickingIronGroupList edited;
  ReadPrickingIronGroups(writeJsonText(shared), edited);
  ASSERT_EQ(edited.size(), 22u);
  EXPECT_EQ(edited[0]->FGUID, groups[0]->FGUID);
  EXPECT_NE(edited[21]->FGUID, groups[0]->FGUID);
}
