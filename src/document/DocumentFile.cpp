#include "document/DocumentFile.h"

#include "document/FileReplace.h"
#include "document/Options.h"
#include "document/SharedSideFile.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/FlatSet.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace skivora {

// ---- writing ---------------------------------------------------------------------------------

namespace {

// The file's pieces are handed on once they are this large: a large document is written without
// its whole text in memory.
constexpr size_t kPieceBytes = size_t(1) << 20;

// The file's bytes from the tables of `document` and the shapes `forEachShape` hands out, handed
// to `sink` piece by piece.
template <class ForEachShape>
void writeFileBytes(const TShapeList& document, ForEachShape&& forEachShape, const std::vector<JsonValue>& backdrops,
                    const FrozenIronForms* irons, const ByteSink& sink)
{
  std::string bytes = "\xEF\xBB\xBF";
  bytes.reserve(kPieceBytes + 64 * 1024);
  const auto handOn = [&] {
    sink(bytes);
    bytes.clear();
  };
  JsonWriter out(bytes);
  const auto flag = [&](const char* key, bool value) {
    out.key(key);
    out.string(value ? "-1" : "0");
  };
  out.beginObject();
  out.key("meta");
  out.beginObject();
  out.key("file_type");
  out.string(kDocumentFileType);
  out.key("version");
  out.string(kAppVersion);
  out.key("memo");
  out.string(document.FMemo);
  out.endObject();

  out.key("layers");
  out.beginArray();
  for (int32_t id : document.Layers()) {
    out.beginObject();
    out.key("id");
    out.integer(id);
    flag("chk", document.GetlayerVisible(id));
    out.key("nam");
    out.string(document.GetLayerName(id));
    flag("indp", document.GetIsIndependentLayer(id));
    out.endObject();
  }
  out.endArray();

  out.key("shapes");
  out.beginArray();
  forEachShape([&](const TSK_Path& shape) {
    shape.writeJson(out, irons);
    if (bytes.size() >= kPieceBytes) handOn();
  });
  out.endArray();

  out.key("backdrops");
  out.beginArray();
  for (const JsonValue& b : backdrops) out.value(b);
  out.endArray();

  out.key("printareas");
  out.beginArray();
  const auto& offsets = document.PrintOffset();
  const auto& targets = document.PrintTarget();
  const auto& scales = document.PrintScalePos();
  const size_t n = std::min({offsets.size(), targets.size(), scales.size()});
  for (size_t i = 0; i < n; ++i) {
    out.beginObject();
    out.key("offset");
    out.beginArray();
    out.number(double(offsets[i].x));
    out.number(double(offsets[i].y));
    out.endArray();
    out.key("target");
    out.boolean(bool(targets[i]));
    out.key("scalepos");
    out.integer(scales[i]);
    out.endObject();
  }
  out.endArray();
  out.endObject();
  bytes += "\r\n";
  handOn();
}

// The whole text of a file written piece by piece.
std::string wholeText(const std::function<void(const ByteSink&)>& write)
{
  std::string text;
  write([&text](std::string_view piece) { text += piece; });
  return text;
}

} // namespace

void writeDocumentFileBytes(const TShapeList& document, const std::vector<JsonValue>& backdrops, const ByteSink& sink)
{
  writeFileBytes(
      document,
      [&document](const auto& write) {
        for (const TSK_Path* shape : document) write(*shape);
      },
      backdrops, nullptr, sink);
}

void writeDocumentFileBytes(const TShapeList& tables, const std::vector<std::shared_ptr<const TSK_Path>>& shapes,
                            const std::vector<JsonValue>& backdrops, const FrozenIronForms& irons, const ByteSink& sink)
{
  writeFileBytes(
      tables,
      [&shapes](const auto& write) {
        for (const auto& shape : shapes) write(*shape);
      },
      backdrops, &irons, sink);
}

std::string documentFileBytes(const TShapeList& document, const std::vector<JsonValue>& backdrops)
{
  return wholeText([&](const ByteSink& sink) { writeDocumentFileBytes(document, backdrops, sink); });
}

