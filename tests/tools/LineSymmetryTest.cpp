// Line symmetry: a curve mirrored across a vertical line, holes copied together stay linked and
// a lone copy loses its link, a mirrored hole's turn is 2φ − r, a template's outline is mirrored,
// a text is laid out afresh turned by 2φ − r from its mirrored start, and nothing marked means no
// undo step.
#include "tools/LineSymmetry.h"

#include "EditTestSupport.h"
#include "document/EditState.h"
#include "document/UndoState.h"
#include "geometry/TextPath.h"
#include "support/BoxFonts.h"
#include "support/PointExpectations.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

// Across the line x = 10 each x becomes 20 − x and y stays, so the control point (2, 5) goes to
// (18, 5). Every point keeps its role: the start stays the start, and the curve's direction is not
// reversed.
TEST(DuplicateShapesMirrored, BezierAcrossAVerticalLine)
{
  EditEditor e;
  TSK_Path* axis = e.add(makeLine({10, -50}, {10, 50}));
  TSK_Path* curve = e.add(makeBezier({0, 0}, {2, 5}, {6, 7}, {8, 1}), true);
  ASSERT_TRUE(DuplicateShapesMirrored(e.ctx, {curve}, *axis));
  ASSERT_EQ(e.doc().count(), 3);
  const TSK_Path& copy = *e.doc()[2];
  expectNear(copy.FStartPt, {20, 0});
  expectNear(copy.FBezierCp1, {18, 5});
  expectNear(copy.FBezierCp2, {14, 7});
  expectNear(copy.FEndPt, {12, 1});
  EXPECT_TRUE(copy.FSelected);
  EXPECT_FALSE(curve->FSelected);
  EXPECT_NE(copy.ID(), curve->ID());
}

TEST(DuplicateShapesMirrored, LinkedHolesStayLinkedAndTurnByTwiceTheAxisAngle)
{
  EditEditor e;
  TSK_Path* axis = e.add(makeLine({0, 0}, {50, 50})); // 45°
  TSK_Path* h1 = e.addHole({10, 0}, 30);
  TSK_Path* h2 = e.addHole({14, 0}, 30);
  link(*h1, *h2);
  ASSERT_TRUE(DuplicateShapesMirrored(e.ctx, {h1, h2}, *axis));
  // The axis and the two holes take indexes 0 to 2, so the copies follow at 3 and 4. A 45° axis
  // through the origin swaps x and y, which takes (10, 0) to (0, 10).
  TSK_Path* c1 = e.doc()[3];
  TSK_Path* c2 = e.doc()[4];
  expectNear(c1->FCenter, {0, 10});
  EXPECT_NEAR(c1->FRotation, 60.0f, 1e-3f); // 2 · 45 − 30
  EXPECT_EQ(c1->FNextStitchID, c2->ID());
  EXPECT_EQ(c2->FPrevStitchID, c1->ID());

  // Now the linked neighbour is not in the list, so the copy must not point at the original and
  // its link is -1.
  ASSERT_TRUE(DuplicateShapesMirrored(e.ctx, {h1}, *axis));
  EXPECT_EQ(e.doc()[5]->FNextStitchID, -1);
}

TEST(DuplicateShapesMirrored, TemplateOutlineIsMirrored)
{
  EditEditor e;
  TSK_Path* axis = e.add(makeLine({10, -50}, {10, 50}));
  // This shape has its points only in the path data, so mirroring has to go through the path as
  // well as the point fields.
  auto shape = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
  shape->Data().MoveTo({0, 0});
  shape->Data().LineTo({4, 3});
  TSK_Path* other = e.add(std::move(shape));
  ASSERT_TRUE(DuplicateShapesMirrored(e.ctx, {other}, *axis));
  const TPathData& d = e.doc()[2]->Data();
  expectNear(d.Points(0).Point, {20, 0});
  expectNear(d.Points(1).Point, {16, 3});
}

TEST(MirrorSymmetryTargets, NothingMarkedEndsTheModeWithoutAnUndoStep)
{
  EditEditor e;
  // The axis leans by 0.1 over its length. It is set upright before mirroring, so (5, 5) lands at
  // x = 15, and straightening and copying together make one undo step.
  TSK_Path* axis = e.add(makeLine({10, -50}, {10.1f, 50}));
  TSK_Path* line = e.add(makeLine({0, 0}, {5, 5}), true);
  const size_t snapshots = e.state.undo.FUndoList.size();
  MarkSymmetryTargets(e.ctx);
  EXPECT_TRUE(line->FIsSymmetryTarget);
  EXPECT_TRUE(e.state.editing.FInLineSymmetryMode);
  EXPECT_TRUE(MirrorSymmetryTargets(e.ctx, *axis));
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
  expectNear(axis->FEndPt, {10, 50}); // the axis was straightened first
  expectNear(e.doc()[2]->FEndPt, {15, 5});

  MarkSymmetryTargets(e.ctx); // the copy was selected
  // Clearing the marks by hand leaves the mode on with nothing to mirror. The call then returns
  // false but must still end the mode.
  for (TSK_Path* s : e.doc()) s->FIsSymmetryTarget = false;
  EXPECT_FALSE(MirrorSymmetryTargets(e.ctx, *axis));
  EXPECT_FALSE(e.state.editing.FInLineSymmetryMode);
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
}

TEST(DuplicateShapesMirrored, ATextIsLaidOutAgainTurnedFromItsMirroredStart)
{
  EditEditor e;
  const BoxFonts fonts;
  // Laying the copy out again needs a font source, and it must be the one used for the expected
  // path below, or the points would differ.
  e.services.fonts = &fonts;
  auto text = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  drawTextPath(*text, fonts, "ab", {10, 20}, 10.0f, 30.0f, "Any", 0.0f, 1.0f);
  // The start point is the anchor of the new layout: across x = 30 it goes from (10, 20) to (50,
  // 20).
  text->FStartPt = {10, 20};
  TSK_Path* source = e.add(std::move(text));
  TSK_Path* axis = e.add(makeLine({30, 0}, {30, 50}));
  ASSERT_TRUE(DuplicateShapesMirrored(e.ctx, {source}, *axis));
  ASSERT_EQ(e.doc().count(), 3);
  const TSK_Path& copy = *e.doc().at(2);
  EXPECT_EQ(copy.FShapeType, TShapeKind::Text);
  EXPECT_EQ(copy.FText, "ab");
  expectNear(copy.FStartPt, {50, 20});
  EXPECT_NEAR(copy.FRotation, 150.0f, 1e-4f) << "2 · 90 − 30";
  // The expected path is drawn directly from the mirrored start at 150°. A copy made by reflecting
  // the old outline would have mirrored letters and fail the comparison point by point.
  TSK_Path expected(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 9);
  drawTextPath(expected, fonts, "ab", {50, 20}, 10.0f, 150.0f, "Any", 0.0f, 1.0f);
  // The sizes must match before the loop, which indexes both point lists with the same counter.
  ASSERT_EQ(copy.Data().points().size(), expected.Data().points().size());
  for (size_t i = 0; i < expected.Data().points().size(); ++i)
    expectNear(copy.Data().points()[i].Point, expected.Data().points()[i].Point);
}
