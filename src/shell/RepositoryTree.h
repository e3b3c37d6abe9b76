#pragma once
// The folders of the parts repository: each folder lists its sub-folders (owned) and its parts
// (owned by the shared parts list), both in display order. The tree is stored as
// "repository_tree.json".
#include "platform/JsonFwd.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TSK_Path;

namespace skivora {

using PartsList = std::vector<std::unique_ptr<TSK_Path>>;

// The built-in folders, known by fixed ids; their names come from the translation table with the
// id as key.
struct BuiltInRepositoryFolder {
  const char* id;
  const char* englishName;
};
inline constexpr std::array<BuiltInRepositoryFolder, 6> kBuiltInRepositoryFolders{{
    {"{A3B49CF4-19B4-4E58-BE20-355B76F5C40E}", "Coins and Bills"},
    {"{8799D1DF-5129-42A9-9673-0C0D46F81C82}", "Japanese Yen"},
    {"{2AB4D730-B592-4640-8F68-952CFBE6BED0}", "Documents"},
    {"{7A088D31-0A73-4EEB-9D54-9EE015CA53A1}", "Studs"},
    {"{C66BDC6B-5091-47BE-AC26-9D3E41B31335}", "Circles/Ovals"},
    {"{9FAD8492-B9CE-470B-8224-3FE4B521450C}", "Square"},
}};

class TRepositoryTreeItem {
public:
  // Empty lists and name, a new GUID text as id, not expanded.
  explicit TRepositoryTreeItem(const PartsList* partsList);
  TRepositoryTreeItem(const TRepositoryTreeItem&) = delete;
  TRepositoryTreeItem& operator=(const TRepositoryTreeItem&) = delete;

  std::vector<std::unique_ptr<TRepositoryTreeItem>> FTreeItems;
  std::vector<TSK_Path*> FShapes;
  std::string FName;
  std::string FID;
  const PartsList* FPartsList = nullptr;
  void* FTreeViewItem = nullptr; // the window's item of this folder; the window sets and clears it
  bool FIsExpanded = false;

  // The first folder below this one (depth first, each sub-folder before its own sub-folders;
  // this folder itself is not tested) with that id or name; null when none.
  TRepositoryTreeItem* findTreeItemByID(std::string_view id);
  TRepositoryTreeItem* findTreeItemByName(std::string_view name);
  // This folder when it holds the part, else the first sub-folder below that does.
  TRepositoryTreeItem* findTreeItemByShape(const TSK_Path* shape);
  // The folder whose sub-folder list holds item, searching this folder and below.
  TRepositoryTreeItem* findParentTreeItem(const TRepositoryTreeItem* item);
  // The first part of the shared list whose GUID text is exactly guid.
  TSK_Path* findShapeFromPartsList(std::string_view guid) const;
  // Every folder of the tree below and including this one, depth first.
  std::vector<TRepositoryTreeItem*> allFolders();
  // Takes the part out of whichever folder holds it; false when none did.
  bool removeShape(const TSK_Path* shape);

  // "name", "id", "exp", "shapes" (GUID texts), "subTreeItems", recursively.
  JsonValue toJson() const;
  // Appends the stored folder's parts and sub-folders to this one. Ids of missing parts are
  // dropped, and so is a part that placed already holds: a part stands in one folder only. The
  // parser's nesting limit bounds the depth.
  void loadJson(JsonNode folder, std::set<const TSK_Path*>& placed);
};

// The name a new folder takes: "New Folder" + the smallest number from 1 that no folder of the
// tree has as its name.
std::string NextNewFolderName(TRepositoryTreeItem& root);

} // namespace skivora

namespace skivora {

// The folder's parts by name in ordinal (code-unit) order.
void SortFolderParts(TRepositoryTreeItem& folder);

} // namespace skivora
