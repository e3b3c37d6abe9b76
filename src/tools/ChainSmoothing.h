#pragma once
// Smoothing a chain of lines, arcs and Bézier curves joined end to end: the Bézier handles at
// each joint are turned into one common direction (G1), and at a joint of two Béziers both
// handles then get the mean of their lengths (G2). Lines and arcs never change.
#include <string>
#include <string_view>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

struct EditContext;

// The shape and its unambiguous LINE, BEZIER and ARC neighbours at both ends, in order (at most
// a little over 500 pieces); empty for another kind.
std::vector<TSK_Path*> GetSmoothingChain(const TShapeList& document, TSK_Path& shape);

// body: {"shapeId":N} (the chain through that shape) or {"shapeIds":[...]} (those shapes in
// that order). The reply is JSON: {"ok":true,"updatedCount":U,"closedLoop":B,"chainLength":N}
// or an error object. An id that is not a whole number throws std::invalid_argument. One undo
// step when any handle moved.
std::string SmoothChainG1(const EditContext& ctx, std::string_view body);
std::string SmoothChainG2(const EditContext& ctx, std::string_view body);

} // namespace skivora
