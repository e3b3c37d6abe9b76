// The editing routes: each reads and checks every value of its request, finds its shapes and
// only then runs the editor's own command, so a refused request changes nothing. A request that
// changes the drawing is one undo step; one that changes nothing takes none. No route shows a
// message box: what a command would tell the user is answered in the reply.
#include "automation/McpRoutes.h"
#include "automation/McpValues.h"
#include "canvas/CanvasQueryContext.h"
#include "canvas/LinePalette.h"
#include "document/BackdropState.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/SnapState.h"
#include "document/StitchState.h"
#include "document/TextEditState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"
#include "tools/DrawingLint.h"
#include "tools/Fillet.h"
#include "tools/LineSymmetry.h"
#include "tools/MarkingTools.h"
#include "tools/Regularize.h"
#include "tools/SplitCommands.h"
#include "tools/TrimCommands.h"

#include <cmath>
#include <fmt/format.h>
#include <optional>
#include <set>
#include <unordered_map>

namespace skivora {
namespace {

// A crossing splits the shape when the request's point lies nearer than this (mm).
constexpr double kSplitReach = 5.0;
// A circle for the split: an ellipse whose width and height differ by at most this (mm).
constexpr float kCircleTolerance = 0.01f;
// Most divisions one centre-line request may ask for: each is a shape of its own.
constexpr int32_t kMaxCenterLineDivisions = 1000;
constexpr float kDefaultFilletRadius = 5.0f;

std::string notFound(std::string_view error, int32_t id)
{
  return fmt::format(R"({{"error":"{}","id":{}}})", error, id);
}

bool hasAll(const McpBody& body, std::initializer_list<std::string_view> keys)
{
  for (const std::string_view key : keys)
    if (!body.has(key)) return false;
  return true;
}

TSK_Path* firstWithId(const TShapeList& document, int32_t id)
{
  for (TSK_Path* shape : document)
    if (shape && shape->ID() == id) return shape;
  return nullptr;
}

TSK_Path* lastWithId(const TShapeList& document, int32_t id)
{
  TSK_Path* found = nullptr;
  for (TSK_Path* shape : document)
    if (shape && shape->ID() == id) found = shape;
  return found;
}

std::set<int32_t> idsOf(const TShapeList& document)
{
  std::set<int32_t> ids;
  for (const TSK_Path* shape : document) ids.insert(shape->ID());
  return ids;
}

// The shapes a command added: those whose id was not there before, in document order.
std::vector<int32_t> addedIds(const TShapeList& document, const std::set<int32_t>& before)
{
  std::vector<int32_t> ids;
  for (const TSK_Path* shape : document)
    if (!before.count(shape->ID())) ids.push_back(shape->ID());
  return ids;
}

std::string createdReply(const std::vector<int32_t>& ids)
{
  return R"({"ok":true,"createdIds":)" + McpIdList(ids) + "}";
}

bool isCircle(const TSK_Path& shape)
{
  return shape.FShapeType == TShapeKind::Ellipse && std::fabs(shape.FWidth - shape.FHeight) <= kCircleTolerance;
}

// The crossing of the document's list on the shape nearest the point and nearer than the
// reach; the first of equally near ones.
const TIntersection* nearestCrossingOn(const McpContext& ctx, const TSK_Path& shape, TPointF point)
{
  const TIntersection* best = nullptr;
  double nearest = kSplitReach;
  for (const auto& rec : ctx.edit.state.document.FIntersections) {
    if (rec->FPath1 != &shape && rec->FPath2 != &shape) continue;
    const double d = std::hypot(double(rec->FPoint.x) - point.x, double(rec->FPoint.y) - point.y);
    if (d < nearest) {
      nearest = d;
      best = rec.get();
    }
  }
  return best;
}

// The shape id under `idKey` with the point of "x" and "y"; nullopt when a key is missing.
struct IdAndPoint {
  int32_t id;
  TPointF point;
};
std::optional<IdAndPoint> idAndPoint(const McpBody& body, std::string_view idKey)
{
  if (!hasAll(body, {idKey, "x", "y"})) return std::nullopt;
  return IdAndPoint{body.integer(idKey), {body.floatValue("x"), body.floatValue("y")}};
}

struct LineEnds {
  TPointF start, end;
  bool operator==(const LineEnds&) const = default;
};

} // namespace

void McpWindowServices::NewDocument(const EditContext& ctx, LinePalette& palette)
{
  EditorState& state = ctx.state;
  ctx.services.LeaveTextEditing();
  state.text.FEditingText = nullptr;
  ClearUndoHistory(state.undo);
  ClearRedoHistory(state.undo);
  ctx.DeselectAll();
  state.stitch.FSelectNextStitchingHoleMode = false;
  ctx.document().clearAll();
  state.input.Clicked_Points.clear();
  state.backdrops.clear();
  state.paint.FIsPrintAreaAvailable = false;
  state.snap.FIsRotationCenterSpecified = false;
  state.snap.FIsSnapPointManuallySet = false;
  state.document.FFilename.clear();
  palette.ResetPalettes(true);
  state.layers.FActiveLayer = 0;
  ctx.services.RefreshLayerList();
  TakeUndoSnapshot(ctx);
  ctx.document().FIsChanged = false;
  ctx.services.RefreshCanvas();
}

std::string McpResolveShape(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  if (!body->has("shapeId")) return R"({"error":"shapeId is required"})";
  const int32_t id = body->integer("shapeId");
  TSK_Path* shape = firstWithId(ctx.edit.document(), id);
  if (!shape) return notFound("shape not found", id);
  // Takes its own undo step when it fixed something.
  ResolveLintIssuesOf(ctx.edit, *shape, ctx.edit.state.input.FLastRightClickRealPos);
  return fmt::format(R"({{"ok":true,"id":{}}})", id);
}

std::string McpSplitAtIntersection(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  const auto named = idAndPoint(*body, "shapeId");
  if (!named) return R"({"error":"shapeId,x,y are required"})";
  const auto [id, near] = *named;
  TShapeList& document = ctx.edit.document();
  TSK_Path* shape = firstWithId(document, id);
  if (!shape) return notFound("shape not found", id);
  const TShapeKind kind = shape->FShapeType;
  if (kind != TShapeKind::Line && kind != TShapeKind::Arc && !isCircle(*shape))
    return R"({"error":"only LINE/ARC/CIRCLE can be split at an intersection"})";
  const TIntersection* crossing = nearestCrossingOn(ctx, *shape, near);
  if (!crossing) return R"({"ok":false,"error":"no intersection on this shape near the point"})";
  // The split renews the shape's crossings, the record found among them too.
  const TPointF at = crossing->FPoint;
  const std::set<int32_t> before = idsOf(document);
  if (!SplitShapeAt(ctx.edit, *shape, at)) return R"~({"ok":false,"error":"split failed (point at an endpoint?)"})~";
  TakeUndoSnapshot(ctx.edit);
  ctx.edit.services.RefreshCanvas();
  return fmt::format(R"({{"ok":true,"id":{},"createdIds":{},"splitPoint":{{"x":{},"y":{}}}}})", id,
                     McpIdList(addedIds(document, before)), formatShortNumber(at.x), formatShortNumber(at.y));
}

std::string McpChamfer(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  if (!body->has("lineId1") || !body->has("lineId2")) return R"({"error":"lineId1 and lineId2 are required"})";
  const int32_t id1 = body->integer("lineId1");
  const int32_t id2 = body->integer("lineId2");
  const float radius = body->has("radiusMm") ? body->floatValue("radiusMm") : kDefaultFilletRadius;
  if (!(radius > 0.0f)) return McpOutOfRangeReply("radiusMm");

  TShapeList& document = ctx.edit.document();
  TSK_Path* line1 = lastWithId(document, id1);
  TSK_Path* line2 = lastWithId(document, id2);
  if (!line1) return R"({"ok":false,"error":"lineId1 not found"})";
  if (!line2) return R"({"ok":false,"error":"lineId2 not found"})";
  if (line1->FShapeType != TShapeKind::Line) return R"({"ok":false,"error":"lineId1 is not a line"})";
  if (line2->FShapeType != TShapeKind::Line) return R"({"ok":false,"error":"lineId2 is not a line"})";
  constexpr const char* kNoCrossing = R"({"ok":false,"error":"lines do not intersect — cannot chamfer"})";
  if (line1 == line2) return kNoCrossing; // a line has no corner with itself

  for (TSK_Path* line : {line1, line2}) {
    line->calcLineParam();
    line->SetClickedPoint((line->FStartPt + line->FEndPt) * 0.5f);
  }
  const std::set<int32_t> before = idsOf(document);
  // Lines apart are extended to meet only when the fillet follows; a refusal leaves them as
  // they were.
  switch (ExtendAndFilletLines(ctx.edit, *line1, *line2, radius)) {
  case FilletOutcome::NotCrossing:
    return kNoCrossing;
  case FilletOutcome::NoCrossPoint:
    return R"({"ok":false,"error":"could not compute intersection point"})";
  default:
    break;
  }
  const std::vector<int32_t> added = addedIds(document, before);
  if (added.empty()) return R"({"ok":false,"error":"chamfer produced no arc"})";
  return fmt::format(R"({{"ok":true,"arcId":{},"lineId1":{},"lineId2":{}}})", added.front(), id1, id2);
}

std::string McpTrimAtPoint(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return R"({"ok":false,"error":"invalid JSON body"})";
  const JsonNode point = (*body)["point"];
  if (!point.isObject()) return R"({"ok":false,"error":"point is required"})";
  if (!point.find("x") || !point.find("y")) return R"({"ok":false,"error":"point.x and point.y are required"})";
  const TPointF p{McpFloat(point.find("x"), "point.x"), McpFloat(point.find("y"), "point.y")};

  EditorState& state = ctx.edit.state;
  const CanvasQueryContext query{ctx.edit.document(),
                                 state.document.FIntersections,
                                 ctx.palette,
                                 ViewTransform{state.view.FScale, state.view.FOffset},
                                 state.layers.FActiveLayer,
                                 {}};
  if (TrimShapeAtPoint(ctx.edit, query, p) != TrimOutcome::Trimmed)
    return R"({"ok":false,"error":"no trimmable shape found at this point"})";
  ctx.edit.services.RefreshCanvas();
  return R"({"ok":true})";
}

std::string McpMirror(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  if (!body->has("axisId")) return R"({"error":"axisId is required"})";
  const int32_t axisId = body->integer("axisId");
  TShapeList& document = ctx.edit.document();
  TSK_Path* axis = firstWithId(document, axisId);
  if (!axis) return notFound("axis shape not found", axisId);
  if (axis->FShapeType != TShapeKind::Line) return R"({"error":"axis must be a LINE"})";

  const JsonNode listed = (*body)["shapeIds"];
  if (listed && !listed.isArray()) throw McpError("\"shapeIds\" is not an array");
  if (!listed || listed.size() == 0) return R"({"error":"shapeIds is required and must be non-empty"})";
  // A shape named twice is mirrored once.
  const std::vector<int32_t> ids = McpDistinctIds(listed, "shapeIds");
  // The first shape of each id, found in one pass over the document.
  std::unordered_map<int32_t, TSK_Path*> byId;
  for (const int32_t id : ids) byId.emplace(id, nullptr);
  for (TSK_Path* shape : document)
    if (const auto it = byId.find(shape->ID()); it != byId.end() && !it->second) it->second = shape;
  std::vector<TSK_Path*> shapes;
  for (const int32_t id : ids) {
    TSK_Path* shape = byId.at(id);
    if (!shape) return notFound("shape not found", id);
    shapes.push_back(shape);
  }

  const LineEnds axisBefore{axis->FStartPt, axis->FEndPt};
  const std::set<int32_t> before = idsOf(document);
  DuplicateShapesMirrored(ctx.edit, shapes, *axis);
  const std::vector<int32_t> created = addedIds(document, before);
  // A nearly axis-parallel axis is straightened even when only the axis was listed.
  if (!created.empty() || LineEnds{axis->FStartPt, axis->FEndPt} != axisBefore) {
    TakeUndoSnapshot(ctx.edit);
    ctx.edit.services.RefreshCanvas();
  }
  return createdReply(created);
}

std::string McpCenterLine(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  if (!hasAll(*body, {"x1", "y1", "x2", "y2", "lengthMm"})) return R"({"error":"x1,y1,x2,y2,lengthMm are required"})";
  const TPointF a{body->floatValue("x1"), body->floatValue("y1")};
  const TPointF b{body->floatValue("x2"), body->floatValue("y2")};
  const float length = body->floatValue("lengthMm");
  const int32_t divisions = body->has("divisions") ? body->integer("divisions") : 1;
  const bool edges = body->has("drawEdges") ? McpBoolean((*body)["drawEdges"], "drawEdges") : true;
  if (divisions > kMaxCenterLineDivisions) return McpOutOfRangeReply("divisions");

  const std::set<int32_t> before = idsOf(ctx.edit.document());
  {
    // The marks of one request are one undo step, not one each.
    UndoStep step(ctx.edit);
    AddCenterLine(ctx.edit, a, b, false, edges, divisions, length);
  }
  ctx.edit.services.RefreshCanvas();
  return createdReply(addedIds(ctx.edit.document(), before));
}

std::string McpDistanceMarking(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  const auto named = idAndPoint(*body, "refShapeId");
  if (!named) return R"({"error":"refShapeId,x,y are required"})";
  const auto [id, p] = *named;
  TSK_Path* reference = firstWithId(ctx.edit.document(), id);
  if (!reference) return notFound("reference shape not found", id);
  MarkingToolOptions options = ctx.window.MarkingOptions();
  options.repositoryTemplate = nullptr; // the route makes the mark line alone
  const TSK_Path* mark = AddTickMark(ctx.edit, *reference, p, options);
  if (!mark) return R"~({"ok":false,"error":"could not create marking line (point not on reference?)"})~";
  TakeUndoSnapshot(ctx.edit);
  ctx.edit.services.RefreshCanvas();
  return fmt::format(R"({{"ok":true,"id":{}}})", mark->ID());
}

std::string McpRegularize(const McpContext& ctx, const McpRequest&)
{
  // Takes its own undo step when it changed anything.
  const RegularizeResult result = RegularizeDrawing(ctx.edit);
  ctx.edit.services.setStatusText(result.message);
  return fmt::format(R"({{"ok":true,"adjusted":{}}})", result.edits);
}

std::string McpNewDoc(const McpContext& ctx, const McpRequest&)
{
  ctx.window.NewDocument(ctx.edit, ctx.palette);
  return R"({"ok":true})";
}

std::string McpFitViewport(const McpContext& ctx, const McpRequest&)
{
  ctx.window.FitView(ctx.edit);
  const ViewState& view = ctx.edit.state.view;
  return fmt::format(R"({{"ok":true,"scale":{},"offsetX":{},"offsetY":{}}})", McpUpToThreeDecimals(view.FScale.x),
                     McpUpToThreeDecimals(view.FOffset.x), McpUpToThreeDecimals(view.FOffset.y));
}

} // namespace skivora
