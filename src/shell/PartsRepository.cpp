/*
 * Keeps a list of part shapes in step with a folder that holds one .skcr file per part, an index
 * file for their order and a tree file for their folders. The index is loaded first and fills the
 * parts list; the tree is loaded next and places those parts. The settings own the parts while the
 * tree holds plain pointers to them, so a part must leave the tree before it is freed. Changed
 * parts wait by GUID in m_unwrittenParts until their file is written or they are dropped; index
 * and tree are written against baselines kept from reading.
 */
#include "shell/PartsRepository.h"

#include "document/DocumentFile.h"
#include "document/FileReplace.h"
#include "document/PrickingIronLookup.h"
#include "document/SettingsState.h"
#include "document/SideFileError.h"
#include "document/StitchState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeJson.h"
#include "platform/Guid.h"
#include "tools/PathConversion.h"
#include "translations/ProgramMessages.h"
#include "translations/ToldMessage.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace fs = std::filesystem;

namespace skivora {

namespace {

// Far above any part file; a larger file is not read.
constexpr uintmax_t kMaxPartFileSize = 64ull << 20;

// The file's bytes when it is a regular file of a sane size; nullopt otherwise.
std::optional<std::string> readSmallFile(const fs::path& path)
{
  // The limit works out at 64 * 1,048,576 = 67,108,864 bytes; the index and tree reads use the
  // same one.
  return readSideFile(path, kMaxPartFileSize);
}

// Checks the JSON outline only and builds no shape, so a file that passes here can still be turned
// down by LoadPartShape.
bool readsAsPart(const fs::path& path)
{
  const std::optional<std::string> bytes = readSmallFile(path);
  if (!bytes) return false;
  const std::optional<JsonDocument> doc = parseProgramDocument(*bytes);
  return doc && doc->root().isObject() && doc->root().find("repository").isObject();
}

} // namespace

// The tree root is given the address of the settings' parts list, and both arguments are kept by
// reference, so settings and stitch must outlive this object.
PartsRepository::PartsRepository(SettingsState& settings, StitchState& stitch)
    : m_settings(settings), m_stitch(stitch), m_root(std::make_unique<TRepositoryTreeItem>(&settings.FPartRepository))
{
}

PartsRepository::~PartsRepository() = default;

PartsList& PartsRepository::parts()
{
  return m_settings.FPartRepository;
}

const fs::path& PartsRepository::folder() const
{
  return m_settings.FRepositoryPath;
}

std::vector<std::string> PartsRepository::ListRepositoryPartFiles() const
{
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms make a missing folder or a failed step end the loop instead of throwing;
  // the names found so far are still returned, in the order the iterator gives them.
  for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != ".skcr" || !isOrdinaryFile(p)) continue;
    const std::string stem = p.stem().string();
    if (IsBracedGuid(stem)) names.push_back(stem);
  }
  return names;
}

// Loads the parts in index order, then those whose files the index does not name. With index B, A
// and files A, B, C the order is B, A, C. A second call skips parts already loaded and tries
// unread ones again, without recording them twice.
void PartsRepository::LoadRepositoryIndex(const PartReadContext& ctx)
{
  // Only braced GUIDs name files: any other line could reach outside the folder.
  SharedSideFileBaseline again;
  // A repeated load reads into a throwaway baseline, so the one handed to later writes is left as
  // it was.
  const SharedSideFileRead index =
      readSharedSideFile(folder() / kRepositoryIndexFile, kMaxPartFileSize, repositoryIndexFileFormat(),
                         m_indexRead ? again : m_indexBaseline);
  m_indexRead = true;
  std::vector<std::string> ids;
  std::set<std::string> listed;
  for (const SideFileEntry& e : index.entries.value_or(SideFileEntries{}))
    if (listed.insert(e.key).second) ids.push_back(e.key);
  for (std::string& name : ListRepositoryPartFiles())
    if (listed.insert(name).second) ids.push_back(std::move(name));
  for (const std::string& id : ids) {
    if (m_root->findShapeFromPartsList(id) || LoadRepositoryPart(id, ctx) || isUnread(id)) continue;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as an unread part. An
    // id with no file at all is dropped without a report.
    if (fs::exists(fs::symlink_status(folder() / (id + ".skcr"), ec)) && m_unreadSet.insert(id).second)
      m_unreadParts.push_back(id);
  }

  // The built-in parts' outlines are open paths.
  OpenClosedPaths(m_settings);
}