std::string documentFileBytes(const TShapeList& tables, const std::vector<std::shared_ptr<const TSK_Path>>& shapes,
                              const std::vector<JsonValue>& backdrops, const FrozenIronForms& irons)
{
  return wholeText([&](const ByteSink& sink) { writeDocumentFileBytes(tables, shapes, backdrops, irons, sink); });
}

JsonValue documentToJson(const TShapeList& document, const std::vector<JsonValue>& backdrops)
{
  return toJsonValue(JsonDocument::parse(documentFileBytes(document, backdrops)).root());
}

void writeDocumentFile(const std::filesystem::path& path, const TShapeList& document,
                       const std::vector<JsonValue>& backdrops)
{
  replaceFileContentWith(path, [&](const ByteSink& sink) { writeDocumentFileBytes(document, backdrops, sink); });
}

namespace {

// The file a write through a link replaces, whose folder holds the temporary copies.
std::filesystem::path writtenFile(const std::filesystem::path& path)
{
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  const auto target = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : target;
}

} // namespace

std::pair<std::string, std::string> tooLargeFigures(uint64_t bytes, uint64_t maxBytes)
{
  struct Unit {
    uint64_t bytes;
    const char* name;
  };
  static constexpr Unit kUnits[] = {{uint64_t(1) << 20, " MB"}, {uint64_t(1) << 10, " KB"}, {1, " bytes"}};
  const auto figure = [](uint64_t value, const Unit& unit, int decimals) {
    return formatFixed(double(value) / double(unit.bytes), decimals) + unit.name;
  };
  // Both in the unit of the limit, so that the two read as one scale; rounded alike to the
  // nearest, at the first precision that tells them apart.
  for (const Unit& unit : kUnits) {
    if (unit.bytes > 1 && maxBytes < unit.bytes) continue;
    for (int decimals = 0; decimals <= (unit.bytes > 1 ? 1 : 0); ++decimals) {
      std::string size = figure(bytes, unit, decimals);
      std::string limit = figure(maxBytes, unit, decimals);
      if (size != limit || unit.bytes == 1) return {std::move(size), std::move(limit)};
    }
  }
  return {}; // not reached: the last unit always returns
}

namespace {

ToldMessage tooLargeMessage(const std::filesystem::path& file, uint64_t bytes, uint64_t maxBytes)
{
  auto [size, limit] = tooLargeFigures(bytes, maxBytes);
  return {"documentTooLarge",
          "%s was not written: it would be %s, more than the %s this computer can open again.",
          {file.filename().string(), std::move(size), std::move(limit)},
          {}};
}

} // namespace

DocumentTooLargeError::DocumentTooLargeError(const std::filesystem::path& file, uint64_t bytes, uint64_t maxBytes)
    : DocumentTooLargeError(tooLargeMessage(file, bytes, maxBytes))
{
}

void replaceDocumentFile(const std::filesystem::path& path, std::string_view bytes, uint64_t maxBytes)
{
  if (bytes.size() > maxBytes) throw DocumentTooLargeError(path, bytes.size(), maxBytes);
  replaceDocumentFile(
      path, [bytes](const ByteSink& sink) { sink(bytes); }, maxBytes);
}

namespace {

// The file went past the most it may hold while it was written.
struct PastTheLimit {};

} // namespace

void replaceDocumentFile(const std::filesystem::path& path, const std::function<void(const ByteSink&)>& write,
                         uint64_t maxBytes)
{
  const std::filesystem::path file = writtenFile(path);
  {
    const SideFileLock lock(file);
    // Removed while held, so that a window waiting for it takes the lock on the file under the
    // name; whether the write succeeded or not.
    struct RemovedWhileHeld {
      const SideFileLock& lock;
      const std::filesystem::path& file;
      ~RemovedWhileHeld()
      {
        std::error_code ec;
        if (lock.held()) std::filesystem::remove(sideFileLockOf(file), ec);
      }
    } lockFile{lock, file};
    removeLeftoverTemporaries(file, lock.held());
    try {
      replaceFileContentWith(file, [&](const ByteSink& sink) {
        uint64_t written = 0;
        write([&](std::string_view piece) {
          written += piece.size();
          if (written > maxBytes) throw PastTheLimit{};
          sink(piece);
        });
      });
      return;
    } catch (const PastTheLimit&) {
      // The temporary copy went; the file is as it was. Its size is told below, once the lock
      // is free again.
    }
  }
  uint64_t total = 0;
  write([&total](std::string_view piece) { total += piece.size(); });
  throw DocumentTooLargeError(path, total, maxBytes);
}

