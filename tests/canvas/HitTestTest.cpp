// Hit tests of the canvas: pixel radii converted along the canvas diagonal (4 px plain, 7 px
// handles, 10 px wide), topmost shape first, the nearest segment's index, the kind tests for
// dots, ellipses, text and OTHER shapes, layer and line-type filters, the wide filter at
// junctions, grabbing ends and intersections, holes under the pointer, the shape of another layer
// under the pointer and the click test.
#include "canvas/HitTest.h"

#include "CanvasDrawing.h"
#include "canvas/Snapping.h"
#include "geometry/KeptShapeBoxes.h"
#include "platform/Guid.h"

#include <gtest/gtest.h>

using namespace skivora;
using skivora::test::CanvasDrawing;

TEST(HitTest, PixelToleranceIsTheCanvasDiagonal)
{
  ViewTransform view;
  // At the default 10 px per mm, 4 px is 0.4 mm along each axis, and the radius is the diagonal of
  // that square, about 0.566 mm.
  EXPECT_NEAR(PixelTolerance(view, 4.0f), 0.4 * std::sqrt(2.0), 1e-6);
  view.scale = {2.0f, 2.0f};
  // The radius is a length, so the offset must drop out: 10 px at scale 2 is 5 mm per axis
  // whatever the pan.
  view.offset = {33.0f, -7.0f};
  EXPECT_NEAR(PixelTolerance(view, 10.0f), 5.0 * std::sqrt(2.0), 1e-3);
}

TEST(HitTest, ClickFivePixelsFromALineHitsItSixPixelsMissesAtAnyZoom)
{
  // Measured in pixels the limit is the same at each scale: 4 * sqrt(2) = 5.66 px, which lies
  // between the 5 px hit and the 6 px miss.
  for (float scale : {10.0f, 2.0f, 50.0f}) {
    SCOPED_TRACE(scale);
    CanvasDrawing d;
    d.setScale(scale);
    TSK_Path* line = d.line({0, 0}, {20, 0});
    const auto ctx = d.ctx();
    // Model x = 10 is the middle of the line, so the ends play no part and the screen y alone is
    // the distance.
    const float x = 10.0f * scale;
    auto hit = ShapesAtScreenPoint(ctx, d.doc, false, x, 5.0f, false, false, false);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0], line);
    EXPECT_TRUE(ShapesAtScreenPoint(ctx, d.doc, false, x, 6.0f, false, false, false).empty());
    // The handle radius reaches further: 7 px is a diagonal of about 9.9 px.
    EXPECT_EQ(ShapesAtScreenPoint(ctx, d.doc, true, x, 9.0f, false, false, false).size(), 1u);
    EXPECT_TRUE(ShapesAtScreenPoint(ctx, d.doc, true, x, 10.0f, false, false, false).empty());
  }
}

TEST(HitTest, TopmostFirstAndTheNearestSegmentGetsTheClickedIndex)
{
  CanvasDrawing d;
  TSK_Path* lower = d.line({0, 0}, {10, 0});
  TSK_Path* upper = d.line({0, 0.2f}, {10, 0.2f});
  // The -5 is a marker: finding 1 afterwards proves that the hit test wrote the index.
  lower->FClickedPathIndex = -5;
  upper->FClickedPathIndex = -5;
  // The distances are 0.05 to the lower line and 0.15 to the upper, both within 0.566. The upper
  // line is examined first, so each in turn is the nearest so far and gets its index.
  const auto hit = ShapesAtPoint(d.ctx(), d.doc, false, {5, 0.05f}, false, false, false);
  ASSERT_EQ(hit.size(), 2u);
  EXPECT_EQ(hit[0], upper) << "the later shape is drawn on top";
  EXPECT_EQ(hit[1], lower);
  EXPECT_EQ(lower->FClickedPathIndex, 1) << "the lower line is nearer";
  EXPECT_EQ(upper->FClickedPathIndex, 1) << "the first shape examined was the nearest so far";

  // An outline of several segments: the index names the segment nearest the point.
  CanvasDrawing e;
  TSK_Path* zig = e.box(TShapeKind::Other, {0, 0, 10, 10});
  // The point is 0.1 mm outside the right edge. The only segment of a line reports 1, so the 2
  // expected here names the outline's second segment.
  ShapesAtPoint(e.ctx(), e.doc, false, {10.1f, 5}, false, false, false);
  EXPECT_EQ(zig->FClickedPathIndex, 2);
}

