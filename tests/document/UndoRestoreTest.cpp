// Undo and redo bring back exactly the recorded document while keeping what did not change:
// - a run of mixed edits undone and redone gives, at every step, the saved file byte for byte
//   and the intersections record for record that copying the whole snapshot gives;
// - a snapshot shares the stored copies of the shapes that did not change, and the intersection
//   list when it did not change, also when shapes were added at the end or moved in the order;
// - undoing a change of one shape keeps the other shapes in place, yet every reference into the
//   document lets go as when the whole document is replaced;
// - a restore that keeps every shape in its place tells the window only the shapes it replaced
//   and those whose selection changed; one that adds, drops or reorders shapes, or changes the
//   layers, asks for the whole canvas;
// - undo and redo of one edit in a large drawing give the intersections a fresh rebuild gives;
// - undo and redo keep the very shapes both steps share, yet a change the history did not record
//   (geometry, order, click marks, selection, crossing records, or any field while an edit is
//   still going on) is put right as by copying the whole snapshot, and so is a reverted command.
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/SelectionState.h"
#include "document/TextEditState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeRecord.h"
#include "support/ShapeFactory.h"
#include "tools/ToolTestSupport.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace skivora;
using namespace skivora::test;

namespace {

// The document at one step as saved, as the undo of a later step gives it back (nothing
// selected), and its intersections by shape id, points bit for bit.
struct Picture {
  std::string saved;
  std::string savedUnselected;
  std::vector<std::string> intersections;
};

std::string savedWithoutSelection(const TShapeList& doc)
{
  TShapeList copy;
  copy.clearPrintPagesInfo(); // one default page, as undo leaves it
  copy.copyLayersFrom(doc);
  copy.FMemo = doc.FMemo;
  for (const TSK_Path* s : doc) {
    auto c = s->createCopy();
    c->SetSelected(false);
    const int32_t layer = c->FLayerID;
    copy.add(std::move(c), layer);
  }
  return documentFileBytes(copy, {});
}

std::vector<std::string> intersectionsOf(const TestEditor& e)
{
  std::vector<std::string> out;
  for (const auto& rec : e.state.document.FIntersections)
    out.push_back(std::to_string(rec->FPath1->ID()) + " " + std::to_string(rec->FPath2->ID()) + " " +
                  std::to_string(std::bit_cast<uint32_t>(rec->FPoint.x)) + " " +
                  std::to_string(std::bit_cast<uint32_t>(rec->FPoint.y)) + (rec->FIsCrossing ? " x" : ""));
  return out;
}

Picture pictureOf(TestEditor& e)
{
  return {documentFileBytes(e.doc(), {}), savedWithoutSelection(e.doc()), intersectionsOf(e)};
}

TSK_Path* addShape(TestEditor& e, std::unique_ptr<TSK_Path> shape)
{
  shape->updateId(e.doc().getNextID());
  TSK_Path* added = e.ctx.addToDocument(std::move(shape));
  e.ctx.UpdateIntersectionsOf(added);
  return added;
}

void moveLine(TestEditor& e, TSK_Path& line, TPointF by)
{
  e.ctx.RemoveIntersectionsOf(&line);
  line.drawLinePath(line.FStartPt + by, line.FEndPt + by);
  e.ctx.UpdateIntersectionsOf(&line);
}

void removeShape(TestEditor& e, TSK_Path* shape)
{
  e.ctx.RemoveIntersectionsOf(shape);
  e.doc().removeShapes({shape});
}

// Each edit changes the document a different way; a snapshot follows each.
std::vector<Picture> recordMixedEdits(TestEditor& e)
{
  std::vector<Picture> pictures;
  TakeUndoSnapshot(e.ctx);
  pictures.push_back(pictureOf(e));
  const auto step = [&] {
    TakeUndoSnapshot(e.ctx);
    pictures.push_back(pictureOf(e));
  };

  TSK_Path* a = addShape(e, makeLine({0, 0}, {10, 10.123456f}));
  TSK_Path* b = addShape(e, makeLine({0, 10}, {10, 0}));
  TSK_Path* c = addShape(e, makeLine({5, -5}, {5, 15}));
  step(); // three crossing lines
  moveLine(e, *b, {1.5f, 0.25f});
  step(); // one moved
  a->SetSelected(true);
  c->SetSelected(true);
  a->FColor = 0xFF00FF00;
  step(); // selected and recoloured
  removeShape(e, b);
  step(); // one deleted
  TSK_Path* d = addShape(e, makeLine({-5, 2}, {15, 2}));
  step(); // one crossing the others
  e.ctx.RemoveIntersectionsOf(a);
  e.ctx.UpdateIntersectionsOf(a);
  step(); // the same records in another order
  removeShape(e, d);
  step();
  TSK_Path* arc = addShape(e, makeArc({5, 5}, 4, 0, 270));
  addShape(e, makeBezier({-2, 3}, {4, -6}, {8, 14}, {12, 3}));
  const int32_t layer = e.doc().addLayer(-1, "", true);
  arc->FLayerID = layer;
  step(); // curves added, one on a new layer
  e.doc().move(0, e.doc().count() - 1);
  c->FArrowLen = 2.5f; // not carried by a copy
  c->FClickedPathIndex = 1;
  step(); // reordered, with a field a copy starts afresh
  moveLine(e, *c, {-0.0f, 0.5f});
  a->SetSelected(false);
  step(); // moved again and deselected
  e.doc().FMemo = "kept as written";
  removeShape(e, a);
  addShape(e, makeLine({-3, -3}, {20, 20}));
  step(); // one replaced by another
  return pictures;
}

// Line i of a row in which each line crosses its neighbours.
std::unique_ptr<TSK_Path> zigzagLine(int i)
{
  const float x = float(i);
  return i % 2 == 0 ? makeLine({x, 0}, {x + 3, 5}) : makeLine({x + 3, 0}, {x, 5});
}

// Lines 0 .. count - 1 of the zigzag, each crossing its neighbours, added to the document.
std::vector<TSK_Path*> addZigzag(TestEditor& e, int count)
{
  std::vector<TSK_Path*> lines;
  for (int i = 0; i < count; ++i) lines.push_back(addShape(e, zigzagLine(i)));
  return lines;
}

} // namespace

