// Auto-save files: the three-second rule, the file name of a run, the claim on a run number that
// keeps a running window's file safe from other windows, and reopening left-over files: renamed
// to "delete_anytime" (with "a" added while the name is taken), deleted once read, kept and
// reported when they cannot be read, the first one only.
#include "document/AutoSave.h"

#include "document/FileReplace.h"
#include "document/SharedSideFile.h"
#include "geometry/ShapeList.h"
#include "support/LockDenials.h"
#include "support/Processes.h"
#include "support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace skivora;
namespace fs = std::filesystem;

namespace {

constexpr double kSecond = 1.0 / 86400.0;

void touch(const fs::path& file, const std::string& content = "x")
{
  std::ofstream(file) << content;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string()[0] != '.') out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace

TEST(AutoSave, DueThreeSecondsAfterBothTheLastOperationAndTheLastSave)
{
  struct Case {
    bool changed;
    double change, saved, operated; // seconds before now
    bool due;
  };
  const Case cases[] = {
      {true, 5, 10, 5, true},    // changed after the save, quiet for 5 s
      {false, 5, 10, 5, false},  // not changed
      {true, 10, 5, 10, false},  // saved after the change
      {true, 2, 10, 2, false},   // still working
      {true, 3, 10, 3, true},    // exactly 3 s
      {true, 1, 2, 10, false},   // saved 2 s ago
      {true, 5, 1e9, 1e9, true}, // never saved (time 0 is long ago)
  };
  const double now = 45000.5;
  for (size_t i = 0; i < std::size(cases); ++i) {
    TShapeList doc;
    doc.FIsChanged = cases[i].changed;
    doc.FLastChangeTime = now - cases[i].change * kSecond;
    doc.FLastSavedTime = cases[i].saved >= 1e9 ? 0.0 : now - cases[i].saved * kSecond;
    doc.FLastOperatedTime = cases[i].operated >= 1e9 ? 0.0 : now - cases[i].operated * kSecond;
    EXPECT_EQ(autoSaveDue(doc, now), cases[i].due) << "case " << i;
  }
}

TEST(AutoSave, FileNameOfTheRun)
{
  EXPECT_EQ(GetAutoSaveFileName("/cfg/skivora", "4711"), fs::path("/cfg/skivora/autosave_4711.tmp"));
}

TEST(AutoSave, ClaimTakesTheNumberUnlessHeldOrWaitingToBeReopened)
{
  const auto folder = skivora::test::makeScratchFolder("autosave-claim");
  auto first = AutoSaveSlot::claim(folder, "12");
  EXPECT_EQ(first->runNumber(), "12");
  auto second = AutoSaveSlot::claim(folder, "12");
  EXPECT_NE(second->runNumber(), "12");
  touch(GetAutoSaveFileName(folder, "77"));
  auto third = AutoSaveSlot::claim(folder, "77");
  EXPECT_NE(third->runNumber(), "77");
  first.reset();
  auto again = AutoSaveSlot::claim(folder, "12");
  EXPECT_EQ(again->runNumber(), "12");
}

TEST(AutoSave, FileOfARunningWindowIsNotListedForReopening)
{
  const auto folder = skivora::test::makeScratchFolder("autosave-running");
  auto running = AutoSaveSlot::claim(folder, "5");
  touch(GetAutoSaveFileName(folder, "5"));
  touch(GetAutoSaveFileName(folder, "6"));
  touch(folder / "autosave.tmp");
  touch(folder / "autosave_8.txt");
  touch(folder / "delete_anytime_9.tmp");
  fs::create_directory(folder / "autosave_dir.tmp");
  EXPECT_TRUE(isAutoSaveFileInUse(GetAutoSaveFileName(folder, "5")));
  EXPECT_FALSE(isAutoSaveFileInUse(GetAutoSaveFileName(folder, "6")));
  auto listed = listRecoverableAutoSaveFiles(folder);
  std::vector<std::string> names;
  for (const auto& p : listed) names.push_back(p.filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"autosave.tmp", "autosave_6.tmp"}));

  // Once the window is gone (a crash drops the lock just the same) its file is reopened.
  running.reset();
  EXPECT_FALSE(isAutoSaveFileInUse(GetAutoSaveFileName(folder, "5")));
  EXPECT_EQ(listRecoverableAutoSaveFiles(folder).size(), 3u);
}

