#pragma once
// The document file (.skc): one JSON object with "meta" (file type, version, memo), "layers",
// "shapes", "backdrops" and "printareas", in that order, written as UTF-8 with a byte-order mark
// on one line of ASCII text closed by CR LF. The reader accepts any JSON object, skips members
// that are missing or of the wrong type, and repairs what older or damaged files hold.
#include "document/DocumentRepairs.h"
#include "document/FileReplace.h"
#include "document/PrickingIronLookup.h"
#include "platform/Json.h"
#include "translations/ToldMessage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

inline constexpr const char* kDocumentFileType = "Skivora";
// Stitching holes are drawn in this palette entry whatever the file says.
inline constexpr int32_t kStitchHolePaletteIndex = 36;
// A hole farther than this from the origin along x is a damaged one and goes back to the origin.
inline constexpr float kHoleCoordinateLimit = 1000000.0f;

// The root object. backdrops are the document's trace pictures in painting order, written as
// given.
JsonValue documentToJson(const TShapeList& document, const std::vector<JsonValue>& backdrops);
// The file's bytes: byte-order mark, the one-line text, CR LF.
std::string documentFileBytes(const TShapeList& document, const std::vector<JsonValue>& backdrops);
// The same from a document's tables (memo, layers, print pages; its shapes are not read), the
// stored copies of its shapes and its groups' irons as taken with them: a copy taken on the
// window's thread is written on another, reading nothing the window changes meanwhile.
std::string documentFileBytes(const TShapeList& tables, const std::vector<std::shared_ptr<const TSK_Path>>& shapes,
                              const std::vector<JsonValue>& backdrops, const FrozenIronForms& irons);
// The same bytes handed to `sink` in pieces of about a megabyte, in order: a file is written
// without its whole text in memory.
void writeDocumentFileBytes(const TShapeList& document, const std::vector<JsonValue>& backdrops, const ByteSink& sink);
void writeDocumentFileBytes(const TShapeList& tables, const std::vector<std::shared_ptr<const TSK_Path>>& shapes,
                            const std::vector<JsonValue>& backdrops, const FrozenIronForms& irons,
                            const ByteSink& sink);
// Writes the file through a temporary file renamed over the target. Throws FileIoError.
void writeDocumentFile(const std::filesystem::path& path, const TShapeList& document,
                       const std::vector<JsonValue>& backdrops);

// A document file's bytes written over it, under the file's lock (the hidden ".<name>.lock" the
// side files use, see SideFileLock), which every window of the program holds while its temporary
// copy of the file exists. Under the lock the temporary copies a writer left when it was killed
// go first (removeLeftoverTemporaries); the lock file goes again once the write is over. A file
// larger than maxBytes is refused before a byte is written (DocumentTooLargeError): it could not
// be opened again here. Throws FileIoError (SideFileError when another window keeps the lock
// busy); the file is then as it was.
void replaceDocumentFile(const std::filesystem::path& path, std::string_view bytes, uint64_t maxBytes);
// The same for bytes `write` hands to its sink piece by piece (writeDocumentFileBytes), so that
// the file's whole text is never held. A file that grows past maxBytes is refused as it passes
// it: its temporary copy goes, the file stays as it was, and `write` runs once more to count the
// size the refusal names.
void replaceDocumentFile(const std::filesystem::path& path, const std::function<void(const ByteSink&)>& write,
                         uint64_t maxBytes);
// The document's file written so (writeDocumentFileBytes), from the document or from the copies
// taken for another thread.
void replaceDocumentFile(const std::filesystem::path& path, const TShapeList& document,
                         const std::vector<JsonValue>& backdrops, uint64_t maxBytes);
void replaceDocumentFile(const std::filesystem::path& path, const TShapeList& tables,
                         const std::vector<std::shared_ptr<const TSK_Path>>& shapes,
                         const std::vector<JsonValue>& backdrops, const FrozenIronForms& irons, uint64_t maxBytes);
// Removes the temporary copies of the document's file that killed writers left beside it: every
// one while no window is writing it (its lock is free), none while one is, and where no lock can
// be had only those untouched for an hour.
void removeDeadDocumentTemporaries(const std::filesystem::path& path);

