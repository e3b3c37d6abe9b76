// The drawing check: the tolerances of each kind of warning, one warning per spot, and the fix
// of one shape (which end of a near-axis line moves, a line's end joining an arc's end). The
// indexed check gives exactly the warnings of comparing every end with every shape, and the check
// kept from run to run those of the whole check after every kind of edit, whether it walks the
// drawing or is told what an undo step changed; it takes a step's word only for the step right
// after its last run. An end near more ends than the bound (a pile of copies) has its gaps left
// out and is counted, and only such ends: every other gap beside a pile is listed.
#include "tools/DrawingLint.h"

#include "EditTestSupport.h"
#include "document/DocumentState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/ShapeEndEdits.h"
#include "geometry/ShapeTransforms.h"
#include "support/PointExpectations.h"
#include "tools/LintTarget.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <set>

using namespace skivora;
using namespace skivora::test;

namespace {

std::vector<TLintWarning> lint(EditEditor& e)
{
  return RunDrawingLint(e.doc(), e.state.document.FIntersections, e.state.settings);
}

} // namespace

TEST(DrawingLint, AxisWarningOnlyJustOffTheAxis)
{
  for (const auto& [degrees, count] : std::vector<std::pair<float, size_t>>{{0.3f, 1}, {0.0f, 0}, {0.6f, 0}}) {
    SCOPED_TRACE(degrees);
    EditEditor e;
    const TPointF end = atDegrees(10, degrees);
    e.add(makeLine({0, 0}, end));
    const auto warnings = lint(e);
    ASSERT_EQ(warnings.size(), count);
    if (count == 0) continue;
    EXPECT_EQ(warnings[0].Kind, TLintKind::lkAxis);
    expectNear(warnings[0].Point, end / 2.0f);
    EXPECT_EQ(warnings[0].Info.rfind("Off-axis by 0.3000 deg  endpoints (0.00000, 0.00000)-(", 0), 0u)
        << warnings[0].Info;
  }
}

TEST(DrawingLint, GapWarningOnlyForEndsNearButNotJoined)
{
  for (const auto& [gap, count] : std::vector<std::pair<float, size_t>>{{0.1f, 1}, {0.04f, 0}, {0.25f, 0}}) {
    SCOPED_TRACE(gap);
    EditEditor e;
    e.add(makeLine({0, 0}, {10, 0}));
    e.add(makeLine({10 + gap, 0}, {10 + gap, 10}));
    const auto warnings = lint(e);
    ASSERT_EQ(warnings.size(), count);
    if (count == 0) continue;
    EXPECT_EQ(warnings[0].Kind, TLintKind::lkGap);
    expectNear(warnings[0].Point, {10.05f, 0});
    EXPECT_EQ(warnings[0].Info, "Gap 0.1000 mm  endpoints (10.00000, 0.00000)/(10.10000, 0.00000)");
  }
}

TEST(DrawingLint, TJunctionBesideTheMiddleButNotBesideAnEnd)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 0}));
  e.add(makeLine({5, 0.1f}, {5, 10}));
  auto warnings = lint(e);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].Kind, TLintKind::lkTGap);
  expectNear(warnings[0].Point, {5, 0});
  EXPECT_EQ(warnings[0].Info, "T-junction gap 0.1000 mm  endpoint (5.00000, 0.10000)");

  EditEditor nearEnd;
  nearEnd.add(makeLine({0, 0}, {10, 0}));
  nearEnd.add(makeLine({9.97f, 0.1f}, {9.97f, 10}));
  for (const TLintWarning& w : lint(nearEnd)) EXPECT_NE(w.Kind, TLintKind::lkTGap);
}

TEST(DrawingLint, OneWarningPerSpotAndKind)
{
  // Three ends around one spot make three near pairs within 0.05 of each other: one warning.
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 0}));
  e.add(makeLine({10.1f, 0}, {10.1f, 10}));
  e.add(makeLine({10.05f, 0.06f}, {0, 10}));
  const auto warnings = lint(e);
  size_t gaps = 0;
  for (const TLintWarning& w : warnings) gaps += w.Kind == TLintKind::lkGap;
  EXPECT_EQ(gaps, 1u);
}

TEST(DrawingLint, HiddenLayersAndHolesAreNotChecked)
{
  EditEditor e;
  const int32_t hidden = e.doc().addLayer(-1, "", true);
  e.doc().SetlayerVisible(hidden, false);
  e.add(makeLine({0, 0}, atDegrees(10, 0.3f)), false, hidden);
  e.addHole({20, 20});
  EXPECT_TRUE(lint(e).empty());
}

TEST(ResolveLintIssuesOf, NearAxisLineTurnsAboutTheEndAwayFromTheClick)
{
  EditEditor e;
  const TPointF end = atDegrees(10, 0.3f);
  TSK_Path* line = e.add(makeLine({0, 0}, end));
  const TPointF before = line->FEndPt; // as the outline builder rounded it
  ASSERT_TRUE(CheckLintOf(e.doc(), e.state.document.FIntersections, *line));
  const size_t snapshots = e.state.undo.FUndoList.size();
  ASSERT_TRUE(ResolveLintIssuesOf(e.ctx, *line, {9.9f, 0}));
  expectNear(line->FStartPt, {0, 0});
  expectNear(line->FEndPt, {before.x, 0}, 1e-4f); // the snapshot keeps four decimals
  EXPECT_EQ(line->FEndPt.y, 0.0f);
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
  EXPECT_FALSE(CheckLintOf(e.doc(), e.state.document.FIntersections, *line));
  // Nothing left to fix: no change, no undo step.
  EXPECT_FALSE(ResolveLintIssuesOf(e.ctx, *line, {9.9f, 0}));
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
}

