#include "generators/DiceCup.h"

#include "canvas/Selection.h"
#include "canvas/ShapeBounds.h"
#include "generators/FrustumPattern.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "tools/ChainPricking.h"
#include "tools/EditContext.h"
#include "tools/Offsetting.h"
#include "tools/PathConversion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

namespace skivora {
namespace {

// Diameters this close make a straight cylinder: the single-precision same-value test with a
// floor, wider than the development's own test, so the development never sees a cylinder.
// The gap between the bottom piece and the wall.
constexpr float kBottomClearance = 4.0f;

bool sameDiameter(double a, double b)
{
  const double tolerance = std::max(1e-4, 1e-4 * std::min(std::abs(a), std::abs(b)));
  return std::abs(a - b) <= tolerance;
}

TSK_Path* addWithIntersections(const EditContext& ctx, std::unique_ptr<TSK_Path> shape)
{
  TSK_Path* added = ctx.addToDocument(std::move(shape));
  ctx.UpdateIntersectionsOf(added);
  return added;
}

std::unique_ptr<TSK_Path> penShape(const ShapePen& pen, int32_t id)
{
  return std::make_unique<TSK_Path>(pen.paletteIndex, pen.color, pen.thickness, pen.dash, id);
}

// The chain's offset added to the document in the pen: its pieces in chain order.
std::vector<TSK_Path*> addOffset(const EditContext& ctx, const std::vector<TSK_Path*>& chain, TPointF side, float d,
                                 const ShapePen& pen)
{
  std::vector<TSK_Path*> added;
  for (auto& piece : OffsetChain(chain, side, d, false, pen)) {
    piece->updateId(ctx.document().getNextID());
    added.push_back(addWithIntersections(ctx, std::move(piece)));
  }
  return added;
}

// A point d into the stitching line from one of its ends, along the line's direction there: the
// distance mark's circle about that end crosses the line beside it. (The wall's straight edges
// run through the ends too, so a point farther off, such as the middle of a wide arc's chord,
// may lie nearer their crossings.)
TPointF stepInto(const TSK_Path& piece, bool fromStart, float d)
{
  const TPointF end = fromStart ? piece.FStartPt : piece.FEndPt;
  const TPointF other = fromStart ? piece.FEndPt : piece.FStartPt;
  TPointF toward = other;
  if (isKind(piece, TShapeKind::Bezier)) toward = fromStart ? piece.FBezierCp1 : piece.FBezierCp2;
  if (toward == end) toward = other;
  return end + UnitVector(end, toward) * d;
}

// Holes along a stitching line from a to b, points on it near its ends. On a line of several
// pieces (a wide arc) the route goes through the joint in its middle: the way round the wall over
// its straight edges and the other line can be shorter than the arc, and a route takes the
// shortest way. A wanted count is shared between the two legs by their lengths (the joint's hole
// counts in both).
void prickAlong(DiceCupTools& tools, const std::vector<TSK_Path*>& line, TPointF a, TPointF b, int holes)
{
  if (line.size() < 2) {
    tools.PrickRoute(a, b, holes);
    return;
  }
  const size_t middle = line.size() / 2;
  const TPointF joint = line[middle]->FStartPt;
  const std::vector<TSK_Path*> first(line.begin(), line.begin() + std::ptrdiff_t(middle));
  const float share = ChainLength(first) / std::max(ChainLength(line), 1e-6f);
  const int firstHoles = holes > 0 ? std::clamp(int(std::lround((holes - 1) * share)) + 1, 2, holes - 1) : 0;
  tools.PrickRoute(a, joint, firstHoles);
  tools.PrickRoute(joint, b, holes > 0 ? holes - firstHoles + 1 : 0);
}

TPointF middleOf(const TSK_Path& line)
{
  return (line.FStartPt + line.FEndPt) * 0.5f;
}

// The distance from p to the segment from a to b.
float distanceToSegment(TPointF p, TPointF a, TPointF b)
{
  const TPointF d = b - a;
  const float squared = d.x * d.x + d.y * d.y;
  const float t = squared > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / squared, 0.0f, 1.0f) : 0.0f;
  return PointDistance(p, a + d * t);
}

// A side seam's marks stand square to the stitching lines ss from their ends, which beside the
// wall's straight edge is ss / R off the edge's direction (a fraction of a degree), and their
// middles lie a hair's breadth apart across it. With the edge on an axis the marks and the seam
// between them were then almost on it, which the drawing check reports. The seam runs along the
// edge instead: through the middle of the two marks, parallel to the edge, and each mark lies on
// it, centred on the seam's end. The ends move by far less than a hundredth of a millimetre.
// Returns the seam's ends.
std::pair<TPointF, TPointF> alignSideSeam(const EditContext& ctx, const TSK_Path& edge, TSK_Path& first,
                                          TSK_Path& second)
{
  const TPointF u = UnitVector(edge.FStartPt, edge.FEndPt);
  const TPointF a = middleOf(first);
  const TPointF b = middleOf(second);
  const TPointF m = (a + b) * 0.5f;
  const auto along = [&](TPointF p) {
    const TPointF d = p - m;
    return m + u * (d.x * u.x + d.y * u.y);
  };
  const auto lay = [&](TSK_Path& mark, TPointF centre) {
    const TPointF d = mark.FEndPt - mark.FStartPt;
    const float half = PointDistance(mark.FStartPt, mark.FEndPt) / 2;
    // The mark keeps its own way round.
    const TPointF w = d.x * u.x + d.y * u.y < 0 ? -u : u;
    ctx.RemoveIntersectionsOf(&mark);
    mark.drawLinePath(centre - w * half, centre + w * half);
    ctx.UpdateIntersectionsOf(&mark);
  };
  const std::pair<TPointF, TPointF> ends{along(a), along(b)};
  lay(first, ends.first);
  lay(second, ends.second);
  return ends;
}

// The side seam from the first mark to the second beside the wall's straight edge nearer them.
std::pair<std::optional<TPointF>, std::optional<TPointF>> sideSeam(const EditContext& ctx, const DiceCupShapes& wall,
                                                                   TSK_Path* first, TSK_Path* second)
{
  if (!first || !second) {
    const auto middle = [](const TSK_Path* mark) -> std::optional<TPointF> {
      if (!mark) return std::nullopt;
      return middleOf(*mark);
    };
    return {middle(first), middle(second)};
  }
  const TPointF p = middleOf(*first);
  const TSK_Path& zero = *wall.edgeAtZero;
  const TSK_Path& angle = *wall.edgeAtAngle;
  const bool nearZero =
      distanceToSegment(p, zero.FStartPt, zero.FEndPt) <= distanceToSegment(p, angle.FStartPt, angle.FEndPt);
  return alignSideSeam(ctx, nearZero ? zero : angle, *first, *second);
}

} // namespace