TEST(AutoSave, RecoveryNameAddsAWhileTheNameIsTaken)
{
  const auto folder = skivora::test::makeScratchFolder("autosave-autosave-names");
  EXPECT_EQ(recoveryFileName(folder / "autosave_7.tmp"), folder / "delete_anytime_7.tmp");
  touch(folder / "delete_anytime_7.tmp");
  EXPECT_EQ(recoveryFileName(folder / "autosave_7.tmp"), folder / "delete_anytime_7a.tmp");
  touch(folder / "delete_anytime_7a.tmp");
  EXPECT_EQ(recoveryFileName(folder / "autosave_7.tmp"), folder / "delete_anytime_7aa.tmp");
}

TEST(AutoSave, ReopensTheFirstFileDeletesItAndLeavesTheOthers)
{
  const auto folder = skivora::test::makeScratchFolder("autosave-two");
  touch(GetAutoSaveFileName(folder, "1"), "one");
  touch(GetAutoSaveFileName(folder, "2"), "two");
  std::vector<std::string> loaded;
  std::vector<std::string> reports;
  auto load = [&](const fs::path& p) {
    std::ifstream in(p);
    std::string text;
    if (!std::getline(in, text)) throw std::runtime_error("cannot read");
    loaded.push_back(p.filename().string() + ":" + text);
    return RecoveryRead::Whole;
  };
  auto report = [&](const fs::path& p, const std::exception& e) { reports.push_back(p.string() + e.what()); };
  EXPECT_TRUE(recoverAutoSaveFiles(folder, load, report));
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_TRUE(loaded[0] == "delete_anytime_1.tmp:one" || loaded[0] == "delete_anytime_2.tmp:two") << loaded[0];
  EXPECT_EQ(namesIn(folder).size(), 1u); // the other one waits for the next start
  EXPECT_TRUE(recoverAutoSaveFiles(folder, load, report));
  EXPECT_TRUE(namesIn(folder).empty());
  EXPECT_FALSE(recoverAutoSaveFiles(folder, load, report));
  EXPECT_TRUE(reports.empty());
}

TEST(AutoSave, TakenRecoveryNameGetsAnA)
{
  const auto folder = skivora::test::makeScratchFolder("autosave-taken");
  touch(folder / "delete_anytime_7.tmp", "older");
  touch(GetAutoSaveFileName(folder, "7"), "newer");
  std::vector<std::string> loaded;
  recoverAutoSaveFiles(
      folder,
      [&](const fs::path& p) {
        loaded.push_back(p.filename().string());
        return RecoveryRead::Whole;
      },
      [](const fs::path&, const std::exception&) {});
  EXPECT_EQ(loaded, (std::vector<std::string>{"delete_anytime_7a.tmp"}));
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"delete_anytime_7.tmp"}));
}

TEST(AutoSave, UnreadableFileIsReportedKeptUnderItsNewNameAndTheNextOneTried)
{
  const auto folder = skivora::test::makeScratchFolder("autosave-bad");
  touch(GetAutoSaveFileName(folder, "3"), "bad");
  std::vector<std::string> reports;
  int loads = 0;
  const bool recovered = recoverAutoSaveFiles(
      folder,
      [&](const fs::path&) -> RecoveryRead {
        ++loads;
        throw std::runtime_error("broken");
      },
      [&](const fs::path& p, const std::exception& e) { reports.push_back(p.string() + ": " + e.what()); });
  EXPECT_FALSE(recovered);
  EXPECT_EQ(loads, 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], (folder / "delete_anytime_3.tmp").string() + ": broken");
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"delete_anytime_3.tmp"}));
  // Not tried again at later starts.
  EXPECT_FALSE(recoverAutoSaveFiles(
      folder,
      [&](const fs::path&) {
        ++loads;
        return RecoveryRead::Whole;
      },
      [](const fs::path&, const std::exception&) {}));
  EXPECT_EQ(loads, 1);
}

TEST(AutoSave, FileReadOnlyInPartIsKeptUnderItsNewName)
{
  // The recovery deleted an auto-save file with an unreadable shape right after saying so.
  const auto folder = skivora::test::makeScratchFolder("autosave-partial");
  touch(GetAutoSaveFileName(folder, "4"), "partly readable");
  std::vector<std::string> reports;
  EXPECT_TRUE(recoverAutoSaveFiles(
      folder, [](const fs::path&) { return RecoveryRead::InPart; },
      [&](const fs::path& p, const std::exception&) { reports.push_back(p.string()); }));
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"delete_anytime_4.tmp"}));
  EXPECT_TRUE(reports.empty());
}

