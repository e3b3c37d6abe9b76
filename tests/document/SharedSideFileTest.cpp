// A side file shared by copies of the program, written through one routine: each write merges
// entry by entry with the file as it is now, a file gone is written whole, a damaged file is kept
// aside under a name that holds no other backup (taken by an exclusive create, past ".bak99" too),
// an emptied file is damage and not every entry deleted, a failed write keeps what it would have
// written for the next try, and one lock per file makes processes writing at once take turns.
#include "document/SharedSideFile.h"

#include "document/FileReplace.h"
#include "document/SideFileError.h"
#include "support/BusyRetry.h"
#include "support/LockDenials.h"
#include "support/Processes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <set>

using namespace skivora;
namespace fs = std::filesystem;

namespace {

// "key=value" lines; anything else makes the file damaged.
std::optional<SideFileEntries> linesOf(std::string_view text)
{
  SideFileEntries entries;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    entries.push_back({std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))});
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return entries;
}

std::string bytesOf(const SideFileEntries& entries)
{
  std::string text;
  for (const SideFileEntry& e : entries) text += e.key + "=" + e.bytes + "\n";
  return text;
}

const SideFileFormat kLines{linesOf, bytesOf, {}, {}};

// One copy of the program: it reads the file at its start, and its own list is then as read.
struct Copy {
  SharedSideFileBaseline baseline;
  SideFileEntries own;
  explicit Copy(const fs::path& file)
  {
    own = readSharedSideFile(file, 1 << 20, kLines, baseline).entries.value_or(SideFileEntries{});
    baseline.rememberOwn(own);
  }
  void add(const std::string& key, const std::string& value) { own.push_back({key, value}); }
  void write(const fs::path& file) { writeSharedSideFile(file, 1 << 20, kLines, baseline, own); }
};

} // namespace

TEST(SharedSideFile, TwoCopiesWritingInTurnKeepEachOthersAdditions)
{
  const fs::path file = test::makeScratchFolder("shared-side-file") / "list.txt";
  test::writeFileBytes(file, "builtin=1\n");
  Copy a(file), b(file);
  a.add("IronOfA", "2");
  b.add("IronOfB", "3");
  a.write(file);
  b.write(file);
  EXPECT_EQ(test::readFileBytes(file), "builtin=1\nIronOfA=2\nIronOfB=3\n");
  // B writes again after a change of its own: A's entry stays still.
  b.own[0].bytes = "9";
  b.write(file);
  EXPECT_EQ(test::readFileBytes(file), "builtin=9\nIronOfA=2\nIronOfB=3\n");
}

TEST(SharedSideFile, OneCopyAloneWritesItsOwnListByteForByte)
{
  const fs::path file = test::makeScratchFolder("shared-side-file-alone") / "list.txt";
  test::writeFileBytes(file, "a=1\nb=2\n");
  Copy a(file);
  a.own = {{"b", "2"}, {"c", "3"}};
  a.write(file);
  EXPECT_EQ(test::readFileBytes(file), "b=2\nc=3\n");
}

TEST(SharedSideFile, AFileDeletedWhileRunningIsWrittenWhole)
{
  const fs::path file = test::makeScratchFolder("shared-side-file-gone") / "list.txt";
  test::writeFileBytes(file, "a=1\nb=2\n");
  Copy a(file);
  fs::remove(file);
  a.write(file);
  EXPECT_EQ(test::readFileBytes(file), "a=1\nb=2\n") << "not every entry deleted by another copy";
}

TEST(SharedSideFile, ADamagedFileIsKeptAsideBeforeItIsReplaced)
{
  const fs::path dir = test::makeScratchFolder("shared-side-file-damaged");
  const fs::path file = dir / "list.txt";
  test::writeFileBytes(file, "a=1\ncut off");
  Copy a(file), b(file);
  a.add("mine", "1");
  a.write(file);
  EXPECT_EQ(test::readFileBytes(file), "mine=1\n");
  EXPECT_EQ(test::readFileBytes(dir / "list.txt.bak"), "a=1\ncut off");
  // B found the same damage: the backup stays as it is, and no second one is made.
  b.write(file);
  EXPECT_EQ(test::readFileBytes(dir / "list.txt.bak"), "a=1\ncut off");
  EXPECT_FALSE(fs::exists(dir / "list.txt.bak2"));
  EXPECT_EQ(test::readFileBytes(file), "mine=1\n");

  // Damaged again by hand while a copy runs: kept beside the first backup, not over it.
  test::writeFileBytes(file, "other damage");
  a.write(file);
  EXPECT_EQ(test::readFileBytes(dir / "list.txt.bak"), "a=1\ncut off");
  EXPECT_EQ(test::readFileBytes(dir / "list.txt.bak2"), "other damage");
  EXPECT_EQ(test::readFileBytes(file), "mine=1\n");
}

