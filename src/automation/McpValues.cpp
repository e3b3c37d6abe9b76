/*
 * Turns request text into checked values and writes replies as JSON. A body goes through
 * McpBody::parse, and its nodes then pass through typed readers that throw McpError naming the
 * value, while the palette and layer lookups fall back to a default instead. McpFloat builds on
 * McpNumber, McpPoint on McpFloat and McpDistinctIds on McpInteger, so their checks stack. Replies
 * are built as strings or through a JsonWriter the caller passes in, where McpShapeToJson nests
 * the point and outline writers.
 */
#include "automation/McpValues.h"

#include "canvas/LinePalette.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace skivora {
namespace {

std::string quoted(std::string_view name)
{
  return "\"" + std::string(name) + "\"";
}

// Does not return, so the readers can go straight on to use a value after their checks.
[[noreturn]] void failValue(std::string_view name, const char* what)
{
  throw McpError(quoted(name) + " " + what);
}

} // namespace

int32_t McpIdFromPath(std::string_view path)
{
  const size_t slash = path.rfind('/');
  std::string_view text = slash == std::string_view::npos ? path : path.substr(slash + 1);
  bool negative = false;
  // The sign comes before the base prefix: "-$10" reads as -16.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && equalsIgnoringAsciiCase(text.substr(0, 2), "0x")) {
    base = 16;
    text.remove_prefix(2);
  }
  // Nothing is left for "", "-", "$" or a path ending in "/".
  if (text.empty()) return -1;
  int64_t value = 0;
  for (const char c : text) {
    const int digit = base == 16 ? hexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return -1;
    // The limit below is checked after each digit, so value is at most 0xFFFFFFFF here and the
    // multiplication cannot overflow 64 bits, however long the text.
    value = value * base + digit;
    // Beyond 32 bits (hexadecimal may name the negative half, as the run time's reading does).
    if (value > (base == 16 ? int64_t(0xFFFFFFFF) : int64_t(0x80000000))) return -1;
  }
  // Hexadecimal above 0x7FFFFFFF wraps to the negative half: "$FFFFFFFE" is 4294967294 -
  // 4294967296 = -2.
  if (base == 16 && value > std::numeric_limits<int32_t>::max()) value -= int64_t(1) << 32;
  if (negative) value = -value;
  // The loop lets decimal 2147483648 through because "-2147483648" is valid; without the minus
  // sign it is rejected here.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return -1;
  return int32_t(value);
}

double McpNumber(JsonNode value, std::string_view name)
{
  if (!value) failValue(name, "is missing");
  if (!value.isNumber()) failValue(name, "is not a number");
  const double v = value.number();
  if (!std::isfinite(v)) failValue(name, "is out of range");
  return v;
}

float McpFloat(JsonNode value, std::string_view name)
{
  const double v = McpNumber(value, name);
  // Checked before narrowing, since converting a double outside float's range is undefined: 1e39
  // passes McpNumber but fails here.
  if (std::fabs(v) > double(std::numeric_limits<float>::max())) failValue(name, "is out of range");
  return float(v);
}

int32_t McpInteger(JsonNode value, std::string_view name)
{
  if (!value) failValue(name, "is missing");
  if (!value.isNumber()) failValue(name, "is not a number");
  if (!value.isInteger()) failValue(name, "is not a whole number");
  // Large unsigned values are refused before integer() reads them as signed.
  if (value.isUnsigned() && value.unsignedInteger() > uint64_t(std::numeric_limits<int32_t>::max()))
    failValue(name, "is out of range");
  const int64_t v = value.integer();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    failValue(name, "is out of range");
  return int32_t(v);
}

std::string_view McpString(JsonNode value, std::string_view name)
{
  if (!value) failValue(name, "is missing");
  if (!value.isString()) failValue(name, "is not a string");
  return value.string();
}

bool McpBoolean(JsonNode value, std::string_view name)
{
  if (!value) failValue(name, "is missing");
  if (!value.isBoolean()) failValue(name, "is not a Boolean");
  return value.boolean();
}

