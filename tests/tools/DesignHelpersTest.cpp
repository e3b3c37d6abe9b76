// Proportion guides: the golden chain's squares shrink by 0.618 with one quarter arc each, the
// white-silver chain starts with a 35.36 × 50 rectangle, and a size that is no number above 0
// adds nothing; the guide is one selected shape and one undo step. A quarter arc continues into a
// golden spiral turning its way, each quarter 0.618 times the one before.
#include "tools/DesignHelpers.h"

#include "EditTestSupport.h"
#include "document/MandalaState.h"
#include "document/UndoState.h"
#include "geometry/GeometryHelpers.h"
#include "support/PointExpectations.h"
#include "tools/MandalaCopies.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace skivora;
using namespace skivora::test;

TEST(GoldenRatioPieces, SquaresShrinkByTheGoldenRatio)
{
  const auto pieces = GoldenRatioPieces(ShapePen{}, 50);
  ASSERT_EQ(pieces.size(), 50u);
  const float sides[] = {50.0f, 30.90f, 19.10f, 11.80f};
  for (int pass = 0; pass < 4; ++pass) {
    SCOPED_TRACE(pass);
    const TSK_Path& arc = *pieces[size_t(pass * 5)];
    EXPECT_TRUE(isKind(arc, TShapeKind::Arc));
    EXPECT_NEAR(arc.FWidth, sides[pass], 0.01f);
    EXPECT_FLOAT_EQ(arc.FSweepAngle, 90.0f);
    for (int k = 1; k <= 4; ++k) {
      const TSK_Path& side = *pieces[size_t(pass * 5 + k)];
      EXPECT_NEAR(PointDistance(side.FStartPt, side.FEndPt), sides[pass], 0.01f);
    }
  }
}

TEST(WhiteSilverRatioPieces, RectanglesOfOneToRootTwoHalvedEachTime)
{
  const auto pieces = WhiteSilverRatioPieces(ShapePen{}, 50);
  ASSERT_EQ(pieces.size(), 50u);
  const auto length = [&](size_t i) { return PointDistance(pieces[i]->FStartPt, pieces[i]->FEndPt); };
  EXPECT_NEAR(length(1), 35.36f, 0.01f);                                             // S to S + P
  EXPECT_NEAR(length(2), 50.0f, 0.01f);                                              // S to S + Q
  EXPECT_NEAR(length(6) * length(7), 50.0f * 50.0f / std::sqrt(2.0f) / 2.0f, 0.05f); // half the area
  EXPECT_EQ(pieces[5]->FStartPt, pieces[0]->FEndPt); // the next one starts at the far corner
}

TEST(AddDesignGuide, OneSelectedShapeOrNothing)
{
  for (const char* bad : {"0", "-5", "abc", ""}) {
    EditEditor e;
    EXPECT_EQ(AddDesignGuide(e.ctx, DesignGuide::GoldenRatio, bad, {0, 0}), nullptr) << bad;
    EXPECT_EQ(e.doc().count(), 0);
  }
  EditEditor e;
  const size_t snapshots = e.state.undo.FUndoList.size();
  TSK_Path* guide = AddDesignGuide(e.ctx, DesignGuide::WhiteSilverRatio, "50", {10, 20});
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(e.doc().count(), 1);
  EXPECT_TRUE(isKind(*guide, TShapeKind::Other));
  EXPECT_TRUE(guide->FSelected);
  const TRectF box = guide->getMinMaxRect();
  EXPECT_NEAR(box.Left, 10.0f, 0.01f);
  EXPECT_NEAR(box.Top, 20.0f, 0.01f);
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
}

