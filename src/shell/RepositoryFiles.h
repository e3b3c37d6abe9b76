#pragma once
// The parts repository's index and tree as lists of entries, so that copies of the program
// sharing one settings folder merge them entry by entry (SharedSideFile.h).
//   index: one entry per part GUID, in the index's order.
//   tree:  "R" the root folder (name, id, expanded); "F" + id one entry per folder (name, id,
//          expanded, parent id, "" for the root) in depth-first order; "P" + GUID one entry per
//          part placement (the id of its folder) in the order of the folders and their parts.
// A folder made, renamed or moved, or a part filed elsewhere, changes its own entry alone. The
// tree is rebuilt from the entries: a folder whose parent is gone, one caught in a loop of
// parents and one nested deeper than the file may hold land in the root folder, and a part whose
// folder is gone in the root folder; nothing is dropped.
#include "document/SharedSideFile.h"
#include "shell/RepositoryTree.h"

#include <string>
#include <vector>

namespace skivora {

SideFileFormat repositoryIndexFileFormat();
SideFileFormat repositoryTreeFileFormat();

// The index entries of these GUIDs, in order.
SideFileEntries repositoryIndexEntries(const std::vector<std::string>& guids);

// A part placed in a folder without being loaded (its file cannot be read): it keeps its place.
struct RepositoryPlacement {
  std::string guid;
  std::string folderId; // "" for the root folder
};

// The tree's entries for the folders in memory, with extra placements after the others.
SideFileEntries repositoryTreeEntries(const TRepositoryTreeItem& root, const std::vector<RepositoryPlacement>& extra);
// The placements among the tree entries, in order.
std::vector<RepositoryPlacement> repositoryPlacements(const SideFileEntries& treeEntries);

} // namespace skivora