TEST(UndoRestore, MixedEditsComeBackByteForByteAtEveryStep)
{
  TestEditor e;
  e.doc().clearPrintPagesInfo(); // the one default page every undo and redo leaves
  const std::vector<Picture> pictures = recordMixedEdits(e);
  const size_t last = pictures.size() - 1;

  for (size_t i = last; i > 0; --i) {
    ASSERT_TRUE(UndoLastChange(e.ctx)) << "undo to step " << i - 1;
    e.doc().FMemo = "";
    EXPECT_EQ(documentFileBytes(e.doc(), {}), pictures[i - 1].savedUnselected) << "undo to step " << i - 1;
    EXPECT_EQ(intersectionsOf(e), pictures[i - 1].intersections) << "undo to step " << i - 1;
  }
  for (size_t i = 1; i <= last; ++i) {
    ASSERT_TRUE(RedoLastChange(e.ctx)) << "redo to step " << i;
    e.doc().FMemo = i == last ? "kept as written" : "";
    EXPECT_EQ(documentFileBytes(e.doc(), {}), pictures[i].saved) << "redo to step " << i;
    EXPECT_EQ(intersectionsOf(e), pictures[i].intersections) << "redo to step " << i;
  }
  // Back and forth in the middle of the history.
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(UndoLastChange(e.ctx));
  ASSERT_TRUE(RedoLastChange(e.ctx));
  e.doc().FMemo = "";
  EXPECT_EQ(documentFileBytes(e.doc(), {}), pictures[last - 2].saved);
  EXPECT_EQ(intersectionsOf(e), pictures[last - 2].intersections);
}

TEST(UndoRestore, UnchangedShapesAndIntersectionsShareTheirStoredCopies)
{
  TestEditor e;
  std::vector<TSK_Path*> lines = addZigzag(e, 20);
  TakeUndoSnapshot(e.ctx);
  TakeUndoSnapshot(e.ctx);
  const auto& undo = e.state.undo;
  ASSERT_EQ(undo.FUndoList.size(), 2u);
  EXPECT_EQ(undo.FUndoIntersectionList[0], undo.FUndoIntersectionList[1]) << "one list for both";

  moveLine(e, *lines[7], {0, 1});
  TakeUndoSnapshot(e.ctx);
  const UndoSnapshot& before = *undo.FUndoList[1];
  const UndoSnapshot& after = *undo.FUndoList[2];
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 7) {
      EXPECT_NE(before.shapes[i], after.shapes[i]) << "the moved line has a copy of its own";
    } else {
      EXPECT_EQ(before.shapes[i], after.shapes[i]) << "line " << i << " shares its copy";
    }
  }
  EXPECT_NE(undo.FUndoIntersectionList[1], undo.FUndoIntersectionList[2]);
}

