/*
 * Turns one automation request into one reply on the calling thread. mcpDispatch looks up the
 * first row of a constant table that fits the method and path, and runMcpRoute calls that row's
 * function and wraps its text as status 200. Rows marked as changing the document go through
 * runChangingRoute, which opens an undo step and reverts on a throw. Exceptions carry failure
 * upward: a route throws, the undo wrapper restores and rethrows, and runMcpRoute turns the
 * exception into a 500 reply.
 */
#include "automation/McpDispatch.h"

#include "automation/McpRoutes.h"
#include "automation/McpValues.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "platform/Json.h"

#include <array>
#include <exception>

namespace skivora {
namespace {

constexpr std::string_view kShapePrefix = "/shapes/";

using enum McpPathMatch;

// The text is kept by hand apart from kRoutes, so a change to the table does not show up here by
// itself. The ~ delimiter is needed because the last entry contains a parenthesis followed by a
// quote, which would end a plain raw string.
constexpr std::string_view kSelfDescription =
    R"~({"name":"Skivora MCP","phase":1,"endpoints":["GET /paths","GET /intersections","POST /ruler","GET /doc",)~"
    R"~("GET /shapes/{id}","POST /shapes/line","POST /shapes/circle","POST /shapes/arc","POST /shapes/bezier",)~"
    R"~("PUT /shapes/{id}","POST /shapes/stitch_hole","POST /stitch/along_path","POST /shapes/chamfer",)~"
    R"~("POST /shapes/offset","POST /shapes/offset/smart","POST /shapes/smooth_chain","POST /stitch/loop",)~"
    R"~("POST /doc/new","POST /viewport/fit","POST /regularize","POST /fix_stitch_order","GET /stitch_hosts",)~"
    R"~("POST /thread","GET /threads","POST /resolve_shape","POST /split_at_intersection","GET /lint",)~"
    R"~("POST /mirror","POST /center_line","POST /distance_marking","DELETE /shapes/{id}",)~"
    R"~("DELETE /shapes (body:{ids:[...]} for bulk, no body = clear all)"]})~";

std::string McpDescribe(const McpContext&, const McpRequest&)
{
  return std::string(kSelfDescription);
}

// Routes of the editing, stitching, offset, ruler and smoothing families are listed without a
// routine until they are built; the table keeps its order and the self-description its text.
constexpr std::array<McpRoute, 35> kRoutes = {{
    {"GET", Whole, "/paths", McpGetPaths, false},
    {"GET", Whole, "/intersections", McpGetIntersections, false},
    {"POST", Whole, "/ruler", McpRuler, false},
    {"GET", Whole, "/doc", McpGetDoc, false},
    {"GET", Whole, "/lint", McpGetLint, false},
    {"POST", Whole, "/resolve_shape", McpResolveShape, true},
    {"POST", Whole, "/split_at_intersection", McpSplitAtIntersection, true},
    {"GET", ShapePrefixAndMore, "", McpGetShape, false},
    {"POST", Whole, "/shapes/line", McpAddLine, true, true},
    {"POST", Whole, "/shapes/circle", McpAddCircle, true, true},
    {"POST", Whole, "/shapes/arc", McpAddArc, true, true},
    {"POST", Whole, "/shapes/bezier", McpAddBezier, true, true},
    {"PUT", ShapePrefix, "", McpUpdateShape, true},
    {"POST", Whole, "/shapes/stitch_hole", McpAddStitchHole, true},
    {"POST", Whole, "/stitch/along_path", McpStitchAlongPath, true},
    {"POST", Whole, "/shapes/chamfer", McpChamfer, true},
    {"POST", Whole, "/shapes/offset/smart", McpSmartOffset, true},
    {"POST", Whole, "/shapes/smooth_chain", McpSmoothChainG1, true},
    {"POST", Whole, "/shapes/smooth_chain_g2", McpSmoothChainG2, true},
    {"POST", Whole, "/shapes/trim", McpTrimAtPoint, true},
    {"POST", Whole, "/shapes/offset", McpOffset, true},
    {"POST", Whole, "/stitch/loop", McpStitchLoop, true},
    {"POST", Whole, "/doc/new", McpNewDoc, false}, // its own first snapshot; the document stays unchanged
    {"POST", Whole, "/viewport/fit", McpFitViewport, false},
    {"POST", Whole, "/regularize", McpRegularize, true},
    {"GET", Whole, "/stitch_hosts", McpGetStitchHosts, false},
    {"POST", Whole, "/fix_stitch_order", McpFixStitchOrder, true},
    {"POST", Whole, "/thread", McpSetThread, true},
    {"GET", Whole, "/threads", McpGetThreads, false},
    {"POST", Whole, "/mirror", McpMirror, true},
    {"POST", Whole, "/center_line", McpCenterLine, true},
    {"POST", Whole, "/distance_marking", McpDistanceMarking, true},
    {"DELETE", Whole, "/shapes", McpDeleteShapes, true},
    {"DELETE", ShapePrefixAndMore, "", McpDeleteShape, true},
    {"GET", Whole, "/", McpDescribe, false},
}};

// The prefix has 8 characters, so "/shapes/7" (9) fits both prefix kinds, while a bare "/shapes/"
// fits ShapePrefix alone. Letter case differs by kind: "/PATHS" matches "/paths", but "/Shapes/7"
// matches no prefix.
bool pathMatches(const McpRoute& route, std::string_view path)
{
  switch (route.match) {
  case Whole:
    return equalsIgnoringAsciiCase(path, route.path);
  case ShapePrefix:
    return path.starts_with(kShapePrefix);
  case ShapePrefixAndMore:
    return path.size() > kShapePrefix.size() && path.starts_with(kShapePrefix);
  }
  return false;
}

McpReply failure(std::string_view message)
{
  return {500, McpErrorReply(message)};
}

// Runs a route that may change the document as one undo step. Should it fail part-way, the
// document goes back to the newest snapshot, which equals the document the route started from.
std::string runChangingRoute(const McpRoute& route, const McpContext& ctx, const McpRequest& request)
{
  const UndoContext undo = ctx.edit;
  FlushPendingSnapshot(undo); // the newest snapshot is the live document from here on
  // Read before the UndoStep below is constructed, so it tells whether a step was already open
  // when the route began. Inside an outer step the revert is skipped, since it would also discard
  // what that step had done so far.
  const bool outermost = ctx.edit.state.undo.FUndoStepDepth == 0;
  UndoStep step(undo, route.changesHeardOnly ? StepWrites::HeardOnly : StepWrites::Any);
  try {
    return route.run(ctx, request);
  } catch (...) {
    if (outermost) RevertToLastSnapshot(undo);
    // Rethrown so that runMcpRoute can still answer 500 with the message.
    throw;
  }
}

} // namespace

std::vector<TLintWarning> McpWindowServices::RunDrawingLint(const EditContext& ctx)
{
  // The qualifier is required: the member of the same name hides the free function here.
  return skivora::RunDrawingLint(ctx.document(), ctx.state.document.FIntersections, ctx.state.settings);
}

std::span<const McpRoute> McpRouteTable()
{
  return kRoutes;
}

// Order decides between rows that both fit, so an exact path under "/shapes/" must stand before a
// prefix row of the same method. The pointer refers to the constant table and stays valid.
const McpRoute* FindMcpRoute(std::string_view method, std::string_view path)
{
  for (const McpRoute& route : kRoutes)
    if (equalsIgnoringAsciiCase(method, route.method) && pathMatches(route, path)) return &route;
  return nullptr;
}

std::string_view McpSelfDescription()
{
  return kSelfDescription;
}

// Both values come from the client, so they are quoted as JSON; the quoting also supplies the
// surrounding quote marks, which the literals lack.
std::string McpUnknownEndpointReply(std::string_view method, std::string_view path)
{
  return R"({"error":"unknown endpoint","method":)" + jsonQuoteAsRequired(method) + R"(,"path":)" +
         jsonQuoteAsRequired(path) + "}";
}

// Only an exception leads to 500 and a revert. A route that returns an error text, as
// McpResolveShape does without a shapeId, is answered with status 200 and nothing is put back.
McpReply runMcpRoute(const McpRoute& route, const McpContext& ctx, const McpRequest& request)
{
  try {
    // Tested before the changing branch, so a row without a routine opens no undo step.
    if (!route.run) return {404, McpUnknownEndpointReply(request.method, request.path)};
    if (route.changesDocument) return {200, runChangingRoute(route, ctx, request)};
    return {200, route.run(ctx, request)};
  } catch (const std::exception& e) {
    return failure(e.what());
  } catch (...) {
    return failure("unexpected failure");
  }
}

McpReply mcpDispatch(const McpContext& ctx, const McpRequest& request)
{
  try {
    if (const McpRoute* route = FindMcpRoute(request.method, request.path)) return runMcpRoute(*route, ctx, request);
    return {404, McpUnknownEndpointReply(request.method, request.path)};
  } catch (...) {
    // Reached by failures outside runMcpRoute, such as running out of memory while the 404 body is
    // built.
    return failure("unexpected failure");
  }
}

} // namespace skivora