TEST(HitTest, EqualDistancesKeepTheShapeExaminedFirst)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 1}, {10, 1});
  TSK_Path* b = d.line({0, -1}, {10, -1});
  a->FClickedPathIndex = 0;
  b->FClickedPathIndex = 0;
  d.setScale(100.0f); // 4 px: about 0.057 mm
  const auto hit = ShapesAtPoint(d.ctx(), d.doc, false, {5, 0}, false, false, false);
  EXPECT_TRUE(hit.empty());
  // At scale 2 the radius grows to 2 * sqrt(2) = 2.83 mm and takes in both lines, each 1 mm away.
  // Only a strictly smaller distance replaces the nearest, so a keeps its 0.
  d.setScale(2.0f);
  ShapesAtPoint(d.ctx(), d.doc, false, {5, 0}, false, false, false);
  EXPECT_EQ(b->FClickedPathIndex, 1);
  EXPECT_EQ(a->FClickedPathIndex, 0) << "b, examined first, stays the nearest";
}

TEST(HitTest, KindTests)
{
  CanvasDrawing d;
  auto zero = skivora::test::makeLine({5, 5}, {5, 5});
  TSK_Path* point = d.add(std::move(zero));
  TSK_Path* dot = d.dot({20, 20}, 0.1f);
  TSK_Path* ellipse = d.circle({40, 40}, 5);
  TSK_Path* text = d.box(TShapeKind::Text, {60, 60, 70, 65});
  TSK_Path* other = d.box(TShapeKind::Other, {80, 80, 90, 85});
  const auto ctx = d.ctx();
  const auto at = [&](TPointF p, bool includeOther = false) {
    return ShapesAtPoint(ctx, d.doc, false, p, false, includeOther, false);
  };

  EXPECT_TRUE(at({5, 5}).empty()) << "a zero-length line is never hit by its segment";
  EXPECT_EQ(at({20.5f, 20}), std::vector<TSK_Path*>{dot}) << "within T = 0.566 of the centre";
  EXPECT_TRUE(at({20.6f, 20}).empty());
  // The outline is 5 mm away, far beyond 0.566 mm, so only the centre can give this hit. Its limit
  // is much tighter than the pixel radius, as the miss at 40.01 shows.
  EXPECT_EQ(at({40.004f, 39.996f}), std::vector<TSK_Path*>{ellipse}) << "same centre to 0.01";
  EXPECT_TRUE(at({40.01f, 40}).empty());
  // The point is 2 mm from the nearest edge, out of reach of the outline test. Text accepts its
  // whole inside without a flag, while an OTHER shape does so only when includeOther is set.
  EXPECT_EQ(at({65, 62}), std::vector<TSK_Path*>{text}) << "anywhere inside its box";
  EXPECT_TRUE(at({85, 82}).empty());
  EXPECT_EQ(at({85, 82}, true), std::vector<TSK_Path*>{other});
  (void)point;
}

TEST(HitTest, HiddenLayersAndHiddenLineTypes)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "other", true);
  d.doc.addLayer(2, "hidden", false);
  // Four lines share the same geometry and differ only in their layer, so the layer filter alone
  // decides which of them are returned.
  TSK_Path* active = d.line({0, 0}, {10, 0}, 0);
  TSK_Path* inactive = d.line({0, 0}, {10, 0}, 1);
  d.line({0, 0}, {10, 0}, 2);
  d.line({0, 0}, {10, 0}, 7); // a layer without an entry counts as hidden
  const auto ctx = d.ctx();
  EXPECT_EQ(ShapesAtPoint(ctx, d.doc, false, {5, 0}, false, false, false), std::vector<TSK_Path*>{active});
  // With the last flag set, every visible layer counts, not just the active one. The order stays
  // topmost first, so the later line on layer 1 leads.
  EXPECT_EQ(ShapesAtPoint(ctx, d.doc, false, {5, 0}, false, false, true), (std::vector<TSK_Path*>{inactive, active}));

  // A hidden line type hides its shapes, unless one carries a catalogue item.
  active->FPalletIndex = 3;
  // The context was made before this change and is used again below, so it has to see the
  // drawing's live palette rather than a copy of it.
  d.palette[3].FIsVisible = false;
  EXPECT_TRUE(ShapesAtPoint(ctx, d.doc, false, {5, 0}, false, false, false).empty());
  // This constant does not count as a catalogue item, so the line stays hidden.
  active->FCatalogGUID = EmptyGuidString;
  EXPECT_TRUE(ShapesAtPoint(ctx, d.doc, false, {5, 0}, false, false, false).empty());
  active->FCatalogGUID = "{0A1B2C3D-0000-4000-8000-000000000001}";
  EXPECT_EQ(ShapesAtPoint(ctx, d.doc, false, {5, 0}, false, false, false).size(), 1u);
  // An index beyond the palette has no entry and hides nothing.
  active->FPalletIndex = 99;
  // The catalogue item must go first, or it would keep the line visible and the out-of-range index
  // would not be tested.
  active->FCatalogGUID.clear();
  EXPECT_EQ(ShapesAtPoint(ctx, d.doc, false, {5, 0}, false, false, false).size(), 1u);
}

