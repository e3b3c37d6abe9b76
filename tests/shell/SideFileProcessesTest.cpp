// Copies of the program as separate processes over one settings folder, all let go at the same
// moment: each adding iron groups or repository parts one after another through the program's
// own writers keeps every one of them; two copies shutting down at once keep each one's settings
// change; copies started for the very first time at once all find their settings folder. And the
// damage a copy finds in a side file: an iron group that cannot be read is told once, an emptied
// file leaves no empty backup, and an emptied repository index is written back whole.
#include "document/EditorState.h"
#include "document/PrickingIronFile.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "shell/Lifecycle.h"
#include "shell/PartsRepository.h"
#include "shell/RepositoryFiles.h"
#include "support/BusyRetry.h"
#include "support/Processes.h"
#include "support/RepositoryCopy.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>

using namespace skivora;
namespace fs = std::filesystem;

namespace {

const char* kAcceptedSettings = "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n[Demo]\nLoadAtStartup=0\n";

class Host : public LifecycleHost {
public:
  std::vector<std::string> problems;
  bool showLicense(const std::string&, bool) override { return true; }
  void showReadMe(const std::string&) override {}
  void reportProblem(const std::string& message) override { problems.push_back(message); }
};

struct Copy {
  EditorState state;
  Host host;
  explicit Copy(const fs::path& folder)
  {
    if (!runStartup(state, host, {folder, {}})) throw std::runtime_error("start-up ended");
  }
  void close() { runShutdown(state, host); }
};

void addIronGroup(Copy& copy, const std::string& name)
{
  auto group = std::make_unique<TPrickingIronGroup>(false);
  group->PrickingIron().FName = name;
  copy.state.stitch.FPrickingIronGroups.push_back(std::move(group));
}

// A GUID of its own for each process and part: forked processes share the parent's random state.
std::string partGuid(int process, int part)
{
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-0000-4000-8000-%012X}", unsigned(process), unsigned(part));
  return text;
}

using test::makeStoredPart;
using test::RepositoryCopy;

size_t countEntries(const fs::path& file, const SideFileFormat& format, char mark)
{
  const std::optional<SideFileEntries> entries = format.entries(test::readFileBytes(file));
  if (!entries) return 0;
  return size_t(std::count_if(entries->begin(), entries->end(), [mark](const SideFileEntry& e) {
    return mark == 0 || (!e.key.empty() && e.key[0] == mark);
  }));
}

} // namespace

TEST(SideFileProcesses, IronGroupsAddedByFourProcessesAtOnceAreAllKept)
{
  constexpr int kProcesses = 4;
  constexpr int kGroups = 25;
  const auto folder = test::makeScratchFolder("processes-irons");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  std::optional<Copy> copy;
  const int failed = test::runInProcessesAtOnce(
      kProcesses, [&](int) { copy.emplace(folder); },
      [&](int i) {
        for (int n = 0; n < kGroups; ++n) {
          addIronGroup(*copy, "P" + std::to_string(i) + "-" + std::to_string(n));
          // As the toolbox writes each finished edit.
          test::writeRetryingWhileBusy([&] { WritePrickingIronFile(copy->state); });
        }
      });
  ASSERT_EQ(failed, 0);
  PrickingIronGroupList groups;
  LoadPrickingIronGroups(folder, groups);
  EXPECT_EQ(groups.size(), size_t(20 + kProcesses * kGroups));
}

TEST(SideFileProcesses, RepositoryPartsAddedByFourProcessesAtOnceAreAllKept)
{
  constexpr int kProcesses = 4;
  constexpr int kParts = 25;
  const auto folder = test::makeScratchFolder("processes-repository");
  std::optional<RepositoryCopy> copy;
  const int failed = test::runInProcessesAtOnce(
      kProcesses, [&](int) { copy.emplace(folder); },
      [&](int i) {
        for (int n = 0; n < kParts; ++n)
          // A part whose files were refused as busy waits in memory for the next save.
          test::writeRetryingWhileBusy(
              [&] {
                copy->repo.AddPart(makeStoredPart("P" + std::to_string(i) + "-" + std::to_string(n), partGuid(i, n)));
              },
              [&] { copy->repo.SaveRepositoryFiles(); });
      });
  ASSERT_EQ(failed, 0);
  const fs::path repository = folder / "repository";
  EXPECT_EQ(countEntries(repository / kRepositoryIndexFile, repositoryIndexFileFormat(), 0),
            size_t(kProcesses * kParts));
  EXPECT_EQ(countEntries(repository / kRepositoryTreeFile, repositoryTreeFileFormat(), 'P'),
            size_t(kProcesses * kParts))
      << "every part placed in the tree";
}

// Logging out with two windows open: both shut down at the same moment, each with its own change.
TEST(SideFileProcesses, TwoCopiesShuttingDownAtOnceKeepBothSettingsChanges)
{
  for (int round = 0; round < 4; ++round) {
    const auto folder = test::makeScratchFolder("processes-shutdown");
    test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
    std::optional<Copy> copy;
    const int failed = test::runInProcessesAtOnce(
        2,
        [&](int i) {
          copy.emplace(folder);
          if (i == 0)
            copy->state.settings.FOptions.NotchDepth = 3.5f;
          else
            copy->state.settings.FOptions.NotchAngle = 30.0f;
        },
        [&](int) { copy->close(); });
    ASSERT_EQ(failed, 0);
    const std::string ini = test::readFileBytes(folder / "sk_options.ini");
    EXPECT_NE(ini.find("NotchDepth=3.5\n"), std::string::npos) << "round " << round << "\n" << ini;
    EXPECT_NE(ini.find("NotchAngle=30\n"), std::string::npos) << "round " << round << "\n" << ini;
  }
}