TEST(ResolveLintIssuesOf, TheLineEndJoinsTheArcEnd)
{
  EditEditor e;
  TSK_Path* arc = e.add(makeArc({0, 0}, 10, 0, 90));
  TSK_Path* line = e.add(makeLine({0.1f, 10}, {-10, 20}));
  const TPointF arcEnd = arc->FEndPt;
  ASSERT_TRUE(CheckLintOf(e.doc(), e.state.document.FIntersections, *arc));
  ASSERT_TRUE(ResolveLintIssuesOf(e.ctx, *arc, {}));
  EXPECT_EQ(arc->FEndPt, arcEnd);
  expectNear(line->FStartPt, arcEnd, 1e-6f);
  expectNear(line->FEndPt, {-10, 20}, 1e-6f);
}

TEST(LintHintKey, NamesEachKind)
{
  EXPECT_EQ(LintHintKey(TLintKind::lkGap), "lintHintGap");
  EXPECT_EQ(LintHintKey(TLintKind::lkAxis), "lintHintAxis");
  EXPECT_EQ(LintHintKey(TLintKind::lkOverlap), "lintHintOverlap");
  EXPECT_EQ(LintHintKey(TLintKind::lkTGap), "lintHintTGap");
}

namespace {

// The check as its rules read, comparing every pair.
std::vector<std::pair<TLintKind, TPointF>> lintByEveryPair(const TShapeList& doc, const TIntersections& crossings)
{
  std::vector<std::pair<TLintKind, TPointF>> out;
  const auto add = [&](TLintKind kind, TPointF p) {
    for (const auto& [k, q] : out)
      if (k == kind && IsClosePoint(q, p)) return;
    out.emplace_back(kind, p);
  };
  std::vector<TSK_Path*> targets;
  for (TSK_Path* s : doc)
    if (IsLintTarget(doc, s)) targets.push_back(s);
  for (TSK_Path* s : targets)
    if (isKind(*s, TShapeKind::Line) && IsAlmostAxisAligned(LineAngleDeg(*s)))
      add(TLintKind::lkAxis, (s->FStartPt + s->FEndPt) / 2.0f);
  for (size_t i = 0; i < targets.size(); ++i)
    for (size_t j = i + 1; j < targets.size(); ++j)
      for (TPointF p : {targets[i]->FStartPt, targets[i]->FEndPt})
        for (TPointF q : {targets[j]->FStartPt, targets[j]->FEndPt})
          if (IsNearPoint(p, q)) add(TLintKind::lkGap, (p + q) / 2.0f);
  const auto nearEnd = [](const TSK_Path& s, TPointF p) {
    return IsClosePoint(p, s.FStartPt) || IsClosePoint(p, s.FEndPt);
  };
  for (const auto& ix : crossings)
    if (ix->FIsCrossing && IsLintTarget(doc, ix->FPath1) && IsLintTarget(doc, ix->FPath2) &&
        nearEnd(*ix->FPath1, ix->FPoint) && nearEnd(*ix->FPath2, ix->FPoint))
      add(TLintKind::lkOverlap, ix->FPoint);
  for (TSK_Path* s : targets) {
    if (!IsLineArcOrBezier(*s)) continue;
    for (TPointF p : {s->FStartPt, s->FEndPt}) {
      for (TSK_Path* line : targets) {
        if (line == s || !isKind(*line, TShapeKind::Line)) continue;
        const double dx = double(line->FEndPt.x) - line->FStartPt.x;
        const double dy = double(line->FEndPt.y) - line->FStartPt.y;
        const double q = dx * dx + dy * dy;
        double t = q > 0 ? ((double(p.x) - line->FStartPt.x) * dx + (double(p.y) - line->FStartPt.y) * dy) / q : 0;
        t = std::clamp(t, 0.0, 1.0);
        const TPointF c{float(line->FStartPt.x + t * dx), float(line->FStartPt.y + t * dy)};
        if (IsNearPoint(p, c) && !IsClosePoint(c, line->FStartPt) && !IsClosePoint(c, line->FEndPt))
          add(TLintKind::lkTGap, c);
      }
      TPointF c;
      if (FindTGapArc(doc, p, *s, c)) add(TLintKind::lkTGap, c);
    }
  }
  return out;
}

// Shape i of a crowd of lines, arcs and curves whose ends lie near a 3 mm lattice, so that many
// of them nearly meet.
std::unique_ptr<TSK_Path> crowdShape(int i, std::mt19937& rng)
{
  std::uniform_real_distribution<float> jitter(-0.25f, 0.25f);
  std::uniform_int_distribution<int> lattice(0, 12);
  const auto at = [&] { return TPointF{float(lattice(rng)) * 3 + jitter(rng), float(lattice(rng)) * 3 + jitter(rng)}; };
  const TPointF a = at();
  switch (i % 3) {
  case 0: {
    TPointF b = at();
    if (i % 9 == 0) b = {a.x + 6, a.y + 0.02f}; // near an axis
    return makeLine(a, b);
  }
  case 1:
    return makeArc(a, 3, float(lattice(rng)) * 30, 90);
  default:
    return makeBezier(a, a + TPointF{1, 2}, a + TPointF{2, -1}, at());
  }
}

void expectSameWarnings(const std::vector<TLintWarning>& got, const std::vector<TLintWarning>& expected)
{
  for (size_t i = 0; i < std::min(expected.size(), got.size()); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].Kind, expected[i].Kind);
    EXPECT_EQ(got[i].Point, expected[i].Point);
    EXPECT_EQ(got[i].Info, expected[i].Info);
    if (got[i].Point != expected[i].Point) break;
  }
  EXPECT_EQ(got.size(), expected.size());
}

