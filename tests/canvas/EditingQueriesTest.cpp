// Geometry of the editing tools: nearest points by kind, hole cut points, the cut points along
// an outline and on both sides of a click, the straight piece through a point, the curve joined
// at an edited end with its mirrored handle, control-point edits with their intersection upkeep,
// merging collinear lines, perpendicular offsets, extended-line crossings, DirectionAndAngle and
// ParseFirstNumber.
#include "canvas/EditingQueries.h"

#include "CanvasDrawing.h"
#include "geometry/GeometryHelpers.h"

#include <gtest/gtest.h>

using namespace skivora;
using skivora::test::CanvasDrawing;

namespace {

// Compares each coordinate by itself, so the tolerance bounds the x and y errors separately, not
// the distance. Both messages print the whole point, because one failed coordinate says little
// about where the result landed.
void expectNear(TPointF actual, TPointF expected, float tolerance = 1e-4f)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x of (" << actual.x << ", " << actual.y << ")";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y of (" << actual.x << ", " << actual.y << ")";
}

// The context works on the drawing's own shapes and intersection records, so an edit through it
// shows up in d afterwards. The drag info may be null, and the mandala callback starts empty;
// tests that need it assign it on a copy.
ShapeEditContext editOf(CanvasDrawing& d, TBezierEditingInfo* info = nullptr)
{
  return ShapeEditContext{d.doc, d.isecs, info, false, {}};
}

} // namespace

TEST(EditingQueries, NearestPointByKind)
{
  CanvasDrawing d;
  TSK_Path* line = d.line({0, 0}, {10, 0});
  // The foot of the perpendicular is clamped to the segment: x = 4 lies inside and is kept, while
  // -4 and 14 fall back to the ends 0 and 10.
  expectNear(NearestPointOnShape(line, {4, 3}), {4, 0});
  expectNear(NearestPointOnShape(line, {-4, 3}), {0, 0});
  expectNear(NearestPointOnShape(line, {14, -3}), {10, 0});
  // A line without length has no direction to project on, so the queried point itself comes back,
  // not the line's position (1, 1).
  TSK_Path* zero = d.line({1, 1}, {1, 1});
  expectNear(NearestPointOnShape(zero, {4, 3}), {4, 3});

  TSK_Path* arc = d.arc({0, 0}, 10, 0, 90);
  // The full circle, outside the sweep; the centre itself stays.
  expectNear(NearestPointOnShape(arc, {0, -20}), {0, -10});
  expectNear(NearestPointOnShape(arc, {0, 0}), {0, 0});
  TSK_Path* ellipse = d.add([] {
    auto s = std::make_unique<TSK_Path>(0, 0, 1.0f, TStrokeDash::Solid, 0);
    s->drawEllipsePath({0, 0}, 20, 12); // mean radius 8
    return s;
  }());
  // An ellipse is treated as a circle of its mean radius: half axes 10 and 6 give 8, so the answer
  // is (8, 0) although the outline reaches x = 10.
  expectNear(NearestPointOnShape(ellipse, {20, 0}), {8, 0});
  TSK_Path* dot = d.dot({5, 5});
  expectNear(NearestPointOnShape(dot, {6, 6}), {6, 6});
  expectNear(NearestPointOnShape(nullptr, {6, 6}), {6, 6});

  TSK_Path* curve = d.bezier({0, 0}, {0, 10}, {10, 10}, {10, 0});
  // The curve peaks at t = 0.5, where x = 0.375·10 + 0.125·10 = 5 and y = 0.375·10 + 0.375·10 =
  // 7.5.
  const TPointF q = NearestPointOnShape(curve, {5, 20});
  EXPECT_NEAR(q.x, 5, 0.05);
  EXPECT_NEAR(q.y, 7.5, 0.05);
}

