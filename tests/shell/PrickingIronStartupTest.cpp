// The pricking irons at start-up and shut-down: a first start makes and writes the built-in set
// and chooses the diamond 4 mm iron with one blade; an older collection gets the six later irons
// once per settings file; a damaged iron file gives the built-in set and survives as ".bak"; the
// names follow the interface language and are written in it.
#include "document/EditorState.h"
#include "document/PrickingIronFile.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "shell/Lifecycle.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace skivora;

namespace {

// Accepts the licence, ignores the read-me, and records the other two callbacks, so a test can see
// what start-up asked of its window without having one.
class IronHost : public LifecycleHost {
public:
  // Both kinds of call go into one list, so their order relative to each other can be checked; a
  // language call carries its id, as in "language:ja".
  std::vector<std::string> calls;
  bool showLicense(const std::string&, bool) override { return true; }
  void showReadMe(const std::string&) override {}
  void showPrickingIrons() override { calls.push_back("showPrickingIrons"); }
  void applyLanguage(const std::string& id) override { calls.push_back("language:" + id); }
};

// Has the version and the licence date but no NewSet entry, so a start with these settings takes
// the later irons as not yet added.
const char* kAcceptedSettings = "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n";

// Keeps the order of the groups, so comparing two results checks order as well as content.
std::vector<std::string> namesOf(const PrickingIronGroupList& groups)
{
  std::vector<std::string> names;
  for (const auto& g : groups) names.push_back(g->PrickingIron().FName);
  return names;
}

// Name and pitch are pasted in unescaped, so they must already be valid inside a JSON string. The
// only blade listed is "2".
std::string ironGroupJson(const char* name, const char* pitch)
{
  return std::string(R"({"iron":{"nm":")") + name + R"(","bt":"D","p":")" + pitch +
         R"(","w":"0.8","h":"2.2","a":"32"},"blades":["2"],"system_iron":true})";
}

} // namespace

TEST(PrickingIronStartup, FirstStartWritesTheBuiltInSetAndChoosesTheDefaultIron)
{
  const auto folder = test::makeScratchFolder("iron-start-first");
  EditorState state;
  IronHost host;
  ASSERT_TRUE(runStartup(state, host, {folder, {}}));
  const StitchState& stitch = state.stitch;
  // Stops the test here on a wrong count, because groups 0 and 3 are indexed below.
  ASSERT_EQ(stitch.FPrickingIronGroups.size(), 20u);
  EXPECT_EQ(stitch.FPrickingIronGroups[0]->PrickingIron().FName, "Diamond 3mm");
  EXPECT_TRUE(state.settings.FOptions.NewPrickingIronsAdded);
  ASSERT_NE(stitch.FSelectedPrickingIron, nullptr);
  // Compares addresses: the selected iron must be the very object held by the fourth group, not an
  // equal copy.
  EXPECT_EQ(stitch.FSelectedPrickingIron.get(), &stitch.FPrickingIronGroups[3]->PrickingIron());
  EXPECT_EQ(stitch.FSelectedNumOfBlades, 1);
  EXPECT_EQ(host.calls.front(), "showPrickingIrons") << "the tree is filled before the language is applied";

  // The files are checked only after shutdown, which writes them; reading them back into a
  // separate list keeps the check independent of the state in memory.
  runShutdown(state, host);
  PrickingIronGroupList written;
  const PrickingIronFileRead read = LoadPrickingIronGroups(folder, written);
  EXPECT_TRUE(read.complete);
  EXPECT_EQ(namesOf(written), namesOf(stitch.FPrickingIronGroups));
  for (const auto& g : written) EXPECT_TRUE(g->FIsSystemGroup);
  EXPECT_FALSE(std::filesystem::exists(folder / "prickingirons.skcp.bak"));
  // This entry carries NewPrickingIronsAdded to the next start; without it the later irons would
  // count as not yet added.
  EXPECT_NE(test::readFileBytes(folder / "sk_options.ini").find("NewSet=1"), std::string::npos);
}

