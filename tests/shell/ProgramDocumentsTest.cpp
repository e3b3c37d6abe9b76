// The release notes shown at first start describe the program as it is: what it does comes first,
// then a section of what it does not do yet, and no feature of that second kind is announced in
// the first part; both languages carry the version and both parts.
#include "shell/ProgramDocuments.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace skivora;

TEST(ReleaseNotes, AnnounceOnlyWhatTheProgramDoesNow)
{
  const struct {
    const char* lang;
    const char* notYetHeading;
    std::vector<const char*> absent;
    std::vector<const char*> present;
  } cases[] = {
      {"en",
       "Not there yet",
       {"stitch", "Stitch", "thread", "SVG", "DXF", "printing", "Printing", "PDF", "lint", "check", "smoothing", "G1",
        "mandala", "catalogue", "text tool", "automation"},
       {"STL export", "Pricking irons", "Parts repository"}},
      {"ja",
       "未対応",
       {"ステッチ", "糸", "SVG", "DXF", "PDF", "チェック", "スムージング", "マンダラ", "カタログ", "テキストツール",
        "自動化"},
       {"STL", "菱目打ち", "パーツリポジトリ"}},
  };
  for (const auto& c : cases) {
    const std::string notes = releaseNotesText(c.lang);
    EXPECT_NE(notes.find("3.7.5"), std::string::npos) << c.lang;
    const size_t notYet = notes.find(c.notYetHeading);
    ASSERT_NE(notYet, std::string::npos) << c.lang;
    const std::string done = notes.substr(0, notYet);
    for (const char* feature : c.absent) EXPECT_EQ(done.find(feature), std::string::npos) << c.lang << ": " << feature;
    for (const char* feature : c.present) EXPECT_NE(done.find(feature), std::string::npos) << c.lang << ": " << feature;
    EXPECT_EQ(notes.find(c.present.front(), notYet), std::string::npos) << c.lang;
  }
}
