// The parts repository: the built-in parts at first start, part files named only by braced GUIDs,
// a part's iron (only one of exactly its blade type and pitch, else an unknown one, also without
// "pr"), the folder tree (a part listed twice stands once), sorting, new folder names and import;
// a copy of the program closing after another keeps the other's folders, placements and parts
// and the order of a folder it sorted, a part whose file cannot be read keeps its place, a damaged
// tree file is kept aside, and a part whose file cannot be written waits for the next write.
#include "shell/PartsRepository.h"

#include "document/BuiltInPrickingIrons.h"
#include "document/FileReplace.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "shell/BuiltInContent.h"
#include "support/RepositoryCopy.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace skivora;
namespace fs = std::filesystem;

namespace {

constexpr const char* kGuidA = "{11111111-1111-4111-8111-111111111111}";
constexpr const char* kGuidB = "{22222222-2222-4222-8222-222222222222}";
constexpr const char* kGuidC = "{33333333-3333-4333-8333-333333333333}";

struct Repo {
  explicit Repo(const std::string& name) { settings.CreateAppDataFolders(test::makeScratchFolder(name)); }
  SettingsState settings;
  StitchState stitch;
  PartsRepository repo{settings, stitch};
};

using test::makeStoredPart;

void writePartFile(const fs::path& file, const std::string& name, const std::string& guid)
{
  test::writeFileBytes(file, PartsRepository::PartFileBytes(*makeStoredPart(name, guid)));
}

std::vector<std::string> names(const std::vector<TSK_Path*>& parts)
{
  std::vector<std::string> result;
  for (const TSK_Path* p : parts) result.push_back(p->FName);
  return result;
}

} // namespace

TEST(PartsRepository, FirstStartUnpacks39PathsAnd36PartsInSixFolders)
{
  Repo r("repo-first");
  ExtractSystemRepository(r.settings);
  EXPECT_EQ(r.settings.FSystemRepositoryFiles.size(), 39u);
  r.repo.LoadRepositoryIndex({});
  r.repo.LoadRepositoryTree();
  ASSERT_EQ(r.repo.parts().size(), 36u);
  EXPECT_TRUE(r.repo.root().FShapes.empty()) << "every built-in part stands in its folder";
  for (const auto& f : kBuiltInRepositoryFolders) {
    const TRepositoryTreeItem* folder = r.repo.root().findTreeItemByID(f.id);
    ASSERT_NE(folder, nullptr) << f.englishName;
    EXPECT_EQ(folder->FName, f.englishName);
  }
  TRepositoryTreeItem* coins = r.repo.root().findTreeItemByID(kBuiltInRepositoryFolders[0].id);
  ASSERT_EQ(coins->FTreeItems.size(), 1u);
  EXPECT_EQ(coins->FTreeItems[0]->FID, kBuiltInRepositoryFolders[1].id) << "Japanese Yen inside Coins and Bills";

  // True sizes; built-in outlines are open paths.
  const auto sizeOf = [&r](std::string_view prefix) {
    for (const auto& p : r.repo.parts())
      if (p->FName.rfind(prefix, 0) == 0) return p->Data().GetBounds();
    ADD_FAILURE() << prefix;
    return TRectF();
  };
  const TRectF card = sizeOf("ID-1 card");
  EXPECT_NEAR(card.Right - card.Left, 85.60f, 0.01f);
  EXPECT_NEAR(card.Bottom - card.Top, 53.98f, 0.01f);
  const TRectF yen500 = sizeOf("500-yen coin");
  EXPECT_NEAR(yen500.Right - yen500.Left, 26.5f, 0.01f);
  const TRectF note = sizeOf("10,000-yen note");
  EXPECT_NEAR(note.Right - note.Left, 160.0f, 0.01f);
  EXPECT_NEAR(note.Bottom - note.Top, 76.0f, 0.01f);
  for (const auto& p : r.repo.parts()) EXPECT_EQ(p->Data().Data().find('Z'), std::string::npos) << p->FName;

  // A second start loads nothing twice and keeps a changed index.
  test::writeFileBytes(r.settings.FRepositoryPath / kRepositoryIndexFile, "changed\r\n");
  ExtractSystemRepository(r.settings);
  EXPECT_EQ(test::readFileBytes(r.settings.FRepositoryPath / kRepositoryIndexFile), "changed\r\n");
  r.repo.LoadRepositoryIndex({});
  EXPECT_EQ(r.repo.parts().size(), 36u);
}