// The part joins the list only after the last check, so on false parts() is unchanged. Neither
// duplicates nor the tree are dealt with here: callers look the id up first and place the part
// afterwards.
bool PartsRepository::LoadRepositoryPart(const std::string& id, const PartReadContext& ctx)
{
  if (!IsBracedGuid(id)) return false;
  const std::optional<std::string> bytes = readSmallFile(folder() / (id + ".skcr"));
  if (!bytes) return false;
  const std::optional<JsonDocument> doc = parseProgramDocument(*bytes);
  if (!doc || !doc->root().isObject()) return false;
  const JsonNode jo = doc->root().find("repository");
  if (!jo.isObject()) return false;
  std::unique_ptr<TSK_Path> part = LoadPartShape(jo, ctx);
  if (!part) return false;
  // Set after the shape is read, so the file's name decides the GUID whatever the JSON says.
  part->FGUID = id;
  parts().push_back(std::move(part));
  return true;
}

std::unique_ptr<TSK_Path> PartsRepository::LoadPartShape(JsonNode jo, const PartReadContext& ctx)
{
  // An iron the program lacks, and the missing iron of a part without "pr", are kept with the
  // unknown ones.
  std::shared_ptr<const TPrickingIron> iron =
      PrickingIronForRepositoryPartJson(jo, m_stitch.FPrickingIronGroups, m_stitch.FUnknownPrickingIrons);
  auto shape = std::make_unique<TSK_Path>(-1, ctx.pen.color, ctx.pen.thickness, ctx.pen.dash, -1);
  try {
    shape->loadJson(jo, std::move(iron));
  } catch (const ShapeJsonError&) {
    // Only a shape error becomes a null result; other exceptions pass through to the caller.
    return nullptr;
  }
  // A part still without a palette index asks the context for one; if the context has no such
  // function, the index stays negative.
  if (shape->FPalletIndex < 0 && ctx.paletteIndexOf) shape->FPalletIndex = ctx.paletteIndexOf(*shape);
  return shape;
}

// Needs LoadRepositoryIndex to have run: the parts to be placed and the set of unread GUIDs both
// come from it.
void PartsRepository::LoadRepositoryTree()
{
  const SharedSideFileRead read =
      readSharedSideFile(folder() / kRepositoryTreeFile, kMaxPartFileSize, repositoryTreeFileFormat(), m_treeBaseline);
  m_treeDamaged = read.damaged;
  if (read.damaged) {
    // Kept aside now, so that the message can name the file it is in.
    try {
      m_treeBackup = keepDamagedSideFile(folder() / kRepositoryTreeFile, *read.bytes);
      // Reached only when the backup was made. After a FileIoError the baseline still carries the
      // damage.
      m_treeBaseline.forgetDamage();
    } catch (const FileIoError&) {
      // The first write tries again, before it replaces the file.
    }
  }
  if (read.entries) {
    if (const std::optional<JsonDocument> doc = parseProgramDocument(*read.bytes)) {
      std::set<const TSK_Path*> placed;
      for (TRepositoryTreeItem* f : m_root->allFolders()) placed.insert(f->FShapes.begin(), f->FShapes.end());
      m_root->loadJson(doc->root(), placed);
    }
    // Places of unread parts are set aside here and written back by treeEntries, so that a
    // repaired part file returns to its folder.
    for (RepositoryPlacement& p : repositoryPlacements(*read.entries))
      if (isUnread(p.guid)) m_unreadPlacements.push_back(std::move(p));
  }
  // Runs whether or not the tree could be read; without it, parts that no folder holds would not
  // show in the tree.
  AdoptUnfiledParts();
}

