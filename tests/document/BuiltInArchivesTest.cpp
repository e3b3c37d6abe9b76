// Unpacking the built-in archives: what exists and is newer stays, the index and tree are never
// replaced, unpacked files take the entry's time, and names that would leave the destination or
// targets that are not regular files do no harm.
#include "document/BuiltInArchives.h"

#include "platform/Base64.h"
#include "platform/ZipArchive.h"
#include "support/TestEnvironment.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace skivora;
namespace fs = std::filesystem;

namespace {

// An even count of seconds. The classic ZIP time field counts in steps of two seconds, so an odd
// value could come back one second off where that field is used.
constexpr std::time_t kEntryTime = 1'765'000'000;

// Zips the entries in memory and encodes the result, which is the text form ExtractBase64Zip()
// takes. Names, contents and times thus stand beside the checks.
std::string archive(const std::vector<ZipEntryData>& entries)
{
  return Base64Encode(WriteZip(entries));
}

// Goes through system_clock because the epoch of file_clock is left to the library. timeOf() takes
// the same way back, and the two together compare in whole seconds.
void setTime(const fs::path& path, std::time_t t)
{
  fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)));
}

std::time_t timeOf(const fs::path& path)
{
  return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(fs::last_write_time(path)));
}

} // namespace

TEST(BuiltInArchives, FirstUnpackingWritesEveryEntryWithItsTime)
{
  const fs::path dest = test::makeScratchFolder("unpack-first");
  const std::string text = archive({{"repository/", {}, kEntryTime},
                                    {"repository/repository_index.txt", "{A}\r\n", kEntryTime},
                                    {"repository/{A}.skcr", "part", kEntryTime}});
  const std::vector<fs::path> paths = ExtractBase64Zip(text, dest);
  ASSERT_EQ(paths.size(), 3u);
  // Paths compare part by part, and the trailing slash adds an empty last part. The returned path
  // must therefore keep the entry's slash to be equal.
  EXPECT_EQ(paths[0], dest / "repository/");
  EXPECT_EQ(test::readFileBytes(dest / "repository" / "{A}.skcr"), "part");
  EXPECT_EQ(timeOf(dest / "repository" / "{A}.skcr"), kEntryTime);
  EXPECT_TRUE(ExtractBase64Zip("", dest).empty()) << "an empty archive text is no archive";
}

TEST(BuiltInArchives, OverwriteRule)
{
  const fs::path dest = test::makeScratchFolder("unpack-rule");
  const fs::path older = dest / "older.skcr", newer = dest / "newer.skcr", index = dest / "repository_index.txt",
                 tree = dest / "repository_tree.json";
  for (const fs::path& p : {older, newer, index, tree}) test::writeFileBytes(p, "user");
  // The times are set after the files are written, since writing stamps a file with the present
  // time. 100 seconds either side of kEntryTime puts one target before the entry and one after it.
  setTime(older, kEntryTime - 100);
  setTime(newer, kEntryTime + 100);
  // The index and the tree are as old as older.skcr, which is replaced, so what keeps them is
  // their name and not their age.
  setTime(index, kEntryTime - 100);
  setTime(tree, kEntryTime - 100);
  const std::string text = archive({{"older.skcr", "release", kEntryTime},
                                    {"newer.skcr", "release", kEntryTime},
                                    {"repository_index.txt", "release", kEntryTime},
                                    {"repository_tree.json", "release", kEntryTime}});
  // The result names kept files too: four paths come back although one file's contents change.
  EXPECT_EQ(ExtractBase64Zip(text, dest).size(), 4u);
  EXPECT_EQ(test::readFileBytes(older), "release");
  EXPECT_EQ(test::readFileBytes(newer), "user");
  EXPECT_EQ(test::readFileBytes(index), "user") << "a changed index is kept even when older";
  EXPECT_EQ(test::readFileBytes(tree), "user");
  fs::remove(older);
  ExtractBase64Zip(text, dest);
  EXPECT_EQ(test::readFileBytes(older), "release") << "a deleted file comes back";
}

TEST(BuiltInArchives, NamesLeavingTheDestinationAreSkipped)
{
  const fs::path root = test::makeScratchFolder("unpack-escape");
  // The destination lies one level below the scratch root, so an entry that climbs one step would
  // land in root, where the checks below can see it.
  const fs::path dest = root / "inside";
  fs::create_directories(dest);
  // "sub/../../z" goes down once and up twice, ending in root. On POSIX a backslash is an ordinary
  // character, so the third name is caught by the count of paths rather than by a look into root.
  const std::string text = archive({{"../x", "bad", kEntryTime},
                                    {"/tmp/skivora-absolute-entry", "bad", kEntryTime},
                                    {"a\\..\\..\\y", "bad", kEntryTime},
                                    {"sub/../../z", "bad", kEntryTime},
                                    {"ok.txt", "good", kEntryTime}});
  const std::vector<fs::path> paths = ExtractBase64Zip(text, dest);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], dest / "ok.txt");
  EXPECT_FALSE(fs::exists(root / "x"));
  EXPECT_FALSE(fs::exists(root / "z"));
  EXPECT_FALSE(fs::exists("/tmp/skivora-absolute-entry"));
  // "a/.." would stay inside the destination and is refused all the same, while "..a/b.." passes,
  // because its dots are part of longer names.
  for (const char* name : {"", "..", "a/..", "..\\a", "/a", "a:b"}) EXPECT_FALSE(IsSafeArchiveName(name)) << name;
  for (const char* name : {"a", "a/b/", "..a/b..", "demo/demo_2.0.8_en.skc"}) EXPECT_TRUE(IsSafeArchiveName(name));
}

TEST(BuiltInArchives, FifosFoldersAndLinksAreNeverOpened)
{
  const fs::path dest = test::makeScratchFolder("unpack-special");
  // Opening a FIFO blocks until its other end is opened, so code that opened this one would hang
  // here rather than fail a check.
  ASSERT_EQ(mkfifo((dest / "fifo.skcr").c_str(), 0600), 0);
  fs::create_directories(dest / "folder.skcr");
  test::writeFileBytes(dest / "target", "kept");
  fs::create_symlink(dest / "target", dest / "link.skcr");
  // The entries are 1,000,000,000 seconds, over 31 years, past kEntryTime. That makes them newer
  // than the targets made above, so the age rule cannot be what protects those.
  const std::string text = archive({{"fifo.skcr", "x", kEntryTime + 1'000'000'000},
                                    {"folder.skcr", "x", kEntryTime + 1'000'000'000},
                                    {"link.skcr", "x", kEntryTime + 1'000'000'000}});
  EXPECT_EQ(ExtractBase64Zip(text, dest).size(), 3u);
  EXPECT_TRUE(fs::is_fifo(dest / "fifo.skcr"));
  // The link leads to this file; a write that followed the link would show here.
  EXPECT_EQ(test::readFileBytes(dest / "target"), "kept");
}

TEST(BuiltInArchives, TextThatIsNoArchiveIsAnError)
{
  const fs::path dest = test::makeScratchFolder("unpack-bad");
  // The two texts fail at different stages: the first does not decode, the second decodes to bytes
  // that are no ZIP. Both must surface as ZipError, so one handler covers them.
  EXPECT_THROW(ExtractBase64Zip("not base64!", dest), ZipError);
  EXPECT_THROW(ExtractBase64Zip(Base64Encode("no zip"), dest), ZipError);
}