TEST(HitTest, WideRadiusKeepsTheShapesEndingAtTheSnappedJunction)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 10}, {10, 10});
  TSK_Path* b = d.line({10, 0}, {10, 10});
  TSK_Path* c = d.line({10, 10}, {20, 20});
  CanvasQueryContext ctx = d.ctx();
  SnapSettings snap;
  snap.FShowGrid = false;
  const CanvasQueryContext plain = d.ctx();
  // The lambda snaps through the plain context, which has no snap callback of its own. It holds
  // plain and snap by reference, so both must outlive the queries made with ctx.
  ctx.snap = [&](const TPointF& canvasPoint) { return SnapNear(plain, snap, canvasPoint, 5.0f); };

  // The point is about 0.36 mm, or 3.6 px, from the junction, inside the 5 px snap radius. It
  // therefore snaps to (10, 10) before the ends are compared.
  auto hit = ShapesAtPoint(ctx, d.doc, false, {10.3f, 10.2f}, true, false, false);
  EXPECT_EQ(hit, (std::vector<TSK_Path*>{c, b, a})) << "all three end at the snapped point (10, 10)";

  ctx.snap = {}; // no snapping: the point itself is nobody's end
  // All three lines are within the wide radius of 1.41 mm: b at 0.2, a and c at about 0.54. With
  // no shape ending at the point, the filter falls back to the nearest.
  hit = ShapesAtPoint(ctx, d.doc, false, {10.2f, 9.5f}, true, false, false);
  EXPECT_EQ(hit, std::vector<TSK_Path*>{b}) << "only the nearest hit stays";
}

TEST(HitTest, EdgeDragInfosKeepEveryEndAtTheSmallestDistance)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 5}, {5, 5});
  TSK_Path* b = d.line({5, 5}, {5, 10});
  d.line({5.05f, 5}, {9, 5});
  // The third line starts 0.05 mm away, which is close but not the smallest distance, so it is
  // dropped. The two ends at distance 0 tie and are both kept, in document order.
  auto infos = GetEdgeDragInfos(d.ctx(), {5, 5});
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0].FSKPath, a);
  EXPECT_TRUE(infos[0].FDraggingEndPt);
  EXPECT_EQ(infos[1].FSKPath, b);
  EXPECT_TRUE(infos[1].FDraggingStartPt);

  // An intersection nearer than every end wins alone.
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{5.02f, 5.0f}, a, b));
  // The intersection is at distance 0, the shared end of a and b at 0.02 and the third line's
  // start at 0.03.
  infos = GetEdgeDragInfos(d.ctx(), {5.02f, 5});
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].FIntersection, d.isecs[0]);
  EXPECT_EQ(infos[0].FSKPath, nullptr);
  EXPECT_TRUE(GetEdgeDragInfos(d.ctx(), {50, 50}).empty());
}

TEST(HitTest, ShapesNearPointListsLineArcAndBezierEnds)
{
  CanvasDrawing d;
  // Both ends of this short line are near the origin, and each matching end adds an entry, so the
  // line is listed twice.
  TSK_Path* line = d.line({0, 0}, {0.05f, 0});
  // The arc starts at 180 degrees on a radius of 10 around (10, 0), which puts its first end on
  // the origin.
  TSK_Path* arc = d.arc({10, 0}, 10, 180, 90);
  d.dot({0, 0});
  d.line({0.11f, 0}, {3, 0});
  EXPECT_EQ(ShapesNearPoint(d.doc, {0, 0}), (std::vector<TSK_Path*>{line, line, arc}));
}

