// The drawing check: the tolerances of each kind of warning, one warning per spot, and the fix
// of one shape (which end of a near-axis line moves, a line's end joining an arc's end). The
// indexed check gives exactly the warnings of comparing every end with every shape, and the check
// kept from run to run those of the whole check after every kind of edit, whether it walks the
// drawing or is told what an undo step changed; it takes a step's word only for the step right
// after its last run. Only the gaps and T-junctions between shapes lying over one another (a pile
// of copies) are left out, and their ends counted: every other gap, beside a pile or among many
// ends, is listed. The first whole check of a pile of split copies is bounded and counts the shapes
// it left out, and an edit far from such a pile costs the kept check no more than the pile grows.
#include "tools/DrawingLint.h"

#include "EditTestSupport.h"
#include "document/DocumentState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/SKIntersections.h"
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

// The check as its rules read, comparing every pair: shapes lying over one another give each other
// no gap and no T-junction.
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
          if (IsNearPoint(p, q) && !LieOverOneAnother(*targets[i], *targets[j])) add(TLintKind::lkGap, (p + q) / 2.0f);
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
        if (IsNearPoint(p, c) && !IsClosePoint(c, line->FStartPt) && !IsClosePoint(c, line->FEndPt) &&
            !LieOverOneAnother(*s, *line))
          add(TLintKind::lkTGap, c);
      }
      // The nearest arc beside the end, of those not lying over its shape.
      const TSK_Path* nearest = nullptr;
      TPointF at;
      for (TSK_Path* arc : targets) {
        if (arc == s || !isKind(*arc, TShapeKind::Arc) || LieOverOneAnother(*s, *arc)) continue;
        const float r = (arc->FWidth + arc->FHeight) / 2.0f;
        if (!(r > 0.0f) || p == arc->FCenter) continue;
        const TPointF c = arc->FCenter + UnitVector(arc->FCenter, p) * r;
        if (!IsNearPoint(p, c) || nearEnd(*arc, c) || !IsPointOnArc(c, arc)) continue;
        if (!nearest || PointDistance(p, c) < PointDistance(p, at)) {
          nearest = arc;
          at = c;
        }
      }
      if (nearest) add(TLintKind::lkTGap, at);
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

namespace {

// The drawing check of e, whole and kept, which must agree; gives the whole one's findings and
// the kept one's looks in `keptLooks`.
LintFindings checkBoth(EditEditor& e, size_t& keptLooks)
{
  const LintFindings whole = CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings);
  KeptDrawingLint kept;
  expectSameWarnings(kept.run(e.doc(), e.state.document.FIntersections, e.state.settings), whole.warnings);
  EXPECT_EQ(kept.overlaidEnds(), whole.overlaidEnds);
  keptLooks = kept.pairLooks();
  return whole;
}

} // namespace

// A drawing of 5,000 short lines in chains of 50, each 0.1 mm short of the next: 4,900 gaps. Beside
// it a pile of 4,000 copies of a curve, each 0.001 mm beside the last, as an import of copies over
// one another brings them: each end of the pile is near some 300 others. The gaps between the
// copies are left out; every gap of the lines is listed, by the whole check and the kept one
// alike, and the ends of the pile are counted for the banner.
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
  EXPECT_EQ(lines.overlaidEnds, 0u);
  expectSameWarnings(run(), lines.warnings);

  for (int i = 0; i < 4000; ++i) {
    const float d = float(i) * 0.001f;
    addQuietly(e, makeBezier({100 + d, 0}, {110 + d, 20}, {120 + d, -20}, {130 + d, 0}));
  }
  const LintFindings both = check();
  EXPECT_EQ(gapCount(both.warnings), 4900u);
  EXPECT_EQ(both.warnings, lines.warnings) << "the lines' warnings, nothing of the pile";
  EXPECT_EQ(both.overlaidEnds, 8000u);
  expectSameWarnings(run(), both.warnings);
  EXPECT_EQ(kept.overlaidEnds(), 8000u);
}

