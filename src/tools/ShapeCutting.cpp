#include "tools/ShapeCutting.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"

#include <cmath>
#include <numbers>

namespace skivora {
namespace {

// A circle is an ELLIPSE whose width and height differ by at most this (mm).
constexpr float kCircleTolerance = 0.01f;
// An arc piece must be longer than this (mm, rounded to 0.01) to be kept.
constexpr float kShortestArcPiece = 0.4f;
// A Bézier curve is split only at a point at most this far (mm) from it.
constexpr float kBezierSplitReach = 3.0f;

TPointF lerp(TPointF a, TPointF b, double t)
{
  return {float(a.x + (double(b.x) - a.x) * t), float(a.y + (double(b.y) - a.y) * t)};
}

std::unique_ptr<TSK_Path> arcPiece(const TSK_Path& arc, TPointF from, TPointF to, float length)
{
  auto piece = ShapeWithPenOf(arc, 0);
  const bool reflex = length > std::numbers::pi_v<float> * arc.FWidth;
  const float sign = arc.FSweepAngle < 0.0f ? -1.0f : 1.0f;
  const float sweep = CalcAngleBetween(arc.FCenter, from, to, reflex, sign);
  piece->drawArcPath(arc.FCenter, {arc.FWidth, arc.FHeight}, from, to, sweep);
  return piece;
}

} // namespace

bool IsCircle(const TSK_Path& shape)
{
  return isKind(shape, TShapeKind::Ellipse) && std::fabs(shape.FWidth - shape.FHeight) <= kCircleTolerance;
}

std::unique_ptr<TSK_Path> ShapeWithPenOf(const TSK_Path& source, int32_t id)
{
  return std::make_unique<TSK_Path>(source.FPalletIndex, source.FColor, source.FThickness, source.FDash, id);
}

std::pair<CubicBezierCurve, CubicBezierCurve> SplitCubicAt(const CubicBezierCurve& c, double t)
{
  const TPointF p01 = lerp(c.P0, c.P1, t);
  const TPointF p12 = lerp(c.P1, c.P2, t);
  const TPointF p23 = lerp(c.P2, c.P3, t);
  const TPointF p012 = lerp(p01, p12, t);
  const TPointF p123 = lerp(p12, p23, t);
  const TPointF at = lerp(p012, p123, t);
  return {{c.P0, p01, p012, at}, {at, p123, p23, c.P3}};
}

ArcCutPieces TrimArcAtPoint(const TSK_Path& arc, TPointF beforeCut, TPointF afterCut)
{
  ArcCutPieces pieces;
  const float l1 = arc.calcLengthFromAPoint(beforeCut, -1);
  const float l2 = arc.calcLengthFromAPoint(afterCut, 1);
  if (RoundTo2Decimals(l1) > kShortestArcPiece && !IsSamePoint(beforeCut, arc.FStartPt, 0.0f))
    pieces.before = arcPiece(arc, arc.FStartPt, beforeCut, l1);
  if (RoundTo2Decimals(l2) > kShortestArcPiece && !IsSamePoint(afterCut, arc.FEndPt, 0.0f))
    pieces.after = arcPiece(arc, afterCut, arc.FEndPt, l2);
  return pieces;
}

std::unique_ptr<TSK_Path> SplitBezierCurve(TSK_Path& curve, TPointF p)
{
  TPointF at;
  const double t = curve.findNearestBezierT(p, at);
  if (PointDistance(p, at) > kBezierSplitReach) return nullptr;
  if (IsSamePoint(at, curve.FStartPt, 0.0f) || IsSamePoint(at, curve.FEndPt, 0.0f)) return nullptr;
  if (!(t > 0.0 && t < 1.0)) return nullptr;

  const auto [before, after] = SplitCubicAt({curve.FStartPt, curve.FBezierCp1, curve.FBezierCp2, curve.FEndPt}, t);
  // The junction is the curve point found, so that both parts meet exactly there.
  auto second = ShapeWithPenOf(curve, 0);
  second->drawBezierPath(at, after.P1, after.P2, after.P3);
  curve.drawBezierPath(before.P0, before.P1, before.P2, at);
  return second;
}

} // namespace skivora