TEST(HitTest, IntersectionsAtPointAndAtALineEnd)
{
  CanvasDrawing d;
  TSK_Path* a = d.line({0, 0}, {10, 0});
  TSK_Path* b = d.line({10, 0}, {10, 5});
  TSK_Path* c = d.line({10, -5}, {10, 0});
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{10, 0}, a, b));
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{10.004f, 0}, a, c));
  d.isecs.Add(std::make_unique<TIntersection>(TPointF{3, 3}, b, c));
  // The vector starts with an unrelated entry to show that the call replaces its content instead
  // of appending.
  std::vector<TIntersection*> found{d.isecs[2]};
  IntersectionsAtPoint(d.isecs, {10, 0}, found);
  EXPECT_EQ(found, (std::vector<TIntersection*>{d.isecs[0], d.isecs[1]}));

  bool isStart = true;
  // Both intersections lie at the end (10, 0) of a, yet passing that end gives 0 and passing the
  // start gives 2. The count is for the opposite end, while isStart tells which end was passed.
  EXPECT_EQ(CountIntersectionsAtLineEnd(d.isecs, *a, {10, 0}, isStart), 0);
  EXPECT_FALSE(isStart);
  EXPECT_EQ(CountIntersectionsAtLineEnd(d.isecs, *a, {0, 0}, isStart), 2);
  EXPECT_TRUE(isStart);
}

TEST(HitTest, SelectableShapeHolesAndTheClickTest)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "other", true);
  TSK_Path* under = d.line({0, 0}, {10, 0}, 1);
  TSK_Path* over = d.line({0, 0.1f}, {10, 0.1f});
  TSK_Path* outline = d.box(TShapeKind::Other, {20, 20, 30, 30});
  const auto ctx = d.ctx();
  EXPECT_EQ(FindSelectableShapeAt(ctx, 50, 0), nullptr);
  under->SetSelected(true);
  EXPECT_EQ(FindSelectableShapeAt(ctx, 50, 0), under) << "every layer; the first selected of the list";
  over->SetSelected(true);
  EXPECT_EQ(FindSelectableShapeAt(ctx, 50, 0), over);
  outline->SetSelected(true);
  // The pointer is at (25, 25), 5 mm from each edge, so only the inside of the box can match.
  EXPECT_EQ(FindSelectableShapeAt(ctx, 250, 250), outline) << "OTHER shapes when nothing else is there";

  TSK_Path* hole = d.hole({40, 40});
  // This hole is as near to the first probes as the other one, 0.1 mm, and nearer to the last, 0.1
  // against 0.3 mm. Only its layer rules it out.
  d.hole({40.2f, 40}, 1);
  EXPECT_EQ(StitchHoleAtScreen(ctx, 401, 400, 0.2f), hole);
  EXPECT_EQ(StitchHoleAtScreen(ctx, 401, 400, 0.05f), nullptr) << "its centre must be nearer than the radius";
  EXPECT_EQ(StitchHoleAt(ctx, {40.3f, 40.0f}, 1.0f), hole) << "the hole on another layer does not count";

  EXPECT_TRUE(IsAtPressPoint({100, 100}, 100.9f, 100));
  // The limit is strict: a move of exactly one pixel is no longer at the press point.
  EXPECT_FALSE(IsAtPressPoint({100, 100}, 101, 100));
}

// The shape whose layer the pointer can make active: the first one under the point (4 px, every
// visible layer) that lies on another layer than the active one; OTHER shapes by their inside
// only when no outline is there.
TEST(HitTest, DraggableShapeIsTheFirstOnAnotherLayer)
{
  CanvasDrawing d;
  d.doc.addLayer(1, "other", true);
  d.doc.addLayer(2, "hidden", false);
  TSK_Path* active = d.line({0, 0}, {10, 0});
  TSK_Path* other = d.line({0, 0.1f}, {10, 0.1f}, 1);
  d.line({0, 20}, {10, 20}, 2);
  TSK_Path* outline = d.box(TShapeKind::Other, {20, 20, 30, 30}, 1);
  d.box(TShapeKind::Other, {40, 20, 50, 30});
  const auto ctx = d.ctx();
  // Probes are in pixels at 10 px per mm, so 250, 250 is the centre of the first box and 450, 250
  // that of the second.
  const struct {
    float x, y;
    const TSK_Path* found;
    const char* why;
  } cases[] = {
      {50, 0, other, "the active layer's line lies on top, the other layer's counts"},
      {50, 50, nullptr, "nothing there"},
      {50, 200, nullptr, "a hidden layer is never hit"},
      {250, 250, outline, "inside an OTHER shape of another layer"},
      {450, 250, nullptr, "inside an OTHER shape of the active layer"},
      {300, 250, outline, "on its outline"},
  };
  for (const auto& c : cases) EXPECT_EQ(FindDraggableShapeAt(ctx, c.x, c.y), c.found) << c.why;
  (void)active;
}

