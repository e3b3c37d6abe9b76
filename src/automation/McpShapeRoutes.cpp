// Adding, changing and deleting plain shapes. Every value of a request is read and checked
// before anything changes, so a refused or failing request leaves the document as it was and
// consumes no id.
#include "automation/McpRoutes.h"
#include "automation/McpValues.h"
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/LayerState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <array>
#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <limits>
#include <optional>
#include <set>

namespace skivora {
namespace {

// Degrees per radian, as the wire's arc angles are turned into the shape's sweep.
constexpr double kDegreesPerRadian = 57.295779513082320877;

std::string okId(int32_t id)
{
  return fmt::format(R"({{"ok":true,"id":{}}})", id);
}

// The four points of a Bézier from "points"; nullopt when it does not hold exactly four.
std::optional<std::array<TPointF, 4>> bezierPoints(const McpBody& body)
{
  const JsonNode points = body["points"];
  if (points && !points.isArray()) throw McpError("\"points\" is not an array");
  if (points.size() != 4) return std::nullopt;
  std::array<TPointF, 4> out;
  for (size_t i = 0; i < 4; ++i) out[i] = McpPoint(points.at(i), "points");
  return out;
}

struct ArcGeometry {
  TPointF center, start, end;
  float radius = 0.0f;
  float sweep = 0.0f;
};

// The arc of "cx", "cy", "r", "startAngle" and "endAngle" (radians, as single-precision
// floats); the ends are worked out in single precision as the drawing tools do.
ArcGeometry arcOf(const McpBody& body)
{
  ArcGeometry arc;
  arc.center = {body.floatValue("cx"), body.floatValue("cy")};
  arc.radius = body.floatValue("r");
  const float s = body.floatValue("startAngle");
  const float e = body.floatValue("endAngle");
  arc.start = {arc.center.x + arc.radius * std::cos(s), arc.center.y + arc.radius * std::sin(s)};
  arc.end = {arc.center.x + arc.radius * std::cos(e), arc.center.y + arc.radius * std::sin(e)};
  const double sweep = (double(e) - double(s)) * kDegreesPerRadian;
  if (!std::isfinite(sweep) || std::fabs(sweep) > double(std::numeric_limits<float>::max()))
    throw McpError("\"endAngle\" is out of range");
  arc.sweep = float(sweep);
  return arc;
}

// A new shape with the body's palette entry and the document's next id.
std::unique_ptr<TSK_Path> newShape(const McpContext& ctx, const McpBody& body)
{
  const int index = McpPaletteFromBody(ctx, &body);
  const TDrawPallet& entry = ctx.palette[index];
  return std::make_unique<TSK_Path>(index, entry.GetColor(), entry.FThickness, entry.FDash,
                                    ctx.edit.document().getNextID());
}

// Crossings first, then into the document on the body's layer; one undo step. The routes that
// come here say that the document's listeners hear every change they make (the new shape joins
// at the end; nothing else is written), so their snapshot looks at the new shape alone: whatever
// is added here must keep that true.
std::string addShape(const McpContext& ctx, const McpBody& body, std::unique_ptr<TSK_Path> shape)
{
  TShapeList& document = ctx.edit.document();
  const int32_t layer = McpLayerFromBody(&body, document, ctx.edit.state.layers.FActiveLayer);
  shape->FLayerID = layer;
  const int32_t id = shape->ID();
  ctx.edit.UpdateIntersectionsOf(shape.get());
  document.add(std::move(shape), layer);
  TakeUndoSnapshot(ctx.edit);
  ctx.edit.services.RefreshCanvas();
  return okId(id);
}

TSK_Path* findShape(const TShapeList& document, int32_t id)
{
  for (TSK_Path* shape : document)
    if (shape && shape->ID() == id) return shape;
  return nullptr;
}

std::string shapeNotFound(int32_t id)
{
  return fmt::format(R"({{"ok":false,"error":"shape not found","id":{}}})", id);
}

void removeShapes(const McpContext& ctx, const std::vector<TSK_Path*>& shapes)
{
  ctx.edit.RemoveIntersectionsOf(shapes);
  ctx.edit.document().removeShapes(shapes);
}

std::string deletedReply(size_t count, const std::vector<int32_t>& notFound)
{
  std::string ids;
  for (const int32_t id : notFound) {
    if (!ids.empty()) ids += ',';
    ids += std::to_string(id);
  }
  return fmt::format(R"({{"ok":true,"deletedCount":{},"notFoundIds":[{}]}})", count, ids);
}

} // namespace

std::string McpAddLine(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  const TPointF a{body->floatValue("x1"), body->floatValue("y1")};
  const TPointF b{body->floatValue("x2"), body->floatValue("y2")};
  auto shape = newShape(ctx, *body);
  shape->drawLinePath(a, b);
  return addShape(ctx, *body, std::move(shape));
}

std::string McpAddCircle(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  const TPointF c{body->floatValue("cx"), body->floatValue("cy")};
  const float r = body->floatValue("r");
  if (!(r > 0.0f) || !std::isfinite(2.0f * r)) return McpOutOfRangeReply("r");
  auto shape = newShape(ctx, *body);
  shape->drawEllipsePath(c, 2.0f * r, 2.0f * r);
  return addShape(ctx, *body, std::move(shape));
}

std::string McpAddArc(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  const ArcGeometry arc = arcOf(*body);
  if (!(arc.radius > 0.0f)) return McpOutOfRangeReply("r");
  auto shape = newShape(ctx, *body);
  shape->drawArcPath(arc.center, {arc.radius, arc.radius}, arc.start, arc.end, arc.sweep);
  return addShape(ctx, *body, std::move(shape));
}

std::string McpAddBezier(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  const auto points = bezierPoints(*body);
  if (!points) return R"({"error":"points must have exactly 4 elements [P0,C1,C2,P1]"})";
  auto shape = newShape(ctx, *body);
  shape->drawBezierPath((*points)[0], (*points)[1], (*points)[2], (*points)[3]);
  return addShape(ctx, *body, std::move(shape));
}

std::string McpUpdateShape(const McpContext& ctx, const McpRequest& request)
{
  const int32_t id = McpIdFromPath(request.path);
  if (id < 0) return R"({"error":"invalid id in path"})";
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  TSK_Path* shape = findShape(ctx.edit.document(), id);
  if (!shape) return shapeNotFound(id);

  // Every value first: a refused request changes nothing, its palette entry neither.
  std::function<void()> redraw;
  const TShapeKind kind = shape->FShapeType;
  if (kind == TShapeKind::Bezier && body->has("points")) {
    const auto points = bezierPoints(*body);
    if (!points) return R"({"error":"bezier requires points:[P0,C1,C2,P1]"})";
    redraw = [shape, p = *points] { shape->drawBezierPath(p[0], p[1], p[2], p[3]); };
  } else if (kind == TShapeKind::Line && body->has("x1")) {
    const TPointF a{body->floatValue("x1"), body->floatValue("y1")};
    const TPointF b{body->floatValue("x2"), body->floatValue("y2")};
    redraw = [shape, a, b] { shape->drawLinePath(a, b); };
  } else if (kind == TShapeKind::Ellipse && body->has("cx")) {
    const TPointF c{body->floatValue("cx"), body->floatValue("cy")};
    float w = 0.0f, h = 0.0f;
    if (body->has("rx") && body->has("ry")) {
      const float rx = body->floatValue("rx");
      const float ry = body->floatValue("ry");
      if (!(rx > 0.0f) || !std::isfinite(2.0f * rx)) return McpOutOfRangeReply("rx");
      if (!(ry > 0.0f) || !std::isfinite(2.0f * ry)) return McpOutOfRangeReply("ry");
      w = 2.0f * rx;
      h = 2.0f * ry;
    } else {
      const float r = body->floatValue("r");
      if (!(r > 0.0f) || !std::isfinite(2.0f * r)) return McpOutOfRangeReply("r");
      w = h = 2.0f * r;
    }
    redraw = [shape, c, w, h] { shape->drawEllipsePath(c, w, h); };
  } else if (kind == TShapeKind::Arc && body->has("cx")) {
    const ArcGeometry arc = arcOf(*body);
    if (!(arc.radius > 0.0f)) return McpOutOfRangeReply("r");
    redraw = [shape, arc] { shape->drawArcPath(arc.center, {arc.radius, arc.radius}, arc.start, arc.end, arc.sweep); };
  }

  if ((*body)["paletteIdx"].isNumber()) {
    const int index = McpPaletteFromBody(ctx, &*body);
    const TDrawPallet& entry = ctx.palette[index];
    shape->FPalletIndex = index;
    shape->FColor = entry.GetColor();
    shape->FThickness = entry.FThickness;
    shape->FDash = entry.FDash;
  }
  ctx.edit.RemoveIntersectionsOf(shape);
  if (redraw) redraw();
  ctx.edit.UpdateIntersectionsOf(shape);
  TakeUndoSnapshot(ctx.edit);
  ctx.edit.services.RefreshCanvas();
  return okId(id);
}

std::string McpDeleteShape(const McpContext& ctx, const McpRequest& request)
{
  const int32_t id = McpIdFromPath(request.path);
  if (id < 0) return R"({"error":"invalid id"})";
  TSK_Path* shape = findShape(ctx.edit.document(), id);
  if (!shape) return shapeNotFound(id);
  removeShapes(ctx, {shape});
  TakeUndoSnapshot(ctx.edit);
  ctx.edit.services.RefreshCanvas();
  return fmt::format(R"({{"ok":true,"deletedId":{}}})", id);
}

std::string McpDeleteShapes(const McpContext& ctx, const McpRequest& request)
{
  TShapeList& document = ctx.edit.document();
  std::optional<McpBody> body;
  if (!request.body.empty()) {
    body = McpBody::parse(request.body);
    // A body meant as a list that did not arrive as JSON must not wipe the drawing.
    if (!body) return kMcpInvalidBody;
  }
  if (body && body->has("ids")) {
    const std::vector<int32_t> listed = McpDistinctIds((*body)["ids"], "ids");
    const std::set<int32_t> requested(listed.begin(), listed.end());
    std::set<int32_t> found;
    std::vector<TSK_Path*> doomed;
    for (TSK_Path* shape : document) {
      if (shape && requested.count(shape->ID())) {
        doomed.push_back(shape);
        found.insert(shape->ID());
      }
    }
    std::vector<int32_t> notFound;
    for (const int32_t id : requested)
      if (!found.count(id)) notFound.push_back(id);
    if (!doomed.empty()) {
      removeShapes(ctx, doomed);
      TakeUndoSnapshot(ctx.edit);
      ctx.edit.services.RefreshCanvas();
    }
    return deletedReply(doomed.size(), notFound);
  }

  const std::vector<TSK_Path*> all = document.items();
  if (!all.empty()) {
    ctx.edit.state.document.FIntersections.Clear();
    document.removeShapes(all);
    TakeUndoSnapshot(ctx.edit);
    ctx.edit.services.RefreshCanvas();
  }
  return deletedReply(all.size(), {});
}

} // namespace skivora
