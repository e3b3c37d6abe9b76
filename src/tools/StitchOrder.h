#pragma once
// Stitch order along shapes: holes placed at different times, copied or edited lose a sensible
// thread order. A reorder gives each hole the path it was pricked on (its host: a LINE, ARC or
// BEZIER within 0.6 mm) and its position along that path, chains the hosts end to end, appends
// the holes on no path by nearest neighbour, and rewrites the links, leaving a gap wherever two
// consecutive holes lie more than three typical spacings apart. A cheap test tells whether the
// document's order is broken, so that it can be repaired silently after edits.
#include "geometry/ShapeBoxIndex.h"

#include <unordered_map>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

class EditorState;

// Holes hosted by each shape, as votes for the shape when a hole lies where two hosts meet.
using StitchHostVotes = std::unordered_map<const TSK_Path*, int>;

// The possible hosts of a document (LINE, ARC and BEZIER shapes on visible layers that are not
// dimension lines), found by their boxes. Valid while the document's shapes do not change.
class StitchHostFinder {
public:
  explicit StitchHostFinder(const TShapeList& document);

  // The host of the hole and the hole's parameter on it (0 without a host): among the shapes
  // whose nearest point lies closer than 0.6 mm to the hole's centre, those within 0.1 mm of the
  // nearest; of them the one with the most votes, then the nearest, then the first in document
  // order. votes may be null.
  TSK_Path* FindStitchHost(TSK_Path& hole, float& param, const StitchHostVotes* votes) const;

private:
  std::vector<TSK_Path*> m_candidates; // in document order
  ShapeBoxIndex m_boxes;
};

// The same for one hole, searching the whole document.
TSK_Path* FindStitchHost(const TShapeList& document, TSK_Path& hole, float& param, const StitchHostVotes* votes);

// The position of p along the host: millimetres along a LINE (the projection, not clamped) or a
// BEZIER (along its flattened outline), the turn in radians from the start of an ARC or ELLIPSE
// in its direction of travel (0 up to 2π); 0 for other kinds.
float StitchParamOnHost(const TSK_Path& host, TPointF p);

// The typical distance between neighbouring holes: the median of the nearest-neighbour distances
// of about 200 sampled holes (the upper middle one); 0 for fewer than two holes.
float TypicalStitchSpacing(const std::vector<TSK_Path*>& holes);

// Rewrites the links of the holes (each listed once) in thread order; holes not listed keep
// their links, also those pointing at listed holes. The document's listeners hear of each hole
// relinked (TSK_Path::SetStitchLinks). Returns the number of holes placed: all.
int reorderStitchesAlongShapes(const TShapeList& document, const std::vector<TSK_Path*>& holes);

// True when a link names no hole, a one-way link is longer than three typical spacings, or two
// holes without links lie within two typical spacings. Documents of fewer than three holes are
// never broken. A link that agrees both ways is never too long: the user may have made it.
bool IsStitchOrderBroken(const TShapeList& document);

// Reorders every hole of the document when its order is broken; true when holes were placed.
// Does nothing while the user links holes by hand, whose clicks would otherwise be undone by
// the snapshot they take. No undo snapshot, no repaint; but the relinked holes are heard, and a
// repair that changed a link marks the document changed (its change and operation times
// stamped), so that the next undo step and the auto-save hold the new links.
bool FixStitchOrderIfBroken(EditorState& state);

} // namespace skivora
