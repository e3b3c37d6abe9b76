// The repository's tree as entries: written from memory it is the tree file byte for byte; two
// copies' folder changes merge entry by entry, each folder's parts and subfolders keeping the
// order of the copy that sorted them; and entries that no longer form a tree (a loop of
// parents after two moves, a missing parent, a chain deeper than the file may nest) still write a
// readable tree that holds every folder and part.
#include "shell/RepositoryFiles.h"

#include "document/DocumentFile.h"
#include "geometry/SKPath.h"
#include "platform/Json.h"

#include <gtest/gtest.h>
#include <map>

using namespace skivora;

namespace {

const SideFileFormat kTree = repositoryTreeFileFormat();

std::string folderEntry(const std::string& name, const std::string& id, const std::string& parent)
{
  JsonValue jo = JsonValue::object();
  jo["name"] = name;
  jo["id"] = id;
  jo["exp"] = false;
  jo["parent"] = parent;
  return writeJsonText(jo);
}

// Folder names by depth-first order with their parent's name ("" for the root).
std::vector<std::string> shape(const std::string& bytes)
{
  const std::optional<SideFileEntries> entries = kTree.entries(bytes);
  EXPECT_TRUE(entries) << bytes.substr(0, 200);
  std::vector<std::string> out;
  std::map<std::string, std::string> nameOfKey{{"", ""}};
  for (const SideFileEntry& e : entries.value_or(SideFileEntries{})) {
    if (e.key.empty()) continue;
    if (e.key[0] == 'F') {
      const JsonValue jo = parseJsonText(e.bytes);
      nameOfKey[e.key.substr(1)] = jo["name"].get<std::string>();
      out.push_back(nameOfKey[jo["parent"].get<std::string>()] + "/" + jo["name"].get<std::string>());
    } else if (e.key[0] == 'P') {
      out.push_back(nameOfKey[e.bytes] + ":" + e.key.substr(1));
    }
  }
  return out;
}

} // namespace

TEST(RepositoryFiles, TheTreeInMemoryWritesTheTreeFileByteForByte)
{
  PartsList parts;
  auto part = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, -1);
  part->FGUID = "{11111111-1111-4111-8111-111111111111}";
  parts.push_back(std::move(part));
  TRepositoryTreeItem root(&parts);
  root.FName = "root";
  auto belts = std::make_unique<TRepositoryTreeItem>(&parts);
  belts->FName = "Belts";
  belts->FIsExpanded = true;
  belts->FShapes.push_back(parts[0].get());
  belts->FTreeItems.push_back(std::make_unique<TRepositoryTreeItem>(&parts));
  belts->FTreeItems[0]->FName = "Narrow";
  root.FTreeItems.push_back(std::move(belts));
  root.FTreeItems.push_back(std::make_unique<TRepositoryTreeItem>(&parts));
  root.FTreeItems[1]->FName = "Wallets";

  const std::string bytes = writeJsonText(root.toJson()) + "\r\n";
  EXPECT_EQ(kTree.bytes(repositoryTreeEntries(root, {})), bytes);
  EXPECT_EQ(kTree.bytes(*kTree.entries(bytes)), bytes);
}

