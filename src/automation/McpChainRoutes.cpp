// Offsetting shapes one by one or as a joined chain, measuring the route between two points along
// the drawing, and smoothing chains of lines, arcs and Béziers. Every value of a request is read
// and checked before anything changes; a request that makes or moves nothing takes no undo step.
#include "automation/McpRoutes.h"
#include "automation/McpValues.h"
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/LayerState.h"
#include "document/StitchState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/PathConnection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/ChainPricking.h"
#include "tools/ChainSmoothing.h"
#include "tools/Offsetting.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <optional>
#include <set>
#include <unordered_map>

namespace skivora {
namespace {

// A smart offset orders its pieces by trying each as the start: the work grows with the cube of
// their number, so one request may name no more than the smoothing follows along a chain.
constexpr size_t kMaxSmartOffsetPieces = 500;
// The route chain is cut here, so a cycle of predecessors cannot make the reply endless.
constexpr size_t kMaxRouteChain = 1000;

TSK_Path* findShape(const TShapeList& document, int32_t id)
{
  for (TSK_Path* shape : document)
    if (shape && shape->ID() == id) return shape;
  return nullptr;
}

// What both offset routes read alike: the distance, the side and where the new shapes go.
struct OffsetRequest {
  float distance = 0.0f;
  TPointF direction;
  int paletteOverride = -1; // 0-based; -1: each new shape takes its source's entry
  int32_t layer = 0;
};

// "directionPoint" must be an object with the numbers "x" and "y".
TPointF directionPointOf(const McpBody& body)
{
  return McpPoint(body["directionPoint"], "directionPoint");
}

// The values after the presence checks; nullopt with `refusal` set when a value is refused.
std::optional<OffsetRequest> readOffsetRequest(const McpContext& ctx, const McpBody& body, std::string& refusal)
{
  OffsetRequest out;
  out.distance = body.floatValue("distanceMm");
  out.direction = directionPointOf(body);
  // Grown twice over (a circle's width), the distance must stay a finite float.
  if (!std::isfinite(4.0f * out.distance)) {
    refusal = McpOutOfRangeReply("distanceMm");
    return std::nullopt;
  }
  if (body.has("paletteIdx")) {
    const int32_t given = body.integer("paletteIdx");
    if (given > ctx.palette.size()) throw McpError("\"paletteIdx\" is beyond the palette");
    if (given > 0) out.paletteOverride = given - 1;
  }
  out.layer = McpLayerFromBody(&body, ctx.edit.document(), ctx.edit.state.layers.FActiveLayer);
  return out;
}

ShapePen penOfEntry(const McpContext& ctx, int index)
{
  if (!ctx.palette.contains(index)) index = std::max(0, ctx.palette.GetSelectedPalletIndex());
  const TDrawPallet& entry = ctx.palette[index];
  return {index, entry.GetColor(), entry.FThickness, entry.FDash};
}

void applyPen(TSK_Path& shape, const ShapePen& pen)
{
  shape.FPalletIndex = pen.paletteIndex;
  shape.FColor = pen.color;
  shape.FThickness = pen.thickness;
  shape.FDash = pen.dash;
}

// The new shapes join the document on the request's layer, each with its crossings; one undo
// step when any was made. Returns their ids in order.
std::vector<int32_t> addOffsetShapes(const McpContext& ctx, int32_t layer,
                                     std::vector<std::unique_ptr<TSK_Path>> shapes)
{
  TShapeList& document = ctx.edit.document();
  std::vector<int32_t> ids;
  for (auto& shape : shapes) {
    shape->updateId(document.getNextID());
    shape->FLayerID = layer;
    ids.push_back(shape->ID());
    TSK_Path* added = shape.get();
    document.add(std::move(shape), layer);
    ctx.edit.UpdateIntersectionsOf(added);
  }
  if (!ids.empty()) {
    RefreshOffsetSupportLines(ctx.edit);
    TakeUndoSnapshot(ctx.edit);
    ctx.edit.services.RefreshCanvas();
  }
  return ids;
}

// One shape alone by its kind; null when it is not offset.
std::unique_ptr<TSK_Path> offsetOne(const TSK_Path& shape, TPointF q, float d, const ShapePen& pen)
{
  if (isKind(shape, TShapeKind::Line)) return OffsetLine(shape, q, d, pen);
  if (isKind(shape, TShapeKind::Arc)) return OffsetArc(shape, q, d, pen);
  if (isKind(shape, TShapeKind::Ellipse)) return OffsetEllipse(shape, q, d, pen);
  if (isKind(shape, TShapeKind::Bezier)) return OffsetBezier(shape, q, d, pen);
  return nullptr;
}

// Finds, for every joint of the network, the vertices at its ends in list order, without looking
// at every vertex for every joint: vertices are filed by 0.1 mm cells, and a joint's end point
// only meets vertices within 0.05 mm of it, which lie in its own cell or a neighbouring one.
class VertexCells {
public:
  explicit VertexCells(const TVertexNetwork& network)
  {
    for (int i = 0; i < network.Count(); ++i) m_cells[cellOf(network.Items(i)->Point())].push_back(i);
  }

