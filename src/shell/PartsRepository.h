#pragma once
// The parts repository on disk and in memory: one ".skcr" file per part named by its braced GUID,
// "repository_index.txt" (the parts' order) and "repository_tree.json" (the folders). The parts
// list lives in the settings state; this class owns the folder tree over it.
#include "document/DocumentRepairs.h"
#include "document/SideFileBaseline.h"
#include "shell/RepositoryTree.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSK_Path;

namespace skivora {

struct SettingsState;
struct StitchState;

inline constexpr const char* kRepositoryIndexFile = "repository_index.txt";
inline constexpr const char* kRepositoryTreeFile = "repository_tree.json";
inline constexpr const char* kRepositoryFileType = "Skivora_Repository";

// What reading a part needs from the editor: the pen of new shapes and the palette entry that
// matches a shape's style (-1 for none).
struct PartReadContext {
  ShapePen pen;
  std::function<int32_t(const TSK_Path&)> paletteIndexOf;
};

class PartsRepository {
public:
  PartsRepository(SettingsState& settings, StitchState& stitch);
  ~PartsRepository();
  PartsRepository(const PartsRepository&) = delete;
  PartsRepository& operator=(const PartsRepository&) = delete;

  TRepositoryTreeItem& root() { return *m_root; }
  PartsList& parts();
  const std::filesystem::path& folder() const;

  // Names (without ".skcr") of the part files directly in the folder whose name is a braced GUID,
  // in the folder's listing order.
  std::vector<std::string> ListRepositoryPartFiles() const;
  // Loads the parts the index names, then the unlisted part files; parts already loaded are
  // skipped. The built-in parts' outlines lose their close commands.
  void LoadRepositoryIndex(const PartReadContext& ctx);
  // The part file of that id appended to the parts list; false when it is missing or unreadable.
  // The part takes its file's name as its GUID, so saving and deleting it touch that file only.
  bool LoadRepositoryPart(const std::string& id, const PartReadContext& ctx);
  // The tree file's folders, then every part no folder holds into the root folder.
  void LoadRepositoryTree();
  void AdoptUnfiledParts();

  // Writes the part's file (a part without a braced GUID first gets a new one). Throws FileIoError.
  void SavePartToRepository(TSK_Path& part);
  // Writes the index when there are parts; the tree always. Throw FileIoError. A file another
  // copy of the program rewrote since this one read or wrote it stays as it is when this copy's
  // own index (tree) has not changed since its start.
  void SaveRepositoryIndex();
  void SaveRepositoryTree();
  // Remembers the index and the tree as this copy would write them now: called once they are
  // loaded at start-up, so that only later changes count as this copy's own.
  void RememberFilesAsLoaded();

  // Appends a new part to the list and the root folder and writes its file and the index.
  TSK_Path& AddPart(std::unique_ptr<TSK_Path> part);
  // Deletes the part's file when there is one and frees the part; its folder lets it go.
  void DeletePart(TSK_Path* part);

  // Copies the part files of folder that read as parts and are not here yet (and the index when
  // this folder has none), loads them into the root folder, and returns the number of parts
  // added. A missing or empty folder adds nothing.
  int ImportRepositoryFolder(const std::filesystem::path& folder, const PartReadContext& ctx);

  // The part file's JSON object for a part.
  static std::string PartFileBytes(const TSK_Path& part);

private:
  std::unique_ptr<TSK_Path> LoadPartShape(JsonNode jo, const PartReadContext& ctx);
  std::string indexFileBytes();
  std::string treeFileBytes() const;

  SettingsState& m_settings;
  StitchState& m_stitch;
  std::unique_ptr<TRepositoryTreeItem> m_root;
  SideFileBaseline m_indexBaseline;
  SideFileBaseline m_treeBaseline;
};

} // namespace skivora