DiceCupWall BuildDiceCupWall(const DiceCupInputs& in)
{
  DiceCupWall wall;
  const double f = in.compensationPercent / 100;
  wall.topCompensated = in.topDiameter + 2 * f * in.leatherThickness;
  wall.bottomCompensated = in.bottomDiameter + 2 * f * in.leatherThickness;
  // The bottom's own stitching circle must have room inside it.
  if (!(in.bottomDiameter - 2 * in.bottomOffset > 0))
    throw FrustumInputError("sb は Db の半分より小さくしてください。");
  if (sameDiameter(in.topDiameter, in.bottomDiameter)) {
    const double h = in.height;
    const double length = std::numbers::pi * wall.bottomCompensated;
    if (!(h > 0) || !(length > 0) || !std::isfinite(h) || !std::isfinite(length))
      throw FrustumInputError("TopDiameter, BottomDiameter, Height は正の値を指定してください。");
    const auto p = [](double x, double y) { return TPointF{float(x), float(y)}; };
    wall.cylinder = true;
    wall.outline.MoveTo(p(h, 0));
    wall.outline.CurveTo(p(h, length / 4), p(h, 3 * length / 4), p(h, length));
    wall.outline.LineTo(p(0, length));
    wall.outline.CurveTo(p(0, 3 * length / 4), p(0, length / 4), p(0, 0));
    return wall;
  }
  TFrustumDevelopment development;
  CalcFrustumDevelopment(development, wall.topCompensated, wall.bottomCompensated, in.height);
  wall.outline.setData(
      BuildAnnularSectorPath(development.OuterRadius, development.InnerRadius, development.SectorAngleDeg, 0));
  wall.bottomIsOuter = wall.bottomCompensated > wall.topCompensated;
  return wall;
}

