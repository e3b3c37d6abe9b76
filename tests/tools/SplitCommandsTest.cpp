// Splitting: a Bézier curve at its point nearest the click (within 3 mm), a line, arc or circle at
// the crossing nearest an Alt+click (within 12 pixels), the hint for unselected shapes (whose
// click is used up all the same), the parts' layer, and a mandala member's parts each becoming a
// mandala once.
#include "tools/SplitCommands.h"

#include "CutTestSupport.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "support/PointExpectations.h"
#include "tools/MandalaCopies.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

TEST(Split, BezierSplitsAtTheNearestCurvePointWithinThreeMillimetres)
{
  CutEditor e;
  TSK_Path* curve = e.add(makeBezier({0, 0}, {0, -6}, {10, -6}, {10, 0}));
  // The curve's top lies at (5, -4.5).
  TSK_Path* second = SplitBezierAt(e.ctx, *curve, {5, -6.5f});
  ASSERT_TRUE(second);
  expectNear(curve->FEndPt, {5, -4.5f}, 0.01f);
  EXPECT_EQ(second->FStartPt, curve->FEndPt);
  expectNear(second->FEndPt, {10, 0});
  EXPECT_EQ(e.doc().count(), 2);

  CutEditor far;
  TSK_Path* other = far.add(makeBezier({0, 0}, {0, -6}, {10, -6}, {10, 0}));
  EXPECT_FALSE(SplitBezierAt(far.ctx, *other, {5, -8.5f}));
  expectNear(other->FEndPt, {10, 0});
  EXPECT_EQ(far.doc().count(), 1);
  // Right at an end: nothing either.
  EXPECT_FALSE(SplitBezierAt(far.ctx, *other, {0, 0}));
}

TEST(Split, AltClickSplitsALineAtACrossingTenPixelsAwayButNotThirteen)
{
  for (const auto& [pixels, splits] : std::vector<std::pair<float, bool>>{{10, true}, {13, false}}) {
    SCOPED_TRACE(pixels);
    CutEditor e;
    TSK_Path* line = e.add(makeLine({0, 10}, {20, 10}), true);
    e.add(makeLine({10, 5}, {10, 15}));
    const size_t snapshots = e.snapshots();
    // 10 pixels per millimetre: the crossing (10, 10) lies at canvas (100, 100).
    EXPECT_TRUE(SplitAtClick(e.ctx, e.query(), 100 + pixels, 100));
    EXPECT_EQ(e.doc().count(), splits ? 3 : 2);
    EXPECT_EQ(e.snapshots(), snapshots + (splits ? 1 : 0));
    if (!splits) continue;
    expectNear(line->FEndPt, {10, 10});
    expectNear(e.doc()[2]->FStartPt, {10, 10});
    expectNear(e.doc()[2]->FEndPt, {20, 10});
  }
}

TEST(Split, AltClickOnAnUnselectedLineSetsTheHintAndIsUsedUp)
{
  CutEditor e;
  e.add(makeLine({0, 10}, {20, 10}));
  e.add(makeLine({10, 5}, {10, 15}));
  EXPECT_TRUE(SplitAtClick(e.ctx, e.query(), 100, 100));
  EXPECT_TRUE(e.state.paint.FSplitNotSelectedWarning);
  EXPECT_EQ(e.doc().count(), 2);
  // Beside every shape the click is left to the selection.
  EXPECT_FALSE(SplitAtClick(e.ctx, e.query(), 300, 300));
  EXPECT_FALSE(e.state.paint.FSplitNotSelectedWarning);
}

TEST(Split, AltClickOnASelectedCurveAtItsStartDoesNothing)
{
  CutEditor e;
  e.add(makeBezier({1, 1}, {1, -5}, {10, -5}, {10, 1}), true);
  const size_t snapshots = e.snapshots();
  EXPECT_TRUE(SplitAtClick(e.ctx, e.query(), 10, 10));
  EXPECT_EQ(e.doc().count(), 1);
  EXPECT_EQ(e.snapshots(), snapshots);
}

TEST(Split, CircleBecomesAFullTurnArcAtTheCrossing)
{
  CutEditor e;
  TSK_Path* circle = e.add(makeCircle({0, 0}, 10));
  ASSERT_TRUE(SplitShapeAt(e.ctx, *circle, {6, 8}));
  EXPECT_TRUE(isKind(*circle, TShapeKind::Arc));
  EXPECT_FLOAT_EQ(circle->FWidth, 10.0f);
  EXPECT_FLOAT_EQ(circle->FSweepAngle, 360.0f);
  EXPECT_EQ(circle->FStartPt, (TPointF{6, 8}));
  EXPECT_EQ(circle->FEndPt, (TPointF{6, 8}));
  EXPECT_EQ(e.doc().count(), 1);
}

