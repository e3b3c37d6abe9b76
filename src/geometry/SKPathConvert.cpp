// Conversions of a shape into other shapes: an arc into one cubic, a long arc into pieces of at
// most 90°, and an open shape traversed the other way.
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"

#include <cmath>
#include <numbers>

namespace {

// Largest sweep one cubic or one arc piece is asked to cover.
constexpr float MaxBezierSweep = 180.0f;
constexpr float MaxPieceSweep = 90.0f;

} // namespace

void TSK_Path::convertArcToBezier()
{
  const float sweep = std::fabs(FSweepAngle);
  if (!(sweep <= MaxBezierSweep)) return;

  const TPointF c = FCenter;
  const TPointF s = FStartPt;
  const TPointF e = FEndPt;
  // Unit tangent at an arc end, pointing into the arc.
  auto TangentDirection = [&](const TPointF& p) {
    const TPointF u = UnitVector(c, p);
    const TPointF t1 = RotateDirection(u, 90.0f);
    const TPointF t2 = -t1;
    if (sweep == MaxBezierSweep) return RotateDirection(UnitVector(c, s), FSweepAngle > 0 ? 90.0f : -90.0f);
    const TPointF m = UnitVector(c, e) + UnitVector(c, s); // towards the arc's middle
    const TPointF mid = c + m;
    return PointDistance(mid, p + t2) <= PointDistance(mid, p + t1) ? t2 : t1;
  };

  const float k = float(std::tan(double(sweep) * std::numbers::pi / 180.0 / 4.0) * 4.0 / 3.0);
  FBezierCp1 = FStartPt + TangentDirection(FStartPt) * FWidth * k;
  FBezierCp2 = FEndPt + TangentDirection(FEndPt) * FWidth * k;
  drawBezierPath(FStartPt, FBezierCp1, FBezierCp2, FEndPt);
}

std::vector<std::unique_ptr<TSK_Path>> TSK_Path::splitArc()
{
  std::vector<std::unique_ptr<TSK_Path>> pieces;
  if (!isKind(*this, TShapeKind::Arc) || !(std::fabs(FSweepAngle) > MaxPieceSweep) || !std::isfinite(FSweepAngle))
    return pieces;
  // A sweep of thousands of turns would make a piece per quarter turn: its whole turns beyond the
  // first two add nothing to the outline.
  FSweepAngle = FoldSweepAngle(FSweepAngle);

  const int n = int(std::ceil(std::fabs(FSweepAngle) / MaxPieceSweep));
  const float piece = FSweepAngle / float(n);
  // Bounded by the piece count too, so rounding in the remainder never adds a sliver.
  for (int i = 1; i < n && std::fabs(FSweepAngle) > MaxPieceSweep; ++i) {
    std::unique_ptr<TSK_Path> copy = createCopy();
    const TPointF cut = RotatePointAround(copy->FStartPt, copy->GetCenter(), piece);
    copy->FEndPt = cut;
    copy->FSweepAngle = piece;
    FStartPt = cut;
    FSweepAngle = FSweepAngle - piece;
    copy->drawArcPath(copy->GetCenter(), {copy->FWidth, copy->FHeight}, copy->FStartPt, cut, piece);
    pieces.push_back(std::move(copy));
  }
  drawArcPath(FCenter, {FWidth, FHeight}, FStartPt, FEndPt, FSweepAngle);
  return pieces;
}

void TSK_Path::reversePath()
{
  if (!isKind(*this, TShapeKind::Bezier) && !isKind(*this, TShapeKind::Line) && !isKind(*this, TShapeKind::Arc)) return;

  const auto& old = FData.points();
  TPathData reversed;
  if (!old.empty()) {
    TPointF written = old.back().Point;
    reversed.MoveTo(written);
    for (size_t i = old.size() - 1; i-- > 0;) {
      if (old[i + 1].Kind == TPathPointKind::LineTo && !samePointF(old[i].Point, written)) {
        written = old[i].Point;
        reversed.LineTo(written);
      }
    }
  }
  FData = reversed;

  std::swap(FStartPt, FEndPt);
  std::swap(FBezierCp1, FBezierCp2);
  FSweepAngle = -FSweepAngle;
  if (isKind(*this, TShapeKind::Arc)) FStartAngle = ArcAngleOfPoint(FCenter, FStartPt, {FWidth, FHeight});
}
