#include "document/ShapeClipboardFile.h"

#include "document/DocumentFile.h"
#include "document/FileReplace.h"
#include "document/Options.h"
#include "geometry/SKPath.h"

namespace skivora {

std::filesystem::path GetClipboardFileName(const std::filesystem::path& settingsFolder)
{
  return settingsFolder / kClipboardFileName;
}

JsonValue clipboardToJson(const std::vector<std::unique_ptr<TSK_Path>>& shapes)
{
  JsonValue root = JsonValue::object();
  JsonValue meta = JsonValue::object();
  meta["file_type"] = kClipboardFileType;
  meta["version"] = kAppVersion;
  root["meta"] = std::move(meta);
  JsonValue list = JsonValue::array();
  for (const auto& shape : shapes) list.push_back(shape->toJson());
  root["shapes"] = std::move(list);
  return root;
}

void CopyShapesToClipboardFile(const std::filesystem::path& file, const std::vector<std::unique_ptr<TSK_Path>>& shapes)
{
  replaceFileContent(file, jsonFileBytes(clipboardToJson(shapes)));
}

void PasteShapesJson(const std::filesystem::path& file, std::vector<std::unique_ptr<TSK_Path>>& shapes,
                     const PrickingIronGroupList& groups, UnknownPrickingIrons& unknownIrons, const ShapePen& pen)
{
  shapes.clear();
  const std::optional<JsonValue> root = parseProgramFile(readFileBytes(file));
  if (!root || !root->is_object()) return;
  const auto list = root->find("shapes");
  if (list == root->end() || !list->is_array()) return;
  for (const JsonValue& el : *list) {
    std::shared_ptr<const TPrickingIron> iron = PrickingIronForShapeJson(el, groups, unknownIrons);
    auto shape = std::make_unique<TSK_Path>(-1, pen.color, pen.thickness, pen.dash, -1);
    try {
      shape->loadJson(el, std::move(iron));
    } catch (const std::exception&) {
      continue; // pasting the readable shapes beats pasting nothing
    }
    shapes.push_back(std::move(shape));
  }
}

} // namespace skivora