// A crowd of 240 shapes and 30 more on a second layer ("side", whose id it returns), as the
// first undo step.
int32_t addCrowd(EditEditor& e, std::mt19937& rng)
{
  for (int i = 0; i < 240; ++i) e.add(crowdShape(i, rng));
  const int32_t side = e.doc().addLayer(7, "side", true);
  for (int i = 0; i < 30; ++i) e.add(crowdShape(i, rng), false, side);
  TakeUndoSnapshot(e.ctx);
  return side;
}

// Moves the shapes (some maybe named twice) by d, as a dragged selection: their crossings are
// renewed in one pass.
void moveTogether(EditEditor& e, std::vector<TSK_Path*> moved, TPointF d)
{
  std::sort(moved.begin(), moved.end());
  moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
  e.ctx.RemoveIntersectionsOf(moved);
  for (TSK_Path* s : moved) MoveShapeGeometry(*s, d, 0.5f);
  e.ctx.UpdateIntersectionsOf(moved);
}

} // namespace

TEST(DrawingLint, TheIndexedCheckWarnsAsComparingEveryPair)
{
  EditEditor e;
  std::mt19937 rng(17);
  for (int i = 0; i < 300; ++i) e.add(crowdShape(i, rng));
  const auto warnings = lint(e);
  const auto expected = lintByEveryPair(e.doc(), e.state.document.FIntersections);
  ASSERT_GT(expected.size(), 20u) << "the drawing has warnings of its own";
  for (size_t i = 0; i < std::min(expected.size(), warnings.size()); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(warnings[i].Kind, expected[i].first);
    EXPECT_EQ(warnings[i].Point, expected[i].second);
    if (warnings[i].Point != expected[i].second) break;
  }
  EXPECT_EQ(warnings.size(), expected.size());
}

// Every kind of edit the window makes between two checks: ends and whole shapes moved, shapes
// added, deleted, put back by undo as fresh copies, hidden with their layer, the order changed.
TEST(KeptDrawingLint, WarnsAsTheWholeCheckAfterEveryEdit)
{
  EditEditor e;
  std::mt19937 rng(29);
  const int32_t side = addCrowd(e, rng);
  KeptDrawingLint kept;
  const auto check = [&](const char* edit, int step) {
    SCOPED_TRACE(std::string(edit) + " at step " + std::to_string(step));
    expectSameWarnings(kept.run(e.doc(), e.state.document.FIntersections, e.state.settings), lint(e));
  };
  check("first run", 0);
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  std::uniform_real_distribution<float> nudge(-0.3f, 0.3f);
  const auto anyShape = [&] { return e.doc()[pick(rng) % e.doc().count()]; };
  const auto renew = [&](TSK_Path* s, auto&& change) {
    e.ctx.RemoveIntersectionsOf(s);
    change(*s);
    e.ctx.UpdateIntersectionsOf(s);
    TakeUndoSnapshot(e.ctx);
  };
  for (int step = 1; step <= 60; ++step) {
    switch (step % 8) {
    case 0: { // an end moved onto or near another shape's end
      TSK_Path* s = anyShape();
      const TSK_Path* o = anyShape();
      if (!isKind(*s, TShapeKind::Line)) continue;
      const TPointF to = o->FEndPt + TPointF{nudge(rng), nudge(rng)};
      renew(s, [&](TSK_Path& line) { line.drawLinePath(line.FStartPt, to); });
      check("end moved", step);
      break;
    }
    case 1: // a whole shape moved a little
      renew(anyShape(), [&](TSK_Path& shape) { MoveShapeGeometry(shape, {nudge(rng), nudge(rng)}, 0.5f); });
      check("shape moved", step);
      break;
    case 2: // a new shape at the end of the list
      e.add(crowdShape(pick(rng), rng));
      TakeUndoSnapshot(e.ctx);
      check("shape added", step);
      break;
    case 3: { // a shape deleted from the middle
      TSK_Path* s = anyShape();
      e.ctx.RemoveIntersectionsOf(s);
      e.doc().removeShapes({s});
      TakeUndoSnapshot(e.ctx);
      check("shape deleted", step);
      break;
    }
    case 4: // undo and redo put fresh copies in place
      ASSERT_TRUE(UndoLastChange(e.ctx));
      check("undo", step);
      ASSERT_TRUE(RedoLastChange(e.ctx));
      check("redo", step);
      break;
    case 5: // a layer hidden and shown again
      e.doc().SetlayerVisible(side, false);
      check("layer hidden", step);
      e.doc().SetlayerVisible(side, true);
      check("layer shown", step);
      break;
    case 6: { // two shapes swap places in the order
      std::vector<TSK_Path*> order = e.doc().items();
      std::swap(order[size_t(pick(rng)) % order.size()], order[size_t(pick(rng)) % order.size()]);
      e.doc().rearrange(order);
      check("order changed", step);
      break;
    }
    default: { // several shapes moved at once, as a dragged selection
      std::vector<TSK_Path*> moved;
      for (int k = 0; k < 5; ++k) moved.push_back(anyShape());
      moveTogether(e, std::move(moved), {nudge(rng), nudge(rng)});
      check("selection moved", step);
      break;
    }
    }
  }
}

