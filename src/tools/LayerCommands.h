#pragma once
// Layer commands. The document keeps its layers in display order (position 0 is the top row of
// the layer list; "below" is the next position); exactly one layer is active: new shapes go to
// it, and selecting all and deleting work only there. Each command that changes the document is
// one undo step, showing and hiding layers included (their visibility is saved).
#include "tools/EditContext.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skivora {

class LinePalette;

// One row of the layer list.
struct LayerRow {
  int32_t id = 0;
  std::string text; // the name; "** name **" for an independent layer (shown in red)
  bool visible = true;
  bool independent = false;
  bool active = false;
};
std::vector<LayerRow> LayerRows(const EditorState& state);

// Makes sure an existing layer is active: else the first visible one, else the first; a document
// without layers gets one. Returns the active layer.
int32_t EnsureActiveLayer(const EditContext& ctx);

// Enabled layer commands for the selected row of a list of rowCount rows.
struct LayerActionStates {
  bool moveUp = false;
  bool moveDown = false;
  bool mergeIntoBelow = false;
  bool flatten = false;
  bool deleteLayer = false;
  bool hideOthers = false;
  bool showAll = false;
};
LayerActionStates LayerActionStatesFor(int selectedRow, int rowCount);

// Position of the active layer in the display order (-1 when it is not a layer).
int ActiveLayerPosition(const EditorState& state);

// A new layer right below the active one, which stays active. Returns its id.
int32_t AddLayer(const EditContext& ctx);
// Deletes the active layer with its shapes (askDelete is asked first when it has any; false
// stops); the layer now at its position becomes active. Nothing with a single layer.
bool DeleteActiveLayer(const EditContext& ctx, const std::function<bool()>& askDelete);
// A non-empty name different from the current one is stored (one undo step).
bool RenameLayer(const EditContext& ctx, int32_t layerId, const std::string& name);
// The active layer one position up or down.
bool MoveActiveLayer(const EditContext& ctx, bool up);
// The shapes of the layer below the active one join it and that layer goes.
bool MergeIntoBelow(const EditContext& ctx);
// Every shape moves to the first layer, the only one left, which becomes active.
bool FlattenAllLayers(const EditContext& ctx);
// Only the active layer visible / every layer visible. Repaints; one undo step when a layer's
// visibility changed.
void HideOtherLayers(const EditContext& ctx);
void ShowAllLayers(const EditContext& ctx);
// The layer's visibility as its check box says; one undo step when it changed.
bool SetLayerVisible(const EditContext& ctx, int32_t layerId, bool visible);
// A double click on a row: its layer visible; the others visible when all were, else hidden.
// One undo step when a layer's visibility changed.
void ShowLayerAlone(const EditContext& ctx, int32_t layerId);
// Flips the layer's independence and rebuilds the intersections: two undo steps.
bool ToggleIndependentLayer(const EditContext& ctx, int32_t layerId);

// Makes the layer active as a choice in the list does: in layer move mode the selection moves to
// it first; then everything is deselected.
void ActivateLayer(const EditContext& ctx, int32_t layerId);
// The layer of the shape under the pointer becomes active: the first shape there that lies on
// another layer (FindDraggableShapeAt). False when there is none.
bool ActivateLayerOfShapeUnderPointer(const EditContext& ctx, const LinePalette& palette);
// The selected shapes (every mandala copy) go to the layer, with their intersections renewed.
bool MoveSelectionToLayer(const EditContext& ctx, int32_t layerId);
// The layer below the active one in the list; nullopt at the bottom.
std::optional<int32_t> LayerBelowActive(const EditorState& state);
// The selection moves to the layer below the active one, which becomes active.
bool MoveSelectionToLayerBelow(const EditContext& ctx);
// Copies of the selection (a mandala once, regenerated) on the layer, which becomes independent:
// new ids, one new group per copied group, hole links among the copies. Intersections rebuilt.
bool DuplicateSelectionToLayer(const EditContext& ctx, int32_t layerId);
// The same onto the layer below the active one, which becomes active.
bool DuplicateSelectionOnLayerBelow(const EditContext& ctx);

} // namespace skivora
