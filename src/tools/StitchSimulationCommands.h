#pragma once
// The switches of the simulated thread: the show-stitches setting (F6 and the leather simulator
// button), the holes' always-show flags, and the view option that hides the drawing lines while
// the thread is shown.
#include "tools/EditContext.h"

namespace skivora {

// F6: the show-stitches setting turns over, unless the same key came within 400 ms. Shown, the
// holes' order is repaired first.
void ShowHideStitchingSimulator(const EditContext& ctx);

// The show-stitches box, or its even or odd box, changed: the setting takes the show-stitches
// box's state again, and ticked, the holes' order is repaired. The caller repaints.
void StoreShowStitchesBox(EditorState& state, bool ticked);

// Every selected hole's always-show flag turns over; one undo step.
void ToggleAlwaysShowStitchSimulator(const EditContext& ctx);

// The simulation follows the leather simulator button. True when the setting changed (the
// caller repaints then).
bool SetStitchPatternShown(EditorState& state, bool show);

// Drawing lines are hidden while the box is ticked and the leather simulator is on. True when
// that changed (the caller repaints then).
bool UpdateHideStrokes(EditorState& state, bool boxTicked, bool leatherSimulatorPressed);

} // namespace skivora
