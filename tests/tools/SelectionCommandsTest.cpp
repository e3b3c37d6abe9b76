// Groups and painting order: a group needs two shapes, ungrouping one member dissolves its whole
// group, send to back puts the moved shapes first in reverse order and bring to front last in
// their order, a selected mandala copy moves its whole mandala at its place in the selection,
// holes do not move; select all keeps to the active, visible layer.
#include "tools/SelectionCommands.h"

#include "EditTestSupport.h"
#include "canvas/LinePalette.h"
#include "document/UndoState.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

std::vector<std::string> order(const TShapeList& doc)
{
  std::vector<std::string> out;
  for (const TSK_Path* s : doc) out.push_back(s->FName);
  return out;
}

// X, A, Y, B with A and B selected.
void addXAYB(EditEditor& e)
{
  for (const char* name : {"X", "A", "Y", "B"}) {
    TSK_Path* s = e.add(makeLine({0, float(name[0])}, {10, float(name[0])}), name[0] == 'A' || name[0] == 'B');
    s->FName = name;
  }
}

} // namespace

TEST(PaintingOrder, SendToBackAndBringToFront)
{
  EditEditor e;
  addXAYB(e);
  ASSERT_TRUE(SendToBack(e.ctx));
  EXPECT_EQ(order(e.doc()), (std::vector<std::string>{"B", "A", "X", "Y"}));

  EditEditor f;
  addXAYB(f);
  ASSERT_TRUE(BringToFront(f.ctx));
  EXPECT_EQ(order(f.doc()), (std::vector<std::string>{"X", "Y", "A", "B"}));
  EXPECT_EQ(f.state.undo.FUndoList.size(), 2u);
}

// A mandala moves whole at the place of its selected copy in the selection: the shapes that
// follow it in the selection move after it (to the front) or before it (to the back).
TEST(PaintingOrder, AMandalaMovesAtItsPlaceInTheSelection)
{
  // X, A, M1 (selected copy), Y, B, M2, M3 with A, M1 and B selected; M1..M3 are one mandala.
  const struct {
    bool toFront;
    std::vector<std::string> order;
  } cases[] = {
      {true, {"X", "Y", "A", "M1", "M2", "M3", "B"}},
      {false, {"B", "M3", "M2", "M1", "A", "X", "Y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toFront);
    EditEditor e;
    float y = 0;
    for (const std::string name : {"X", "A", "M1", "Y", "B", "M2", "M3"}) {
      TSK_Path* s = e.add(makeLine({0, y}, {10, y}), name == "A" || name == "M1" || name == "B");
      y += 1;
      s->FName = name;
      if (name[0] == 'M') s->FMandalaID = 7;
    }
    ASSERT_TRUE(c.toFront ? BringToFront(e.ctx) : SendToBack(e.ctx));
    EXPECT_EQ(order(e.doc()), c.order);
  }
}

TEST(PaintingOrder, SelectedHolesStayWhereTheyAre)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {1, 0}))->FName = "X";
  e.addHole({5, 5}, 0, true)->FName = "H";
  EXPECT_FALSE(BringToFront(e.ctx));
  EXPECT_EQ(order(e.doc()), (std::vector<std::string>{"X", "H"}));
}

TEST(Groups, CreateNeedsTwoShapesAndReplacesOldGroups)
{
  EditEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {1, 0}), true);
  EXPECT_FALSE(CreateGroup(e.ctx));
  TSK_Path* b = e.add(makeLine({0, 1}, {1, 1}), true);
  TSK_Path* c = e.add(makeLine({0, 2}, {1, 2}), true);
  a->FGroupID = b->FGroupID = 50;
  ASSERT_TRUE(CreateGroup(e.ctx));
  EXPECT_GT(a->FGroupID, 0);
  EXPECT_NE(a->FGroupID, 50);
  EXPECT_EQ(b->FGroupID, a->FGroupID);
  EXPECT_EQ(c->FGroupID, a->FGroupID);
}

TEST(Groups, UngroupingOneMemberDissolvesTheGroup)
{
  EditEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {1, 0}), true);
  TSK_Path* b = e.add(makeLine({0, 1}, {1, 1}));
  a->FGroupID = b->FGroupID = 9;
  ASSERT_TRUE(Ungroup(e.ctx));
  EXPECT_EQ(a->FGroupID, 0);
  EXPECT_EQ(b->FGroupID, 0);
  EXPECT_TRUE(b->FSelected);
  EXPECT_FALSE(Ungroup(e.ctx));
}

TEST(SelectAll, KeepsToTheActiveVisibleLayerAndVisibleLineTypes)
{
  EditEditor e;
  LinePalette palette;
  const int32_t other = e.doc().addLayer(-1, "", true);
  TSK_Path* mine = e.add(makeLine({0, 0}, {1, 0}));
  TSK_Path* elsewhere = e.add(makeLine({0, 1}, {1, 1}), false, other);
  SelectAllShapes(e.ctx, palette);
  EXPECT_TRUE(mine->FSelected);
  EXPECT_FALSE(elsewhere->FSelected);
  DeselectAllShapes(e.ctx);
  e.doc().SetlayerVisible(0, false);
  SelectAllShapes(e.ctx, palette);
  EXPECT_FALSE(mine->FSelected) << "hidden layer";
}

TEST(SelectByLineType, SelectsUnselectsAndUnselectsOthers)
{
  EditEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {1, 0}));
  TSK_Path* b = e.add(makeLine({0, 1}, {1, 1}));
  b->FPalletIndex = 4;
  SelectByLineType(e.ctx, 4, LineTypeSelection::SelectAll);
  EXPECT_TRUE(b->FSelected);
  EXPECT_FALSE(a->FSelected);
  a->SetSelected(true);
  SelectByLineType(e.ctx, 4, LineTypeSelection::UnselectOthers);
  EXPECT_FALSE(a->FSelected);
  SelectByLineType(e.ctx, 4, LineTypeSelection::Unselect);
  EXPECT_FALSE(b->FSelected);
}

TEST(SelectionQueries, CountOfAKindAndCentreOfShapes)
{
  EditEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {10, 0}), true);
  TSK_Path* b = e.add(makeArc({0, 0}, 5, 0, 90), true);
  e.add(makeArc({0, 0}, 7, 0, 90));
  EXPECT_EQ(CountSelectedOfType(e.doc(), TShapeKind::Arc), 1);
  EXPECT_EQ(CountSelectedOfType(e.doc(), TShapeKind::StitchHole), 0);
  const TPointF c = CenterOfShapes({a, b});
  EXPECT_NEAR(c.x, 5.0f, 1e-4f);
  EXPECT_NEAR(c.y, 2.5f, 1e-4f);
}