std::vector<fs::path> PartsRepository::UnreadPartFiles() const
{
  std::vector<fs::path> files;
  for (const std::string& guid : m_unreadParts) files.push_back(folder() / (guid + ".skcr"));
  return files;
}

// Returns an empty string when there is nothing to tell. The line break goes in front of each line
// but the first, so the text does not end with one.
std::string PartsRepository::LoadReport() const
{
  std::string report;
  const auto line = [&report](const std::string& text) { report += (report.empty() ? "" : "\n") + text; };
  const auto text = [this](const char* key, const char* english) { return m_settings.translateOr(key, english); };
  if (m_treeDamaged) {
    line(text("repositoryTreeUnread",
              "The folders of the parts repository could not be read: its parts are shown in the top folder."));
    line((folder() / kRepositoryTreeFile).string());
    if (m_treeBackup) line(text("repositoryDamagedKeptAs", "The damaged file is kept as: ") + m_treeBackup->string());
  }
  const std::vector<fs::path> unread = UnreadPartFiles();
  if (!unread.empty()) {
    line(text("repositoryPartsUnread", "These part files of the repository could not be read. They keep their place "
                                       "and come back once repaired:"));
    for (const fs::path& file : unread) line(file.string());
  }
  return report;
}

bool PartsRepository::isUnread(const std::string& guid) const
{
  return m_unreadSet.count(guid) > 0;
}

void PartsRepository::AdoptUnfiledParts()
{
  // Gathers the parts held by the folders once, before the loop, so each part then needs only a
  // lookup. Unplaced parts are added to the root in the order of the list.
  std::set<const TSK_Path*> placed;
  for (TRepositoryTreeItem* f : m_root->allFolders()) placed.insert(f->FShapes.begin(), f->FShapes.end());
  for (const auto& part : parts())
    if (!placed.count(part.get())) m_root->FShapes.push_back(part.get());
}

std::string PartsRepository::PartFileBytes(const TSK_Path& part)
{
  JsonValue jo = JsonValue::object();
  jo["meta"] = JsonValue::object();
  jo["meta"]["file_type"] = kRepositoryFileType;
  jo["meta"]["version"] = "3.7.5";
  // LoadRepositoryPart and readsAsPart both look for an object under this key, so a change of the
  // name must be made in all three.
  jo["repository"] = part.toJson();
  return jsonFileBytes(jo);
}

// Marks the part for writing without touching the disk. The GUID names the part's file, so a part
// without a valid one gets it here, before it is listed; a GUID is listed once however often the
// part changes.
void PartsRepository::PartChanged(TSK_Path& part)
{
  if (!IsBracedGuid(part.FGUID)) part.FGUID = NewGuidString();
  if (std::find(m_unwrittenParts.begin(), m_unwrittenParts.end(), part.FGUID) == m_unwrittenParts.end())
    m_unwrittenParts.push_back(part.FGUID);
}

void PartsRepository::SavePartToRepository(TSK_Path& part)
{
  // Marked first and unmarked only after the file has been replaced, so a write that throws leaves
  // the part listed for the next try.
  PartChanged(part);
  const fs::path file = folder() / (part.FGUID + ".skcr");
  // Held while the temporary copy exists, so that a start after a crash knows a copy whose lock
  // is free for the leftover of a writer that is gone.
  const SideFileLock lock(file);
  // Needs the lock above, which is held until the function returns and so covers the replacement
  // too.
  removeLeftoverTemporaries(file, lock.held());
  replaceFileContent(file, PartFileBytes(part));
  std::erase(m_unwrittenParts, part.FGUID);
}

