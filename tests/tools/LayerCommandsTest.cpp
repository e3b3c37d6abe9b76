// Layers: a new layer goes below the active one, which stays active; deleting the active layer
// activates the one that takes its place and repairs hole links; renaming to the same name or to
// nothing takes no undo step; merging, flattening, moving, visibility (each change of it an undo
// step, also from the list's commands), independence and copying the selection onto the layer
// below.
#include "tools/LayerCommands.h"

#include "EditTestSupport.h"
#include "canvas/LinePalette.h"
#include "document/InputState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace skivora;
using namespace skivora::test;

// Layer IDs are handed out in order, but they are not positions. Layer 0 stays active through both
// calls, so layer 2 is inserted directly below it and the list reads 0, 2, 1. The name runs one
// ahead of the ID: ID 1 is "Layer 2".
TEST(AddLayer, AFreshDocumentsNewLayerIsLayer2BelowTheActiveOne)
{
  EditEditor e;
  const int32_t id = AddLayer(e.ctx);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(e.doc().GetLayerName(1), "Layer 2");
  EXPECT_EQ(e.doc().Layers(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(e.state.layers.FActiveLayer, 0);
  // A layer added while the top one of two is active goes between them.
  EXPECT_EQ(AddLayer(e.ctx), 2);
  EXPECT_EQ(e.doc().Layers(), (std::vector<int32_t>{0, 2, 1}));
  // Two added layers give three entries, which fits one starting snapshot plus one step for each
  // new layer.
  EXPECT_EQ(e.state.undo.FUndoList.size(), 3u);
}

TEST(DeleteActiveLayer, TheMiddleOfThreeMakesTheNextOneActive)
{
  EditEditor e;
  AddLayer(e.ctx);
  // A new layer goes below the active one, so layer 1 must be active here. With layer 0 active the
  // list would be 0, 2, 1 and layer 1 would not be the middle one.
  e.state.layers.FActiveLayer = 1;
  AddLayer(e.ctx); // 0, 1, 2
  ASSERT_EQ(e.doc().Layers(), (std::vector<int32_t>{0, 1, 2}));
  // The line lands on the active layer 1. A layer with content is what makes the deletion ask for
  // confirmation.
  e.add(makeLine({0, 0}, {1, 0}));
  int asked = 0;
  // The callback counts the question and then gives the answer after the comma. A refusal leaves
  // the layer and its line in place, so the next call asks again and brings the count to 2.
  EXPECT_FALSE(DeleteActiveLayer(e.ctx, [&] { return ++asked, false; })) << "refused";
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(DeleteActiveLayer(e.ctx, [&] { return ++asked, true; }));
  EXPECT_EQ(e.doc().Layers(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(e.state.layers.FActiveLayer, 2);
  EXPECT_EQ(e.doc().count(), 0);
  // The last one: the one before it becomes active; an empty layer asks nothing.
  ASSERT_TRUE(DeleteActiveLayer(e.ctx, [&] { return ++asked, false; }));
  // The count stays at 2: the callback would have answered no, yet the empty layer 2 was deleted
  // without being asked about.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(e.state.layers.FActiveLayer, 0);
  // With a null callback there is nobody to ask, so the refusal has to come from the layer count
  // alone.
  EXPECT_FALSE(DeleteActiveLayer(e.ctx, nullptr)) << "the only layer stays";
}

TEST(DeleteActiveLayer, RepairsTheLinksOfHolesOnOtherLayers)
{
  EditEditor e;
  AddLayer(e.ctx);
  // Without a layer argument a hole goes to the active layer: this one to layer 0, the next to
  // layer 1. The link between them therefore crosses layers, and deleting layer 1 must reset it to
  // -1, the value for no neighbour, or it would keep the ID of a shape that is gone.
  TSK_Path* kept = e.addHole({0, 0});
  e.state.layers.FActiveLayer = 1;
  TSK_Path* gone = e.addHole({3.85f, 0});
  link(*kept, *gone);
  ASSERT_TRUE(DeleteActiveLayer(e.ctx, [] { return true; }));
  EXPECT_EQ(kept->FNextStitchID, -1);
}

TEST(RenameLayer, OnlyAChangedNonEmptyNameIsAStep)
{
  EditEditor e;
  const size_t snapshots = e.state.undo.FUndoList.size();
  EXPECT_FALSE(RenameLayer(e.ctx, 0, ""));
  // "Layer 1" is the name layer 0 already has, so this is the unchanged case.
  EXPECT_FALSE(RenameLayer(e.ctx, 0, "Layer 1"));
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots);
  EXPECT_TRUE(RenameLayer(e.ctx, 0, "Lining"));
  EXPECT_EQ(e.doc().GetLayerName(0), "Lining");
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
}

TEST(LayerOrder, MoveUpDownMergeAndFlatten)
{
  EditEditor e;
  AddLayer(e.ctx); // 0, 1
  // The first entry of the list is the top layer and the last the bottom one. AddLayer left layer
  // 0 active at the top, so it can only go down, which turns 0, 1 into 1, 0.
  EXPECT_FALSE(MoveActiveLayer(e.ctx, true)) << "already at the top";
  ASSERT_TRUE(MoveActiveLayer(e.ctx, false));
  EXPECT_EQ(e.doc().Layers(), (std::vector<int32_t>{1, 0}));
  EXPECT_FALSE(MergeIntoBelow(e.ctx)) << "nothing below the last row";
  // Merging pulls the layer below into the active one: layer 1 survives with its ID, and the shape
  // from layer 0 changes its layer ID to 1.
  e.state.layers.FActiveLayer = 1;
  TSK_Path* below = e.add(makeLine({0, 0}, {1, 0}), false, 0);
  ASSERT_TRUE(MergeIntoBelow(e.ctx));
  EXPECT_EQ(below->FLayerID, 1);
  EXPECT_EQ(e.doc().Layers(), (std::vector<int32_t>{1}));

  AddLayer(e.ctx);
  AddLayer(e.ctx);
  TSK_Path* other = e.add(makeLine({0, 2}, {1, 2}), false, e.doc().Layers().back());
  // The bottom layer is made active on purpose, to show that flattening keeps the top layer and
  // not the active one. The active layer must then move to 1, because its old one no longer
  // exists.
  e.state.layers.FActiveLayer = e.doc().Layers().back();
  ASSERT_TRUE(FlattenAllLayers(e.ctx));
  EXPECT_EQ(e.doc().Layers(), (std::vector<int32_t>{1}));
  EXPECT_EQ(other->FLayerID, 1);
  EXPECT_EQ(e.state.layers.FActiveLayer, 1);
}

// Regression: hiding and showing layers from the list's commands took no undo step: the document
// was not marked changed, and the undo of a later step brought the old visibility back.
TEST(LayerVisibility, HideOthersShowAllAndDoubleClickAreUndoStepsWhenTheyChangeSomething)
{
  EditEditor e;
  AddLayer(e.ctx);
  AddLayer(e.ctx);
  // The visibility of the layers 0, 1 and 2.
  const auto flags = [&e] {
    // The position in the string is the layer ID, not the row: the list order here is 0, 2, 1.
    // "101" means that layer 1 is hidden.
    std::string f;
    for (int32_t id : {0, 1, 2}) f += e.doc().GetlayerVisible(id) ? '1' : '0';
    return f;
  };
  // The cases share one editor and each starts from the visibility the one before it left, so
  // their order matters. Layer 0 is active throughout and is the one that hiding the others keeps.
  // A double click on layer 2 changes nothing at "111", but at "101" it leaves only layer 2,
  // "001".
  const struct {
    const char* name;
    std::function<void()> command;
    std::string visible;
    bool step;
  } cases[] = {
      {"hide other layers", [&e] { HideOtherLayers(e.ctx); }, "100", true},
      {"hide other layers again", [&e] { HideOtherLayers(e.ctx); }, "100", false},
      {"show all layers", [&e] { ShowAllLayers(e.ctx); }, "111", true},
      {"show all layers again", [&e] { ShowAllLayers(e.ctx); }, "111", false},
      {"double click while all are visible", [&e] { ShowLayerAlone(e.ctx, 2); }, "111", false},
      {"a check box cleared", [&e] { SetLayerVisible(e.ctx, 1, false); }, "101", true},
      {"double click while one is hidden", [&e] { ShowLayerAlone(e.ctx, 2); }, "001", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t snapshots = e.state.undo.FUndoList.size();
    e.doc().FIsChanged = false; // as after a save
    c.command();
    EXPECT_EQ(flags(), c.visible);
    EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + (c.step ? 1 : 0));
    EXPECT_EQ(e.doc().FIsChanged, c.step);
  }

  // A later step's undo leaves the visibility; the visibility's own undo takes it back.
  e.add(makeLine({0, 0}, {10, 0}));
  // This records the line as a step of its own. The first undo removes it and stays at "001"; the
  // second takes back the last double click and returns to "101".
  TakeUndoSnapshot(e.ctx);
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(flags(), "001");
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(flags(), "101");
}

TEST(LayerList, RowsActionsAndTheActiveLayer)
{
  EditEditor e;
  AddLayer(e.ctx);
  e.doc().SetIsIndependentLayer(1, true);
  const std::vector<LayerRow> rows = LayerRows(e.state);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "Layer 1");
  EXPECT_TRUE(rows[0].active);
  // The asterisks around the name mark an independent layer in the list.
  EXPECT_EQ(rows[1].text, "** Layer 2 **");

  // The arguments are the row and the number of rows: the first of two here, and the only one
  // below.
  const LayerActionStates top = LayerActionStatesFor(0, 2);
  EXPECT_FALSE(top.moveUp);
  EXPECT_TRUE(top.moveDown && top.mergeIntoBelow && top.deleteLayer && top.flatten);
  const LayerActionStates single = LayerActionStatesFor(0, 1);
  EXPECT_FALSE(single.moveDown || single.deleteLayer || single.hideOthers);

  // No layer has the ID 9, and layer 0 is hidden, so the search for a replacement passes over it
  // and ends at layer 1.
  e.state.layers.FActiveLayer = 9;
  e.doc().SetlayerVisible(0, false);
  EXPECT_EQ(EnsureActiveLayer(e.ctx), 1) << "the first visible layer";
}

TEST(ToggleIndependentLayer, TwoUndoStepsBringTheOldStateBack)
{
  EditEditor e;
  AddLayer(e.ctx);
  // The two lines cross at the origin but lie on layers 0 and 1, so their one intersection counts
  // only while neither layer is independent.
  e.add(makeLine({0, -5}, {0, 5}));
  e.add(makeLine({-5, 0}, {5, 0}), false, 1);
  ASSERT_EQ(e.state.document.FIntersections.Count(), 1);
  // The two undos must land on this snapshot. The one before it, from AddLayer, has no lines yet
  // and would give no intersection.
  TakeUndoSnapshot(e.ctx);
  ASSERT_TRUE(ToggleIndependentLayer(e.ctx, 1));
  EXPECT_TRUE(e.doc().GetIsIndependentLayer(1));
  EXPECT_EQ(e.state.document.FIntersections.Count(), 0) << "an independent layer meets only itself";
  ASSERT_TRUE(UndoLastChange(e.ctx));
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_FALSE(e.doc().GetIsIndependentLayer(1));
  EXPECT_EQ(e.state.document.FIntersections.Count(), 1);
}

TEST(LayerSelection, MoveAndDuplicateToTheLayerBelow)
{
  EditEditor e;
  AddLayer(e.ctx);
  TSK_Path* a = e.add(makeLine({0, 0}, {1, 0}), true);
  TSK_Path* b = e.add(makeLine({0, 1}, {1, 1}), true);
  // The copies must share a new group ID. If they kept 30, originals and copies would form one
  // group across two layers.
  a->FGroupID = b->FGroupID = 30;
  ASSERT_TRUE(DuplicateSelectionOnLayerBelow(e.ctx));
  ASSERT_EQ(e.doc().count(), 4);
  EXPECT_TRUE(e.doc().GetIsIndependentLayer(1));
  EXPECT_EQ(e.state.layers.FActiveLayer, 1);
  const TSK_Path* ca = e.doc()[2];
  const TSK_Path* cb = e.doc()[3];
  EXPECT_EQ(ca->FLayerID, 1);
  EXPECT_NE(ca->ID(), a->ID());
  EXPECT_NE(ca->FGroupID, 30);
  EXPECT_EQ(ca->FGroupID, cb->FGroupID);

  // Duplicating made layer 1 active and left the originals deselected. Only the first line is
  // selected again, so the second stays on layer 0 although both are in group 30.
  e.state.layers.FActiveLayer = 0;
  a->SetSelected(true);
  ASSERT_TRUE(MoveSelectionToLayerBelow(e.ctx));
  EXPECT_EQ(a->FLayerID, 1);
  EXPECT_EQ(b->FLayerID, 0);
  EXPECT_EQ(e.state.layers.FActiveLayer, 1);
  EXPECT_FALSE(MoveSelectionToLayerBelow(e.ctx)) << "the bottom layer";
}

TEST(ActivateLayer, InMoveModeTheSelectionGoesAlong)
{
  EditEditor e;
  AddLayer(e.ctx);
  TSK_Path* a = e.add(makeLine({0, 0}, {1, 0}), true);
  // The move mode serves one activation: the switch moves the selection, deselects it and clears
  // the flag.
  e.state.layers.FIsLayerMoveMode = true;
  ActivateLayer(e.ctx, 1);
  EXPECT_EQ(a->FLayerID, 1);
  EXPECT_FALSE(a->FSelected);
  EXPECT_FALSE(e.state.layers.FIsLayerMoveMode);
  EXPECT_EQ(e.state.layers.FActiveLayer, 1);
}

TEST(LayerSelection, CopiedHolesOnTheLayerBelowKeepTheirLinksAmongThemselves)
{
  EditEditor e;
  AddLayer(e.ctx);
  TSK_Path* h1 = e.addHole({0, 0}, 0, true);
  TSK_Path* h2 = e.addHole({3.85f, 0}, 0, true);
  // This hole is not selected, so the chain is cut between the second and third. Links inside the
  // copied set are rewritten to the copies' IDs, and a link that leads out of it becomes -1.
  TSK_Path* h3 = e.addHole({7.7f, 0});
  link(*h1, *h2);
  link(*h2, *h3);
  ASSERT_TRUE(DuplicateSelectionToLayer(e.ctx, 1));
  ASSERT_EQ(e.doc().count(), 5);
  const TSK_Path* c1 = e.doc()[3];
  const TSK_Path* c2 = e.doc()[4];
  EXPECT_EQ(c1->FNextStitchID, c2->ID());
  EXPECT_EQ(c2->FPrevStitchID, c1->ID());
  EXPECT_EQ(c2->FNextStitchID, -1) << "h3 was not copied";
  EXPECT_EQ(h2->FNextStitchID, h3->ID()) << "the originals keep theirs";
}

TEST(ActivateLayer, TheLayerOfTheShapeUnderThePointer)
{
  EditEditor e;
  AddLayer(e.ctx);
  e.add(makeLine({0, 0}, {10, 0}), false, 1);
  const LinePalette palette;
  e.state.input.FLastMousePos = {50, 300}; // (5, 30) mm at 10 pixels per mm: nothing there
  EXPECT_FALSE(ActivateLayerOfShapeUnderPointer(e.ctx, palette));
  // The pointer is now at (5, 0) mm, on the middle of the line. The shape is found although its
  // layer is not the active one.
  e.state.input.FLastMousePos = {50, 0};
  ASSERT_TRUE(ActivateLayerOfShapeUnderPointer(e.ctx, palette));
  EXPECT_EQ(e.state.layers.FActiveLayer, 1);
}
