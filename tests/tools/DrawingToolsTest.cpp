// The drawing tools' clicks: how many points each needs, the typed sizes and constraints, the
// exact shapes made (one ELLIPSE for a circle, four BEZIERs for an ellipse), arcs by radius,
// half moon and three points with their rejected clicks (a radius or ratio of 0 among them),
// and the undo step each draws.
#include "tools/DrawingTools.h"

#include "ToolTestSupport.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/SnapState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "tools/ToolPreviewGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

void expectNear(TPointF a, TPointF b, float tol, const std::string& what = {})
{
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}

TSK_Path* line(TestEditor& e, TPointF a, TPointF b, const DrawingToolOptions& o = {}, ToolClickFlags f = {})
{
  EXPECT_EQ(AddLineOrRectPoint(e.ctx, a, false, f, o), nullptr);
  return AddLineOrRectPoint(e.ctx, b, false, f, o);
}

} // namespace

TEST(LineTool, TwoClicksMakeOneLineWithThePen)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  auto circle = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, e.doc().getNextID());
  circle->drawEllipsePath({20, 20}, 10, 10);
  e.ctx.addToDocument(std::move(circle));
  EXPECT_EQ(lineToolStatus(e.state), LineToolStatus::SetStartPoint);
  EXPECT_EQ(AddLineOrRectPoint(e.ctx, {1, 2}, false, {}, {}), nullptr);
  EXPECT_EQ(lineToolStatus(e.state), LineToolStatus::SetEndPoint);
  EXPECT_EQ(e.state.snap.FSnapPoints.size(), 2u) << "tangent points to the circle are offered after the first click";
  TSK_Path* made = AddLineOrRectPoint(e.ctx, {11, 2}, false, {}, {});
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->FShapeType, TShapeKind::Line);
  EXPECT_EQ(made->FStartPt, TPointF(1, 2));
  EXPECT_EQ(made->FEndPt, TPointF(11, 2));
  EXPECT_EQ(made->FColor, e.services.pen.color);
  EXPECT_EQ(made->FPalletIndex, e.services.pen.paletteIndex);
  EXPECT_EQ(made->FDash, e.services.pen.dash);
  EXPECT_FLOAT_EQ(made->FThickness, e.services.pen.thickness);
  EXPECT_TRUE(made->FSelected);
  EXPECT_EQ(made->FLayerID, e.state.layers.FActiveLayer);
  EXPECT_TRUE(e.state.input.Clicked_Points.empty());
  EXPECT_TRUE(e.state.snap.FSnapPoints.empty());
  EXPECT_EQ(e.state.undo.FUndoList.size(), 2u);
  EXPECT_EQ(e.services.calls["ShowShapeInfo"], 1);
  EXPECT_EQ(e.doc().count(), 2);
  EXPECT_EQ(e.services.calls["RefreshCanvas"], 1);
}

TEST(LineTool, TypedLengthOnlyTakesTheDirection)
{
  TestEditor e;
  DrawingToolOptions o;
  o.lineLengthOn = true;
  o.lineLength = 25;
  TSK_Path* made = line(e, {0, 0}, {3, 4}, o);
  ASSERT_NE(made, nullptr);
  expectNear(made->FEndPt, {15, 20}, 1e-4f);
}

TEST(LineTool, ShiftKeepsToTheAxes)
{
  const struct {
    TPointF second;
    TPointF end;
  } cases[] = {{{10, 3}, {10, 0}}, {{3, 10}, {0, 10}}, {{-5, 5}, {-5, 0}}};
  for (const auto& c : cases) {
    TestEditor e;
    ToolClickFlags shift;
    shift.shift = true;
    TSK_Path* made = line(e, {0, 0}, c.second, {}, shift);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->FEndPt, c.end);
  }
  // The horizontal mode constrains without Shift; raw points are taken as they are.
  TestEditor e;
  DrawingToolOptions o;
  o.lineAngleMode = LineAngleMode::HorizontalOrVertical;
  EXPECT_EQ(line(e, {0, 0}, {10, 3}, o)->FEndPt, TPointF(10, 0));
  ToolClickFlags raw;
  raw.raw = true;
  o.lineLengthOn = true;
  EXPECT_EQ(line(e, {0, 0}, {10, 3}, o, raw)->FEndPt, TPointF(10, 3));
}