void replaceDocumentFile(const std::filesystem::path& path, const TShapeList& document,
                         const std::vector<JsonValue>& backdrops, uint64_t maxBytes)
{
  replaceDocumentFile(
      path, [&](const ByteSink& sink) { writeDocumentFileBytes(document, backdrops, sink); }, maxBytes);
}

void replaceDocumentFile(const std::filesystem::path& path, const TShapeList& tables,
                         const std::vector<std::shared_ptr<const TSK_Path>>& shapes,
                         const std::vector<JsonValue>& backdrops, const FrozenIronForms& irons, uint64_t maxBytes)
{
  replaceDocumentFile(
      path, [&](const ByteSink& sink) { writeDocumentFileBytes(tables, shapes, backdrops, irons, sink); }, maxBytes);
}

void removeDeadDocumentTemporaries(const std::filesystem::path& path)
{
  const std::filesystem::path file = writtenFile(path);
  const std::filesystem::path lockFile = sideFileLockOf(file);
  const FileLock lock(lockFile, std::chrono::milliseconds(0));
  if (lock.outcome() == FileLock::Outcome::Busy) return; // another window is writing it now
  std::error_code ec;
  removeLeftoverTemporaries(file, lock.locked());
  // A killed writer's lock file goes with its copies; removed while held, as a writer removes it.
  if (lock.locked()) std::filesystem::remove(lockFile, ec);
}

// ---- text ------------------------------------------------------------------------------------

std::string decodeTextFileBytes(std::string_view bytes)
{
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  const bool le = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  const bool be = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
  if (!le && !be) return std::string(bytes);
  std::u32string text;
  text.reserve(bytes.size() / 2);
  auto unitAt = [&](size_t i) {
    const auto b0 = uint16_t(uint8_t(bytes[i])), b1 = uint16_t(uint8_t(bytes[i + 1]));
    return le ? uint16_t(b0 | (b1 << 8)) : uint16_t((b0 << 8) | b1);
  };
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const uint16_t u = unitAt(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const uint16_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        text.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
        i += 2;
        continue;
      }
    }
    text.push_back((u >= 0xD800 && u <= 0xDFFF) ? char32_t(0xFFFD) : char32_t(u));
  }
  return codePointsToUtf8(text);
}