namespace {

// What the newest undo step changed against the one before, told from the two snapshots as the
// history tells it: the shapes whose stored copy is new, known only when no shape left or moved in
// the order and the layers stayed as they were.
StepChanges changesOfLastStep(EditEditor& e)
{
  const auto& steps = e.state.undo.FUndoList;
  StepChanges step;
  step.to = steps.back()->serial;
  if (steps.size() < 2) return step;
  const UndoSnapshot& before = *steps[steps.size() - 2];
  const UndoSnapshot& after = *steps.back();
  step.from = before.serial;
  const auto layers = [](const TShapeList& d) {
    std::vector<std::pair<int32_t, bool>> out;
    for (int32_t id : d.Layers()) out.emplace_back(id, d.GetlayerVisible(id));
    return out;
  };
  step.known = after.count() >= before.count() && layers(after.layers()) == layers(before.layers());
  for (int32_t i = 0; step.known && i < after.count(); ++i) {
    if (i < before.count() && before.at(i)->ID() != after.at(i)->ID())
      step.known = false;
    else if (i >= before.count() || after.shapes[size_t(i)] != before.shapes[size_t(i)])
      step.changed.push_back(e.doc()[i]);
  }
  if (!step.known) step.changed.clear();
  return step;
}

// Changes the shape as an editing command does: its intersections follow.
template <typename Change> void renew(EditEditor& e, TSK_Path& s, Change&& change)
{
  e.ctx.RemoveIntersectionsOf(&s);
  change(s);
  e.ctx.UpdateIntersectionsOf(&s);
}

// Two lines apart; moving the second one's start to `to` makes it nearly meet the first one's end.
struct TwoLines {
  EditEditor e;
  TSK_Path* first = e.add(makeLine({0, 0}, {10, 0}));
  TSK_Path* second = e.add(makeLine({20, 5}, {30, 5}));

  void moveSecondStart(TPointF to)
  {
    renew(e, *second, [&](TSK_Path& line) { line.drawLinePath(to, line.FEndPt); });
  }
  std::vector<TLintWarning> run(KeptDrawingLint& kept, const StepChanges& step)
  {
    return kept.runAtStep(e.doc(), e.state.document.FIntersections, e.state.settings, step);
  }
};

} // namespace

// Each undo step's changes, told as the history tells them, then the check at that step: the
// warnings are those of the whole check, in the same order, whether the step let the check look
// at its changes alone or not (shapes left, the layers changed).
TEST(KeptDrawingLint, AStepsChangesAloneGiveTheWarningsOfTheWholeCheck)
{
  EditEditor e;
  std::mt19937 rng(41);
  const int32_t side = addCrowd(e, rng);
  KeptDrawingLint kept;
  std::set<TLintKind> kinds;
  int told = 0;
  const auto check = [&](const char* edit, int step) {
    SCOPED_TRACE(std::string(edit) + " at step " + std::to_string(step));
    TakeUndoSnapshot(e.ctx);
    const StepChanges changes = changesOfLastStep(e);
    if (changes.known) ++told;
    const auto whole = lint(e);
    expectSameWarnings(kept.runAtStep(e.doc(), e.state.document.FIntersections, e.state.settings, changes), whole);
    for (const TLintWarning& w : whole) kinds.insert(w.Kind);
  };
  check("first run", 0);
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  std::uniform_real_distribution<float> nudge(-0.3f, 0.3f);
  const auto anyShape = [&] { return e.doc()[pick(rng) % e.doc().count()]; };
  for (int step = 1; step <= 70; ++step) {
    switch (step % 7) {
    case 0: { // a line's end moved onto or near another shape's end
      TSK_Path* s = anyShape();
      const TPointF to = anyShape()->FEndPt + TPointF{nudge(rng), nudge(rng)};
      if (!isKind(*s, TShapeKind::Line)) continue;
      renew(e, *s, [&](TSK_Path& line) { line.drawLinePath(line.FStartPt, to); });
      check("end moved", step);
      break;
    }
    case 1: // a whole shape moved a little
      renew(e, *anyShape(), [&](TSK_Path& shape) { MoveShapeGeometry(shape, {nudge(rng), nudge(rng)}, 0.5f); });
      check("shape moved", step);
      break;
    case 2: // new shapes at the end of the list, one near an axis
      e.add(crowdShape(pick(rng), rng));
      e.add(crowdShape(9 * pick(rng), rng));
      check("shapes added", step);
      break;
    case 3: { // a shape's kind changed: a line becomes a straight curve, or leaves the check
      TSK_Path* s = anyShape();
      if (!isKind(*s, TShapeKind::Line)) continue;
      const bool leaves = step % 2 == 0;
      renew(e, *s, [&](TSK_Path& shape) {
        shape.FBezierCp1 = shape.FStartPt;
        shape.FBezierCp2 = shape.FEndPt;
        shape.FShapeType = leaves ? TShapeKind::Other : TShapeKind::Bezier;
      });
      check(leaves ? "line no longer checked" : "line made a curve", step);
      break;
    }
    case 4: { // a shape deleted from the middle
      TSK_Path* s = anyShape();
      e.ctx.RemoveIntersectionsOf(s);
      e.doc().removeShapes({s});
      check("shape deleted", step);
      break;
    }
    case 5: // a layer hidden, then shown again
      e.doc().SetlayerVisible(side, false);
      check("layer hidden", step);
      e.doc().SetlayerVisible(side, true);
      check("layer shown", step);
      break;
    default: { // several shapes moved at once, as a dragged selection
      std::vector<TSK_Path*> moved;
      for (int k = 0; k < 5; ++k) moved.push_back(anyShape());
      moveTogether(e, std::move(moved), {nudge(rng), nudge(rng)});
      check("selection moved", step);
      break;
    }
    }
  }
  EXPECT_GT(told, 30) << "most steps tell their changes";
  EXPECT_EQ(kinds.size(), 4u) << "every kind of warning came and went";
}

