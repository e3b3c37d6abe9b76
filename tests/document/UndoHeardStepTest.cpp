// Snapshots of steps that say the document's listeners heard every change they made
// (StepWrites::HeardOnly), and what every snapshot tells of its step (StepChanges):
// - such a step keeps the very stored copy of every shape it did not touch and names the rest;
// - what changes between steps without a snapshot of its own (a selection, a click mark, a centre
//   a question brings up to date, stitch links, a thread, a symmetry mark, a hole's thread
//   points, the selection undo clears) is stored by it;
// - an unheard write in a step that does not say so (also one nested in a step that does), a
//   shape that left, a changed order or other layers: every shape is compared, and the step is
//   known only while the shapes kept their places;
// - undo and redo after any of these give back every field of every shape;
// - restores leave the step not known;
// - with assertions on, such a step that wrote something unheard stops the program.
#include "document/DocumentState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeRecord.h"
#include "support/ShapeFactory.h"
#include "tools/ToolTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

constexpr TAlphaColor kOtherColour = 0xFF112233;

// Six lines, each its own step, as the document stands before every case.
class HeardDocument {
public:
  TestEditor e;
  std::vector<TSK_Path*> lines;

  HeardDocument()
  {
    TakeUndoSnapshot(e.ctx);
    for (int i = 0; i < 6; ++i) {
      lines.push_back(addLine({0, float(i)}, {10.3f, float(i) + 0.3333f}));
      TakeUndoSnapshot(e.ctx);
    }
  }

  TSK_Path* addLine(TPointF a, TPointF b)
  {
    TSK_Path* line = e.ctx.addToDocument(makeLine(a, b, e.doc().getNextID()));
    e.ctx.UpdateIntersectionsOf(line);
    return line;
  }
  // What the automation's add does: a line joins the document in a step that says so.
  TSK_Path* addHeard()
  {
    UndoStep step(e.ctx, StepWrites::HeardOnly);
    TSK_Path* line = addLine({2, -1}, {2, 9});
    TakeUndoSnapshot(e.ctx);
    return line;
  }

  const UndoSnapshot& newest() const { return *e.state.undo.FUndoList.back(); }
  const StepChanges& step() const { return e.state.undo.FLastStep; }

  std::vector<std::unique_ptr<TSK_Path>> copies()
  {
    std::vector<std::unique_ptr<TSK_Path>> out;
    for (const TSK_Path* shape : e.doc()) out.push_back(shape->createCopy());
    return out;
  }
};

