// The snap index: the snap search and the nearest-shape markers answer with the index exactly as
// a scan of the whole drawing does, on random drawings and after each edit of a table (moves,
// new shapes, removals, new orders, replaced shapes as undo leaves them), and a small edit
// renews only what changed.
#include "canvas/SnapIndex.h"

#include "CanvasDrawing.h"
#include "canvas/Snapping.h"
#include "geometry/ShapeTransforms.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace skivora;
using skivora::test::CanvasDrawing;

namespace {

// Keeps a drawing and the index listening to it together. One fixed seed feeds both the shapes
// and, through coord, the probes of expectSameAnswers, so a run can be repeated, but one extra
// draw anywhere changes everything drawn after it. The index is declared after the drawing and is
// therefore destroyed first, while the table it listens to still exists.
struct RandomDrawing {
  CanvasDrawing d;
  SnapIndex index;
  std::mt19937 rng{20240611};

  RandomDrawing() { index.listenTo(d.doc); }

  float coord(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  // Coordinates on a 0.5 mm grid, so that points coincide and ties are decided by order.
  TPointF gridPoint() { return {float(int(coord(0, 120))) / 2.0f, float(int(coord(0, 80))) / 2.0f}; }

  TSK_Path* addRandom()
  {
    // Both bounds are included, so there are nine kinds: 0 and 1 give lines, which makes them
    // twice as frequent, and 8 falls to the default, an Other shape.
    const int kind = std::uniform_int_distribution<int>(0, 8)(rng);
    const TPointF a = gridPoint();
    const TPointF b = gridPoint();
    TSK_Path* s = nullptr;
    switch (kind) {
    case 0:
    case 1:
      s = d.line(a, b);
      break;
    case 2:
      s = d.circle(a, coord(0.5f, 6));
      break;
    case 3:
      s = d.arc(a, coord(1, 8), coord(0, 360), coord(20, 300));
      break;
    case 4:
      s = d.bezier(a, gridPoint(), gridPoint(), b);
      break;
    case 5:
      s = d.dot(a);
      break;
    case 6:
      s = d.hole(a);
      break;
    case 7:
      s = d.box(TShapeKind::Text, TRectF(a, a + TPointF{4, 2}).normalized());
      // About half of the texts become curved, with radii of either sign. Straight text offers no
      // snap point, while curved text offers its start point shifted by the absolute radius, which
      // is why FStartPt is set as well.
      if (coord(0, 1) < 0.5f) s->FTextRadius = coord(-3, 3);
      s->FStartPt = a;
      break;
    default:
      s = d.box(TShapeKind::Other, TRectF(a, b).normalized());
      break;
    }
    // Roughly one shape in seven is selected, so that leaving out the selection changes the
    // answers and the moving-selection test has shapes to drag.
    s->SetSelected(coord(0, 1) < 0.15f);
    return s;
  }

  // Adds at most n records, since a draw that picks the same shape twice is skipped. The point is
  // simply the first shape's start, not a computed crossing, so it often competes with a shape
  // point at the same place.
  void addCrossings(int n)
  {
    // With an empty table the distributions below would get the range 0 to -1, which is not
    // allowed, and with a single shape both picks would always be the same.
    for (int i = 0; i < n && d.doc.count() > 1; ++i) {
      TSK_Path* p = d.doc[std::uniform_int_distribution<int>(0, d.doc.count() - 1)(rng)];
      TSK_Path* q = d.doc[std::uniform_int_distribution<int>(0, d.doc.count() - 1)(rng)];
      if (p != q) d.isecs.Add(std::make_unique<TIntersection>(p->FStartPt, p, q));
    }
  }

  // Differs from the plain context only in the index pointer, so any difference in the answers
  // comes from the index. It is taken anew after setScale so that both contexts have the same
  // view.
  CanvasQueryContext indexed()
  {
    CanvasQueryContext ctx = d.ctx();
    ctx.snapIndex = &index;
    return ctx;
  }
};

// The snap search and the markers with and without the index, over pointers at and beside the
// shapes' points and across the drawing, for the settings that change what is searched.
void expectSameAnswers(RandomDrawing& r, const std::string& step)
{
  std::vector<TPointF> pointers;
  for (int i = 0; i < r.d.doc.count(); i += 8)
    for (const TPointF& q : r.d.doc[i]->getControlPoints(true, false, true)) {
      pointers.push_back(q);
      // This lies about 0.36 mm from the point: within the 0.8 mm that 8 px make at scale 10, but
      // off it, so that neighbouring points compete.
      pointers.push_back({q.x + 0.3f, q.y - 0.2f});
    }
  for (int i = 0; i < 40; ++i) pointers.push_back({r.coord(-20, 90), r.coord(-20, 60)});
  // Far from everything drawn, to compare the searches where nothing is in reach.
  pointers.push_back({5000, -3000});

  const std::vector<TPointF> extra = {{10, 10}, {30.5f, 20}};
  // The radius of 8 px is 0.8 mm at the first scale and 16 mm at the second, so the index is asked
  // for both a small and a wide surrounding.
  for (const float scale : {10.0f, 0.5f}) {
    r.d.setScale(scale);
    const CanvasQueryContext plain = r.d.ctx();
    const CanvasQueryContext indexed = r.indexed();
    struct Flags {
      bool excludeSelected, excludeHoles, withExtra;
    };
    // The four rows cover each pairing of the two exclusions once; the extra points join in where
    // exactly one exclusion is on.
    for (const auto [excludeSelected, excludeHoles, withExtra] :
         {Flags{false, false, false}, Flags{true, false, true}, Flags{false, true, true}, Flags{true, true, false}}) {
      SnapSettings s;
      // The grid is a fallback that could answer where no shape point is in reach and so blur what
      // is compared.
      s.FShowGrid = false;
      s.FSnapPoints = withExtra ? &extra : nullptr;
      for (const TPointF& p : pointers) {
        const TPointF c = plain.WorldToScreen(p);
        // SnapPoint leaves its out point alone when it finds nothing, so equal starting values let
        // the points be compared after a miss too.
        TPointF expected{-1, -1}, found{-1, -1};
        const bool e = SnapPoint(plain, s, r.d.doc, excludeSelected, c.x, c.y, 8.0f, expected, excludeHoles);
        const bool f = SnapPoint(indexed, s, r.d.doc, excludeSelected, c.x, c.y, 8.0f, found, excludeHoles);
        std::ostringstream at;
        at << step << ": snap at " << p.x << ", " << p.y << " scale " << scale << " excludeSelected " << excludeSelected
           << " excludeHoles " << excludeHoles << " extra " << withExtra;
        ASSERT_EQ(e, f) << at.str();
        ASSERT_EQ(expected, found) << at.str();
      }
    }
    for (const bool dragging : {false, true}) {
      SnapSettings s;
      s.FIsShapeDragging = dragging;
      // Points on and beside a shape alternate in the list, so an odd stride still visits both
      // sorts: 0 is on a point, 3 beside one, 6 on one again.
      for (size_t i = 0; i < pointers.size(); i += 3) {
        const TPointF p = pointers[i];
        bool singleExpected = false, singleFound = false;
        const std::vector<TPointF> e = GetNearestShapePoints(plain, s, p, singleExpected);
        const std::vector<TPointF> f = GetNearestShapePoints(indexed, s, p, singleFound);
        ASSERT_EQ(e, f) << step << ": markers at " << p.x << ", " << p.y << " scale " << scale;
        ASSERT_EQ(singleExpected, singleFound) << step;
      }
    }
  }
}

} // namespace

TEST(SnapIndex, AnswersAsAFullScanAfterEveryEditOfTheTable)
{
  RandomDrawing r;
  for (int i = 0; i < 100; ++i) r.addRandom();
  r.addCrossings(40);

  using Edit = std::function<void(RandomDrawing&)>;
  // The edits run in this order on one drawing, each starting from the table and index the
  // previous ones left. Moving or inserting an entry changes what the later ones work on.
  const std::vector<std::pair<std::string, Edit>> edits = {
      {"as drawn", [](RandomDrawing&) {}},
      {"lines moved by their setters",
       [](RandomDrawing& r) {
         for (TSK_Path* s : r.d.doc)
           if (isKind(*s, TShapeKind::Line) && r.coord(0, 1) < 0.3f) {
             s->SetStartPt(s->FStartPt + TPointF{7, -3});
             s->SetEndPt(s->FEndPt + TPointF{7, -3});
             s->drawLinePath(s->FStartPt, s->FEndPt);
           }
       }},
      {"outlines moved",
       [](RandomDrawing& r) {
         for (TSK_Path* s : r.d.doc)
           if (isKind(*s, TShapeKind::Other)) s->TranslateData({-4, 9});
       }},
      {"circles and curves rebuilt elsewhere",
       [](RandomDrawing& r) {
         for (TSK_Path* s : r.d.doc) {
           if (isKind(*s, TShapeKind::Ellipse)) s->drawEllipsePath(s->FCenter + TPointF{12, 12}, 3, 3);
           if (isKind(*s, TShapeKind::Bezier))
             s->drawBezierPath(s->FStartPt, s->FBezierCp1 + TPointF{5, 0}, s->FBezierCp2, s->FEndPt + TPointF{1, 1});
         }
       }},
      {"shapes added",
       [](RandomDrawing& r) {
         for (int i = 0; i < 40; ++i) r.addRandom();
       }},
      {"shapes removed",
       [](RandomDrawing& r) {
         // The shapes are gathered before any leaves, because a removal shifts the positions
         // behind it. With 140 shapes, positions 0, 7 up to 133 go, which is 20 of them.
         std::vector<TSK_Path*> leaving;
         for (int i = 0; i < r.d.doc.count(); i += 7) leaving.push_back(r.d.doc[i]);
         r.d.doc.removeShapes(leaving);
       }},
      {"order reversed",
       [](RandomDrawing& r) {
         std::vector<TSK_Path*> order(r.d.doc.items().rbegin(), r.d.doc.items().rend());
         r.d.doc.rearrange(order);
       }},
      {"shapes replaced by moved copies in place, as undo does",
       [](RandomDrawing& r) {
         std::vector<TSK_Path*> order = r.d.doc.items();
         std::vector<TSK_Path*> leaving;
         std::vector<std::unique_ptr<TSK_Path>> copies;
         for (size_t i = 3; i < order.size(); i += 11) {
           auto copy = order[i]->createCopy();
           copy->drawLinePath(order[i]->FStartPt + TPointF{-2, 5}, order[i]->FEndPt);
           leaving.push_back(order[i]);
           copies.push_back(std::move(copy));
         }
         // Walks the same slots as the loop above, 3, 14, 25 and so on, so the copies meet their
         // originals in order. The pointers are read here because the copies are moved into the
         // table below and leave empty owners behind.
         size_t next = 0;
         for (size_t i = 3; i < order.size(); i += 11) order[i] = copies[next++].get();
         r.d.doc.removeShapes(leaving);
         for (auto& copy : copies) r.d.doc.add(std::move(copy), 0);
         // Puts each copy in its original's slot, wherever add placed it, so the table has its old
         // length and order but other objects.
         r.d.doc.rearrange(order);
       }},
      {"crossings dropped and added",
       [](RandomDrawing& r) {
         r.d.isecs.Delete(0);
         r.addCrossings(20);
       }},
      {"two shapes swapped and one moved to the front",
       [](RandomDrawing& r) {
         // Only places change here, no outline: moving the last shape to the front shifts every
         // other shape by one.
         r.d.doc.exchange(1, r.d.doc.count() - 2);
         r.d.doc.move(r.d.doc.count() - 1, 0);
       }},
      {"selection changed",
       [](RandomDrawing& r) {
         for (TSK_Path* s : r.d.doc) s->SetSelected(r.coord(0, 1) < 0.4f);
       }},
      {"a layer hidden",
       [](RandomDrawing& r) {
         const int32_t layer = r.d.doc.addLayer(-1, "", true);
         for (int i = 0; i < r.d.doc.count(); i += 3) r.d.doc[i]->FLayerID = layer;
         r.d.doc.SetlayerVisible(layer, false);
       }},
      {"everything cleared and drawn again",
       [](RandomDrawing& r) {
         r.d.doc.clear();
         for (int i = 0; i < 120; ++i) r.addRandom();
         r.addCrossings(30);
       }},
  };
  for (const auto& [name, edit] : edits) {
    edit(r);
    expectSameAnswers(r, name);
    // A failed ASSERT inside the helper leaves only the helper, so the loop must stop itself or
    // later edits would report follow-on failures.
    if (HasFatalFailure()) return;
  }
}

TEST(SnapIndex, ASmallEditRenewsOnlyTheShapesItTouched)
{
  RandomDrawing r;
  for (int i = 0; i < 400; ++i) r.addRandom();
  std::vector<int> near;
  r.index.shapesNear(r.d.doc, {10, 10}, 1.0, near);
  EXPECT_EQ(r.index.fullBuilds(), 1);

  // Well outside the area the random shapes are drawn in, so an exact answer can be expected. The
  // answers are positions in the table, and the newest shape is the last.
  TSK_Path* line = r.d.line({200, 200}, {201, 200});
  r.index.shapesNear(r.d.doc, {200.5f, 200}, 0.2, near);
  EXPECT_EQ(near, std::vector<int>{r.d.doc.count() - 1}) << "the new line alone lies there";
  line->drawLinePath({300, 300}, {301, 300});
  r.index.shapesNear(r.d.doc, {200.5f, 200}, 0.2, near);
  EXPECT_TRUE(near.empty()) << "the moved line left its old place";
  r.index.shapesNear(r.d.doc, {300.5f, 300}, 0.2, near);
  EXPECT_EQ(near, std::vector<int>{r.d.doc.count() - 1});
  r.d.doc.removeShapes({line});
  r.index.shapesNear(r.d.doc, {300.5f, 300}, 0.2, near);
  EXPECT_TRUE(near.empty());
  // One build came with the first search and one with the removal, so this also shows that adding
  // and moving the line caused none.
  EXPECT_EQ(r.index.fullBuilds(), 2) << "a removal shortens the list: built again once";

  r.d.doc[5]->SetSelected(true);
  r.d.doc[6]->drawLinePath({-50, -50}, {-49, -50});
  r.index.shapesNear(r.d.doc, {-50, -50}, 0.1, near);
  EXPECT_EQ(r.index.fullBuilds(), 2);
  // Only asks that position 6 is among the answers, not that it is alone.
  EXPECT_NE(std::find(near.begin(), near.end(), 6), near.end());
}

// A selection that moves with the pointer is held out: the searches that say it moves leave it
// out of their answers and file none of its moves; the first search that says it no longer moves
// files it once, where it came to rest, and the answers are a scan's again.
TEST(SnapIndex, AMovingSelectionIsHeldOutAndFiledOnceWhenLetGo)
{
  RandomDrawing r;
  for (int i = 0; i < 300; ++i) r.addRandom();
  std::vector<TSK_Path*> moving;
  for (TSK_Path* s : r.d.doc)
    if (s->FSelected) moving.push_back(s);
  // Guards against a run with hardly anything selected, in which the checks below would pass
  // without proving much.
  ASSERT_GT(moving.size(), 20u);
  std::vector<int> near;
  r.index.shapesNear(r.d.doc, {10, 10}, 1.0, near, true);
  const uint64_t filed = r.index.shapesFiled();
  for (int step = 0; step < 10; ++step) {
    for (TSK_Path* s : moving) MoveShapeGeometry(*s, {0.7f, 0.3f}, 0.5f);
    for (TSK_Path* s : moving) {
      // Probes at the moving shape's own present position, where it would be answered if it were
      // filed there.
      const TPointF at = s->getControlPoints(true, false, true).front();
      r.index.shapesNear(r.d.doc, at, 0.5, near, true);
      for (int i : near) ASSERT_FALSE(r.d.doc[i]->FSelected) << "a moving shape answered, step " << step;
    }
  }
  EXPECT_EQ(r.index.shapesFiled(), filed) << "the moves filed the moving shapes";

  r.index.shapesNear(r.d.doc, {10, 10}, 1.0, near);
  // Each shape counts once although it moved ten times: with 45 moving shapes the counter rises by
  // 45, not 450.
  EXPECT_EQ(r.index.shapesFiled(), filed + moving.size());
  expectSameAnswers(r, "let go");
}

TEST(SnapIndex, CrossingsAfterRemovalsAndAdditionsAreFoundAsByAFreshIndex)
{
  // Drags take records out and add new ones; the index follows those without laying its grid
  // out again, and follows any other change by laying it out anew.
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  // The lines only lend the records their shapes; the record points are drawn at random and need
  // not lie on them. Declared before the records, the shapes outlive them.
  for (int i = 0; i < 12; ++i) shapes.push_back(skivora::test::makeLine({0, float(i)}, {60, float(i)}, i + 1));
  std::mt19937 rng(20261215);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const auto point = [&] { return TPointF{float(pick(120)) / 2.0f, float(pick(80)) / 2.0f}; };
  TIntersections records;
  const auto addSome = [&](int n) {
    for (int k = 0; k < n; ++k)
      records.Add(
          std::make_unique<TIntersection>(point(), shapes[size_t(pick(12))].get(), shapes[size_t(pick(12))].get()));
  };
  addSome(300);
  SnapIndex index;
  std::vector<int> kept;
  std::vector<int> fresh;
  index.intersectionsNear(records, {0, 0}, 1.0, kept);
  int steps = 0;
  int reshapes = 0;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    // Of twenty values, six delete one record, six clear a band, seven add a few and one reorders,
    // so about 15 of the 300 steps reorder.
    const int kind = pick(20);
    if (kind < 6 && records.Count() > 0) {
      records.Delete(pick(records.Count()));
    } else if (kind < 12) {
      const float band = float(pick(60));
      // Points lie on a 0.5 mm grid, so a band at 20 takes out those with x 19.5, 20 and 20.5.
      records.removeIf([band](const TIntersection& rec) { return std::fabs(rec.FPoint.x - band) < 1.0f; });
    } else if (kind < 19) {
      addSome(1 + pick(6));
    } else {
      ++reshapes;
      std::vector<int> order;
      // Reversing leaves every point where it is but changes the positions the index answers with.
      for (int i = records.Count() - 1; i >= 0; --i) order.push_back(i);
      records.rearrange(order);
    }
    // Keeps the list well filled, so that the probes have records to find and Delete has one to
    // take.
    if (records.Count() < 100) addSome(200);
    ++steps;
    for (int probe = 0; probe < 8; ++probe) {
      const TPointF p = point();
      const double reach = probe % 2 == 0 ? 0.6 : 2.5;
      index.intersectionsNear(records, p, reach, kept);
      // A new index for every probe has no earlier state to rely on, and comparing the vectors
      // checks the order of the answers as well.
      SnapIndex().intersectionsNear(records, p, reach, fresh);
      ASSERT_EQ(kept, fresh) << "at (" << p.x << ", " << p.y << ") within " << reach;
    }
  }
  // For 300 steps the allowance is 75 beyond the reorderings, far below the count that laying out
  // the grid at every step would give.
  EXPECT_LT(index.recordBuilds(), reshapes + steps / 4) << "removals and additions renew no grid";
}