DiceCupShapes DrawDiceCup(const EditContext& ctx, const DiceCupInputs& in, const DiceCupWall& wall,
                          const ShapePen& stitchPen, DiceCupTools& tools)
{
  DiceCupShapes out;
  TShapeList& document = ctx.document();

  // Right of the drawing, its top at y = 0.
  const TRectF drawing = GetBoundsOfShapes(document.items());
  const TRectF own = wall.outline.GetBounds();
  const TPointF shift{float(1.5 * in.bottomDiameter + drawing.Right - own.Left), -own.Top};
  TPathData outline = wall.outline;
  outline.Translate(shift.x, shift.y);
  const TPointF sectorCentre = shift;

  // The outline's pieces: the wider arc up to the first straight piece, that piece, then the
  // narrower arc.
  std::vector<std::unique_ptr<TSK_Path>> pieces;
  SplitPathData(ctx.shapeFactory(), outline, pieces, 0, 1.0f);
  bool pastEdge = false;
  for (auto& piece : pieces) {
    const bool straight = isKind(*piece, TShapeKind::Line);
    TSK_Path* added = addWithIntersections(ctx, std::move(piece));
    if (straight && !pastEdge) {
      out.edgeAtAngle = added;
      pastEdge = true;
    } else {
      (pastEdge ? out.innerArc : out.outerArc).push_back(added);
    }
  }
  if (out.outerArc.empty() || out.innerArc.empty() || !out.edgeAtAngle) return out;

  auto edge = ctx.newShape();
  edge->drawLinePath(out.outerArc.front()->FStartPt, out.innerArc.back()->FEndPt);
  out.edgeAtZero = addWithIntersections(ctx, std::move(edge));

  // The stitching lines lie inside the wall: away from the sector's centre from the narrower
  // arc, towards it from the wider one; for a rectangle, towards its middle from either side.
  const std::vector<TSK_Path*>& bottomSeam = wall.bottomIsOuter ? out.outerArc : out.innerArc;
  const std::vector<TSK_Path*>& rimSeam = wall.bottomIsOuter ? out.innerArc : out.outerArc;
  const auto inside = [&](const std::vector<TSK_Path*>& seam) -> TPointF {
    if (wall.cylinder) return (out.outerArc.front()->FStartPt + out.innerArc.back()->FStartPt) * 0.5f;
    if (&seam == &out.outerArc) return sectorCentre;
    // Well outside, on the ray through the middle of the first piece (at most 90° wide).
    const TPointF middle = (seam.front()->FStartPt + seam.front()->FEndPt) * 0.5f;
    return sectorCentre + (middle - sectorCentre) * 3.0f;
  };
  out.lowerLine = addOffset(ctx, bottomSeam, inside(bottomSeam), float(in.lowerOffset), stitchPen);
  out.upperLine = addOffset(ctx, rimSeam, inside(rimSeam), float(in.upperOffset), stitchPen);

  // The side seams' marks, ss along each stitching line from its ends.
  const float ss = float(in.sideSeamOffset);
  TSK_Path* markA = nullptr;
  TSK_Path* markB = nullptr;
  TSK_Path* markC = nullptr;
  TSK_Path* markD = nullptr;
  if (!out.lowerLine.empty()) {
    markA = tools.AddDistanceMark(out.lowerLine.front()->FStartPt, stepInto(*out.lowerLine.front(), true, ss), ss);
    markB = tools.AddDistanceMark(out.lowerLine.back()->FEndPt, stepInto(*out.lowerLine.back(), false, ss), ss);
  }
  if (!out.upperLine.empty()) {
    markC = tools.AddDistanceMark(out.upperLine.front()->FStartPt, stepInto(*out.upperLine.front(), true, ss), ss);
    markD = tools.AddDistanceMark(out.upperLine.back()->FEndPt, stepInto(*out.upperLine.back(), false, ss), ss);
  }
  std::tie(out.B, out.C) = sideSeam(ctx, out, markB, markC);
  std::tie(out.A, out.D) = sideSeam(ctx, out, markA, markD);
  const auto seamLine = [&](const std::optional<TPointF>& a, const std::optional<TPointF>& b) {
    if (!a || !b) return;
    auto line = penShape(stitchPen, document.getNextID());
    line->drawLinePath(*a, *b);
    addWithIntersections(ctx, std::move(line));
  };
  seamLine(out.B, out.C);
  seamLine(out.A, out.D);

  // The bottom, left of the wall's straight edge at angle 0; a sector wide enough to reach round
  // that place (the bottom would lie across the wall and its seams) has it left of the whole wall.
  const float Db = float(in.bottomDiameter);
  TPointF c = out.edgeAtZero->FEndPt + TPointF{-Db / 2 - 4, Db / 2};
  if (!wall.cylinder) {
    const float innerRadius = PointDistance(out.edgeAtZero->FEndPt, sectorCentre);
    if (PointDistance(c, sectorCentre) + Db / 2 + kBottomClearance > innerRadius)
      c = TPointF{own.Left + shift.x - Db / 2 - kBottomClearance, shift.y + own.Top + Db / 2};
  }
  auto bottom = ctx.newShape();
  bottom->drawEllipsePath(c, Db, Db);
  out.bottom = addWithIntersections(ctx, std::move(bottom));
  const float inner = Db - 2 * float(in.bottomOffset);
  auto stitchCircle = penShape(stitchPen, document.getNextID());
  stitchCircle->drawEllipsePath(c, inner, inner);
  out.bottomStitchLine = addWithIntersections(ctx, std::move(stitchCircle));

  // As many holes along the wall's bottom seam as round the bottom; the other seams fit their
  // pitch.
  tools.PrickOutlineAt(c + TPointF{inner / 2, 0});
  out.bottomHoles = int(GetHolesOnSelection(document, {out.bottomStitchLine}).size());
  if (out.A && out.B && out.bottomHoles >= 3) prickAlong(tools, out.lowerLine, *out.A, *out.B, out.bottomHoles);
  if (in.stitchTopRim && out.C && out.D) prickAlong(tools, out.upperLine, *out.C, *out.D, 0);
  if (out.B && out.C) tools.PrickRoute(*out.B, *out.C, 0);
  if (out.A && out.D) tools.PrickRoute(*out.A, *out.D, 0);
  ctx.services.RefreshCanvas();
  return out;
}

} // namespace skivora
