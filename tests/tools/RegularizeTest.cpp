// Regularising: ends that almost meet take their common point (x and y clustered apart), arc
// ends anchor a set, near-axis lines are made exact up to half a degree, ends beside an axis line
// go onto it, stale Bézier outlines are rebuilt, hidden layers are left alone, and one undo step
// takes the run back.
#include "tools/Regularize.h"

#include "EditTestSupport.h"
#include "document/UndoState.h"
#include "support/PointExpectations.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

TEST(ClusterCommonValue, MeanOfTheLongestRun)
{
  // An empty list gives 0 and a single value comes back as it is, so neither case needs a guard at
  // the caller.
  EXPECT_FLOAT_EQ(ClusterCommonValue({}), 0.0f);
  EXPECT_FLOAT_EQ(ClusterCommonValue({3.0f}), 3.0f);
  // 0 and 0.01 lie close enough to form a run, 0.15 does not join it. The result is the mean of
  // the run, (0 + 0.01) / 2 = 0.005, and the outlier has no pull on it.
  EXPECT_NEAR(ClusterCommonValue({0.0f, 0.01f, 0.15f}), 0.005f, 1e-6f);
  EXPECT_NEAR(ClusterCommonValue({1.0f, 2.0f}), 1.5f, 1e-6f);                       // two values: their mean
  // The values come in unsorted. In order they form two runs of two, {0, 0.01} and {5, 5.01}, with
  // 9 alone. Neither run wins, so the result is the mean of all four: 10.02 / 4 = 2.505.
  EXPECT_NEAR(ClusterCommonValue({5.0f, 0.0f, 5.01f, 0.01f, 9.0f}), 2.505f, 1e-5f); // equal runs pooled
}

TEST(RegularizeDrawing, NothingToDo)
{
  EditEditor e;
  e.add(makeCircle({0, 0}, 5));
  // Counted after the shape is added, so the later comparison sees only what the run itself puts
  // on the undo list.
  const size_t snapshots = e.state.undo.FUndoList.size();
  const RegularizeResult r = RegularizeDrawing(e.ctx);
  EXPECT_EQ(r.edits, 0);
  EXPECT_EQ(r.message, "No fixes were needed.");
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots);
}

TEST(RegularizeDrawing, NearEndsMeetAtTheirClusteredPoint)
{
  EditEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {10, 5}));
  // The ends are 0.15 apart in x and equal in y. With just two values the common x is their mean,
  // (10 + 10.15) / 2 = 10.075. Both lines slope far more than half a degree, so axis straightening
  // plays no part here.
  TSK_Path* b = e.add(makeLine({10.15f, 5}, {20, -3}));
  EXPECT_GT(RegularizeDrawing(e.ctx).edits, 0);
  expectNear(a->FEndPt, {10.075f, 5}, 1e-4f);
  expectNear(b->FStartPt, {10.075f, 5}, 1e-4f);

  EditEditor three;
  a = three.add(makeLine({0, 0}, {10, 5}));
  b = three.add(makeLine({10.15f, 5}, {20, -3}));
  // The third end changes the vote: x is now 10, 10.01 and 10.15, the longest run is the first
  // two, and their mean is 10.005. The end at 10.15 is outside that run but still moves to the
  // common point.
  TSK_Path* c = three.add(makeLine({10.01f, 5}, {15, 20}));
  RegularizeDrawing(three.ctx);
  for (const TPointF p : {a->FEndPt, b->FStartPt, c->FStartPt}) expectNear(p, {10.005f, 5}, 1e-4f);
}

TEST(RegularizeDrawing, ALineEndGoesOntoTheArcEnd)
{
  EditEditor e;
  TSK_Path* arc = e.add(makeArc({0, 0}, 10, 0, 90));
  const TPointF arcEnd = arc->FEndPt;
  // Two plain line ends would meet halfway, 0.05 from each. Here the arc end is the anchor, so the
  // line end travels the full 0.1 and the arc keeps its end exactly.
  TSK_Path* line = e.add(makeLine({arcEnd.x + 0.1f, arcEnd.y}, {-10, 25}));
  RegularizeDrawing(e.ctx);
  expectNear(line->FStartPt, arcEnd, 1e-4f);
  EXPECT_EQ(arc->FEndPt, arcEnd);
}