// Several copies started for the very first time at once: one makes the settings folder while
// another is about to; a folder that is there by then is what each asked for.
TEST(SideFileProcesses, CopiesStartedAtOnceForTheFirstTimeAllFindTheirSettingsFolder)
{
  for (int round = 0; round < 6; ++round) {
    const auto fresh = test::makeScratchFolder("processes-first-start") / "home" / ".config" / "skivora";
    ASSERT_EQ(test::runInProcessesAtOnce(6, nullptr, [&](int) { SettingsState().CreateAppDataFolders(fresh); }), 0)
        << "round " << round;
  }
}

// A group that cannot be read is told once at start-up; an emptied or clean file tells nothing.
// An emptied file is no damage worth a backup: shut-down writes the irons and no empty ".bak".
TEST(SideFileProcesses, AnIronGroupThatCannotBeReadIsToldOnce)
{
  const auto base = test::makeScratchFolder("irons-told");
  const fs::path file = base / kPrickingIronFileName;
  const fs::path backup = base / (std::string(kPrickingIronFileName) + ".bak");
  test::writeFileBytes(base / "sk_options.ini", kAcceptedSettings);
  {
    Copy first(base);
    addIronGroup(first, "Damaged one");
    first.close();
  }
  std::string damaged = test::readFileBytes(file);
  const size_t pitch = damaged.find("\"p\"", damaged.find("Damaged one"));
  ASSERT_NE(pitch, std::string::npos);
  damaged.replace(pitch, 3, "\"q\"");

  const struct {
    const char* what;
    std::string bytes;
    size_t told;
    bool backup;
  } cases[] = {{"a damaged group", damaged, 1, true}, {"emptied", "", 0, false}, {"clean", "", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(backup);
    if (std::string(c.what) != "clean") test::writeFileBytes(file, c.bytes);
    Copy copy(base);
    ASSERT_EQ(copy.host.problems.size(), c.told);
    if (c.told) {
      EXPECT_NE(copy.host.problems[0].find(file.string()), std::string::npos) << copy.host.problems[0];
    }
    copy.close();
    EXPECT_EQ(copy.host.problems.size(), c.told) << "told once";
    EXPECT_EQ(fs::exists(backup), c.backup);
    if (c.backup) {
      EXPECT_EQ(test::readFileBytes(backup), c.bytes);
    }
    PrickingIronGroupList groups;
    EXPECT_TRUE(LoadPrickingIronGroups(base, groups).complete);
    EXPECT_GE(groups.size(), 20u);
  }
}

// The repository index emptied while the program runs reads as no parts at all: the next write
// lists every part again instead of dropping them, and keeps what was left of it aside.
TEST(SideFileProcesses, AnEmptiedRepositoryIndexIsWrittenBackWhole)
{
  const struct {
    const char* what;
    const char* left;
    bool backup;
  } cases[] = {{"emptied", "", false}, {"overwritten with other text", "not an index\r\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = test::makeScratchFolder("repository-index-emptied");
    RepositoryCopy copy(folder);
    for (int n = 0; n < 3; ++n) copy.repo.AddPart(makeStoredPart("part " + std::to_string(n), partGuid(0, n)));
    const fs::path index = folder / "repository" / kRepositoryIndexFile;
    test::writeFileBytes(index, c.left);
    copy.repo.AddPart(makeStoredPart("part 3", partGuid(0, 3)));
    EXPECT_EQ(countEntries(index, repositoryIndexFileFormat(), 0), 4u);
    const fs::path backup = folder / "repository" / (std::string(kRepositoryIndexFile) + ".bak");
    EXPECT_EQ(fs::exists(backup), c.backup);
    if (c.backup) {
      EXPECT_EQ(test::readFileBytes(backup), c.left);
    }
  }
}

// The notice of a damaged iron file names the backup that holds its bytes, written before the
// notice: ".bak2" where ".bak" holds other bytes, and never a backup that does not exist.
TEST(SideFileProcesses, TheDamagedIronsNoticeNamesTheBackupActuallyWritten)
{
  const auto base = test::makeScratchFolder("irons-told-backup");
  const fs::path file = base / kPrickingIronFileName;
  test::writeFileBytes(base / "sk_options.ini", kAcceptedSettings);
  {
    Copy first(base);
    addIronGroup(first, "Damaged one");
    first.close();
  }
  std::string damaged = test::readFileBytes(file);
  const size_t pitch = damaged.find("\"p\"", damaged.find("Damaged one"));
  ASSERT_NE(pitch, std::string::npos);
  damaged.replace(pitch, 3, "\"q\"");
  test::writeFileBytes(file, damaged);
  test::writeFileBytes(base / (std::string(kPrickingIronFileName) + ".bak"), "an older backup");

  Copy copy(base);
  const fs::path backup = base / (std::string(kPrickingIronFileName) + ".bak2");
  ASSERT_EQ(copy.host.problems.size(), 1u);
  const std::string& notice = copy.host.problems[0];
  EXPECT_NE(notice.find("The damaged file is kept as: " + backup.string()), std::string::npos) << notice;
  EXPECT_EQ(notice.find("(.bak)"), std::string::npos) << notice;
  EXPECT_EQ(test::readFileBytes(backup), damaged) << "kept before the notice";
}