// Looks the part up by GUID at the time of writing, because the closures from ShutdownWrites may
// run after the part was deleted. A failed file write is thrown on as an error that names the
// part.
void PartsRepository::writePart(const std::string& guid)
{
  TSK_Path* part = m_root->findShapeFromPartsList(guid);
  if (!part) {
    std::erase(m_unwrittenParts, guid); // deleted meanwhile
    return;
  }
  try {
    SavePartToRepository(*part);
  } catch (const FileIoError& e) {
    throw SideFileError({"repositoryPartNotWritten",
                         "The part \"%s\" could not be written to the parts repository.",
                         {part->FName},
                         toldText(e, [this](const std::string& key) { return m_settings.translate(key); })});
  }
}

void PartsRepository::writeUnwrittenParts()
{
  std::optional<SideFileError> failed;
  // Works on a copy because writePart erases from m_unwrittenParts. If B of A, B, C fails, A and C
  // are still written, B stays listed, and its error is thrown at the end.
  for (const std::string& guid : std::vector<std::string>(m_unwrittenParts)) {
    try {
      writePart(guid);
    } catch (const SideFileError& e) {
      if (!failed) failed = e;
    }
  }
  if (failed) throw *failed;
}

std::string PartsRepository::partRetryQuestion(const std::string& guid) const
{
  const TSK_Path* part = m_root->findShapeFromPartsList(guid);
  const std::string name = part ? part->FName : guid;
  // The same test as in LeavePartOut, which acts on the answer No: with a file the part stays,
  // without one it is removed. The two must change together, or the question would promise
  // something else.
  if (isOrdinaryFile(folder() / (guid + ".skcr")))
    return messageText("repositoryPartKeptRetry",
                       "Try to write it again? If you answer No, the program closes without writing it: the part "
                       "\"%s\" keeps what its file holds, and its change in this window is lost.",
                       {name});
  return messageText("repositoryPartDroppedRetry",
                     "Try to write it again? If you answer No, the program closes without writing it, and the part "
                     "\"%s\" is removed from the parts repository.",
                     {name});
}

// Each entry pairs a write with its retry question and, for parts, what giving up does. Parts come
// before index and tree, so that when the entries are run in order, a part left out is already
// gone when those two are put together. The closures hold this and their own copy of the GUID, so
// the repository must outlive them, while m_unwrittenParts may shrink.
std::vector<ShutdownWrite> PartsRepository::ShutdownWrites()
{
  std::vector<ShutdownWrite> writes;
  for (const std::string& guid : m_unwrittenParts)
    writes.push_back({[this, guid] { writePart(guid); }, [this, guid] { return partRetryQuestion(guid); },
                      [this, guid] { LeavePartOut(guid); }});
  // Without the index a start still finds every part by its file: only the list's order is lost.
  writes.push_back({[this] { SaveRepositoryIndex(); },
                    [] {
                      return messageText("repositoryIndexRetry",
                                         "Try to write it again? If you answer No, the program closes without "
                                         "writing it. No part is lost: only the order of the parts list set in this "
                                         "window is not kept.");
                    },
                    {}});
  writes.push_back({[this] { SaveRepositoryTree(); },
                    [] {
                      return messageText("repositoryTreeRetry",
                                         "Try to write it again? If you answer No, the program closes without "
                                         "writing it: the changes to the repository's folders made in this window "
                                         "are lost, and parts that no folder holds show in the top folder.");
                    },
                    {}});
  return writes;
}

SideFileEntries PartsRepository::indexEntries() const
{
  std::vector<std::string> guids;
  for (const auto& part : m_settings.FPartRepository) guids.push_back(part->FGUID);
  // Unread parts follow the loaded ones, so writing the index does not forget them: A and C loaded
  // and B unread give A, C, B. One that has loaded since is already among the first group and is
  // not listed twice.
  for (const std::string& guid : m_unreadParts)
    if (!m_root->findShapeFromPartsList(guid)) guids.push_back(guid);
  return repositoryIndexEntries(guids);
}