// Regression: a reading the user cancelled counted as one read in part, so the file stayed under
// its "delete_anytime" name that no start offers again. It goes back to a name the next start
// offers, one no window claims as its own run's, and no further file is tried.
TEST(AutoSave, CancelledReadingPutsTheFileBackForTheNextStart)
{
  const auto folder = skivora::test::makeScratchFolder("autosave-cancelled");
  touch(GetAutoSaveFileName(folder, "4"), "the work");
  std::vector<fs::path> kept;
  int loads = 0;
  const auto cancel = [&](const fs::path&) {
    ++loads;
    return RecoveryRead::Cancelled;
  };
  const auto keep = [&](const fs::path& p) { kept.push_back(p); };
  EXPECT_FALSE(recoverAutoSaveFiles(folder, cancel, {}, keep));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(kept, (std::vector<fs::path>{folder / "autosave_4a.tmp"}));
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"autosave_4a.tmp"}));
  EXPECT_EQ(listRecoverableAutoSaveFiles(folder), (std::vector<fs::path>{folder / "autosave_4a.tmp"}));

  // Cancelled again: the same name; then the next start reads it whole and it goes.
  EXPECT_FALSE(recoverAutoSaveFiles(folder, cancel, {}, keep));
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"autosave_4a.tmp"}));
  std::string read;
  EXPECT_TRUE(recoverAutoSaveFiles(folder,
                                   [&](const fs::path& p) {
                                     std::ifstream(p) >> read;
                                     return RecoveryRead::Whole;
                                   },
                                   {}));
  EXPECT_EQ(read, "the");
  EXPECT_TRUE(namesIn(folder).empty());
}

TEST(AutoSave, OfferedAgainNameIsNoRunsAndFree)
{
  const auto folder = skivora::test::makeScratchFolder("autosave-offered-names");
  EXPECT_EQ(offeredAgainFileName(folder / "delete_anytime_7.tmp"), folder / "autosave_7a.tmp");
  EXPECT_EQ(offeredAgainFileName(folder / "delete_anytime_7a.tmp"), folder / "autosave_7a.tmp");
  touch(folder / "autosave_7a.tmp");
  EXPECT_EQ(offeredAgainFileName(folder / "delete_anytime_7.tmp"), folder / "autosave_7aa.tmp");
}

TEST(AutoSave, LockLeftByADeadWindowGoesWhenItsFileIsListed)
{
  const auto folder = skivora::test::makeScratchFolder("autosave-stale");
  touch(folder / ".autosave_9.lock", "");
  touch(GetAutoSaveFileName(folder, "9"));
  touch(folder / ".autosave_10.lock", ""); // no auto-save file: left alone
  EXPECT_EQ(listRecoverableAutoSaveFiles(folder).size(), 1u);
  EXPECT_FALSE(fs::exists(folder / ".autosave_9.lock"));
  EXPECT_TRUE(fs::exists(folder / ".autosave_10.lock"));
}

namespace {

size_t autoSaveLockFilesIn(const std::filesystem::path& folder)
{
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".autosave_", 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) ++count;
  }
  return count;
}

} // namespace

// Where no lock can be had, a run still claims its number, auto-saves, and tries no other
// numbers: no lock file is left per attempt.
TEST(AutoSave, ARunClaimsItsNumberWithoutLocksAndLeavesNoLockFiles)
{
  for (int error : {ENOLCK, EOPNOTSUPP}) {
    const auto folder = skivora::test::makeScratchFolder("autosave-lockless");
    const std::shared_ptr<void> denied = skivora::test::flockFailing(error);
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::unique_ptr<AutoSaveSlot> slot;
      ASSERT_NO_THROW(slot = AutoSaveSlot::claim(folder, "12"));
      EXPECT_EQ(slot->runNumber(), "12");
    }
    EXPECT_EQ(autoSaveLockFilesIn(folder), 0u);
  }
}

// A window killed while it runs leaves its auto-save lock file; the next start's sweep removes
// it, and leaves that of a running window.
TEST(AutoSave, TheLockFileOfAKilledWindowIsSweptAtTheNextStart)
{
  const auto folder = skivora::test::makeScratchFolder("autosave-killed");
  auto running = AutoSaveSlot::claim(folder, "5");
  {
    skivora::test::ChildProcess killed([&] {
      auto slot = AutoSaveSlot::claim(folder, "7");
      skivora::test::ChildProcess::signalReady();
      for (;;) ::pause();
    });
    ASSERT_TRUE(killed.waitReady());
    killed.kill();
  }
  ASSERT_EQ(autoSaveLockFilesIn(folder), 2u);
  skivora::sweepSideFileLeftovers(folder);
  EXPECT_EQ(autoSaveLockFilesIn(folder), 1u);
  EXPECT_TRUE(std::filesystem::exists(folder / ".autosave_5.lock"));
}