TEST(EditingQueries, HoleCutPointsOfALine)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "hidden", false);
  TSK_Path* line = d.line({0, 0}, {10, 0});
  // A centre 0.4 mm from the line cuts it at its foot, while the next one at 0.6 mm is too far
  // away.
  d.hole({3, 0.4f});
  d.hole({5, 0.6f});
  d.hole({0.03f, 0.1f}); // at the line's start
  // This centre is close enough to cut, but it lies on the layer that was added as not visible.
  d.hole({7, 0.1f}, 1);
  std::vector<TPointF> cuts;
  AddCentreCutPoints(d.doc, line, cuts);
  ASSERT_EQ(cuts.size(), 1u);
  expectNear(cuts[0], {3, 0});

  TSK_Path* arc = d.arc({0, 0}, 10, 0, 90);
  d.hole({0, -10.2f}); // beside the arc's circle but off its sweep
  d.hole({0, 10.2f});  // at its end
  // The centre is 10.18 mm from the arc's centre, so within reach of the radius 10. The cut is its
  // projection at 45°, 10·0.70711 on both axes. The holes made for the line lie well inside the
  // circle and don't count here.
  d.hole({7.2f, 7.2f});
  cuts.clear();
  AddCentreCutPoints(d.doc, arc, cuts);
  ASSERT_EQ(cuts.size(), 1u);
  expectNear(cuts[0], {7.0711f, 7.0711f}, 1e-3f);
  cuts.clear();
  AddCentreCutPoints(d.doc, d.dot({1, 1}), cuts);
  EXPECT_TRUE(cuts.empty());
}

TEST(EditingQueries, SplitALineAtTheCutPointsAroundTheClick)
{
  CanvasDrawing d;
  TSK_Path* line = d.line({0, 0}, {10, 0});
  TSK_Path* cross = d.line({5, -5}, {5, 5});
  // The record is entered by hand, so the split depends on the stored point alone and not on the
  // intersection search.
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{5, 0}, line, cross));
  TPointF s{-1, -1}, e{-1, -1};
  // The click at x = 2 lies between the start and the cut at 5, so the missing cut on the left is
  // replaced by the line's own start. The click at 7 below is the mirror case.
  ASSERT_TRUE(SplitAtIntersections(d.doc, d.isecs, *line, {2, 0}, s, e));
  EXPECT_EQ(s, TPointF(0, 0));
  EXPECT_EQ(e, TPointF(5, 0));
  ASSERT_TRUE(SplitAtIntersections(d.doc, d.isecs, *line, {7, 0}, s, e));
  EXPECT_EQ(s, TPointF(5, 0));
  EXPECT_EQ(e, TPointF(10, 0));

  // Hole centres and intersection records feed the same list of cuts: this one projects to (8, 0)
  // and replaces the line's end as the right bound.
  d.hole({8, 0.3f});
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{5, 0}, cross, line)); // a duplicate point
  ASSERT_TRUE(SplitAtIntersections(d.doc, d.isecs, *line, {6, 0}, s, e));
  EXPECT_EQ(s, TPointF(5, 0));
  expectNear(e, {8, 0});
}