  // The vertices at which the joint ends (TJointInfo::hasPoint with its own shape), ascending.
  std::vector<int> endsOf(const TVertexNetwork& network, const TJointInfo& joint) const
  {
    std::set<int> found;
    for (int k = 0; k < 2; ++k) {
      const TConnectionPointInfo* end = joint.Points(k);
      if (!end) continue;
      const auto [cx, cy] = cellOf(end->Point());
      for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy) {
          const auto it = m_cells.find({cx + dx, cy + dy});
          if (it == m_cells.end()) continue;
          for (const int i : it->second)
            if (joint.hasPoint(joint.Path(), network.Items(i)->Point())) found.insert(i);
        }
    }
    return {found.begin(), found.end()};
  }

private:
  using Cell = std::pair<int64_t, int64_t>;
  struct CellHash {
    size_t operator()(const Cell& c) const { return std::hash<int64_t>()(c.first * 1000003 ^ c.second); }
  };
  static Cell cellOf(TPointF p)
  {
    const auto index = [](float v) {
      const double cell = std::floor(double(v) / 0.1);
      return int64_t(std::clamp(cell, -1e15, 1e15));
    };
    return {index(p.x), index(p.y)};
  }
  std::unordered_map<Cell, std::vector<int>, CellHash> m_cells;
};

void writeIndexOrNull(JsonWriter& json, const std::unordered_map<const void*, int>& positions, const void* item)
{
  const auto it = item ? positions.find(item) : positions.end();
  if (it == positions.end())
    json.value(JsonValue());
  else
    json.integer(it->second);
}

void writeRouteGraph(JsonWriter& json, const TVertexNetwork& network)
{
  std::unordered_map<const void*, int> vertexAt, jointAt;
  for (int i = 0; i < network.Count(); ++i) vertexAt.emplace(network.Items(i), i);
  for (int j = 0; j < network.JointCount(); ++j) jointAt.emplace(network.Joints(j), j);

  json.key("vertices");
  json.beginArray();
  for (int i = 0; i < network.Count(); ++i) {
    const TRouteVertex& v = *network.Items(i);
    json.beginObject();
    json.key("idx");
    json.integer(i);
    json.key("point");
    PointToJson(json, v.Point());
    json.key("minDist");
    json.number(v.MinDist());
    json.key("minDistJointIdx");
    writeIndexOrNull(json, jointAt, v.MinDistJoint());
    json.key("minDistFromVertexIdx");
    writeIndexOrNull(json, vertexAt, v.MinDistFromVertex());
    json.key("isStart");
    json.boolean(&v == network.StartVertex());
    json.key("isEnd");
    json.boolean(&v == network.EndVertex());
    json.endObject();
  }
  json.endArray();

  const VertexCells cells(network);
  json.key("joints");
  json.beginArray();
  for (int j = 0; j < network.JointCount(); ++j) {
    const TJointInfo& joint = *network.Joints(j);
    json.beginObject();
    json.key("idx");
    json.integer(j);
    json.key("pathId");
    if (joint.Path())
      json.integer(joint.Path()->ID());
    else
      json.value(JsonValue());
    json.key("fLength");
    json.number(joint.Length());
    const std::vector<int> ends = cells.endsOf(network, joint);
    const TRouteVertex* pt0 = ends.empty() ? nullptr : network.Items(ends.front());
    const TRouteVertex* pt1 = nullptr;
    for (const int i : ends)
      if (pt0 && network.Items(i)->Point() != pt0->Point()) {
        pt1 = network.Items(i);
        break;
      }
    for (const auto& [key, vertex] : {std::pair{"pt0", pt0}, std::pair{"pt1", pt1}}) {
      json.key(key);
      if (vertex)
        PointToJson(json, vertex->Point());
      else
        json.value(JsonValue());
    }
    json.endObject();
  }
  json.endArray();

  json.key("routeChain");
  json.beginArray();
  const TRouteVertex* v = network.EndVertex();
  for (size_t n = 0; v && n < kMaxRouteChain; ++n) {
    writeIndexOrNull(json, vertexAt, v);
    if (v == network.StartVertex()) break;
    v = v->MinDistFromVertex();
  }
  json.endArray();
}

std::string smoothChain(const McpContext& ctx, const McpRequest& request, bool secondOrder)
{
  // The interface's own limits on the body (nesting) hold before the smoothing reads it.
  if (!McpBody::parse(request.body)) return kMcpInvalidBody;
  return secondOrder ? SmoothChainG2(ctx.edit, request.body) : SmoothChainG1(ctx.edit, request.body);
}

} // namespace

