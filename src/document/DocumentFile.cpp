#include "document/DocumentFile.h"

#include "document/FileReplace.h"
#include "document/Options.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <unordered_set>

namespace skivora {

// ---- writing ---------------------------------------------------------------------------------

namespace {

JsonValue flagText(bool b)
{
  return b ? "-1" : "0";
}

} // namespace

JsonValue documentToJson(const TShapeList& document, const std::vector<JsonValue>& backdrops)
{
  JsonValue root = JsonValue::object();
  JsonValue meta = JsonValue::object();
  meta["file_type"] = kDocumentFileType;
  meta["version"] = kAppVersion;
  meta["memo"] = document.FMemo;
  root["meta"] = std::move(meta);

  JsonValue layers = JsonValue::array();
  for (int32_t id : document.Layers()) {
    JsonValue layer = JsonValue::object();
    layer["id"] = id;
    layer["chk"] = flagText(document.GetlayerVisible(id));
    layer["nam"] = document.GetLayerName(id);
    layer["indp"] = flagText(document.GetIsIndependentLayer(id));
    layers.push_back(std::move(layer));
  }
  root["layers"] = std::move(layers);

  JsonValue shapes = JsonValue::array();
  shapes.get_ref<JsonValue::array_t&>().reserve(size_t(document.count()));
  for (const TSK_Path* shape : document) shapes.push_back(shape->toJson());
  root["shapes"] = std::move(shapes);

  JsonValue pictures = JsonValue::array();
  for (const JsonValue& b : backdrops) pictures.push_back(b);
  root["backdrops"] = std::move(pictures);

  JsonValue pages = JsonValue::array();
  const auto& offsets = document.PrintOffset();
  const auto& targets = document.PrintTarget();
  const auto& scales = document.PrintScalePos();
  const size_t n = std::min({offsets.size(), targets.size(), scales.size()});
  for (size_t i = 0; i < n; ++i) {
    JsonValue page = JsonValue::object();
    page["offset"] = PointFToJson(offsets[i]);
    page["target"] = bool(targets[i]);
    page["scalepos"] = scales[i];
    pages.push_back(std::move(page));
  }
  root["printareas"] = std::move(pages);
  return root;
}

std::string documentFileBytes(const TShapeList& document, const std::vector<JsonValue>& backdrops)
{
  return jsonFileBytes(documentToJson(document, backdrops));
}

void writeDocumentFile(const std::filesystem::path& path, const TShapeList& document,
                       const std::vector<JsonValue>& backdrops)
{
  replaceFileContent(path, documentFileBytes(document, backdrops));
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

std::optional<JsonValue> parseProgramFile(std::string_view bytes)
{
  try {
    return parseJsonText(decodeTextFileBytes(bytes));
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

// ---- reading ---------------------------------------------------------------------------------

namespace {

const JsonValue* member(const JsonValue& object, const char* key)
{
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Integers stored as JSON numbers or as their text.
std::optional<int32_t> readInteger(const JsonValue* v)
{
  if (!v) return std::nullopt;
  if (v->is_number_integer() || v->is_number_unsigned()) {
    const int64_t n = v->get<int64_t>();
    if (n >= INT32_MIN && n <= INT32_MAX) return int32_t(n);
    return std::nullopt;
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    if (std::isfinite(d) && d >= INT32_MIN && d <= INT32_MAX) return int32_t(d);
    return std::nullopt;
  }
  if (v->is_string()) return parseInt32(v->get_ref<const std::string&>());
  return std::nullopt;
}

// Booleans stored as "-1"/"0" (any integer text: not zero is true), "true"/"false", or JSON.
bool readFlag(const JsonValue* v, bool fallback)
{
  if (!v) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0.0;
  if (v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    if (auto n = parseInt32(s)) return *n != 0;
    std::string lower;
    for (char c : s)
      if (c != ' ') lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
  }
  return fallback;
}

std::string readString(const JsonValue* v)
{
  return (v && v->is_string()) ? v->get<std::string>() : std::string();
}

void readLayers(const JsonValue& root, TShapeList& document)
{
  if (const JsonValue* layers = member(root, "layers"); layers && layers->is_array()) {
    for (const JsonValue& el : *layers) {
      if (!el.is_object()) continue;
      const int32_t id = readInteger(member(el, "id")).value_or(-1);
      int32_t made = 0;
      try {
        made = document.addLayer(id, readString(member(el, "nam")), readFlag(member(el, "chk"), true));
      } catch (const ShapeListError&) {
        continue; // a second layer of the same id: the first one stands
      }
      if (const JsonValue* indp = member(el, "indp")) document.SetIsIndependentLayer(made, readFlag(indp, false));
    }
  }
  if (document.Layers().empty()) document.addLayer(-1, "", true);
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
  hole.Data() = square;
  hole.resetBoundary();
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

void readPrintPages(const JsonValue& root, TShapeList& document)
{
  const JsonValue* pages = member(root, "printareas");
  if (!pages || !pages->is_array()) return;
  document.PrintOffset().clear();
  document.PrintTarget().clear();
  document.PrintScalePos().clear();
  for (const JsonValue& el : *pages) {
    const JsonValue* offset = member(el, "offset");
    if (!offset) continue;
    TPointF p;
    try {
      p = JsonToPointF(*offset);
    } catch (const JsonError&) {
      continue; // a page without a readable position is left out
    }
    document.PrintOffset().push_back(p);
    document.PrintTarget().push_back(readFlag(member(el, "target"), true));
    document.PrintScalePos().push_back(readInteger(member(el, "scalepos")).value_or(0));
  }
  if (document.PrintOffset().empty()) document.clearPrintPagesInfo();
}

} // namespace

DocumentReadResult readDocumentJson(const JsonValue& root, TShapeList& document, const DocumentReadContext& context)
{
  if (!context.unknownIrons) throw std::invalid_argument("readDocumentJson: no keeper of unknown pricking irons");
  DocumentReadResult result;
  if (!root.is_object()) return result;
  result.isDocument = true;

  if (const JsonValue* memo = member(root, "meta") ? member(*member(root, "meta"), "memo") : nullptr;
      memo && memo->is_string()) {
    document.FMemo = memo->get<std::string>();
    result.hasMemo = true;
  }

  readLayers(root, document);
  // A shape naming a layer the file does not list would bring that layer back on every open (one
  // more on each save for a negative id): it goes to the active layer instead, once.
  const int32_t homeLayer = document.hasLayer(context.activeLayer) ? context.activeLayer : document.Layers().front();

  auto addShape = [&](std::unique_ptr<TSK_Path> shape) {
    TSK_Path* added = shape.get();
    const int32_t layer = added->FLayerID;
    document.add(std::move(shape), layer);
    if (context.shapeAdded) context.shapeAdded(*added);
    return added;
  };

  static const PrickingIronGroupList noGroups;
  const PrickingIronGroupList& groups = context.prickingIronGroups ? *context.prickingIronGroups : noGroups;
  UnknownPrickingIrons& unknown = *context.unknownIrons;

  std::vector<TSK_Path*> renumber; // in file order
  if (const JsonValue* shapes = member(root, "shapes"); shapes && shapes->is_array()) {
    std::unordered_set<int32_t> seenIds;
    seenIds.reserve(shapes->size());
    for (const JsonValue& el : *shapes) {
      std::shared_ptr<const TPrickingIron> iron = PrickingIronForShapeJson(el, groups, unknown);
      auto shape = std::make_unique<TSK_Path>(-1, context.pen.color, context.pen.thickness, context.pen.dash, -1);
      try {
        shape->loadJson(el, std::move(iron));
      } catch (const std::exception&) {
        ++result.unreadableShapes;
        continue;
      }

      if (!document.hasLayer(shape->FLayerID)) shape->FLayerID = homeLayer;
      if (shape->FPalletIndex < 0) {
        const int32_t index = context.paletteIndexOf ? context.paletteIndexOf(*shape) : -1;
        shape->FPalletIndex = index < 0 ? 0 : index;
      }
      if (isKind(*shape, TShapeKind::StitchHole)) {
        shape->FPalletIndex = kStitchHolePaletteIndex;
        resetDamagedHole(*shape);
      }

      const bool needsNewId = shape->ID() < 0 || !seenIds.insert(shape->ID()).second;

      if (isKind(*shape, TShapeKind::Line) && IsSamePoint(shape->FStartPt, shape->FEndPt, 0.0f)) continue;
      if (isKind(*shape, TShapeKind::Ellipse) && std::fabs(shape->FWidth - shape->FHeight) > 0.01f) {
        auto pieces = ovalToBeziers(*shape);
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
      RoundLineEnds(*shape);
      TSK_Path* kept = addShape(std::move(shape));
      if (needsNewId) renumber.push_back(kept);
    }
  }

  document.updateLastID();
  const std::vector<int32_t> ids = document.getNextIDs(renumber.size());
  for (size_t i = 0; i < renumber.size(); ++i) renumber[i]->updateId(ids[i]);

  if (const JsonValue* backdrops = member(root, "backdrops"); backdrops && backdrops->is_array())
    result.backdrops.assign(backdrops->begin(), backdrops->end());

  readPrintPages(root, document);
  return result;
}

} // namespace skivora
