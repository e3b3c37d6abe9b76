/*
 * Turns pricking-iron groups into file bytes and back, and supplies the pieces that let several
 * running copies share that file. Reading goes from bytes through the JSON array to new group
 * objects, while saving runs the same path backwards and replaces the file in one step. For
 * sharing, the file and the groups in memory are both reduced to keyed text entries, which are
 * then compared and merged by key. Both routes take identities from prickingIronGroupIds, so a
 * group gets the same key whether it was loaded or read straight from the file.
 */
#include "document/PrickingIronFile.h"

#include "document/FileReplace.h"
#include "platform/Guid.h"
#include "platform/Json.h"

#include <system_error>

namespace skivora {

JsonValue prickingIronFileJson(const PrickingIronGroupList& groups)
{
  JsonValue root = JsonValue::object();
  root["meta"] = JsonValue{{"file_type", "Skivora_PrickingIronGroups"}, {"version", "3.7.5"}};
  // Starting as an array makes an empty collection come out as [], which the reader accepts; a
  // null here would read back as an incomplete file.
  JsonValue list = JsonValue::array();
  for (const auto& group : groups) list.push_back(group->toJsonObject());
  root["pricking_iron_groups"] = std::move(list);
  return root;
}

PrickingIronFileRead ReadPrickingIronGroups(std::string_view text, PrickingIronGroupList& groups)
{
  PrickingIronFileRead result;
  JsonValue root;
  try {
    root = parseJsonText(text);
  } catch (const JsonError&) {
    result.complete = false;
    return result;
  }
  if (!root.is_object()) {
    result.complete = false;
    return result;
  }
  auto list = root.find("pricking_iron_groups");
  if (list == root.end() || !list->is_array()) {
    result.complete = false;
    return result;
  }
  // Identities are worked out over the whole array before any group is loaded, so a group that
  // fails to load still counts and the derived identities of those after it don't shift.
  const std::vector<std::string> ids = prickingIronGroupIds(*list);
  for (size_t i = 0; i < list->size(); ++i) {
    // The group joins the list only after loadJson succeeds, so a failure leaves no half-read
    // group behind. With three groups and a bad second one, loaded is 2 and complete is false.
    auto group = std::make_unique<TPrickingIronGroup>(false);
    try {
      group->loadJson((*list)[i]);
    } catch (const PrickingIronError&) {
      result.complete = false; // the other groups still load
      continue;
    }
    if (!ids[i].empty()) group->FGUID = ids[i];
    groups.push_back(std::move(group));
    ++result.loaded;
  }
  return result;
}

PrickingIronFileRead LoadPrickingIronGroups(const std::filesystem::path& settingsFolder, PrickingIronGroupList& groups)
{
  const std::filesystem::path file = settingsFolder / kPrickingIronFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  std::string bytes;
  try {
    bytes = readFileBytes(file, kMaxSettingsFileBytes);
  } catch (const FileIoError&) {
    // Unlike a missing file, one that exists but can't be read reports complete as false, so the
    // caller knows there is content to keep.
    return {0, false, std::nullopt};
  }
  PrickingIronFileRead read = ReadPrickingIronGroups(bytes, groups);
  // The bytes are moved only after parsing, because the parser works on a view of them. They are
  // returned even when the read was incomplete.
  read.bytes = std::move(bytes);
  return read;
}

std::string prickingIronFileBytes(const PrickingIronGroupList& groups)
{
  return jsonFileBytes(prickingIronFileJson(groups));
}

void SavePrickingIronGroups(const std::filesystem::path& settingsFolder, const PrickingIronGroupList& groups,
                            bool keepOldAsBackup)
{
  const std::filesystem::path file = settingsFolder / kPrickingIronFileName;
  if (keepOldAsBackup) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      std::filesystem::path backup = file;
      backup += kPrickingIronBackupSuffix;
      // The backup comes first: if reading the old file or writing the copy throws, the
      // replacement below is never reached and the old file stays.
      replaceFileContent(backup, readFileBytes(file, kMaxSettingsFileBytes));
    }
  }
  replaceFileContent(file, prickingIronFileBytes(groups));
}

