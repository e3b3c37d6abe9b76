/*
 * Edits the document's layer list, the layer ids its shapes carry and the choice of the active
 * layer. The active layer is held as an id, and its position is looked up in Layers() when a
 * neighbour is needed, so reordering does not disturb it. Commands that edit the document test
 * their preconditions first, then open an UndoStep, make the change, mark the step and refresh the
 * views. Shapes that change layer have their intersections taken out before and worked out again
 * after. Moving a selection has to come before activating its new layer, because activation
 * deselects.
 */
#include "tools/LayerCommands.h"

#include "canvas/CanvasQueryContext.h"
#include "canvas/HitTest.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/Selection.h"
#include "document/DocumentRepairs.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/CopyIds.h"
#include "tools/MandalaCopies.h"

#include <algorithm>
#include <unordered_set>

namespace skivora {
namespace {

// Gives -1 for an id that is not in the list, so the result must be tested or clamped before it
// serves as an index.
int positionOf(const TShapeList& document, int32_t layerId)
{
  const std::vector<int32_t>& layers = document.Layers();
  const auto it = std::find(layers.begin(), layers.end(), layerId);
  return it == layers.end() ? -1 : int(it - layers.begin());
}

// The shapes change layer with their intersections renewed, as a layer may be independent.
void moveToLayer(const EditContext& ctx, const std::vector<TSK_Path*>& shapes, int32_t layerId)
{
  // The old intersections go while the shapes still carry their old layer, and the new ones are
  // worked out once all of them carry the new one. Updating inside the loop would compare shapes
  // already moved with shapes still waiting.
  ctx.RemoveIntersectionsOf(shapes);
  for (TSK_Path* shape : shapes) shape->FLayerID = layerId;
  ctx.UpdateIntersectionsOf(shapes);
}

// Collects the matches in document order before anything is changed, so callers can remove or
// reassign them without disturbing the walk through the document. The pointers own nothing and are
// of no use once their shapes are removed.
std::vector<TSK_Path*> shapesWhere(const TShapeList& document, const std::function<bool(const TSK_Path&)>& keep)
{
  std::vector<TSK_Path*> out;
  for (TSK_Path* shape : document)
    if (keep(*shape)) out.push_back(shape);
  return out;
}

// Each layer visible as `visible` says. The visibility is saved with the document: a change is
// an undo step, so that it counts as a change and no later undo hides or shows layers unasked.
void setVisibilities(const EditContext& ctx, const std::function<bool(int32_t)>& visible)
{
  TShapeList& document = ctx.document();
  UndoStep step(ctx);
  for (int32_t id : document.Layers()) {
    const bool shown = visible(id);
    // Layers already in the wanted state are passed over, so the step stays unmarked when nothing
    // differs. The list and canvas are refreshed either way.
    if (document.GetlayerVisible(id) == shown) continue;
    document.SetlayerVisible(id, shown);
    step.changed();
  }
  ctx.services.RefreshLayerList();
  ctx.services.RefreshCanvas();
}

// Sets the old active layer too, so that it cannot go on naming a layer that a command has just
// deleted. ActivateLayer, the user's plain choice, sets only the active one.
void setActiveLayer(const EditContext& ctx, int32_t layerId)
{
  ctx.state.layers.FActiveLayer = layerId;
  ctx.state.layers.FOldActiveLayer = layerId;
}

// The intersection list from scratch after a change of the layers' independence: the grid-based
// build that keeps to the same rules as the upkeep of single shapes.
void rebuildIntersections(const EditContext& ctx)
{
  BuildIntersections(ctx.document(), ctx.state.document.FIntersections, true);
  // Turns the display of intersections on, even if it was off before the rebuild.
  ctx.state.paint.FShow_intersections = true;
}

} // namespace

std::vector<LayerRow> LayerRows(const EditorState& state)
{
  std::vector<LayerRow> rows;
  if (!state.document.PathList) return rows;
  const TShapeList& document = *state.document.PathList;
  for (int32_t id : document.Layers()) {
    LayerRow row;
    row.id = id;
    row.independent = document.GetIsIndependentLayer(id);
    row.text = row.independent ? "** " + document.GetLayerName(id) + " **" : document.GetLayerName(id);
    row.visible = document.GetlayerVisible(id);
    // Compared by id, so no row is marked when the active id is not among the layers.
    row.active = id == state.layers.FActiveLayer;
    rows.push_back(std::move(row));
  }
  return rows;
}

// An active layer that exists is kept even when hidden. Otherwise, with layer 3 hidden and layer 5
// visible below it, 5 is chosen; if both were hidden, 3 would be.
int32_t EnsureActiveLayer(const EditContext& ctx)
{
  TShapeList& document = ctx.document();
  if (document.hasLayer(ctx.state.layers.FActiveLayer)) return ctx.state.layers.FActiveLayer;
  // Must come before the search: front() below needs at least one layer.
  if (document.Layers().empty()) document.addLayer(-1, "", true);
  const std::vector<int32_t>& layers = document.Layers();
  const auto visible =
      std::find_if(layers.begin(), layers.end(), [&document](int32_t id) { return document.GetlayerVisible(id); });
  setActiveLayer(ctx, visible != layers.end() ? *visible : layers.front());
  return ctx.state.layers.FActiveLayer;
}

// Takes -1 for no selected row. Of 3 rows with the last one selected (i = 2), moving up is
// possible but moving down and merging are not. The other commands depend only on there being a
// second layer, so a single layer disables everything.
LayerActionStates LayerActionStatesFor(int i, int n)
{
  LayerActionStates a;
  a.moveUp = i > 0 && n > 1;
  a.moveDown = i >= 0 && i < n - 1 && n > 1;
  a.mergeIntoBelow = a.moveDown;
  a.flatten = a.deleteLayer = a.hideOthers = a.showAll = n > 1;
  return a;
}

int ActiveLayerPosition(const EditorState& state)
{
  return state.document.PathList ? positionOf(*state.document.PathList, state.layers.FActiveLayer) : -1;
}

int32_t AddLayer(const EditContext& ctx)
{
  TShapeList& document = ctx.document();
  UndoStep step(ctx);
  // Read before the new layer is added. With 4 layers and the active one at 1, the new layer
  // arrives at 4 and moves to 2. With the active one at 3 it is already in place, and without a
  // valid active layer it stays at the end.
  const int p = ActiveLayerPosition(ctx.state);
  const int32_t id = document.addLayer(-1, "", true);
  const int last = int(document.Layers().size()) - 1;
  if (p >= 0 && p + 1 < last) document.moveLayer(last, p + 1);
  step.changed();
  ctx.services.RefreshLayerList();
  return id;
}

bool DeleteActiveLayer(const EditContext& ctx, const std::function<bool()>& askDelete)
{
  TShapeList& document = ctx.document();
  if (document.Layers().size() < 2) return false;
  const int32_t active = ctx.state.layers.FActiveLayer;
  const std::vector<TSK_Path*> shapes =
      shapesWhere(document, [active](const TSK_Path& s) { return s.FLayerID == active; });
  // Asked before the undo step opens, so a refusal leaves no trace. An empty askDelete means
  // deletion without a question.
  if (!shapes.empty() && askDelete && !askDelete()) return false;
  UndoStep step(ctx);
  // Noted while the layer still exists. An active id that is not in the list counts as position 0.
  const int p = std::max(0, positionOf(document, active));
  document.removeShapes(shapes);
  document.deleteLayer(active);
  const std::vector<int32_t>& layers = document.Layers();
  // Deleting the last of 3 layers gives p = 2 with 2 left, so the index is limited to 1. The size
  // test at the start guarantees that a layer remains and the subtraction cannot wrap around.
  setActiveLayer(ctx, layers[std::min(size_t(p), layers.size() - 1)]);
  // Runs after the removal, as it is then that links to the deleted shapes would be left hanging.
  RepairStitchLinks(document);
  step.changed();
  ctx.services.RefreshLayerList();
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshCanvas();
  return true;
}

bool RenameLayer(const EditContext& ctx, int32_t layerId, const std::string& name)
{
  TShapeList& document = ctx.document();
  // The layer is known to exist before its name is asked for. An unchanged name is turned away so
  // that it makes no empty undo step.
  if (name.empty() || !document.hasLayer(layerId) || document.GetLayerName(layerId) == name) return false;
  UndoStep step(ctx);
  document.SetLayerName(layerId, name);
  step.changed();
  ctx.services.RefreshLayerList();
  return true;
}

bool MoveActiveLayer(const EditContext& ctx, bool up)
{
  TShapeList& document = ctx.document();
  const int i = ActiveLayerPosition(ctx.state);
  const int n = int(document.Layers().size());
  if (i < 0 || (up && i == 0) || (!up && i >= n - 1)) return false;
  UndoStep step(ctx);
  // Only the position changes; the active id is untouched, so the same layer is active in its new
  // place.
  document.moveLayer(i, up ? i - 1 : i + 1);
  step.changed();
  ctx.services.RefreshLayerList();
  return true;
}

// The active layer is the one that survives, with its own id and name, although the name suggests
// the other direction.
bool MergeIntoBelow(const EditContext& ctx)
{
  TShapeList& document = ctx.document();
  const int i = ActiveLayerPosition(ctx.state);
  if (i < 0 || i >= int(document.Layers().size()) - 1) return false;
  UndoStep step(ctx);
  const int32_t active = ctx.state.layers.FActiveLayer;
  const int32_t below = document.Layers()[size_t(i) + 1];
  // The shapes must leave before the layer is deleted, or they would carry the id of a layer that
  // no longer exists.
  moveToLayer(ctx, shapesWhere(document, [below](const TSK_Path& s) { return s.FLayerID == below; }), active);
  document.deleteLayer(below);
  // The old active layer may have been the one just deleted.
  ctx.state.layers.FOldActiveLayer = active;
  step.changed();
  ctx.services.RefreshLayerList();
  ctx.services.RefreshCanvas();
  return true;
}

bool FlattenAllLayers(const EditContext& ctx)
{
  TShapeList& document = ctx.document();
  if (document.Layers().size() < 2) return false;
  UndoStep step(ctx);
  const int32_t first = document.Layers().front();
  // Only shapes from other layers are gathered, so those already on the first one keep their
  // intersections through the move. The loop below then deletes from the end until the first layer
  // is left.
  moveToLayer(ctx, shapesWhere(document, [first](const TSK_Path& s) { return s.FLayerID != first; }), first);
  while (document.Layers().size() > 1) document.deleteLayer(document.Layers().back());
  setActiveLayer(ctx, first);
  step.changed();
  ctx.services.RefreshLayerList();
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshCanvas();
  return true;
}

void HideOtherLayers(const EditContext& ctx)
{
  const int32_t active = ctx.state.layers.FActiveLayer;
  setVisibilities(ctx, [active](int32_t id) { return id == active; });
}

void ShowAllLayers(const EditContext& ctx)
{
  setVisibilities(ctx, [](int32_t) { return true; });
}

// Leaves the layer list alone, since the check box that calls for the change already shows it.
// False means an unknown layer or no difference, and no undo step.
bool SetLayerVisible(const EditContext& ctx, int32_t layerId, bool visible)
{
  TShapeList& document = ctx.document();
  if (!document.hasLayer(layerId) || document.GetlayerVisible(layerId) == visible) return false;
  UndoStep step(ctx);
  document.SetlayerVisible(layerId, visible);
  step.changed();
  ctx.services.RefreshCanvas();
  return true;
}

void ShowLayerAlone(const EditContext& ctx, int32_t layerId)
{
  const TShapeList& document = ctx.document();
  const std::vector<int32_t>& layers = document.Layers();
  // Settled before any layer changes, as setVisibilities alters the very flags tested here. With
  // layers 1, 2 and 3 of which 2 is hidden, a double click on 2 leaves only 2 visible; with all
  // three visible, nothing changes.
  const bool allVisible =
      std::all_of(layers.begin(), layers.end(), [&document](int32_t id) { return document.GetlayerVisible(id); });
  setVisibilities(ctx, [layerId, allVisible](int32_t id) { return id == layerId || allVisible; });
}

bool ToggleIndependentLayer(const EditContext& ctx, int32_t layerId)
{
  TShapeList& document = ctx.document();
  if (!document.hasLayer(layerId)) return false;
  {
    // The braces end this undo step before the next one begins, so one undo takes back the rebuilt
    // intersections and a second one the independence.
    UndoStep step(ctx);
    document.SetIsIndependentLayer(layerId, !document.GetIsIndependentLayer(layerId));
    step.changed();
  }
  ctx.services.RefreshLayerList();
  {
    UndoStep step(ctx);
    // Needs the new independence flag, as it decides which shapes are paired.
    rebuildIntersections(ctx);
    step.changed();
  }
  ctx.services.RefreshCanvas();
  return true;
}

// Choosing the layer that is already active returns at once, so a pending layer move mode stays
// on.
void ActivateLayer(const EditContext& ctx, int32_t layerId)
{
  LayerState& layers = ctx.state.layers;
  if (!ctx.document().hasLayer(layerId) || layers.FActiveLayer == layerId) return;
  if (layers.FIsLayerMoveMode) {
    // Has to precede DeselectAll, which would leave nothing to move. The mode serves for one move
    // and then ends.
    MoveSelectionToLayer(ctx, layerId);
    layers.FIsLayerMoveMode = false;
  }
  layers.FActiveLayer = layerId;
  ctx.DeselectAll();
  ctx.services.RefreshLayerList();
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshCanvas();
}

bool ActivateLayerOfShapeUnderPointer(const EditContext& ctx, const LinePalette& palette)
{
  EditorState& s = ctx.state;
  const CanvasQueryContext query{
      ctx.document(), s.document.FIntersections, palette, {s.view.FScale, s.view.FOffset}, s.layers.FActiveLayer, {},
      nullptr,        &s.document.shapeBoxes};
  const TPointF at = s.input.FLastMousePos;
  const TSK_Path* shape = FindDraggableShapeAt(query, at.x, at.y);
  if (!shape) return false;
  // Goes through the ordinary activation, so in layer move mode a click here also carries the
  // selection along.
  ActivateLayer(ctx, shape->FLayerID);
  return true;
}

// Shapes already on the layer are left out; if that leaves none, there is no undo step. The id is
// not checked, so the caller must pass an existing layer. The shapes stay selected.
bool MoveSelectionToLayer(const EditContext& ctx, int32_t layerId)
{
  const std::vector<TSK_Path*> selected =
      shapesWhere(ctx.document(), [layerId](const TSK_Path& s) { return s.FSelected && s.FLayerID != layerId; });
  if (selected.empty()) return false;
  UndoStep step(ctx);
  moveToLayer(ctx, selected, layerId);
  step.changed();
  ctx.services.RefreshCanvas();
  return true;
}

// Nothing is returned without a document, with an active id that is not in the list, or at the
// bottom.
std::optional<int32_t> LayerBelowActive(const EditorState& state)
{
  if (!state.document.PathList) return std::nullopt;
  const int p = ActiveLayerPosition(state);
  const std::vector<int32_t>& layers = state.document.PathList->Layers();
  if (p < 0 || p + 1 >= int(layers.size())) return std::nullopt;
  return layers[size_t(p) + 1];
}

bool MoveSelectionToLayerBelow(const EditContext& ctx)
{
  const std::optional<int32_t> below = LayerBelowActive(ctx.state);
  if (!below) return false;
  // If layer move mode is on, ActivateLayer tries the same move again but finds every selected
  // shape already there. The result is true even when nothing was selected, since the layer below
  // still becomes active.
  MoveSelectionToLayer(ctx, *below);
  ActivateLayer(ctx, *below);
  return true;
}

bool DuplicateSelectionToLayer(const EditContext& ctx, int32_t layerId)
{
  TShapeList& document = ctx.document();
  if (!document.hasLayer(layerId)) return false;
  // Gathered before the first copy is added, so copies are not copied in turn.
  const std::vector<TSK_Path*> selected = ctx.GetSelectedShapes(false, false);
  UndoStep step(ctx);
  document.SetIsIndependentLayer(layerId, true);
  // One instance serves the whole run, so that copies from the same group can share a new group
  // and hole links can be matched across copies.
  CopyIds ids(document);
  for (const TSK_Path* source : selected) {
    std::unique_ptr<TSK_Path> copy = source->createCopy();
    copy->SetSelected(false);
    ids.renumber(*copy);
    const bool member = copy->FMandalaID > 0;
    // A fresh mandala id separates the copy from the mandala of its source; the other members are
    // then generated from the copy.
    if (member) copy->FMandalaID = document.getNextID();
    // Taken before the move, which leaves copy empty once the document owns the shape.
    TSK_Path* added = copy.get();
    document.add(std::move(copy), layerId);
    if (member) UpdateMandalaCopies(ctx, *added, true);
  }
  // Waits until all copies exist, because a link may lead to a copy made later in the loop.
  ids.relinkHoles();
  rebuildIntersections(ctx);
  step.changed();
  ctx.services.RefreshLayerList();
  ctx.services.RefreshCanvas();
  return true;
}

bool DuplicateSelectionOnLayerBelow(const EditContext& ctx)
{
  const std::optional<int32_t> below = LayerBelowActive(ctx.state);
  if (!below) return false;
  DuplicateSelectionToLayer(ctx, *below);
  // Comes last, so the selection is still there to be copied; activation then clears it.
  ActivateLayer(ctx, *below);
  return true;
}

} // namespace skivora
