#pragma once
// The dice cup: a stitched leather cup of a side wall (the flat development of a truncated cone,
// or a rectangle for a straight cylinder), a round bottom, the stitching lines that join them and
// the holes on those lines, with as many holes along the wall's bottom seam as round the bottom.
// Lengths are millimetres.
#include "document/DocumentRepairs.h" // ShapePen
#include "platform/PathData.h"
#include "platform/PointF.h"

#include <optional>
#include <vector>

class TSK_Path;

namespace skivora {

struct EditContext;

// The cup's stitching lines take this palette entry (the fourth).
inline constexpr int kDiceCupStitchPaletteIndex = 3;

struct DiceCupInputs {
  double topDiameter = 60;         // Dt, inside
  double bottomDiameter = 50;      // Db, inside
  double height = 90;              // h
  double leatherThickness = 2;     // t
  double bottomOffset = 3;         // sb: the bottom piece's stitching line inside its edge
  double sideSeamOffset = 2.5;     // ss: the side seam's stitching line inside the wall's ends
  double lowerOffset = 3;          // sd: the wall's lower stitching line
  double upperOffset = 3;          // st: the wall's upper stitching line
  double compensationPercent = 58; // f: how much of the thickness the diameters grow by, twice
  bool stitchTopRim = true;
};

// The wall before it is placed. The outline runs: the wider arc (for a cylinder the side at
// x = h), the straight edge at the sector's angle (y = π·Db'), the narrower arc back (the side
// at x = 0); the sector's centre is at (0, 0).
struct DiceCupWall {
  TPathData outline;
  bool cylinder = false;
  // The bottom seam is the wider arc: the cup is wider at the bottom than at the top.
  bool bottomIsOuter = false;
  double topCompensated = 0;    // Dt'
  double bottomCompensated = 0; // Db'
};

// Throws FrustumInputError for measurements without a development (and for a bottom whose
// stitching line would not fit inside it), before anything is drawn.
DiceCupWall BuildDiceCupWall(const DiceCupInputs& in);

// The window's tools the cup is finished with.
class DiceCupTools {
public:
  virtual ~DiceCupTools() = default;
  // A distance mark on the shapes joined at `from`, `distance` away from it, at the crossing
  // nearest `towards`; returns the mark (a line whose middle is that crossing), null when there
  // is none.
  virtual TSK_Path* AddDistanceMark(TPointF from, TPointF towards, float distance) = 0;
  // The pricking tool's click at a model point: the closed outline there is pricked whole.
  virtual void PrickOutlineAt(TPointF at) = 0;
  // Holes along the route from a to b: exactly holeCount of them, or with the pitch fitted
  // automatically for 0.
  virtual void PrickRoute(TPointF a, TPointF b, int holeCount) = 0;
};

// What DrawDiceCup made.
struct DiceCupShapes {
  std::vector<TSK_Path*> outerArc; // the wall's wider arc, in its pieces (cubics of at most 90°)
  std::vector<TSK_Path*> innerArc;
  TSK_Path* edgeAtAngle = nullptr;
  TSK_Path* edgeAtZero = nullptr;
  std::vector<TSK_Path*> lowerLine; // stitching lines of the wall: along the bottom seam
  std::vector<TSK_Path*> upperLine; // and along the rim
  // The side seams' ends on the lower line (near its start, end) and the upper line, each the
  // middle of its mark.
  std::optional<TPointF> A, B, C, D;
  TSK_Path* bottom = nullptr;
  TSK_Path* bottomStitchLine = nullptr;
  int bottomHoles = 0;
};

// Draws the cup right of the drawing (1.5·Db beyond its right edge, top at y = 0), in the
// current pen and, for the stitching lines, in stitchPen; marks the side seams and pricks every
// seam through the tools. Each side seam's stitching line and its two marks lie parallel to the
// wall's straight edge beside them, so the cup's shapes give the drawing check nothing to report.
// The caller makes it one undo step.
DiceCupShapes DrawDiceCup(const EditContext& ctx, const DiceCupInputs& in, const DiceCupWall& wall,
                          const ShapePen& stitchPen, DiceCupTools& tools);

} // namespace skivora
