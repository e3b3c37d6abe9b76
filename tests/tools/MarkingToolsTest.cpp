// The marking tools: a tick across an outline (none off it), distance marks from an origin on a
// corner (continuous steps, a restart at another corner, nothing without a snap point, the red
// temporary tick at an origin that is no end), centre lines (one across the middle, five with
// the edges and five undo steps, a click on empty paper refused) and the dot tool with and
// without a repository template.
#include "tools/MarkingTools.h"

#include "EditTestSupport.h"
#include "canvas/EditorCanvasQueries.h"
#include "canvas/LinePalette.h"
#include "document/EditState.h"
#include "document/InputState.h"
#include "document/SnapState.h"
#include "document/UndoState.h"
#include "geometry/GeometryHelpers.h"
#include "support/PointExpectations.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

// Successive click() calls are linked by Clicked_Points in the state, where the origin waits. The
// options and shapes may be changed between clicks, because query() builds its context anew for
// each call.
struct Marking : EditEditor {
  LinePalette palette;
  MarkingToolOptions options;
  CanvasQueryContext query() { return queryContextOf(state, state.document.FIntersections, palette); }

  // A click of the distance-mark tool; sticky: the snap point under the pointer, if any.
  TSK_Path* click(TPointF p, std::optional<TPointF> sticky)
  {
    // Both snap fields are written at each click, so a snap point from an earlier click can't
    // carry over into one that passes std::nullopt.
    state.snap.FStickyExists = sticky.has_value();
    state.snap.FStickyPoint = sticky.value_or(TPointF{});
    return AddDistanceMarks(ctx, query(), p, options);
  }
  // Tests compare this count with one taken earlier, so they don't depend on how many snapshots
  // the editor starts with.
  size_t undoSteps() const { return state.undo.FUndoList.size(); }
};

// An L-shaped outline: (0, 0) to (40, 0) to (40, 30).
void addCorner(Marking& m)
{
  // The two lines share the corner (40, 0). A distance mark from there could run along either of
  // them, and the position of the next click decides which.
  m.add(makeLine({0, 0}, {40, 0}));
  m.add(makeLine({40, 0}, {40, 30}));
}

TPointF middle(const TSK_Path& s)
{
  // A tick lies across the outline with its middle on the marked point, so the midpoint of its
  // ends gives the marked position whatever its length or direction.
  return (s.FStartPt + s.FEndPt) / 2.0f;
}

} // namespace

TEST(TickMark, CrossesTheOutlineAtThePointWithTheMarkLength)
{
  Marking m;
  TSK_Path* line = m.add(makeLine({0, 0}, {40, 0}));
  // With length 3 at (10, 0) the tick reaches 1.5 to each side of the line, from y = -1.5 to y =
  // 1.5 at x = 10.
  m.options.markLength = 3;
  TSK_Path* tick = AddTickMark(m.ctx, *line, {10, 0}, m.options);
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->FShapeType, TShapeKind::Line);
  expectNear(middle(*tick), {10, 0}, 1e-4f);
  EXPECT_NEAR(PointDistance(tick->FStartPt, tick->FEndPt), 3.0f, 1e-4f);
  EXPECT_FLOAT_EQ(tick->FStartPt.x, tick->FEndPt.x) << "exactly perpendicular to a horizontal outline";
  EXPECT_EQ(tick->FColor, m.services.pen.color);
  // Callers have to expect a null result: (10, 5) lies 5 mm from the line, too far to count as a
  // point on it.
  EXPECT_EQ(AddTickMark(m.ctx, *line, {10, 5}, m.options), nullptr) << "a point off the outline makes nothing";
}

TEST(DistanceMarks, AFirstClickAwayFromEverySnapPointDoesNothing)
{
  Marking m;
  addCorner(m);
  const int before = m.doc().count();
  EXPECT_EQ(m.click({10, 10}, std::nullopt), nullptr);
  // No origin may be kept from the refused click, or the next click would already place a mark.
  EXPECT_TRUE(m.state.input.Clicked_Points.empty());
  EXPECT_EQ(m.doc().count(), before);
}