TEST(SharedSideFile, BackupsTakeTheFirstNameThatIsFreeOrHoldsTheSameBytes)
{
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> existing;
    const char* expected;
  } cases[] = {
      {"none yet", {}, "f.bak"},
      {"the same damage backed up before", {{"f.bak", "damaged"}}, "f.bak"},
      {"another damage in .bak", {{"f.bak", "older"}}, "f.bak2"},
      {"the same in .bak2", {{"f.bak", "older"}, {"f.bak2", "damaged"}}, "f.bak2"},
      {"two others", {{"f.bak", "older"}, {"f.bak2", "old"}}, "f.bak3"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = test::makeScratchFolder("side-file-backups-" + std::to_string(n++));
    for (const auto& [name, bytes] : c.existing) test::writeFileBytes(dir / name, bytes);
    EXPECT_EQ(keepDamagedSideFile(dir / "f", "damaged"), dir / c.expected);
    EXPECT_EQ(test::readFileBytes(dir / c.expected), "damaged");
    for (const auto& [name, bytes] : c.existing) EXPECT_EQ(test::readFileBytes(dir / name), bytes);
  }
}

TEST(SharedSideFile, AFailedWriteKeepsTheBaselineForTheNextTry)
{
  const fs::path file = test::makeScratchFolder("shared-side-file-fails") / "list.txt";
  test::writeFileBytes(file, "a=1\n");
  Copy a(file), b(file);
  b.add("theirs", "2");
  b.write(file);
  // The file cannot be read (a folder stands there): nothing is written over it.
  const std::string theirs = test::readFileBytes(file);
  fs::remove(file);
  fs::create_directory(file);
  a.add("mine", "3");
  EXPECT_THROW(a.write(file), FileIoError);
  fs::remove(file);
  test::writeFileBytes(file, theirs);
  a.write(file);
  EXPECT_EQ(test::readFileBytes(file), "a=1\ntheirs=2\nmine=3\n");
}

// Emptied while a copy runs (by hand, a full disk): the copy's entries are written, as for a file
// gone, and what is left of the file is kept aside unless nothing is left.
TEST(SharedSideFile, AnEmptiedFileIsDamageNotEveryEntryDeleted)
{
  for (const char* left : {"", "\n\n", "  \r\n"}) {
    SCOPED_TRACE(testing::PrintToString(left));
    const fs::path dir = test::makeScratchFolder("shared-side-file-emptied");
    const fs::path file = dir / "list.txt";
    test::writeFileBytes(file, "a=1\nb=2\n");
    Copy a(file);
    test::writeFileBytes(file, left);
    a.add("c", "3");
    a.write(file);
    EXPECT_EQ(test::readFileBytes(file), "a=1\nb=2\nc=3\n");
    EXPECT_FALSE(fs::exists(dir / "list.txt.bak")) << "no backup holding nothing";
  }
  // A file that held nothing when the copy read it is no damage when it still holds nothing.
  const fs::path file = test::makeScratchFolder("shared-side-file-was-empty") / "list.txt";
  test::writeFileBytes(file, "");
  Copy a(file), b(file);
  b.add("x", "1");
  b.write(file);
  b.own.clear();
  b.write(file);
  EXPECT_EQ(test::readFileBytes(file), "");
  a.write(file);
  EXPECT_EQ(test::readFileBytes(file), "") << "B's deletion holds";
}

TEST(SharedSideFile, BackupsGoOnPastTheNinetyNinthName)
{
  const fs::path dir = test::makeScratchFolder("side-file-backups-full");
  for (int n = 1; n <= 99; ++n)
    test::writeFileBytes(dir / (n == 1 ? std::string("f.bak") : "f.bak" + std::to_string(n)), "older");
  EXPECT_EQ(keepDamagedSideFile(dir / "f", "damaged"), dir / "f.bak100");
  EXPECT_EQ(test::readFileBytes(dir / "f.bak100"), "damaged");
  EXPECT_EQ(test::readFileBytes(dir / "f.bak99"), "older");
  EXPECT_EQ(keepDamagedSideFile(dir / "f", "damaged"), dir / "f.bak100") << "the same bytes kept once";
}

// Processes keeping different damage at the same moment each keep their own backup.
TEST(SharedSideFile, BackupsMadeAtOnceByProcessesAreAllKept)
{
  constexpr int kProcesses = 6;
  for (int round = 0; round < 8; ++round) {
    const fs::path dir = test::makeScratchFolder("side-file-backups-at-once");
    const fs::path file = dir / "f";
    ASSERT_EQ(test::runInProcessesAtOnce(kProcesses, nullptr,
                                         [&](int i) { keepDamagedSideFile(file, "damage " + std::to_string(i)); }),
              0);
    std::set<std::string> kept;
    for (int n = 1; n <= kProcesses; ++n)
      kept.insert(test::readFileBytes(dir / (n == 1 ? std::string("f.bak") : "f.bak" + std::to_string(n))));
    EXPECT_EQ(kept.size(), size_t(kProcesses)) << "round " << round;
  }
}