TEST(EditingQueries, TrimBoundsAlongAnArc)
{
  CanvasDrawing d;
  TSK_Path* arc = d.arc({0, 0}, 10, 0, 180); // from (10, 0) through (0, 10) to (-10, 0)
  // Both verticals meet the arc at y = √(100 − 25) = 8.6603. The arc starts at (10, 0), so the
  // crossing at x = 5 comes first and is the start bound.
  TSK_Path* a = d.line({5, 0}, {5, 20});
  TSK_Path* b = d.line({-5, 0}, {-5, 20});
  UpdateIntersectionsOf(d.doc, d.isecs, arc);
  ASSERT_EQ(d.isecs.Count(), 2);
  // Click near the top of the arc.
  int top = 0;
  float best = 1e9f;
  // The click is given as an index into the outline's points. Searching for the point nearest the
  // top keeps the test independent of how many points the arc is drawn with.
  for (int i = 0; i < arc->Data().Count(); ++i) {
    const float dist = PointDistance(arc->Data().Points(i).Point, {0, 10});
    if (dist < best) {
      best = dist;
      top = i;
    }
  }
  arc->FClickedPathIndex = top;
  TPointF s, e;
  ASSERT_TRUE(GetTrimBounds(d.doc, d.isecs, *arc, s, e));
  expectNear(s, {5, 8.6603f}, 2e-3f);
  expectNear(e, {-5, 8.6603f}, 2e-3f);

  // Without a cut point on a side, that side ends at the arc's end.
  RemoveIntersectionsOf(d.isecs, b);
  ASSERT_TRUE(GetTrimBounds(d.doc, d.isecs, *arc, s, e));
  expectNear(e, arc->FEndPt);
  // A click index outside the outline gives the ends.
  EXPECT_EQ(NextCutPointAlongPath(d.doc, d.isecs, *arc, -1, 9999), arc->FStartPt);
  // One variable serves for both outputs, so a single comparison shows that neither is written on
  // failure. The shape is a straight line, and it still has its crossing with the arc on record.
  TPointF untouched{1, 2};
  EXPECT_FALSE(GetTrimBounds(d.doc, d.isecs, *a, untouched, untouched));
  EXPECT_EQ(untouched, TPointF(1, 2));
}

TEST(EditingQueries, StraightPieceThroughAPoint)
{
  CanvasDrawing d;
  TSK_Path* line = d.line({0, 0}, {10, 0});
  TSK_Path* slant = d.line({0, 0}, {0, -10});
  TSK_Path* found = nullptr;
  TPointF dir{9, 9};
  // The point may lie 0.005 mm off the line but not 0.02 mm, as the refused call below shows. The
  // direction is a unit vector from the piece's start to its end, hence (0, -1) for the slant.
  ASSERT_TRUE(FindNearestPathVertex({line, slant}, {4, 0.005f}, found, dir));
  EXPECT_EQ(found, line);
  expectNear(dir, {1, 0});
  ASSERT_TRUE(FindNearestPathVertex({line, slant}, {0.004f, -4}, found, dir));
  EXPECT_EQ(found, slant);
  expectNear(dir, {0, -1});
  // Both outputs are reset to recognisable values, since a miss must leave them as the caller set
  // them.
  found = nullptr;
  dir = {9, 9};
  EXPECT_FALSE(FindNearestPathVertex({line, slant}, {4, 0.02f}, found, dir));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(dir, TPointF(9, 9));
}

TEST(EditingQueries, OpponentHandleOfAJoinedCurve)
{
  CanvasDrawing d;
  TSK_Path* edited = d.bezier({0, 0}, {2, 2}, {8, 2}, {10, 0});
  TSK_Path* next = d.bezier({10, 0}, {12, -2}, {18, -2}, {20, 0});
  TBezierEditingInfo info{true, edited, false}; // the end handle
  TBezierEditingInfo opp = FindOpponentHandle(d.doc, info, false);
  EXPECT_EQ(opp.p, next);
  EXPECT_TRUE(opp.IsCP1) << "its start lies at the joint";
  EXPECT_FALSE(opp.IsBezierEditing);
  EXPECT_EQ(FindOpponentHandle(d.doc, TBezierEditingInfo{true, edited, true}, false).p, nullptr);

  // Two candidates: only a selected one is taken.
  TSK_Path* third = d.bezier({20, 5}, {15, 5}, {12, 2}, {10, 0});
  // Now both next and third touch (10, 0), and without a selection the choice would be arbitrary,
  // so none is returned.
  EXPECT_EQ(FindOpponentHandle(d.doc, info, false).p, nullptr);
  third->SetSelected(true);
  opp = FindOpponentHandle(d.doc, info, false);
  EXPECT_EQ(opp.p, third);
  EXPECT_FALSE(opp.IsCP1) << "its end lies at the joint";

  // A line is taken only when allowed and no curve qualifies; its side flag is always false.
  TSK_Path* line = d.line({0, 0}, {-10, 0});
  EXPECT_EQ(FindOpponentHandle(d.doc, TBezierEditingInfo{true, edited, true}, false).p, nullptr);
  opp = FindOpponentHandle(d.doc, TBezierEditingInfo{true, edited, true}, true);
  EXPECT_EQ(opp.p, line);
  EXPECT_FALSE(opp.IsCP1);
}

