/*
 * Carries shapes from one window to another through a JSON file. A copy serialises the shapes to
 * bytes and replaces the file; a paste reads the bytes back and builds new shapes from them. The
 * written form is made in clipboardFileBytes alone, and readClipboardShapes does the reading for a
 * file as well as for bytes a caller already holds.
 */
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

namespace {

// The UTF-8 byte order mark in front and the line break at the end count towards the size limit of
// a copy.
std::string clipboardFileBytes(const std::vector<std::unique_ptr<TSK_Path>>& shapes)
{
  std::string bytes = "\xEF\xBB\xBF";
  JsonWriter out(bytes);
  out.beginObject();
  out.key("meta");
  out.beginObject();
  out.key("file_type");
  out.string(kClipboardFileType);
  out.key("version");
  out.string(kAppVersion);
  out.endObject();
  out.key("shapes");
  out.beginArray();
  for (const auto& shape : shapes) shape->writeJson(out);
  out.endArray();
  out.endObject();
  bytes += "\r\n";
  return bytes;
}

} // namespace

JsonValue clipboardToJson(const std::vector<std::unique_ptr<TSK_Path>>& shapes)
{
  // Parses the very bytes a copy would write, so this value cannot drift from the file's content.
  return toJsonValue(JsonDocument::parse(clipboardFileBytes(shapes)).root());
}

void CopyShapesToClipboardFile(const std::filesystem::path& file, const std::vector<std::unique_ptr<TSK_Path>>& shapes,
                               uint64_t maxBytes)
{
  const std::string bytes = clipboardFileBytes(shapes);
  // A copy no paste could read would only put a file there that fails every paste.
  if (bytes.size() > maxBytes) throw DocumentTooLargeError(file, bytes.size(), maxBytes);
  replaceFileContent(file, bytes);
}

void PasteShapesJson(const std::filesystem::path& file, std::vector<std::unique_ptr<TSK_Path>>& shapes,
                     const PrickingIronGroupList& groups, UnknownPrickingIrons& unknownIrons, const ShapePen& pen,
                     uint64_t maxBytes)
{
  const std::string bytes = readFileBytes(file, maxBytes); // throws with the list as it was
  shapes.clear();
  readClipboardShapes(bytes, shapes, groups, unknownIrons, pen);
}

void readClipboardShapes(std::string_view bytes, std::vector<std::unique_ptr<TSK_Path>>& shapes,
                         const PrickingIronGroupList& groups, UnknownPrickingIrons& unknownIrons, const ShapePen& pen)
{
  // Cleared before parsing, so bytes that do not parse leave an empty list and not the old shapes.
  shapes.clear();
  const std::optional<JsonDocument> root = parseProgramDocument(bytes);
  if (!root) return;
  for (const JsonNode el : root->root().find("shapes").elements()) {
    std::shared_ptr<const TPrickingIron> iron = PrickingIronForShapeJson(el, groups, unknownIrons);
    // Each element gets a shape of its own, which joins the list only after loading. If the second
    // of three throws, its half-loaded shape is freed and the first and third are pasted in order.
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