std::optional<McpBody> McpBody::parse(std::string_view text)
{
  try {
    auto doc = std::make_unique<JsonDocument>(JsonDocument::parse(std::string(text), kMcpMaxBodyNesting));
    if (!doc->root().isObject()) return std::nullopt;
    // The root is checked first, so a McpBody always holds an object. Only JsonError becomes
    // nullopt; other exceptions pass through.
    return McpBody(std::move(doc));
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

std::string McpErrorReply(std::string_view message)
{
  // jsonQuoteAsRequired supplies the quotes around the message as well as the escapes.
  return R"({"error":)" + jsonQuoteAsRequired(message) + "}";
}

std::string McpOutOfRangeReply(std::string_view key)
{
  return McpErrorReply(std::string(key) + " out of range");
}

std::string McpUpToThreeDecimals(double value)
{
  std::string text = formatFixed(value, 3);
  while (text.back() == '0') text.pop_back();
  // The point stops the zero trimming, so whole-number zeros survive: "10.000" becomes "10." and
  // then "10", while "2.500" becomes "2.5".
  if (text.back() == '.') text.pop_back();
  // A small negative such as -0.0001 rounds to "-0.000" and is trimmed to "-0".
  return text == "-0" ? "0" : text;
}

std::string McpIdList(const std::vector<int32_t>& ids)
{
  std::string out = "[";
  for (const int32_t id : ids) {
    // More than the opening bracket means an id is already written.
    if (out.size() > 1) out += ',';
    out += std::to_string(id);
  }
  return out + "]";
}

std::vector<int32_t> McpDistinctIds(JsonNode list, std::string_view key)
{
  if (!list.isArray()) throw McpError("\"" + std::string(key) + "\" is not an array");
  std::vector<int32_t> ids;
  std::unordered_set<int32_t> seen;
  for (const JsonNode element : list.elements()) {
    const int32_t id = McpInteger(element, key);
    // insert reports true only for a new id, so [5,3,5] gives 5,3. One bad element throws and the
    // whole list is lost.
    if (seen.insert(id).second) ids.push_back(id);
  }
  return ids;
}

int McpPaletteFromBody(const McpContext& ctx, const McpBody* body)
{
  // A negative selected index becomes 0, so the result is never negative.
  int index = std::max(0, ctx.palette.GetSelectedPalletIndex());
  if (body) {
    const JsonNode given = (*body)["paletteIdx"];
    if (given.isInteger()) {
      const int64_t a = given.integer() - 1;
      if (!given.isUnsigned() || given.unsignedInteger() <= uint64_t(std::numeric_limits<int64_t>::max())) {
        // With "paletteIdx" 3, a is 2; 0 gives -1 and keeps the selected entry.
        if (a >= 0 && a < ctx.palette.size()) index = int(a);
      }
    }
  }
  return index;
}

int32_t McpLayerFromBody(const McpBody* body, const TShapeList& document, int32_t defaultLayer)
{
  if (!body) return defaultLayer;
  const JsonNode given = (*body)["layerId"];
  if (!given.isInteger() || (given.isUnsigned() && given.unsignedInteger() > uint64_t(INT32_MAX))) return defaultLayer;
  const int64_t id = given.integer();
  // The range test must come before hasLayer, or the cast could turn a large number into the id of
  // an existing layer.
  if (id < INT32_MIN || id > INT32_MAX || !document.hasLayer(int32_t(id))) return defaultLayer;
  return int32_t(id);
}

void PointToJson(JsonWriter& out, TPointF point)
{
  out.beginObject();
  out.key("x");
  out.number(point.x);
  out.key("y");
  out.number(point.y);
  out.endObject();
}

const char* PathKindLetter(TPathPointKind kind)
{
  switch (kind) {
  case TPathPointKind::MoveTo:
    return "M";
  case TPathPointKind::LineTo:
    return "L";
  case TPathPointKind::CurveTo:
    return "C";
  case TPathPointKind::Close:
    return "Z";
  }
  // Reached only by a value outside the four kinds.
  return "?";
}

void PathDataToJson(JsonWriter& out, const TPathData& data)
{
  out.beginArray();
  for (int i = 0; i < data.Count(); ++i) {
    const TPathPoint& p = data.Points(i);
    out.beginObject();
    out.key("kind");
    // Every point gets coordinates, a closing "Z" included.
    out.string(PathKindLetter(p.Kind));
    out.key("x");
    out.number(p.Point.x);
    out.key("y");
    out.number(p.Point.y);
    out.endObject();
  }
  out.endArray();
}

void McpShapeToJson(JsonWriter& out, TSK_Path& shape)
{
  // The centre first: for a free outline it also refreshes the stored ends written before it.
  const TPointF center = shape.GetCenter();
  const TRectF box = shape.getBoundary(false);
  out.beginObject();
  out.key("id");
  out.integer(shape.ID());
  out.key("shapeType");
  out.string(shape.TypeText());
  out.key("paletteIdx");
  // Back to the 1-based number McpPaletteFromBody reads; widened first so that adding 1 cannot
  // overflow.
  out.integer(int64_t(shape.FPalletIndex) + 1);
  out.key("layerId");
  out.integer(shape.FLayerID);
  out.key("selected");
  out.boolean(shape.FSelected);
  out.key("startPt");
  PointToJson(out, shape.FStartPt);
  out.key("endPt");
  PointToJson(out, shape.FEndPt);
  out.key("center");
  PointToJson(out, center);
  out.key("bbox");
  out.beginObject();
  out.key("x");
  out.number(box.Left);
  out.key("y");
  out.number(box.Top);
  out.key("width");
  out.number(box.width());
  out.key("height");
  out.number(box.height());
  out.endObject();
  out.key("rotation");
  out.number(shape.FRotation);
  out.key("length");
  out.number(shape.calcTotalLength());
  out.key("prevStitchID");
  out.integer(shape.FPrevStitchID);
  out.key("nextStitchID");
  out.integer(shape.FNextStitchID);
  // Both control point keys are written for every shape, with null for other kinds, so the set of
  // keys stays the same.
  const bool bezier = isKind(shape, TShapeKind::Bezier);
  out.key("bezierCp1");
  if (bezier)
    PointToJson(out, shape.FBezierCp1);
  else
    out.value(nullptr);
  out.key("bezierCp2");
  if (bezier)
    PointToJson(out, shape.FBezierCp2);
  else
    out.value(nullptr);
  out.key("data");
  PathDataToJson(out, shape.Data());
  out.endObject();
}

TPointF McpPoint(JsonNode point, std::string_view name)
{
  if (!point.isObject()) throw McpError("\"" + std::string(name) + "\" is not an object {\"x\",\"y\"}");
  // Braces evaluate left to right, so a bad x is reported before a bad y. These failures name "x"
  // or "y", not the point's own name.
  return {McpFloat(point.find("x"), "x"), McpFloat(point.find("y"), "y")};
}

} // namespace skivora
