// Two copies of the program started over one settings folder and shut down one after the other:
// the second to close keeps what the first changed in the settings and the pricking irons,
// unless it changed the same itself (then it wins).
#include "document/EditorState.h"
#include "document/PrickingIronFile.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "shell/Lifecycle.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace skivora;
namespace fs = std::filesystem;

namespace {

class Host : public LifecycleHost {
public:
  bool showLicense(const std::string&, bool) override { return true; }
  void showReadMe(const std::string&) override {}
};

const char* kAcceptedSettings = "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n[Demo]\nLoadAtStartup=0\n";

std::vector<std::string> ironNames(const PrickingIronGroupList& groups)
{
  std::vector<std::string> names;
  for (const auto& g : groups) names.push_back(g->PrickingIron().FName);
  return names;
}

std::vector<std::string> ironNamesInFile(const fs::path& folder)
{
  PrickingIronGroupList groups;
  LoadPrickingIronGroups(folder, groups);
  return ironNames(groups);
}

struct Copy {
  EditorState state;
  Host host;
  explicit Copy(const fs::path& folder) { EXPECT_TRUE(runStartup(state, host, {folder, {}})); }
  void close() { runShutdown(state, host); }
};

} // namespace

TEST(SharedSideFiles, TheCopyClosingLastKeepsTheOthersSettingsAndIrons)
{
  const auto folder = test::makeScratchFolder("shared-copies");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  Copy a(folder), b(folder);
  ASSERT_EQ(a.state.stitch.FPrickingIronGroups.size(), 20u);

  // A confirms a shorter font list and deletes an iron; B only changes the notch depth.
  a.state.settings.FSettingsControls.cmbFontNames.items = {"Alpha", "Beta", "Gamma", "Delta"};
  a.state.stitch.FPrickingIronGroups.pop_back();
  const std::vector<std::string> ironsOfA = ironNames(a.state.stitch.FPrickingIronGroups);
  a.close();
  b.state.settings.FOptions.NotchDepth = 3.5f;
  b.close();

  EXPECT_EQ(ironNamesInFile(folder), ironsOfA);
  const std::string ini = test::readFileBytes(folder / "sk_options.ini");
  EXPECT_NE(ini.find("count=4\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("family3=Delta\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("NotchDepth=3.5\n"), std::string::npos) << ini;
}

TEST(SharedSideFiles, IronsChangedInBothCopiesAreTheLastToClose)
{
  const auto folder = test::makeScratchFolder("shared-copies-irons");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  Copy a(folder), b(folder);
  a.state.stitch.FPrickingIronGroups.pop_back();
  b.state.stitch.FPrickingIronGroups.front()->PrickingIron().FName = "Renamed in B";
  a.close();
  b.close();
  EXPECT_EQ(ironNamesInFile(folder), ironNames(b.state.stitch.FPrickingIronGroups));
}