TEST(EditingQueries, MirrorTheJoinedHandleAndRenewItsIntersections)
{
  CanvasDrawing d;
  TSK_Path* edited = d.bezier({0, 0}, {2, 2}, {8, 2}, {10, 0});
  TSK_Path* next = d.bezier({10, 0}, {12, -2}, {18, -2}, {20, 0});
  TSK_Path* crossing = d.line({15, -10}, {15, 10});
  UpdateIntersectionsOf(d.doc, d.isecs, next);
  const int before = d.isecs.Count();
  ASSERT_GE(before, 1);
  // The handle is reflected through the joint (10, 0): (2·10 − 8, 2·0 − 3) = (12, -3). Only the
  // handle at the joint moves; the far handle and the endpoints stay.
  ASSERT_TRUE(MirrorOpponentHandle(editOf(d), TBezierEditingInfo{true, edited, false}, {8, 3}));
  EXPECT_EQ(next->FBezierCp1, TPointF(12, -3));
  EXPECT_EQ(next->FBezierCp2, TPointF(18, -2));
  EXPECT_EQ(next->FStartPt, TPointF(10, 0));
  EXPECT_EQ(d.isecs.Count(), before) << "dropped and found again";
  bool withCrossing = false;
  // Only the second path is compared, which relies on the renewed shape being stored as the first.
  for (const auto& rec : d.isecs) withCrossing = withCrossing || rec->FPath2 == crossing;
  EXPECT_TRUE(withCrossing);
  EXPECT_FALSE(MirrorOpponentHandle(editOf(d), TBezierEditingInfo{true, edited, true}, {8, 3}));

  // A mandala member refreshes its copies instead.
  next->FMandalaID = 3;
  int refreshed = 0;
  ShapeEditContext edit = editOf(d);
  edit.UpdateMandalaCopies = [&](TSK_Path& member, bool withIntersections) {
    EXPECT_EQ(&member, next);
    EXPECT_TRUE(withIntersections);
    ++refreshed;
  };
  ASSERT_TRUE(MirrorOpponentHandle(edit, TBezierEditingInfo{true, edited, false}, {9, 1}));
  EXPECT_EQ(refreshed, 1);
}

TEST(EditingQueries, SetBezierControlPointEndsTheDragAndRenewsIntersections)
{
  CanvasDrawing d;
  TSK_Path* curve = d.bezier({0, 0}, {0, 1}, {10, 1}, {10, 0});
  d.line({5, -1}, {5, 10});
  UpdateIntersectionsOf(d.doc, d.isecs, curve);
  ASSERT_EQ(d.isecs.Count(), 1);
  const float yBefore = d.isecs[0]->FPoint.y;
  TBezierEditingInfo dragging{true, curve, true};
  // The same info names the handle to set and is the drag state held by the context, so the call
  // clears its editing flag. At t = 0.5 the curve stays at x = 5 while its height rises from
  // 0.375·(1 + 1) = 0.75 to 0.375·(8 + 1) = 3.375, which moves the crossing by more than 1 mm.
  SetBezierControlPoint(editOf(d, &dragging), dragging, {0, 8});
  EXPECT_EQ(curve->FBezierCp1, TPointF(0, 8));
  EXPECT_EQ(curve->FBezierCp2, TPointF(10, 1));
  EXPECT_FALSE(dragging.IsBezierEditing);
  ASSERT_EQ(d.isecs.Count(), 1);
  EXPECT_GT(d.isecs[0]->FPoint.y, yBefore + 1.0f) << "the crossing moved with the curve";

  // Without drag info in the context the handle is still set; the false side flag selects the
  // second one.
  SetBezierControlPoint(editOf(d), TBezierEditingInfo{false, curve, false}, {10, 4});
  EXPECT_EQ(curve->FBezierCp2, TPointF(10, 4));

  curve->FMandalaID = 2;
  int refreshed = 0;
  ShapeEditContext edit = editOf(d);
  // The sum encodes both facts: a result of 1 means exactly one call with intersections, since a
  // call without them would add 100.
  edit.UpdateMandalaCopies = [&](TSK_Path&, bool withIntersections) { refreshed += withIntersections ? 1 : 100; };
  SetBezierControlPoint(edit, TBezierEditingInfo{false, curve, true}, {1, 1});
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(d.isecs.Count(), 0) << "a mandala member's own records are left to the refresh";
}