TEST(LineTool, RelativeAngleTurnsFromTheLineEndingAtTheStart)
{
  TestEditor e;
  line(e, {0, 0}, {10, 0});
  DrawingToolOptions o;
  o.lineAngleMode = LineAngleMode::Relative;
  o.lineAngle = 45;
  o.lineLengthOn = true;
  o.lineLength = 10;
  // The angle is taken from the line back towards its start (the corner's inside), on the side
  // of the pointer.
  TSK_Path* made = line(e, {10, 0}, {20, 5}, o);
  const float s = 10.0f * std::sqrt(0.5f);
  expectNear(made->FEndPt, {10 - s, s}, 1e-3f);
  // Now two lines end at (10, 0); the one whose turn comes nearer the pointer wins.
  TSK_Path* other = line(e, {10, 0}, {20, -5}, o);
  expectNear(other->FEndPt, {10 - s, -s}, 1e-3f);

  // Without a line at the start the relative mode draws towards the pointer.
  TSK_Path* free = line(e, {50, 50}, {60, 50}, o);
  expectNear(free->FEndPt, {60, 50}, 1e-4f);
}

TEST(LineTool, MandalaModeWithoutIntersectionsSkipsThem)
{
  TestEditor e;
  line(e, {0, 0}, {10, 10});
  e.state.mandala.FIsMandalaMode = true;
  e.state.mandala.FSkipMandalaIntersections = true;
  line(e, {0, 10}, {10, 0});
  EXPECT_EQ(e.state.document.FIntersections.Count(), 0);
  e.state.mandala.FSkipMandalaIntersections = false;
  line(e, {5, -5}, {5, 15});
  EXPECT_EQ(e.state.document.FIntersections.Count(), 2);
}

TEST(RectangleTool, FourSidesInOrder)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  EXPECT_EQ(AddLineOrRectPoint(e.ctx, {0, 0}, true, {}, {}), nullptr);
  TSK_Path* last = AddLineOrRectPoint(e.ctx, {10, 5}, true, {}, {});
  ASSERT_EQ(e.doc().count(), 4);
  const TPointF corners[] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e.doc().at(i)->FStartPt, corners[i]) << i;
    EXPECT_EQ(e.doc().at(i)->FEndPt, corners[(i + 1) % 4]) << i;
  }
  EXPECT_EQ(last, e.doc().at(3));
  EXPECT_EQ(e.state.undo.FUndoList.size(), 2u) << "one undo step for the four sides";
}

TEST(RectangleTool, CornersOnOneVerticalMakeOneLine)
{
  TestEditor e;
  AddLineOrRectPoint(e.ctx, {3, 1}, true, {}, {});
  AddLineOrRectPoint(e.ctx, {3, 9}, true, {}, {});
  ASSERT_EQ(e.doc().count(), 1);
  EXPECT_EQ(e.doc().at(0)->FEndPt, TPointF(3, 9));
}