// A pile of 300 copies of a line, each 0.0005 mm above the last, puts every line of the pile
// beside every end of it. The lines of the pile lie over its ends' own shapes and give them no
// T-junction (the banner tells the pile's ends); every other line does. An end beside the middle of
// the pile, and a T-junction away from it, are found, by the whole check and the kept one alike,
// when the drawing is checked whole and when the pile comes in steps beside it.
TEST(KeptDrawingLint, APilesOwnLinesGiveItsEndsNoTJunctions)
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
  EXPECT_EQ(whole.overlaidEnds, 600u);
  EXPECT_GE(tGapCount(whole.warnings), 2u) << "the end beside the pile's middle and the one away from it";
  expectSameWarnings(stepped.run(e.doc(), e.state.document.FIntersections, e.state.settings), whole.warnings);
  EXPECT_EQ(stepped.overlaidEnds(), 600u);

  KeptDrawingLint kept;
  expectSameWarnings(kept.run(e.doc(), e.state.document.FIntersections, e.state.settings), whole.warnings);
  EXPECT_EQ(kept.overlaidEnds(), 600u);
  // Each end of the pile looks at the lines of the pile once.
  EXPECT_LE(kept.candidatesLooked(), 2u * 600u * 303u);
}

// Two shapes lie over one another when their ends and the points along them match within
// 0.2 mm and within half their size, either way round: then their gaps are left out and their
// ends counted; otherwise their gaps are listed.
TEST(DrawingLint, OnlyShapesLyingOverOneAnotherHaveTheirGapsLeftOut)
{
  struct Case {
    const char* shapes;
    std::function<std::unique_ptr<TSK_Path>()> first, second;
    bool over;
  };
  const TPointF d{0.1f, 0.05f};
  const auto curve = [](TPointF at) {
    return makeBezier(at, at + TPointF{3, 4}, at + TPointF{6, -4}, at + TPointF{9, 0});
  };
  const Case cases[] = {
      {"a curve and its copy 0.11 mm away",
       [&] {
         return curve({0, 0});
       },
       [&] { return curve(d); }, true},
      {"a curve and its copy turned round",
       [&] {
         return curve({0, 0});
       },
       [&] {
         return makeBezier(TPointF{9, 0} + d, TPointF{6, -4} + d, TPointF{3, 4} + d, d);
       },
       true},
      {"a curve and one bulging the other way between the same ends",
       [&] {
         return curve({0, 0});
       },
       [&] {
         return makeBezier(d, d + TPointF{3, -4}, d + TPointF{6, 4}, d + TPointF{9, 0});
       },
       false},
      {"a line and a straight curve over it",
       [] {
         return makeLine({0, 0}, {9, 0});
       },
       [&] {
         return makeBezier(d, d + TPointF{3, 0}, d + TPointF{6, 0}, d + TPointF{9, 0});
       },
       true},
      {"an arc and its copy",
       [] {
         return makeArc({0, 0}, 5, 0, 120);
       },
       [] {
         auto arc = makeArc({0.1f, 0}, 5, 0, 120);
         return arc;
       },
       true},
      {"an arc and a line between its ends",
       [] {
         return makeArc({0, 0}, 5, 0, 120);
       },
       [] {
         return makeLine({5.1f, 0}, {-2.5f, 4.33f});
       },
       false},
      {"two lines from one end in other ways",
       [] {
         return makeLine({0, 0}, {9, 0});
       },
       [] {
         return makeLine({0.1f, 0}, {9, 3});
       },
       false},
      {"two tiny lines side by side, farther apart than their length",
       [] {
         return makeLine({0, 0}, {0.09f, 0});
       },
       [] {
         return makeLine({0.12f, 0}, {0.21f, 0});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shapes);
    EditEditor e;
    const TSK_Path* first = addQuietly(e, c.first());
    const TSK_Path* second = addQuietly(e, c.second());
    EXPECT_EQ(LieOverOneAnother(*first, *second), c.over);
    EXPECT_EQ(LieOverOneAnother(*second, *first), c.over);
    size_t looks = 0;
    const LintFindings found = checkBoth(e, looks);
    EXPECT_EQ(gapCount(found.warnings) == 0, c.over);
    EXPECT_EQ(found.overlaidEnds, c.over ? 4u : 0u);
  }
}

namespace {

// Random edits of a drawing, each its own undo step: a line's end moved (`movedEnd` gives where,
// none to pick another shape), shapes added (`addShapes`), a shape deleted, four shapes moved
// together by `nudge`. After each the check kept from run to run, walking the drawing every third
// step and told the step's changes otherwise, finds the warnings and the overlaid ends of the
// whole check; `seen` gets the whole check's findings. With a bound, the kept check's whole checks
// are bounded by it: the first leaves out what the whole check within the bound leaves out, and
// after each edit the kept check finds what the whole check of the same targets left out finds.
struct EditWalk {
  std::function<std::optional<TPointF>(const TSK_Path&)> movedEnd;
  std::function<void()> addShapes;
  std::function<TPointF()> nudge;
  std::function<void(const LintFindings&)> seen;
};

void walkEdits(EditEditor& e, std::mt19937& rng, int steps, const EditWalk& walk,
               const std::optional<LintBound>& bound = std::nullopt)
{
  TakeUndoSnapshot(e.ctx);
  KeptDrawingLint kept;
  if (bound) kept.setBound(*bound);
  const auto check = [&](const char* edit, int step, bool told) {
    SCOPED_TRACE(std::string(edit) + " at step " + std::to_string(step));
    TakeUndoSnapshot(e.ctx);
    const auto found =
        told ? kept.runAtStep(e.doc(), e.state.document.FIntersections, e.state.settings, changesOfLastStep(e))
             : kept.run(e.doc(), e.state.document.FIntersections, e.state.settings);
    const LintFindings whole = bound ? CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings,
                                                    LintBound::none(), &kept.leftOut())
                                     : CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings);
    expectSameWarnings(found, whole.warnings);
    EXPECT_EQ(kept.overlaidEnds(), whole.overlaidEnds);
    EXPECT_EQ(kept.shapesLeftOut(), whole.shapesLeftOut);
    walk.seen(whole);
  };
  check("first run", 0, true);
  if (bound) {
    const LintFindings bounded = CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings, *bound);
    expectSameWarnings(kept.run(e.doc(), e.state.document.FIntersections, e.state.settings), bounded.warnings);
    EXPECT_GT(bounded.shapesLeftOut, 0u) << "the bound left some of the pile out";
    EXPECT_EQ(kept.shapesLeftOut(), bounded.shapesLeftOut);
  }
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

