#pragma once
// Repairs and conversions the document reader applies to what it reads, usable by any command:
// an elliptic arc as cubic Béziers, line ends rounded to 0.0001 mm, stitch links that name no
// hole, Bézier outlines that no longer match their points, and duplicate shapes.
#include "platform/AlphaColor.h"
#include "platform/PointF.h"
#include "platform/StrokeDash.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

// Style given to new shapes.
struct ShapePen {
  int32_t paletteIndex = 0;
  TAlphaColor color = 0xFF00FFFF;
  float thickness = 1.5f;
  TStrokeDash dash = TStrokeDash::Solid;
};

// The curve P(t) = C + (A − C)·cos t + (B − C)·sin t from t = startAngle over sweep (radians,
// signed) as BEZIER shapes of at most 90° each (exactly four for a whole turn), made with the pen
// and id 0. Empty for a sweep of 0. Not added to any document.
std::vector<std::unique_ptr<TSK_Path>> ArcToBezierSegments(TPointF C, TPointF A, TPointF B, float startAngle,
                                                           float sweep, const ShapePen& pen);

// A LINE's ends to 0.0001 mm (halves away from zero), its centre the middle of the rounded ends
// and its outline rebuilt; other kinds are left alone.
void RoundLineEnds(TSK_Path& shape);

// Stitch links naming no stitching hole become -1; a hole linked back from another hole while
// having no forward link of its own gets that link. Of two holes with one id, the later one is
// the hole the id names.
void RepairStitchLinks(const TShapeList& document);

// BEZIERs whose outline no longer starts at FStartPt or ends at FEndPt (more than 0.01 mm away)
// are rebuilt from their points and handed to renewIntersections. Returns how many.
int ResyncBezierPaths(const TShapeList& document, const std::function<void(TSK_Path&)>& renewIntersections);

// Later shapes identical to an earlier one of the same layer (TSK_Path::isIdentical); a
// mandala member stands for its whole mandala. Each shape and each mandala is listed once.
struct DuplicateShapes {
  std::vector<TSK_Path*> shapes;
  std::vector<int32_t> mandalaIds;
  int count() const { return int(shapes.size() + mandalaIds.size()); }
  // The shapes DeleteDuplicateShapes takes out of the document: the listed ones and every member
  // of the listed mandalas, in document order.
  std::vector<TSK_Path*> shapesIn(const TShapeList& document) const;
};
DuplicateShapes FindDuplicateShapes(const TShapeList& document);

// The shapes of a list (naming each shape once) identical to an earlier shape of the list,
// whatever their layers and mandalas, each listed once, in list order.
std::vector<TSK_Path*> FindIdenticalShapes(const std::vector<TSK_Path*>& shapes);

// The listed shapes and every shape of the listed mandalas leave the document (with their
// intersection records).
void DeleteDuplicateShapes(TShapeList& document, const DuplicateShapes& duplicates);

} // namespace skivora