SideFileEntries PartsRepository::treeEntries() const
{
  std::vector<RepositoryPlacement> unread;
  // Once the part itself is loaded, the tree speaks for its place and the remembered one is left
  // out.
  for (const RepositoryPlacement& p : m_unreadPlacements)
    if (!m_root->findShapeFromPartsList(p.guid)) unread.push_back(p);
  return repositoryTreeEntries(*m_root, unread);
}

void PartsRepository::SaveRepositoryIndex()
{
  // An index that listed parts this copy no longer has is written too, so it stops listing them.
  const bool listedParts = m_indexBaseline.own() && !m_indexBaseline.own()->empty();
  // A repository that is empty and listed nothing before gets no index file.
  if (parts().empty() && m_unreadParts.empty() && !listedParts) return;
  writeSharedSideFile(folder() / kRepositoryIndexFile, kMaxPartFileSize, repositoryIndexFileFormat(), m_indexBaseline,
                      indexEntries());
}

void PartsRepository::SaveRepositoryTree()
{
  writeSharedSideFile(folder() / kRepositoryTreeFile, kMaxPartFileSize, repositoryTreeFileFormat(), m_treeBaseline,
                      treeEntries());
}

void PartsRepository::SaveRepositoryFiles()
{
  // Each file that failed is told, not the first alone.
  std::optional<std::exception_ptr> failed;
  std::vector<ToldMessage> told;
  // Parts, index and tree are written in this order, and a FileIoError in one does not keep the
  // next from running.
  for (void (PartsRepository::*write)() : {&PartsRepository::writeUnwrittenParts, &PartsRepository::SaveRepositoryIndex,
                                           &PartsRepository::SaveRepositoryTree}) {
    try {
      (this->*write)();
    } catch (const FileIoError& e) {
      if (!failed) failed = std::current_exception();
      // One failure may carry a single message, a list of them or just its what() text; all end up
      // in the same list, so that they can be counted and told together.
      if (const auto* one = dynamic_cast<const ToldFailure*>(&e))
        told.push_back(one->told());
      else if (const auto* list = dynamic_cast<const ToldFailureList*>(&e))
        told.insert(told.end(), list->toldAll().begin(), list->toldAll().end());
      else
        told.push_back({{}, e.what(), {}, {}});
    }
  }
  // Two or more messages are thrown as one SideFileErrors. A single one is rethrown as the
  // exception it was, so its type is kept.
  if (told.size() > 1) throw SideFileErrors(std::move(told));
  if (failed) std::rethrow_exception(*failed);
}

// The guid must not refer to the part's own FGUID or to an element of m_unwrittenParts: the part
// may be freed before the last line uses it, and that line changes the list.
void PartsRepository::LeavePartOut(const std::string& guid)
{
  TSK_Path* part = m_root->findShapeFromPartsList(guid);
  // A part whose older file is there keeps that file, and its place.
  if (part && !isOrdinaryFile(folder() / (guid + ".skcr"))) {
    // Has to come before the erase below, which frees the part and would leave the tree with a
    // dangling pointer.
    m_root->removeShape(part);
    std::erase_if(parts(), [part](const auto& p) { return p.get() == part; });
  }
  std::erase(m_unwrittenParts, guid);
}

void PartsRepository::LeaveUnwrittenPartsOut()
{
  // A copy again, as LeavePartOut erases from the list. Index and tree are saved afterwards, so
  // they no longer name the parts removed here.
  for (const std::string& guid : std::vector<std::string>(m_unwrittenParts)) LeavePartOut(guid);
  SaveRepositoryIndex();
  SaveRepositoryTree();
}

std::vector<fs::path> PartsRepository::TakeKeptAside()
{
  std::vector<fs::path> kept = m_indexBaseline.takeKeptAside();
  for (fs::path& backup : m_treeBaseline.takeKeptAside()) kept.push_back(std::move(backup));
  return kept;
}

// Takes the entries from the list and tree as they stand, unread parts included, so it belongs
// after both loads and before the first edit.
void PartsRepository::RememberFilesAsLoaded()
{
  m_indexBaseline.rememberOwn(indexEntries());
  m_treeBaseline.rememberOwn(treeEntries());
}

