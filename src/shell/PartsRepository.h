#pragma once
// The parts repository on disk and in memory: one ".skcr" file per part named by its braced GUID,
// "repository_index.txt" (the parts' order) and "repository_tree.json" (the folders). The parts
// list lives in the settings state; this class owns the folder tree over it.
#include "document/DocumentRepairs.h"
#include "document/SharedSideFile.h"
#include "shell/RepositoryFiles.h"
#include "shell/RepositoryTree.h"
#include "shell/ShutdownWrite.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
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
  // skipped. The built-in parts' outlines lose their close commands. A part whose file is there
  // but cannot be read keeps its place in the index and its folder, so that it returns where it
  // was once the file is repaired.
  void LoadRepositoryIndex(const PartReadContext& ctx);
  // The part file of that id appended to the parts list; false when it is missing or unreadable.
  // The part takes its file's name as its GUID, so saving and deleting it touch that file only.
  bool LoadRepositoryPart(const std::string& id, const PartReadContext& ctx);
  // The tree file's folders, then every part no folder holds into the root folder. A tree file
  // that does not parse is kept aside at once, in the first free of ".bak", ".bak2" … (or at the
  // first write, when that fails now).
  void LoadRepositoryTree();
  bool TreeFileWasDamaged() const { return m_treeDamaged; }
  // Where the damaged tree file was kept; nullopt when it was not (yet).
  const std::optional<std::filesystem::path>& TreeFileBackup() const { return m_treeBackup; }
  // The part files that are there but could not be read, in index order.
  std::vector<std::filesystem::path> UnreadPartFiles() const;
  // What the user hears of the loading, in the chosen language: the damaged tree file with the
  // name it was kept under, and the part files that could not be read; empty when all was read.
  std::string LoadReport() const;
  void AdoptUnfiledParts();

  // Writes the part's file (a part without a braced GUID first gets a new one), under the file's
  // lock (SideFileLock), so that the temporary copy of a writer that died is known for dead by
  // the next start. Throws FileIoError; the part then waits in memory and SaveRepositoryFiles
  // writes it again.
  void SavePartToRepository(TSK_Path& part);
  // The part changed in memory (a new name): its file is written by the next SaveRepositoryFiles.
  void PartChanged(TSK_Path& part);
  // Parts whose file is older than the part, or missing, because it could not be written.
  const std::vector<std::string>& UnwrittenParts() const { return m_unwrittenParts; }
  // Writes the index when there are parts; the tree always. Throw FileIoError, the repository in
  // memory staying as it is. Each is merged entry by entry with what other copies of the program
  // wrote since this one read or wrote it (RepositoryFiles.h): their parts, folders and
  // placements stay, unless this copy changed the same entry.
  void SaveRepositoryIndex();
  void SaveRepositoryTree();
  // The waiting part files, the index and the tree: when the user finished an edit of the
  // repository, and at shut-down. One that fails does not keep the others from being written;
  // the first failure is thrown afterwards (FileIoError; a part is named in a SideFileError), and
  // what failed waits for the next call.
  void SaveRepositoryFiles();
  // At shut-down, when the user chose to close without the parts that could not be written: a
  // part that has no file at all leaves the list, the index and the tree, which are then written,
  // so that nothing lists a part no start can find. A part with an older file keeps it. Throws
  // FileIoError.
  void LeaveUnwrittenPartsOut();
  // Shut-down's writes, each file asked about on its own: every waiting part, then the index and
  // the tree. Closing without a part's file drops the part when it has no file at all (LeavePartOut);
  // one with an older file keeps it. The questions say which.
  std::vector<ShutdownWrite> ShutdownWrites();
  // The part stops waiting to be written; without a file of its own it leaves the list and its
  // folder, so that the index and the tree written next do not name it.
  void LeavePartOut(const std::string& guid);
  // The backups the writes of the index and the tree kept damaged files in since last asked.
  std::vector<std::filesystem::path> TakeKeptAside();
  // Remembers the index and the tree as this copy would write them now: called once they are
  // loaded at start-up, so that only later changes count as this copy's own.
  void RememberFilesAsLoaded();

  // Appends a new part to the list and the root folder and writes its file, the index and the
  // tree (SaveRepositoryFiles: on failure the part stays, and waits to be written).
  TSK_Path& AddPart(std::unique_ptr<TSK_Path> part);
  // Deletes the part's file when there is one and frees the part; its folder lets it go.
  void DeletePart(TSK_Path* part);

  // Copies the part files of folder that read as parts and are not here yet (and the index when
  // this folder has none), loads them into the root folder, and returns the number of parts
  // added: only those copied, never a part another window stored here meanwhile. A missing or
  // empty folder adds nothing.
  int ImportRepositoryFolder(const std::filesystem::path& folder, const PartReadContext& ctx);

  // The part file's JSON object for a part.
  static std::string PartFileBytes(const TSK_Path& part);

private:
  std::unique_ptr<TSK_Path> LoadPartShape(JsonNode jo, const PartReadContext& ctx);
  SideFileEntries indexEntries() const;
  SideFileEntries treeEntries() const;
  bool isUnread(const std::string& guid) const;
  void writeUnwrittenParts();
  // The waiting part's file; throws SideFileError naming the part.
  void writePart(const std::string& guid);
  std::string partRetryQuestion(const std::string& guid) const;

  SettingsState& m_settings;
  StitchState& m_stitch;
  std::unique_ptr<TRepositoryTreeItem> m_root;
  SharedSideFileBaseline m_indexBaseline;
  SharedSideFileBaseline m_treeBaseline;
  bool m_indexRead = false; // an import reads the index again: the baseline is the first read
  bool m_treeDamaged = false;
  std::optional<std::filesystem::path> m_treeBackup;
  // Parts whose files are there but could not be read, in index order, and their folders.
  std::vector<std::string> m_unreadParts;
  std::unordered_set<std::string> m_unreadSet;
  std::vector<RepositoryPlacement> m_unreadPlacements;
  // GUIDs of parts whose latest state is not in their file yet, in the order they changed: the
  // index names them, so a part left out here would be gone at the next start.
  std::vector<std::string> m_unwrittenParts;
};

} // namespace skivora