// A step's changes are taken only for the step right after the check's last run at a step:
// otherwise, or when they are not known, the whole drawing is walked. The changes told here name
// nothing, yet the second line now nearly meets the first.
TEST(KeptDrawingLint, ChangesOfAStepNotRightAfterTheLastRunAreNotTaken)
{
  struct Case {
    const char* between;
    bool stepBetween; // another step taken, unchecked, after the run
    bool plainRun;    // a run without a step after it
    bool known;
  };
  const Case cases[] = {
      {"a step left unchecked", true, false, true},
      {"a run not at a step", false, true, true},
      {"changes not known", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    TwoLines d;
    KeptDrawingLint kept;
    TakeUndoSnapshot(d.e.ctx);
    d.run(kept, changesOfLastStep(d.e));
    if (c.plainRun) kept.run(d.e.doc(), d.e.state.document.FIntersections, d.e.state.settings);
    if (c.stepBetween) {
      d.moveSecondStart({20, 4});
      TakeUndoSnapshot(d.e.ctx);
    }
    d.moveSecondStart({10.1f, 0});
    TakeUndoSnapshot(d.e.ctx);
    StepChanges untold = changesOfLastStep(d.e);
    ASSERT_TRUE(untold.known);
    untold.changed.clear();
    untold.known = c.known;
    const auto whole = lint(d.e);
    ASSERT_FALSE(whole.empty());
    expectSameWarnings(d.run(kept, untold), whole);
  }
}

#ifndef NDEBUG
// Where assertions are kept, a check built on a step's changes is checked against the whole
// check: a step that does not name a shape it changed stops the program with the reason.
TEST(KeptDrawingLintDeathTest, AStepThatDoesNotNameAChangedShapeIsCaught)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TwoLines d;
        KeptDrawingLint kept;
        TakeUndoSnapshot(d.e.ctx);
        d.run(kept, changesOfLastStep(d.e));
        d.moveSecondStart({10.1f, 0});
        TakeUndoSnapshot(d.e.ctx);
        StepChanges untold = changesOfLastStep(d.e);
        untold.changed.clear();
        d.run(kept, untold);
      },
      "did not name every shape it changed");
}
#endif

namespace {

// Triangles 0.09 mm wide at a 0.12 mm pitch, as nested copies of a fine drawing bring them: every
// end has a few dozen others within the check's reach, and a field of them fits a cell sized for
// a drawn pattern.
void addTinyTriangle(EditEditor& e, int i, int side)
{
  const float x = float(i % side) * 0.12f;
  const float y = float(i / side) * 0.12f;
  const TPointF a{x, y}, b{x + 0.045f, y + 0.075f}, c{x + 0.09f, y};
  e.add(makeLine(a, b));
  e.add(makeLine(b, c));
  e.add(makeLine(c, a));
}

} // namespace

// Poured in a few shapes at a time into a drawing of long lines, the fine drawing still has each
// end compared with the lines near it, not with every line of the field; and two long lines
// across it still give their warnings.
TEST(KeptDrawingLint, AFineDrawingPouredInStepsComparesEachEndWithItsNeighboursOnly)
{
  EditEditor e;
  KeptDrawingLint kept;
  const auto run = [&] { return kept.run(e.doc(), e.state.document.FIntersections, e.state.settings); };
  run(); // laid out for the empty drawing
  e.add(makeLine({-20, -20}, {60, 61}));
  e.add(makeLine({-20, 7.13f}, {60, 7.15f}));
  run();
  constexpr int kSide = 32;
  for (int i = 0; i < kSide * kSide; ++i) {
    addTinyTriangle(e, i, kSide);
    if (i % 21 == 20) run(); // 63 lines: not enough for a whole check on its own
  }
  const size_t lines = size_t(e.doc().count());
  expectSameWarnings(run(), lint(e));
  EXPECT_LT(kept.candidatesLooked(), 1500 * lines) << "ends were compared with the whole field";
}

namespace {

size_t gapCount(const std::vector<TLintWarning>& warnings)
{
  return size_t(std::count_if(warnings.begin(), warnings.end(),
                              [](const TLintWarning& w) { return w.Kind == TLintKind::lkGap; }));
}

// Adds the shape without its intersections: a pile's would take long, and no gap needs them.
TSK_Path* addQuietly(EditEditor& e, std::unique_ptr<TSK_Path> shape)
{
  shape->updateId(e.doc().getNextID());
  TSK_Path* added = shape.get();
  e.doc().add(std::move(shape), e.state.layers.FActiveLayer);
  return added;
}

} // namespace