TSK_Path& PartsRepository::AddPart(std::unique_ptr<TSK_Path> part)
{
  // Taken before the move empties the pointer; moving the owner does not move the part, so the
  // reference stays good. The part must not be null.
  TSK_Path& added = *part;
  parts().push_back(std::move(part));
  m_root->FShapes.push_back(&added);
  PartChanged(added);
  // Can throw, and by then the part is already in the list and the tree; it stays there, and stays
  // marked if its own file was not written.
  SaveRepositoryFiles();
  return added;
}

// The pointer must not be null and is dangling afterwards. Index and tree are not saved here, so
// their files can name the part until the next save.
void PartsRepository::DeletePart(TSK_Path* part)
{
  if (IsBracedGuid(part->FGUID)) {
    std::error_code ec;
    const fs::path file = folder() / (part->FGUID + ".skcr");
    if (isOrdinaryFile(file)) fs::remove(file, ec);
    std::erase(m_unwrittenParts, part->FGUID);
  }
  m_root->removeShape(part);
  // Erasing frees the part, so the steps that need its GUID or its place in the tree come first.
  auto& list = parts();
  list.erase(std::remove_if(list.begin(), list.end(), [part](const auto& p) { return p.get() == part; }), list.end());
}

// Copies part files that this folder lacks, puts them in order, then loads them and files them in
// the top folder. Returns how many were added, which can be fewer than were copied.
int PartsRepository::ImportRepositoryFolder(const fs::path& from, const PartReadContext& ctx)
{
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return 0;
  const fs::path index = from / kRepositoryIndexFile;
  // The other folder's index is taken over only where this one has none, so an existing order is
  // not replaced.
  if (isOrdinaryFile(index) && !fs::exists(folder() / kRepositoryIndexFile, ec))
    fs::copy_file(index, folder() / kRepositoryIndexFile, ec);
  std::vector<std::string> copied;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != ".skcr" || !IsBracedGuid(p.stem().string())) continue;
    const fs::path target = folder() / p.filename();
    std::error_code exists;
    // A file already here is kept, and so is a dangling link of that name, since symlink_status
    // does not follow it.
    if (fs::exists(fs::symlink_status(target, exists)) || !readsAsPart(p)) continue;
    std::error_code copyError;
    // Without an overwrite option copy_file fails when the target exists, so a file that appeared
    // since the test above is neither replaced nor counted.
    if (fs::copy_file(p, target, copyError)) copied.push_back(p.stem().string());
  }
  // Only the parts read from the chosen folder are this copy's new ones, in that folder's index
  // order and then by name. A part another window stored meanwhile is not: it stays where that
  // window filed it, which the next write of the tree keeps.
  std::sort(copied.begin(), copied.end());
  // Copied A, B, C with an index of C, X, A gives C, A, B: X was not copied, and B is not listed.
  // The binary search below relies on the sort just done.
  std::vector<std::string> order;
  const std::optional<std::string> indexBytes = readSideFile(index, kMaxPartFileSize);
  const std::optional<SideFileEntries> listed =
      indexBytes ? repositoryIndexFileFormat().entries(*indexBytes) : std::nullopt;
  for (const SideFileEntry& e : listed.value_or(SideFileEntries{}))
    if (std::binary_search(copied.begin(), copied.end(), e.key) &&
        std::find(order.begin(), order.end(), e.key) == order.end())
      order.push_back(e.key);
  for (const std::string& id : copied)
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  int added = 0;
  for (const std::string& id : order) {
    if (m_root->findShapeFromPartsList(id) || !LoadRepositoryPart(id, ctx)) continue;
    // LoadRepositoryPart appends to the list, so the last element is the part just loaded.
    m_root->FShapes.push_back(parts().back().get());
    ++added;
  }
  if (added > 0) OpenClosedPaths(m_settings);
  return added;
}

} // namespace skivora
