#pragma once
// Path conversion: drawn pieces joined into one template object (an OTHER shape whose outline is
// SVG path text), elliptic arcs as cubic Bézier shapes, ARC shapes made BEZIER shapes, and path
// data split back into LINE and BEZIER shapes.
//
// Path text written here uses absolute commands with exactly four decimals, each command
// followed by one blank: "M x,y ", "L x,y ", "C x1,y1 x2,y2 x,y ".
#include "platform/PathData.h"
#include "platform/PointF.h"
#include "tools/EditContext.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSK_Path;

namespace skivora {

struct SettingsState;

using ShapeFactory = std::function<std::unique_ptr<TSK_Path>()>;

// The curve C + (A − C)·cos t + (B − C)·sin t from t = startAngle over sweep (radians, signed) as
// BEZIER shapes with the current pen, each with the document's next id, in walking order (see
// the document reader's ArcToBezierSegments). Not added to the document.
std::vector<std::unique_ptr<TSK_Path>> ArcToBezierSegments(const EditContext& ctx, TPointF C, TPointF A, TPointF B,
                                                           float startAngle, float sweep);

// The path text of one shape. LINE, BEZIER, ARC (in cubic pieces of at most 90°) and circles
// (four quarters from the leftmost point, "z " after them with closeCircle) are written here;
// every other shape gives its own outline text whatever the flags.
std::string ShapeToPathData(const TSK_Path& shape, bool omitMove, bool closeCircle);

// True when colour, thickness and dash are all equal.
bool IsSameStroke(const TSK_Path& a, const TSK_Path& b);

// The text a join of the pieces writes, empty when it writes nothing. On return `pieces` holds
// the pieces written, in writing order (possibly reversed in place); skipped templates and
// dimension lines are no longer in it. Pieces are grouped by the document's group ids first.
std::string JoinShapesToPathText(const TShapeList& document, std::vector<TSK_Path*>& pieces, bool addClose);

// The join as a new OTHER shape with the current pen (not added to the document), or null when
// nothing was written. moveToOrigin moves it so that its box starts at (0, 0).
std::unique_ptr<TSK_Path> JoinShapesToPath(const EditContext& ctx, std::vector<TSK_Path*>& pieces, bool moveToOrigin,
                                           bool addClose);

// One path shape from the shapes' texts, each piece with its own move (not added).
std::unique_ptr<TSK_Path> BuildPathShapeFromList(const EditContext& ctx, const std::vector<TSK_Path*>& shapes,
                                                 bool moveToOrigin);

// One LINE or BEZIER per segment of the path data, scaled, with the group id; a close command
// adds nothing. The shapes are appended to `list`, not to the document.
void SplitPathData(const ShapeFactory& make, const TPathData& data, std::vector<std::unique_ptr<TSK_Path>>& list,
                   int32_t groupId, float scale);

// 2C − P: the point reflected through the centre.
TPointF ReflectPointThrough(TPointF P, TPointF C);

// Removes the close commands from the outlines of the built-in repository parts.
void OpenClosedPaths(EditorState& state);
void OpenClosedPaths(SettingsState& settings);

// Moves an OTHER shape's outline by d and sets its start, end and centre from the new bounds.
void MoveTemplateBy(TSK_Path& shape, TPointF d);

// The shapes joined into one closed path shape (no undo step): the new shape is added on the
// active layer and selected; without keepPieces the pieces leave the document (a mandala's
// pieces with all their copies). Nullopt when nothing was joined; null when mandala mode placed
// the shape's copies instead.
std::optional<TSK_Path*> ConvertShapesToOnePath(const EditContext& ctx, std::vector<TSK_Path*>& pieces,
                                                bool keepPieces);

// "Convert selected shape(s) into a template object": joins the selection (without stitching
// holes) into one path shape on the active layer and selects it; without keepPieces the pieces
// are removed from the document (a mandala's pieces with all their copies). True when a path
// shape was made.
bool ConvertSelectionToPath(const EditContext& ctx, bool keepPieces);
// "Convert an arc to a Bezier curve": every selected ARC becomes BEZIER shapes (one per piece of
// at most 90°, the last piece keeping the id). True when any arc was converted.
bool ConvertSelectedArcsToBezier(const EditContext& ctx);

} // namespace skivora