// A drawing of 5,000 short lines in chains of 50, each 0.1 mm short of the next: 4,900 gaps. Beside
// it a pile of 4,000 copies of a curve, each 0.001 mm beside the last, as an import of copies over
// one another brings them: each end of the pile is near some 300 others. The pile's ends are
// crowded and only their gaps are left out; every gap of the lines is listed, by the whole check
// and the kept one alike, and the crowded ends are counted for the banner.
TEST(KeptDrawingLint, APileBesideADrawingLeavesOutOnlyItsOwnGaps)
{
  EditEditor e;
  for (int chain = 0; chain < 100; ++chain)
    for (int k = 0; k < 50; ++k) {
      const float x = float(k) * 1.1f;
      const float y = float(chain) * 5.0f;
      addQuietly(e, makeLine({x, y}, {x + 1.0f, y}));
    }
  const auto check = [&] { return CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings); };
  KeptDrawingLint kept;
  const auto run = [&] { return kept.run(e.doc(), e.state.document.FIntersections, e.state.settings); };
  const LintFindings lines = check();
  ASSERT_EQ(gapCount(lines.warnings), 4900u);
  EXPECT_EQ(lines.crowdedEnds, 0u);
  expectSameWarnings(run(), lines.warnings);

  for (int i = 0; i < 4000; ++i) {
    const float d = float(i) * 0.001f;
    addQuietly(e, makeBezier({100 + d, 0}, {110 + d, 20}, {120 + d, -20}, {130 + d, 0}));
  }
  const LintFindings both = check();
  EXPECT_EQ(gapCount(both.warnings), 4900u);
  EXPECT_EQ(both.warnings, lines.warnings) << "the lines' warnings, nothing of the pile";
  EXPECT_EQ(both.crowdedEnds, 8000u);
  expectSameWarnings(run(), both.warnings);
  EXPECT_EQ(kept.crowdedEnds(), 8000u);
}

// A pile of 300 copies of a line, each 0.0005 mm above the last, puts every line of the pile
// beside every end of it. Its ends are crowded and are not looked at for T-junctions, so the
// search looks at a few lines for each other end and not at the pile for each of the pile's 600
// ends. An end beside the middle of the pile, and a T-junction away from it, are still found, by
// the whole check and the kept one alike, when the drawing is checked whole and when the pile
// comes in steps beside it.
TEST(KeptDrawingLint, APilesCrowdedEndsAreNotSearchedForTJunctions)
{
  const auto tGapCount = [](const std::vector<TLintWarning>& warnings) {
    return size_t(std::count_if(warnings.begin(), warnings.end(),
                                [](const TLintWarning& w) { return w.Kind == TLintKind::lkTGap; }));
  };
  EditEditor e;
  addQuietly(e, makeLine({15, 0.3f}, {15, 20}));
  addQuietly(e, makeLine({100, 0}, {130, 0}));
  addQuietly(e, makeLine({115, 0.1f}, {115, 20}));
  KeptDrawingLint stepped;
  const auto check = [&] { return CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings); };
  expectSameWarnings(stepped.run(e.doc(), e.state.document.FIntersections, e.state.settings), check().warnings);
  for (int i = 0; i < 300; ++i) {
    const float y = float(i) * 0.0005f;
    addQuietly(e, makeLine({0, y}, {30, y}));
    if (i % 50 == 49) stepped.run(e.doc(), e.state.document.FIntersections, e.state.settings);
  }
  const LintFindings whole = check();
  EXPECT_EQ(whole.crowdedEnds, 600u);
  EXPECT_GE(tGapCount(whole.warnings), 2u) << "the end beside the pile's middle and the one away from it";
  expectSameWarnings(stepped.run(e.doc(), e.state.document.FIntersections, e.state.settings), whole.warnings);
  EXPECT_EQ(stepped.crowdedEnds(), 600u);

  KeptDrawingLint kept;
  expectSameWarnings(kept.run(e.doc(), e.state.document.FIntersections, e.state.settings), whole.warnings);
  EXPECT_EQ(kept.crowdedEnds(), 600u);
  EXPECT_LT(kept.candidatesLooked(), 2000u) << "the pile's ends were compared with the pile";
}

// An end near more ends of other shapes than the bound (lowered here to 8) is crowded: its gaps
// are left out and the others' are listed. As ends come and go, the ends near them are crowded or
// thinned out, by the whole check and the kept one alike.
TEST(KeptDrawingLint, AnEndNearMoreEndsThanTheBoundHasItsGapsLeftOut)
{
  constexpr size_t kMost = 8;
  EditEditor e;
  // Nine ends at one point and nine 0.1 mm beside them: each is near the nine of the other spot.
  std::vector<TSK_Path*> here, beside;
  for (int i = 0; i < 9; ++i) {
    here.push_back(addQuietly(e, makeLine({0, 0}, {30, float(i)})));
    beside.push_back(addQuietly(e, makeLine({0.1f, 0}, {-30, float(i)})));
  }
  // A gap well away from the spots, which stays listed.
  addQuietly(e, makeLine({0, 50}, {10, 50}));
  addQuietly(e, makeLine({10.1f, 50}, {20, 50}));
  KeptDrawingLint kept(kMost);
  struct Step {
    const char* edit;
    std::function<void()> change;
    size_t gaps;
    size_t crowded;
  };
  const Step steps[] = {
      {"nine near nine", [] {}, 1, 18},
      {"one line beside goes: the ends here are near eight", [&] { e.doc().removeShapes({beside[0]}); }, 1, 8},
      {"one line here goes too: none is crowded", [&] { e.doc().removeShapes({here[0]}); }, 2, 0},
      {"a line comes back beside: the ends here are crowded again",
       [&] {
         beside[0] = addQuietly(e, makeLine({0.1f, 0}, {-30, 20}));
       },
       1, 8},
      {"a line beside moves away: thinned out",
       [&] {
         beside[1]->drawLinePath({5, 5}, {-30, 21});
       },
       2, 0},
      {"and back",
       [&] {
         beside[1]->drawLinePath({0.1f, 0}, {-30, 21});
       },
       1, 8},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.edit);
    step.change();
    const LintFindings whole = CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings, kMost);
    EXPECT_EQ(gapCount(whole.warnings), step.gaps);
    EXPECT_EQ(whole.crowdedEnds, step.crowded);
    expectSameWarnings(kept.run(e.doc(), e.state.document.FIntersections, e.state.settings), whole.warnings);
    EXPECT_EQ(kept.crowdedEnds(), whole.crowdedEnds);
  }

  // Ends in rows 0.1 mm apart, as a fine traced drawing has them, are each near a few others:
  // none is crowded under the usual bound, and every gap is listed.
  EditEditor fine;
  for (int i = 0; i < 60; ++i) addQuietly(fine, makeLine({float(i) * 0.1f, 50}, {float(i) * 0.1f, 80}));
  const LintFindings rows = CheckDrawing(fine.doc(), fine.state.document.FIntersections, fine.state.settings);
  EXPECT_GT(gapCount(rows.warnings), 0u);
  EXPECT_EQ(rows.crowdedEnds, 0u);
  KeptDrawingLint keptFine;
  expectSameWarnings(keptFine.run(fine.doc(), fine.state.document.FIntersections, fine.state.settings), rows.warnings);
}