// Corners that meet (clicked or typed) span nothing: no LINE of no length; the click is taken
// back and the next one draws from the same first corner.
TEST(RectangleTool, CornersOnOnePointMakeNothingAndTheToolWaits)
{
  const struct {
    const char* what;
    TPointF second;
    bool typedZero;
  } cases[] = {{"clicked on the first corner", {3, 1}, false}, {"typed 0 by 0", {40, 50}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor e;
    DrawingToolOptions o;
    o.rectWidthOn = o.rectHeightOn = c.typedZero;
    o.rectWidth = o.rectHeight = 0;
    AddLineOrRectPoint(e.ctx, {3, 1}, true, {}, o);
    EXPECT_EQ(AddLineOrRectPoint(e.ctx, c.second, true, {}, o), nullptr);
    EXPECT_EQ(e.doc().count(), 0);
    ASSERT_EQ(e.state.input.Clicked_Points.size(), 1u);
    EXPECT_EQ(e.state.input.Clicked_Points[0], TPointF(3, 1));
    if (c.typedZero) continue;
    AddLineOrRectPoint(e.ctx, {13, 6}, true, {}, o);
    ASSERT_EQ(e.doc().count(), 4);
    EXPECT_EQ(e.doc().at(0)->FStartPt, TPointF(3, 1));
  }
}

TEST(RectangleTool, TypedWidthAndHeight)
{
  TestEditor e;
  DrawingToolOptions o;
  o.rectWidthOn = o.rectHeightOn = true;
  o.rectWidth = 30;
  o.rectHeight = 20;
  AddLineOrRectPoint(e.ctx, {5, 5}, true, {}, o);
  AddLineOrRectPoint(e.ctx, {-40, -40}, true, {}, o);
  ASSERT_EQ(e.doc().count(), 4);
  EXPECT_EQ(e.doc().at(1)->FEndPt, TPointF(35, 25));
}

TEST(BezierTool, FourClicksMakeOneCurve)
{
  TestEditor e;
  const TPointF clicks[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  EXPECT_EQ(AddBezierPoint(e.ctx, clicks[0], {}), nullptr);
  EXPECT_EQ(AddBezierPoint(e.ctx, clicks[1], {}), nullptr);
  EXPECT_EQ(AddBezierPoint(e.ctx, clicks[2], {}), nullptr);
  EXPECT_EQ(bezierToolStatus(e.state), BezierToolStatus::SetEndPoint);
  EXPECT_EQ(e.doc().count(), 0) << "three clicks leave the tool waiting";
  TSK_Path* curve = AddBezierPoint(e.ctx, clicks[3], {});
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->FShapeType, TShapeKind::Bezier);
  EXPECT_EQ(curve->FStartPt, clicks[0]);
  EXPECT_EQ(curve->FBezierCp1, clicks[1]);
  EXPECT_EQ(curve->FBezierCp2, clicks[2]);
  EXPECT_EQ(curve->FEndPt, clicks[3]);
  EXPECT_TRUE(e.state.input.Clicked_Points.empty());
}

TEST(CircleTool, CircleWhenTheRadiiAgreeElseFourBeziers)
{
  const struct {
    TPointF corner;
    bool shift;
    size_t shapes;
    TShapeKind kind;
  } cases[] = {
      {{3, 4}, false, 4, TShapeKind::Bezier},      {{3, 4}, true, 1, TShapeKind::Ellipse},
      {{3, 3.01f}, false, 1, TShapeKind::Ellipse}, // radii 0.01 apart (3.0099999 as a single): still a circle
      {{3, 3.011f}, false, 4, TShapeKind::Bezier}, {{-4, -4}, false, 1, TShapeKind::Ellipse},
  };
  int n = 0;
  for (const auto& c : cases) {
    TestEditor e;
    ToolClickFlags flags;
    flags.shift = c.shift;
    EXPECT_TRUE(AddCircle(e.ctx, {0, 0}, flags, {}).empty());
    const CreatedShapes made = AddCircle(e.ctx, c.corner, flags, {});
    ASSERT_EQ(made.shapes.size(), c.shapes) << "case " << n;
    EXPECT_EQ(made.shapes[0]->FShapeType, c.kind) << "case " << n;
    EXPECT_TRUE(made.owned.empty());
    EXPECT_EQ(e.doc().count(), int(c.shapes)) << "case " << n;
    EXPECT_TRUE(e.state.input.Clicked_Points.empty());
    ++n;
  }
}

TEST(CircleTool, ShiftCircleHasTheLargerRadius)
{
  TestEditor e;
  ToolClickFlags shift;
  shift.shift = true;
  AddCircle(e.ctx, {0, 0}, shift, {});
  const CreatedShapes made = AddCircle(e.ctx, {3, 4}, shift, {});
  ASSERT_EQ(made.shapes.size(), 1u);
  EXPECT_FLOAT_EQ(made.shapes[0]->FWidth, 8.0f);
  EXPECT_FLOAT_EQ(made.shapes[0]->FHeight, 8.0f);
  EXPECT_EQ(made.shapes[0]->FCenter, TPointF(0, 0));
}

TEST(CircleTool, EllipseBeziersRunThroughTheSemiAxes)
{
  TestEditor e;
  AddCircle(e.ctx, {0, 0}, {}, {});
  const CreatedShapes made = AddCircle(e.ctx, {3, 4}, {}, {});
  ASSERT_EQ(made.shapes.size(), 4u);
  expectNear(made.shapes[0]->FStartPt, {0, 4}, 1e-5f);
  expectNear(made.shapes[0]->FEndPt, {3, 0}, 1e-4f);
  expectNear(made.shapes[1]->FEndPt, {0, -4}, 1e-4f);
  expectNear(made.shapes[2]->FEndPt, {-3, 0}, 1e-4f);
  expectNear(made.shapes[3]->FEndPt, {0, 4}, 1e-4f);
}

TEST(CircleTool, TypedDiameterWhereverTheSecondClickLies)
{
  TestEditor e;
  DrawingToolOptions o;
  o.ellipseXOn = true;
  o.ellipseX = 10;
  AddCircle(e.ctx, {1, 1}, {}, o);
  const CreatedShapes made = AddCircle(e.ctx, {50, -70}, {}, o);
  ASSERT_EQ(made.shapes.size(), 1u);
  EXPECT_FLOAT_EQ(made.shapes[0]->FWidth, 10.0f);
  o.ellipseYOn = true;
  o.ellipseY = 4;
  AddCircle(e.ctx, {1, 1}, {}, o);
  EXPECT_EQ(AddCircle(e.ctx, {50, -70}, {}, o).shapes.size(), 4u);
}

TEST(CircleTool, NotAddedShapesGoToTheCaller)
{
  TestEditor e;
  ToolClickFlags flags;
  flags.addToDocument = false;
  AddCircle(e.ctx, {0, 0}, flags, {});
  const CreatedShapes made = AddCircle(e.ctx, {3, 4}, flags, {});
  EXPECT_EQ(made.owned.size(), 4u);
  EXPECT_EQ(e.doc().count(), 0);
}

// A corner level with the centre (or on it) spans no height or width: no shape, not even flat
// BEZIERs lying on each other; the click is taken back and the next corner still draws about the
// same centre. Shift, taking the larger radius, still makes a circle from a level corner.
TEST(CircleTool, CornerLevelWithTheCentreMakesNothingAndTheToolWaits)
{
  const struct {
    const char* what;
    TPointF corner;
    bool shift;
    float typedDiameter; // 0: none typed
    size_t shapes;
  } cases[] = {
      {"level horizontally", {5, 2}, false, 0, 0}, {"level vertically", {1, 7}, false, 0, 0},
      {"on the centre", {1, 2}, false, 0, 0},      {"a typed diameter of 0", {8, 9}, false, -1, 0},
      {"an ordinary corner", {4, 6}, false, 0, 4}, {"level, with Shift", {5, 2}, true, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor e;
    DrawingToolOptions o;
    if (c.typedDiameter < 0) {
      o.ellipseXOn = true;
      o.ellipseX = 0;
    }
    ToolClickFlags flags;
    flags.shift = c.shift;
    const TPointF centre{1, 2};
    EXPECT_TRUE(AddCircle(e.ctx, centre, flags, o).empty());
    const CreatedShapes made = AddCircle(e.ctx, c.corner, flags, o);
    EXPECT_EQ(made.shapes.size(), c.shapes);
    EXPECT_EQ(e.doc().count(), int(c.shapes));
    for (TSK_Path* shape : made.shapes) {
      const TRectF box = shape->getBoundary(false);
      EXPECT_GT(box.width(), 0.0f);
      EXPECT_GT(box.height(), 0.0f);
    }
    if (c.shapes > 0) {
      EXPECT_TRUE(e.state.input.Clicked_Points.empty());
      continue;
    }
    EXPECT_EQ(e.services.calls["RefreshCanvas"], 0);
    ASSERT_EQ(e.state.input.Clicked_Points.size(), 1u);
    EXPECT_EQ(e.state.input.Clicked_Points[0], centre);
    EXPECT_EQ(circleToolStatus(e.state), CircleToolStatus::SetCorner);
    if (c.typedDiameter < 0) continue;
    const CreatedShapes next = AddCircle(e.ctx, {4, 6}, flags, o);
    ASSERT_EQ(next.shapes.size(), 4u);
    expectNear(next.shapes[0]->FStartPt, {1, 6}, 1e-5f);
  }
}

TEST(CircleThroughTwoPoints, CentresOnBothSides)
{
  TPointF c1;
  TPointF c2;
  ASSERT_TRUE(CircleThroughTwoPoints({0, 0}, {6, 0}, 5, c1, c2));
  expectNear(c1, {3, -4}, 1e-5f);
  expectNear(c2, {3, 4}, 1e-5f);
  ASSERT_TRUE(CircleThroughTwoPoints({0, 0}, {10, 0}, 5, c1, c2));
  EXPECT_NEAR(PointDistance(c1, c2), 0.0018f, 1e-5f) << "a diameter keeps the centres 0.0009 apart";
  EXPECT_FALSE(CircleThroughTwoPoints({0, 0}, {10.1f, 0}, 5, c1, c2));
}

TEST(ArcTool, HalfMoonThirdClickPicksTheBulge)
{
  for (const float side : {5.0f, -5.0f}) {
    TestEditor e;
    DrawingToolOptions o;
    o.arcMode = ArcToolMode::HalfMoon;
    EXPECT_TRUE(AddArcPoint(e.ctx, {0, 0}, {}, o).empty());
    EXPECT_TRUE(AddArcPoint(e.ctx, {10, 0}, {}, o).empty());
    EXPECT_EQ(arcToolStatus(e.state), ArcToolStatus::SetThirdPoint);
    const CreatedShapes made = AddArcPoint(e.ctx, {5, side}, {}, o);
    ASSERT_EQ(made.shapes.size(), 1u);
    TSK_Path* arc = made.shapes[0];
    EXPECT_EQ(arc->FShapeType, TShapeKind::Arc);
    EXPECT_NEAR(arc->FWidth, 5.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(arc->FSweepAngle), 180.0f, 0.05f);
    // The arc's middle lies on the clicked side.
    const TPointF middle = RotatePointAround(arc->FStartPt, arc->FCenter, arc->FSweepAngle / 2);
    EXPECT_GT(middle.y * side, 4.9f * 5.0f) << "side " << side;
    EXPECT_TRUE(e.state.input.Clicked_Points.empty());
  }
}

// Regression: a half-moon ratio of 0 made an arc of infinite radius (and NaN sweep), a radius of
// 0 an arc of no size. No radius above 0 and finite: the click makes no arc and is taken back.
TEST(ArcTool, RatioOrRadiusOfZeroMakesNoArcAndTakesTheClickBack)
{
  struct Case {
    ArcToolMode mode;
    float radius;
    float ratio;
  };
  for (const Case c : {Case{ArcToolMode::HalfMoon, 20, 0}, Case{ArcToolMode::Radius, 0, 100}}) {
    SCOPED_TRACE(c.mode == ArcToolMode::HalfMoon ? "ratio 0" : "radius 0");
    TestEditor e;
    DrawingToolOptions o;
    o.arcMode = c.mode;
    o.arcRadius = c.radius;
    o.halfMoonRatio = c.ratio;
    EXPECT_TRUE(AddArcPoint(e.ctx, {0, 0}, {}, o).empty());
    EXPECT_TRUE(AddArcPoint(e.ctx, {10, 0}, {}, o).empty());
    ASSERT_EQ(e.state.input.Clicked_Points.size(), 1u) << "the second click is taken back";
    EXPECT_EQ(arcToolStatus(e.state), ArcToolStatus::SetEndPoint);
    EXPECT_EQ(e.services.status, "No arc was drawn: \"Arc Radius\" and \"Semicircle\" must be greater than 0.");
    EXPECT_TRUE(AddArcPoint(e.ctx, {5, 5}, {}, o).empty());
    EXPECT_EQ(e.state.input.Clicked_Points.size(), 1u);
    EXPECT_EQ(e.doc().count(), 0);
    EXPECT_EQ(e.services.calls["RefreshCanvas"], 0);
  }
}

// The half moon at 100 %: a half circle over the chord. A third click while the ratio reads 0
// is taken back; once the ratio is 100 again the same click makes the half circle of radius 5.
TEST(ArcTool, HalfMoonAtOneHundredPercentAfterARejectedClick)
{
  TestEditor e;
  DrawingToolOptions o;
  o.arcMode = ArcToolMode::HalfMoon;
  AddArcPoint(e.ctx, {0, 0}, {}, o);
  AddArcPoint(e.ctx, {10, 0}, {}, o);
  o.halfMoonRatio = 0;
  EXPECT_TRUE(AddArcPoint(e.ctx, {5, 5}, {}, o).empty());
  ASSERT_EQ(e.state.input.Clicked_Points.size(), 2u) << "only the third click is taken back";
  o.halfMoonRatio = 100;
  const CreatedShapes made = AddArcPoint(e.ctx, {5, 5}, {}, o);
  ASSERT_EQ(made.shapes.size(), 1u);
  const TSK_Path* arc = made.shapes[0];
  EXPECT_NEAR(arc->FWidth, 5.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(arc->FSweepAngle), 180.0f, 0.05f);
  EXPECT_EQ(e.doc().count(), 1);
  EXPECT_TRUE(e.state.input.Clicked_Points.empty());
}

// Regression: above 100 % the chord is cut to the diameter, and where that circle was not found
// by rounding, the second click was stored pulled in; the third click then worked the radius out
// from the shorter chord, so the arc came out at 100/ratio of the size asked (R 2.57 instead of
// about 5.1 at 200 %). The same two clicks always give the same arc, its radius from the chord
// clicked: (chord / 2) / (ratio / 100), on either side and however often they are drawn, and
// the preview before the third click shows that arc.
TEST(ArcTool, HalfMoonRadiusFollowsTheClickedChord)
{
  const struct {
    float ratio;
    TPointF S;
    TPointF E;
  } pairs[] = {
      {101, {-6.159f, 47.823f}, {22.347f, -4.442f}},
      {101, {47.799f, -19.199f}, {3.85f, -23.613f}},
      {101, {-7.763f, 0.396f}, {-7.355f, 12.326f}},
      {101, {45.547f, -1.058f}, {18.292f, 45.4f}},
      {101, {0, 0}, {10, 0}},
      {200, {-33.288f, 1.32f}, {-2.557f, -27.693f}},
      {200, {27.832f, 29.99f}, {27.511f, -39.95f}},
      {200, {49.503f, 32.405f}, {17.735f, 10.979f}},
      {200, {-30.577f, 41.973f}, {-23.088f, 25.162f}},
      {200, {0, 0}, {10, 0}},
      {1000, {46.684f, 14.541f}, {-13.061f, 28.702f}},
      {1000, {19.918f, -3.919f}, {-25.632f, -10.369f}},
      {1000, {20.299f, 2.822f}, {33.769f, 15.594f}},
      {1000, {-11.473f, -27.401f}, {-3.89f, -3.502f}},
      {1000, {0, 0}, {10, 0}},
  };
  int pulledIn = 0;
  for (size_t i = 0; i < std::size(pairs); ++i) {
    const auto& c = pairs[i];
    SCOPED_TRACE("pair " + std::to_string(i) + " at " + std::to_string(int(c.ratio)) + " %");
    DrawingToolOptions o;
    o.arcMode = ArcToolMode::HalfMoon;
    o.halfMoonRatio = c.ratio;
    const float chord = PointDistance(c.S, c.E);
    const float asked = (chord / 2.0f) / (c.ratio / 100.0f);
    const std::optional<RadiusArcCircle> circle = RadiusArcThrough(c.S, c.E, asked);
    ASSERT_TRUE(circle.has_value());
    pulledIn += circle->pulledIn ? 1 : 0;
    const TPointF u = UnitVector(c.S, c.E);
    const TPointF normal{-u.y, u.x};
    TestEditor e;
    std::optional<float> first;
    for (int round = 0; round < 8; ++round) {
      const float side = round % 2 == 0 ? 1.0f : -1.0f;
      const TPointF T = c.S + u * asked + normal * (side * asked);
      EXPECT_TRUE(AddArcPoint(e.ctx, c.S, {}, o).empty());
      EXPECT_TRUE(AddArcPoint(e.ctx, c.E, {}, o).empty());
      ASSERT_EQ(e.state.input.Clicked_Points.size(), 2u);
      EXPECT_EQ(e.state.input.Clicked_Points[1], c.E) << "the second click is kept as clicked";
      const RadiusArcPreview preview = PreviewRadiusArc(e.state.input.Clicked_Points, T, o);
      const CreatedShapes made = AddArcPoint(e.ctx, T, {}, o);
      ASSERT_EQ(made.shapes.size(), 1u) << "round " << round;
      const TSK_Path* arc = made.shapes[0];
      EXPECT_NEAR(arc->FWidth, asked, asked * 1e-5f) << "round " << round;
      if (!first) first = arc->FWidth;
      EXPECT_EQ(arc->FWidth, *first) << "round " << round << ": the same clicks, the same arc";
      EXPECT_EQ(arc->FStartPt, c.S);
      EXPECT_NEAR(PointDistance(arc->FStartPt, arc->FEndPt), 2.0f * asked, 2.0f * asked * 2e-4f) << "a half circle";
      ASSERT_EQ(preview.arcs.size(), 1u);
      EXPECT_EQ(preview.arcs[0].radius, arc->FWidth) << "the preview showed this arc";
      const TPointF middle = RotatePointAround(arc->FStartPt, arc->FCenter, arc->FSweepAngle / 2);
      EXPECT_GT(((middle.x - c.S.x) * normal.x + (middle.y - c.S.y) * normal.y) * side, 0.0f)
          << "round " << round << ": the arc bulges towards the third click";
    }
  }
  EXPECT_GE(pulledIn, 3) << "the table holds chords whose circle needs the end pulled in";
}

TEST(ArcTool, RadiusModeCutsALongChord)
{
  TestEditor e;
  DrawingToolOptions o;
  o.arcRadius = 5;
  AddArcPoint(e.ctx, {0, 0}, {}, o);
  AddArcPoint(e.ctx, {20, 0}, {}, o);
  const CreatedShapes made = AddArcPoint(e.ctx, {5, 3}, {}, o);
  ASSERT_EQ(made.shapes.size(), 1u);
  expectNear(made.shapes[0]->FEndPt, {10, 0}, 2e-3f);
  EXPECT_NEAR(made.shapes[0]->FWidth, 5.0f, 1e-6f);
}

TEST(ArcTool, RadiusModeSmallArcBulgesTowardsTheThirdClick)
{
  TestEditor e;
  DrawingToolOptions o;
  o.arcRadius = 20;
  AddArcPoint(e.ctx, {0, 0}, {}, o);
  AddArcPoint(e.ctx, {10, 0}, {}, o);
  const CreatedShapes made = AddArcPoint(e.ctx, {5, -1}, {}, o);
  ASSERT_EQ(made.shapes.size(), 1u);
  TSK_Path* arc = made.shapes[0];
  // The centre lies away from the third click, so the short arc bulges towards it.
  EXPECT_GT(arc->FCenter.y, 0.0f);
  EXPECT_LT(std::fabs(arc->FSweepAngle), 180.0f);
  const TPointF middle = RotatePointAround(arc->FStartPt, arc->FCenter, arc->FSweepAngle / 2);
  EXPECT_LT(middle.y, 0.0f);
}

TEST(ArcTool, ThreePointsThroughTheClicks)
{
  TestEditor e;
  DrawingToolOptions o;
  o.arcMode = ArcToolMode::ThreePoints;
  AddArcPoint(e.ctx, {-10, 0}, {}, o);
  AddArcPoint(e.ctx, {10, 0}, {}, o);
  const CreatedShapes made = AddArcPoint(e.ctx, {6, -8}, {}, o);
  ASSERT_EQ(made.shapes.size(), 1u);
  TSK_Path* arc = made.shapes[0];
  expectNear(arc->FCenter, {0, 0}, 2e-3f);
  EXPECT_NEAR(arc->FWidth, 10.0f, 2e-3f);
  EXPECT_EQ(arc->FStartPt, TPointF(-10, 0));
  EXPECT_EQ(arc->FEndPt, TPointF(10, 0));
  // The arc passes the third click, whose angle lies within the sweep.
  const float toClick = CalcAngleBetween(arc->FCenter, arc->FStartPt, {6, -8}, false, 0.0f);
  EXPECT_GT(toClick * arc->FSweepAngle, 0.0f);
  EXPECT_LT(std::fabs(toClick), std::fabs(arc->FSweepAngle));
}

// Regression: a half circle took the same turn whichever side its third click lay on.
TEST(ArcTool, ThreePointHalfCircleGoesRoundTheThirdClick)
{
  for (const TPointF third : {TPointF{0, 10}, TPointF{0, -10}}) {
    SCOPED_TRACE(third.y);
    TestEditor e;
    DrawingToolOptions o;
    o.arcMode = ArcToolMode::ThreePoints;
    AddArcPoint(e.ctx, {-10, 0}, {}, o);
    AddArcPoint(e.ctx, {10, 0}, {}, o);
    const CreatedShapes made = AddArcPoint(e.ctx, third, {}, o);
    ASSERT_EQ(made.shapes.size(), 1u);
    const TSK_Path* arc = made.shapes[0];
    EXPECT_NEAR(std::fabs(arc->FSweepAngle), 180.0f, 0.05f);
    const float toClick = CalcAngleBetween(arc->FCenter, arc->FStartPt, third, false, 0.0f);
    EXPECT_GT(toClick * arc->FSweepAngle, 0.0f) << "the arc turns towards the third click";
  }
}

TEST(ArcTool, ThreePointsEndAtTheFarthestClick)
{
  TestEditor e;
  DrawingToolOptions o;
  o.arcMode = ArcToolMode::ThreePoints;
  // The second click lies on the arc between the others; the third is farthest from the first.
  AddArcPoint(e.ctx, {-10, 0}, {}, o);
  AddArcPoint(e.ctx, {0, -10}, {}, o);
  const CreatedShapes made = AddArcPoint(e.ctx, {10, 0}, {}, o);
  ASSERT_EQ(made.shapes.size(), 1u);
  TSK_Path* arc = made.shapes[0];
  EXPECT_EQ(arc->FEndPt, TPointF(10, 0));
  EXPECT_NEAR(std::fabs(arc->FSweepAngle), 180.0f, 0.1f);
  // Half way round it passes the middle click.
  expectNear(RotatePointAround(arc->FStartPt, arc->FCenter, arc->FSweepAngle / 2), {0, -10}, 2e-3f);
}

TEST(ArcTool, CollinearThirdClickIsTakenBack)
{
  TestEditor e;
  DrawingToolOptions o;
  o.arcMode = ArcToolMode::ThreePoints;
  AddArcPoint(e.ctx, {0, 0}, {}, o);
  AddArcPoint(e.ctx, {10, 0}, {}, o);
  EXPECT_TRUE(AddArcPoint(e.ctx, {5, 0}, {}, o).empty());
  EXPECT_EQ(e.state.input.Clicked_Points.size(), 2u);
  EXPECT_EQ(e.doc().count(), 0);
}

// Regression: the third click back on the first (A, B, A) made a 90-degree arc of radius 10 with
// an arbitrary bulge ("Angle=1"), and a second click on the first in radius mode an arc of no
// size. Clicks of which two coincide make nothing; the coinciding click is taken back, so the
// tool waits for its third point with the two distinct ones.
TEST(ArcTool, ClicksOnOneAnotherMakeNoArc)
{
  // Not level with each other: a degenerate bisector then still crosses the other one.
  const TPointF A{3, 4};
  const TPointF B{17, 12};
  struct Case {
    const char* what;
    ArcToolMode mode;
    std::vector<TPointF> clicks;
  };
  const Case cases[] = {
      {"three points A, B, A", ArcToolMode::ThreePoints, {A, B, A}},
      {"three points A, B, B", ArcToolMode::ThreePoints, {A, B, B}},
      {"three points A, A, B", ArcToolMode::ThreePoints, {A, A, B}},
      {"three points A, B, A within the tolerance", ArcToolMode::ThreePoints, {A, B, {3.0003f, 3.9997f}}},
      {"radius A, A, B", ArcToolMode::Radius, {A, A, B}},
      {"half moon A, A, B", ArcToolMode::HalfMoon, {A, A, B}},
      {"radius A, B, A", ArcToolMode::Radius, {A, B, A}},
      {"half moon A, B, B", ArcToolMode::HalfMoon, {A, B, B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor e;
    DrawingToolOptions o;
    o.arcMode = c.mode;
    o.arcRadius = 20;
    for (const TPointF click : c.clicks) EXPECT_TRUE(AddArcPoint(e.ctx, click, {}, o).empty());
    EXPECT_EQ(e.doc().count(), 0);
    EXPECT_EQ(e.services.calls["RefreshCanvas"], 0);
    EXPECT_EQ(e.services.status, "") << "nothing is said: no arc was asked for yet";
    EXPECT_EQ(e.state.input.Clicked_Points, (std::vector<TPointF>{A, B}));
    EXPECT_EQ(arcToolStatus(e.state), ArcToolStatus::SetThirdPoint);
  }
}

// After a click taken back the next one is used: A, B, A, then a point off the line makes the
// arc through A, B and it.
TEST(ArcTool, ThirdClickAfterOneOnTheFirstMakesTheArc)
{
  TestEditor e;
  DrawingToolOptions o;
  o.arcMode = ArcToolMode::ThreePoints;
  AddArcPoint(e.ctx, {-10, 0}, {}, o);
  AddArcPoint(e.ctx, {10, 0}, {}, o);
  EXPECT_TRUE(AddArcPoint(e.ctx, {-10, 0}, {}, o).empty());
  const CreatedShapes made = AddArcPoint(e.ctx, {6, -8}, {}, o);
  ASSERT_EQ(made.shapes.size(), 1u);
  expectNear(made.shapes[0]->FCenter, {0, 0}, 2e-3f);
  EXPECT_NEAR(made.shapes[0]->FWidth, 10.0f, 2e-3f);
  EXPECT_EQ(e.doc().count(), 1);
}

TEST(ArcTool, DrawnArcIsOneUndoStep)
{
  TestEditor e;
  TakeUndoSnapshot(e.ctx);
  DrawingToolOptions o;
  o.arcMode = ArcToolMode::HalfMoon;
  AddArcPoint(e.ctx, {0, 0}, {}, o);
  AddArcPoint(e.ctx, {10, 0}, {}, o);
  AddArcPoint(e.ctx, {5, 5}, {}, o);
  EXPECT_EQ(e.state.undo.FUndoList.size(), 2u);
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(e.doc().count(), 0);
}
