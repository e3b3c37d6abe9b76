#pragma once
// Proportion guides for designing leather goods: the golden-ratio chain of squares with quarter
// arcs and the white-silver-ratio chain of 1 : √2 rectangles, each added as one selected OTHER
// shape.
#include "document/DocumentRepairs.h"
#include "platform/PointF.h"

#include <memory>
#include <string_view>
#include <vector>

class TSK_Path;

namespace skivora {

struct EditContext;

// Ten squares (four lines each) with their quarter arcs, each 0.618 times the one before.
std::vector<std::unique_ptr<TSK_Path>> GoldenRatioPieces(const ShapePen& pen, float shortSide);
// Ten rectangles of sides h / √2 and h with one diagonal, each half of the one before.
std::vector<std::unique_ptr<TSK_Path>> WhiteSilverRatioPieces(const ShapePen& pen, float shortSide);

enum class DesignGuide { GoldenRatio, WhiteSilverRatio };

// The guide for the typed short side joined into one OTHER shape whose box starts at offset (the
// model position of the canvas point where it is shown), selected and added with one undo step.
// Null when the text is no number above 0.
TSK_Path* AddDesignGuide(const EditContext& ctx, DesignGuide guide, std::string_view sizeText, TPointF offset);

// Continues the ARC into a golden spiral of ten quarter turns (the first on the arc's circle from
// its start, turning the way the arc sweeps), each 0.618 times the one before, in place of the
// arc; a mandala arc's spiral is a mandala in every section, each section's spiral a group of its
// own. One undo step; false (nothing done) for another kind or a shape no longer in the document.
bool DrawGoldenSpiral(const EditContext& ctx, TSK_Path* arc);

} // namespace skivora