TEST(EditingQueries, CollinearLinesMeetingEndToEndMerge)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "other", true);
  TSK_Path* a = d.line({0, 0}, {5, 0});
  TSK_Path* b = d.line({10, 0}, {5, 0}); // opposite direction
  d.line({10, 0}, {15, 0});
  TSK_Path* apart = d.line({0, 0}, {-5, 0}, 1);
  TSK_Path* corner = d.line({15, 0}, {15, 5});
  // The records must exist before the merge, which has to leave none that names a removed line.
  for (TSK_Path* s : d.doc) UpdateIntersectionsOf(d.doc, d.isecs, s);
  EXPECT_TRUE(AreLinesJoinable(*a, *b));
  EXPECT_FALSE(AreLinesJoinable(*a, *corner));

  // The merge runs on as a chain: a first grows to x = 10 through b, and only then meets the third
  // line and reaches 15. The pointer b must not be used afterwards.
  ASSERT_TRUE(MergeCollinearLines(editOf(d), *a));
  EXPECT_EQ(a->FStartPt, TPointF(0, 0));
  EXPECT_EQ(a->FEndPt, TPointF(15, 0));
  EXPECT_EQ(d.doc.count(), 3) << "b and c were merged and freed";
  EXPECT_EQ(d.doc.indexOf(apart), 1) << "a line on another layer stays apart";
  for (const auto& rec : d.isecs) {
    EXPECT_TRUE(d.doc.indexOf(rec->FPath1) >= 0 && d.doc.indexOf(rec->FPath2) >= 0) << "no record of a freed line";
  }
  std::vector<TSK_Path*> joined;
  // The records of the merged line are found again at its new ends: apart touches it at (0, 0) and
  // corner at (15, 0).
  CollectConnectedShapes(d.isecs, a, joined, false);
  EXPECT_EQ(joined, (std::vector<TSK_Path*>{apart, corner})) << "touching, though not merged";
  EXPECT_FALSE(MergeCollinearLines(editOf(d), *a));
}

TEST(EditingQueries, PerpendicularOffsetTowardsTheReference)
{
  const ViewTransform view; // 10 px/mm
  // Slanted line: the candidate nearer the reference point.
  const TPointF a{0, 0};
  // The reference point is in pixels, while the line, the distance and the result are in
  // millimetres. The normals of a 45° line at length √2 are (-1, 1) and (1, -1).
  TPointF q = ChoosePerpendicularOffsetPoint(view, a, {0, 0}, {10, 10}, view.worldToScreen({-5, 5}), std::sqrt(2.0f));
  expectNear(q, {-1, 1});
  q = ChoosePerpendicularOffsetPoint(view, a, {0, 0}, {10, 10}, view.worldToScreen({5, -5}), std::sqrt(2.0f));
  expectNear(q, {1, -1});
  // Horizontal line: below when the reference is not above it.
  EXPECT_EQ(ChoosePerpendicularOffsetPoint(view, {3, 2}, {0, 2}, {10, 2.004f}, {50, 20}, 1.5f), TPointF(3, 3.5f));
  EXPECT_EQ(ChoosePerpendicularOffsetPoint(view, {3, 2}, {0, 2}, {10, 2}, {50, 19}, 1.5f), TPointF(3, 0.5f));
  // Vertical line: right when the reference is not left of it.
  EXPECT_EQ(ChoosePerpendicularOffsetPoint(view, {2, 3}, {2, 0}, {2, 10}, {20, 50}, 1.0f), TPointF(3, 3));
  EXPECT_EQ(ChoosePerpendicularOffsetPoint(view, {2, 3}, {2, 0}, {2, 10}, {19, 50}, 1.0f), TPointF(1, 3));
}