TEST(PartsRepository, FileNamesComeOnlyFromBracedGuids)
{
  Repo r("repo-names");
  const fs::path dir = r.settings.FRepositoryPath;
  writePartFile(dir / (std::string(kGuidA) + ".skcr"), "a", kGuidB); // its "guid" names another file
  writePartFile(dir / "notaguid.skcr", "stray", kGuidC);
  test::writeFileBytes(dir / "{44444444-4444-4444-8444-444444444444}.skcr", "not json");
  ASSERT_EQ(mkfifo((dir / "{55555555-5555-4555-8555-555555555555}.skcr").c_str(), 0600), 0);
  test::writeFileBytes(dir / kRepositoryIndexFile,
                       std::string("../../etc/passwd\r\n/etc/passwd\r\n") + kGuidA + "\r\n");
  r.repo.LoadRepositoryIndex({});
  ASSERT_EQ(r.repo.parts().size(), 1u);
  TSK_Path& part = *r.repo.parts()[0];
  EXPECT_EQ(part.FGUID, kGuidA) << "the part takes its file's name";
  ASSERT_NE(part.PrickingIron(), nullptr) << "a part without \"pr\" has the iron of no blade type and pitch 0";
  EXPECT_EQ(part.PrickingIron()->FBladeType, "");
  part.FName = "renamed";
  r.repo.SavePartToRepository(part);
  EXPECT_FALSE(fs::exists(dir / (std::string(kGuidB) + ".skcr")));
  r.repo.AdoptUnfiledParts();
  r.repo.DeletePart(&part);
  EXPECT_FALSE(fs::exists(dir / (std::string(kGuidA) + ".skcr")));
  EXPECT_TRUE(r.repo.root().FShapes.empty());
  EXPECT_TRUE(r.repo.parts().empty());
}

TEST(PartsRepository, APartTakesOnlyTheIronOfExactlyItsPitchElseAnUnknownOne)
{
  Repo r("repo-irons");
  CreateDefaultPrickingIrons(r.stitch.FPrickingIronGroups, false, "en");
  const struct {
    const char* guid;
    const char* bladeType; // null: the part has no "pr"
    float pitch;
    const char* expectedName;
  } cases[] = {
      {kGuidA, "D", 4.0f, "Diamond 4mm"},
      {kGuidB, "D", 4.25f, "Unknown 4.25mm"}, // no diamond iron of 4.25 mm: not the first diamond iron
      {kGuidC, nullptr, 0.0f, "Unknown 0mm"},
  };
  const fs::path dir = r.settings.FRepositoryPath;
  std::string index;
  for (const auto& c : cases) {
    JsonValue file = JsonValue::object();
    file["meta"] = JsonValue::object();
    file["meta"]["file_type"] = kRepositoryFileType;
    file["meta"]["version"] = "3.7.5";
    file["repository"] = makeStoredPart(c.guid, c.guid)->toJson();
    if (c.bladeType) {
      TPrickingIron iron;
      iron.FBladeType = c.bladeType;
      iron.FPitch = c.pitch;
      file["repository"]["pr"] = iron.toJsonObjectMinimal();
    }
    test::writeFileBytes(dir / (std::string(c.guid) + ".skcr"), jsonFileBytes(file));
    index += std::string(c.guid) + "\r\n";
  }
  test::writeFileBytes(dir / kRepositoryIndexFile, index);
  r.repo.LoadRepositoryIndex({});
  ASSERT_EQ(r.repo.parts().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const TPrickingIron* iron = r.repo.parts()[i]->PrickingIron();
    ASSERT_NE(iron, nullptr);
    EXPECT_EQ(iron->FName, cases[i].expectedName);
    EXPECT_EQ(iron->FBladeType, cases[i].bladeType ? cases[i].bladeType : "");
    EXPECT_EQ(iron->FPitch, cases[i].pitch);
  }
  const TPrickingIronGroup* diamond4 = FindPrickingIronGroup(r.stitch.FPrickingIronGroups, "D", false, 4.0f);
  ASSERT_NE(diamond4, nullptr);
  EXPECT_EQ(r.repo.parts()[0]->PrickingIron(), &diamond4->PrickingIron()) << "the group's own iron";
  EXPECT_EQ(r.stitch.FUnknownPrickingIrons.count(), 2);
}

