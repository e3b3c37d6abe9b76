#include "shell/PartsRepository.h"

#include "document/DocumentFile.h"
#include "document/FileReplace.h"
#include "document/PrickingIronLookup.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeJson.h"
#include "platform/Guid.h"
#include "tools/PathConversion.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace skivora {

namespace {

// Far above any part file; a larger file is not read.
constexpr uintmax_t kMaxPartFileSize = 64ull << 20;

// The file's bytes when it is a regular file of a sane size; nullopt otherwise.
std::optional<std::string> readSmallFile(const fs::path& path)
{
  return readSideFile(path, kMaxPartFileSize);
}

bool readsAsPart(const fs::path& path)
{
  const std::optional<std::string> bytes = readSmallFile(path);
  if (!bytes) return false;
  const std::optional<JsonDocument> doc = parseProgramDocument(*bytes);
  return doc && doc->root().isObject() && doc->root().find("repository").isObject();
}

std::string trimmed(std::string_view line)
{
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  return std::string(line);
}

} // namespace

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
  for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != ".skcr" || !isOrdinaryFile(p)) continue;
    const std::string stem = p.stem().string();
    if (IsBracedGuid(stem)) names.push_back(stem);
  }
  return names;
}

void PartsRepository::LoadRepositoryIndex(const PartReadContext& ctx)
{
  std::vector<std::string> ids;
  const std::optional<std::string> index = readSmallFile(folder() / kRepositoryIndexFile);
  m_indexBaseline.rememberFile(index);
  if (index) {
    std::string_view rest = *index;
    while (!rest.empty()) {
      const size_t end = std::min(rest.find('\n'), rest.size());
      const std::string line = trimmed(rest.substr(0, end));
      // Only braced GUIDs name files: any other line could reach outside the folder.
      if (IsBracedGuid(line)) ids.push_back(line);
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  for (std::string& name : ListRepositoryPartFiles())
    if (std::find(ids.begin(), ids.end(), name) == ids.end()) ids.push_back(std::move(name));
  for (const std::string& id : ids)
    if (!m_root->findShapeFromPartsList(id)) LoadRepositoryPart(id, ctx);

  // The built-in parts' outlines are open paths.
  OpenClosedPaths(m_settings);
}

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
    return nullptr;
  }
  if (shape->FPalletIndex < 0 && ctx.paletteIndexOf) shape->FPalletIndex = ctx.paletteIndexOf(*shape);
  return shape;
}

void PartsRepository::LoadRepositoryTree()
{
  const std::optional<std::string> bytes = readSmallFile(folder() / kRepositoryTreeFile);
  m_treeBaseline.rememberFile(bytes);
  if (bytes) {
    if (const std::optional<JsonDocument> doc = parseProgramDocument(*bytes)) {
      std::set<const TSK_Path*> placed;
      for (TRepositoryTreeItem* f : m_root->allFolders()) placed.insert(f->FShapes.begin(), f->FShapes.end());
      m_root->loadJson(doc->root(), placed);
    }
  }
  AdoptUnfiledParts();
}

void PartsRepository::AdoptUnfiledParts()
{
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
  jo["repository"] = part.toJson();
  return jsonFileBytes(jo);
}

void PartsRepository::SavePartToRepository(TSK_Path& part)
{
  if (!IsBracedGuid(part.FGUID)) part.FGUID = NewGuidString();
  replaceFileContent(folder() / (part.FGUID + ".skcr"), PartFileBytes(part));
}

namespace {

// Writes bytes over the file unless that would undo another copy's change (SideFileBaseline.h).
void replaceSharedFile(const fs::path& path, const std::string& bytes, SideFileBaseline& baseline)
{
  if (baseline.leavesFileAlone(readSmallFile(path), bytes)) return;
  replaceFileContent(path, bytes);
  baseline.rememberWritten(bytes);
}

} // namespace

std::string PartsRepository::indexFileBytes()
{
  std::string text;
  for (const auto& part : parts()) text += part->FGUID + "\r\n";
  return text;
}

std::string PartsRepository::treeFileBytes() const
{
  return writeJsonText(m_root->toJson()) + "\r\n";
}

void PartsRepository::SaveRepositoryIndex()
{
  if (parts().empty()) return;
  replaceSharedFile(folder() / kRepositoryIndexFile, indexFileBytes(), m_indexBaseline);
}

void PartsRepository::SaveRepositoryTree()
{
  replaceSharedFile(folder() / kRepositoryTreeFile, treeFileBytes(), m_treeBaseline);
}

void PartsRepository::RememberFilesAsLoaded()
{
  m_indexBaseline.rememberOwn(indexFileBytes());
  m_treeBaseline.rememberOwn(treeFileBytes());
}

TSK_Path& PartsRepository::AddPart(std::unique_ptr<TSK_Path> part)
{
  TSK_Path& added = *part;
  parts().push_back(std::move(part));
  m_root->FShapes.push_back(&added);
  SavePartToRepository(added);
  SaveRepositoryIndex();
  return added;
}

void PartsRepository::DeletePart(TSK_Path* part)
{
  if (IsBracedGuid(part->FGUID)) {
    std::error_code ec;
    const fs::path file = folder() / (part->FGUID + ".skcr");
    if (isOrdinaryFile(file)) fs::remove(file, ec);
  }
  m_root->removeShape(part);
  auto& list = parts();
  list.erase(std::remove_if(list.begin(), list.end(), [part](const auto& p) { return p.get() == part; }), list.end());
}

int PartsRepository::ImportRepositoryFolder(const fs::path& from, const PartReadContext& ctx)
{
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return 0;
  const fs::path index = from / kRepositoryIndexFile;
  if (isOrdinaryFile(index) && !fs::exists(folder() / kRepositoryIndexFile, ec))
    fs::copy_file(index, folder() / kRepositoryIndexFile, ec);
  int copied = 0;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != ".skcr" || !IsBracedGuid(p.stem().string())) continue;
    const fs::path target = folder() / p.filename();
    std::error_code exists;
    if (fs::exists(fs::symlink_status(target, exists)) || !readsAsPart(p)) continue;
    std::error_code copyError;
    if (fs::copy_file(p, target, copyError)) ++copied;
  }
  if (copied == 0) return 0;
  const size_t before = parts().size();
  LoadRepositoryIndex(ctx);
  AdoptUnfiledParts();
  return int(parts().size() - before);
}

} // namespace skivora