namespace {

// Random edits of a drawing, each its own undo step: a line's end moved (`movedEnd` gives where,
// none to pick another shape), shapes added (`addShapes`), a shape deleted, four shapes moved
// together by `nudge`. After each the check kept from run to run, walking the drawing every third
// step and told the step's changes otherwise, finds the warnings and the crowded ends of the
// whole check; `seen` gets the whole check's findings.
struct EditWalk {
  std::function<std::optional<TPointF>(const TSK_Path&)> movedEnd;
  std::function<void()> addShapes;
  std::function<TPointF()> nudge;
  std::function<void(const LintFindings&)> seen;
};

void walkEdits(EditEditor& e, std::mt19937& rng, int steps, size_t mostEnds, const EditWalk& walk)
{
  TakeUndoSnapshot(e.ctx);
  KeptDrawingLint kept(mostEnds);
  const auto check = [&](const char* edit, int step, bool told) {
    SCOPED_TRACE(std::string(edit) + " at step " + std::to_string(step));
    TakeUndoSnapshot(e.ctx);
    const LintFindings whole = CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings, mostEnds);
    const auto found =
        told ? kept.runAtStep(e.doc(), e.state.document.FIntersections, e.state.settings, changesOfLastStep(e))
             : kept.run(e.doc(), e.state.document.FIntersections, e.state.settings);
    expectSameWarnings(found, whole.warnings);
    EXPECT_EQ(kept.crowdedEnds(), whole.crowdedEnds);
    walk.seen(whole);
  };
  check("first run", 0, true);
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  const auto anyShape = [&] { return e.doc()[pick(rng) % e.doc().count()]; };
  for (int step = 1; step <= steps; ++step) {
    const bool told = step % 3 != 0;
    switch (step % 4) {
    case 0: { // a line's end moved
      TSK_Path* s = anyShape();
      const std::optional<TPointF> to = isKind(*s, TShapeKind::Line) ? walk.movedEnd(*s) : std::nullopt;
      if (!to) continue;
      renew(e, *s, [&](TSK_Path& line) { line.drawLinePath(line.FStartPt, *to); });
      check("end moved", step, told);
      break;
    }
    case 1: // new shapes at the end of the list
      walk.addShapes();
      check("shapes added", step, told);
      break;
    case 2: { // a shape deleted
      TSK_Path* s = anyShape();
      e.ctx.RemoveIntersectionsOf(s);
      e.doc().removeShapes({s});
      check("shape deleted", step, told);
      break;
    }
    default: { // several shapes moved a little at once
      std::vector<TSK_Path*> moved;
      for (int k = 0; k < 4; ++k) moved.push_back(anyShape());
      moveTogether(e, std::move(moved), walk.nudge());
      check("selection moved", step, told);
      break;
    }
    }
  }
}

} // namespace

// Ends crowded round a few spots, the bound among their counts: every edit crowds some ends and
// thins out others, and the check kept from run to run, walking the drawing or told the step's
// changes, finds the warnings and the crowded ends of the whole check.
TEST(KeptDrawingLint, CrowdedEndsFollowEveryEditAsTheWholeCheckFindsThem)
{
  constexpr size_t kMost = 12;
  EditEditor e;
  std::mt19937 rng(53);
  std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
  std::uniform_int_distribution<int> spot(0, 3);
  const auto at = [&] { return TPointF{float(spot(rng)) * 3 + jitter(rng), float(spot(rng)) * 3 + jitter(rng)}; };
  const auto shape = [&](int i) {
    const TPointF a = at(), b = at();
    return i % 2 ? makeLine(a, b) : makeBezier(a, a + TPointF{1, 2}, b + TPointF{2, -1}, b);
  };
  for (int i = 0; i < 200; ++i) e.add(shape(i));
  std::set<size_t> crowdedCounts;
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  walkEdits(e, rng, 60, kMost,
            {[&](const TSK_Path&) { return std::optional<TPointF>(at()); },
             [&] {
               e.add(shape(pick(rng)));
               e.add(shape(pick(rng)));
             },
             [&] {
               return TPointF{jitter(rng), jitter(rng)};
             },
             [&](const LintFindings& whole) { crowdedCounts.insert(whole.crowdedEnds); }});
  EXPECT_GT(crowdedCounts.size(), 10u) << "the crowded ends changed from edit to edit";
  EXPECT_FALSE(crowdedCounts.count(0)) << "some ends were crowded at every step";
}

