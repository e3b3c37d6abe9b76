#include "document/PrickingIronFile.h"

#include "document/FileReplace.h"
#include "platform/Json.h"

#include <system_error>
#include <unordered_map>

namespace skivora {

JsonValue prickingIronFileJson(const PrickingIronGroupList& groups)
{
  JsonValue root = JsonValue::object();
  root["meta"] = JsonValue{{"file_type", "Skivora_PrickingIronGroups"}, {"version", "3.7.5"}};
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
  for (const JsonValue& element : *list) {
    auto group = std::make_unique<TPrickingIronGroup>(false);
    try {
      group->loadJson(element);
    } catch (const PrickingIronError&) {
      result.complete = false; // the other groups still load
      continue;
    }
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
    return {0, false, std::nullopt};
  }
  PrickingIronFileRead read = ReadPrickingIronGroups(bytes, groups);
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
      replaceFileContent(backup, readFileBytes(file, kMaxSettingsFileBytes));
    }
  }
  replaceFileContent(file, prickingIronFileBytes(groups));
}

namespace {

// Keys made unique: the n-th repeat of a key is followed by its number.
class EntryKeys {
public:
  std::string next(const std::string& key)
  {
    const int n = ++m_seen[key];
    return n == 1 ? key : key + '\x1f' + std::to_string(n);
  }

private:
  std::unordered_map<std::string, int> m_seen;
};

std::string groupKey(const JsonValue& element)
{
  if (element.is_object()) {
    auto iron = element.find("iron");
    if (iron != element.end() && iron->is_object()) {
      auto name = iron->find("nm");
      if (name != iron->end() && name->is_string()) return name->get<std::string>();
    }
  }
  return "\x1e" + writeJsonText(element); // no name to know it by: its whole text
}

std::optional<SideFileEntries> entriesOfFile(std::string_view bytes)
{
  JsonValue root;
  try {
    root = parseJsonText(bytes);
  } catch (const JsonError&) {
    return std::nullopt;
  }
  if (!root.is_object()) return std::nullopt;
  auto list = root.find("pricking_iron_groups");
  if (list == root.end() || !list->is_array()) return std::nullopt;
  SideFileEntries entries;
  EntryKeys keys;
  for (const JsonValue& element : *list) entries.push_back({keys.next(groupKey(element)), writeJsonText(element)});
  return entries;
}

std::string bytesOfEntries(const SideFileEntries& entries)
{
  JsonValue root = prickingIronFileJson({});
  JsonValue& list = root["pricking_iron_groups"];
  for (const SideFileEntry& e : entries) list.push_back(parseJsonText(e.bytes));
  return jsonFileBytes(root);
}

} // namespace

SideFileFormat prickingIronFileFormat()
{
  return {entriesOfFile, bytesOfEntries};
}

SideFileEntries prickingIronFileEntries(const PrickingIronGroupList& groups)
{
  SideFileEntries entries;
  EntryKeys keys;
  for (const auto& group : groups) {
    const JsonValue jo = group->toJsonObject();
    entries.push_back({keys.next(groupKey(jo)), writeJsonText(jo)});
  }
  return entries;
}

} // namespace skivora
