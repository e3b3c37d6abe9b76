#pragma once
// Mandalas in the document: a drawn shape repeated, turned, into every section around the
// mandala centre, and the copies kept in step with whichever member was edited.
#include "canvas/DrawingToolSizes.h"
#include "document/DocumentRepairs.h"
#include "platform/PointF.h"

#include <utility>
#include <vector>

class TSK_Path;

namespace skivora {

struct EditContext;

// Regenerates the other sections from this member (its own section count, section and centre);
// a missing section gets a new copy. Nothing for an ordinary shape.
void UpdateMandalaCopies(const EditContext& ctx, TSK_Path& member, bool withIntersections);

// Adds the line a–b, drawn in any section, as a mandala of the panel's section count around the
// current centre; the copy lying where the line was drawn is selected unless noSelect. Each
// section's line is made by the line tool's routine with the points as they are (a mirrored or
// offset line keeps its length). Returns the members in section order.
std::vector<TSK_Path*> AddMandalaLine(const EditContext& ctx, TPointF a, TPointF b, const ShapePen& pen, bool noSelect,
                                      bool takeSnapshot);

// The line tool's click in mandala mode: the line it would draw from a towards b (the typed
// length, the relative angle) with the current pen, as a mandala, in one undo step.
std::vector<TSK_Path*> AddDrawnMandalaLine(const EditContext& ctx, TPointF a, TPointF b,
                                           const DrawingToolOptions& options);

// The four sides of the axis-parallel rectangle spanned in section 0 by the two corners (turned
// back from the section of a), each side a mandala of its own. Returns the members side by side.
std::vector<TSK_Path*> AddMandalaLines(const EditContext& ctx, TPointF a, TPointF b, const ShapePen& pen, bool noSelect,
                                       bool takeSnapshot);

std::vector<TSK_Path*> AddMandalaBezier(const EditContext& ctx, TPointF st, TPointF cp1, TPointF cp2, TPointF ep,
                                        const ShapePen& pen, bool noSelect, bool takeSnapshot);

// Adds the ARC pattern (not taken over) as a mandala.
std::vector<TSK_Path*> AddMandalaArc(const EditContext& ctx, const TSK_Path& pattern, bool takeSnapshot, bool noSelect);

// Adds the ELLIPSE pattern as a mandala; a circle on the mandala centre becomes one arc per
// section instead of n circles on top of each other.
std::vector<TSK_Path*> AddMandalaEllipse(const EditContext& ctx, const TSK_Path& pattern, bool takeSnapshot,
                                         bool noSelect);

// Adds the template (OTHER) pattern as a mandala: each section's copy is its outline turned about
// its own centre and moved to the turned centre.
std::vector<TSK_Path*> AddMandalaPath(const EditContext& ctx, const TSK_Path& pattern, bool takeSnapshot,
                                      bool noSelect);

// The unit directions of the two boundaries of section i (the panel's rotation).
std::pair<TPointF, TPointF> GetMandalaSectionDirections(const EditContext& ctx, int n, int i);

// Adds the mirror image of the member's mandala across its section's bisector (no undo step);
// false for kinds other than LINE, BEZIER, ELLIPSE and ARC.
bool MirrorMandalaItem(const EditContext& ctx, const TSK_Path& member);
// Mirrors every selected mandala; one undo step when a mirror was made.
bool MirrorSelectedMandalas(const EditContext& ctx);

// The member (and the partner, a piece split off it) each become a mandala of their own; the
// rest of the old mandala goes.
void DetachFromMandala(const EditContext& ctx, TSK_Path& member, TSK_Path* partner);

} // namespace skivora