TEST(Split, ArcSplitNearItsEndIsRefused)
{
  CutEditor e;
  TSK_Path* arc = e.add(makeArc({0, 0}, 10, 0, 90));
  EXPECT_FALSE(SplitShapeAt(e.ctx, *arc, atDegrees(10, 0.3f / 10.0f * 180.0f / float(M_PI))));
  EXPECT_EQ(e.doc().count(), 1);
  ASSERT_TRUE(SplitShapeAt(e.ctx, *arc, atDegrees(10, 30)));
  ASSERT_EQ(e.doc().count(), 2);
  EXPECT_NEAR(arc->FSweepAngle, 30.0f, 0.01f);
  EXPECT_NEAR(e.doc()[1]->FSweepAngle, 60.0f, 0.01f);
  expectNear(e.doc()[1]->FEndPt, atDegrees(10, 90));
}

TEST(Split, LinePartsStayOnTheLinesOwnLayer)
{
  CutEditor e;
  const int32_t other = e.doc().addLayer(-1, "", true);
  TSK_Path* line = e.add(makeLine({0, 0}, {10, 0}), true, other);
  ASSERT_NE(e.state.layers.FActiveLayer, other);
  ASSERT_TRUE(SplitShapeAt(e.ctx, *line, {4, 0}));
  ASSERT_EQ(e.doc().count(), 2);
  for (const TSK_Path* s : e.doc()) {
    EXPECT_EQ(s->FLayerID, other);
    EXPECT_TRUE(s->FSelected);
  }
  EXPECT_NE(e.doc()[1]->ID(), line->ID());
}

TEST(Split, AMandalaMemberIsDetachedOnceLeavingNoOldCopies)
{
  CutEditor e;
  e.state.mandala.FNumSections = 4;
  const std::vector<TSK_Path*> members = AddMandalaLine(e.ctx, {5, -1}, {5, 1}, e.services.pen, true, false);
  ASSERT_EQ(members.size(), 4u);
  ASSERT_EQ(e.doc().count(), 4);
  TSK_Path* member = members.front();
  e.doc().SetlayerVisible(e.state.layers.FActiveLayer, true);
  member->SetSelected(true);
  const TPointF crossing = (member->FStartPt + member->FEndPt) * 0.5f;
  const TPointF along = (member->FEndPt - member->FStartPt) * 0.5f;
  const TPointF across{-along.y, along.x};
  e.add(makeLine(crossing - across, crossing + across));
  ASSERT_TRUE(SplitAtClick(e.ctx, e.query(), crossing.x * 10, crossing.y * 10));
  // Two mandalas of four pieces each, and the crossing line.
  EXPECT_EQ(e.doc().count(), 9);
  std::map<int32_t, int> perMandala;
  for (const TSK_Path* s : e.doc())
    if (s->FMandalaID > 0) ++perMandala[s->FMandalaID];
  ASSERT_EQ(perMandala.size(), 2u);
  for (const auto& [id, n] : perMandala) EXPECT_EQ(n, 4) << id;
}

// A mandala circle split at a point becomes a full-turn arc, and every section follows it as a
// mandala of its own: no circle of the old mandala is left beside the arcs.
TEST(Split, AMandalaCircleBecomesAMandalaOfArcs)
{
  CutEditor e;
  e.state.mandala.FNumSections = 4;
  const std::vector<TSK_Path*> members = AddMandalaEllipse(e.ctx, *makeCircle({20, 0}, 5), false, true);
  ASSERT_EQ(members.size(), 4u);
  TSK_Path* member = members.front();
  const int32_t oldMandala = member->FMandalaID;
  const TPointF at = member->GetCenter() + TPointF{3, 4};
  ASSERT_TRUE(SplitShapeAt(e.ctx, *member, at));
  ASSERT_EQ(e.doc().count(), 4);
  EXPECT_TRUE(isKind(*member, TShapeKind::Arc));
  EXPECT_NE(member->FMandalaID, oldMandala);
  for (const TSK_Path* s : e.doc()) {
    EXPECT_TRUE(isKind(*s, TShapeKind::Arc));
    EXPECT_EQ(s->FMandalaID, member->FMandalaID);
    EXPECT_FLOAT_EQ(s->FSweepAngle, 360.0f);
    EXPECT_NEAR(s->FWidth, 5.0f, 1e-4f);
  }
}