// The size and the limit as the refusal below names them ("9.3 MB", "8.6 MB"): both in the
// limit's unit (MB, KB or bytes) and rounded alike, with a decimal or in a smaller unit where
// whole figures would read the same, so that a size past the limit never reads as the limit.
std::pair<std::string, std::string> tooLargeFigures(uint64_t bytes, uint64_t maxBytes);

// A document whose file would be too large to be read back on this machine; nothing was written.
class DocumentTooLargeError : public FileIoError, public ToldFailure {
public:
  DocumentTooLargeError(const std::filesystem::path& file, uint64_t bytes, uint64_t maxBytes);
  const ToldMessage& told() const override { return m_message; }

private:
  explicit DocumentTooLargeError(ToldMessage message) : FileIoError(message.in({})), m_message(std::move(message)) {}
  ToldMessage m_message;
};

// File bytes as UTF-8 text: a UTF-8 byte-order mark is dropped, UTF-16 with a byte-order mark is
// converted, anything else is taken as UTF-8.
std::string decodeTextFileBytes(std::string_view bytes);
// The JSON of a program file; nullopt when the text is not JSON (nested too deeply included).
std::optional<JsonDocument> parseProgramDocument(std::string_view bytes);
// The same for bytes the caller gives up (a file just read): UTF-8 text is parsed where it lies,
// without a copy of the whole text.
std::optional<JsonDocument> parseProgramDocument(std::string&& bytes);
std::optional<JsonValue> parseProgramFile(std::string_view bytes);

// What the reader needs from the editor.
struct DocumentReadContext {
  const PrickingIronGroupList* prickingIronGroups = nullptr; // may be null: no iron is known
  UnknownPrickingIrons* unknownIrons = nullptr;              // required: keeps irons the groups lack
  ShapePen pen;                                              // colour, thickness and dash of new shapes
  // Shapes on a negative layer id, which can be no layer, go to this layer, or to the file's
  // first layer when the file does not list this one either. A layer the file does not list but
  // its shapes name comes back as "Layer <id + 1>".
  int32_t activeLayer = 0;
  // Index of the palette entry matching a shape whose file gives none; -1 for no match.
  std::function<int32_t(const TSK_Path&)> paletteIndexOf;
  // Called for each shape added to the document, in order.
  std::function<void(TSK_Path&)> shapeAdded;
  // Called as each shape element of the file has been read, with the number read so far (the
  // progress of a long read); what it throws ends the reading and passes on.
  std::function<void(size_t)> shapeRead;
};

struct DocumentReadResult {
  bool isDocument = false;          // false: the file holds no JSON object; nothing was read
  int unreadableShapes = 0;         // shape objects that could not be read and were left out
  int unreadableEntries = 0;        // layer and print page entries that could not be read, left out
  std::vector<JsonValue> backdrops; // the "backdrops" elements, as stored
  bool hasMemo = false;             // "meta" held a memo
};

// Reads the file's value into the document, which the caller has emptied and freed of its layers.
// Layers first (one default layer when the file gives none; a layer listed with a negative id gets
// a new id of its own), then the shapes with their repairs (pricking irons, palette entries,
// damaged holes, shapes on unlisted layers moved to the active layer, duplicate and negative ids
// renumbered from the largest shape or group id, or into unused ids once the largest id is taken,
// zero-length lines dropped, oval ELLIPSEs turned into Béziers, line ends rounded), the
// backdrops' objects and the print pages. The intersections are the caller's: each shape's, in
// document order, with the shapes before it.
DocumentReadResult readDocumentJson(JsonNode value, TShapeList& document, const DocumentReadContext& context);
DocumentReadResult readDocumentJson(const JsonValue& value, TShapeList& document, const DocumentReadContext& context);
// The same for the bytes of a file (as parseProgramDocument takes them), which the caller gives up:
// each shape is made as its JSON is read, so the parsed form of the whole file is never held.
// Text that is not JSON reads as no document, as parseProgramDocument's nullopt does.
DocumentReadResult readDocumentFile(std::string&& bytes, TShapeList& document, const DocumentReadContext& context);

} // namespace skivora
