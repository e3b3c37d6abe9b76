/*
 * Gives the commands one route to the editor: each method pairs the shared state with the service
 * or free function that does the work. A new shape takes its pen and id in newShape and belongs to
 * the caller until addToDocument hands it to the list. Intersection upkeep and the edge search all
 * work on the same FIntersections list. The selection queries read the kept set of selected shapes
 * and order it by the document.
 */
#include "tools/EditContext.h"

#include "canvas/CanvasQueryContext.h"
#include "canvas/HitTest.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "canvas/Selection.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/SelectionState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/StitchOrder.h"

#include <stdexcept>

namespace skivora {

namespace {

// The holes' order put right before a snapshot, so the stitches shown and the step undone agree.
class StitchOrderRepair final : public SnapshotRepair {
public:
  bool repairBeforeSnapshot(EditorState& state) const override { return FixStitchOrderIfBroken(state); }
};

// The undo context receives this object's address, so it has to outlive every conversion; a
// constant at namespace scope does.
const StitchOrderRepair kStitchOrderRepair; // holds nothing: one for every editor

} // namespace

EditContext::operator UndoContext() const
{
  return {state, services, &kStitchOrderRepair};
}

TShapeList& EditContext::document() const
{
  // PathList may still be null; throwing here spares the other methods a check of their own.
  if (!state.document.PathList) throw std::logic_error("The document has not been made yet");
  return *state.document.PathList;
}

std::function<std::unique_ptr<TSK_Path>()> EditContext::shapeFactory() const
{
  // The lambda copies the context, so the factory may outlive this EditContext, but not the state
  // and services it refers to. The pen is read at each call: a palette change between two calls
  // shows in the second shape.
  return [context = *this] { return context.newShape(); };
}

std::unique_ptr<TSK_Path> EditContext::newShape() const
{
  const ShapePen pen = services.currentPen();
  return std::make_unique<TSK_Path>(pen.paletteIndex, pen.color, pen.thickness, pen.dash, document().getNextID());
}

TSK_Path* EditContext::addToDocument(std::unique_ptr<TSK_Path> shape) const
{
  // The pointer is taken before the move, which leaves shape null.
  TSK_Path* added = shape.get();
  document().add(std::move(shape), state.layers.FActiveLayer);
  return added;
}

void EditContext::UpdateIntersectionsOf(TSK_Path* shape) const
{
  // The qualified name is needed: inside the member, the unqualified name would find only the
  // members and hide the free function.
  skivora::UpdateIntersectionsOf(document(), state.document.FIntersections, shape,
                                 UpkeepPause{state.input.FIsShapeDragging, false}, &state.document.shapeBoxes);
}

void EditContext::RemoveIntersectionsOf(TSK_Path* shape) const
{
  skivora::RemoveIntersectionsOf(state.document.FIntersections, shape);
}

void EditContext::UpdateIntersectionsOf(const std::vector<TSK_Path*>& shapes, IntersectionWork* work) const
{
  skivora::UpdateIntersectionsOf(document(), state.document.FIntersections, shapes,
                                 UpkeepPause{state.input.FIsShapeDragging, false}, &state.document.shapeBoxes, work);
}

void EditContext::RemoveIntersectionsOf(const std::vector<TSK_Path*>& shapes) const
{
  skivora::RemoveIntersectionsOf(state.document.FIntersections, shapes);
}

std::vector<TEdgeDraggingInfo> EditContext::GetEdgeDragInfos(TPointF p) const
{
  // The end search reads only the document and its intersections; the palette is not consulted.
  const LinePalette palette;
  const CanvasQueryContext query{document(),      state.document.FIntersections, palette,
                                 ViewTransform{}, state.layers.FActiveLayer,     {}};
  return skivora::GetEdgeDragInfos(query, p);
}

void EditContext::DeselectAll() const
{
  // The callbacks hold this EditContext by pointer, so they must not be kept beyond its life.
  state.DeselectAll({[this] { services.LeaveTextEditing(); }, [this] { services.RefreshCanvas(); },
                     [this] { services.UpdateSelectionActions(); }});
}

std::vector<TSK_Path*> EditContext::EverySelectedShape() const
{
  const TShapeList& list = document();
  const SelectedShapeSet& selected = state.selection.selected;
#ifndef NDEBUG
  // Every change of a shape's selection must have been heard: a shape whose flag was written
  // past its setter would be missing here.
  if (!selected.matches(list))
    throw std::logic_error("The kept selection differs from the selected shapes of the document");
#endif
  return selected.inOrder(list);
}

std::vector<TSK_Path*> EditContext::GetSelectedShapes(bool excludeDots, bool excludeHoles) const
{
  // The method is const only towards its two references: FSelectionCount in the state is still
  // handed over to be written.
  return SelectedShapesAmong(EverySelectedShape(), excludeDots, excludeHoles, state.selection.FSelectionCount);
}

} // namespace skivora
