#pragma once
// The routes of the automation interface, each a plain function of the editor and the request
// that returns the whole reply text (status 200). A failure is thrown (McpError for a bad value)
// and answered by the dispatch.
#include "automation/McpContext.h"

#include <string>

namespace skivora {

// Reading: the shapes, the crossings, a summary, one shape, the drawing check, the host shape of
// every stitching hole and the thread catalogue. None changes the drawing.
std::string McpGetPaths(const McpContext& ctx, const McpRequest& request);
std::string McpGetIntersections(const McpContext& ctx, const McpRequest& request);
std::string McpGetDoc(const McpContext& ctx, const McpRequest& request);
std::string McpGetShape(const McpContext& ctx, const McpRequest& request);
std::string McpGetLint(const McpContext& ctx, const McpRequest& request);
std::string McpGetStitchHosts(const McpContext& ctx, const McpRequest& request);
std::string McpGetThreads(const McpContext& ctx, const McpRequest& request);

// Shapes: a line, circle, arc or Bézier added; one shape's geometry or palette entry changed;
// one shape, a list of shapes or all of them deleted.
std::string McpAddLine(const McpContext& ctx, const McpRequest& request);
std::string McpAddCircle(const McpContext& ctx, const McpRequest& request);
std::string McpAddArc(const McpContext& ctx, const McpRequest& request);
std::string McpAddBezier(const McpContext& ctx, const McpRequest& request);
std::string McpUpdateShape(const McpContext& ctx, const McpRequest& request);
std::string McpDeleteShape(const McpContext& ctx, const McpRequest& request);
std::string McpDeleteShapes(const McpContext& ctx, const McpRequest& request);

// The lint kinds as the interface names them.
const char* LintKindName(TLintKind kind);

// Offsets, the route ruler and chain smoothing: parallel copies of shapes one by one or of a
// joined chain; the route graph between two points along the drawing (changes nothing); the
// Bézier handles at a chain's joints turned into one direction (G1), then evened (G2).
std::string McpOffset(const McpContext& ctx, const McpRequest& request);
std::string McpSmartOffset(const McpContext& ctx, const McpRequest& request);
std::string McpRuler(const McpContext& ctx, const McpRequest& request);
std::string McpSmoothChainG1(const McpContext& ctx, const McpRequest& request);
std::string McpSmoothChainG2(const McpContext& ctx, const McpRequest& request);

} // namespace skivora