// Shapes between a few spots, many lying over one another and many not: every edit puts some
// shapes over others and takes others away, and the check kept from run to run, walking the
// drawing or told the step's changes, finds the warnings and the overlaid ends of the whole check.
TEST(KeptDrawingLint, OverlaidEndsFollowEveryEditAsTheWholeCheckFindsThem)
{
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
  std::set<size_t> overlaidCounts;
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  walkEdits(e, rng, 60,
            {[&](const TSK_Path&) { return std::optional<TPointF>(at()); },
             [&] {
               e.add(shape(pick(rng)));
               e.add(shape(pick(rng)));
             },
             [&] {
               return TPointF{jitter(rng), jitter(rng)};
             },
             [&](const LintFindings& whole) { overlaidCounts.insert(whole.overlaidEnds); }});
  EXPECT_GT(overlaidCounts.size(), 5u) << "the overlaid ends changed from edit to edit";
  EXPECT_FALSE(overlaidCounts.count(0)) << "some shapes lay over others at every step";
}

// Exact copies meeting at a few points, more at each than a point keeps in a plain list, and
// lines ending beside them: as copies come and go, and ends move onto and off the points, the
// check kept from run to run finds the warnings and the overlaid ends of the whole check.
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
  walkEdits(e, rng, 48,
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

// Two lines ending 0.1 mm apart, one of their ends 0.15 mm from the ends of a pile of 300 copies
// of a curve (exact copies, or each 0.0005 mm beside the last): the lines' gap is listed with the
// pile as without it, and so are the gaps between the lines and the pile, which lie over nothing.
// Only the gaps between the copies are left out, and only the copies' ends counted. The whole
// check and the kept one agree, the kept one also when the pile comes in steps.
TEST(DrawingLint, AGapBesideAPileIsListedWithThePile)
{
  const TLintWarning linesGap{
      {0.05f, 0}, TLintKind::lkGap, "Gap 0.1000 mm  endpoints (0.00000, 0.00000)/(0.10000, 0.00000)"};
  struct Case {
    const char* pile;
    int copies;
    float apart;
    size_t overlaid;
  };
  const Case cases[] = {
      {"no pile", 0, 0, 0},
      {"300 exact copies", 300, 0, 0},
      {"300 copies 0.0005 mm apart", 300, 0.0005f, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pile);
    EditEditor e;
    addQuietly(e, makeLine({-20, 0}, {0, 0}));
    addQuietly(e, makeLine({0.1f, 0}, {20, 3}));
    KeptDrawingLint stepped;
    for (int i = 0; i < c.copies; ++i) {
      const TPointF at{float(i) * c.apart, 0.15f};
      addQuietly(e, makeBezier(at, at + TPointF{-2, 4}, at + TPointF{-6, 2}, at + TPointF{-8, 9}));
      if (i % 60 == 59) stepped.run(e.doc(), e.state.document.FIntersections, e.state.settings);
    }
    size_t looks = 0;
    const LintFindings found = checkBoth(e, looks);
    ASSERT_FALSE(found.warnings.empty());
    EXPECT_EQ(found.warnings.front(), linesGap) << "the lines' gap, first as the lines come first";
    EXPECT_EQ(found.overlaidEnds, c.overlaid);
    EXPECT_GT(gapCount(found.warnings), c.copies > 0 ? 1u : 0u) << "the lines' gaps with the pile";
    if (c.apart == 0) {
      // Nothing lies over anything but exact copies, whose ends meet: every gap is listed.
      const auto expected = lintByEveryPair(e.doc(), e.state.document.FIntersections);
      ASSERT_EQ(found.warnings.size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(found.warnings[i].Point, expected[i].second) << i;
    }
    expectSameWarnings(stepped.run(e.doc(), e.state.document.FIntersections, e.state.settings), found.warnings);
    EXPECT_EQ(stepped.overlaidEnds(), c.overlaid);
  }
}

// A fan of lines 10 mm long starting on a circle of radius 0.06 mm (150 lines) or 0.05 mm (100
// lines): their starts lie 0.05 to 0.12 mm apart across the circle, each near dozens of others,
// but no line lies over another. Every gap is listed as comparing every pair lists it, nothing is
// counted as left out (no banner), and the kept check agrees, checked whole and as the lines come.
TEST(DrawingLint, AFanOfLinesFromATinyCircleWarnsEveryGap)
{
  struct Case {
    int lines;
    float radius;
  };
  for (const Case& c : {Case{150, 0.06f}, Case{100, 0.05f}}) {
    SCOPED_TRACE(c.lines);
    EditEditor e;
    KeptDrawingLint stepped;
    for (int i = 0; i < c.lines; ++i) {
      const double a = 2 * 3.14159265358979 * i / c.lines;
      const TPointF u{float(std::cos(a)), float(std::sin(a))};
      addQuietly(e, makeLine(u * c.radius, u * (c.radius + 10)));
      if (i % 40 == 39) stepped.run(e.doc(), e.state.document.FIntersections, e.state.settings);
    }
    size_t looks = 0;
    const LintFindings found = checkBoth(e, looks);
    EXPECT_EQ(found.overlaidEnds, 0u);
    const auto expected = lintByEveryPair(e.doc(), e.state.document.FIntersections);
    ASSERT_GT(gapCount(found.warnings), 0u);
    ASSERT_EQ(found.warnings.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(found.warnings[i].Kind, expected[i].first);
      EXPECT_EQ(found.warnings[i].Point, expected[i].second);
    }
    expectSameWarnings(stepped.run(e.doc(), e.state.document.FIntersections, e.state.settings), found.warnings);
    EXPECT_EQ(stepped.overlaidEnds(), 0u);
  }
}

// The fan and the gap beside a pile of line copies under random edits: line ends moved onto and
// beside the fan's centre and the pile's ends, lines and copies added, shapes deleted and moved.
// The check kept from run to run, walking the drawing or told the step's changes, finds the
// warnings and the overlaid ends of the whole check at every step.
TEST(KeptDrawingLint, AFanAndAGapBesideAPileFollowEveryEditAsTheWholeCheckFindsThem)
{
  EditEditor e;
  std::mt19937 rng(97);
  const auto fanLine = [](int i) {
    const double a = 2 * 3.14159265358979 * i / 150;
    const TPointF u{float(std::cos(a)), float(std::sin(a))};
    return makeLine(u * 0.06f, u * 10.06f);
  };
  const auto copy = [](int i) {
    const float y = 20 + float(i % 300) * 0.0005f;
    return makeLine({0, y}, {-30, y + 5});
  };
  for (int i = 0; i < 150; ++i) addQuietly(e, fanLine(i));
  for (int i = 0; i < 300; ++i) addQuietly(e, copy(i));
  addQuietly(e, makeLine({0.1f, 19.85f}, {20, 19.85f}));
  addQuietly(e, makeLine({0.2f, 19.85f}, {20, 10}));
  std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  const auto spot = [&] { return pick(rng) % 2 ? TPointF{0, 0} : TPointF{0.05f, 19.9f}; };
  std::set<size_t> warningCounts, overlaidCounts;
  walkEdits(e, rng, 36,
            {[&](const TSK_Path&) {
               return std::optional<TPointF>(spot() + TPointF{jitter(rng), jitter(rng)});
             },
             [&] {
               addQuietly(e, fanLine(pick(rng)));
               addQuietly(e, copy(pick(rng)));
               addQuietly(e, makeLine(spot() + TPointF{jitter(rng), jitter(rng)}, {15, float(pick(rng) % 30)}));
             },
             [&] {
               return TPointF{jitter(rng) / 3, jitter(rng) / 3};
             },
             [&](const LintFindings& whole) {
               warningCounts.insert(whole.warnings.size());
               overlaidCounts.insert(whole.overlaidEnds);
             }});
  EXPECT_GT(warningCounts.size(), 5u) << "the edits changed what the check finds";
  EXPECT_GT(overlaidCounts.size(), 3u) << "the edits changed the pile";
}

// A pile of exact copies of a short line, and a star of lines from one centre, whose ends at the
// centre are joined: no gap and no end left out. The gap search looks at each point once however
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
      EXPECT_EQ(found.overlaidEnds, 0u);
      // Looking at every pair of ends at one point would be n looks for each end.
      const size_t ends = 2 * size_t(n);
      EXPECT_LE(found.pairLooks, 8 * ends);
      EXPECT_LE(keptLooks, 8 * ends);
    }
  }
}