// Exact copies meeting at a few points, more at each than a point keeps in a plain list, and
// lines ending beside them: as copies come and go, and ends move onto and off the points, the
// check kept from run to run finds the warnings and the crowded ends of the whole check.
TEST(KeptDrawingLint, EndsAtOnePointFollowEveryEditAsTheWholeCheckFindsThem)
{
  EditEditor e;
  std::mt19937 rng(71);
  std::uniform_int_distribution<int> spot(0, 2);
  std::uniform_real_distribution<float> jitter(-0.12f, 0.12f);
  const auto point = [&] { return TPointF{float(spot(rng)) * 5, 0}; };
  const auto copy = [&](int i) {
    const TPointF a = point();
    return i % 3 ? makeLine(a, a + TPointF{4, 3})
                 : makeBezier(a, a + TPointF{1, 2}, a + TPointF{3, 2}, a + TPointF{4, -3});
  };
  for (int i = 0; i < 150; ++i) e.add(copy(i));
  std::set<size_t> warningCounts;
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  walkEdits(e, rng, 48, kMostLintGapPartners,
            {[&](const TSK_Path&) { // onto a point, or just beside it
               return std::optional<TPointF>(point() + TPointF{jitter(rng), 0});
             },
             [&] {
               for (int k = 0; k < 12; ++k) e.add(copy(pick(rng)));
             },
             [&] {
               return TPointF{jitter(rng), jitter(rng)};
             },
             [&](const LintFindings& whole) { warningCounts.insert(whole.warnings.size()); }});
  EXPECT_GT(warningCounts.size(), 3u) << "the edits changed what the check finds";
}

namespace {

// The drawing check of e, whole and kept, which must agree; gives the whole one's findings and
// the kept one's looks in `keptLooks`.
LintFindings checkBoth(EditEditor& e, size_t& keptLooks)
{
  const LintFindings whole = CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings);
  KeptDrawingLint kept;
  expectSameWarnings(kept.run(e.doc(), e.state.document.FIntersections, e.state.settings), whole.warnings);
  EXPECT_EQ(kept.crowdedEnds(), whole.crowdedEnds);
  keptLooks = kept.pairLooks();
  return whole;
}

} // namespace

// Ends at one point count one by one: copies at A and lines ending 0.1 mm away at B. An end at B
// near more than 64 ends at A is crowded; a short line from A to B is not near itself, so its end
// at B counts only the copies.
TEST(DrawingLint, EndsAtOnePointCountEachForTheGapsAndTheCrowding)
{
  struct Case {
    const char* drawing;
    int copies;
    int atB;
    bool shortLine;
    size_t gaps;
    size_t crowded;
  };
  const Case cases[] = {
      {"40 copies beside 3 ends: one spot of gaps", 40, 3, false, 1, 0},
      {"64 copies beside 1 end", 64, 1, false, 1, 0},
      {"65 copies crowd the end beside them", 65, 1, false, 0, 1},
      {"70 copies crowd 3 ends beside them", 70, 3, false, 0, 3},
      {"64 copies and a short line across: its own start does not count", 64, 0, true, 1, 0},
      {"65 copies and a short line across", 65, 0, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawing);
    EditEditor e;
    for (int i = 0; i < c.copies; ++i) addQuietly(e, makeBezier({0, 0}, {3, 4}, {6, -4}, {9, 0}));
    for (int i = 0; i < c.atB; ++i) addQuietly(e, makeBezier({-0.1f, 0}, {-3, 4}, {-6, -4}, {-9, float(i)}));
    if (c.shortLine) addQuietly(e, makeLine({0, 0}, {-0.1f, 0}));
    size_t looks = 0;
    const LintFindings found = checkBoth(e, looks);
    EXPECT_EQ(gapCount(found.warnings), c.gaps);
    EXPECT_EQ(found.crowdedEnds, c.crowded);
  }
}

// A pile of exact copies of a short line, and a star of lines from one centre, whose ends at the
// centre are joined: no gap and no crowded end. The gap search looks at each point once however
// many ends lie there, so its looks grow as the ends do, not as their pairs.
TEST(DrawingLint, EndsAtOnePointAreLookedAtOnceForTheirGaps)
{
  const auto pile = [](EditEditor& e, int n) {
    for (int i = 0; i < n; ++i) addQuietly(e, makeLine({0, 0}, {1, 0}));
  };
  const auto star = [](EditEditor& e, int n) {
    for (int i = 0; i < n; ++i) {
      const double a = 2 * 3.14159265358979 * i / n;
      addQuietly(e, makeLine({0, 0}, {float(100 * std::cos(a)), float(100 * std::sin(a))}));
    }
  };
  for (const auto& [name, draw] :
       std::vector<std::pair<const char*, std::function<void(EditEditor&, int)>>>{{"pile", pile}, {"star", star}}) {
    SCOPED_TRACE(name);
    for (const int n : {250, 1000}) {
      SCOPED_TRACE(n);
      EditEditor e;
      draw(e, n);
      size_t keptLooks = 0;
      const LintFindings found = checkBoth(e, keptLooks);
      EXPECT_EQ(gapCount(found.warnings), 0u);
      EXPECT_EQ(found.crowdedEnds, 0u);
      // Looking at every pair of ends at one point would be n looks for each end.
      const size_t ends = 2 * size_t(n);
      EXPECT_LE(found.pairLooks, 8 * ends);
      EXPECT_LE(keptLooks, 8 * ends);
    }
  }
}