TEST(DistanceMarks, ContinuousMarkingStepsAlongTheOutlineOnTheSideOfEachClick)
{
  Marking m;
  addCorner(m);
  m.options.markingDistance = 10;
  m.options.continuous = true;
  const size_t steps = m.undoSteps();
  // An accepted origin returns null just as an ignored click does. The stored point is what tells
  // the two apart.
  EXPECT_EQ(m.click({40, 0}, TPointF{40, 0}), nullptr) << "the first click sets the origin";
  ASSERT_EQ(m.state.input.Clicked_Points.size(), 1u);

  // The click lies 20 mm along and 1 mm off the line, yet it gives just the side to go to. The
  // step is markingDistance: from x = 40 back to 30.
  TSK_Path* first = m.click({20, 1}, std::nullopt);
  ASSERT_NE(first, nullptr);
  expectNear(middle(*first), {30, 0}, 1e-3f); // 10 mm from the corner towards the click
  ASSERT_EQ(m.state.input.Clicked_Points.size(), 1u) << "the mark is the next origin";
  expectNear(m.state.input.Clicked_Points[0], {30, 0}, 1e-3f);

  // Measured from the previous mark, not from the corner: 30 - 10 = 20.
  TSK_Path* second = m.click({5, 1}, std::nullopt);
  ASSERT_NE(second, nullptr);
  expectNear(middle(*second), {20, 0}, 1e-3f);
  EXPECT_EQ(m.undoSteps(), steps + 2) << "one undo step per mark";

  // The same without continuous marking: the origin is forgotten after the mark.
  m.options.continuous = false;
  // The origin (20, 0) left by the second mark is still there when the option is switched off, so
  // this click marks once more before the list is emptied.
  ASSERT_NE(m.click({0, 1}, std::nullopt), nullptr);
  EXPECT_TRUE(m.state.input.Clicked_Points.empty());
}

TEST(DistanceMarks, AClickOnAnotherCornerRestartsThereInsteadOfMarking)
{
  Marking m;
  addCorner(m);
  m.options.markingDistance = 10;
  m.click({40, 0}, TPointF{40, 0});
  const int before = m.doc().count();
  // A snap point at another corner takes precedence over marking. It replaces the stored origin
  // instead of being added to it, so the list still holds one point.
  EXPECT_EQ(m.click({0, 0}, TPointF{0, 0}), nullptr);
  EXPECT_EQ(m.doc().count(), before);
  ASSERT_EQ(m.state.input.Clicked_Points.size(), 1u);
  EXPECT_EQ(m.state.input.Clicked_Points[0], TPointF(0, 0));
  // The position shows which origin was used: 10 mm from (0, 0) gives x = 10, while the old corner
  // at (40, 0) would have given x = 30.
  TSK_Path* tick = m.click({30, 2}, std::nullopt);
  ASSERT_NE(tick, nullptr);
  expectNear(middle(*tick), {10, 0}, 1e-3f);
}

TEST(DistanceMarks, AnOriginInsideALineShowsARedTickUntilTheMark)
{
  Marking m;
  addCorner(m);
  m.options.markingDistance = 5;
  // (20, 0) lies between the ends of the line, where no corner shows the origin. The temporary
  // tick is put there, and FTempDistMarkLine keeps hold of it so that the mark can take it away.
  m.click({20, 0}, TPointF{20, 0});
  TSK_Path* temporary = m.state.editing.FTempDistMarkLine;
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(temporary->FColor, kTemporaryTickColor);
  expectNear(middle(*temporary), {20, 0}, 1e-4f);

  // The preview has to agree with the click that follows. Both go 5 mm from x = 20 towards the
  // pointer and arrive at 25.
  const std::optional<TickMarkPlan> preview = PreviewDistanceMark(m.ctx, m.query(), {30, 3}, m.options);
  ASSERT_TRUE(preview.has_value());
  expectNear(preview->point, {25, 0}, 1e-3f);

  TSK_Path* tick = m.click({30, 3}, std::nullopt);
  ASSERT_NE(tick, nullptr);
  expectNear(middle(*tick), {25, 0}, 1e-3f);
  EXPECT_EQ(m.state.editing.FTempDistMarkLine, nullptr);
  // The tick has left the document by now, so the pointer serves as a mere address to look up and
  // must not be read through.
  EXPECT_EQ(m.doc().indexOf(temporary), -1) << "the red tick left with the mark";
}

TEST(DistanceMarks, MarkOriginsTooTicksTheOriginAsWell)
{
  Marking m;
  addCorner(m);
  m.options.markOrigins = true;
  const int before = m.doc().count();
  m.click({0, 0}, TPointF{0, 0});
  // A single click already adds a shape here, because the origin gets its own tick. New shapes go
  // to the end, so it is found at index before.
  ASSERT_EQ(m.doc().count(), before + 1);
  expectNear(middle(*m.doc()[before]), {0, 0}, 1e-4f);
}

