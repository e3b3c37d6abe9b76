#pragma once
// Frames drawn round things. "Draw Boundary": a rectangular frame at a margin around the selected shapes, or around the
// whole drawing when nothing is selected: the outline of a piece of leather large enough to cut
// the pattern from. Lengths are millimetres whatever the display unit.
#include "document/DocumentRepairs.h" // ShapePen
#include "platform/PointF.h"

#include <optional>
#include <string_view>
#include <vector>

class TSK_Path;

namespace skivora {

struct EditContext;

// The frame always takes this palette entry (the thirty-eighth), whatever entry is current.
inline constexpr int kBoundaryPaletteIndex = 37;

// Margins beyond this many millimetres (100 m) are no margin anyone means.
inline constexpr double kMaxBoundaryMargin = 100000.0;

// The margin as typed: a decimal number with '.' or ',' as its decimal point. nullopt for text
// that is no number, for infinities and NaN, and beyond kMaxBoundaryMargin either way.
std::optional<double> ParseMarginText(std::string_view text);

// What the frame goes round: the bounding rectangle of the selected shapes, else of the whole
// drawing; nullopt when the drawing holds no shape.
std::optional<TRectF> BoundaryBounds(const EditContext& ctx);

// Adds the four LINEs of the frame, in the pen, on the active layer with their intersections,
// from the top-left corner clockwise on screen: (left − m, top − m) to (right + m, top − m) and
// on round to the start. Not selected; one undo step. Returns the lines in that order.
std::vector<TSK_Path*> AddBoundaryFrame(const EditContext& ctx, const TRectF& bounds, double margin,
                                        const ShapePen& pen);

// The letter-stamp block's placeholder: four LINEs of the current pen from origin round a
// rectangle of the size (width, height), grouped, selected and picked up by the mouse (they move
// with it until a click puts them down, which finds their crossings there), with intersections
// shown; nothing else selected. One undo step. Returns the lines.
std::vector<TSK_Path*> AddPlaceholderFrame(const EditContext& ctx, TPointF origin, TPointF size);

} // namespace skivora