namespace {

// Copies of the line from a to b, each moved 0.001 to 0.1 mm in a random direction and split in
// two at a random point: the starts, the ends and the cuts of the copies crowd together with gaps
// and T-junctions among them, yet no two pieces lie over one another unless their cuts nearly
// meet.
std::vector<std::unique_ptr<TSK_Path>> splitCopies(int copies, std::mt19937& rng, TPointF a = {0, 0},
                                                   TPointF b = {50, 20})
{
  std::uniform_real_distribution<double> turn(0, 2 * 3.14159265358979);
  std::uniform_real_distribution<double> by(0.001, 0.1);
  std::uniform_real_distribution<float> cut(0.05f, 0.95f);
  std::vector<std::unique_ptr<TSK_Path>> pieces;
  for (int i = 0; i < copies; ++i) {
    const double angle = turn(rng), distance = by(rng);
    const TPointF d{float(distance * std::cos(angle)), float(distance * std::sin(angle))};
    const TPointF from = a + d, to = b + d;
    const TPointF at = from + (to - from) * cut(rng);
    pieces.push_back(makeLine(from, at));
    pieces.push_back(makeLine(at, to));
  }
  return pieces;
}

} // namespace

// A pile of 60 split copies beside a crowd of lines, arcs and curves, under random edits: ends
// moved into the pile and out of it, split copies added, shapes deleted and moved. The check kept
// from run to run, walking the drawing or told the step's changes, finds the warnings and the
// overlaid ends of the whole check at every step; and so it does when its first whole check was
// bounded and left part of the pile out, which stays out until it changes.
TEST(KeptDrawingLint, ASplitCopyPileFollowsEveryEditAsTheWholeCheckFindsIt)
{
  for (const bool bounded : {false, true}) {
    SCOPED_TRACE(bounded ? "bounded" : "whole");
    EditEditor e;
    std::mt19937 rng(bounded ? 97 : 89);
    for (int i = 0; i < 60; ++i) e.add(crowdShape(i, rng));
    for (auto& piece : splitCopies(60, rng, {10, 10}, {30, 18})) e.add(std::move(piece));
    std::uniform_real_distribution<float> along(0.0f, 1.0f);
    std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
    std::set<size_t> warningCounts;
    std::optional<LintBound> bound;
    if (bounded) bound = LintBound{2000, 4, 1'000'000, 1000};
    walkEdits(e, rng, 40,
              {[&](const TSK_Path&) { // onto the pile's line, or near one of its ends
                 const TPointF p = TPointF{10, 10} + TPointF{20, 8} * along(rng);
                 return std::optional<TPointF>(p + TPointF{jitter(rng), jitter(rng)});
               },
               [&] {
                 for (auto& piece : splitCopies(2, rng, {10, 10}, {30, 18})) e.add(std::move(piece));
               },
               [&] {
                 return TPointF{jitter(rng), jitter(rng)};
               },
               [&](const LintFindings& whole) { warningCounts.insert(whole.warnings.size()); }},
              bound);
    EXPECT_GT(warningCounts.size(), 3u) << "the edits changed what the check finds";
  }
}

