// Replacing a file: the folder is synced after the new file took the old one's name, so a
// finished save survives a crash (the rename alone can be lost). This test program's fsync is a
// forwarding stand-in that notes, when the watched folder is synced, what the file holds then.
#include "document/FileReplace.h"

#include "document/IniFile.h"
#include "support/TestEnvironment.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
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
