#pragma once
// The shape clipboard file, copied_shapes.json in the settings folder: copied shapes do not go to
// the system clipboard (which carries text only) but to this file, which every running window of
// the program shares, so shapes copied in one window can be pasted in another. Same encoding as
// the document file; the last copy wins.
#include "document/DocumentRepairs.h"
#include "document/FileReplace.h"
#include "document/PrickingIronLookup.h"
#include "platform/JsonFwd.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

class TSK_Path;

namespace skivora {

inline constexpr const char* kClipboardFileName = "copied_shapes.json";
inline constexpr const char* kClipboardFileType = "Skivora_Copied_Shapes";

std::filesystem::path GetClipboardFileName(const std::filesystem::path& settingsFolder);

// {"meta": {"file_type", "version"}, "shapes": [...]}.
JsonValue clipboardToJson(const std::vector<std::unique_ptr<TSK_Path>>& shapes);
// Replaces the file through a temporary file renamed over it. The file is written no larger than
// a paste reads (maxBytes): a larger one is refused with DocumentTooLargeError before a byte is
// written, and the file stays as it was. Throws FileIoError.
void CopyShapesToClipboardFile(const std::filesystem::path& file, const std::vector<std::unique_ptr<TSK_Path>>& shapes,
                               uint64_t maxBytes = kMaxClipboardFileBytes);

// Replaces `shapes` with a new shape (palette index -1, id -1, the pen's colour, thickness and
// dash) for each element of the file's "shapes" array, with no repairs. A file that is not a JSON
// object with a "shapes" array leaves the list empty; an element that is not a readable shape is
// left out. Throws FileIoError for a missing or unreadable file, or one larger than maxBytes; the
// list then keeps what it held.
void PasteShapesJson(const std::filesystem::path& file, std::vector<std::unique_ptr<TSK_Path>>& shapes,
                     const PrickingIronGroupList& groups, UnknownPrickingIrons& unknownIrons, const ShapePen& pen,
                     uint64_t maxBytes = kMaxClipboardFileBytes);
// The same from the file's bytes.
void readClipboardShapes(std::string_view bytes, std::vector<std::unique_ptr<TSK_Path>>& shapes,
                         const PrickingIronGroupList& groups, UnknownPrickingIrons& unknownIrons, const ShapePen& pen);

} // namespace skivora
