// Replacing a file: the folder is synced after the new file took the old one's name, so a
// finished save survives a crash (the rename alone can be lost). This test program's fsync is a
// forwarding stand-in that notes, when the watched folder is synced, what the file holds then.
#include "document/FileReplace.h"

#include "document/IniFile.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

struct FolderSyncWatch {
  std::string folder; // the folder to watch; empty: nothing is noted
  std::string file;   // read when the folder is synced
  std::vector<std::string> fileAtFolderSync;
};
FolderSyncWatch g_watch;

} // namespace

extern "C" int fsync(int fd)
{
  if (!g_watch.folder.empty()) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, size_t(n)) == g_watch.folder)
      g_watch.fileAtFolderSync.push_back(skivora::test::readFileBytes(g_watch.file));
  }
  return int(::syscall(SYS_fsync, fd));
}

namespace {

class FolderSync : public ::testing::Test {
protected:
  void watch(const std::filesystem::path& folder, const std::filesystem::path& file)
  {
    g_watch = {std::filesystem::canonical(folder).string(), file.string(), {}};
  }
  void TearDown() override { g_watch = {}; }
};

} // namespace

TEST_F(FolderSync, ReplacedFileIsFollowedByASyncOfItsFolder)
{
  const auto folder = skivora::test::makeScratchFolder("replace-sync");
  const auto file = folder / "a.skc";
  skivora::test::writeFileBytes(file, "old");
  watch(folder, file);
  skivora::replaceFileContent(file, "new");
  EXPECT_EQ(g_watch.fileAtFolderSync, std::vector<std::string>{"new"});
}

TEST_F(FolderSync, SavedSettingsAreFollowedByASyncOfTheirFolder)
{
  const auto folder = skivora::test::makeScratchFolder("ini-sync");
  const auto file = folder / "sk_options.ini";
  skivora::test::writeFileBytes(file, "[A]\nb=1\n");
  watch(folder, file);
  auto ini = skivora::IniFile::load(file);
  ini.setValue("A", "b", "2");
  ini.save(file);
  EXPECT_EQ(g_watch.fileAtFolderSync, std::vector<std::string>{"[A]\nb=2\n"});
}

namespace {

// Content made piece by piece: the pieces are joined in order; whatever the maker throws leaves
// the old file as it was, with no half-written file beside it.
TEST(ReplaceFileContentWith, PiecesAreJoinedAndAFailedMakerLeavesTheOldFile)
{
  const auto folder = skivora::test::makeScratchFolder("replace-pieces");
  const auto file = folder / "out.txt";
  skivora::replaceFileContentWith(file, [](const skivora::ByteSink& write) {
    write("one ");
    write("");
    write("two");
  });
  EXPECT_EQ(skivora::test::readFileBytes(file), "one two");

  EXPECT_THROW(skivora::replaceFileContentWith(file,
                                               [](const skivora::ByteSink& write) {
                                                 write("half");
                                                 throw std::runtime_error("stopped");
                                               }),
               std::runtime_error);
  EXPECT_EQ(skivora::test::readFileBytes(file), "one two");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

} // namespace

// Files of every size come back byte for byte: empty, small, and larger than a few large pages
// of memory, whose text is read into large pages where the system has them.
TEST(ReadFileBytes, FilesOfEverySizeComeBackWhole)
{
  const auto folder = skivora::test::makeScratchFolder("read-file-bytes");
  for (const size_t size : {size_t(0), size_t(1), size_t(70000), size_t(9) << 20}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131) % 251);
    const auto file = folder / ("f" + std::to_string(size));
    skivora::replaceFileContent(file, bytes);
    EXPECT_TRUE(skivora::readFileBytes(file) == bytes);
  }
}

// Only an ordinary file is read, and only up to the limit its kind names: a device, a pipe or a
// folder is refused before a byte is read (a pipe without a writer does not make the read wait),
// a larger file as soon as its size is known.
TEST(ReadFileBytes, OnlyOrdinaryFilesWithinTheirLimitAreRead)
{
  const auto folder = skivora::test::makeScratchFolder("read-file-kinds");
  skivora::replaceFileContent(folder / "four", "1234");
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  ::symlink("/dev/zero", (folder / "zero-link").c_str());
  struct Case {
    std::filesystem::path path;
    uint64_t limit;
    const char* reason; // empty: read whole
  };
  const Case cases[] = {
      {folder / "four", 4, ""},
      {folder / "four", 3, "the file is larger than 3 bytes"},
      {folder / "four", skivora::kMaxSettingsFileBytes, ""},
      {"/dev/zero", skivora::kMaxClipboardFileBytes, "it is not an ordinary file"},
      {folder / "zero-link", skivora::kMaxClipboardFileBytes, "it is not an ordinary file"},
      {folder / "pipe", skivora::kMaxClipboardFileBytes, "it is not an ordinary file"},
      {folder, skivora::kMaxClipboardFileBytes, "Is a directory"},
      {folder / "missing", skivora::kMaxClipboardFileBytes, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string() + " within " + std::to_string(c.limit));
    if (*c.reason == '\0') {
      EXPECT_EQ(skivora::readFileBytes(c.path, c.limit), "1234");
      continue;
    }
    try {
      skivora::readFileBytes(c.path, c.limit);
      ADD_FAILURE() << "read";
    } catch (const skivora::FileIoError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot read " + c.path.string() + ": " + c.reason);
    }
  }
  // The kinds' limits name themselves in megabytes.
  skivora::replaceFileContent(folder / "big", std::string((1 << 20) + 1, 'x'));
  try {
    skivora::readFileBytes(folder / "big", skivora::kMaxListFileBytes);
    ADD_FAILURE() << "read";
  } catch (const skivora::FileIoError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read " + (folder / "big").string() + ": the file is larger than 1 MB");
  }
}

// The document limit leaves the system and the desktop their reserve (an eighth of the memory, at
// least 2 GB) and lets a document at the limit open, recover and auto-save in the rest at the
// multiple it costs at its most; a machine too small for that keeps the least limit. On the
// 23.5 GB machine where a quarter of the memory (5.88 GB) let documents be written that needed
// 18 GB to open and 27 GB for their first auto-save, the limit is 4.1 GB.
TEST(DocumentFileLimit, ADocumentAtTheLimitFitsBesideTheReserveAtItsMost)
{
  constexpr uint64_t GB = uint64_t(1) << 30;
  struct Case {
    uint64_t physical;
    uint64_t limit;
  };
  const Case cases[] = {
      {1 * GB, 64ull << 20}, {2 * GB, 64ull << 20},     {4 * GB, 429496729},    {8 * GB, 1288490188},
      {16 * GB, 3006477107}, {47 * GB / 2, 4415763251}, {64 * GB, 12025908428},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.physical);
    const uint64_t limit = skivora::documentFileLimitFor(c.physical);
    EXPECT_EQ(limit, c.limit);
    const uint64_t reserve = std::max(skivora::kDesktopReserveBytes, c.physical / 8);
    if (limit > skivora::kLeastDocumentLimitBytes) {
      EXPECT_LE(double(limit) * skivora::kDocumentMemoryMultiple + double(reserve), double(c.physical));
    }
  }
  EXPECT_LT(skivora::documentFileLimitFor(47 * GB / 2), 47 * GB / 2 / 4) << "below the quarter it was";
  // This machine's limit is the one for its memory.
  const uint64_t physical = uint64_t(::sysconf(_SC_PHYS_PAGES)) * uint64_t(::sysconf(_SC_PAGE_SIZE));
  EXPECT_EQ(skivora::maxDocumentFileBytes(), skivora::documentFileLimitFor(physical));
}