TEST(PrickingIronStartup, OlderCollectionGetsTheLaterIronsOnce)
{
  const auto folder = test::makeScratchFolder("iron-start-later");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  // The pitches are spelled in several ways on purpose: "3", "4.0", and 3.38 as it looks after
  // passing through a 32-bit float.
  test::writeFileBytes(folder / kPrickingIronFileName,
                       std::string(R"({"pricking_iron_groups":[)") + ironGroupJson("Diamond 3mm", "3") + "," +
                           ironGroupJson("Diamond 3.38mm", "3.380000114440918") + "," +
                           ironGroupJson("Diamond 3.85mm", "3.85") + "," + ironGroupJson("Diamond 4mm", "4.0") + "]}");
  // The four irons of the file keep their places and the six later ones follow: 4 + 6 = 10.
  const std::vector<std::string> expected = {
      "Diamond 3mm", "Diamond 3.38mm",   "Diamond 3.85mm",    "Diamond 4mm",     "Diamond 4.5mm",
      "Diamond 5mm", "Diamond 1/8 inch", "Diamond 5/32 inch", "French 1/8 inch", "French 5/32 inch"};
  // Run 0 adds the irons and saves at shutdown; run 1 starts from those files, so a second
  // addition would show up as extra names.
  for (int run = 0; run < 2; ++run) {
    EditorState state;
    IronHost host;
    ASSERT_TRUE(runStartup(state, host, {folder, {}}));
    EXPECT_EQ(namesOf(state.stitch.FPrickingIronGroups), expected) << "run " << run;
    // The file lists blade 2 alone, so blade 1 is supplied during start-up.
    EXPECT_EQ(state.stitch.FPrickingIronGroups[0]->AvailableBlades(), (std::vector<int32_t>{1, 2})) << "run " << run;
    ASSERT_NE(state.stitch.FSelectedPrickingIron, nullptr);
    EXPECT_EQ(state.stitch.FSelectedPrickingIron->FName, "Diamond 4mm");
    runShutdown(state, host);
  }
}

TEST(PrickingIronStartup, LostSettingsDoNotDuplicateTheLaterIrons)
{
  const auto folder = test::makeScratchFolder("iron-start-lost-settings");
  {
    EditorState state;
    IronHost host;
    ASSERT_TRUE(runStartup(state, host, {folder, {}}));
    runShutdown(state, host);
  }
  // Only the settings are replaced, by ones without the NewSet entry; the iron file still holds
  // all 20 groups.
  std::filesystem::remove(folder / "sk_options.ini");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  EditorState state;
  IronHost host;
  ASSERT_TRUE(runStartup(state, host, {folder, {}}));
  // Start-up has to notice that the six irons are already in the collection; adding them blindly
  // would give 26.
  EXPECT_EQ(state.stitch.FPrickingIronGroups.size(), 20u);
  EXPECT_TRUE(state.settings.FOptions.NewPrickingIronsAdded);
}

TEST(PrickingIronStartup, DamagedFileGivesTheBuiltInSetAndSurvivesAsBackup)
{
  // Three kinds of damage: an array where the top-level object belongs, text that is no JSON at
  // all, and a good group followed by one whose iron is a number.
  const std::string damaged[] = {"[" + ironGroupJson("Mine", "3") + "]", "this is not JSON",
                                 R"({"pricking_iron_groups":[)" + ironGroupJson("Mine", "3") + R"(,{"iron":7}]})"};
  for (size_t i = 0; i < std::size(damaged); ++i) {
    const auto folder = test::makeScratchFolder("iron-start-damaged");
    test::writeFileBytes(folder / kPrickingIronFileName, damaged[i]);
    EditorState state;
    IronHost host;
    ASSERT_TRUE(runStartup(state, host, {folder, {}}));
    // In case 2 the readable group stays and the six later irons join it, as no settings file says
    // they were added: 1 + 6 = 7. The other cases keep nothing and get the 20 built-in groups.
    const size_t expectedGroups = i == 2 ? 1u + 6u : 20u; // a bad group costs only itself
    EXPECT_EQ(state.stitch.FPrickingIronGroups.size(), expectedGroups) << "case " << i;
    runShutdown(state, host);
    // The backup must equal the damaged input byte for byte even after shutdown has written a new,
    // complete iron file.
    EXPECT_EQ(test::readFileBytes(folder / "prickingirons.skcp.bak"), damaged[i]) << "case " << i;
    PrickingIronGroupList written;
    EXPECT_TRUE(LoadPrickingIronGroups(folder, written).complete) << "case " << i;
    EXPECT_EQ(written.size(), expectedGroups) << "case " << i;
  }
}

TEST(PrickingIronStartup, NamesFollowTheLanguageAndAreWrittenInIt)
{
  const auto folder = test::makeScratchFolder("iron-start-ja");
  test::writeFileBytes(folder / "sk_options.ini", std::string(kAcceptedSettings) + "[General]\nLangID=ja\n");
  {
    EditorState state;
    IronHost host;
    ASSERT_TRUE(runStartup(state, host, {folder, {}}));
    EXPECT_EQ(state.stitch.FPrickingIronGroups[1]->PrickingIron().FName, "菱目 3.38mm");
    runShutdown(state, host);
  }
  EXPECT_NE(test::readFileBytes(folder / kPrickingIronFileName).find(R"("nm":"\u83F1\u76EE 3.38mm")"),
            std::string::npos);
  EditorState state;
  IronHost host;
  ASSERT_TRUE(runStartup(state, host, {folder, {}}));
  EXPECT_EQ(state.stitch.FPrickingIronGroups[1]->PrickingIron().FName, "菱目 3.38mm");
  // The names were read from a file written in Japanese, so the switch works only if such a name
  // is still recognised as a built-in one.
  state.ApplyLanguage("en");
  EXPECT_EQ(state.stitch.FPrickingIronGroups[1]->PrickingIron().FName, "Diamond 3.38mm");
}
