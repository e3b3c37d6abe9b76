#pragma once
// Drawing of the line-type palette: one swatch of the palette panel, and the sample of the
// line-type editor, on any canvas.
#include "canvas/CanvasPainter.h"
#include "canvas/LinePalette.h"

namespace skivora {

// A swatch (40 × 15 in the panel): the background's colour, a line through the middle in the
// entry's colour in force, dash and thickness × lineFactor, a red frame for the current entry
// and both diagonals across a hidden one.
void PaintPaletteSwatch(CanvasPainter& canvas, const TDrawPallet& entry, bool blackBackground, float lineFactor);

// The editor's sample: black whatever the background, with a top line, a triangle, a circle,
// fifteen lines of falling length and a Bézier curve in the entry's style.
void PaintLineSample(CanvasPainter& canvas, const TDrawPallet& entry);

} // namespace skivora
