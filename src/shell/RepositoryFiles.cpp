/*
 * Converts the repository's index and folder tree to flat lists of keyed entries and back, so that
 * copies of the program can merge them entry by entry. An index entry is a GUID without content. A
 * tree entry is the root, a folder with its parent's key, or a part with its folder's key. The
 * tree file and the tree in memory pass through the same builder in the same depth-first order, so
 * equal trees give equal entries. Writing rebuilds the nesting from the parent keys, and has to
 * cope with merged lists whose parents are missing, circular or too deep.
 */
#include "shell/RepositoryFiles.h"

#include "document/DocumentFile.h"
#include "geometry/SKPath.h"
#include "platform/Guid.h"
#include "platform/Json.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace skivora {

namespace {

// Nested deeper than this, a folder moves to the root: each level takes two of the reader's
// nesting levels, and the file must stay readable.
constexpr int kMaxFolderDepth = kMaxJsonNesting / 2 - 8;

// The first letter keeps a folder and a part with the same id apart. A part {A} in folder f1 has
// the key "P{A}" and the content "f1"; in the root its content is empty.
constexpr const char* kRootKey = "R";
constexpr char kFolderMark = 'F';
constexpr char kPartMark = 'P';

// The carriage return goes because the index is written with "\r\n" but split at '\n'. The UTF-8
// byte order mark would otherwise make the first GUID unrecognizable.
std::string trimmedLine(std::string_view line)
{
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  return std::string(line);
}

// Does not fail on any text: lines that are no braced GUID are dropped, and of a repeated GUID the
// first line counts.
std::optional<SideFileEntries> indexEntriesOf(std::string_view text)
{
  std::vector<std::string> guids;
  std::unordered_set<std::string> seen;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string line = trimmedLine(text.substr(0, end));
    if (IsBracedGuid(line) && seen.insert(line).second) guids.push_back(std::move(line));
    // The last line may lack its '\n'. For a remaining text of 38 characters end is 38, and the
    // minimum keeps 39 from being removed.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return repositoryIndexEntries(guids);
}

std::string indexBytesOf(const SideFileEntries& entries)
{
  std::string text;
  for (const SideFileEntry& e : entries) text += e.key + "\r\n";
  return text;
}

// The id is stored as the folder has it, even if another folder shares it, while parent holds the
// unique key, so that a subfolder finds the right one of two.
std::string folderBytes(std::string_view name, std::string_view id, bool expanded, std::string_view parent)
{
  JsonValue jo = JsonValue::object();
  jo["name"] = std::string(name);
  jo["id"] = std::string(id);
  jo["exp"] = expanded;
  jo["parent"] = std::string(parent);
  return writeJsonText(jo);
}

// Collects entries in depth-first order, placements once per part.
class TreeEntriesBuilder {
public:
  void root(std::string_view name, std::string_view id, bool expanded)
  {
    m_entries.push_back({kRootKey, folderBytes(name, id, expanded, "")});
  }
  // The folder's unique id.
  std::string folder(std::string_view name, const std::string& id, bool expanded, const std::string& parent)
  {
    std::string key = m_keys.next(id);
    m_entries.push_back({kFolderMark + key, folderBytes(name, id, expanded, parent)});
    return key;
  }
  void part(const std::string& guid, const std::string& folder)
  {
    // The first placement met wins, so a part listed in two folders stays in one.
    if (m_parts.insert(guid).second) m_entries.push_back({kPartMark + guid, folder});
  }
  SideFileEntries take() { return std::move(m_entries); }

private:
  SideFileEntries m_entries;
  SideFileEntryKeys m_keys{"-", 2}; // folder ids made unique in depth-first order
  std::unordered_set<std::string> m_parts;
};

// A missing or wrongly typed field reads as empty, so one bad field does not cost the whole tree.
std::string textOf(JsonNode node, std::string_view key)
{
  const JsonNode v = node.find(key);
  return v.isString() ? std::string(v.string()) : std::string();
}

bool expandedOf(JsonNode node)
{
  const JsonNode v = node.find("exp");
  return v.isBoolean() && v.boolean();
}

void addParts(TreeEntriesBuilder& out, JsonNode folder, const std::string& key)
{
  if (const JsonNode shapes = folder.find("shapes"); shapes.isArray())
    for (const JsonNode guid : shapes.elements())
      if (guid.isString()) out.part(std::string(guid.string()), key);
}

// Returns nullopt only when the text does not parse or its top is no object; malformed folders and
// parts inside are skipped.
std::optional<SideFileEntries> treeEntriesOf(std::string_view bytes)
{
  const std::optional<JsonDocument> doc = parseProgramDocument(bytes);
  if (!doc || !doc->root().isObject()) return std::nullopt;
  const JsonNode root = doc->root();
  TreeEntriesBuilder out;
  out.root(textOf(root, "name"), textOf(root, "id"), expandedOf(root));
  addParts(out, root, "");
  // Depth first without recursion; the parser's nesting limit bounds the depth anyway.
  struct Pending {
    JsonNode folder;
    std::string parent;
  };
  std::vector<Pending> stack;
  auto pushChildren = [&stack](JsonNode folder, const std::string& key) {
    const JsonNode subs = folder.find("subTreeItems");
    if (!subs.isArray()) return;
    std::vector<JsonNode> children;
    for (const JsonNode sub : subs.elements())
      if (sub.isObject()) children.push_back(sub);
    // Pushed in reverse because the stack gives back the last one first: of a and b, a is visited
    // with all its subfolders before b.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, key});
  };
  pushChildren(root, "");
  while (!stack.empty()) {
    Pending next = std::move(stack.back());
    stack.pop_back();
    const std::string key =
        out.folder(textOf(next.folder, "name"), textOf(next.folder, "id"), expandedOf(next.folder), next.parent);
    addParts(out, next.folder, key);
    pushChildren(next.folder, key);
  }
  return out.take();
}

struct FolderNode {
  JsonValue info; // name, id, exp
  std::string parent;
  std::vector<size_t> children;
  std::vector<std::string> parts;
};

// The parent key is not written, since the nesting expresses it; reading the file derives it
// again.
JsonValue folderJson(const std::vector<FolderNode>& nodes, size_t at, int depth)
{
  const FolderNode& node = nodes[at];
  JsonValue jo = JsonValue::object();
  jo["name"] = node.info.value("name", std::string());
  jo["id"] = node.info.value("id", std::string());
  jo["exp"] = node.info.value("exp", false);
  JsonValue shapes = JsonValue::array();
  for (const std::string& guid : node.parts) shapes.push_back(guid);
  jo["shapes"] = std::move(shapes);
  JsonValue subs = JsonValue::array();
  // The depth is bounded where the children were placed.
  if (depth < kMaxFolderDepth)
    for (size_t child : node.children) subs.push_back(folderJson(nodes, child, depth + 1));
  jo["subTreeItems"] = std::move(subs);
  return jo;
}

// Gathers all entries before linking them, because a folder or part may come before the folder
// that holds it.
std::string treeBytesOf(const SideFileEntries& entries)
{
  std::vector<FolderNode> nodes(1); // the root first
  std::unordered_map<std::string, size_t> byKey;
  std::vector<std::pair<std::string, std::string>> placements;
  for (const SideFileEntry& e : entries) {
    if (e.key == kRootKey) {
      nodes[0].info = parseJsonText(e.bytes);
    } else if (!e.key.empty() && e.key[0] == kFolderMark) {
      FolderNode node;
      node.info = parseJsonText(e.bytes);
      node.parent = node.info.value("parent", std::string());
      // The size before the push is the index the node is about to get.
      byKey.emplace(e.key.substr(1), nodes.size());
      nodes.push_back(std::move(node));
    } else if (!e.key.empty() && e.key[0] == kPartMark) {
      placements.emplace_back(e.key.substr(1), e.bytes);
    }
  }
  // Each folder under its parent, or under the root when the parent is gone.
  std::vector<std::vector<size_t>> wanted(nodes.size());
  for (size_t i = 1; i < nodes.size(); ++i) {
    auto parent = byKey.find(nodes[i].parent);
    wanted[parent == byKey.end() ? 0 : parent->second].push_back(i);
  }
  // Placed from the root down; what that does not reach (a loop of parents) or reaches too deep
  // starts again at the root.
  std::vector<char> placed(nodes.size(), 0);
  std::vector<size_t> restart;
  // Hangs folders below top in entry order, each once; the placed flags end a loop of parents. A
  // child beyond the depth limit is put off to restart.
  auto placeFrom = [&](size_t top, int topDepth) {
    std::vector<std::pair<size_t, int>> stack{{top, topDepth}};
    placed[top] = 1;
    while (!stack.empty()) {
      const auto [at, depth] = stack.back();
      stack.pop_back();
      for (size_t child : wanted[at]) {
        if (placed[child]) continue;
        if (depth + 1 > kMaxFolderDepth) {
          restart.push_back(child);
          continue;
        }
        placed[child] = 1;
        nodes[at].children.push_back(child);
        stack.emplace_back(child, depth + 1);
      }
    }
  };
  placeFrom(0, 0);
  // Folders cut off for depth are already in the list ahead of these, so they take their own
  // subfolders along. If A and B name each other as parent, A goes to the root, B below it, and
  // B's turn is then skipped.
  for (size_t i = 1; i < nodes.size(); ++i)
    if (!placed[i]) restart.push_back(i);
  // Counts by index and asks for the size anew, because placeFrom can append to restart while it
  // runs.
  for (size_t r = 0; r < restart.size(); ++r) {
    const size_t at = restart[r];
    if (placed[at]) continue;
    nodes[0].children.push_back(at);
    placeFrom(at, 1);
  }
  for (auto& [guid, folder] : placements) {
    auto it = byKey.find(folder);
    nodes[it == byKey.end() ? 0 : it->second].parts.push_back(std::move(guid));
  }
  return writeJsonText(folderJson(nodes, 0, 0)) + "\r\n";
}

// The lists whose order the user sets: the folders under one parent, and the parts of one folder.
std::string treeListOf(std::string_view key, std::string_view bytes)
{
  // A part's list is named by its folder ("Pf1"), a folder's by its parent; the root entry is a
  // list of its own. A folder whose content does not parse counts as one under the root.
  if (key.empty()) return std::string();
  if (key[0] == kPartMark) return kPartMark + std::string(bytes);
  if (key[0] != kFolderMark) return std::string(key);
  std::string list(1, kFolderMark);
  try {
    const JsonValue jo = parseJsonText(bytes);
    if (auto parent = jo.find("parent"); jo.is_object() && parent != jo.end() && parent->is_string())
      list += parent->get<std::string>();
  } catch (const JsonError&) {
  }
  return list;
}

} // namespace

