// Shape conversions: an arc into one cubic, a long arc into pieces of at most 90°, and lines,
// curves and arcs traversed the other way.
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "platform/AlphaColor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The id goes last into the constructor; makeArc passes 5 instead of the default so that the split
// test can tell a carried-over id from a default one.
std::unique_ptr<TSK_Path> makeShape(int32_t id = 1)
{
  return std::make_unique<TSK_Path>(0, TAlphaColors::Black, 0.3f, TStrokeDash::Solid, id);
}

// Builds an arc about the origin, with radius 10 for the default start. The end is computed by
// rotating the start, so it may miss round coordinates by a rounding error.
std::unique_ptr<TSK_Path> makeArc(float sweep, TPointF start = {10, 0})
{
  auto arc = makeShape(5);
  const TPointF end = RotatePointDeg(start, {0, 0}, sweep);
  arc->drawArcPath({0, 0}, {10, 10}, start, end, sweep);
  return arc;
}

// The tolerance applies to x and y separately, not to the distance between the points.
void expectNear(const TPointF& a, const TPointF& b, float tol, const std::string& what = {})
{
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}

} // namespace

TEST(ConvertArc, QuarterCircleControlPoints)
{
  auto arc = makeArc(90);
  // Pins the end to exact coordinates, since the end point is compared with EXPECT_EQ below.
  arc->FEndPt = {0, 10};
  arc->convertArcToBezier();
  EXPECT_EQ(arc->FShapeType, TShapeKind::Bezier);
  // Each handle has length radius * 4/3 * tan(sweep / 4): for 90° that is 10 * 4/3 * tan(22.5°) =
  // 5.52285, laid along the tangent at its end of the arc.
  expectNear(arc->FBezierCp1, {10, 5.52285f}, 1e-4f);
  expectNear(arc->FBezierCp2, {5.52285f, 10}, 1e-4f);
  EXPECT_EQ(arc->FStartPt, TPointF(10, 0));
  EXPECT_EQ(arc->FEndPt, TPointF(0, 10));
  // Only the kind changes: centre, width and sweep keep their arc values after the conversion.
  EXPECT_EQ(arc->FCenter, TPointF(0, 0));
  EXPECT_EQ(arc->FWidth, 10.0f);
  EXPECT_EQ(arc->FSweepAngle, 90.0f);
  // The outline is rebuilt as a flattened curve from start to end.
  expectNear(arc->Data().Points(0).Point, {10, 0}, 1e-6f);
  expectNear(arc->Data().LastPoint(), {0, 10}, 1e-5f);
}

TEST(ConvertArc, HandlesPointIntoTheArcForEitherSweep)
{
  auto back = makeArc(-90);
  back->convertArcToBezier();
  expectNear(back->FBezierCp1, {10, -5.52285f}, 1e-4f);
  expectNear(back->FBezierCp2, {5.52285f, -10}, 1e-4f);

  // A half circle: both handles follow the turning direction at the start.
  auto half = makeArc(180);
  half->convertArcToBezier();
  EXPECT_EQ(half->FShapeType, TShapeKind::Bezier);
  // By the same formula 10 * 4/3 * tan(45°) = 13.3333, so from (10, 0) and (-10, 0) both handles
  // rise to the same height.
  expectNear(half->FBezierCp1, {10, 13.3333f}, 1e-3f);
  expectNear(half->FBezierCp2, {-10, 13.3333f}, 1e-3f);
}

TEST(ConvertArc, ArcsOver180AreLeftAlone)
{
  auto arc = makeArc(200);
  const std::string before = arc->Data().Data();
  arc->convertArcToBezier();
  EXPECT_EQ(arc->FShapeType, TShapeKind::Arc);
  EXPECT_EQ(arc->Data().Data(), before);
}

TEST(SplitArc, PiecesOfAtMost90Degrees)
{
  const struct {
    float sweep;
    // Counts the returned pieces only. The arc itself becomes the last piece, so 200° needs three
    // pieces of 66.67° and lists two.
    size_t listed;
    float piece;
  } cases[] = {{180, 1, 90}, {270, 2, 90}, {-100, 1, -50}, {200, 2, 200.0f / 3}, {360, 3, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sweep);
    auto arc = makeArc(c.sweep);
    const std::string guid = arc->FGUID;
    // Copied before the split, which moves the arc's own start.
    const TPointF start = arc->FStartPt;
    const TPointF end = arc->FEndPt;
    const auto pieces = arc->splitArc();
    ASSERT_EQ(pieces.size(), c.listed);
    // Chains the pieces: each must start where the one before ended, and after the loop this holds
    // the start expected of the arc itself. For 270° that is the point at 180°.
    TPointF expectedStart = start;
    for (const auto& p : pieces) {
      EXPECT_EQ(p->FShapeType, TShapeKind::Arc);
      EXPECT_FLOAT_EQ(p->FSweepAngle, c.piece);
      EXPECT_EQ(p->ID(), 5);
      EXPECT_EQ(p->FGUID, guid);
      expectNear(p->FStartPt, expectedStart, 1e-4f, "piece start");
      expectNear(p->FEndPt, RotatePointDeg(p->FStartPt, {0, 0}, c.piece), 1e-4f, "piece end");
      expectNear(p->Data().LastPoint(), p->FEndPt, 1e-3f, "outline end");
      expectedStart = p->FEndPt;
    }
    // This shape is the last piece and still ends where the arc ended.
    EXPECT_NEAR(arc->FSweepAngle, c.piece, 1e-4);
    expectNear(arc->FStartPt, expectedStart, 1e-4f, "last start");
    // Compared exactly: the final end must be the original point, not one reached by repeated
    // rotation.
    EXPECT_EQ(arc->FEndPt, end);
    expectNear(arc->Data().LastPoint(), end, 1e-3f, "last outline end");
  }
}

