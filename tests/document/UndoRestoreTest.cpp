// Undo and redo bring back exactly the recorded document while keeping what did not change:
// - a run of mixed edits undone and redone gives, at every step, the saved file byte for byte
//   and the intersections record for record that copying the whole snapshot gives;
// - a snapshot shares the stored copies of the shapes that did not change, and the intersection
//   list when it did not change, also when shapes were added at the end or moved in the order;
// - undoing a change of one shape keeps the other shapes in place, yet every reference into the
//   document lets go as when the whole document is replaced.
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/SelectionState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "support/ShapeFactory.h"
#include "tools/ToolTestSupport.h"

#include <bit>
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
  std::vector<TSK_Path*> lines;
  for (int i = 0; i < 20; ++i) lines.push_back(addShape(e, zigzagLine(i)));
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
  std::vector<TSK_Path*> lines;
  for (int i = 0; i < 6; ++i) lines.push_back(addShape(e, zigzagLine(i)));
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
  std::vector<TSK_Path*> lines;
  for (int i = 0; i < 20; ++i) lines.push_back(addShape(e, zigzagLine(i)));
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