namespace {

constexpr std::string_view kIronGroupIdKind = "pricking iron group";

// Keys made unique: a key that comes again is followed by its number, from 2.
SideFileEntryKeys entryKeys()
{
  return SideFileEntryKeys("\x1f", 2);
}

std::optional<std::string> groupName(const JsonValue& element)
{
  if (element.is_object()) {
    auto iron = element.find("iron");
    if (iron != element.end() && iron->is_object()) {
      auto name = iron->find("nm");
      if (name != iron->end() && name->is_string()) return name->get<std::string>();
    }
  }
  return std::nullopt;
}

std::string storedGroupId(const JsonValue& element)
{
  if (!element.is_object()) return std::string();
  auto id = element.find("id");
  return id != element.end() && id->is_string() ? NormalizeGuid(id->get<std::string>()) : std::string();
}

std::optional<SideFileEntries> entriesOfFile(std::string_view bytes)
{
  const std::optional<JsonValue> file = parseJsonObject(bytes);
  if (!file) return std::nullopt;
  const JsonValue& root = *file;
  auto list = root.find("pricking_iron_groups");
  if (list == root.end() || !list->is_array()) return std::nullopt;
  // Each group as a reader of this file knows it, its identity written in: a file of an older
  // version, without identities, reads as the same entries as its next write.
  const std::vector<std::string> ids = prickingIronGroupIds(*list);
  SideFileEntries entries;
  SideFileEntryKeys keys = entryKeys();
  for (size_t i = 0; i < list->size(); ++i) {
    JsonValue element = (*list)[i];
    if (ids[i].empty()) {
      std::string text = writeJsonText(element);
      entries.push_back({keys.next("\x1e" + text), std::move(text)}); // nothing to know it by: its text
      continue;
    }
    // Covers a missing identity as well as one already held by an earlier element; the entry's
    // text then carries the same identity as its key.
    if (storedGroupId(element) != ids[i]) element["id"] = ids[i];
    entries.push_back({keys.next(ids[i]), writeJsonText(element)});
  }
  return entries;
}

std::string bytesOfEntries(const SideFileEntries& entries)
{
  // The frame is built anew, so the meta block is this program's, and only the groups come from
  // the entries.
  JsonValue root = prickingIronFileJson({});
  JsonValue& list = root["pricking_iron_groups"];
  for (const SideFileEntry& e : entries) list.push_back(parseJsonText(e.bytes));
  return jsonFileBytes(root);
}

// Member by member, what this copy changed since base takes its value and the rest the file's,
// so that a rename in one copy and a new pitch in another both stay; a member both changed is
// merged the same way when it is an object, else this copy's.
JsonValue mergedMembers(const JsonValue& base, const JsonValue& own, const JsonValue& file)
{
  // Values that aren't all objects can't be split further, so this copy's wins. Example: base
  // {"a":1,"b":2}, own {"a":5,"b":2} and file {"a":1,"b":7} give {"a":5,"b":7}.
  if (!base.is_object() || !own.is_object() || !file.is_object() || own == base || file == base) return own;
  JsonValue out = JsonValue::object();
  for (const auto& [key, mine] : own.items()) {
    auto was = base.find(key);
    auto theirs = file.find(key);
    if (was != base.end() && *was == mine) {
      if (theirs != file.end()) out[key] = *theirs; // else deleted there
    } else if (was != base.end() && theirs != file.end()) {
      out[key] = mergedMembers(*was, mine, *theirs);
    } else {
      // Reached when the member was added here, or changed here but deleted in the file; either
      // way this copy's value stays.
      out[key] = mine;
    }
  }
  // A member that base has but own lacks was deleted here and stays deleted, even if the file
  // changed it.
  for (const auto& [key, theirs] : file.items())
    if (!own.contains(key) && !base.contains(key)) out[key] = theirs; // added there
  return out;
}

std::string mergedGroup(const std::string& base, const std::string& own, const std::string& file)
{
  try {
    return writeJsonText(mergedMembers(parseJsonText(base), parseJsonText(own), parseJsonText(file)));
  } catch (const JsonError&) {
    // Text that doesn't parse can't be merged, so this copy's group is kept whole.
    return own;
  }
}

} // namespace

std::string DerivedPrickingIronGroupId(std::string_view name, int occurrence)
{
  // The separators keep name and number apart: "A1" with 2 and "A" with 12 would otherwise give
  // the same text. Changing this text would change the derived identities.
  return DerivedGuidString(std::string(kIronGroupIdKind) + '\x1f' + std::string(name) + '\x1f' +
                           std::to_string(occurrence));
}

std::vector<std::string> prickingIronGroupIds(const JsonValue& list)
{
  return ListElementGuids(
      list.is_array() ? list.size() : 0, [&list](size_t i) { return storedGroupId(list[i]); },
      [&list](size_t i) { return groupName(list[i]); }, kIronGroupIdKind);
}

SideFileFormat prickingIronFileFormat()
{
  return {entriesOfFile, bytesOfEntries, {{}, mergedGroup}, {}};
}

SideFileEntries prickingIronFileEntries(const PrickingIronGroupList& groups)
{
  SideFileEntries entries;
  SideFileEntryKeys keys = entryKeys();
  for (const auto& group : groups) {
    const JsonValue jo = group->toJsonObject();
    const std::optional<std::string> name = groupName(jo);
    // The identity must come first to match the keys of entriesOfFile; the name serves only a
    // group that has none yet.
    entries.push_back({keys.next(!group->FGUID.empty() ? group->FGUID
                                 : name                ? *name
                                                       : std::string("\x1e")),
                       writeJsonText(jo)});
  }
  return entries;
}

} // namespace skivora
