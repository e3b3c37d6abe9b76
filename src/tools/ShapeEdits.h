#pragma once
// One-step edits of the selected shapes: thickness and opacity steps, reversing path direction
// and splitting templates into lines and curves.

namespace skivora {

struct EditContext;

// Thicker (direction > 0) or thinner by 0.5 while below 20 or above 1; one undo step when any
// changed. Returns whether any did.
bool StepSelectedThickness(const EditContext& ctx, float direction);
// Selected templates (OTHER) 0.1 more opaque up to 1, or less down to 0.2.
bool StepSelectedOpacity(const EditContext& ctx, bool up);
// Lines, curves and arcs of the selection run the other way; one undo step when any did.
bool ReverseSelectedPaths(const EditContext& ctx);
// Each selected template becomes its lines and curves (a mandala member's whole mandala goes);
// in mandala mode each piece becomes a mandala of its own. One undo step when any was split.
bool SeparateTemplatesIntoShapes(const EditContext& ctx);
// The same from its key, which does nothing when pressed again within 400 ms.
bool SeparateTemplatesOnKey(const EditContext& ctx);

} // namespace skivora
