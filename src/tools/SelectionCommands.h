#pragma once
// Commands on the selection as a whole: select all, deselect all, select by line type, groups,
// painting order, and two small queries (the selected shapes of a kind, the centre of shapes).
#include "geometry/ShapeKind.h"
#include "platform/PointF.h"
#include "tools/EditContext.h"

#include <string_view>
#include <vector>

namespace skivora {

class CanvasInput;
class LinePalette;

// Selects every shape of the active layer whose layer and palette entry are visible (a shape
// without an entry counts as visible) and shows each in the status texts.
void SelectAllShapes(const EditContext& ctx, const LinePalette& palette);
// Deselects everything and forgets the points a multi-click tool has picked.
void DeselectAllShapes(const EditContext& ctx);
// Presses the select tool as its button does.
void BackToSelectTool(CanvasInput& input);

enum class LineTypeSelection { SelectAll, Unselect, UnselectOthers };
// By palette index: select every shape of the type (any layer, shown or not), deselect those of
// the type, or deselect those of the other types.
void SelectByLineType(const EditContext& ctx, int paletteIndex, LineTypeSelection how);

// The selected shapes (every kind, each mandala copy) take one new group id. Fewer than two:
// nothing. True when a group was made (one undo step).
bool CreateGroup(const EditContext& ctx);
// Every group with a selected member is dissolved and its members selected. True when any shape
// changed (one undo step).
bool Ungroup(const EditContext& ctx);
// The selection without stitching holes (a mandala with all its copies) moves to the end of the
// painting order in its order, or to the start in reverse order. True when anything was selected.
bool BringToFront(const EditContext& ctx);
bool SendToBack(const EditContext& ctx);

// Selected shapes of the kind (a stored kind text such as "ARC").
int CountSelectedOfType(const TShapeList& document, TShapeKind kind);
// The middle of the bounds of the shapes.
TPointF CenterOfShapes(const std::vector<TSK_Path*>& shapes);

} // namespace skivora
