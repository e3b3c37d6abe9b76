#pragma once
// Rounding the corner between two straight lines with an arc of a given radius: both lines are
// trimmed back to the arc's tangent points. The fillet tool rounds every corner of the selected
// lines; the automation interface's chamfer fillets two lines directly.
#include "platform/PointF.h"

class TSK_Path;

namespace skivora {

struct EditContext;

enum class FilletOutcome {
  Made,
  TooFewLines,    // fewer than two suitable lines: nothing happens, no message
  NotCrossing,    // the lines are parallel: "CantMentori"
  NoCrossPoint,   // they cross, yet their crossing point cannot be worked out: "CantMentori"
  RadiusTooLarge, // a tangent point would lie beyond the far end of a line: nothing changes
};

// Fillets the lines r and q with radius R: each is snapped to an axis within 0.5° (moving its
// end nearer `reference`), the arc centre is taken on the side of their clicked points
// (FClickedPoint), the arc is added with r's pen (a vertical q takes that role), the lines run
// to the tangent points and a line left without length goes. One undo step; everything is
// deselected. Refused, with nothing changed, when a tangent point would lie beyond the line's
// far end.
FilletOutcome FilletLines(const EditContext& ctx, TSK_Path& r, TSK_Path& q, TPointF reference, float radius);

// Two lines whose boxes do not meet are first extended to their crossing, then filleted at it.
// Refused, with both lines as they were, when they do not cross or the fillet is refused.
FilletOutcome ExtendAndFilletLines(const EditContext& ctx, TSK_Path& first, TSK_Path& second, float radius);

// The first two selected ungrouped LINEs in document order: merged with the collinear lines
// continuing them, extended to meet when apart, then filleted. Parallel lines show the
// "CantMentori" message; a radius too large for them says so on the status line.
FilletOutcome FilletSelectedLines(const EditContext& ctx, float radius);

// The fillet tool on a fresh selection: two lines are filleted; of more lines every corner pair
// (IsCornerPair, in selection order) is. Lines not clicked by hand keep the side of their midpoints. False
// with fewer than two selected lines.
bool FilletSelectedCorners(const EditContext& ctx, float radius);

} // namespace skivora