TEST(RepositoryFiles, FolderChangesOfTwoCopiesMergeEntryByEntry)
{
  // The tree both copies read: folders A (holding C) and B.
  const SideFileEntry root{"R", folderEntry("", "root", "")};
  const SideFileEntry a{"Fa", folderEntry("A", "a", "")};
  const SideFileEntry c{"Fc", folderEntry("C", "c", "a")};
  const SideFileEntry b{"Fb", folderEntry("B", "b", "")};
  const SideFileEntries base{root, a, c, b};
  const struct {
    const char* what;
    SideFileEntries mine;   // this copy's list now
    SideFileEntries theirs; // the file as another copy wrote it meanwhile
    std::vector<std::string> expected;
  } cases[] = {
      {"a folder made inside a folder here, one at the top there",
       {root, a, c, {"Fn", folderEntry("Mine", "n", "c")}, b},
       {root, a, c, b, {"Ft", folderEntry("Theirs", "t", "")}},
       {"/A", "A/C", "C/Mine", "/B", "/Theirs"}},
      {"a rename here, a move there",
       {root, {"Fa", folderEntry("Renamed", "a", "")}, c, b},
       {root, a, {"Fc", folderEntry("C", "c", "b")}, b},
       {"/Renamed", "/B", "B/C"}},
      {"a part filed in a new folder there",
       base,
       {root, a, c, b, {"Fbelts", folderEntry("Belts", "belts", "")}, {"P{x}", "belts"}},
       {"/A", "A/C", "/B", "/Belts", "Belts:{x}"}},
      {"each moved one folder into the other: the loop is cut at the root",
       {root, {"Fa", folderEntry("A", "a", "b")}, c, b},
       {root, a, c, {"Fb", folderEntry("B", "b", "a")}},
       {"/A", "A/C", "A/B"}},
      {"the parent deleted there, a folder and a part filed in it here",
       {root, a, c, b, {"Fn", folderEntry("Mine", "n", "b")}, {"P{y}", "b"}},
       {root, a, c},
       {":{y}", "/A", "A/C", "/Mine"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(shape(kTree.bytes(mergeSideFileEntries(base, k.mine, k.theirs, kTree.rules))), k.expected);
  }
}

// The parts of each folder and the folders under each parent are lists of their own: a folder
// sorted in one copy and another folder sorted in the other both stay sorted.
TEST(RepositoryFiles, EachFolderKeepsTheOrderOfTheCopyThatSortedIt)
{
  const SideFileEntry root{"R", folderEntry("", "root", "")};
  const SideFileEntry a{"Fa", folderEntry("A", "a", "")};
  const SideFileEntry b{"Fb", folderEntry("B", "b", "")};
  const SideFileEntry p1{"P{1}", "a"}, p2{"P{2}", "a"}, p3{"P{3}", "b"}, p4{"P{4}", "b"};
  const SideFileEntries base{root, a, p1, p2, b, p3, p4};
  const SideFileEntries sortedA{root, a, p2, p1, b, p3, p4};
  const SideFileEntries sortedB{root, a, p1, p2, b, p4, p3};
  const std::vector<std::string> both{"/A", "A:{2}", "A:{1}", "/B", "B:{4}", "B:{3}"};
  const std::string merged = kTree.bytes(mergeSideFileEntries(base, sortedA, sortedB, kTree.rules));
  EXPECT_EQ(shape(merged), both);
  EXPECT_EQ(shape(kTree.bytes(mergeSideFileEntries(base, sortedB, sortedA, kTree.rules))), both);
  // Written again by a copy that sorted nothing since: both orders stay.
  EXPECT_EQ(shape(kTree.bytes(mergeSideFileEntries(sortedA, sortedA, *kTree.entries(merged), kTree.rules))), both);
}

TEST(RepositoryFiles, AChainDeeperThanTheFileMayNestIsStillReadableAndWhole)
{
  SideFileEntries entries{{"R", folderEntry("", "root", "")}};
  constexpr int kFolders = 400;
  for (int i = 0; i < kFolders; ++i)
    entries.push_back({"F" + std::to_string(i),
                       folderEntry("f" + std::to_string(i), std::to_string(i), i == 0 ? "" : std::to_string(i - 1))});
  entries.push_back({"P{deep}", std::to_string(kFolders - 1)});
  const std::string bytes = kTree.bytes(entries);
  ASSERT_TRUE(parseProgramDocument(bytes));
  const std::vector<std::string> folders = shape(bytes);
  EXPECT_EQ(folders.size(), size_t(kFolders + 1)) << "every folder and the part are there";
  EXPECT_EQ(folders.back(), "f399:{deep}");
}
