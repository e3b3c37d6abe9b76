// The interactive three-primitive tangent scene. Checks:
// - the three-primitive choice keeps the running candidate unless a later one scores more than
//   0.75 lower (strictly);
// - three primitives and a first move give candidates and a selection at once; the candidates
//   are found again only when the primitives change, the choice on every move;
// - MouseUp reports only a valid three-primitive circle, and only to an assigned handler;
//   Clear unassigns it;
// - the two-circle filter leaves a circle-and-line list alone; the mirror axis;
// - painting: nothing when disabled, the selection's colours, widths and dot sizes.
#include "geometry/GeomTangentScene3.h"
#include "geometry/TangentTestPrimitives.h"
#include "support/CallRecordingPainter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace skivora;
using test::CallRecordingPainter;
using test::circlePrim;
using test::linePrim;
using Op = CallRecordingPainter::Op;

namespace {

double dist(const TPointF& a, const TPointF& b)
{
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// A 3-4-5 right triangle: the incircle (radius 10 at (10, 10)) and three excircles.
void setUpTriangle(TGeomTangentScene3& scene)
{
  scene.SetThreeLines(TGeomLine::Create({0, 0}, {40, 0}), TGeomLine::Create({40, 0}, {0, 30}),
                      TGeomLine::Create({0, 30}, {0, 0}));
}

} // namespace

TEST(TangentScene3, ThreePrimitiveChoiceNeedsAClearMargin)
{
  struct Case {
    std::vector<double> scores;
    int chosen;
  } cases[] = {
      {{5.0, 4.6}, 0}, {{5.0, 4.5, 3.9}, 2}, {{5.0, 4.25}, 0}, // the margin is strict
      {{}, -1},        {{2.0}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ChooseThreePrimCandidate(cases[i].scores), cases[i].chosen) << i;
}

TEST(TangentScene3, FirstMoveShowsCandidatesAndSelectsOne)
{
  TGeomTangentScene3 scene;
  setUpTriangle(scene);
  EXPECT_EQ(scene.ThreePrimCandidateCount(), 0); // no mouse yet
  scene.MouseMove({10.0f, 1.0f});
  EXPECT_EQ(scene.ThreePrimCandidateCount(), 4);
  ASSERT_GE(scene.SelectedThreePrimIndex(), 0);
  EXPECT_TRUE(scene.CircleSolution3().Valid);
  // Near the incircle's bottom: the incircle is chosen.
  EXPECT_NEAR(scene.CircleSolution3().Circle.Radius, 10.0, 1e-3);
}

TEST(TangentScene3, ChoiceFollowsTheMouseAndCandidatesTheirPrimitives)
{
  TGeomTangentScene3 scene;
  setUpTriangle(scene);
  scene.MouseMove({10.0f, 1.0f});
  const int first = scene.SelectedThreePrimIndex();
  // Far below the x axis an excircle is nearer.
  scene.MouseMove({20.0f, -60.0f});
  EXPECT_EQ(scene.ThreePrimCandidateCount(), 4);
  EXPECT_NE(scene.SelectedThreePrimIndex(), first);
  // New primitives: the list is found again (three circles in a row have other solutions).
  scene.SetThreePrimitives(circlePrim(0, 0, 5), circlePrim(30, 0, 5), circlePrim(15, 20, 5));
  ASSERT_GT(scene.ThreePrimCandidateCount(), 0);
  for (int i = 0; i < scene.ThreePrimCandidateCount(); ++i) {
    const TGeomCircle& c = scene.ThreePrimCandidate(i).Circle;
    EXPECT_NEAR(std::abs(dist(c.Center, {0, 0}) - 5.0), c.Radius, 1e-3) << i;
  }
}

TEST(TangentScene3, MouseUpReportsTheValidThreePrimitiveCircleOnly)
{
  int reports = 0;
  tangent3::TGeomResolvedTangentCircle got;
  const auto handler = [&](TGeomTangentScene3&, const tangent3::TGeomResolvedTangentCircle& c) {
    ++reports;
    got = c;
  };

  TGeomTangentScene3 none; // no selection
  none.OnResolved = handler;
  none.MouseUp({0.0f, 0.0f});
  EXPECT_EQ(reports, 0);

  TGeomTangentScene3 two; // two-primitive mode never reports
  two.OnResolved = handler;
  two.SetPrimitives(circlePrim(0, 0, 10), circlePrim(40, 0, 10));
  two.MouseMove({20.0f, 20.0f});
  ASSERT_TRUE(two.CircleSolution().Valid);
  two.MouseUp({20.0f, 20.0f});
  EXPECT_EQ(reports, 0);

  TGeomTangentScene3 three;
  setUpTriangle(three);
  three.MouseMove({10.0f, 1.0f});
  three.MouseUp({10.0f, 1.0f}); // no handler: nothing
  three.OnResolved = handler;
  three.MouseUp({10.0f, 1.0f});
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(got.Valid);
  EXPECT_TRUE(got.HasThirdTangent);
  EXPECT_NEAR(got.Circle.Radius, 10.0, 1e-3);
  EXPECT_NEAR(got.TangentPoint1.y, 0.0, 1e-3);
}

TEST(TangentScene3, ClearUnassignsOnResolved)
{
  TGeomTangentScene3 scene;
  scene.OnResolved = [](TGeomTangentScene3&, const tangent3::TGeomResolvedTangentCircle&) {};
  scene.Clear();
  EXPECT_FALSE(scene.OnResolved);
  // ResetTracking keeps it.
  scene.OnResolved = [](TGeomTangentScene3&, const tangent3::TGeomResolvedTangentCircle&) {};
  scene.ResetTracking();
  EXPECT_TRUE(scene.OnResolved);
}

TEST(TangentScene3, ExternalFilterLeavesACircleAndALineAlone)
{
  TGeomTangentScene3 all;
  all.SetPrimitives(circlePrim(0, 0, 10), linePrim(-50, 20, 50, 20));
  all.MouseMove({0.0f, 15.0f});
  TGeomTangentScene3 external;
  external.CircleFilter = tcfExternalOnly;
  external.SetPrimitives(circlePrim(0, 0, 10), linePrim(-50, 20, 50, 20));
  external.MouseMove({0.0f, 15.0f});
  ASSERT_GT(all.CandidateCount(), 0);
  EXPECT_EQ(external.CandidateCount(), all.CandidateCount());
}

TEST(TangentScene3, NoSmoothingAndNearestCandidate)
{
  TGeomTangentScene3 scene;
  scene.SetPrimitives(circlePrim(0, 0, 10), circlePrim(40, 0, 10));
  scene.MouseMove({0.0f, 0.0f});
  scene.MouseMove({20.0f, 20.0f});
  EXPECT_EQ(scene.SmoothedMouseReal(), (TPointF{20.0f, 20.0f}));
  ASSERT_GE(scene.SelectedIndex(), 0);
  const TGeomCircle& c = scene.CircleSolution().Circle;
  EXPECT_NEAR(dist(c.Center, {20.0f, 20.0f}), c.Radius, 1e-3);
}

TEST(TangentScene3, MirrorAxis)
{
  TGeomTangentScene3 twoCircles;
  twoCircles.SetPrimitives(circlePrim(0, 0, 5), circlePrim(10, 10, 5));
  const TPointF m = twoCircles.MirrorPoint({4.0f, 0.0f});
  EXPECT_NEAR(m.x, 0.0, 1e-5);
  EXPECT_NEAR(m.y, 4.0, 1e-5);
  // A line's anchor is the foot from the origin: the line y = 10 gives (0, 10); with a circle
  // at (10, 10) the axis is y = 10.
  TGeomTangentScene3 withLine;
  withLine.SetPrimitives(linePrim(-5, 10, 5, 10), circlePrim(10, 10, 3));
  const TPointF l = withLine.MirrorPoint({2.0f, 7.0f});
  EXPECT_NEAR(l.x, 2.0, 1e-5);
  EXPECT_NEAR(l.y, 13.0, 1e-5);
  TGeomTangentScene3 coincident;
  coincident.SetPrimitives(circlePrim(1, 1, 5), circlePrim(1, 1, 8));
  EXPECT_EQ(coincident.MirrorPoint({4.0f, 9.0f}), (TPointF{4.0f, 9.0f}));
}

TEST(TangentScene3, CommonTangentsOfTwoCircles)
{
  TGeomTangentScene3 scene;
  scene.Mode = gmCommonTangent;
  scene.SetPrimitives(circlePrim(0, 0, 10), circlePrim(40, 0, 10));
  scene.MouseMove({20.0f, -12.0f});
  EXPECT_EQ(scene.LineCandidateCount(), 4);
  const TGeomResolvedResult3 r = scene.BuildResolvedResult();
  ASSERT_EQ(r.Kind, grkCommonTangent);
  EXPECT_NEAR(r.LineRes.TouchPoint1.y, -10.0, 1e-3);
  EXPECT_NEAR(r.LineRes.TouchPoint2.y, -10.0, 1e-3);
}

TEST(TangentScene3Paint, NothingWhenDisabledEvenWithClear)
{
  TGeomTangentScene3 scene;
  setUpTriangle(scene);
  scene.MouseMove({10.0f, 1.0f});
  scene.DrawEnabled = false;
  CallRecordingPainter canvas;
  scene.Paint(canvas, true, 0xFF000000);
  EXPECT_TRUE(canvas.calls.empty());
}

TEST(TangentScene3Paint, ThreePrimitiveSelectionColoursAndDots)
{
  TGeomTangentScene3 scene;
  scene.HighlightThicknessScale = 1.6f;
  scene.OnGetVirtualPos = [](const TPointF& p) { return p * 10.0f; };
  scene.OnGetRealPos = [](const TPointF& p, bool, bool) { return p / 10.0f; };
  setUpTriangle(scene);
  scene.MouseMove({100.0f, 10.0f});
  CallRecordingPainter canvas;
  scene.Paint(canvas, false, 0);
  const auto circles = canvas.of(Op::Ellipse);
  ASSERT_EQ(circles.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(circles[i].stroke, (CanvasStroke{0x66FFFFFF, 1.0f, TStrokeDash::Solid}));
  EXPECT_EQ(circles[3].stroke, (CanvasStroke{0xFFFFD54F, 4.0f, TStrokeDash::Solid}));
  EXPECT_NEAR(circles[3].rect.width(), 200.0, 1e-2); // radius 10 mm at 10 px/mm
  const auto dots = canvas.of(Op::FillEllipse);
  ASSERT_EQ(dots.size(), 4u);
  EXPECT_EQ(dots[0].fill, 0xFFFFD54Fu);
  EXPECT_FLOAT_EQ(dots[0].rect.width(), 7.0f);
  const TAlphaColor touch[] = {0xFF1565C0, 0xFFC62828, 0xFF2E8B57};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dots[i + 1].fill, touch[i]) << i;
    EXPECT_FLOAT_EQ(dots[i + 1].rect.width(), 8.0f) << i;
  }
}

TEST(TangentScene3Paint, TwoPrimitiveArcInDegrees)
{
  TGeomTangentScene3 scene; // the arc highlight is on by default here
  scene.SetPrimitives(circlePrim(0, 0, 10), circlePrim(40, 0, 10));
  scene.MouseMove({20.0f, 20.0f});
  CallRecordingPainter canvas;
  scene.Paint(canvas, false, 0);
  const auto arcs = canvas.of(Op::Path);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].stroke, (CanvasStroke{0xFFFFD54F, 2.5f, TStrokeDash::Solid}));
  const TGeomResolvedResult3 r = scene.BuildResolvedResult();
  ASSERT_EQ(r.Kind, grkTangentCircle);
  EXPECT_NEAR(dist(arcs[0].path.Points(0).Point, r.CircleRes.TangentPoint1), 0.0, 1e-3);
  EXPECT_NEAR(dist(arcs[0].path.LastPoint(), r.CircleRes.TangentPoint2), 0.0, 1e-3);
}
