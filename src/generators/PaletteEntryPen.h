#pragma once
// The pen of one palette entry, for generators that draw on fixed entries whatever entry the
// user has chosen (the box joint's cut, score and engrave lines, the watch band's fold lines).
#include "canvas/LinePalette.h"
#include "document/DocumentRepairs.h"

namespace skivora {

// The entry's colour in force, thickness and dash under its index; entry 0's for an index beyond
// the palette.
inline ShapePen PaletteEntryPen(const LinePalette& palette, int index)
{
  if (!palette.contains(index)) index = 0;
  const TDrawPallet& entry = palette[index];
  return {index, entry.GetColor(), entry.FThickness, entry.FDash};
}

} // namespace skivora
