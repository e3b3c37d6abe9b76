#pragma once
// Tidying a cluster of crossing lines of one line type into a closed outline: overhanging ends
// beyond the crossings are cut off, near-miss ends joined and a last gap bridged by a new line.
// Also the searches for the closed, unbranched loop of shapes through a shape.
#include "platform/PointF.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class KeptShapeBoxes;
class TSK_Path;
class TShapeList;

namespace skivora {

struct EditContext;

// The shape and every LINE, ARC or BEZIER of its line type on a visible layer reached from it
// through crossings, the shape first, then in the order found. Empty for other kinds.
std::vector<TSK_Path*> GetIntersectionCluster(const EditContext& ctx, TSK_Path& shape);

// Closes the loop of the cluster's LINE, ARC and BEZIER pieces in place: loose ends are cut back
// to their nearest crossing (at most 20 passes), ends 0.1 to 0.3 mm apart meet at their
// midpoint, and two last loose ends with a free path between them are bridged by a new LINE
// (appended to the cluster and to `closingLines`, not added to any document; its id comes from
// nextId). True when no loose end remains.
bool FindClosedLoop(std::vector<TSK_Path*>& cluster, std::vector<std::unique_ptr<TSK_Path>>& closingLines,
                    const std::function<int32_t()>& nextId);

// The cluster of the shape closed into an outline, as one undo step (none when nothing changed);
// the status line says whether it closed. False when the shape is gone from the document, is no
// LINE, ARC or BEZIER, or the outline stays open.
bool TrimToClose(const EditContext& ctx, TSK_Path* shape);

// Ends of two pieces this near (mm) form a joint of a chain.
inline constexpr float kChainJointReach = 0.1f;

// The closed loop of LINE, ARC and BEZIER shapes of the pool through the shape: every joint
// (ends within kChainJointReach) joins exactly two ends. Empty when the run is open or branches, or the
// shape is of another kind.
std::vector<TSK_Path*> GetUnbranchedChain(const std::vector<TSK_Path*>& pool, TSK_Path& shape);
// The same over the whole document, asking its kept boxes for the ends near each joint instead of
// looking at every shape: the same chain, at a cost that follows the chain, not the document.
std::vector<TSK_Path*> GetUnbranchedChain(const TShapeList& document, KeptShapeBoxes& boxes, TSK_Path& shape);

} // namespace skivora
