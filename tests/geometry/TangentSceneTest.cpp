// The interactive two-primitive tangent scene. Checks:
// - the mouse is smoothed (0.72 old, 0.28 new) and the solutions follow the smoothed point;
// - setting the mode or the filter to its present value does nothing, not even a reset;
// - common-tangent mode needs two circles; a fixed radius always highlights candidate 0;
// - resolving: arcs between the tangent points, distances to an arc inside and outside its
//   sweep, touch points of candidates that lie inside or around a base circle;
// - the mirror axis (line of anchors, horizontal for coincident anchors, none without primitives);
// - MouseUp reports through OnResolved, which may free the scene;
// - painting: the colours, widths and pixel sizes of candidates, highlight, dots and arcs.
#include "geometry/GeomTangentScene.h"
#include "geometry/TangentTestPrimitives.h"
#include "support/CallRecordingPainter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>

using namespace skivora;
using test::CallRecordingPainter;
using test::circlePrim;
using test::linePrim;
using Op = CallRecordingPainter::Op;

namespace {

constexpr double kPi = std::numbers::pi;

double dist(const TPointF& a, const TPointF& b)
{
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// Two separate circles of radius 10, 40 mm apart on the x axis, and the mouse above the gap.
void setUpTwoCircles(TGeomTangentScene& scene, TPointF mouse = {20.0f, 20.0f})
{
  scene.SetPrimitives(circlePrim(0, 0, 10), circlePrim(40, 0, 10));
  scene.MouseMove(mouse);
}

} // namespace

TEST(TangentScene, MouseIsSmoothedWithoutHandlers)
{
  TGeomTangentScene scene;
  scene.MouseMove({0.0f, 0.0f});
  EXPECT_EQ(scene.SmoothedMouseReal(), (TPointF{0.0f, 0.0f}));
  scene.MouseMove({10.0f, 0.0f});
  EXPECT_FLOAT_EQ(scene.SmoothedMouseReal().x, 2.8f);
  EXPECT_FLOAT_EQ(scene.SmoothedMouseReal().y, 0.0f);
  EXPECT_EQ(scene.MouseReal(), (TPointF{10.0f, 0.0f}));
}

TEST(TangentScene, PositionsGoThroughTheHandlers)
{
  TGeomTangentScene scene;
  bool stickyAsked = false;
  scene.OnGetRealPos = [&](const TPointF& p, bool sticky, bool ignoreHoles) {
    stickyAsked = sticky && ignoreHoles;
    return p / 10.0f;
  };
  scene.MouseMove({100.0f, 50.0f});
  EXPECT_TRUE(stickyAsked);
  EXPECT_EQ(scene.MouseReal(), (TPointF{10.0f, 5.0f}));
}

TEST(TangentScene, SetPrimitivesBeforeAnyMouseComputesNothing)
{
  TGeomTangentScene scene;
  scene.SetPrimitives(circlePrim(0, 0, 10), circlePrim(40, 0, 10));
  EXPECT_EQ(scene.CandidateCount(), 0);
  scene.MouseMove({20.0f, 20.0f});
  EXPECT_GT(scene.CandidateCount(), 0);
  EXPECT_GE(scene.SelectedCandidateIndex(), 0);
  EXPECT_TRUE(scene.CircleSolution().Valid);
}

TEST(TangentScene, SettingTheCurrentModeOrFilterDoesNothing)
{
  TGeomTangentScene scene;
  setUpTwoCircles(scene);
  const int count = scene.CandidateCount();
  const int selected = scene.SelectedCandidateIndex();
  const TGeomCircle highlight = scene.CircleSolution().Circle;
  scene.SetMode(gmTangentCircle);
  scene.SetCircleFilter(tcfAll);
  EXPECT_EQ(scene.CandidateCount(), count);
  EXPECT_EQ(scene.SelectedCandidateIndex(), selected);
  EXPECT_EQ(scene.CircleSolution().Circle.Center, highlight.Center);
  EXPECT_TRUE(scene.CircleSolution().Valid);
}

TEST(TangentScene, FilterChangeInCommonTangentModeResetsWithoutComputing)
{
  TGeomTangentScene scene;
  setUpTwoCircles(scene);
  scene.SetMode(gmCommonTangent);
  EXPECT_EQ(scene.LineCandidateCount(), 8);
  EXPECT_TRUE(scene.LineSolution().Valid);
  scene.SetCircleFilter(tcfExternalOnly);
  EXPECT_EQ(scene.LineCandidateCount(), 0);
  EXPECT_FALSE(scene.LineSolution().Valid);
}

TEST(TangentScene, ExternalFilterKeepsOnlyCircumscribedCandidates)
{
  TGeomTangentScene scene;
  scene.SetCircleFilter(tcfExternalOnly);
  setUpTwoCircles(scene);
  ASSERT_GT(scene.CandidateCount(), 0);
  for (int i = 0; i < scene.CandidateCount(); ++i) {
    EXPECT_EQ(scene.Candidate(i).Sign1, 1) << i;
    EXPECT_EQ(scene.Candidate(i).Sign2, 1) << i;
  }
}

TEST(TangentScene, CommonTangentModeWithALineHasNoCandidates)
{
  TGeomTangentScene scene;
  scene.SetMode(gmCommonTangent);
  scene.SetPrimitives(circlePrim(0, 0, 10), linePrim(-50, 20, 50, 20));
  scene.MouseMove({0.0f, 15.0f});
  EXPECT_EQ(scene.LineCandidateCount(), 0);
  TGeomResolvedResult res;
  EXPECT_FALSE(scene.TryGetHighlightedResult(res));
  EXPECT_EQ(res.Kind, grkNone);
}

TEST(TangentScene, CommonTangentFollowsTheNearestLine)
{
  TGeomTangentScene scene;
  scene.SetMode(gmCommonTangent);
  setUpTwoCircles(scene, {20.0f, -12.0f});
  TGeomResolvedResult res;
  ASSERT_TRUE(scene.TryGetHighlightedResult(res));
  EXPECT_EQ(res.Kind, grkCommonTangent);
  // The outer tangent above both circles (y = −10) is nearest.
  EXPECT_NEAR(res.CommonTangent.TangentPoint1.y, -10.0, 1e-4);
  EXPECT_NEAR(res.CommonTangent.TangentPoint2.y, -10.0, 1e-4);
  EXPECT_NEAR(res.CommonTangent.TangentPoint1.x, 0.0, 1e-4);
  EXPECT_NEAR(res.CommonTangent.TangentPoint2.x, 40.0, 1e-4);
}

TEST(TangentScene, FixedRadiusHighlightIsAlwaysCandidateZero)
{
  // Radius 15: two circles around the pair, one above and one below the line of centres.
  for (const TPointF mouse : {TPointF{20.0f, 5.0f}, TPointF{20.0f, -5.0f}, TPointF{-12.0f, 30.0f}}) {
    TGeomTangentScene scene;
    scene.UseFixedRadius = true;
    scene.FixedRadius = 15.0;
    setUpTwoCircles(scene, mouse);
    ASSERT_GT(scene.CandidateCount(), 1);
    EXPECT_EQ(scene.SelectedCandidateIndex(), 0);
    EXPECT_EQ(scene.CircleSolution().Circle.Center, scene.Candidate(0).Circle.Center);
    EXPECT_DOUBLE_EQ(scene.CircleSolution().Circle.Radius, 15.0);
    // Nearest to the (smoothed) mouse among all candidates.
    for (int i = 1; i < scene.CandidateCount(); ++i)
      EXPECT_LE(dist(scene.Candidate(0).Circle.Center, scene.SmoothedMouseReal()),
                dist(scene.Candidate(i).Circle.Center, scene.SmoothedMouseReal()) + 1e-3);
  }
}

TEST(TangentScene, NoPrimitivesGiveNoResultAndNoMirror)
{
  TGeomTangentScene scene;
  scene.MouseMove({3.0f, 4.0f});
  TGeomResolvedResult res;
  res.Kind = grkCommonTangent;
  EXPECT_FALSE(scene.TryGetHighlightedResult(res));
  EXPECT_EQ(res.Kind, grkNone);
  EXPECT_FALSE(res.TangentCircle.Valid);
  EXPECT_EQ(scene.getSymmetricalPoint({3.0f, 4.0f}), (TPointF{3.0f, 4.0f}));
}

TEST(TangentScene, MirrorAxisRunsThroughTheAnchors)
{
  TGeomTangentScene scene;
  // Concentric circles: the horizontal line through their centre.
  scene.SetPrimitives(circlePrim(0, 2, 5), circlePrim(0, 2, 10));
  const TPointF m = scene.getSymmetricalPoint({3.0f, 5.0f});
  EXPECT_FLOAT_EQ(m.x, 3.0f);
  EXPECT_FLOAT_EQ(m.y, -1.0f);
  // Two circles: the line of centres (here the diagonal y = x).
  scene.SetPrimitives(circlePrim(0, 0, 5), circlePrim(10, 10, 5));
  const TPointF d = scene.getSymmetricalPoint({4.0f, 0.0f});
  EXPECT_NEAR(d.x, 0.0, 1e-5);
  EXPECT_NEAR(d.y, 4.0, 1e-5);
  const TGeomCircle c = scene.getSymmetricalCircle(TGeomCircle::Create({4.0f, 0.0f}, 3.0));
  EXPECT_NEAR(c.Center.y, 4.0, 1e-5);
  EXPECT_DOUBLE_EQ(c.Radius, 3.0);
  // The mirrored line equation of y = 0 is x = 0 (up to its sign).
  const TGeomLineEq l = scene.getSymmetricalCommonLineEq(TGeomLineEq::FromPoints({0, 0}, {1, 0}));
  EXPECT_NEAR(std::abs(l.A), 1.0, 1e-6);
  EXPECT_NEAR(l.B, 0.0, 1e-6);
  EXPECT_NEAR(l.C, 0.0, 1e-6);
}

TEST(TangentScene, ResolveArcOfRadiusZeroIsInvalid)
{
  const TGeomResolvedArc arc =
      TGeomTangentScene::ResolveArc(TGeomCircle::Create({0, 0}, 0.0), {1.0f, 0.0f}, {0.0f, 1.0f}, true);
  EXPECT_FALSE(arc.Valid);
  EXPECT_EQ(arc.SweepAngle, 0.0);
}

TEST(TangentScene, ResolveArcMinorAndMajor)
{
  const TGeomCircle c = TGeomCircle::Create({0, 0}, 10.0);
  const TGeomResolvedArc minor = TGeomTangentScene::ResolveArc(c, {10.0f, 0.0f}, {0.0f, 10.0f}, true);
  ASSERT_TRUE(minor.Valid);
  EXPECT_NEAR(minor.SweepAngle, kPi / 2, 1e-6);
  EXPECT_NEAR(minor.MidPos.x, 10.0 * std::cos(kPi / 4), 1e-4);
  EXPECT_NEAR(minor.MidPos.y, 10.0 * std::sin(kPi / 4), 1e-4);
  const TGeomResolvedArc major = TGeomTangentScene::ResolveArc(c, {10.0f, 0.0f}, {0.0f, 10.0f}, false);
  EXPECT_NEAR(major.SweepAngle, -1.5 * kPi, 1e-6);
  EXPECT_NEAR(major.EndAngle, kPi / 2, 1e-6);
  EXPECT_FALSE(major.IsMinorArc);
}

TEST(TangentScene, DistanceToArcInsideAndOutsideTheSweep)
{
  const TGeomCircle c = TGeomCircle::Create({0, 0}, 10.0);
  const TGeomResolvedArc arc = TGeomTangentScene::ResolveArc(c, {10.0f, 0.0f}, {0.0f, 10.0f}, true);
  // Inside the sweep: the radial distance.
  EXPECT_NEAR(TGeomTangentScene::DistanceToResolvedArc(arc, {15.0f * 0.7071068f, 15.0f * 0.7071068f}), 5.0, 1e-4);
  // On the circle but outside the sweep: the distance to the nearer end, radial term 0.
  EXPECT_NEAR(TGeomTangentScene::DistanceToResolvedArc(arc, {0.0f, -10.0f}), std::hypot(10.0, 10.0), 1e-4);
  // Outside the sweep and off the circle: nearer end plus 0.15 of the radial distance.
  EXPECT_NEAR(TGeomTangentScene::DistanceToResolvedArc(arc, {-20.0f, 0.0f}), std::hypot(20.0, 10.0) + 0.15 * 10.0,
              1e-4);
  EXPECT_EQ(TGeomTangentScene::DistanceToResolvedArc(TGeomResolvedArc{}, {0.0f, 0.0f}), kTangentImpossible);
}

TEST(TangentScene, AngleInSweepBothWays)
{
  EXPECT_TRUE(TGeomTangentScene::IsAngleInSweep(0.5, 0.0, 1.0));
  EXPECT_FALSE(TGeomTangentScene::IsAngleInSweep(-0.5, 0.0, 1.0));
  EXPECT_TRUE(TGeomTangentScene::IsAngleInSweep(-0.5, 0.0, -1.0));
  EXPECT_FALSE(TGeomTangentScene::IsAngleInSweep(0.5, 0.0, -1.0));
  EXPECT_TRUE(TGeomTangentScene::IsAngleInSweep(3.0, 2.5, 1.5)); // across ±π
  EXPECT_TRUE(TGeomTangentScene::IsAngleInSweep(-3.0, 2.5, 1.5));
}

TEST(TangentScene, TouchPointsLieOnBothCircles)
{
  const TGeomPrimitive base = circlePrim(0, 0, 10);
  struct Case {
    TGeomCircle circle;
    int sign;
  } cases[] = {
      {TGeomCircle::Create({15.0f, 0.0f}, 5.0), +1}, // outside, touching
      {TGeomCircle::Create({5.0f, 0.0f}, 15.0), -1}, // around the base circle
      {TGeomCircle::Create({6.0f, 0.0f}, 4.0), -1},  // inside it (a fixed-radius candidate)
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TPointF t = TGeomTangentScene::TangentPointOnPrimitive(base, cases[i].circle, cases[i].sign);
    EXPECT_NEAR(dist(t, {0, 0}), 10.0, 1e-4) << i;
    EXPECT_NEAR(dist(t, cases[i].circle.Center), cases[i].circle.Radius, 1e-4) << i;
  }
}

TEST(TangentScene, FixedRadiusInsideCandidateTouchesOnTheNearSide)
{
  // Radius 2 circles inside a radius 10 base circle and tangent to a line: their arc ends must
  // lie on the candidate circle.
  TGeomTangentScene scene;
  scene.UseFixedRadius = true;
  scene.FixedRadius = 2.0;
  scene.SetPrimitives(circlePrim(0, 0, 10), linePrim(-20, 0, 20, 0));
  scene.MouseMove({0.0f, 7.0f});
  TGeomResolvedResult res;
  ASSERT_TRUE(scene.TryGetHighlightedResult(res));
  const TGeomResolvedCircle& r = res.TangentCircle;
  EXPECT_NEAR(dist(r.TangentPoint1, r.Circle.Center), 2.0, 1e-3);
  EXPECT_NEAR(dist(r.TangentPoint2, r.Circle.Center), 2.0, 1e-3);
}

TEST(TangentScene, TangentPointOfACircleCentredOnTheBaseIsItsCentre)
{
  const TPointF t =
      TGeomTangentScene::TangentPointOnPrimitive(circlePrim(3, 4, 10), TGeomCircle::Create({3.0f, 4.0f}, 10.0), 1);
  EXPECT_EQ(t, (TPointF{3.0f, 4.0f}));
}

TEST(TangentScene, HighlightedCircleTouchesBothCircles)
{
  TGeomTangentScene scene;
  setUpTwoCircles(scene);
  TGeomResolvedResult res;
  ASSERT_TRUE(scene.TryGetHighlightedResult(res));
  ASSERT_EQ(res.Kind, grkTangentCircle);
  const TGeomResolvedCircle& r = res.TangentCircle;
  EXPECT_NEAR(dist(r.TangentPoint1, {0, 0}), 10.0, 1e-3);
  EXPECT_NEAR(dist(r.TangentPoint2, {40, 0}), 10.0, 1e-3);
  EXPECT_NEAR(dist(r.TangentPoint1, r.Circle.Center), r.Circle.Radius, 1e-3);
  EXPECT_TRUE(r.PreferredArc.Valid);
  EXPECT_TRUE(r.OppositeArc.Valid);
  EXPECT_NE(r.PreferredArc.IsMinorArc, r.OppositeArc.IsMinorArc);
  // The solution passes through the smoothed mouse position.
  EXPECT_NEAR(dist(scene.SmoothedMouseReal(), r.Circle.Center), r.Circle.Radius, 1e-3);
}

TEST(TangentScene, MirroredTangentCircleKeepsItsArcs)
{
  TGeomTangentScene scene;
  setUpTwoCircles(scene);
  TGeomResolvedResult res;
  ASSERT_TRUE(scene.TryGetHighlightedResult(res));
  const TGeomResolvedCircle m = scene.getSymmetricalTangentCircle(res.TangentCircle);
  EXPECT_FLOAT_EQ(m.Circle.Center.x, res.TangentCircle.Circle.Center.x);
  EXPECT_FLOAT_EQ(m.Circle.Center.y, -res.TangentCircle.Circle.Center.y);
  EXPECT_EQ(m.PreferredArc.IsMinorArc, res.TangentCircle.PreferredArc.IsMinorArc);
  EXPECT_NEAR(m.PreferredArc.SweepAngle, -res.TangentCircle.PreferredArc.SweepAngle, 1e-5);
}

TEST(TangentScene, MouseUpReportsOnceAndMayFreeTheScene)
{
  auto scene = std::make_unique<TGeomTangentScene>();
  setUpTwoCircles(*scene);
  int reports = 0;
  TGeomResolvedKind kind = grkNone;
  scene->OnResolved = [&](TGeomTangentScene&, const TGeomResolvedResult& res) {
    ++reports;
    kind = res.Kind;
  };
  scene->MouseUp({20.0f, 20.0f});
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(kind, grkTangentCircle);

  // Without a highlight nothing is reported.
  TGeomTangentScene empty;
  empty.OnResolved = [&](TGeomTangentScene&, const TGeomResolvedResult&) { ++reports; };
  empty.MouseUp({1.0f, 1.0f});
  EXPECT_EQ(reports, 1);
}

// ---- painting ----

TEST(TangentScenePaint, NothingWhenDisabledEvenWithClear)
{
  TGeomTangentScene scene;
  setUpTwoCircles(scene);
  scene.DrawEnabled = false;
  CallRecordingPainter canvas;
  scene.Paint(canvas, true, 0xFF000000);
  EXPECT_TRUE(canvas.calls.empty());
}

TEST(TangentScenePaint, EmptySceneMayOnlyClear)
{
  TGeomTangentScene scene;
  CallRecordingPainter canvas;
  scene.Paint(canvas, true, 0xFF123456);
  ASSERT_EQ(canvas.calls.size(), 1u);
  EXPECT_EQ(canvas.calls[0].op, Op::Clear);
  EXPECT_EQ(canvas.calls[0].fill, 0xFF123456u);
}

TEST(TangentScenePaint, CirclesDotsAndMouseInTheirColoursAndSizes)
{
  TGeomTangentScene scene;
  // 10 pixels per millimetre, moved by (100, 50).
  scene.OnGetVirtualPos = [](const TPointF& p) { return TPointF{p.x * 10.0f + 100.0f, p.y * 10.0f + 50.0f}; };
  scene.OnGetRealPos = [](const TPointF& p, bool, bool) {
    return TPointF{(p.x - 100.0f) / 10.0f, (p.y - 50.0f) / 10.0f};
  };
  setUpTwoCircles(scene, {300.0f, 250.0f}); // (20, 20) mm
  CallRecordingPainter canvas;
  scene.Paint(canvas, false, 0);

  // The mouse cross (two 14 px lines) and the smoothed dot (2.5 px).
  const auto lines = canvas.of(Op::Line);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].stroke, (CanvasStroke{0xFF666666, 1.5f, TStrokeDash::Solid}));
  EXPECT_EQ(lines[0].a, (TPointF{293.0f, 250.0f}));
  EXPECT_EQ(lines[0].b, (TPointF{307.0f, 250.0f}));
  const auto dots = canvas.of(Op::FillEllipse);
  ASSERT_EQ(dots.size(), 4u); // smoothed mouse, centre, two tangent points
  EXPECT_EQ(dots[0].fill, 0xFF222222u);
  EXPECT_FLOAT_EQ(dots[0].rect.width(), 5.0f);
  EXPECT_EQ(dots[1].fill, 0xFF2E7D32u);
  EXPECT_FLOAT_EQ(dots[1].rect.width(), 7.0f);
  EXPECT_EQ(dots[2].fill, 0xFF1565C0u);
  EXPECT_FLOAT_EQ(dots[2].rect.width(), 8.0f);
  EXPECT_EQ(dots[3].fill, 0xFFC62828u);

  // Unselected candidates thin and translucent, the highlight 2.5 × 1.6 wide, at 10 px/mm.
  const auto circles = canvas.of(Op::Ellipse);
  ASSERT_EQ(int(circles.size()), scene.CandidateCount());
  for (size_t i = 0; i + 1 < circles.size(); ++i)
    EXPECT_EQ(circles[i].stroke, (CanvasStroke{0x552E7D32, 1.2f, TStrokeDash::Solid})) << i;
  EXPECT_EQ(circles.back().stroke, (CanvasStroke{0xFF2E7D32, 4.0f, TStrokeDash::Solid}));
  EXPECT_NEAR(circles.back().rect.width(), 20.0 * scene.CircleSolution().Circle.Radius, 1e-2);
}

