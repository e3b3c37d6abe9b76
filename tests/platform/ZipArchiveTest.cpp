// Base64 text and in-memory ZIP archives: round trips, the 76-column form, entry times, and
// damaged or oversized input refused without harm.
#include "platform/ZipArchive.h"

#include "platform/Base64.h"

#include <gtest/gtest.h>

using namespace skivora;

TEST(Base64, KnownTextsAndPadding)
{
  const std::pair<std::string, std::string> cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                                                       {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
  for (const auto& [plain, text] : cases) {
    EXPECT_EQ(Base64Encode(plain), text);
    EXPECT_EQ(Base64Decode(text), plain);
  }
}

TEST(Base64, LinesOf76WithCrLfBetweenThemOnly)
{
  const std::string bytes(200, 'x'); // 268 characters: three full lines and one of 40
  const std::string text = Base64Encode(bytes, 76);
  EXPECT_EQ(text.size(), 268u + 3 * 2);
  EXPECT_EQ(text.substr(76, 2), "\r\n");
  EXPECT_NE(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(Base64Decode(text), bytes);
}

TEST(Base64, BlanksAnywhereAreSkipped)
{
  for (const char* text : {"Zm9vYmFy", "Zm 9v\r\nYm Fy", " Zm9vYmFy\t", "Z m 9 v Y m F y", "Zm9vYmF\ny"})
    EXPECT_EQ(Base64Decode(text), "foobar") << text;
}

TEST(Base64, BadTextIsRefused)
{
  for (const char* bad : {"Zg=", "Z", "Zg==Zg==", "Z=g=", "Zm9v!", "Zm9\x80", "Zm9vZg==Zm9v", "Zm9vZm9!", "Zm9vZ"})
    EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
}

TEST(ZipArchive, EntriesComeBackWithNamesDataAndTimes)
{
  const std::time_t t = 1'765'000'000; // an even second: the archive keeps two-second steps
  const std::vector<ZipEntryData> entries = {
      {"demo/", {}, t}, {"demo/a.txt", std::string(10000, 'a'), t}, {"demo/b.bin", std::string("\0\1\2", 3), t + 60}};
  const std::string bytes = WriteZip(entries);
  EXPECT_EQ(WriteZip(entries), bytes) << "the same entries give the same bytes";
  EXPECT_LT(bytes.size(), 10000u) << "files are deflated";
  const ZipReader zip(bytes);
  ASSERT_EQ(zip.entries().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(zip.entries()[i].name, entries[i].name);
    EXPECT_EQ(zip.entries()[i].modified, entries[i].modified);
    EXPECT_EQ(zip.read(i, 1 << 20), entries[i].data);
  }
  EXPECT_TRUE(zip.entries()[0].isFolder());
  EXPECT_FALSE(zip.entries()[1].isFolder());
}

TEST(ZipArchive, OversizedAndDamagedInputIsAnError)
{
  const std::string bytes = WriteZip({{"big", std::string(5000, 'z'), 1'765'000'000}});
  const ZipReader zip(bytes);
  EXPECT_THROW(zip.read(0, 4999), ZipError);
  EXPECT_THROW(zip.read(1, 1 << 20), ZipError);
  EXPECT_THROW(ZipReader(std::string("PK\3\4 not an archive")), ZipError);
  EXPECT_THROW(ZipReader(std::string()), ZipError);
  // Every cut of a good archive is either refused or read without harm.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    try {
      const ZipReader part(bytes.substr(0, cut));
      for (size_t i = 0; i < part.entries().size(); ++i) {
        try {
          (void)part.read(i, 1 << 20);
        } catch (const ZipError&) {
        }
      }
    } catch (const ZipError&) {
    }
  }
}

// An archive that opens but whose directory states a name running past its end is refused after
// minizip opened it; the open archive is closed on that path too (the leak check of the sanitizer
// build sees it).
TEST(ZipArchive, DamagedDirectoryIsRefusedAfterOpening)
{
  std::string bytes = WriteZip({{"trace_image.bmp", std::string(20, 'p'), 1'765'000'000}});
  const size_t central = bytes.find("PK\1\2");
  ASSERT_NE(central, std::string::npos);
  bytes[central + 28] = char(0xB8); // the name's length, 3000, little-endian
  bytes[central + 29] = char(0x0B);
  for (int i = 0; i < 3; ++i) {
    try {
      const ZipReader zip(bytes);
      ADD_FAILURE() << "a damaged directory was read";
    } catch (const ZipError& e) {
      EXPECT_STREQ(e.what(), "The ZIP archive's directory is damaged.");
    }
  }
}
