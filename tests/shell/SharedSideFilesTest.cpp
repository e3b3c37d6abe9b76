// Two copies of the program started over one settings folder and shut down one after the other:
// the second to close keeps what the first changed in the settings and the pricking irons (each
// group by itself, known by an identity a rename keeps, and the order the toolbox set), unless it
// changed the same itself (then it wins). A settings file lost while
// a copy ran is written whole again; a damaged iron file's backup is the copy's that found it. The
// temporary copies of writers killed mid-write (side files, auto-saves, repository parts) go at
// the next start.
#include "document/AutoSave.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/PrickingIronFile.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "platform/FileLock.h"
#include "platform/Json.h"
#include "shell/Lifecycle.h"
#include "shell/PartsRepository.h"
#include "stitching/PrickingIronToolbox.h"
#include "support/LockDenials.h"
#include "support/Processes.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "translations/ToldMessage.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace skivora;
namespace fs = std::filesystem;

namespace {

class Host : public LifecycleHost {
public:
  bool showLicense(const std::string&, bool) override { return true; }
  void showReadMe(const std::string&) override {}
};

class TermsCountingHost : public Host {
public:
  int termsShown = 0;
  bool showLicense(const std::string&, bool) override
  {
    ++termsShown;
    return true;
  }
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

TEST(SharedSideFiles, IronsChangedInBothCopiesMergeGroupByGroup)
{
  const auto folder = test::makeScratchFolder("shared-copies-irons");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  Copy a(folder), b(folder);
  a.state.stitch.FPrickingIronGroups.pop_back();
  b.state.stitch.FPrickingIronGroups.front()->PrickingIron().FName = "Renamed in B";
  a.close();
  b.close();
  std::vector<std::string> expected = ironNames(b.state.stitch.FPrickingIronGroups);
  expected.pop_back(); // A's deletion holds: B left that group alone
  EXPECT_EQ(ironNamesInFile(folder), expected);
}

namespace {

TPrickingIronGroup& addGroup(Copy& copy, const std::string& name)
{
  auto group = std::make_unique<TPrickingIronGroup>(false);
  group->PrickingIron().FName = name;
  return *copy.state.stitch.FPrickingIronGroups.emplace_back(std::move(group));
}

} // namespace

// Copy A adds "IronOfA", copy B (started earlier) adds "IronOfB"; A closes, then B: both stay.
TEST(SharedSideFiles, IronGroupsAddedInTwoCopiesAreBothKept)
{
  const auto folder = test::makeScratchFolder("shared-copies-iron-groups");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  Copy b(folder);
  Copy a(folder);
  addGroup(a, "IronOfA");
  addGroup(b, "IronOfB");
  a.close();
  b.close();

  Copy again(folder);
  const std::vector<std::string> names = ironNames(again.state.stitch.FPrickingIronGroups);
  ASSERT_EQ(names.size(), 22u);
  EXPECT_EQ(names[20], "IronOfA");
  EXPECT_EQ(names[21], "IronOfB");
  again.close();
}

// An iron group that cannot be read, with two copies running: the copy that found it keeps the
// file as found in ".bak", and the other copy's shut-down does not replace that backup with a
// cleaned file.
TEST(SharedSideFiles, TheBackupOfADamagedGroupSurvivesTheSecondCopy)
{
  const auto folder = test::makeScratchFolder("shared-copies-damaged-iron");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  {
    Copy first(folder);
    addGroup(first, "Damaged one");
    first.close();
  }
  const fs::path file = folder / kPrickingIronFileName;
  std::string bytes = test::readFileBytes(file);
  const size_t at = bytes.find("Damaged one");
  ASSERT_NE(at, std::string::npos);
  const size_t pitch = bytes.find("\"p\"", at);
  bytes.replace(pitch, 3, "\"q\""); // the group's iron lacks its pitch now
  test::writeFileBytes(file, bytes);

  Copy a(folder), b(folder);
  EXPECT_EQ(a.state.stitch.FPrickingIronGroups.size(), 20u);
  a.close();
  b.close();
  const fs::path backup = folder / (std::string(kPrickingIronFileName) + ".bak");
  EXPECT_EQ(test::readFileBytes(backup), bytes);
  EXPECT_FALSE(fs::exists(folder / (std::string(kPrickingIronFileName) + ".bak2")));
  // A copy whose read was clean writes no backup at all.
  fs::remove(backup);
  Copy clean(folder);
  addGroup(clean, "New");
  clean.close();
  EXPECT_FALSE(fs::exists(backup));
}

// The settings file deleted or emptied by hand while the program ran: shut-down writes this
// copy's value for every key, so the next start does not ask for the terms again.
TEST(SharedSideFiles, SettingsKeysLostWhileRunningAreWrittenBack)
{
  const struct {
    const char* what;
    bool deleted;
  } cases[] = {{"deleted", true}, {"emptied", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = test::makeScratchFolder(std::string("settings-lost-") + c.what);
    test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
    {
      Copy running(folder);
      if (c.deleted)
        fs::remove(folder / "sk_options.ini");
      else
        test::writeFileBytes(folder / "sk_options.ini", "");
      running.close();
    }
    const std::string ini = test::readFileBytes(folder / "sk_options.ini");
    EXPECT_NE(ini.find("LastLicVer=20240908"), std::string::npos) << ini;
    EXPECT_NE(ini.find("LoadAtStartup=0"), std::string::npos) << ini;

    // The next start shows no terms.
    EditorState state;
    TermsCountingHost host;
    EXPECT_TRUE(runStartup(state, host, {folder, {}}));
    EXPECT_EQ(host.termsShown, 0);
    runShutdown(state, host);
  }
}

// An order set with the toolbox is an edit of that copy: A moves a group up and writes; B, which
// moved nothing, then adds a group and writes; both close. A's order stays, B's group after the
// group it followed in B's list.
TEST(SharedSideFiles, AnIronOrderSetInOneCopyStaysThroughTheOthersWrites)
{
  const auto folder = test::makeScratchFolder("shared-copies-iron-order");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  Copy a(folder), b(folder);
  PrickingIronToolbox toolboxOfA(a.state.stitch.FPrickingIronGroups);
  toolboxOfA.select(5);
  ASSERT_TRUE(toolboxOfA.moveSelected(-1));
  WritePrickingIronFile(a.state);
  std::vector<std::string> expected = ironNames(a.state.stitch.FPrickingIronGroups);

  PrickingIronToolbox toolboxOfB(b.state.stitch.FPrickingIronGroups);
  toolboxOfB.addNewGroup();
  toolboxOfB.selectedGroup()->PrickingIron().FName = "IronOfB";
  WritePrickingIronFile(b.state);
  a.close();
  b.close();

  expected.push_back("IronOfB");
  EXPECT_EQ(ironNamesInFile(folder), expected);
}

namespace {

using NamedPitches = std::vector<std::pair<std::string, float>>;

// The groups the user made, by name and pitch, sorted.
NamedPitches userGroups(const PrickingIronGroupList& groups)
{
  NamedPitches out;
  for (const auto& g : groups)
    if (!g->FIsSystemGroup) out.emplace_back(g->PrickingIron().FName, g->PrickingIron().FPitch);
  std::sort(out.begin(), out.end());
  return out;
}

TPrickingIronGroup& addGroup(PrickingIronGroupList& groups, const std::string& name, float pitch)
{
  auto& group = *groups.emplace_back(std::make_unique<TPrickingIronGroup>(false));
  group.PrickingIron().FName = name;
  group.PrickingIron().FPitch = pitch;
  return group;
}

// The n-th user group of that name.
PrickingIronGroupList::iterator userGroup(PrickingIronGroupList& groups, const std::string& name, int n = 1)
{
  return std::find_if(groups.begin(), groups.end(),
                      [&](const auto& g) { return !g->FIsSystemGroup && g->PrickingIron().FName == name && --n == 0; });
}

// The iron file as a version without group identities wrote it.
void dropGroupIdentities(const fs::path& folder)
{
  const fs::path file = folder / kPrickingIronFileName;
  JsonValue root = parseJsonText(test::readFileBytes(file).substr(3));
  for (JsonValue& group : root["pricking_iron_groups"]) group.erase("id");
  test::writeFileBytes(file, jsonFileBytes(root));
}

} // namespace

// Two copies edit the user's groups, each closing in turn (either first), over a file that knows
// the groups' identities and over one of a version that did not write them: groups of one name
// stay apart, and a rename in one copy is the same group another copy changed.
TEST(SharedSideFiles, IronGroupsAreKnownByAnIdentityThatARenameKeeps)
{
  using Edit = std::function<void(PrickingIronGroupList&)>;
  const struct {
    const char* what;
    NamedPitches before; // the user's groups in the file both copies read
    Edit inA, inB;
    NamedPitches expected;
  } cases[] = {
      {"both add a group named Custom",
       {},
       [](PrickingIronGroupList& g) { addGroup(g, "Custom", 2.5f); },
       [](PrickingIronGroupList& g) { addGroup(g, "Custom", 6.0f); },
       {{"Custom", 2.5f}, {"Custom", 6.0f}}},
      {"two groups of one name: A deletes the first, B changes the second",
       {{"Twin", 3.0f}, {"Twin", 4.0f}},
       [](PrickingIronGroupList& g) { g.erase(userGroup(g, "Twin")); },
       [](PrickingIronGroupList& g) { (*userGroup(g, "Twin", 2))->PrickingIron().FPitch = 4.5f; },
       {{"Twin", 4.5f}}},
      {"A renames IronC, B changes its pitch",
       {{"IronC", 3.0f}},
       [](PrickingIronGroupList& g) { (*userGroup(g, "IronC"))->PrickingIron().FName = "IronC2"; },
       [](PrickingIronGroupList& g) { (*userGroup(g, "IronC"))->PrickingIron().FPitch = 3.5f; },
       {{"IronC2", 3.5f}}},
  };
  int n = 0;
  for (const auto& c : cases)
    for (const bool olderFile : {false, true})
      for (const bool aClosesFirst : {true, false}) {
        SCOPED_TRACE(std::string(c.what) + (olderFile ? ", older file" : "") +
                     (aClosesFirst ? ", A first" : ", B first"));
        const auto folder = test::makeScratchFolder("shared-copies-iron-identity-" + std::to_string(n++));
        test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
        {
          Copy first(folder);
          for (const auto& [name, pitch] : c.before) addGroup(first.state.stitch.FPrickingIronGroups, name, pitch);
          first.close();
        }
        if (olderFile) dropGroupIdentities(folder);
        Copy a(folder), b(folder);
        c.inA(a.state.stitch.FPrickingIronGroups);
        c.inB(b.state.stitch.FPrickingIronGroups);
        (aClosesFirst ? a : b).close();
        (aClosesFirst ? b : a).close();
        PrickingIronGroupList after;
        LoadPrickingIronGroups(folder, after);
        EXPECT_EQ(userGroups(after), c.expected);
        EXPECT_EQ(after.size(), 20 + c.expected.size());
      }
}

// A file of a version that wrote no identities is left as it is by a copy that changes nothing;
// the next change writes every group's identity, the same that any copy reading the older file
// gave the group.
TEST(SharedSideFiles, AnOlderIronFileGetsItsGroupsIdentitiesWithTheNextChange)
{
  const auto folder = test::makeScratchFolder("shared-copies-older-iron-file");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  {
    Copy first(folder);
    addGroup(first.state.stitch.FPrickingIronGroups, "Mine", 3.0f);
    first.close();
  }
  dropGroupIdentities(folder);
  const std::string older = test::readFileBytes(folder / kPrickingIronFileName);
  {
    Copy idle(folder);
    idle.close();
  }
  EXPECT_EQ(test::readFileBytes(folder / kPrickingIronFileName), older);

  Copy reader(folder), changer(folder);
  (*userGroup(changer.state.stitch.FPrickingIronGroups, "Mine"))->PrickingIron().FPitch = 3.5f;
  changer.close();
  const JsonValue root = parseJsonText(test::readFileBytes(folder / kPrickingIronFileName).substr(3));
  const auto& readerGroups = reader.state.stitch.FPrickingIronGroups;
  ASSERT_EQ(root["pricking_iron_groups"].size(), readerGroups.size());
  for (size_t i = 0; i < readerGroups.size(); ++i)
    EXPECT_EQ(root["pricking_iron_groups"][i].value("id", std::string()), readerGroups[i]->FGUID) << i;
  reader.close();
}

namespace {

// A window that answers the shut-down question as told and remembers what it was asked.
class AskedHost : public Host {
public:
  std::vector<std::string> problems, questions;
  std::function<bool()> answer = [] { return false; };
  void reportProblem(const std::string& message) override { problems.push_back(message); }
  bool askRetryShutdownWrite(const std::string& message) override
  {
    questions.push_back(message);
    return answer();
  }
};

struct AskedCopy {
  EditorState state;
  AskedHost host;
  explicit AskedCopy(const fs::path& folder) { EXPECT_TRUE(runStartup(state, host, {folder, {}})); }
  void close() { runShutdown(state, host); }
};

} // namespace

// Where no lock can be had for the settings folder's files, a change of the settings and a new
// iron group are written at shut-down without a word, and the next start has both.
TEST(SharedSideFiles, WithoutLocksTheSettingsAndIronsAreWrittenAsBefore)
{
  for (const test::LockDenial& denial : test::lockDenials()) {
    SCOPED_TRACE(denial.name);
    const auto folder = test::makeScratchFolder("shared-lockless");
    test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
    const std::shared_ptr<void> denied = denial.make(folder, {"sk_options.ini", kPrickingIronFileName});
    {
      AskedCopy copy(folder);
      copy.state.settings.FOptions.NotchDepth = 3.5f;
      auto group = std::make_unique<TPrickingIronGroup>(false);
      group->PrickingIron().FName = "Lockless";
      copy.state.stitch.FPrickingIronGroups.push_back(std::move(group));
      copy.close();
      EXPECT_TRUE(copy.host.problems.empty()) << copy.host.problems.front();
      EXPECT_TRUE(copy.host.questions.empty());
    }
    AskedCopy again(folder);
    EXPECT_FLOAT_EQ(again.state.settings.FOptions.NotchDepth, 3.5f);
    const std::vector<std::string> irons = ironNames(again.state.stitch.FPrickingIronGroups);
    EXPECT_NE(std::find(irons.begin(), irons.end(), "Lockless"), irons.end());
  }
}

// Another window holds the settings file's lock through shut-down: the user is asked, told no
// later write, and either tries again once the other window let go (the change is written) or
// closes without it (the change is not written, as the question said).
TEST(SharedSideFiles, ABusyLockAtShutDownAsksToTryAgainOrCloseWithoutWriting)
{
  for (bool tryAgain : {true, false}) {
    SCOPED_TRACE(tryAgain ? "try again" : "close without writing");
    const auto folder = test::makeScratchFolder("shared-busy-shutdown");
    test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
    AskedCopy copy(folder);
    copy.state.settings.FOptions.NotchDepth = 4.5f;
    auto other = std::make_unique<FileLock>(folder / ".sk_options.ini.lock", std::chrono::milliseconds(0));
    ASSERT_TRUE(other->locked());
    copy.host.answer = [&] {
      other.reset(); // the other window let go meanwhile
      return tryAgain;
    };
    copy.close();
    ASSERT_EQ(copy.host.questions.size(), 1u);
    const std::string& question = copy.host.questions.front();
    EXPECT_NE(question.find("another window of the program kept it busy"), std::string::npos) << question;
    EXPECT_NE(question.find("Try to write it again?"), std::string::npos) << question;
    EXPECT_EQ(question.find("written again"), std::string::npos) << "no later write is promised";
    EXPECT_EQ(test::readFileBytes(folder / "sk_options.ini").find("Depth=4.5") != std::string::npos, tryAgain);
  }
}

// A part whose file cannot be written at shut-down (a folder took its name) is told in a
// sentence of its own; closing without it leaves it out of the index and the tree, so the next
// start neither lists it nor promises it back.
TEST(SharedSideFiles, APartThatCannotBeWrittenAtShutDownIsToldAndNotListedAfter)
{
  const auto folder = test::makeScratchFolder("shared-part-unwritten");
  SettingsState settings;
  StitchState stitch;
  settings.CreateAppDataFolders(folder);
  const std::string guid = "{44444444-4444-4444-8444-444444444444}";
  fs::create_directories(folder / "repository" / (guid + ".skcr"));
  {
    PartsRepository repo(settings, stitch);
    repo.LoadRepositoryIndex({});
    repo.LoadRepositoryTree();
    repo.RememberFilesAsLoaded();
    try {
      repo.AddPart(test::makeStoredPart("wallet", guid));
      ADD_FAILURE() << "the part file cannot be written";
    } catch (const FileIoError& e) {
      const std::string told = toldText(e, {});
      EXPECT_NE(told.find("The part \"wallet\" could not be written to the parts repository."), std::string::npos)
          << told;
    }
    repo.LeaveUnwrittenPartsOut();
  }
  EXPECT_EQ(test::readFileBytes(folder / "repository" / kRepositoryIndexFile).find(guid), std::string::npos);
  EXPECT_EQ(test::readFileBytes(folder / "repository" / kRepositoryTreeFile).find(guid), std::string::npos);
  SettingsState later;
  later.CreateAppDataFolders(folder);
  PartsRepository again(later, stitch);
  again.LoadRepositoryIndex({});
  again.LoadRepositoryTree();
  EXPECT_EQ(again.LoadReport(), "");
}

// A copy killed while it writes the settings leaves a temporary copy of them; the next start
// removes it.
TEST(SharedSideFiles, ACopyKilledDuringAWriteLeavesNoTemporaryCopyAfterTheNextStart)
{
  const auto folder = test::makeScratchFolder("shared-killed-write");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  {
    test::ChildProcess writer([&] {
      const SideFileLock lock(folder / "sk_options.ini");
      replaceFileContentWith(folder / "sk_options.ini", [](const ByteSink& write) {
        write("[Version]\n");
        test::ChildProcess::signalReady();
        for (;;) ::pause();
      });
    });
    ASSERT_TRUE(writer.waitReady());
    writer.kill();
  }
  ASSERT_EQ(test::temporaryCopiesIn(folder).size(), 1u);
  AskedCopy copy(folder);
  EXPECT_TRUE(test::temporaryCopiesIn(folder).empty());
  EXPECT_EQ(test::readFileBytes(folder / "sk_options.ini"), kAcceptedSettings);
}

// A window killed while it auto-saves leaves the auto-save's temporary copy, and one that dies
// while it writes a repository part leaves the part's: the next start removes both, as their locks
// prove their writers gone, and leaves the temporary copy of a window that still runs.
TEST(SharedSideFiles, WindowsKilledDuringAnAutoSaveOrAPartWriteLeaveNoTemporaryCopyAfterTheNextStart)
{
  const auto folder = test::makeScratchFolder("shared-killed-autosave-part");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  const fs::path repository = folder / "repository";
  fs::create_directories(repository);
  {
    test::ChildProcess autoSaving([&] {
      const auto slot = AutoSaveSlot::claim(folder, "7");
      replaceFileContentWith(GetAutoSaveFileName(folder, slot->runNumber()), [](const ByteSink& write) {
        write("{\"meta\":");
        test::ChildProcess::signalReady();
        for (;;) ::pause();
      });
    });
    ASSERT_TRUE(autoSaving.waitReady());
    autoSaving.kill();
  }
  {
    // The part write ends as a crash ends it: the file size limit stops the process mid-write.
    test::ChildProcess partWriting([&] {
      SettingsState settings;
      StitchState stitch;
      settings.CreateAppDataFolders(folder);
      PartsRepository repo(settings, stitch);
      auto part = test::makeStoredPart("wallet", "{77777777-7777-4777-8777-777777777777}");
      const rlimit small{16, 16}, noCore{0, 0};
      std::signal(SIGXFSZ, SIG_DFL);
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::setrlimit(RLIMIT_FSIZE, &small);
      repo.SavePartToRepository(*part);
      test::ChildProcess::signalReady(); // not reached
    });
    EXPECT_FALSE(partWriting.waitReady());
  }
  ASSERT_EQ(test::temporaryCopiesIn(folder).size(), 1u);
  ASSERT_EQ(test::temporaryCopiesIn(repository).size(), 1u);
  const auto running = AutoSaveSlot::claim(folder, "5");
  test::writeFileBytes(folder / ".autosave_5.tmp.Ab12Cd", "running");

  AskedCopy copy(folder);
  EXPECT_EQ(test::temporaryCopiesIn(folder), std::vector<std::string>{".autosave_5.tmp.Ab12Cd"});
  EXPECT_TRUE(test::temporaryCopiesIn(repository).empty());
  EXPECT_TRUE(copy.host.problems.empty()) << copy.host.problems.front();
}

// An iron file damaged while the program runs is kept aside by the next write after an edit, and
// the user hears it in the chosen language, with the backup that holds the damaged bytes.
TEST(SharedSideFiles, AnIronFileDamagedWhileRunningIsToldWithItsBackupAfterAnEdit)
{
  const auto folder = test::makeScratchFolder("shared-copies-iron-damaged-running");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  Copy a(folder);
  a.state.settings.FLangID = "de";
  PrickingIronToolbox toolbox(a.state.stitch.FPrickingIronGroups);
  toolbox.addNewGroup();
  EXPECT_EQ(WritePrickingIronFileAfterEdit(a.state), "");

  const std::string damaged = "{\"meta\": {\"file_type\": \"pricking";
  test::writeFileBytes(folder / kPrickingIronFileName, damaged);
  toolbox.addNewGroup();
  const std::string told = WritePrickingIronFileAfterEdit(a.state);
  EXPECT_NE(told.find("Die Pricking-Iron-Datei war beschädigt"), std::string::npos) << told;
  const fs::path backup = folder / (std::string(kPrickingIronFileName) + ".bak");
  EXPECT_NE(told.find(backup.string()), std::string::npos) << told;
  EXPECT_EQ(test::readFileBytes(backup), damaged);
  EXPECT_EQ(ironNamesInFile(folder).size(), a.state.stitch.FPrickingIronGroups.size());
  a.close();
}

// An iron file that cannot be written after an edit (a folder in its place) is told in the chosen
// language with the promise the catalogue's and the repository's messages make: the change is
// written at the next one, and the close asks if it still cannot be.
TEST(SharedSideFiles, AnIronWriteThatFailsAtTheEditSaysItIsWrittenAgain)
{
  const auto folder = test::makeScratchFolder("shared-copies-iron-write-fails");
  test::writeFileBytes(folder / "sk_options.ini", kAcceptedSettings);
  Copy a(folder);
  a.state.settings.FLangID = "de";
  PrickingIronToolbox toolbox(a.state.stitch.FPrickingIronGroups);
  toolbox.addNewGroup();
  fs::remove(folder / kPrickingIronFileName);
  fs::create_directory(folder / kPrickingIronFileName);
  const std::string told = WritePrickingIronFileAfterEdit(a.state);
  EXPECT_NE(told.find((folder / kPrickingIronFileName).string()), std::string::npos) << told;
  EXPECT_NE(told.find("Die Änderung wird bei der nächsten Änderung erneut geschrieben; kann sie beim Schließen des "
                      "Programms noch immer nicht geschrieben werden, werden Sie gefragt."),
            std::string::npos)
      << told;
  fs::remove(folder / kPrickingIronFileName);
  EXPECT_EQ(WritePrickingIronFileAfterEdit(a.state), "") << "the next write writes it";
  a.close();
}