TEST(TangentScenePaint, ArcModeDrawsThePreferredArcOverTheCircle)
{
  TGeomTangentScene scene;
  scene.HighlightArc = true;
  setUpTwoCircles(scene);
  CallRecordingPainter canvas;
  scene.Paint(canvas, false, 0);
  const auto arcs = canvas.of(Op::Path);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].stroke, (CanvasStroke{0xFF2E7D32, 5.0f, TStrokeDash::Solid}));
  // The arc runs from one tangent point to the other.
  TGeomResolvedResult res;
  ASSERT_TRUE(scene.TryGetHighlightedResult(res));
  const TPathData& path = arcs[0].path;
  ASSERT_GT(path.Count(), 1);
  EXPECT_NEAR(dist(path.Points(0).Point, res.TangentCircle.TangentPoint1), 0.0, 1e-3);
  EXPECT_NEAR(dist(path.LastPoint(), res.TangentCircle.TangentPoint2), 0.0, 1e-3);
  // The highlighted circle itself is drawn in the candidate style beneath it.
  const auto circles = canvas.of(Op::Ellipse);
  EXPECT_EQ(circles.back().stroke, (CanvasStroke{0x552E7D32, 1.2f, TStrokeDash::Solid}));
}

TEST(TangentScenePaint, SymmetryDrawsTheMirrorImageToo)
{
  TGeomTangentScene scene;
  setUpTwoCircles(scene);
  CallRecordingPainter plain;
  scene.Paint(plain, false, 0);
  scene.IsSymmetryMode = true;
  CallRecordingPainter mirrored;
  scene.Paint(mirrored, false, 0);
  EXPECT_EQ(mirrored.of(Op::Ellipse).size(), plain.of(Op::Ellipse).size() + 1);
  EXPECT_EQ(mirrored.of(Op::FillEllipse).size(), plain.of(Op::FillEllipse).size() + 3);
}