TEST(PartsRepository, TreeRoundTripAndAPartListedTwiceStandsOnce)
{
  Repo r("repo-tree");
  r.repo.AddPart(makeStoredPart("one", kGuidA));
  r.repo.AddPart(makeStoredPart("two", kGuidB));
  const std::string tree =
      std::string(R"({"name":"","id":"{R}","exp":false,"shapes":[")") + kGuidA +
      R"(","{00000000-0000-4000-8000-000000000000}"],"subTreeItems":[{"name":"F","id":"{F}","exp":true,"shapes":[")" +
      kGuidA + "\",\"" + kGuidB + R"("],"subTreeItems":[]}]})";
  test::writeFileBytes(r.settings.FRepositoryPath / kRepositoryTreeFile, tree);
  SettingsState& s = r.settings;
  StitchState stitch;
  // A second repository over a fresh list reads the files as a new start would.
  SettingsState s2;
  s2.FRepositoryPath = s.FRepositoryPath;
  PartsRepository again(s2, stitch);
  again.LoadRepositoryIndex({});
  again.LoadRepositoryTree();
  ASSERT_EQ(again.parts().size(), 2u);
  EXPECT_EQ(names(again.root().FShapes), std::vector<std::string>{"one"});
  TRepositoryTreeItem* f = again.root().findTreeItemByID("{F}");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->FIsExpanded);
  EXPECT_EQ(names(f->FShapes), std::vector<std::string>{"two"});
  again.SaveRepositoryTree();
  const JsonValue saved = parseJsonText(test::readFileBytes(s.FRepositoryPath / kRepositoryTreeFile));
  EXPECT_EQ(saved["subTreeItems"][0]["shapes"].size(), 1u);
  EXPECT_EQ(test::readFileBytes(s.FRepositoryPath / kRepositoryIndexFile),
            std::string(kGuidA) + "\r\n" + kGuidB + "\r\n");
}

TEST(PartsRepository, SortingIsOrdinalAndNewFoldersAreNumberedTreeWide)
{
  PartsList list;
  TRepositoryTreeItem root(&list);
  for (const char* n : {"b", "B", "a"}) {
    list.push_back(makeStoredPart(n, NewGuidString()));
    root.FShapes.push_back(list.back().get());
  }
  SortFolderParts(root);
  EXPECT_EQ(names(root.FShapes), (std::vector<std::string>{"B", "a", "b"}));

  root.FTreeItems.push_back(std::make_unique<TRepositoryTreeItem>(&list));
  root.FTreeItems[0]->FName = NextNewFolderName(root);
  root.FTreeItems[0]->FTreeItems.push_back(std::make_unique<TRepositoryTreeItem>(&list));
  root.FTreeItems[0]->FTreeItems[0]->FName = NextNewFolderName(root);
  EXPECT_EQ(root.FTreeItems[0]->FName, "New Folder1");
  EXPECT_EQ(root.FTreeItems[0]->FTreeItems[0]->FName, "New Folder2");
  EXPECT_EQ(NextNewFolderName(root), "New Folder3");
  EXPECT_EQ(root.findParentTreeItem(root.FTreeItems[0]->FTreeItems[0].get()), root.FTreeItems[0].get());
}