// A line drawn far from a pile of split copies, one undo step at a time: the kept check adds,
// drops and compares the warnings near that line only, so its work for each such edit stays the
// same beside a pile four times as large (it grows no faster than the pile), and it still finds
// what the whole check finds.
TEST(KeptDrawingLint, AnEditFarFromASplitCopyPileTouchesOnlyWhatItChanges)
{
  const auto workOfAnEdit = [](int copies) {
    EditEditor e;
    std::mt19937 rng(5);
    for (auto& piece : splitCopies(copies, rng)) addQuietly(e, std::move(piece));
    TakeUndoSnapshot(e.ctx);
    KeptDrawingLint kept;
    const auto run = [&] {
      return kept.runAtStep(e.doc(), e.state.document.FIntersections, e.state.settings, changesOfLastStep(e));
    };
    run();
    EXPECT_EQ(kept.shapesLeftOut(), 0u) << "the pile is checked whole";
    const auto work = [&] { return kept.recordsTouched() + kept.candidatesLooked() + kept.pairLooks(); };
    const size_t before = work();
    constexpr int kEdits = 4;
    for (int i = 0; i < kEdits; ++i) {
      // A line just off the horizontal, with its warning, and ends 0.1 mm from the last one's.
      const float x = 200.0f + 30.1f * float(i);
      addQuietly(e, makeLine({x, 200}, {x + 30, 200.1f}));
      TakeUndoSnapshot(e.ctx);
      run();
    }
    const size_t perEdit = (work() - before) / kEdits;
    const auto warnings = run();
    expectSameWarnings(warnings, lint(e));
    return perEdit;
  };
  const size_t small = workOfAnEdit(60);
  const size_t large = workOfAnEdit(240);
  EXPECT_GT(small, 0u);
  EXPECT_LE(large, 4 * small) << "an edit far from the pile costs more than the pile grew";
  EXPECT_LE(large, 2 * small + 64) << "an edit far from the pile costs more as the pile grows";
}