// The golden chain grows upwards from its first corner; the white-silver one to the right.
TEST(AddDesignGuide, BothGuidesBoxesStartAtThePlacementPoint)
{
  for (const DesignGuide guide : {DesignGuide::GoldenRatio, DesignGuide::WhiteSilverRatio}) {
    SCOPED_TRACE(int(guide));
    EditEditor e;
    TSK_Path* shape = AddDesignGuide(e.ctx, guide, "50", {3, 4});
    ASSERT_NE(shape, nullptr);
    const TRectF box = shape->getBoundary(false);
    EXPECT_NEAR(box.Left, 3.0f, 0.01f);
    EXPECT_NEAR(box.Top, 4.0f, 0.01f);
  }
}

TEST(DrawGoldenSpiral, AQuarterArcBecomesTenShrinkingQuarterTurnsOneUndoStep)
{
  const struct {
    float sweep;
  } cases[] = {{90.0f}, {-90.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sweep);
    EditEditor e;
    TSK_Path* arc = e.add(makeArc({0, 0}, 20, 0, c.sweep));
    const TPointF start = arc->FStartPt;
    const TPointF end = arc->FEndPt;
    TakeUndoSnapshot(e.ctx);
    const size_t snapshots = e.state.undo.FUndoList.size();
    ASSERT_TRUE(DrawGoldenSpiral(e.ctx, arc));
    ASSERT_EQ(e.doc().count(), 10);
    const TSK_Path* first = e.doc().at(0);
    // The first quarter lies on the old arc and turns its way.
    expectNear(first->FStartPt, start);
    expectNear(first->FEndPt, end);
    EXPECT_NEAR(first->FSweepAngle, c.sweep, 1e-4f);
    float r = 20.0f;
    for (int i = 0; i < 10; ++i) {
      const TSK_Path* piece = e.doc().at(i);
      EXPECT_NEAR(piece->FWidth, r, 1e-3f) << i;
      EXPECT_GT(piece->FGroupID, 0);
      EXPECT_EQ(piece->FGroupID, first->FGroupID);
      if (i > 0) expectNear(piece->FStartPt, e.doc().at(i - 1)->FEndPt);
      r *= (std::sqrt(5.0f) - 1.0f) / 2.0f;
    }
    EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
  }
}

TEST(DrawGoldenSpiral, NothingForALineOrAShapeNoLongerThere)
{
  EditEditor e;
  TSK_Path* line = e.add(makeLine({0, 0}, {10, 0}));
  EXPECT_FALSE(DrawGoldenSpiral(e.ctx, line));
  EXPECT_FALSE(DrawGoldenSpiral(e.ctx, nullptr));
  EXPECT_EQ(e.doc().count(), 1);
}

// A mandala arc's spiral is grouped per section only in mandala mode; outside it the pieces stay
// ungrouped, as they are for any arc drawn in mandala mode.
TEST(DrawGoldenSpiral, AMandalaArcIsGroupedBySectionOnlyInMandalaMode)
{
  for (const bool mandalaMode : {false, true}) {
    SCOPED_TRACE(mandalaMode);
    EditEditor e;
    e.state.mandala.FNumSections = 4;
    const std::vector<TSK_Path*> members = AddMandalaArc(e.ctx, *makeArc({20, 0}, 5, 0, 90), false, true);
    ASSERT_EQ(members.size(), 4u);
    e.state.mandala.FIsMandalaMode = mandalaMode;
    ASSERT_TRUE(DrawGoldenSpiral(e.ctx, members.front()));
    ASSERT_EQ(e.doc().count(), 40);
    std::set<int32_t> groups;
    std::map<int, std::set<int32_t>> groupsOfSection;
    for (const TSK_Path* s : e.doc()) {
      groups.insert(s->FGroupID);
      groupsOfSection[s->FMandalaSectionID].insert(s->FGroupID);
    }
    if (!mandalaMode) {
      EXPECT_EQ(groups, std::set<int32_t>{0});
      continue;
    }
    EXPECT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups.count(0), 0u);
    for (const auto& [section, ids] : groupsOfSection) EXPECT_EQ(ids.size(), 1u) << section;
  }
}
