#pragma once
// Parallel copies of the selected shapes at a distance, on the side of the mouse. A selection of
// two or more lines, curves and arcs joined end to end is offset as one chain whose pieces are
// trimmed, extended or bridged at the joints; anything else shape by shape. The tool recomputes
// its preview on every paint and commits on a click. Also: curve ends snapped onto line ends
// after a commit, and the per-curve flag that shows a Bézier's offset support.
#include "document/DocumentRepairs.h"
#include "platform/PointF.h"

#include <memory>
#include <vector>

class TSK_Path;

namespace skivora {

struct EditContext;

// Single shapes, offset by d towards the mouse point m (millimetres). The new shape has the pen
// and id 0 and is in no document; null when nothing can be made.
// LINE: both ends moved perpendicular to the line.
std::unique_ptr<TSK_Path> OffsetLine(const TSK_Path& line, TPointF m, float d, const ShapePen& pen);
// ARC: outward when the segment from the centre to m meets the arc, else inward; the same centre
// and sweep. Null when a radius would not stay positive.
std::unique_ptr<TSK_Path> OffsetArc(const TSK_Path& arc, TPointF m, float d, const ShapePen& pen);
// ELLIPSE: outward when m lies farther from the centre than half the width; null when the width
// or the height would not stay positive.
std::unique_ptr<TSK_Path> OffsetEllipse(const TSK_Path& ellipse, TPointF m, float d, const ShapePen& pen);
// BEZIER: a straight vertical or horizontal curve is shifted sideways; any other the offset
// curve (+d or −d) whose ends lie nearer m.
std::unique_ptr<TSK_Path> OffsetBezier(const TSK_Path& curve, TPointF m, float d, const ShapePen& pen);

// The chain (LINE, BEZIER and ARC pieces in order, each end meeting the next start) offset by d
// to the side of m: the offset pieces in chain order, each followed by the connector LINEs made
// at its joint with the next. A closed chain's side comes from whether m lies inside it. The
// given pieces are not changed; the new shapes have the pen and id 0.
std::vector<std::unique_ptr<TSK_Path>> OffsetChain(const std::vector<TSK_Path*>& chain, TPointF m, float d, bool closed,
                                                   const ShapePen& pen);

// The offset tool's result for the selection (no dots or holes, one shape per mandala): a chain
// when the selection orders into one, else each LINE, BEZIER, ARC and ELLIPSE alone.
std::vector<std::unique_ptr<TSK_Path>> OffsetSelection(const EditContext& ctx, TPointF m, float d, const ShapePen& pen);

// A click of the offset tool: the offset of the selection is added with the current pen (through
// the mandala adders in mandala mode), curve ends are snapped onto line ends, one undo step when
// anything was made, and nothing stays selected. Returns the number of shapes made.
size_t CommitOffset(const EditContext& ctx, TPointF m, float d);

// Every ARC or BEZIER end of the document less than 0.1 mm from a LINE end (the last such LINE in
// document order) lands exactly on it; an arc is re-fitted through its new ends and stays as it
// was when it cannot be. Returns whether any end moved.
bool RefreshOffsetSupportLines(const EditContext& ctx);

// Shows or hides the offset support of the selected BEZIERs; one undo step when any changed.
bool ToggleBezierOffsetSupport(const EditContext& ctx);

} // namespace skivora