std::optional<JsonDocument> parseProgramDocument(std::string_view bytes)
{
  try {
    return JsonDocument::parse(decodeTextFileBytes(bytes));
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

namespace {

// The text of file bytes given up by the caller: UTF-8 stays where it lies, byte-order mark and
// all (the JSON parser steps over the mark; taking it off would move every byte of the file).
std::string programText(std::string&& bytes)
{
  const bool utf16 =
      bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
  if (utf16) return decodeTextFileBytes(bytes);
  // The parser steps over one mark only.
  if (bytes.starts_with("\xEF\xBB\xBF\xEF\xBB\xBF")) bytes.erase(0, 3);
  return std::move(bytes);
}

} // namespace

std::optional<JsonDocument> parseProgramDocument(std::string&& bytes)
{
  try {
    return JsonDocument::parse(programText(std::move(bytes)));
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

std::optional<JsonValue> parseProgramFile(std::string_view bytes)
{
  const std::optional<JsonDocument> doc = parseProgramDocument(bytes);
  if (!doc) return std::nullopt;
  return toJsonValue(doc->root());
}

// ---- reading ---------------------------------------------------------------------------------

namespace {

JsonNode member(JsonNode object, const char* key)
{
  return object.find(key);
}

// Integers stored as JSON numbers or as their text.
std::optional<int32_t> readInteger(JsonNode v)
{
  if (v.isInteger()) {
    const int64_t n = v.integer();
    if (!v.isUnsigned() || v.unsignedInteger() <= uint64_t(INT32_MAX))
      if (n >= INT32_MIN && n <= INT32_MAX) return int32_t(n);
    return std::nullopt;
  }
  if (v.isNumber()) {
    const double d = v.number();
    if (std::isfinite(d) && d >= INT32_MIN && d <= INT32_MAX) return int32_t(d);
    return std::nullopt;
  }
  if (v.isString()) return parseInt32(v.string());
  return std::nullopt;
}

// Booleans stored as "-1"/"0" (any integer text: not zero is true), "true"/"false", or JSON.
bool readFlag(JsonNode v, bool fallback)
{
  if (!v) return fallback;
  if (v.isBoolean()) return v.boolean();
  if (v.isNumber()) return v.number() != 0.0;
  if (v.isString()) {
    const std::string_view s = v.string();
    if (auto n = parseInt32(s)) return *n != 0;
    std::string lower;
    for (char c : s)
      if (c != ' ') lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
  }
  return fallback;
}

std::string readString(JsonNode v)
{
  return std::string(v.string());
}

// The layers in the file; returns how many entries were not layers at all.
int readLayers(JsonNode root, TShapeList& document)
{
  int unreadable = 0;
  if (const JsonNode layers = member(root, "layers"); layers.isArray()) {
    for (const JsonNode el : layers.elements()) {
      if (!el.isObject()) {
        ++unreadable;
        continue;
      }
      const int32_t id = readInteger(member(el, "id")).value_or(-1);
      int32_t made = 0;
      try {
        made = document.addLayer(id, readString(member(el, "nam")), readFlag(member(el, "chk"), true));
      } catch (const ShapeListError&) {
        continue; // a second layer of the same id: the first one stands
      }
      if (const JsonNode indp = member(el, "indp")) document.SetIsIndependentLayer(made, readFlag(indp, false));
    }
  }
  if (document.Layers().empty()) document.addLayer(-1, "", true);
  return unreadable;
}

void resetDamagedHole(TSK_Path& hole)
{
  const TPointF centre = hole.GetCenter();
  if (!(std::fabs(centre.x) > kHoleCoordinateLimit || std::fabs(hole.FStartPt.x) > kHoleCoordinateLimit)) return;
  hole.FCenter = hole.FStartPt = hole.FEndPt = TPointF(0.0f, 0.0f);
  TPathData square;
  square.MoveTo({0.0f, 0.0f});
  square.LineTo({10.0f, 0.0f});
  square.LineTo({10.0f, 10.0f});
  square.LineTo({0.0f, 10.0f});
  square.ClosePath();
  hole.SetData(square);
}

// An ELLIPSE whose axes differ is stored as Béziers: pieces of the same outline, style, layer and
// group, on the ellipse's own layer so that opening a file never moves a shape to another layer.
std::vector<std::unique_ptr<TSK_Path>> ovalToBeziers(const TSK_Path& oval)
{
  const ShapePen pen{oval.FPalletIndex, oval.FColor, oval.FThickness, oval.FDash};
  const TPointF c = oval.FCenter;
  auto pieces = ArcToBezierSegments(c, c + TPointF(0.0f, oval.FHeight / 2.0f), c + TPointF(oval.FWidth / 2.0f, 0.0f),
                                    0.0f, float(2.0 * std::numbers::pi), pen);
  for (auto& piece : pieces) {
    piece->SetSelected(oval.FSelected);
    piece->FOpacity = oval.FOpacity;
    piece->FGroupID = oval.FGroupID;
    piece->FLayerID = oval.FLayerID;
  }
  return pieces;
}

bool isFinite(const TPointF& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool hasFinitePoints(const TSK_Path& s)
{
  const auto& pts = s.Data().points();
  return isFinite(s.FStartPt) && isFinite(s.FEndPt) && isFinite(s.FBezierCp1) && isFinite(s.FBezierCp2) &&
         std::all_of(pts.begin(), pts.end(), [](const TPathPoint& p) { return isFinite(p.Point); });
}

// The print pages in the file; returns how many entries had no readable position.
int readPrintPages(JsonNode root, TShapeList& document)
{
  const JsonNode pages = member(root, "printareas");
  if (!pages.isArray()) return 0;
  int unreadable = 0;
  document.PrintOffset().clear();
  document.PrintTarget().clear();
  document.PrintScalePos().clear();
  for (const JsonNode el : pages.elements()) {
    const JsonNode offset = member(el, "offset");
    if (!offset) {
      ++unreadable;
      continue;
    }
    TPointF p;
    try {
      p = JsonToPointF(offset);
    } catch (const JsonError&) {
      ++unreadable; // a page without a readable position is left out
      continue;
    }
    document.PrintOffset().push_back(p);
    document.PrintTarget().push_back(readFlag(member(el, "target"), true));
    document.PrintScalePos().push_back(readInteger(member(el, "scalepos")).value_or(0));
  }
  if (document.PrintOffset().empty()) document.clearPrintPagesInfo();
  return unreadable;
}

bool isZeroLengthLine(const TSK_Path& shape)
{
  return isKind(shape, TShapeKind::Line) && IsSamePoint(shape.FStartPt, shape.FEndPt, 0.0f);
}

// The shape elements of a file read as far as each alone tells: its pricking iron and its own
// fields, null for one that cannot be read. The repairs that need the file's layers and the
// other shapes follow once the whole file is read.
class ShapeElements {
public:
  explicit ShapeElements(const DocumentReadContext& context)
      : m_context(context), m_ironsBefore(context.unknownIrons->count())
  {
  }

  // The elements read so far are dropped, and the irons made for them.
  void clear()
  {
    m_shapes.clear();
    m_noLength.clear();
    m_context.unknownIrons->forgetAfter(m_ironsBefore);
  }
  void add(JsonNode el)
  {
    static const PrickingIronGroupList noGroups;
    const PrickingIronGroupList& groups = m_context.prickingIronGroups ? *m_context.prickingIronGroups : noGroups;
    std::shared_ptr<const TPrickingIron> iron = PrickingIronForShapeJson(el, groups, *m_context.unknownIrons);
    const ShapePen& pen = m_context.pen;
    auto shape = std::make_unique<TSK_Path>(-1, pen.color, pen.thickness, pen.dash, -1);
    try {
      shape->loadJson(el, std::move(iron));
    } catch (const std::exception&) {
      shape.reset();
    }
    // A line's ends are rounded here, while the shape is fresh in the cache, rather than in a
    // second walk over every shape. A line of no length as read is left as it is, to be dropped.
    const bool noLength = shape && isZeroLengthLine(*shape);
    if (shape && !noLength) RoundLineEnds(*shape);
    m_shapes.push_back(std::move(shape));
    m_noLength.push_back(noLength);
    if (m_context.shapeRead) m_context.shapeRead(m_shapes.size());
  }
  std::vector<std::unique_ptr<TSK_Path>>& shapes() { return m_shapes; }
  // Per shape: a line of no length as read (rounding may give others no length: they stay).
  const std::vector<bool>& noLength() const { return m_noLength; }

private:
  const DocumentReadContext& m_context;
  const int m_ironsBefore;
  std::vector<std::unique_ptr<TSK_Path>> m_shapes;
  std::vector<bool> m_noLength;
};

void requireIronKeeper(const DocumentReadContext& context)
{
  if (!context.unknownIrons) throw std::invalid_argument("readDocumentJson: no keeper of unknown pricking irons");
}

// Everything of the root object but the shape elements, which come read as far as they alone
// tell (used only when the root's "shapes" is an array).
DocumentReadResult readDocumentParts(JsonNode root, ShapeElements& read, TShapeList& document,
                                     const DocumentReadContext& context)
{
  DocumentReadResult result;
  if (!root.isObject()) return result;
  result.isDocument = true;

  if (const JsonNode memo = member(member(root, "meta"), "memo"); memo.isString()) {
    document.FMemo = memo.string();
    result.hasMemo = true;
  }

  result.unreadableEntries += readLayers(root, document);
  // A shape naming a layer the file does not list brings that layer back (restoreLayers, once the
  // file is read). A negative id can be no layer: such a layer would be saved and read back as a
  // new id, one more layer on every save, so the shape goes to the active layer instead.
  const int32_t homeLayer = document.hasLayer(context.activeLayer) ? context.activeLayer : document.Layers().front();

  auto addShape = [&](std::unique_ptr<TSK_Path> shape) {
    TSK_Path* added = shape.get();
    const int32_t layer = added->FLayerID;
    document.add(std::move(shape), layer);
    if (context.shapeAdded) context.shapeAdded(*added);
    return added;
  };

  std::vector<TSK_Path*> renumber; // in file order
  std::vector<std::unique_ptr<TSK_Path>>& elements = read.shapes();
  if (member(root, "shapes").isArray()) {
    // A file of many shapes asks once per shape: a flat table, no allocation per id.
    FlatSet<int32_t, -1> seenIds(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
      std::unique_ptr<TSK_Path>& shape = elements[i];
      if (!shape) {
        ++result.unreadableShapes;
        continue;
      }

      if (shape->FLayerID < 0 && !document.hasLayer(shape->FLayerID)) shape->FLayerID = homeLayer;
      if (shape->FPalletIndex < 0) {
        const int32_t index = context.paletteIndexOf ? context.paletteIndexOf(*shape) : -1;
        shape->FPalletIndex = index < 0 ? 0 : index;
      }
      if (isKind(*shape, TShapeKind::StitchHole)) {
        shape->FPalletIndex = kStitchHolePaletteIndex;
        resetDamagedHole(*shape);
      }

      const bool needsNewId = shape->ID() < 0 || !seenIds.insert(shape->ID());

      if (read.noLength()[i]) {
        shape.reset();
        continue;
      }
      if (isKind(*shape, TShapeKind::Ellipse) && std::fabs(shape->FWidth - shape->FHeight) > 0.01f) {
        auto pieces = ovalToBeziers(*shape);
        shape.reset();
        // An oval at the edge of the float range has control points beyond it: such pieces
        // could not be saved as they are, so the oval counts as unreadable.
        if (!std::all_of(pieces.begin(), pieces.end(), [](const auto& p) { return hasFinitePoints(*p); })) {
          ++result.unreadableShapes;
          continue;
        }
        // The pieces need ids of their own.
        for (auto& piece : pieces) renumber.push_back(addShape(std::move(piece)));
        continue;
      }
      TSK_Path* kept = addShape(std::move(shape)); // its ends were rounded as it was read
      if (needsNewId) renumber.push_back(kept);
    }
  }
  elements.clear();

  document.updateLastID();
  const std::vector<int32_t> ids = document.getNextIDs(renumber.size());
  for (size_t i = 0; i < renumber.size(); ++i) renumber[i]->updateId(ids[i]);

  if (const JsonNode backdrops = member(root, "backdrops"); backdrops.isArray())
    for (const JsonNode el : backdrops.elements()) result.backdrops.push_back(toJsonValue(el));

  result.unreadableEntries += readPrintPages(root, document);
  return result;
}

} // namespace

DocumentReadResult readDocumentJson(const JsonValue& root, TShapeList& document, const DocumentReadContext& context)
{
  return readDocumentJson(JsonDocument::fromValue(root).root(), document, context);
}

DocumentReadResult readDocumentJson(JsonNode root, TShapeList& document, const DocumentReadContext& context)
{
  requireIronKeeper(context);
  ShapeElements elements(context);
  if (!root.isObject()) return {};
  if (const JsonNode shapes = member(root, "shapes"); shapes.isArray())
    for (const JsonNode el : shapes.elements()) elements.add(el);
  return readDocumentParts(root, elements, document, context);
}

DocumentReadResult readDocumentFile(std::string&& bytes, TShapeList& document, const DocumentReadContext& context)
{
  requireIronKeeper(context);
  ShapeElements elements(context);
  // Each array of that name starts afresh: the last one is the file's.
  const JsonStreamedArray shapes{"shapes", [&] { elements.clear(); }, [&](JsonNode el) { elements.add(el); }};
  std::optional<JsonDocument> json;
  try {
    json = JsonDocument::parse(programText(std::move(bytes)), shapes);
  } catch (const JsonError&) {
    // Not JSON: nothing of it was read, no iron kept for it either.
    elements.clear();
    return {};
  }
  if (!member(json->root(), "shapes").isArray()) elements.clear();
  return readDocumentParts(json->root(), elements, document, context);
}

} // namespace skivora