TEST(PartsRepository, ImportCountsPartsAdded)
{
  Repo r("repo-import");
  const fs::path from = test::makeScratchFolder("repo-import-source");
  writePartFile(from / (std::string(kGuidA) + ".skcr"), "one", kGuidA);
  writePartFile(from / (std::string(kGuidB) + ".skcr"), "two", kGuidB);
  test::writeFileBytes(from / (std::string(kGuidC) + ".skcr"), "not a part");
  test::writeFileBytes(from / "readme.txt", "hello");
  EXPECT_EQ(r.repo.ImportRepositoryFolder(from, {}), 2);
  EXPECT_EQ(names(r.repo.root().FShapes), (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(fs::exists(r.settings.FRepositoryPath / (std::string(kGuidC) + ".skcr")));
  EXPECT_FALSE(fs::exists(r.settings.FRepositoryPath / "readme.txt"));
  EXPECT_EQ(r.repo.ImportRepositoryFolder(from, {}), 0) << "all there already";
  EXPECT_EQ(r.repo.root().FShapes.size(), 2u);
  EXPECT_EQ(r.repo.ImportRepositoryFolder(from / "missing", {}), 0);
}

using test::RepositoryCopy;

// A second copy of the program closing after the first keeps the part and folder the first made.
TEST(PartsRepository, ACopyClosingLaterKeepsTheFolderAnotherCopyMade)
{
  const auto folder = test::makeScratchFolder("shared-copies-repository");
  RepositoryCopy a(folder), b(folder);

  // A registers a part (its file and the index are written at once) and makes a folder.
  TSK_Path& part = a.repo.AddPart(makeStoredPart("belt loop", kGuidA));
  a.addFolder("Belts", &part);
  a.close();
  b.close();

  RepositoryCopy again(folder);
  ASSERT_EQ(again.repo.parts().size(), 1u);
  TRepositoryTreeItem* belts = again.repo.root().findTreeItemByName("Belts");
  ASSERT_NE(belts, nullptr) << "A's folder survives B's shut-down";
  ASSERT_EQ(belts->FShapes.size(), 1u);
  EXPECT_EQ(belts->FShapes[0]->FName, "belt loop");
  EXPECT_EQ(test::readFileBytes(folder / "repository" / kRepositoryIndexFile), std::string(kGuidA) + "\r\n");
}

// The two copies of "Open New Window": A files a new part in a new folder "Belts", B (started
// earlier) makes a folder "BFolder" and closes last. Both folders stay, the part in "Belts".
TEST(PartsRepository, TwoCopiesKeepEachOthersFoldersAndPlacements)
{
  const auto folder = test::makeScratchFolder("shared-copies-repository-both");
  RepositoryCopy b(folder);
  RepositoryCopy a(folder);
  TSK_Path& part = a.repo.AddPart(makeStoredPart("belt loop", kGuidA));
  a.addFolder("Belts", &part);
  a.repo.SaveRepositoryFiles(); // as the repository window writes after the move
  b.addFolder("BFolder");
  a.close();
  b.close();

  RepositoryCopy again(folder);
  ASSERT_NE(again.repo.root().findTreeItemByName("BFolder"), nullptr);
  TRepositoryTreeItem* filed = again.repo.root().findTreeItemByName("Belts");
  ASSERT_NE(filed, nullptr) << "B's shut-down keeps A's folder";
  EXPECT_EQ(names(filed->FShapes), (std::vector<std::string>{"belt loop"}));
  EXPECT_TRUE(again.repo.root().FShapes.empty()) << "the part did not fall back to the root";
}

// Sort by Name is an edit of the copy that sorted: B, which did not sort, makes a folder and
// writes after A sorted a folder and wrote, and the folder stays sorted through both shut-downs.
TEST(PartsRepository, AFolderSortedInOneCopyStaysSortedThroughTheOthersWrites)
{
  const auto folder = test::makeScratchFolder("shared-copies-repository-sorted");
  {
    RepositoryCopy first(folder);
    for (const char* name : {"strap", "buckle", "loop"}) first.repo.AddPart(makeStoredPart(name, NewGuidString()));
    first.close();
  }
  RepositoryCopy a(folder), b(folder);
  SortFolderParts(a.repo.root());
  a.repo.SaveRepositoryFiles();
  b.addFolder("Made in B");
  b.repo.SaveRepositoryFiles();
  a.close();
  b.close();

  RepositoryCopy again(folder);
  EXPECT_EQ(names(again.repo.root().FShapes), (std::vector<std::string>{"buckle", "loop", "strap"}));
  EXPECT_NE(again.repo.root().findTreeItemByName("Made in B"), nullptr);
}

// Window A imports a folder while window B, started earlier, has stored a part and filed it in its
// folder "FB": only the part read from the chosen folder is A's (counted, and filed at A's top),
// and B's part stays in "FB" through both shut-downs.
TEST(PartsRepository, AnImportTakesOnlyThePartsOfTheChosenFolderAsItsOwn)
{
  const auto folder = test::makeScratchFolder("shared-copies-import");
  const fs::path from = test::makeScratchFolder("shared-copies-import-source");
  writePartFile(from / (std::string(kGuidA) + ".skcr"), "imported", kGuidA);
  RepositoryCopy a(folder);
  RepositoryCopy b(folder);
  TSK_Path& part = b.repo.AddPart(makeStoredPart("stored by B", kGuidB));
  b.addFolder("FB", &part);
  b.repo.SaveRepositoryFiles();

  EXPECT_EQ(a.repo.ImportRepositoryFolder(from, {}), 1);
  EXPECT_EQ(names(a.repo.root().FShapes), (std::vector<std::string>{"imported"}));
  a.close();
  b.close();

  RepositoryCopy again(folder);
  EXPECT_EQ(again.repo.parts().size(), 2u);
  EXPECT_EQ(names(again.repo.root().FShapes), (std::vector<std::string>{"imported"}));
  const TRepositoryTreeItem* filed = again.repo.root().findTreeItemByName("FB");
  ASSERT_NE(filed, nullptr);
  EXPECT_EQ(names(filed->FShapes), (std::vector<std::string>{"stored by B"}));
}

// A part file that cannot be read stays in the index and in its folder through a shut-down, and
// the part is back there once the file is repaired.
TEST(PartsRepository, APartWhoseFileCannotBeReadKeepsItsPlace)
{
  const auto folder = test::makeScratchFolder("repository-unread-part");
  {
    RepositoryCopy first(folder);
    first.repo.AddPart(makeStoredPart("kept", kGuidA));
    TSK_Path& damaged = first.repo.AddPart(makeStoredPart("damaged", kGuidB));
    first.addFolder("Belts", &damaged);
    first.close();
  }
  const fs::path partFile = folder / "repository" / (std::string(kGuidB) + ".skcr");
  const std::string good = test::readFileBytes(partFile);
  test::writeFileBytes(partFile, good.substr(0, good.size() / 2));
  {
    RepositoryCopy cut(folder);
    ASSERT_EQ(cut.repo.parts().size(), 1u);
    EXPECT_EQ(cut.repo.LoadReport(), "These part files of the repository could not be read. They keep their place and "
                                     "come back once repaired:\n" +
                                         partFile.string())
        << "the user hears of the empty place";
    cut.repo.root().FTreeItems.push_back(std::make_unique<TRepositoryTreeItem>(&cut.repo.parts()));
    cut.repo.root().FTreeItems.back()->FName = "Other"; // a change, so shut-down writes both files
    cut.close();
  }
  EXPECT_NE(test::readFileBytes(folder / "repository" / kRepositoryIndexFile).find(kGuidB), std::string::npos);
  test::writeFileBytes(partFile, good);
  RepositoryCopy repaired(folder);
  TRepositoryTreeItem* belts = repaired.repo.root().findTreeItemByName("Belts");
  ASSERT_NE(belts, nullptr);
  EXPECT_EQ(names(belts->FShapes), (std::vector<std::string>{"damaged"}));
  EXPECT_EQ(names(repaired.repo.root().FShapes), (std::vector<std::string>{"kept"}));
}

// A part whose file cannot be written stays, named by the index, and is written by the next write
// of the repository (the next change, or shut-down) once its file can be written; one deleted
// while it waits is not written back.
TEST(PartsRepository, APartWhoseFileCannotBeWrittenWaitsForTheNextWrite)
{
  const auto folder = test::makeScratchFolder("repository-unwritable-part");
  const fs::path repository = folder / "repository";
  const fs::path waiting = repository / (std::string(kGuidA) + ".skcr");
  const fs::path dropped = repository / (std::string(kGuidB) + ".skcr");
  {
    RepositoryCopy copy(folder);
    for (const fs::path& file : {waiting, dropped}) fs::create_directory(file); // a folder in its place
    EXPECT_THROW(copy.repo.AddPart(makeStoredPart("waiting", kGuidA)), FileIoError);
    EXPECT_THROW(copy.repo.AddPart(makeStoredPart("dropped", kGuidB)), FileIoError);
    ASSERT_EQ(copy.repo.parts().size(), 2u) << "the parts stay in memory";
    EXPECT_NE(test::readFileBytes(repository / kRepositoryIndexFile).find(kGuidA), std::string::npos)
        << "the index is written all the same";
    EXPECT_THROW(copy.repo.SaveRepositoryFiles(), FileIoError) << "still in the way";
    copy.repo.DeletePart(copy.repo.root().findShapeFromPartsList(kGuidB));
    for (const fs::path& file : {waiting, dropped}) fs::remove(file);
    copy.repo.SaveRepositoryFiles();
    EXPECT_TRUE(fs::is_regular_file(waiting));
    EXPECT_FALSE(fs::exists(dropped));
  }
  RepositoryCopy next(folder);
  EXPECT_EQ(names(next.repo.root().FShapes), (std::vector<std::string>{"waiting"}));
}

// A tree file that does not parse is noticed and kept aside at once, in ".bak" or, when that
// holds another file, ".bak2"; the report names the file written. The parts stand in the root
// folder meanwhile.
TEST(PartsRepository, ATreeFileThatDoesNotParseIsKeptAside)
{
  const auto folder = test::makeScratchFolder("repository-damaged-tree");
  {
    RepositoryCopy first(folder);
    first.repo.AddPart(makeStoredPart("belt loop", kGuidA));
    first.repo.root().FTreeItems.push_back(std::make_unique<TRepositoryTreeItem>(&first.repo.parts()));
    first.repo.root().FTreeItems.back()->FName = "Belts";
    first.close();
  }
  const fs::path tree = folder / "repository" / kRepositoryTreeFile;
  const std::string whole = test::readFileBytes(tree);
  const std::string cut = whole.substr(0, whole.size() - 10);
  test::writeFileBytes(tree, cut);

  const fs::path bak = folder / "repository" / (std::string(kRepositoryTreeFile) + ".bak");
  const fs::path bak2 = folder / "repository" / (std::string(kRepositoryTreeFile) + ".bak2");
  test::writeFileBytes(bak, "an older backup");

  RepositoryCopy damaged(folder);
  EXPECT_TRUE(damaged.repo.TreeFileWasDamaged());
  EXPECT_EQ(names(damaged.repo.root().FShapes), (std::vector<std::string>{"belt loop"}));
  EXPECT_EQ(test::readFileBytes(bak2), cut) << "kept as soon as it is found";
  EXPECT_EQ(test::readFileBytes(bak), "an older backup");
  EXPECT_EQ(damaged.repo.TreeFileBackup(), bak2);
  EXPECT_EQ(damaged.repo.LoadReport(), "The folders of the parts repository could not be read: its parts are shown in "
                                       "the top folder.\n" +
                                           tree.string() + "\nThe damaged file is kept as: " + bak2.string());
  damaged.close();
  EXPECT_EQ(test::readFileBytes(bak2), cut);
  EXPECT_FALSE(fs::exists(folder / "repository" / (std::string(kRepositoryTreeFile) + ".bak3")));
  RepositoryCopy next(folder);
  EXPECT_FALSE(next.repo.TreeFileWasDamaged());
  EXPECT_EQ(next.repo.LoadReport(), "");
}

// Two windows each store a part, A first: at the top of the repository and in the index, B's part
// comes after A's, as a part stored later is appended.
TEST(PartsRepository, APartStoredLaterInAnotherWindowLandsAfterTheEarlierOne)
{
  for (bool withOldPart : {false, true}) {
    SCOPED_TRACE(withOldPart ? "over a stored part" : "in an empty repository");
    const auto folder = test::makeScratchFolder(withOldPart ? "parts-order-old" : "parts-order-empty");
    if (withOldPart) RepositoryCopy(folder).repo.AddPart(makeStoredPart("old", kGuidC));
    RepositoryCopy a(folder), b(folder);
    a.repo.AddPart(makeStoredPart("stored in A", kGuidA));
    b.repo.AddPart(makeStoredPart("stored in B", kGuidB));
    a.close();
    b.close();

    RepositoryCopy again(folder);
    std::vector<std::string> expected{"stored in A", "stored in B"};
    if (withOldPart) expected.insert(expected.begin(), "old");
    EXPECT_EQ(names(again.repo.root().FShapes), expected);
    std::vector<std::string> listed;
    for (const auto& part : again.repo.parts()) listed.push_back(part->FName);
    EXPECT_EQ(listed, expected);
  }
}