TEST(TangentScenePaint, CommonTangentLinesAndFoot)
{
  TGeomTangentScene scene;
  scene.SetMode(gmCommonTangent);
  setUpTwoCircles(scene, {20.0f, -12.0f});
  CallRecordingPainter canvas;
  scene.Paint(canvas, false, 0);
  const auto lines = canvas.of(Op::Line);
  // Cross (2), seven candidates (the highlight's twin among them), the highlight, the foot line.
  ASSERT_EQ(lines.size(), 11u);
  for (size_t i = 2; i < 9; ++i) EXPECT_EQ(lines[i].stroke, (CanvasStroke{0x556A1B9A, 1.2f, TStrokeDash::Dash})) << i;
  EXPECT_EQ(lines[9].stroke, (CanvasStroke{0xFF6A1B9A, 4.0f, TStrokeDash::Solid}));
  // The tangent line drawn one and a half times its length: from x = −10 to 50.
  EXPECT_NEAR(std::min(lines[9].a.x, lines[9].b.x), -10.0, 1e-3);
  EXPECT_NEAR(std::max(lines[9].a.x, lines[9].b.x), 50.0, 1e-3);
  EXPECT_EQ(lines[10].stroke, (CanvasStroke{0x996A1B9A, 1.2f, TStrokeDash::Solid}));
  const auto dots = canvas.of(Op::FillEllipse);
  ASSERT_EQ(dots.size(), 4u);
  EXPECT_EQ(dots.back().fill, 0xFF6A1B9Au);
  EXPECT_FLOAT_EQ(dots.back().rect.width(), 6.0f);
}

TEST(TangentScenePaint, BaseCirclesWhenAsked)
{
  TGeomTangentScene scene;
  scene.DrawBaseCircles = true;
  scene.SetPrimitives(circlePrim(0, 0, 10), linePrim(0, 20, 10, 20));
  CallRecordingPainter canvas;
  scene.Paint(canvas, false, 0);
  const auto circles = canvas.of(Op::Ellipse);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].stroke, (CanvasStroke{0xFF1565C0, 2.2f, TStrokeDash::Solid}));
  const auto lines = canvas.of(Op::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].stroke.color, 0xFFC62828u);
  // Base lines are drawn nine times their length.
  EXPECT_FLOAT_EQ(lines[0].a.x, -40.0f);
  EXPECT_FLOAT_EQ(lines[0].b.x, 50.0f);
  EXPECT_EQ(canvas.of(Op::FillEllipse).size(), 1u); // the circle's centre only
}