TEST(UndoRestore, ShapesAddedAtTheEndOrMovedInTheOrderKeepSharingTheirCopies)
{
  TestEditor e;
  std::vector<TSK_Path*> lines = addZigzag(e, 6);
  TakeUndoSnapshot(e.ctx);
  const auto& undo = e.state.undo;
  const auto recordOf = [](const UndoSnapshot& snapshot, const TSK_Path* shape) -> const TSK_Path* {
    for (const ShapeRecord& record : snapshot.shapes)
      if (record->ID() == shape->ID()) return record.get();
    return nullptr;
  };

  // Added at the end: the earlier lines share, the new ones get copies of their own.
  lines.push_back(addShape(e, zigzagLine(6)));
  lines.push_back(addShape(e, zigzagLine(7)));
  TakeUndoSnapshot(e.ctx);
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(recordOf(*undo.FUndoList[0], lines[i]), recordOf(*undo.FUndoList[1], lines[i])) << "line " << i;
  ASSERT_NE(recordOf(*undo.FUndoList[1], lines[7]), nullptr);
  EXPECT_EQ(recordOf(*undo.FUndoList[1], lines[7])->FStartPt, lines[7]->FStartPt);

  // The first line moved to the end, the second given a new id: the moved line still shares; the
  // renumbered one is recorded afresh.
  e.doc().move(0, e.doc().count() - 1);
  lines[1]->updateId(e.doc().getNextID());
  TakeUndoSnapshot(e.ctx);
  const UndoSnapshot& before = *undo.FUndoList[1];
  const UndoSnapshot& after = *undo.FUndoList[2];
  EXPECT_EQ(recordOf(before, lines[0]), recordOf(after, lines[0])) << "moved in the order";
  ASSERT_NE(recordOf(after, lines[1]), nullptr);
  EXPECT_EQ(recordOf(after, lines[1])->ID(), lines[1]->ID());
  for (size_t i = 2; i < lines.size(); ++i)
    EXPECT_EQ(recordOf(before, lines[i]), recordOf(after, lines[i])) << "line " << i;

  // Undo gives the order and ids back.
  const int32_t renumbered = lines[1]->ID();
  ASSERT_TRUE(UndoLastChange(e.ctx));
  ASSERT_EQ(e.doc().count(), 8);
  EXPECT_EQ(e.doc().at(0)->ID(), before.shapes[0]->ID());
  EXPECT_NE(e.doc().at(1)->ID(), renumbered);
  ASSERT_TRUE(RedoLastChange(e.ctx));
  EXPECT_EQ(e.doc().at(0)->ID(), after.shapes[0]->ID());
}

TEST(UndoRestore, UndoKeepsUnchangedShapesInPlaceAndLetsGoOfEveryReference)
{
  TestEditor e;
  std::vector<TSK_Path*> lines = addZigzag(e, 20);
  TakeUndoSnapshot(e.ctx);
  moveLine(e, *lines[7], {0, 1});
  TakeUndoSnapshot(e.ctx);
  e.state.selection.FLastRightClickMousePosItem = lines[3];

  ASSERT_TRUE(UndoLastChange(e.ctx));
  ASSERT_EQ(e.doc().count(), 20);
  for (int i = 0; i < 20; ++i) {
    if (i != 7) {
      EXPECT_EQ(e.doc().at(i), lines[size_t(i)]) << "line " << i << " stays in place";
    }
  }
  EXPECT_EQ(e.doc().at(7)->FStartPt, TPointF(10, 0));
  EXPECT_EQ(e.state.selection.FLastRightClickMousePosItem, nullptr) << "as when the document is replaced";
}

namespace {

std::vector<int32_t> idsOf(const std::vector<TSK_Path*>& shapes)
{
  std::vector<int32_t> ids;
  for (const TSK_Path* s : shapes) ids.push_back(s->ID());
  std::sort(ids.begin(), ids.end());
  return ids;
}

} // namespace

