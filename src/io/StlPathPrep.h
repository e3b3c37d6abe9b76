#pragma once
// The first step of the STL export: the shapes chosen for export become SVG path text of the
// closed outlines that turn into solid bodies, and of the text shapes that lie inside them and
// are engraved (or printed as separate bodies).
//
// Pieces of a chain are joined end to end: the walk backwards from a piece to the chain's first
// piece follows only pieces of the same stroke, the steps forwards take any touching piece.
// Joining reverses pieces in place, so the export hands this its own copies of the shapes, never
// the document's.
#include "geometry/SKPath.h"
#include "platform/PathData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skivora {

struct TSTLPathPrepSettings {
  bool RoundHoles = true;                    // stitching holes become circles; else rhombi by blade type
  float StitchDiameter = 1.6f;               // size value of a round hole (the circle's radius is a quarter of it)
  float DiamondL = 2.2f, DiamondW = 0.6f;    // rhombus of blade type "D"
  float EuropeanL = 2.0f, EuropeanW = 0.25f; // of "F"
  float FlatL = 2.0f, FlatW = 0.3f;          // of "L"
  float EngraveDepth = 0.5f;                 // 0 collects no text
  float JoinTolerance = 0.2f;                // chain ends closer than this touch (mm)

  static TSTLPathPrepSettings Init() { return {}; }
};

struct TSTLOutlineResult {
  std::optional<TPathData> Outlines;  // none when no outline flattens to a polygon
  std::optional<TPathData> TextPaths; // none without text inside an outline or without engraving
  // Outlines split by where they came from: the stitching holes' outlines, which only ever cut
  // material away, and all the others (each none when it has no outline).
  std::optional<TPathData> PieceOutlines;
  std::optional<TPathData> HoleOutlines;
  // Shapes left out because they do not fit single precision (they lie too far out or are too
  // large for any polygon operation).
  int FarShapes = 0;
  // Closed outlines so far out that single values left them no area (a 20 mm piece at 10^9 mm):
  // left out too, and told as lying too far out.
  int CollapsedFar = 0;
};

// Builds the outlines of the selection. groupIds are the document's group ids; shapes of one
// group are joined among themselves, group by group, the ungrouped shapes last. Shapes that do
// not fit single precision (fitsSinglePrecision: their flattened points would be beyond what the
// polygon operations take) are left out. On return the selection holds the
// same shapes without dimension lines and without those left out, in the order they were
// processed.
// Throws PathDataError when a shape's own outline cannot be read back as path text.
TSTLOutlineResult BuildSTLOutlines(std::vector<TSK_Path*>& selection, const std::vector<int32_t>& groupIds,
                                   const TSTLPathPrepSettings& settings);

// Path text of one LINE, BEZIER, ARC or ELLIPSE (a circle as four cubics); the shape's own
// outline for other kinds and for an ellipse that is no circle. continuing leaves out the "M".
std::string ShapeToPathText(TSK_Path& shape, bool continuing);
// A stitching hole's outline, or ShapeToPathText for any other shape.
std::string HoleOrShapeOutline(TSK_Path& shape, bool continuing, const TSTLPathPrepSettings& settings);
// A circle of radius diameter / 4 about the centre: "M", four "C", "z ".
std::string RoundHoleOutline(const TPointF& centre, float diameter);
// The rhombus of a "D", "F" or "L" hole of length L and width W; empty for other blade types.
std::string RhombusHoleOutline(TSK_Path& hole, float length, float width);
// Equal colour, thickness and dash.
bool SameStrokeForSTL(const TSK_Path& a, const TSK_Path& b);
// The text is not blank and flattens to at least one polygon.
bool PathDataHasPolygon(const std::string& text);
// The centre of the text shape's box lies inside one polygon of the outline text.
bool TextInsideOutline(TSK_Path& text, const std::string& outlineText);

} // namespace skivora