TEST(DistanceMarks, ACallWithAPickedPointAndNoSnapMarksTheOutline)
{
  // How the pattern generators use it: the origin in Clicked_Points, the point beside it.
  Marking m;
  m.add(makeLine({0, 0}, {0, 50}));
  m.options.markingDistance = 8;
  m.state.input.Clicked_Points = {{0, 50}};
  // The step goes from (0, 50) towards the click at (0, 30): 50 - 8 = 42.
  TSK_Path* tick = m.click({0, 30}, std::nullopt);
  ASSERT_NE(tick, nullptr);
  expectNear(middle(*tick), {0, 42}, 1e-3f);
  EXPECT_TRUE(m.state.input.Clicked_Points.empty());
}

TEST(CenterLines, DivisionsAndEdgesGiveTheLinesAndOneUndoStepEach)
{
  struct Case {
    int n;
    bool edges;
    std::vector<float> xs;
  };
  // Without edges, n divisions give n - 1 lines: n = 2 over 40 mm gives one at 20. With edges
  // there are n + 1: n = 4 gives steps of 10 from 0 to 40, and n = 1 leaves just the two ends.
  // Zero divisions make nothing.
  const Case cases[] = {{2, false, {20}}, {4, true, {0, 10, 20, 30, 40}}, {0, false, {}}, {1, true, {0, 40}}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    Marking m;
    m.add(makeLine({0, 0}, {40, 0}));
    const size_t steps = m.undoSteps();
    const std::vector<TSK_Path*> lines = AddCenterLine(m.ctx, {0, 0}, {40, 0}, false, c.edges, c.n, 6);
    ASSERT_EQ(lines.size(), c.xs.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      expectNear(middle(*lines[i]), {c.xs[i], 0}, 1e-4f);
      // The span is horizontal, so each line stands upright and its length of 6 is the difference
      // in y. The absolute value leaves open which end is on top.
      EXPECT_NEAR(std::fabs(lines[i]->FEndPt.y - lines[i]->FStartPt.y), 6.0f, 1e-4f);
    }
    EXPECT_EQ(m.undoSteps(), steps + lines.size());
  }
}

TEST(CenterLines, ClicksCountOnlyOnShapePoints)
{
  Marking m;
  m.add(makeLine({0, 0}, {40, 0}));
  m.options.dividingCount = 2;
  const SnapSettings snap;
  EXPECT_FALSE(AddCenterLinePoint(m.ctx, m.query(), snap, {20, 20}, false, m.options)) << "empty paper";
  EXPECT_TRUE(m.state.input.Clicked_Points.empty());
  // True means that the click was accepted, not that a line was made: the first point is merely
  // stored.
  EXPECT_TRUE(AddCenterLinePoint(m.ctx, m.query(), snap, {0, 0}, false, m.options));
  // Counted after the first click, so the added line must come from the second one, which
  // completes the pair and clears the points.
  const int before = m.doc().count();
  EXPECT_TRUE(AddCenterLinePoint(m.ctx, m.query(), snap, {40, 0}, false, m.options));
  ASSERT_EQ(m.doc().count(), before + 1);
  expectNear(middle(*m.doc()[before]), {20, 0}, 1e-4f);
  EXPECT_TRUE(m.state.input.Clicked_Points.empty());
}

TEST(DotTool, ADotOrTheRepositoryTemplateUpright)
{
  Marking m;
  // No repository template is set in the options, so the placing callback isn't needed and an
  // empty one is passed.
  TSK_Path* dot = AddDotOrTemplate(m.ctx, {5, 6}, true, m.options, {});
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->FShapeType, TShapeKind::Dot);
  EXPECT_TRUE(dot->FSelected);

  TSK_Path part(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  part.drawLinePath({0, 0}, {10, 0});
  // The options hold a plain pointer, so part has to outlive the call that uses it.
  m.options.repositoryTemplate = &part;
  TPointF placedAt, turnedBy;
  // The callback records the point and direction it is given and adds a copy, so the document gets
  // a shape of its own and part stays with the test.
  TSK_Path* placed =
      AddDotOrTemplate(m.ctx, {5, 6}, false, m.options, [&](const TSK_Path& t, TPointF p, TPointF u) -> TSK_Path* {
        EXPECT_EQ(&t, &part);
        placedAt = p;
        turnedBy = u;
        return m.add(t.createCopy());
      });
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placedAt, TPointF(5, 6));
  EXPECT_EQ(turnedBy, TPointF(1, 0)) << "upright";
}
