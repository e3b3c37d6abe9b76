// Joint commands on Bézier handles: flat, same length and symmetric on a joined curve, the
// symmetric command on a joined line, nothing without a joined curve, and the smoothing request
// of the selection.
#include "tools/BezierNodeCommands.h"

#include "EditTestSupport.h"
#include "document/UndoState.h"
#include "support/PointExpectations.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

TEST(EditOpponentHandle, FlatSameLengthAndSymmetric)
{
  // The joined handle starts 4 mm long at 30°. Flat turns it to 180°, opposite the grabbed one,
  // and keeps its 4 mm; SameLength keeps 30° and takes the grabbed 10 mm; Symmetric takes both, 10
  // mm at 180°.
  const std::pair<OpponentHandleEdit, TPointF> cases[] = {
      {OpponentHandleEdit::Flat, atDegrees(4, 180)},
      {OpponentHandleEdit::SameLength, atDegrees(10, 30)},
      {OpponentHandleEdit::Symmetric, atDegrees(10, 180)},
  };
  for (const auto& [edit, expected] : cases) {
    SCOPED_TRACE(int(edit));
    // The command moves the joined handle, so each case needs a fresh one at 4 mm and 30°.
    EditEditor e;
    // The grabbed handle lies 10 mm from the joint at 0°, the joined curve's 4 mm at 30°.
    TSK_Path* grabbedCurve = e.add(makeBezier({-30, 20}, {-20, 20}, atDegrees(10, 0), {0, 0}));
    TSK_Path* joined = e.add(makeBezier({0, 0}, atDegrees(4, 30), {20, 30}, {30, 40}));
    const size_t snapshots = e.state.undo.FUndoList.size();
    TBezierEditingInfo grabbed{true, grabbedCurve, false};
    ASSERT_TRUE(EditOpponentHandle(e.ctx, grabbed, edit));
    expectNear(joined->FBezierCp1, expected);
    expectNear(grabbedCurve->FBezierCp2, atDegrees(10, 0));
    EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
  }
}

TEST(EditOpponentHandle, SymmetricTurnsAJoinedLineAndNothingJoinedChangesNothing)
{
  EditEditor e;
  TSK_Path* curve = e.add(makeBezier({-30, 20}, {-20, 20}, atDegrees(10, 0), {0, 0}));
  // The line ends at the joint, so the symmetric command also turns it round: its start goes to
  // (0, 0) and its end to (-10, 0), the mirror of the grabbed (10, 0). Its own length of about
  // 7.07 mm is not kept.
  TSK_Path* line = e.add(makeLine({5, 5}, {0, 0}));
  TBezierEditingInfo grabbed{true, curve, false};
  EXPECT_FALSE(EditOpponentHandle(e.ctx, grabbed, OpponentHandleEdit::Flat)); // flat needs a curve
  ASSERT_TRUE(EditOpponentHandle(e.ctx, grabbed, OpponentHandleEdit::Symmetric));
  expectNear(line->FStartPt, {0, 0});
  expectNear(line->FEndPt, {-10, 0});
  // The successful command also ends the grab, through the struct passed in.
  EXPECT_FALSE(grabbed.IsBezierEditing);

  EditEditor alone;
  TSK_Path* lone = alone.add(makeBezier({-30, 20}, {-20, 20}, {10, 0}, {0, 0}));
  const size_t snapshots = alone.state.undo.FUndoList.size();
  TBezierEditingInfo loneGrab{true, lone, false};
  for (const auto edit : {OpponentHandleEdit::Flat, OpponentHandleEdit::SameLength, OpponentHandleEdit::Symmetric})
    EXPECT_FALSE(EditOpponentHandle(alone.ctx, loneGrab, edit));
  EXPECT_EQ(alone.state.undo.FUndoList.size(), snapshots);
}

TEST(SmoothingRequestOf, OneCurveOrAListOfCurves)
{
  // The last argument is the id; the line, id 5, is left out even between two curves.
  const auto a = makeBezier({0, 0}, {1, 1}, {2, 1}, {3, 0}, 3);
  const auto line = makeLine({0, 0}, {5, 0}, 5);
  const auto b = makeBezier({3, 0}, {4, -1}, {5, -1}, {6, 0}, 7);
  EXPECT_EQ(SmoothingRequestOf({a.get()}), R"({"shapeId":3})");
  EXPECT_EQ(SmoothingRequestOf({a.get(), line.get(), b.get()}), R"({"shapeIds":[3, 7]})");
  EXPECT_EQ(SmoothingRequestOf({line.get()}), "");
}

TEST(SmoothSelectedBeziers, SendsTheSelectionAndReturnsTheReply)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 0}), true);
  EXPECT_EQ(SmoothSelectedBeziers(e.ctx, false), "");
  // The request leaves the line out, yet the reply counts two shapes, because the chain grows from
  // the curve to the line touching it at (10, 0).
  e.add(makeBezier({10, 0}, {12, 3}, {30, 20}, {40, 30}), true);
  EXPECT_EQ(SmoothSelectedBeziers(e.ctx, false), R"({"ok":true,"updatedCount":1,"closedLoop":false,"chainLength":2})");
}
