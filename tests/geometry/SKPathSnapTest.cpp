// Snap points of each kind in their fixed order: circle and ellipse points, the quarter points
// of lines and arcs, a Bézier's arc-length quarter points and their cache, and the box corners
// of text and free outlines.
#include "geometry/SKPath.h"
#include "platform/AlphaColor.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// No test here checks the style or the id 1. Only the geometry set afterwards matters, and each
// call gives a fresh shape with no quarter points cached by another test.
TSK_Path makeShape()
{
  return TSK_Path(0, TAlphaColors::Black, 0.3f, TStrokeDash::Solid, 1);
}

void expectPointsNear(const TPointFArray& actual, const TPointFArray& expected, float tol)
{
  // A size mismatch returns from this helper before the loop can index past the end of actual, but
  // the calling test still runs on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, tol) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, tol) << "point " << i;
  }
}

} // namespace

TEST(SnapPoints, CircleGetsNinePointsEllipseFive)
{
  TSK_Path nearlyRound = makeShape();
  // Width and height differ by 0.0005 here and still count as a circle. The difference of 0.01
  // further down already makes an ellipse, so the limit lies between the two.
  nearlyRound.drawEllipsePath({20, 30}, 10, 10.0005f);
  const TPointFArray nine = nearlyRound.getControlPoints(true, false, false);
  ASSERT_EQ(nine.size(), 9u);
  EXPECT_EQ(nine[0], TPointF(20, 30 - 10.0005f / 2));
  EXPECT_FLOAT_EQ(nine[0].y, 30 - 5.00025f);
  // The diagonal offset comes from half the width, 5 / √2 ≈ 3.53553. Half the height would give
  // 3.53571, which the tolerance of 1e-5 rejects.
  const float d = 5.0f / std::sqrt(2.0f);
  // The order starts at the smallest y, goes round by way of the largest x, and puts the centre
  // last.
  expectPointsNear(nine,
                   {{20, 24.99975f},
                    {20 + d, 30 - d},
                    {25, 30},
                    {20 + d, 30 + d},
                    {20, 35.00025f},
                    {20 - d, 30 + d},
                    {15, 30},
                    {20 - d, 30 - d},
                    {20, 30}},
                   1e-5f);

  TSK_Path ellipse = makeShape();
  ellipse.drawEllipsePath({20, 30}, 10, 10.01f);
  // An ellipse has another order: the centre first, then largest y, smallest y, largest x and
  // smallest x.
  expectPointsNear(ellipse.getControlPoints(true, false, false),
                   {{20, 30}, {20, 35.005f}, {20, 24.995f}, {25, 30}, {15, 30}}, 1e-5f);
}

TEST(SnapPoints, LineQuarters)
{
  TSK_Path line = makeShape();
  line.drawLinePath({0, 0}, {8, 0});
  // The quarters of a length of 8 are exact in binary, so plain equality is enough. Asking for the
  // centre adds no sixth point.
  const TPointFArray expected = {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}};
  EXPECT_EQ(line.getControlPoints(true, false, false), expected);
}

TEST(SnapPoints, ArcQuartersOnTheTrueCircle)
{
  TSK_Path arc = makeShape();
  arc.drawArcPath({0, 0}, {10, 10}, {10, 0}, {0, 10}, 90);
  // The points lie at 0, 22.5, 45, 67.5 and 90 degrees: 10·cos 22.5° = 9.2388 and 10·sin 22.5° =
  // 3.8268.
  const TPointFArray expected = {{10, 0}, {9.2388f, 3.8268f}, {7.0711f, 7.0711f}, {3.8268f, 9.2388f}, {0, 10}};
  expectPointsNear(arc.getControlPoints(false, false, false), expected, 1e-4f);
  TPointFArray withCentre = expected;
  // The first flag adds the centre of an arc after its five points, so the positions of the others
  // do not shift.
  withCentre.push_back({0, 0});
  expectPointsNear(arc.getControlPoints(true, false, false), withCentre, 1e-4f);

  // A negative sweep turns the other way.
  TSK_Path back = makeShape();
  back.drawArcPath({0, 0}, {10, 10}, {10, 0}, {0, -10}, -90);
  expectPointsNear(back.getControlPoints(false, false, false),
                   {{10, 0}, {9.2388f, -3.8268f}, {7.0711f, -7.0711f}, {3.8268f, -9.2388f}, {0, -10}}, 1e-4f);
}