TEST(UndoRestore, ARestoreInPlaceNamesOnlyTheShapesItReplacedOrReselected)
{
  const struct {
    const char* name;
    std::function<void(TestEditor&, std::vector<TSK_Path*>&)> edit;
    bool inPlace;
    std::vector<int32_t> replaced; // by id, for undo and redo alike
    std::vector<int32_t> changed;
  } cases[] = {
      {"one line moved",
       [](TestEditor& e, std::vector<TSK_Path*>& l) {
         moveLine(e, *l[7], {0, 1});
       },
       true,
       {8},
       {8}},
      {"one of two selected lines moved",
       [](TestEditor& e, std::vector<TSK_Path*>& l) {
         l[2]->SetSelected(true);
         l[7]->SetSelected(true);
         moveLine(e, *l[7], {0.5f, 0});
       },
       true,
       {8},
       {3, 8}},
      {"one line recoloured",
       [](TestEditor&, std::vector<TSK_Path*>& l) { l[4]->FColor = 0xFF00FF00; },
       true,
       {5},
       {5}},
      {"a line added", [](TestEditor& e, std::vector<TSK_Path*>&) { addShape(e, zigzagLine(30)); }, false, {}, {}},
      {"a line removed", [](TestEditor& e, std::vector<TSK_Path*>& l) { removeShape(e, l[5]); }, false, {}, {}},
      {"lines reordered", [](TestEditor& e, std::vector<TSK_Path*>&) { e.doc().move(0, 19); }, false, {}, {}},
      {"a layer added", [](TestEditor& e, std::vector<TSK_Path*>&) { e.doc().addLayer(-1, "", true); }, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEditor e;
    e.doc().clearPrintPagesInfo(); // the one default page every undo and redo leaves
    std::vector<TSK_Path*> lines = addZigzag(e, 20);
    TakeUndoSnapshot(e.ctx);
    c.edit(e, lines);
    TakeUndoSnapshot(e.ctx);

    for (const bool redo : {false, true}) {
      SCOPED_TRACE(redo ? "redo" : "undo");
      const std::vector<TSK_Path*> before = e.doc().items();
      e.services.calls.clear();
      e.services.restored.clear();
      ASSERT_TRUE(redo ? RedoLastChange(e.ctx) : UndoLastChange(e.ctx));
      EXPECT_EQ(e.services.calls["RefreshRestoredShapes"], c.inPlace ? 1 : 0);
      EXPECT_EQ(e.services.calls["RefreshCanvas"], c.inPlace ? 0 : 1);
      if (!c.inPlace) continue;
      const RestoredShapes& told = e.services.restored.at(0);
      std::vector<TSK_Path*> copies;
      for (const auto& [was, now] : told.replaced) {
        const int32_t index = e.doc().indexOf(now);
        ASSERT_GE(index, 0) << "the copy is in the document";
        EXPECT_EQ(was, before[size_t(index)]) << "the copy takes the place of the shape it replaces";
        copies.push_back(now);
      }
      EXPECT_EQ(idsOf(copies), c.replaced);
      EXPECT_EQ(idsOf(told.changed), c.changed);
    }
  }
}

TEST(UndoRestore, UndoAndRedoInALargeDrawingGiveTheIntersectionsOfAFreshRebuild)
{
  // A grid of lines, each crossing all of the other direction.
  TestEditor e;
  e.doc().clearPrintPagesInfo(); // the one default page every undo and redo leaves
  std::vector<TSK_Path*> lines;
  for (int i = 0; i < 40; ++i) {
    const float at = 1.0f + 2.5f * float(i);
    lines.push_back(addShape(e, makeLine({at, 0.0f}, {at + 0.7f, 101.0f})));
    lines.push_back(addShape(e, makeLine({0.0f, at}, {101.0f, at + 0.3f})));
  }
  TakeUndoSnapshot(e.ctx);
  const Picture start = pictureOf(e);
  moveLine(e, *lines[41], {0.35f, 1.2f});
  TakeUndoSnapshot(e.ctx);
  const Picture moved = pictureOf(e);

  // The same shapes in a document of their own, their intersections found from nothing as the
  // shapes are added one by one; the moved line last, as moving it finds its crossings anew.
  const int32_t movedId = lines[41]->ID();
  const auto rebuilt = [movedId](const TShapeList& doc, bool movedLast) {
    TestEditor fresh;
    const auto add = [&fresh](const TSK_Path& s) {
      fresh.ctx.UpdateIntersectionsOf(fresh.ctx.addToDocument(s.createCopy()));
    };
    for (const TSK_Path* s : doc)
      if (!movedLast || s->ID() != movedId) add(*s);
    for (const TSK_Path* s : doc)
      if (movedLast && s->ID() == movedId) add(*s);
    std::vector<std::string> records = intersectionsOf(fresh);
    std::sort(records.begin(), records.end());
    return records;
  };
  const auto sorted = [](std::vector<std::string> records) {
    std::sort(records.begin(), records.end());
    return records;
  };
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(savedWithoutSelection(e.doc()), start.savedUnselected);
  EXPECT_EQ(intersectionsOf(e), start.intersections);
  EXPECT_EQ(sorted(intersectionsOf(e)), rebuilt(e.doc(), false));
  EXPECT_EQ(intersectionsOf(e).size(), 1600u);
  ASSERT_TRUE(RedoLastChange(e.ctx));
  EXPECT_EQ(documentFileBytes(e.doc(), {}), moved.saved);
  EXPECT_EQ(intersectionsOf(e), moved.intersections);
  EXPECT_EQ(sorted(intersectionsOf(e)), rebuilt(e.doc(), true));
}

namespace {

// Every shape of the document is what a copy of its stored self starts as (no click marks).
bool everyShapeFresh(const TShapeList& doc)
{
  return std::all_of(doc.begin(), doc.end(), [](const TSK_Path* s) { return HasFreshCopyFields(*s); });
}

} // namespace

TEST(UndoRestore, ChangesTheHistoryDidNotRecordArePutRightByUndoAndRedo)
{
  const struct {
    const char* name;
    std::function<void(TestEditor&)> change; // on the live document
    bool othersStay;                         // every shape but the moved line stays itself
  } cases[] = {
      {"nothing", [](TestEditor&) {}, true},
      {"a line's geometry",
       [](TestEditor& e) {
         TSK_Path& line = *e.doc().at(3);
         line.drawLinePath(line.FStartPt, line.FEndPt + TPointF(0.25f, 0));
       },
       false},
      {"the order", [](TestEditor& e) { e.doc().exchange(0, 19); }, false},
      {"click marks",
       [](TestEditor& e) {
         e.doc().at(4)->FIsManuallyClicked = true;
         e.doc().at(4)->FClickedPoint = {1, 2};
         e.doc().at(5)->FClickedPathIndex = 1;
       },
       false},
      {"the selection",
       [](TestEditor& e) {
         e.doc().at(6)->SetSelected(true);
         e.doc().at(2)->SetSelected(!e.doc().at(2)->FSelected);
       },
       true},
      {"a line's crossing records", [](TestEditor& e) { e.ctx.RemoveIntersectionsOf(e.doc().at(9)); }, true},
      {"a line added and another taken away",
       [](TestEditor& e) {
         removeShape(e, e.doc().at(11));
         addShape(e, zigzagLine(40));
       },
       false},
      {"a colour while the pointer is down",
       [](TestEditor& e) {
         e.state.input.FIsMouseDown = true;
         e.doc().at(12)->FColor = 0xFF0000FF;
       },
       false},
      {"a colour while a text is edited",
       [](TestEditor& e) {
         e.state.text.FEditingText = e.doc().at(13);
         e.doc().at(13)->FColor = 0xFF0000FF;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEditor e;
    e.doc().clearPrintPagesInfo(); // the one default page every undo and redo leaves
    std::vector<TSK_Path*> lines = addZigzag(e, 20);
    lines[2]->SetSelected(true);
    TakeUndoSnapshot(e.ctx);
    const Picture first = pictureOf(e);
    moveLine(e, *lines[7], {0, 1});
    TakeUndoSnapshot(e.ctx);
    const Picture second = pictureOf(e);

    // The change, then undo or redo: the step's document comes back, and with a change the
    // history can see past, every shape but the moved line stays the same object.
    const auto changeThen = [&](bool (*step)(const UndoContext&), const std::string& saved, const Picture& picture,
                                const char* what) {
      const std::vector<TSK_Path*> before = e.doc().items();
      c.change(e);
      ASSERT_TRUE(step(e.ctx));
      e.state.input.FIsMouseDown = false;
      EXPECT_EQ(documentFileBytes(e.doc(), {}), saved);
      EXPECT_EQ(intersectionsOf(e), picture.intersections);
      EXPECT_TRUE(everyShapeFresh(e.doc()));
      if (!c.othersStay) return;
      for (int i = 0; i < 20; ++i) {
        if (i != 7) {
          EXPECT_EQ(e.doc().at(i), before[size_t(i)]) << what << " keeps shape " << i;
        }
      }
    };
    changeThen(UndoLastChange, first.savedUnselected, first, "undo");
    changeThen(RedoLastChange, second.saved, second, "redo");

    // A command that failed part-way: whatever it changed goes, also a field no notice tells of.
    c.change(e);
    e.state.input.FIsMouseDown = false;
    e.state.text.FEditingText = nullptr;
    e.doc().at(15)->FColor = 0xFF00FF00;
    ASSERT_TRUE(RevertToLastSnapshot(e.ctx));
    EXPECT_EQ(documentFileBytes(e.doc(), {}), second.saved);
    EXPECT_EQ(intersectionsOf(e), second.intersections);
  }
}
