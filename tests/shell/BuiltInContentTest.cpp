// The demo documents unpacked from the program, and the picture files a stored backdrop may
// name: only regular picture files of sane size are ever opened.
#include "shell/BuiltInContent.h"

#include "document/Backdrop.h"
#include "document/SettingsState.h"
#include "geometry/SKPath.h"
#include "shell/DocumentCommands.h"
#include "support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace skivora;
namespace fs = std::filesystem;

TEST(BuiltInContent, DemoDocumentsComeBackWhenDeleted)
{
  SettingsState settings;
  settings.CreateAppDataFolders(test::makeScratchFolder("demo-unpack"));
  ExtractDemoProject(settings);
  const fs::path en = settings.FAppDataPath / "demo" / kDemoFileEnglish;
  const fs::path ja = settings.FAppDataPath / "demo" / kDemoFileJapanese;
  ASSERT_TRUE(fs::is_regular_file(en));
  ASSERT_TRUE(fs::is_regular_file(ja));
  const std::string english = test::readFileBytes(en);
  EXPECT_NE(english.find("Card holder"), std::string::npos);
  // The doubled backslashes make this a search for the escape text itself, a backslash, u and four
  // hex digits per character, so katakana stored as raw UTF-8 would not match.
  EXPECT_NE(test::readFileBytes(ja).find("\\u30AB\\u30FC\\u30C9\\u30B1\\u30FC\\u30B9"), std::string::npos)
      << "the Japanese demo speaks Japanese";
  fs::remove(en);
  ExtractDemoProject(settings);
  EXPECT_EQ(test::readFileBytes(en), english);
  // A demo the user saved since stays as saved.
  test::writeFileBytes(en, "mine");
  // The file now exists with other bytes than the demo's, so unpacking has to go by whether the
  // file is there, not by whether its content matches.
  ExtractDemoProject(settings);
  EXPECT_EQ(test::readFileBytes(en), "mine");
}

TEST(BuiltInContent, StoredPicturePathsOpenOnlyRegularPictureFiles)
{
  const fs::path dir = test::makeScratchFolder("backdrop-paths");
  // Never written to disk: only its folder matters, as the place where pictures are looked for.
  const fs::path doc = dir / "doc.skc";
  test::writeFileBytes(dir / "photo.png", "png");
  // Opening a FIFO for reading blocks until a writer appears, so a resolver or loader that opened
  // this one would hang.
  ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  fs::create_directories(dir / "folder.png");
  {
    std::ofstream big(dir / "big.png", std::ios::binary);
    // Seeking to 2^31 - 1 and writing one byte gives a file of exactly 2 GiB without writing the
    // rest; the block closes the stream so the full size is on disk before the checks.
    big.seekp((2ll << 30) - 1);
    big.put('\0');
  }
  const uintmax_t limit = kMaxBackdropFileBytes;
  EXPECT_EQ(ResolveStoredPicturePath(doc, (dir / "photo.png").string(), limit), dir / "photo.png");
  // Backslashes are no separators on POSIX, so the file name has to be cut out of the Windows path
  // before the lookup.
  EXPECT_EQ(ResolveStoredPicturePath(doc, "C:\\Users\\me\\Pictures\\photo.png", limit), dir / "photo.png")
      << "a path from elsewhere is looked for beside the document";
  for (const std::string& bad : {std::string("/etc/passwd"), (dir / "fifo.png").string(), (dir / "folder.png").string(),
                                 (dir / "big.png").string(), std::string("../x"), std::string("..")})
    EXPECT_FALSE(ResolveStoredPicturePath(doc, bad, limit).has_value()) << bad;
}
