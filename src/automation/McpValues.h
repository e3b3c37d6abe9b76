#pragma once
// Reading requests and writing replies of the automation interface: ids from paths, JSON bodies
// with their typed values, the palette entry and layer a body names, and shapes, points and
// outlines written through the shared JSON writer.
//
// Values from outside are checked before they are used: a number where a number is read, whole
// numbers within 32 bits for counts and ids, coordinates within the single-precision range.
// What fails is an McpError, which the dispatch answers with status 500.
#include "automation/McpContext.h"
#include "platform/AsciiText.h"
#include "platform/Json.h"
#include "platform/PathData.h"
#include "platform/PointF.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

// Bodies nested deeper than this are not JSON to the interface.
inline constexpr int kMcpMaxBodyNesting = 64;

// The text after the last "/" of the path (the whole path without one) as a 32-bit integer:
// optional sign, decimal digits, or hexadecimal digits after "$" or "0x"; -1 when it is not one.
int32_t McpIdFromPath(std::string_view path);

// The value of one key of a body or of an object inside it, read as the routes read values.
// `name` names the value in the failure's message.
double McpNumber(JsonNode value, std::string_view name);
// A coordinate, length or angle: a number within the single-precision range.
float McpFloat(JsonNode value, std::string_view name);
// A count or id: a number written without fraction or exponent, within 32 bits.
int32_t McpInteger(JsonNode value, std::string_view name);
std::string_view McpString(JsonNode value, std::string_view name);
bool McpBoolean(JsonNode value, std::string_view name);

// A request body that is a JSON object.
class McpBody {
public:
  // Nullopt for anything but an object (unparsable text, nothing, an array, a bare value, or
  // nesting deeper than kMcpMaxBodyNesting): the routes answer "invalid JSON body".
  static std::optional<McpBody> parse(std::string_view text);

  JsonNode root() const { return m_doc->root(); }
  bool has(std::string_view key) const { return bool(root().find(key)); }
  JsonNode operator[](std::string_view key) const { return root().find(key); }

  // Required values: a missing key fails like a wrong type.
  double number(std::string_view key) const { return McpNumber(root().find(key), key); }
  float floatValue(std::string_view key) const { return McpFloat(root().find(key), key); }
  int32_t integer(std::string_view key) const { return McpInteger(root().find(key), key); }

private:
  explicit McpBody(std::unique_ptr<JsonDocument> doc) : m_doc(std::move(doc)) {}
  std::unique_ptr<JsonDocument> m_doc; // nodes point into it: kept in place
};

// The reply {"error":"<message>"}, the message escaped as JSON needs.
std::string McpErrorReply(std::string_view message);
// The reply to a body that is not a JSON object.
inline constexpr const char* kMcpInvalidBody = R"({"error":"invalid JSON body"})";
// {"error":"<key> out of range"}: a value beyond what one request may ask for.
std::string McpOutOfRangeReply(std::string_view key);
// "0.###": up to three decimals, trailing zeros dropped, never "-0".
std::string McpUpToThreeDecimals(double value);
// The ids as a JSON array: [3,5,8].
std::string McpIdList(const std::vector<int32_t>& ids);

// An id list of a body (an array of whole numbers, McpError otherwise), each id once in the order
// first named: a repeated id counts once. The body's size limit bounds the list.
std::vector<int32_t> McpDistinctIds(JsonNode list, std::string_view key);

// The palette entry a body names by its 1-based "paletteIdx"; the selected entry when the key is
// missing, not a number or out of range. Returns the 0-based index.
int McpPaletteFromBody(const McpContext& ctx, const McpBody* body);
// The layer a body names by "layerId"; the default when the key is missing, not a whole number
// or names no layer of the document (a shape there would be hidden for good).
int32_t McpLayerFromBody(const McpBody* body, const TShapeList& document, int32_t defaultLayer);

// {"x":..,"y":..}.
void PointToJson(JsonWriter& out, TPointF point);
// A point given as {"x":..,"y":..}: McpError when it is not an object or a coordinate is not a
// number within float range.
TPointF McpPoint(JsonNode point, std::string_view name);
// "M", "L", "C", "Z".
const char* PathKindLetter(TPathPointKind kind);
// The outline as an array of {"kind","x","y"}.
void PathDataToJson(JsonWriter& out, const TPathData& data);
// One shape in detail: id, kind, palette entry (1-based), layer, selection, ends, centre, box,
// rotation, length, stitch links, control points (null unless a Bézier) and outline.
void McpShapeToJson(JsonWriter& out, TSK_Path& shape);

} // namespace skivora