// Several processes each adding entries one after another without a pause: every entry is there
// afterwards, as each write reads, merges and replaces the file under the file's lock.
TEST(SharedSideFile, ProcessesWritingAtOnceKeepEveryEntry)
{
  constexpr int kProcesses = 4;
  constexpr int kEntries = 60;
  const fs::path file = test::makeScratchFolder("shared-side-file-processes") / "list.txt";
  test::writeFileBytes(file, "builtin=1\n");
  const int failed = test::runInProcessesAtOnce(kProcesses, nullptr, [&](int i) {
    Copy copy(file);
    for (int n = 0; n < kEntries; ++n) {
      copy.add("p" + std::to_string(i) + "-" + std::to_string(n), "1");
      test::writeRetryingWhileBusy([&] { copy.write(file); });
    }
  });
  ASSERT_EQ(failed, 0);
  const std::optional<SideFileEntries> entries = linesOf(test::readFileBytes(file));
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), size_t(1 + kProcesses * kEntries));
}

// Another copy holds the lock for longer than a write waits: the write fails and says so, the
// file is left as it was, and the next write brings the change. A write that changes nothing
// needs no lock and makes no lock file.
TEST(SharedSideFile, AWriteThatCannotGetTheLockFailsAndIsTriedAgain)
{
  const fs::path dir = test::makeScratchFolder("shared-side-file-busy");
  const fs::path file = dir / "list.txt";
  test::writeFileBytes(file, "a=1\n");
  Copy a(file);
  a.write(file);
  EXPECT_TRUE(fs::directory_iterator(dir) != fs::directory_iterator() &&
              std::distance(fs::directory_iterator(dir), fs::directory_iterator()) == 1)
      << "nothing but the file itself";
  {
    const SideFileLock other(file);
    a.write(file); // nothing to write: no wait
    a.add("b", "2");
    try {
      a.write(file);
      ADD_FAILURE() << "written past the lock";
    } catch (const FileIoError& e) {
      EXPECT_NE(std::string(e.what()).find("another window"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::readFileBytes(file), "a=1\n");
  }
  a.write(file);
  EXPECT_EQ(test::readFileBytes(file), "a=1\nb=2\n");
}

// A lock out of reach never stops a write that works without it: the file is written as it was
// before locks, and no temporary copy is left.
TEST(SharedSideFile, ALockOutOfReachNeverRefusesTheWrite)
{
  for (const test::LockDenial& denial : test::lockDenials()) {
    SCOPED_TRACE(denial.name);
    const auto folder = test::makeScratchFolder("lock-denied");
    const fs::path file = folder / "list.txt";
    test::writeFileBytes(file, "a=1\n");
    Copy copy(file);
    copy.add("b", "2");
    const std::shared_ptr<void> denied = denial.make(folder, {"list.txt"});
    EXPECT_NO_THROW(copy.write(file));
    EXPECT_EQ(test::readFileBytes(file), "a=1\nb=2\n");
    EXPECT_TRUE(test::temporaryCopiesIn(folder).empty());
  }
}

// A writer killed during its write leaves its temporary copy; the next write of that file, which
// holds the file's lock as every writer does while its copy exists, removes it. A temporary copy
// of a live writer, which holds the lock, stays.
TEST(SharedSideFile, AWriterKilledMidWriteLeavesNoTemporaryCopyAfterTheNextWrite)
{
  const auto folder = test::makeScratchFolder("killed-writer");
  const fs::path file = folder / "list.txt";
  test::writeFileBytes(file, "a=1\n");
  Copy copy(file);
  {
    test::ChildProcess writer([&] {
      const SideFileLock lock(file);
      replaceFileContentWith(file, [](const ByteSink& write) {
        write("a=1\nhalf");
        test::ChildProcess::signalReady();
        for (;;) ::pause();
      });
    });
    ASSERT_TRUE(writer.waitReady());
    ASSERT_EQ(test::temporaryCopiesIn(folder).size(), 1u);
    copy.add("b", "2");
    EXPECT_THROW(writeSharedSideFile(file, 1 << 20, kLines, copy.baseline, copy.own), SideFileError)
        << "the live writer holds the lock";
    // The busy write was looked at without the lock: the live writer's copy is still there.
    EXPECT_EQ(test::temporaryCopiesIn(folder).size(), 1u);
    writer.kill();
  }
  ASSERT_EQ(test::temporaryCopiesIn(folder).size(), 1u) << "a killed writer leaves its copy";
  copy.write(file);
  EXPECT_TRUE(test::temporaryCopiesIn(folder).empty());
  EXPECT_EQ(test::readFileBytes(file), "a=1\nb=2\n");
}
