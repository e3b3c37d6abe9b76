#pragma once
// The positioning jig: a printed block with a pocket in the shape of a leather piece, a little
// larger than it, into which the cut piece is laid. A blind pocket leaves a floor with finger
// holes to lift the piece out, through-holes at the stitching holes and optional engraved marks;
// a pocket as deep as the block is a through-cut frame.
//
// The jig is one closed solid: underside, pocket floor, rim top and the walls between the three
// levels are built from the same rings, so floor and rim never meet face to face.
#include "io/PlanarRegions.h"
#include "io/PolygonOps.h"
#include "io/Triangle3D.h"

#include <cstdint>
#include <vector>

namespace skivora {

// Grid of the jig's own outline operations (0.01 mm).
inline constexpr int kJigPrecision = 2;

enum class TSTLTemplateOuterMode : int32_t {
  omRectMargin = 0,   // the outline's bounding rectangle grown by the margin
  omRectExplicit = 1, // a rectangle of the given size centred on that rectangle
  omPatternOffset = 2 // the outline itself grown by the margin
};

struct TSTLTemplateFingerHole {
  double X = 0.0, Y = 0.0, Diameter = 0.0;
};

struct TSTLTemplateSettings {
  TSTLTemplateOuterMode OuterMode = TSTLTemplateOuterMode::omRectMargin;
  double OuterMargin = 5.0;
  double OuterWidth = 100.0, OuterHeight = 100.0;
  double PocketGap = 0.2; // the pocket is this much larger than the piece
  double TotalHeight = 5.0;
  double PocketDepth = 5.0; // equal to TotalHeight (or more) makes a through-cut
  bool FingerHoleAtCentroid = true;
  double CentroidFingerDiameter = 8.0;
  std::vector<TSTLTemplateFingerHole> CustomFingerHoles;
  std::vector<TPolygon> StitchHoles;     // cut through the floor
  std::vector<TPolygon> EngraveContours; // text outlines engraved into the floor
  double EngraveDepth = 0.0;             // engraving only above 1e-6
  bool EngraveOnBottom = true;           // into the underside (z = 0) instead of the pocket floor
  bool KeepNestedContours = false;       // every outline is pocket; else only the largest
  int ArcSteps = 8;                      // circles get max(4 · ArcSteps, 16) segments
  bool FlipZForPreview = false;          // mirrored in z about TotalHeight
  int DebugMode = 0;                     // 1, 2, 3: plain slabs of the block, of the pocket, of both

  static TSTLTemplateSettings Default() { return {}; }
};

// Whether the jig's pocket goes right through it (as deep as the block, or of no depth): the jig
// is then a frame without a floor, which holds no marks, finger or stitching holes.
bool JigPocketGoesThrough(const TSTLTemplateSettings& settings);

// The jig of the piece's outline polygons. With a text list, the text bodies for two-colour
// printing go there (they fill the engraved marks exactly). Empty without outline, with a height
// of 0 or less, or when the outline or block vanishes; throws poly::PolygonError for
// coordinates the polygon library cannot take.
TTriangleList BuildJigTemplate(const std::vector<TPolygon>& outlines, const TSTLTemplateSettings& settings,
                               TTriangleList* textTriangles);

// Pure helpers of the jig, exposed for their own tests.
TPointF AreaCentroid(const TPolygon& ring);
poly::PathD CirclePathD(int segments, const poly::PointD& centre, double radius);
double PathDArea(const poly::PathD& path);
poly::PathsD DropSliverPaths(const poly::PathsD& paths, double minArea);
TRectF PolygonsBounds(const std::vector<TPolygon>& polygons);
void FlipTrianglesZ(TTriangleList& triangles, double height);

} // namespace skivora
