// The kept box grid behind the intersection upkeep: updating a shape's intersections through it
// gives exactly the records a scan of the whole document gives, in the same order, whatever
// happened to the document since the grid was laid out: shapes that joined, moved, left or
// changed places, hidden and independent layers, curves, shapes the document does not own,
// shapes without an outline, and shapes told to be leaving that stayed. Appending shapes and
// moving them is followed without indexing the document again.
#include "geometry/KeptShapeBoxes.h"

#include "CanvasDrawing.h"
#include "canvas/IntersectionUpkeep.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace skivora;
using skivora::test::CanvasDrawing;
using skivora::test::records;

namespace {

// A drawing where a probe meets many shapes: a lattice of 12 × 12 lines 5 mm apart, two arcs, a
// circle and a curve across it, and a few lines on a second layer.
struct Lattice {
  CanvasDrawing d;
  KeptShapeBoxes boxes;
  std::vector<TSK_Path*> rows, columns, curves, upper;

  Lattice()
  {
    boxes.listenTo(d.doc);
    d.doc.addLayer(1, "upper", true);
    for (int i = 0; i < 12; ++i) {
      rows.push_back(d.line({0, 5.0f * float(i)}, {60, 5.0f * float(i)}));
      columns.push_back(d.line({5.0f * float(i) + 2.5f, -2}, {5.0f * float(i) + 2.5f, 58}));
    }
    curves.push_back(d.arc({30, 30}, 12, 0, 270));
    curves.push_back(d.circle({20, 40}, 6));
    curves.push_back(d.bezier({0, 55}, {20, 10}, {40, 70}, {60, 5}));
    curves.push_back(d.arc({45, 15}, 8, 90, -200));
    for (int i = 0; i < 4; ++i) upper.push_back(d.line({1.0f + 10.0f * float(i), 0}, {9.0f + 10.0f * float(i), 60}, 1));
    boxes.build(d.doc);
  }
};

// The probes the cases are asked with: not in the document, each meeting many shapes.
std::vector<std::unique_ptr<TSK_Path>> probes()
{
  std::vector<std::unique_ptr<TSK_Path>> out;
  out.push_back(test::makeLine({-1, -1}, {61, 59}));
  out.push_back(test::makeLine({30, -5}, {31, 65}));
  out.push_back(test::makeCircle({30, 30}, 14));
  out.push_back(test::makeBezier({0, 0}, {60, 10}, {0, 50}, {60, 60}));
  out.push_back(test::makeArc({10, 10}, 9, 45, 300));
  out.push_back(test::makeLine({70, 70}, {75, 72})); // meets nothing
  for (auto& p : out) p->FLayerID = 0;
  return out;
}

// The records of a scan and of the kept grid for every probe, and every shape of the document
// updated again; they must agree record for record. Returns how many records the scan found.
int expectSameAsScan(Lattice& l)
{
  int found = 0;
  std::vector<TSK_Path*> asked;
  auto made = probes();
  for (auto& p : made) asked.push_back(p.get());
  for (TSK_Path* s : l.d.doc) asked.push_back(s);
  for (size_t k = 0; k < asked.size(); ++k) {
    SCOPED_TRACE("probe " + std::to_string(k));
    TIntersections scanned, kept;
    UpdateIntersectionsOf(l.d.doc, scanned, asked[k]);
    UpdateIntersectionsOf(l.d.doc, kept, asked[k], {}, &l.boxes);
    EXPECT_EQ(records(scanned), records(kept));
    found += scanned.Count();
  }
  // Many shapes at once go through the grid too.
  TIntersections scanned, kept;
  std::vector<TSK_Path*> many(asked.begin(), asked.begin() + std::min<size_t>(asked.size(), 20));
  UpdateIntersectionsOf(l.d.doc, scanned, many);
  UpdateIntersectionsOf(l.d.doc, kept, many, {}, &l.boxes);
  EXPECT_EQ(records(scanned), records(kept)) << "many shapes at once";
  return found;
}

// One question through the grid, so that what a case changes next comes after the grid read
// the shapes.
void askOnce(Lattice& l)
{
  TIntersections list;
  auto probe = test::makeLine({0, 0}, {1, 1});
  UpdateIntersectionsOf(l.d.doc, list, probe.get(), {}, &l.boxes);
}

struct Case {
  const char* name;
  std::function<void(Lattice&)> change;
};

} // namespace