TEST(EditingQueries, CrossingOfExtendedLines)
{
  TPointF out{7, 7};
  // The arguments are point, direction, direction, point: the second line runs along (0, 1)
  // through (3, 5), so it meets the x axis at (3, 0).
  ASSERT_TRUE(IntersectExtendedLines({0, 0}, {1, 0}, {0, 1}, {3, 5}, out));
  expectNear(out, {3, 0});
  // The second line is level at y = 40, reached after 50 steps of (0.6, 0.8), so x = 30.
  ASSERT_TRUE(IntersectExtendedLines({0, 0}, {0.6f, 0.8f}, {1, 0}, {100, 40}, out));
  expectNear(out, {30, 40}, 1e-2f);
  out = {7, 7};
  EXPECT_FALSE(IntersectExtendedLines({0, 0}, {1, 0}, {1, 0}, {0, 5}, out)) << "parallel";
  EXPECT_EQ(out, TPointF(7, 7));
}

TEST(EditingQueries, DirectionAndAngleFromTheYAxis)
{
  struct Case {
    TPointF to;
    TPointF direction;
    float angle;
  };
  // The angle is 0 along positive y and matches atan2(−x, y) in degrees, with the opposite
  // direction given as +180, not -180. Equal points have no direction and fall back to (0, 1) with
  // angle 0.
  const Case cases[] = {
      {{1, 0}, {1, 0}, -90.0f}, {{0, -1}, {0, -1}, 180.0f}, {{0, 1}, {0, 1}, 0.0f},
      {{0, 0}, {0, 1}, 0.0f},   {{-1, 0}, {-1, 0}, 90.0f},  {{1, 1}, {0.70710678f, 0.70710678f}, -45.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "to (" << c.to.x << ", " << c.to.y << ")");
    TPointF direction;
    float angle = 0;
    DirectionAndAngle({0, 0}, c.to, direction, angle);
    expectNear(direction, c.direction, 1e-6f);
    EXPECT_NEAR(angle, c.angle, 1e-4);
  }
  TPointF direction;
  float angle = 0;
  DirectionAndAngle({5, 5}, {5, 2}, direction, angle);
  EXPECT_EQ(direction, TPointF(0, -1));
  EXPECT_EQ(angle, 180.0f);
}

TEST(EditingQueries, FirstNumberInAText)
{
  // Scanning skips text up to the first usable number and stops where it ends: "1.2.3" gives 1.2,
  // and in "--5" only the second sign belongs to the number. Text without a number and a value too
  // large for a double, such as "1e999", both give 0.
  const std::pair<const char*, double> cases[] = {
      {"ab12.5cd", 12.5}, {"no digits", 0.0}, {"-3e2", -300.0},    {"width: +4mm", 4.0},
      {"x.5y", 0.5},      {"1.2.3", 1.2},     {"", 0.0},           {"7E-1 and 9", 0.7},
      {"v2", 2.0},        {"1e999", 0.0},     {"size 210mm", 210}, {"--5", -5.0},
  };
  for (const auto& [text, expected] : cases) EXPECT_DOUBLE_EQ(ParseFirstNumber(text), expected) << '"' << text << '"';
}