// The first whole check of a pile of split copies is bounded as an open's intersections are: the
// targets past the bound, in document order, are left out of the gap and T-junction search and
// counted, by the whole check and the kept one alike; a drawing of the same number of shapes that
// is no pile is checked whole. A left-out piece that is moved is checked from then on.
TEST(KeptDrawingLint, TheFirstWholeCheckOfASplitCopyPileIsBoundedAndTellsWhatItLeftOut)
{
  const LintBound bound{20'000, 16, 2'000'000, 1000};
  EditEditor e;
  std::mt19937 rng(13);
  for (auto& piece : splitCopies(200, rng)) addQuietly(e, std::move(piece));
  const LintFindings whole = CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings, bound);
  EXPECT_GT(whole.shapesLeftOut, 100u);
  EXPECT_LT(whole.shapesLeftOut, 400u);
  EXPECT_GT(whole.warnings.size(), 0u) << "the pieces taken in are checked";
  KeptDrawingLint kept;
  kept.setBound(bound);
  expectSameWarnings(kept.run(e.doc(), e.state.document.FIntersections, e.state.settings), whole.warnings);
  EXPECT_EQ(kept.shapesLeftOut(), whole.shapesLeftOut);
  // The last piece is left out; moved, it is checked.
  TSK_Path* last = e.doc()[e.doc().count() - 1];
  ASSERT_TRUE(kept.leftOut().count(last));
  last->drawLinePath(last->FStartPt + TPointF{0.01f, 0}, last->FEndPt + TPointF{0.01f, 0});
  const auto after = kept.run(e.doc(), e.state.document.FIntersections, e.state.settings);
  EXPECT_FALSE(kept.leftOut().count(last));
  EXPECT_EQ(kept.shapesLeftOut(), whole.shapesLeftOut - 1);
  expectSameWarnings(after, CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings, LintBound::none(),
                                         &kept.leftOut())
                                .warnings);

  // 400 lines in a grid, each end 0.1 mm from the next line's: every gap found, nothing left out.
  EditEditor grid;
  for (int i = 0; i < 400; ++i) {
    const float x = float(i % 20) * 10.1f, y = float(i / 20) * 3.0f;
    addQuietly(grid, makeLine({x, y}, {x + 10, y}));
  }
  const LintFindings sheet = CheckDrawing(grid.doc(), grid.state.document.FIntersections, grid.state.settings, bound);
  EXPECT_EQ(sheet.shapesLeftOut, 0u);
  EXPECT_EQ(gapCount(sheet.warnings), 380u);
  // The default bound takes in the whole 1,000-shape pile.
  EditEditor pile;
  for (auto& piece : splitCopies(500, rng)) addQuietly(pile, std::move(piece));
  EXPECT_EQ(LintReach(
                [&] {
                  std::vector<const TSK_Path*> targets(pile.doc().begin(), pile.doc().end());
                  return targets;
                }(),
                LintBound{}),
            1000u);
}