TEST(RegularizeDrawing, NearAxisLinesTurnAboutTheirMiddleUpToHalfADegree)
{
  for (const auto& [degrees, exact] : std::vector<std::pair<float, bool>>{{0.3f, true}, {0.4f, true}, {0.6f, false}}) {
    SCOPED_TRACE(degrees);
    EditEditor e;
    TSK_Path* line = e.add(makeLine({0, 0}, atDegrees(10, degrees)));
    const TPointF before = line->FEndPt;
    RegularizeDrawing(e.ctx);
    if (exact) {
      EXPECT_FLOAT_EQ(line->FStartPt.y, line->FEndPt.y);
      // The start was at y = 0, so turning about the middle puts both ends at half the old end
      // height. For 0.3 degrees the end was at about 0.052 and both ends finish near 0.026.
      EXPECT_NEAR(line->FStartPt.y, before.y / 2, 1e-4f);
    } else {
      EXPECT_EQ(line->FEndPt, before);
    }
  }
}

TEST(RegularizeDrawing, AnEndBesideAnAxisLineTakesItsCoordinate)
{
  EditEditor e;
  TSK_Path* axis = e.add(makeLine({0, 0}, {10, 0}));
  // The start lies 0.1 off the horizontal line, near its middle and away from both its ends, so no
  // pair of ends can meet. Only y is taken over, x stays at 5, and the axis line does not move.
  TSK_Path* other = e.add(makeLine({5, 0.1f}, {8, 10}));
  RegularizeDrawing(e.ctx);
  expectNear(other->FStartPt, {5, 0}, 1e-4f);
  expectNear(axis->FStartPt, {0, 0}, 1e-4f);
  expectNear(axis->FEndPt, {10, 0}, 1e-4f);
}

TEST(RegularizeDrawing, AStaleBezierIsOneEditInOnePass)
{
  EditEditor e;
  TSK_Path* curve = e.add(makeBezier({0, 0}, {3, 8}, {7, 8}, {10, 1}));
  // Writing the end field directly leaves the outline still starting at {0, 0}. The run has to
  // bring the outline to the field, not the field back to the outline.
  curve->FStartPt = {-1, 0};
  const RegularizeResult r = RegularizeDrawing(e.ctx);
  EXPECT_EQ(r.edits, 1);
  EXPECT_EQ(r.iterations, 1);
  EXPECT_EQ(r.message, "Regularized the whole drawing (1 line edits in 1 iterations).");
  expectNear(curve->Data().Points(0).Point, {-1, 0}, 1e-4f);
}

TEST(RegularizeDrawing, HiddenLayersStayAndOneUndoTakesTheRunBack)
{
  EditEditor e;
  const int32_t hidden = e.doc().addLayer(-1, "", true);
  e.doc().SetlayerVisible(hidden, false);
  // At 0.3 degrees this line would be straightened if its layer were visible, so an unchanged end
  // shows that the layer was skipped. Its twin on the visible layer is the one that gets edited.
  TSK_Path* kept = e.add(makeLine({0, 0}, atDegrees(10, 0.3f)), false, hidden);
  e.add(makeLine({30, 0}, TPointF{30, 0} + atDegrees(10, 0.3f)));
  // Records the finished setup, the state that the single undo further down must bring back.
  TakeUndoSnapshot(e.ctx);
  const TPointF keptEnd = kept->FEndPt;
  const std::string before = documentJson(e.doc()).dump();
  RegularizeDrawing(e.ctx);
  EXPECT_EQ(kept->FEndPt, keptEnd);
  // Without a real change here, the comparison after the undo would pass even if undo did nothing.
  EXPECT_NE(documentJson(e.doc()).dump(), before);
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(documentJson(e.doc()).dump(), before);
}
