#pragma once
// Commands on the joint of a Bézier curve and the curve joined to it, and the chain smoothing of
// the selected curves.
#include "canvas/DragInfos.h"

#include <string>
#include <vector>

class TSK_Path;

namespace skivora {

struct EditContext;

enum class OpponentHandleEdit {
  Flat,       // the joined handle opposite the grabbed one, keeping its length
  SameLength, // the joined handle keeps its direction and takes the grabbed one's length
  Symmetric,  // the joined handle mirrors the grabbed one through the joint (a joined LINE too)
};

// Edits the handle of the curve joined at the grabbed handle's end; one undo step. False (no
// undo step) without a grabbed handle or a joined curve.
bool EditOpponentHandle(const EditContext& ctx, TBezierEditingInfo& grabbed, OpponentHandleEdit edit);

// The chain smoothing request for these shapes' BEZIERs: {"shapeId":12} for one,
// {"shapeIds":[3, 7]} for several; empty for none.
std::string SmoothingRequestOf(const std::vector<TSK_Path*>& shapes);

// Smooths the selected BEZIERs as a chain; the reply to show, or empty when none is selected.
std::string SmoothSelectedBeziers(const EditContext& ctx, bool secondOrder);

} // namespace skivora