SideFileFormat repositoryIndexFileFormat()
{
  return {indexEntriesOf, indexBytesOf, {}, {}};
}

SideFileFormat repositoryTreeFileFormat()
{
  return {treeEntriesOf, treeBytesOf, {treeListOf, {}}, {}};
}

SideFileEntries repositoryIndexEntries(const std::vector<std::string>& guids)
{
  SideFileEntries entries;
  entries.reserve(guids.size());
  for (const std::string& guid : guids) entries.push_back({guid, std::string()});
  return entries;
}

// Visits parts and folders in the order treeEntriesOf does, so that folders sharing an id get the
// same unique keys. The placements in extra come last and so cannot move a part the tree already
// holds.
SideFileEntries repositoryTreeEntries(const TRepositoryTreeItem& root, const std::vector<RepositoryPlacement>& extra)
{
  TreeEntriesBuilder out;
  out.root(root.FName, root.FID, root.FIsExpanded);
  for (const TSK_Path* part : root.FShapes) out.part(part->FGUID, "");
  struct Pending {
    const TRepositoryTreeItem* folder;
    std::string parent;
  };
  std::vector<Pending> stack;
  auto pushChildren = [&stack](const TRepositoryTreeItem& folder, const std::string& key) {
    for (auto it = folder.FTreeItems.rbegin(); it != folder.FTreeItems.rend(); ++it) stack.push_back({it->get(), key});
  };
  pushChildren(root, "");
  while (!stack.empty()) {
    Pending next = std::move(stack.back());
    stack.pop_back();
    const TRepositoryTreeItem& folder = *next.folder;
    const std::string key = out.folder(folder.FName, folder.FID, folder.FIsExpanded, next.parent);
    for (const TSK_Path* part : folder.FShapes) out.part(part->FGUID, key);
    pushChildren(folder, key);
  }
  for (const RepositoryPlacement& p : extra) out.part(p.guid, p.folderId);
  return out.take();
}

// The folder id returned is the unique key, empty for the root, and can be passed back as extra.
std::vector<RepositoryPlacement> repositoryPlacements(const SideFileEntries& treeEntries)
{
  std::vector<RepositoryPlacement> placements;
  for (const SideFileEntry& e : treeEntries)
    if (!e.key.empty() && e.key[0] == kPartMark) placements.push_back({e.key.substr(1), e.bytes});
  return placements;
}

} // namespace skivora