// Two copies of a 50 mm line lie over one another and end 0.1 mm short of the middle of a third
// line: each end gives a T-junction on the third line, as the single line or copies 0.03 mm apart
// (whose ends count as joined) do. Only the gap between the copies is left out (and told).
TEST(DrawingLint, ADoubledLinesEndsBesideAnotherLineGiveTJunctions)
{
  struct Case {
    const char* name;
    std::vector<float> copies; // the copies' distances above the first line
    size_t overlaidEnds;
  };
  for (const Case& c :
       std::vector<Case>{{"single", {0.0f}, 0}, {"0.03 apart", {0.0f, 0.03f}, 0}, {"0.1 apart", {0.0f, 0.1f}, 4}}) {
    SCOPED_TRACE(c.name);
    EditEditor e;
    e.add(makeLine({0, -25}, {0, 25}));
    for (const float y : c.copies) e.add(makeLine({0.1f, y}, {50.1f, y}));
    const LintFindings whole = CheckDrawing(e.doc(), e.state.document.FIntersections, e.state.settings);
    EXPECT_EQ(whole.overlaidEnds, c.overlaidEnds);
    EXPECT_EQ(gapCount(whole.warnings), 0u);
    std::vector<TPointF> tGaps;
    for (const TLintWarning& w : whole.warnings)
      if (w.Kind == TLintKind::lkTGap) tGaps.push_back(w.Point);
    ASSERT_FALSE(tGaps.empty()) << "no T-junction listed";
    expectNear(tGaps[0], TPointF{0, 0}, 1e-6f);
    if (c.copies.size() == 2 && c.copies[1] > 0.05f) {
      ASSERT_EQ(tGaps.size(), 2u);
      expectNear(tGaps[1], TPointF{0, 0.1f}, 1e-6f);
    }
    KeptDrawingLint kept;
    expectSameWarnings(kept.run(e.doc(), e.state.document.FIntersections, e.state.settings), whole.warnings);
    EXPECT_EQ(kept.overlaidEnds(), whole.overlaidEnds);
  }
}
