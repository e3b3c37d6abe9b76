#pragma once
// Dimension lines: a distance dimension from two picked points placed by a third, or a radius
// dimension of an arc. One layout serves the preview painted while the points are picked and the
// shapes committed on the last click, so the preview shows exactly what the click makes. The
// committed shapes are ordinary shapes flagged as dimension parts (kept out of intersections,
// hidden together with F5): the label, the dimension line or its two halves and the extension
// lines, the lines in one group, the label outside it.
#include "canvas/CanvasQueryContext.h"
#include "document/DocumentRepairs.h" // ShapePen
#include "document/UnitLengthFormat.h"
#include "platform/PointF.h"
#include "tools/EditContext.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ITextOutlineProvider;
class TSK_Path;

namespace skivora {

// The dimension tab's values.
struct DimensionStyle {
  ShapePen pen;             // the palette entry of cmbDim_Pallet with its colour, thickness, dash
  float gap = 0.5f;         // nbDim_Gap1 in mm: from a measured point to its extension line
  float fontSize = 2.0f;    // nbDMS_FontSize
  int precision = 1;        // nbDMS_Precision, rounded
  bool singleLine = false;  // "Single Line"
  bool arrowOnly = false;   // "Arrow Only": no extension lines
  bool reverseText = false; // "Reverse Text"
  bool inside = false;      // "Inside" (with "Single Line")
  TLengthFormatSettings units = makeLengthFormatSettings(TUnitMode::umMM);
};

// The fonts the labels ask for; the outline provider stands in where they are missing.
inline constexpr const char* kDistanceLabelFont = "Yu Gothic UI";
inline constexpr const char* kRadiusLabelFont = "Arial";
// The radius leader stops this far (as a share) from the arc to the label.
inline constexpr float kRadiusLeaderShare = 0.85f;
// Length of the arrow heads (mm) and their angle to the line (degrees).
inline constexpr float kDimensionArrowLength = 1.0f;
inline constexpr float kDimensionArrowAngle = 30.0f;

// The length format of the labels: hybrid inches, the precision as the unit's decimals.
TLengthFormatSettings DimensionTextSettings(const DimensionStyle& style);

// The width and height (mm) of a straight text in the family and size.
TPointF MeasureTextShape(const ITextOutlineProvider& fonts, const std::string& family, const std::string& text,
                         float size);

struct DimensionSegment {
  TPointF from;
  TPointF to;
  bool arrowAtStart = false;
  bool arrowAtEnd = false;
  bool grouped = true; // shares the dimension's group id
};

// What a dimension consists of, in model millimetres.
struct DimensionLayout {
  std::unique_ptr<TSK_Path> label; // a TEXT shape at its place (id -1)
  std::vector<DimensionSegment> lines;
  std::vector<TPointF> endDots; // the picked points the preview marks
  std::string text;
  TPointF A, B; // the dimension line's ends (the leader's for a radius)
};

// A distance dimension from the picked points (one or two) to p. With one point it runs from it
// to p; with two it is placed through p (the pointer without snapping), parallel to them.
DimensionLayout LayOutDistanceDimension(const std::vector<TPointF>& picked, TPointF p, const DimensionStyle& style,
                                        const ITextOutlineProvider& fonts);
// A radius dimension of the arc from the point picked on it to t, the label starting at t.
DimensionLayout LayOutRadiusDimension(const TSK_Path& arc, TPointF onArc, TPointF t, const DimensionStyle& style,
                                      const ITextOutlineProvider& fonts);
// Adds the layout's shapes on the active layer: the label first (its own id), then the lines
// with the next ids, those marked grouped sharing one new group id. Returns the shapes added.
std::vector<TSK_Path*> CommitDimension(const EditContext& ctx, DimensionLayout& layout, const DimensionStyle& style);

// A click of the dimension tool at p (pointer: the unsnapped pointer, which places a distance
// dimension). The first click on an arc away from its ends starts a radius dimension made by the
// second; otherwise the third click makes a distance dimension. Always true.
bool AddDimensionPoint(const EditContext& ctx, const CanvasQueryContext& query, TPointF p, TPointF pointer,
                       const DimensionStyle& style);

// F5: shows or hides every dimension shape, once per 400 ms.
void ShowHideDimensionLines(const EditContext& ctx);

} // namespace skivora