TEST(SnapPoints, BezierQuarterPointsAreCachedUntilRebuilt)
{
  TSK_Path bezier = makeShape();
  // With evenly spaced control points on a line the curve is x = 3t, so its arc-length quarters
  // are simply 0.75, 1.5 and 2.25.
  bezier.drawBezierPath({0, 0}, {1, 0}, {2, 0}, {3, 0});
  const TPointFArray ends = {{0, 0}, {3, 0}};
  EXPECT_EQ(bezier.getControlPoints(false, false, false), ends);

  const TPointFArray quarters = bezier.getControlPoints(false, false, true);
  // The quarter points follow both ends instead of lying between them.
  expectPointsNear(quarters, {{0, 0}, {3, 0}, {0.75f, 0}, {1.5f, 0}, {2.25f, 0}}, 1e-6f);

  // Fields changed without a rebuild: the cached copy is served.
  bezier.FEndPt = {30, 0};
  // The cached list includes the ends, so the old end (3, 0) comes back too. Writing a field
  // directly clears nothing.
  EXPECT_EQ(bezier.getControlPoints(false, false, true), quarters);
  // Without quarter points the fields are read directly.
  EXPECT_EQ(bezier.getControlPoints(false, false, false), TPointFArray({{0, 0}, {30, 0}}));

  bezier.drawBezierPath({0, 0}, {2, 0}, {4, 0}, {6, 0});
  expectPointsNear(bezier.getControlPoints(false, false, true), {{0, 0}, {6, 0}, {1.5f, 0}, {3, 0}, {4.5f, 0}}, 1e-5f);
}

TEST(SnapPoints, DegenerateBezierQuartersFallOnItsStart)
{
  TSK_Path bezier = makeShape();
  bezier.drawBezierPath({2, 2}, {2, 2}, {2, 2}, {2, 2});
  // Five points are the two ends plus three quarters, which must still be given when the curve has
  // no length to divide.
  const TPointFArray expected(5, TPointF(2, 2));
  EXPECT_EQ(bezier.getControlPoints(false, false, true), expected);
}

TEST(SnapPoints, CentreOnlyForDotsAndHoles)
{
  TSK_Path dot = makeShape();
  dot.drawDotPath({4, 5}, 2);
  EXPECT_EQ(dot.getControlPoints(true, false, false), TPointFArray({{4, 5}}));

  TSK_Path hole = makeShape();
  // No builder runs, so the outline is still empty and the answer can come only from the kind and
  // the centre field.
  hole.FShapeType = TShapeKind::StitchHole;
  hole.FCenter = {7, 8};
  EXPECT_EQ(hole.getControlPoints(true, false, false), TPointFArray({{7, 8}}));
}

TEST(SnapPoints, BoxCornersForTextAndFreeOutlines)
{
  TSK_Path text = makeShape();
  text.FShapeType = TShapeKind::Text;
  text.Data().MoveTo({1, 2});
  text.Data().LineTo({5, 2});
  text.Data().LineTo({3, 7});
  // The box spans x 1 to 5 and y 2 to 7. Two of its corners, (5, 7) and (1, 7), are not points of
  // the outline.
  const TPointFArray corners = {{1, 2}, {5, 2}, {5, 7}, {1, 7}};
  EXPECT_EQ(text.getControlPoints(true, false, false), corners);

  // An empty free outline falls back on the rectangle of its start and end.
  TSK_Path empty = makeShape();
  empty.FStartPt = {0, 0};
  empty.FEndPt = {4, 3};
  EXPECT_EQ(empty.getControlPoints(false, false, false), TPointFArray({{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
}

TEST(SnapPoints, EveryPointModeIgnoresTheKind)
{
  TSK_Path line = makeShape();
  line.drawLinePath({0, 0}, {8, 0});
  // With all three flags set, the quarter points 2, 4 and 6 that a line otherwise gives are absent
  // and only its two outline points remain.
  EXPECT_EQ(line.getControlPoints(true, true, true), TPointFArray({{0, 0}, {8, 0}}));
}