// The live shape equals the stored one in every field a copy carries; `selection`: the
// selection flag too.
::testing::AssertionResult sameShape(const TSK_Path& live, const TSK_Path& stored, bool selection)
{
  auto expected = stored.createCopy();
  if (!selection) expected->SetSelected(live.FSelected);
  if (SameShapeRecord(live, *expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "shape " << live.ID() << " differs from its stored copy";
}

template <class Shapes> void expectDocumentIs(const TShapeList& doc, const Shapes& stored, bool selection)
{
  ASSERT_EQ(size_t(doc.count()), stored.size());
  for (size_t j = 0; j < stored.size(); ++j) EXPECT_TRUE(sameShape(*doc[int32_t(j)], *stored[j], selection)) << j;
}

// The newest snapshot holds the live document, place by place.
void expectNewestIsTheDocument(HeardDocument& d)
{
  const UndoSnapshot& newest = d.newest();
  expectDocumentIs(d.e.doc(), newest.shapes, true);
  ASSERT_TRUE(newest.places);
  ASSERT_EQ(newest.places->size(), newest.shapes.size());
  int32_t alwaysShow = 0;
  for (size_t j = 0; j < newest.shapes.size(); ++j) {
    const TSK_Path& live = *d.e.doc()[int32_t(j)];
    EXPECT_EQ((*newest.places)[j].id, live.ID());
    EXPECT_EQ((*newest.places)[j].selected, live.FSelected);
    if (live.FAlwaysShowStitchSimulator) ++alwaysShow;
  }
  EXPECT_EQ(newest.alwaysShowStitchSimulator, alwaysShow);
}

// Undo gives back the snapshot before (without its selection), redo the document after the step.
void expectUndoAndRedoGiveEveryFieldBack(HeardDocument& d, const UndoSnapshot& before)
{
  const auto after = d.copies();
  ASSERT_TRUE(UndoLastChange(d.e.ctx));
  expectDocumentIs(d.e.doc(), before.shapes, false);
  ASSERT_TRUE(RedoLastChange(d.e.ctx));
  expectDocumentIs(d.e.doc(), after, true);
}

} // namespace

TEST(HeardStep, KeepsTheVeryCopiesOfTheShapesItDidNotTouch)
{
  HeardDocument d;
  const UndoSnapshot& before = d.newest();
  TSK_Path* added = d.addHeard();
  ASSERT_EQ(d.e.state.document.FIntersections.Count(), 6) << "the new line crosses every other";

  const UndoSnapshot& now = d.newest();
  ASSERT_EQ(now.count(), 7);
  for (size_t j = 0; j < 6; ++j) EXPECT_EQ(now.shapes[j].get(), before.shapes[j].get()) << j;
  EXPECT_NE(now.at(6), added) << "a copy of the new line";
  EXPECT_EQ(d.step().from, before.serial);
  EXPECT_EQ(d.step().to, now.serial);
  EXPECT_TRUE(d.step().known);
  EXPECT_EQ(d.step().changed, std::vector<TSK_Path*>{added});
  expectNewestIsTheDocument(d);
  const auto& records = *d.e.state.undo.FUndoIntersectionList.back();
  ASSERT_EQ(records.size(), 6u);
  for (const StoredIntersection& rec : records) EXPECT_EQ(rec.pathId1, added->ID()) << "the new line's records";
  expectUndoAndRedoGiveEveryFieldBack(d, before);
  EXPECT_EQ(d.e.state.document.FIntersections.Count(), 6);
}

TEST(HeardStep, StoresWhatChangedSinceTheStepBefore)
{
  struct Case {
    const char* name;
    std::function<void(TSK_Path&)> change;
    bool storedAnew;
  };
  const Case cases[] = {
      {"selected", [](TSK_Path& line) { line.SetSelected(true); }, true},
      {"click mark",
       [](TSK_Path& line) {
         line.SetClickedPoint({3.0f, 2.25f});
       },
       true},
      // A stored line keeps its centre rounded; the question gives it unrounded, and the
      // snapshot, looking at the line, rounds it again.
      {"centre asked for", [](TSK_Path& line) { line.GetCenter(); }, false},
      // Stored fields written between steps: the stitch order's repair, the thread picker's
      // preview, a line-symmetry mark, thread points brought up to date.
      {"stitch links", [](TSK_Path& line) { line.SetStitchLinks(4, 6); }, true},
      {"thread", [](TSK_Path& line) { line.SetThread("VINIMO:White", 0.45f, 0xFFFFFFFF); }, true},
      {"symmetry mark", [](TSK_Path& line) { line.SetSymmetryTarget(true); }, true},
      {"thread points", [](TSK_Path& line) { line.calcStitchInOutPos(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeardDocument d;
    TSK_Path* touched = d.lines[2];
    c.change(*touched);
    ASSERT_FALSE(SameShapeRecord(*touched, *d.newest().at(2))) << "the case changes the line";
    const UndoSnapshot& before = d.newest();
    TSK_Path* added = d.addHeard();

    const UndoSnapshot& now = d.newest();
    for (size_t j = 0; j < 6; ++j) EXPECT_EQ(now.shapes[j] == before.shapes[j], j != 2 || !c.storedAnew) << j;
    EXPECT_TRUE(d.step().known);
    const std::vector<TSK_Path*> changed =
        c.storedAnew ? std::vector<TSK_Path*>{touched, added} : std::vector<TSK_Path*>{added};
    EXPECT_EQ(d.step().changed, changed);
    expectNewestIsTheDocument(d);
    expectUndoAndRedoGiveEveryFieldBack(d, before);
  }
}

TEST(HeardStep, StoresTheSelectionThatUndoCleared)
{
  HeardDocument d;
  d.lines[1]->SetSelected(true);
  d.lines[4]->SetSelected(true);
  TakeUndoSnapshot(d.e.ctx);
  d.addLine({20, 0}, {30, 0});
  TakeUndoSnapshot(d.e.ctx);
  ASSERT_TRUE(UndoLastChange(d.e.ctx));
  EXPECT_FALSE(d.e.state.undo.FLastStep.known) << "a restore";
  EXPECT_EQ(d.e.state.undo.FLastStep.to, d.newest().serial);
  ASSERT_TRUE(d.newest().at(1)->FSelected) << "the step undo went back to keeps its selection";

  const UndoSnapshot& before = d.newest();
  TSK_Path* added = d.addHeard();
  EXPECT_FALSE(d.newest().at(1)->FSelected);
  EXPECT_TRUE(d.step().known);
  EXPECT_EQ(d.step().changed, (std::vector<TSK_Path*>{d.e.doc()[1], d.e.doc()[4], added}));
  expectNewestIsTheDocument(d);
  expectUndoAndRedoGiveEveryFieldBack(d, before);

  // Redo keeps the stored selection: nothing differs afterwards.
  ASSERT_TRUE(UndoLastChange(d.e.ctx));
  ASSERT_TRUE(RedoLastChange(d.e.ctx));
  EXPECT_FALSE(d.step().known);
  const UndoSnapshot& redone = d.newest();
  TSK_Path* next = d.addHeard();
  for (size_t j = 0; j < 7; ++j) EXPECT_EQ(d.newest().shapes[j], redone.shapes[j]) << j;
  EXPECT_EQ(d.step().changed, std::vector<TSK_Path*>{next});
  expectNewestIsTheDocument(d);
}

TEST(HeardStep, WhatWasNotHeardIsCompared)
{
  struct Case {
    const char* name;
    // Makes the step; returns the shapes whose records are to be new when the step is known.
    std::function<std::vector<TSK_Path*>(HeardDocument&)> run;
    bool known;
  };
  const Case cases[] = {
      {"colour written by a step that does not say so",
       [](HeardDocument& d) {
         UndoStep command(d.e.ctx);
         d.lines[3]->FColor = kOtherColour;
         TSK_Path* added = d.addLine({2, -1}, {2, 9});
         TakeUndoSnapshot(d.e.ctx);
         return std::vector<TSK_Path*>{d.lines[3], added};
       },
       true},
      {"colour written by a step nested in one that says so",
       [](HeardDocument& d) {
         UndoStep command(d.e.ctx, StepWrites::HeardOnly);
         {
           UndoStep inner(d.e.ctx);
           d.lines[3]->FColor = kOtherColour;
           inner.changed();
         }
         TSK_Path* added = d.addLine({2, -1}, {2, 9});
         TakeUndoSnapshot(d.e.ctx);
         return std::vector<TSK_Path*>{d.lines[3], added};
       },
       true},
      {"colour written outside any step, then a step that does not say so",
       [](HeardDocument& d) {
         d.lines[0]->FColor = kOtherColour;
         d.addLine({2, -1}, {2, 9});
         TakeUndoSnapshot(d.e.ctx);
         return std::vector<TSK_Path*>{d.lines[0], d.e.doc()[6]};
       },
       true},
      {"a shape removed",
       [](HeardDocument& d) {
         UndoStep command(d.e.ctx, StepWrites::HeardOnly);
         d.e.ctx.RemoveIntersectionsOf(d.lines[4]);
         d.e.doc().removeShapes({d.lines[4]});
         d.addLine({2, -1}, {2, 9});
         TakeUndoSnapshot(d.e.ctx);
         return std::vector<TSK_Path*>{};
       },
       false},
      {"the order changed",
       [](HeardDocument& d) {
         UndoStep command(d.e.ctx, StepWrites::HeardOnly);
         d.e.doc().move(0, 5);
         d.addLine({2, -1}, {2, 9});
         TakeUndoSnapshot(d.e.ctx);
         return std::vector<TSK_Path*>{};
       },
       false},
      {"a layer added",
       [](HeardDocument& d) {
         UndoStep command(d.e.ctx, StepWrites::HeardOnly);
         d.e.doc().addLayer(-1, "", true);
         d.addLine({2, -1}, {2, 9});
         TakeUndoSnapshot(d.e.ctx);
         return std::vector<TSK_Path*>{};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeardDocument d;
    const UndoSnapshot& before = d.newest();
    const std::vector<TSK_Path*> changed = c.run(d);
    EXPECT_EQ(d.step().from, before.serial);
    EXPECT_EQ(d.step().to, d.newest().serial);
    EXPECT_EQ(d.step().known, c.known);
    if (c.known) {
      EXPECT_EQ(d.step().changed, changed);
      for (size_t j = 0; j < 6; ++j)
        EXPECT_EQ(d.newest().shapes[j] == before.shapes[j],
                  std::find(changed.begin(), changed.end(), d.e.doc()[int32_t(j)]) == changed.end())
            << j;
    }
    expectNewestIsTheDocument(d);
    expectUndoAndRedoGiveEveryFieldBack(d, before);
  }
}

// A grid of lines whose crossings fill several chunks of the stored list; one line in the middle
// moves as a drag moves it: its records leave the middle of the list and new ones join its end.
TEST(HeardStep, AMovedShapeStoresOnlyTheChunksItsRecordsTouched)
{
  HeardDocument d;
  for (int i = 0; i < 30; ++i) d.addLine({-10.0f, 10.0f + float(i)}, {100.0f, 10.0f + float(i)});
  // Each of these crosses every line before it: its records stand side by side.
  std::vector<TSK_Path*> across;
  for (int i = 0; i < 60; ++i) across.push_back(d.addLine({0.5f + float(i), -20.0f}, {0.5f + float(i), 50.0f}));
  TakeUndoSnapshot(d.e.ctx);
  const TIntersections& live = d.e.state.document.FIntersections;
  ASSERT_GT(size_t(live.Count()), 3 * StoredIntersectionList::kChunk);
  const UndoSnapshot& before = d.newest();
  const StoredIntersections storedBefore = d.e.state.undo.FUndoIntersectionList.back();

  TSK_Path* moved = across[3];
  {
    UndoStep drag(d.e.ctx, StepWrites::HeardOnly);
    d.e.ctx.RemoveIntersectionsOf(moved);
    moved->drawLinePath({3.75f, -20.0f}, {3.75f, 50.0f});
    d.e.ctx.UpdateIntersectionsOf(moved);
    TakeUndoSnapshot(d.e.ctx);
  }
  ASSERT_TRUE(d.step().known);
  const StoredIntersectionList& stored = *d.e.state.undo.FUndoIntersectionList.back();
  ASSERT_EQ(stored.size(), size_t(live.Count()));
  size_t i = 0;
  for (const StoredIntersection& rec : stored) {
    const TIntersection& l = *live[int(i++)];
    EXPECT_EQ(rec.point, l.FPoint) << i;
    EXPECT_EQ(rec.pathId1, l.FPath1->ID()) << i;
    EXPECT_EQ(rec.pathId2, l.FPath2->ID()) << i;
    EXPECT_EQ(rec.crossing, l.FIsCrossing) << i;
  }
  // The chunk the records left and the last one, where the new records went, are new; the
  // others are the step before's.
  EXPECT_GE(stored.sharedEntries(*storedBefore), stored.size() - 2 * StoredIntersectionList::kChunk);
  expectNewestIsTheDocument(d);
  expectUndoAndRedoGiveEveryFieldBack(d, before);
  EXPECT_EQ(size_t(live.Count()), stored.size());
}

TEST(HeardStep, RestoresLeaveTheStepNotKnown)
{
  HeardDocument d;
  d.addHeard();
  ASSERT_TRUE(d.step().known);
  ASSERT_TRUE(UndoLastChange(d.e.ctx));
  EXPECT_FALSE(d.step().known);
  EXPECT_EQ(d.step().to, d.newest().serial);
  EXPECT_TRUE(d.step().changed.empty());
  ASSERT_TRUE(RedoLastChange(d.e.ctx));
  EXPECT_FALSE(d.step().known);
  EXPECT_EQ(d.step().to, d.newest().serial);
  d.lines[0]->SetSelected(true);
  ASSERT_TRUE(RevertToLastSnapshot(d.e.ctx));
  EXPECT_FALSE(d.step().known);
  ClearUndoHistory(d.e.state.undo);
  EXPECT_EQ(d.step().to, 0u);
  EXPECT_FALSE(d.step().known);
}

#ifndef NDEBUG
TEST(HeardStepDeathTest, AStepThatSaysSoButWritesUnheardStopsTheProgram)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  HeardDocument d;
  EXPECT_DEATH(
      {
        UndoStep command(d.e.ctx, StepWrites::HeardOnly);
        d.lines[3]->FColor = kOtherColour;
        d.addLine({2, -1}, {2, 9});
        TakeUndoSnapshot(d.e.ctx);
      },
      "heard every change it made, but shape [0-9]+ \\(place 3\\) differs");
}
#endif