TEST(SplitArc, NothingToSplit)
{
  // Exactly 90° still fits one piece, so the list is empty and the outline stays as it was.
  auto arc = makeArc(90);
  const std::string before = arc->Data().Data();
  EXPECT_TRUE(arc->splitArc().empty());
  EXPECT_EQ(arc->FSweepAngle, 90.0f);
  EXPECT_EQ(arc->Data().Data(), before);

  auto line = makeShape();
  line->drawLinePath({0, 0}, {1, 1});
  // This sweep would split an arc in two; a line must be refused by its kind.
  line->FSweepAngle = 180;
  EXPECT_TRUE(line->splitArc().empty());
}

TEST(SplitArc, SweepOfThousandsOfTurnsIsFoldedFirst)
{
  // A sweep of 1e7° made 111,112 pieces (a hang for the SVG writer) and 1e30° overflowed the
  // piece count's conversion to int.
  const float sweeps[] = {1e7f, -1e7f, 1e30f, -3e38f};
  for (float sweep : sweeps) {
    SCOPED_TRACE(sweep);
    auto arc = makeArc(90);
    // Set on the field after building, so only splitArc meets the huge value.
    arc->FSweepAngle = sweep;
    const auto pieces = arc->splitArc();
    // A folded sweep spans at most 360°, hence four pieces: three listed plus the arc.
    EXPECT_LE(pieces.size(), 3u);
    // Starts from the arc's own share, which the list leaves out.
    float total = arc->FSweepAngle;
    for (const auto& p : pieces) total += p->FSweepAngle;
    EXPECT_NEAR(total, FoldSweepAngle(sweep), 1e-3f);
    EXPECT_LE(std::fabs(total), 360.0f);
  }
}

TEST(ReversePath, LineRunsTheOtherWay)
{
  auto line = makeShape();
  line->drawLinePath({0, 0}, {3, 4});
  line->reversePath();
  // The expected text also goes through TPathData, so both sides are written in the same number
  // format.
  EXPECT_EQ(line->Data().Data(), TPathData("M3,4 L0,0").Data());
  EXPECT_EQ(line->FStartPt, TPointF(3, 4));
  EXPECT_EQ(line->FEndPt, TPointF(0, 0));
}

TEST(ReversePath, EllipseIsLeftAlone)
{
  auto ellipse = makeShape();
  ellipse->drawEllipsePath({3, 3}, 6, 4);
  const std::string before = ellipse->Data().Data();
  const TPointF start = ellipse->FStartPt;
  ellipse->reversePath();
  EXPECT_EQ(ellipse->Data().Data(), before);
  EXPECT_EQ(ellipse->FStartPt, start);
}

TEST(ReversePath, BezierSwapsHandlesAndKeepsEveryPoint)
{
  auto bezier = makeShape();
  bezier->drawBezierPath({0, 0}, {0, 10}, {10, 10}, {10, 0});
  // A copy, because reversePath rewrites the shape's outline.
  const TPathData before = bezier->Data();
  bezier->reversePath();
  EXPECT_EQ(bezier->FStartPt, TPointF(10, 0));
  EXPECT_EQ(bezier->FBezierCp1, TPointF(10, 10));
  EXPECT_EQ(bezier->FBezierCp2, TPointF(0, 10));
  const TPathData& after = bezier->Data();
  // Must hold before the loop, which indexes the old outline from its end.
  ASSERT_EQ(after.Count(), before.Count());
  // Point kinds cannot simply be mirrored: the old last point now has to open the outline.
  EXPECT_EQ(after.Points(0).Kind, TPathPointKind::MoveTo);
  for (int i = 0; i < after.Count(); ++i)
    EXPECT_EQ(after.Points(i).Point, before.Points(before.Count() - 1 - i).Point) << i;
}

TEST(ReversePath, ArcTakesTheAngleOfItsNewStart)
{
  auto arc = makeArc(90);
  arc->FEndPt = {0, 10};
  arc->reversePath();
  EXPECT_EQ(arc->FStartPt, TPointF(0, 10));
  EXPECT_EQ(arc->FEndPt, TPointF(10, 0));
  EXPECT_EQ(arc->FSweepAngle, -90.0f);
  // The new start (0, 10) lies at 90° about the centre, and the negated sweep leads from there
  // back to 0°.
  EXPECT_FLOAT_EQ(arc->FStartAngle, 90.0f);
  expectNear(arc->Data().Points(0).Point, {0, 10}, 1e-4f);
  expectNear(arc->Data().LastPoint(), {10, 0}, 1e-4f);
}

TEST(ReversePath, RepeatedPointsAreWrittenOnce)
{
  auto s = makeShape();
  s->drawLinePath({0, 0}, {2, 0});
  // Keeps the line's kind and ends but replaces its outline by one that holds (1, 0) twice; four
  // points go in and three come out.
  s->Data().Clear();
  s->Data().MoveTo({0, 0});
  s->Data().LineTo({1, 0});
  s->Data().LineTo({1, 0});
  s->Data().LineTo({2, 0});
  s->reversePath();
  EXPECT_EQ(s->Data().Data(), TPathData("M2,0 L1,0 L0,0").Data());
}