TEST(HitTest, TheKeptBoxesOfferTheShapesTheScanFinds)
{
  // Every kind the hit test knows, overlapping, on two layers, with a hidden line type; the
  // index must give the same shapes in the same order and leave the same segment indexes.
  CanvasDrawing d;
  KeptShapeBoxes boxes;
  // Listening starts before any shape is added, so the index learns of each one through the
  // document.
  boxes.listenTo(d.doc);
  d.doc.addLayer(1, "other", true);
  std::vector<TSK_Path*> shapes{
      d.line({0, 0}, {30, 20}),
      d.line({0, 10}, {30, 10}, 1),
      d.add(skivora::test::makeLine({12, 12}, {12, 12})),
      d.arc({15, 15}, 8, 30, 250),
      d.circle({20, 8}, 5),
      d.bezier({0, 25}, {10, -5}, {20, 35}, {30, 5}),
      d.dot({8, 8}, 0.2f),
      d.hole({14, 3}),
      d.box(TShapeKind::Text, {2, 14, 9, 18}),
      d.box(TShapeKind::Other, {18, 16, 28, 24}),
  };
  shapes[1]->FPalletIndex = 3;
  d.palette[3].FIsVisible = false;

  const auto answers = [&](bool indexed, TPointF p, bool handle, bool wide, bool other, bool allLayers) {
    // Indexes persist on the shapes between calls. Without this reset, the second run would
    // inherit the first one's values and a missed write would go unnoticed.
    for (TSK_Path* s : shapes) s->FClickedPathIndex = -7;
    CanvasQueryContext ctx = d.ctx();
    // Without the boxes the query scans the whole list, and that result is the reference for the
    // indexed one.
    if (indexed) ctx.shapeBoxes = &boxes;
    std::vector<TSK_Path*> hit = ShapesAtPoint(ctx, d.doc, handle, p, wide, other, allLayers);
    std::vector<int32_t> clicked;
    for (TSK_Path* s : shapes) clicked.push_back(s->FClickedPathIndex);
    return std::pair{hit, clicked};
  };
  const auto compareAll = [&] {
    size_t hits = 0;
    // The uneven steps keep most probes off whole coordinates, and the range runs about 1 mm past
    // the drawing. With 30 by 30 points and 16 flag sets, each pass compares 14400 queries.
    for (float x = -1.0f; x <= 31.0f; x += 1.07f)
      for (float y = -1.0f; y <= 26.0f; y += 0.93f)
        for (int flags = 0; flags < 16; ++flags) {
          const bool handle = flags & 1, wide = flags & 2, other = flags & 4, allLayers = flags & 8;
          const auto scanned = answers(false, {x, y}, handle, wide, other, allLayers);
          // A failed ASSERT leaves only this lambda, so the test body carries on with its next
          // step.
          ASSERT_EQ(answers(true, {x, y}, handle, wide, other, allLayers), scanned)
              << "at (" << x << ", " << y << "), flags " << flags;
          hits += scanned.first.size();
        }
    // Two empty answers also compare equal, so the total guards against a pass that proves
    // nothing.
    EXPECT_GT(hits, 1000u) << "the probes must meet the shapes";
  };
  // At scale 3 the plain radius grows from 0.57 to 1.89 mm, so the index must widen its search
  // with the zoom.
  for (const float scale : {10.0f, 3.0f}) {
    SCOPED_TRACE(scale);
    d.setScale(scale);
    compareAll();
  }
  // Moved and removed shapes are followed.
  shapes[0]->drawLinePath({4, 3}, {34, 23});
  shapes[5]->TranslateData({3, -2});
  // Remove before erasing: afterwards shapes[4] would be the Bezier curve. The erase is needed
  // because answers writes through every pointer in the list.
  d.doc.remove(shapes[4]);
  shapes.erase(shapes.begin() + 4);
  compareAll();
}
