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
       {"update server"},
       {"STL export",
        "Pricking irons",
        "SVG and DXF (R12 or R14) export",
        "SVG import",
        "Printing",
        "Mandala mode",
        "drawing check",
        "offset",
        "pricking tool",
        "thread colours",
        "settings dialog",
        "Parts repository",
        "Trace pictures",
        "text tool",
        "dimension",
        "Tangent circles",
        "toolbox",
        "Leather catalogue",
        "Bonus Features",
        "automation interface",
        "prick stitching holes"}},
      {"ja",
       "未対応",
       {"更新サーバー"},
       {"STL",
        "菱目打ち",
        "SVG と DXF",
        "SVG を読み込めます",
        "印刷",
        "マンダラモード",
        "図面チェック",
        "オフセット",
        "糸カタログ",
        "設定画面",
        "パーツリポジトリ",
        "トレース画像",
        "テキストツール",
        "寸法線",
        "接円",
        "ツールボックス",
        "革カタログ",
        "おまけ機能",
        "自動化インターフェース",
        "菱目の穴あけ"}},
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
