#pragma once
// The route table of the automation interface and the dispatch that runs one request on the
// main thread: the first route whose method and path match runs; an unmatched request gets 404;
// a failure gets 500 with its message, and a route that changes the document and fails leaves
// the document as it found it.
#include "automation/McpContext.h"

#include <span>
#include <string>
#include <string_view>

namespace skivora {

using McpRouteFn = std::string (*)(const McpContext& ctx, const McpRequest& request);

// How a route's path is compared.
enum class McpPathMatch {
  Whole,              // the whole path, ASCII letter case ignored
  ShapePrefix,        // begins with "/shapes/" (letter case counting)
  ShapePrefixAndMore, // the same, with something after the slash
};

struct McpRoute {
  std::string_view method; // compared without regard to ASCII letter case
  McpPathMatch match;
  std::string_view path; // the whole path; unused for the prefix matches
  McpRouteFn run;        // null while the route is not built: answered as unmatched
  bool changesDocument;  // one undo step; a failure part-way puts the document back
  // Every change the route makes reaches the document's listeners (StepWrites::HeardOnly): set
  // only for routes whose every call was checked for it.
  bool changesHeardOnly = false;
};

// The 35 routes in the order they are tried.
std::span<const McpRoute> McpRouteTable();
// The first route that matches; null when none does.
const McpRoute* FindMcpRoute(std::string_view method, std::string_view path);

// The self-description the interface gives for GET /.
std::string_view McpSelfDescription();
// The unmatched-route reply body: {"error":"unknown endpoint","method":..,"path":..}.
std::string McpUnknownEndpointReply(std::string_view method, std::string_view path);

// Runs one request on the main thread. Never throws: every failure becomes a 500 reply.
McpReply mcpDispatch(const McpContext& ctx, const McpRequest& request);
// Runs one route as the dispatch does (a changing route as one undo step, put back when it
// fails); never throws.
McpReply runMcpRoute(const McpRoute& route, const McpContext& ctx, const McpRequest& request);

} // namespace skivora
