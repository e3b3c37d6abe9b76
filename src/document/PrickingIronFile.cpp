#include "document/PrickingIronFile.h"

#include "document/FileReplace.h"
#include "platform/Json.h"

#include <system_error>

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

} // namespace skivora
