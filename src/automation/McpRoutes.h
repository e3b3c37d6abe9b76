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

// Stitching: one hole at a point, a row along the route between two points, a row round a whole
// closed outline, the stitch order repaired, and the thread of the holes with its settings.
std::string McpAddStitchHole(const McpContext& ctx, const McpRequest& request);
std::string McpStitchAlongPath(const McpContext& ctx, const McpRequest& request);
std::string McpStitchLoop(const McpContext& ctx, const McpRequest& request);
std::string McpFixStitchOrder(const McpContext& ctx, const McpRequest& request);
std::string McpSetThread(const McpContext& ctx, const McpRequest& request);

// Editing: a shape's drawing-check problems fixed, a shape split at a crossing, the corner of
// two lines rounded, the shape at a point trimmed, mirrored copies, centre-line marks, a mark
// across an outline, the whole drawing made exact, a new document and the view fitted.
std::string McpResolveShape(const McpContext& ctx, const McpRequest& request);
std::string McpSplitAtIntersection(const McpContext& ctx, const McpRequest& request);
std::string McpChamfer(const McpContext& ctx, const McpRequest& request);
std::string McpTrimAtPoint(const McpContext& ctx, const McpRequest& request);
std::string McpMirror(const McpContext& ctx, const McpRequest& request);
std::string McpCenterLine(const McpContext& ctx, const McpRequest& request);
std::string McpDistanceMarking(const McpContext& ctx, const McpRequest& request);
std::string McpRegularize(const McpContext& ctx, const McpRequest& request);
std::string McpNewDoc(const McpContext& ctx, const McpRequest& request);
std::string McpFitViewport(const McpContext& ctx, const McpRequest& request);

// Offsets, the route ruler and chain smoothing: parallel copies of shapes one by one or of a
// joined chain; the route graph between two points along the drawing (changes nothing); the
// Bézier handles at a chain's joints turned into one direction (G1), then evened (G2).
std::string McpOffset(const McpContext& ctx, const McpRequest& request);
std::string McpSmartOffset(const McpContext& ctx, const McpRequest& request);
std::string McpRuler(const McpContext& ctx, const McpRequest& request);
std::string McpSmoothChainG1(const McpContext& ctx, const McpRequest& request);
std::string McpSmoothChainG2(const McpContext& ctx, const McpRequest& request);

} // namespace skivora
