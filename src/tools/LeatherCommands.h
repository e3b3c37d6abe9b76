#pragma once
// The leather simulator's commands on the selection: laying a catalogue item's picture into the
// selected templates (or into a template built from selected outlines), building templates from
// closed outlines, and turning and scaling the picture inside the shapes.
#include <string>

namespace skivora {

struct EditContext;

enum class LeatherApplyResult {
  Changed,         // pictures were laid (one undo step)
  Unchanged,       // nothing to do
  ShapesNotClosed, // nothing could be filled and a selected outline or template is open
};

// Lays the item (its GUID; the empty GUID clears the picture) into the selected closed
// templates that carry another; rotation 0 and scale 1. When none changed, the selected
// outlines' closed chains (an open run is closed across its opening on copies) become one new
// template with the picture, selected, the outlines kept and deselected.
LeatherApplyResult ApplyLeatherToSelection(const EditContext& ctx, const std::string& guid);

// "Simulate with leather picture": each selected outline's closed chain becomes a template
// without a picture (pick one in the list); the outlines stay. True (one undo step) when any
// template was made.
bool SimulateWithLeatherPicture(const EditContext& ctx);

// Turns the picture of every selected shape carrying one by 90 degrees clockwise. True (one undo
// step) when any turned.
bool RotateLeatherImage(const EditContext& ctx);

// Adds percent / 100 to both scale factors of the selected shapes carrying a picture (never
// below kMinCatalogScale); 0 resets them to 1. Always one undo step.
void ZoomLeatherImage(const EditContext& ctx, int percent);

} // namespace skivora