std::string McpOffset(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  if (!body->has("distanceMm")) return R"({"error":"distanceMm is required"})";
  if (!body->has("directionPoint")) return R"({"error":"directionPoint is required"})";
  std::string refusal;
  const std::optional<OffsetRequest> offset = readOffsetRequest(ctx, *body, refusal);
  if (!offset) return refusal;
  std::optional<std::set<int32_t>> chosen;
  if (body->has("shapeIds")) {
    const JsonNode ids = (*body)["shapeIds"];
    if (!ids.isArray()) throw McpError("\"shapeIds\" is not an array");
    chosen.emplace();
    for (const JsonNode id : ids.elements())
      if (!chosen->insert(McpInteger(id, "shapeIds")).second) throw McpError("\"shapeIds\" names a shape twice");
  }

  std::vector<std::unique_ptr<TSK_Path>> made;
  std::vector<int32_t> skipped;
  for (const TSK_Path* shape : ctx.edit.document()) {
    if (!shape || (chosen && !chosen->count(shape->ID()))) continue;
    const int entry = offset->paletteOverride >= 0 ? offset->paletteOverride : shape->FPalletIndex;
    if (auto copy = offsetOne(*shape, offset->direction, offset->distance, penOfEntry(ctx, entry)))
      made.push_back(std::move(copy));
    else
      skipped.push_back(shape->ID());
  }
  const std::vector<int32_t> created = addOffsetShapes(ctx, offset->layer, std::move(made));
  return fmt::format(R"({{"ok":true,"createdIds":{},"skippedIds":{}}})", McpIdList(created), McpIdList(skipped));
}

std::string McpSmartOffset(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  const JsonNode ids = (*body)["shapeIds"];
  if (ids && !ids.isArray()) throw McpError("\"shapeIds\" is not an array");
  if (ids.size() == 0) return R"({"error":"shapeIds is required and must be non-empty"})";
  if (!body->has("directionPoint")) return R"({"error":"directionPoint is required"})";
  if (!body->has("distanceMm")) return R"({"error":"distanceMm is required"})";
  if (ids.size() > kMaxSmartOffsetPieces) return McpOutOfRangeReply("shapeIds");
  std::string refusal;
  const std::optional<OffsetRequest> offset = readOffsetRequest(ctx, *body, refusal);
  if (!offset) return refusal;
  const bool closed = body->has("closed") && McpBoolean((*body)["closed"], "closed");

  // A piece named twice is one piece of the chain.
  std::vector<TSK_Path*> pieces;
  for (const int32_t id : McpDistinctIds(ids, "shapeIds")) {
    TSK_Path* shape = findShape(ctx.edit.document(), id);
    if (!shape) return fmt::format(R"({{"error":"shape not found","id":{}}})", id);
    if (!IsLineArcOrBezier(*shape))
      return fmt::format(R"({{"error":"shape type not supported for smart offset","id":{}}})", id);
    pieces.push_back(shape);
  }

  OrderedChain ordered; // owns the reversed copies until the request ends
  if (pieces.size() > 1 && OrderChain(pieces, ordered, ctx.edit.state.stitch.FSortChainPreferStart))
    pieces = ordered.pieces;
  std::vector<std::unique_ptr<TSK_Path>> made =
      OffsetChain(pieces, offset->direction, offset->distance, closed, ShapePen{});
  // The new shapes take the entries of the pieces at the same places; the connector lines that
  // run past the chain's end take the last piece's.
  for (size_t i = 0; i < made.size(); ++i) {
    const int entry =
        offset->paletteOverride >= 0 ? offset->paletteOverride : pieces[std::min(i, pieces.size() - 1)]->FPalletIndex;
    applyPen(*made[i], penOfEntry(ctx, entry));
  }
  const std::vector<int32_t> created = addOffsetShapes(ctx, offset->layer, std::move(made));
  return fmt::format(R"({{"ok":true,"createdIds":{}}})", McpIdList(created));
}

std::string McpRuler(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  const TPointF rp1{body->floatValue("x1"), body->floatValue("y1")};
  const TPointF rp2{body->floatValue("x2"), body->floatValue("y2")};

  const std::vector<TSK_Path*> shapes = ctx.edit.document().items(); // the network refers to it
  TVertexNetwork network(shapes, ctx.edit.state.document.FIntersections);
  const bool connected = network.dpConnect(rp1, rp2);

  std::string out;
  JsonWriter json(out);
  json.beginObject();
  json.key("rp1");
  PointToJson(json, rp1);
  json.key("rp2");
  PointToJson(json, rp2);
  json.key("connected");
  json.boolean(connected);
  json.key("totalDistance");
  if (network.EndVertex())
    json.number(network.EndVertex()->MinDist());
  else
    json.value(JsonValue());
  writeRouteGraph(json, network);
  json.endObject();
  return out;
}

std::string McpSmoothChainG1(const McpContext& ctx, const McpRequest& request)
{
  return smoothChain(ctx, request, false);
}

std::string McpSmoothChainG2(const McpContext& ctx, const McpRequest& request)
{
  return smoothChain(ctx, request, true);
}

} // namespace skivora
