/*
 * Keeps a tree of folders in which each folder owns its sub-folders but only points to its parts,
 * which belong to the shared parts list. Searches walk the tree recursively and return the first
 * hit or null. Saving writes parts as GUID texts, and loading turns those texts back into pointers
 * through FPartsList, so that list must be filled before loadJson runs. A part must leave the tree
 * through removeShape before it is destroyed, or FShapes keeps a dangling pointer.
 */
#include "shell/RepositoryTree.h"

#include "geometry/SKPath.h"
#include "platform/Guid.h"
#include "platform/Json.h"

#include <algorithm>

namespace skivora {

TRepositoryTreeItem::TRepositoryTreeItem(const PartsList* partsList) : FID(NewGuidString()), FPartsList(partsList) {}

namespace {

// Finishes one branch before its next sibling: with A holding X, and B beside A, the order is A,
// X, B. The starting folder is never passed to match, so the root cannot be found by its own id or
// name.
template <typename Match> TRepositoryTreeItem* findBelow(TRepositoryTreeItem& folder, const Match& match)
{
  for (const auto& sub : folder.FTreeItems) {
    if (match(*sub)) return sub.get();
    if (TRepositoryTreeItem* found = findBelow(*sub, match)) return found;
  }
  return nullptr;
}

} // namespace

TRepositoryTreeItem* TRepositoryTreeItem::findTreeItemByID(std::string_view id)
{
  return findBelow(*this, [id](const TRepositoryTreeItem& f) { return f.FID == id; });
}

TRepositoryTreeItem* TRepositoryTreeItem::findTreeItemByName(std::string_view name)
{
  return findBelow(*this, [name](const TRepositoryTreeItem& f) { return f.FName == name; });
}

TRepositoryTreeItem* TRepositoryTreeItem::findTreeItemByShape(const TSK_Path* shape)
{
  if (std::find(FShapes.begin(), FShapes.end(), shape) != FShapes.end()) return this;
  for (const auto& sub : FTreeItems)
    if (TRepositoryTreeItem* found = sub->findTreeItemByShape(shape)) return found;
  return nullptr;
}

TRepositoryTreeItem* TRepositoryTreeItem::findParentTreeItem(const TRepositoryTreeItem* item)
{
  // Compares addresses, not ids. The root itself gives null, because no list holds it.
  for (const auto& sub : FTreeItems) {
    if (sub.get() == item) return this;
    if (TRepositoryTreeItem* found = sub->findParentTreeItem(item)) return found;
  }
  return nullptr;
}

TSK_Path* TRepositoryTreeItem::findShapeFromPartsList(std::string_view guid) const
{
  if (!FPartsList) return nullptr;
  for (const auto& part : *FPartsList)
    if (part->FGUID == guid) return part.get();
  return nullptr;
}

std::vector<TRepositoryTreeItem*> TRepositoryTreeItem::allFolders()
{
  std::vector<TRepositoryTreeItem*> result{this};
  // The vector grows while it is walked, so an index is used; push_back may reallocate and would
  // invalidate an iterator. Folders come out level by level: the root, its sub-folders A and B,
  // then those of A.
  for (size_t i = 0; i < result.size(); ++i)
    for (const auto& sub : result[i]->FTreeItems) result.push_back(sub.get());
  return result;
}

bool TRepositoryTreeItem::removeShape(const TSK_Path* shape)
{
  TRepositoryTreeItem* folder = findTreeItemByShape(shape);
  if (!folder) return false;
  // The find cannot reach the end here, since findTreeItemByShape returned this folder for holding
  // the very same pointer.
  folder->FShapes.erase(std::find(folder->FShapes.begin(), folder->FShapes.end(), shape));
  return true;
}

JsonValue TRepositoryTreeItem::toJson() const
{
  JsonValue jo = JsonValue::object();
  jo["name"] = FName;
  jo["id"] = FID;
  jo["exp"] = FIsExpanded;
  JsonValue shapes = JsonValue::array();
  for (const TSK_Path* shape : FShapes) shapes.push_back(shape->FGUID);
  jo["shapes"] = std::move(shapes);
  JsonValue subs = JsonValue::array();
  for (const auto& sub : FTreeItems) subs.push_back(sub->toJson());
  jo["subTreeItems"] = std::move(subs);
  return jo;
}

void TRepositoryTreeItem::loadJson(JsonNode folder, std::set<const TSK_Path*>& placed)
{
  if (!folder.isObject()) return;
  // A key that is missing or of the wrong type leaves the member as it was, so a folder stored
  // without an id keeps the new GUID from its constructor.
  if (const JsonNode name = folder.find("name"); name.isString()) FName = name.string();
  if (const JsonNode id = folder.find("id"); id.isString()) FID = id.string();
  if (const JsonNode exp = folder.find("exp"); exp.isBoolean()) FIsExpanded = exp.boolean();
  if (const JsonNode shapes = folder.find("shapes"); shapes.isArray()) {
    for (const JsonNode guid : shapes.elements()) {
      if (!guid.isString()) continue;
      TSK_Path* part = findShapeFromPartsList(guid.string());
      // The insert succeeds only the first time a part is met. One placed set runs through the
      // whole recursion and a folder reads its parts before its sub-folders, so a GUID listed in
      // both a parent and its child stays in the parent.
      if (part && placed.insert(part).second) FShapes.push_back(part);
    }
  }
  if (const JsonNode subs = folder.find("subTreeItems"); subs.isArray()) {
    for (const JsonNode sub : subs.elements()) {
      if (!sub.isObject()) continue;
      auto item = std::make_unique<TRepositoryTreeItem>(FPartsList);
      item->loadJson(sub, placed);
      FTreeItems.push_back(std::move(item));
    }
  }
}

std::string NextNewFolderName(TRepositoryTreeItem& root)
{
  const std::vector<TRepositoryTreeItem*> folders = root.allFolders();
  // Fills gaps: with "New Folder1" and "New Folder3" taken, the result is "New Folder2". The loop
  // ends because the tree has finitely many names.
  for (int n = 1;; ++n) {
    const std::string name = "New Folder" + std::to_string(n);
    if (std::none_of(folders.begin(), folders.end(),
                     [&name](const TRepositoryTreeItem* f) { return f->FName == name; }))
      return name;
  }
}

} // namespace skivora

namespace skivora {

void SortFolderParts(TRepositoryTreeItem& folder)
{
  // Parts with equal names keep their present order. Capitals sort before small letters, so "Zip"
  // comes before "apple".
  std::stable_sort(folder.FShapes.begin(), folder.FShapes.end(),
                   [](const TSK_Path* a, const TSK_Path* b) { return a->FName < b->FName; });
}

} // namespace skivora