TEST(KeptShapeBoxes, CrossingsThroughTheKeptGridEqualAScanOfTheDocumentInTheSameOrder)
{
  // Shapes made by a case that the document refers to without owning them; they outlive it.
  std::vector<std::unique_ptr<TSK_Path>> unowned;
  const std::vector<Case> cases = {
      {"nothing changed", [](Lattice&) {}},
      {"hidden layer", [](Lattice& l) { l.d.doc.SetlayerVisible(1, false); }},
      {"independent layer", [](Lattice& l) { l.d.doc.SetIsIndependentLayer(1, true); }},
      {"moved shapes",
       [](Lattice& l) {
         l.rows[3]->drawLinePath({-10, 100}, {-5, 120}); // away from every probe
         l.columns[0]->drawLinePath({0, 0}, {60, 60});   // onto the first probe
         l.curves[2]->TranslateData({3, -2});
         l.curves[0]->drawArcPath({20, 20}, {5, 5}, {25, 20}, {20, 25}, 90);
       }},
      {"removed shapes",
       [](Lattice& l) {
         l.d.doc.removeShapes({l.rows[0], l.columns[5], l.curves[1], l.upper[3]});
         l.d.doc.remove(l.rows[7]);
       }},
      {"new order",
       [](Lattice& l) {
         l.d.doc.move(0, l.d.doc.count() - 1);
         l.d.doc.exchange(3, 17);
         l.d.doc.sort([](const TSK_Path* a, const TSK_Path* b) { return a->FStartPt.y < b->FStartPt.y; });
       }},
      {"joined shapes",
       [&unowned](Lattice& l) {
         l.d.line({0, 1}, {60, 2});
         unowned.push_back(test::makeLine({10, 0}, {12, 60}));
         l.d.doc.insert(4, unowned.back().get());
         l.d.doc.add(test::makeBezier({0, 30}, {30, 0}, {30, 60}, {60, 30}), 1);
       }},
      {"curves reshaped",
       [](Lattice& l) {
         l.curves[2]->drawBezierPath({0, 0}, {60, 0}, {0, 60}, {60, 60});
         l.curves[1]->drawEllipsePath({50, 50}, 20, 10);
       }},
      {"shapes the document does not own, changed without a word",
       [&unowned](Lattice& l) {
         unowned.push_back(test::makeLine({100, 100}, {110, 110}));
         l.d.doc.add(unowned.back().get(), 0);
         ASSERT_FALSE(l.d.doc.owns(*unowned.back()));
         askOnce(l); // its box is read far away, then it moves onto the lattice unheard
         unowned.back()->drawLinePath({0, 60}, {60, 0});
       }},
      {"a shape without an outline",
       [](Lattice& l) {
         TSK_Path* bare = l.d.add(std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0));
         bare->FShapeType = TShapeKind::Line;
         bare->FStartPt = {100, 100};
         bare->FEndPt = {101, 101};
         askOnce(l);
         bare->FStartPt = {30, -5}; // touches the second probe's start; its box follows its ends
         bare->FEndPt = {40, 0};
       }},
      {"shapes told to be leaving that stayed",
       [](Lattice& l) {
         l.d.doc.tellShapesLeaving(ShapeRemoval({l.rows[2], l.columns[2], l.curves[3]}));
         l.rows[2]->drawLinePath({0, 11}, {60, 12});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lattice l;
    askOnce(l);
    c.change(l);
    EXPECT_GT(expectSameAsScan(l), 0) << "the probes meet something";
    l.d.doc.clearAll();
  }
}

TEST(KeptShapeBoxes, AppendedAndMovedShapesAreFollowedWithoutIndexingTheDocumentAgain)
{
  Lattice l;
  ASSERT_EQ(l.boxes.fullBuilds(), 1);
  for (int i = 0; i < 30; ++i) {
    TSK_Path* added = l.d.line({0, -1.0f - float(i % 5)}, {30, 1.0f - float(i % 5)});
    TIntersections scanned, kept;
    UpdateIntersectionsOf(l.d.doc, scanned, added);
    UpdateIntersectionsOf(l.d.doc, kept, added, {}, &l.boxes);
    ASSERT_EQ(records(scanned), records(kept)) << i;
    l.rows[size_t(i % 12)]->TranslateData({0, 0.5f});
  }
  EXPECT_EQ(l.boxes.fullBuilds(), 1);
  EXPECT_EQ(l.boxes.placeSearches(), 0);
  // A new order is found by one pass over the list, not by indexing again.
  l.d.doc.exchange(0, 1);
  EXPECT_GT(expectSameAsScan(l), 0);
  EXPECT_EQ(l.boxes.fullBuilds(), 1);
  EXPECT_EQ(l.boxes.placeSearches(), 1);
  l.d.doc.clearAll();
}

// A few shapes leave box by box; most of the drawing leaving at once has the rest indexed again
// (a cell may hold thousands of copies, each looked for in it).
TEST(KeptShapeBoxes, RemovingMostOfTheDrawingIndexesTheRestAgain)
{
  Lattice l;
  l.d.doc.removeShapes({l.rows[0], l.upper[0]});
  EXPECT_GT(expectSameAsScan(l), 0);
  EXPECT_EQ(l.boxes.fullBuilds(), 1);
  std::vector<TSK_Path*> most(l.rows.begin() + 1, l.rows.end());
  most.insert(most.end(), l.columns.begin(), l.columns.end());
  l.d.doc.removeShapes(most);
  EXPECT_GT(expectSameAsScan(l), 0) << "the curves and the upper lines stay";
  EXPECT_EQ(l.boxes.fullBuilds(), 2);
  l.d.doc.clearAll();
}

TEST(KeptShapeBoxes, RandomEditsKeepTheGridEqualToAScan)
{
  std::vector<std::unique_ptr<TSK_Path>> inserted; // referred to by the document, not owned
  Lattice l;
  std::mt19937 random(54321);
  const auto coordinate = [&random] { return std::uniform_real_distribution<float>(-5, 65)(random); };
  for (int step = 0; step < 150; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int32_t count = l.d.doc.count();
    const auto any = [&] { return l.d.doc[std::uniform_int_distribution<int32_t>(0, l.d.doc.count() - 1)(random)]; };
    switch (random() % 6) {
    case 0:
      l.d.line({coordinate(), coordinate()}, {coordinate(), coordinate()}, int32_t(random() % 2));
      break;
    case 1:
      if (count > 20) l.d.doc.removeShapes({any()});
      break;
    case 2:
      any()->TranslateData({coordinate() / 10, coordinate() / 10});
      break;
    case 3:
      l.d.doc.move(int32_t(random() % uint32_t(count)), int32_t(random() % uint32_t(count)));
      break;
    case 4:
      inserted.push_back(test::makeCircle({coordinate(), coordinate()}, coordinate() / 5 + 1));
      l.d.doc.insert(int32_t(random() % uint32_t(count)), inserted.back().get());
      break;
    case 5:
      if (TSK_Path* s = any(); isKind(*s, TShapeKind::Line)) s->drawLinePath({coordinate(), coordinate()}, s->FEndPt);
      break;
    }
    TSK_Path* probe = any();
    TIntersections scanned, kept;
    UpdateIntersectionsOf(l.d.doc, scanned, probe);
    UpdateIntersectionsOf(l.d.doc, kept, probe, {}, &l.boxes);
    ASSERT_EQ(records(scanned), records(kept));
  }
  EXPECT_GT(expectSameAsScan(l), 0);
  EXPECT_EQ(l.boxes.fullBuilds(), 1) << "followed through the notices and the places alone";
  l.d.doc.clearAll();
}

namespace {

TEST(KeptShapeBoxes, ManySmallShapesPouredIntoAnEmptyDrawingGetCellsOfTheirSize)
{
  CanvasDrawing d;
  KeptShapeBoxes boxes;
  boxes.listenTo(d.doc);
  std::vector<int> near;
  boxes.near(d.doc, TRectF(0, 0, 1, 1), 0.0f, near); // laid out for the empty drawing
  // 40,000 lines 0.1 mm long at a 0.2 mm pitch, as an import of a fine drawing brings them.
  for (int i = 0; i < 40000; ++i) {
    const float x = float(i % 200) * 0.2f;
    const float y = float(i / 200) * 0.2f;
    d.line({x, y}, {x + 0.1f, y + 0.1f});
  }
  const size_t before = boxes.candidatesLooked();
  boxes.near(d.doc, TRectF(20, 20, 20.1f, 20.1f), 0.0f, near);
  EXPECT_EQ(near, std::vector<int>{20100});
  EXPECT_LT(boxes.candidatesLooked() - before, 500u) << "a question about one shape looks at thousands";
}

} // namespace
