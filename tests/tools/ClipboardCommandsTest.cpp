// Copy, cut, paste, move or copy by a distance, and deleting: pasted copies get new ids and one
// new group per copied group each time, holes keep their links among the copies (−1 towards a
// hole left behind), a cut writes the clipboard file before it removes anything, a move is a cut
// and an insertion (two undo steps), deleting repairs the links of the holes that stay and ends
// the edit of a deleted text, and duplicates are counted per layer. A copy past the clipboard
// limit is refused and a paste that cannot read the file throws, both keeping the copy buffer. In mandala mode a pasted
// shape becomes a mandala of the panel's section count and rotation, with its section copies.
#include "tools/ClipboardCommands.h"

#include "EditTestSupport.h"
#include "canvas/CanvasInput.h"
#include "canvas/DocumentInputHost.h"
#include "canvas/LinePalette.h"
#include "document/DocumentFile.h"
#include "document/EditState.h"
#include "document/FileReplace.h"
#include "document/InputState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/ShapeClipboardFile.h"
#include "document/TextEditState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/GeometryHelpers.h"
#include "support/QuietWindowHost.h"
#include "tools/MandalaCopies.h"

#include <gtest/gtest.h>
#include <set>

using namespace skivora;
using namespace skivora::test;

namespace {

std::set<int32_t> selectedIds(const TShapeList& doc)
{
  std::set<int32_t> out;
  for (const TSK_Path* s : doc)
    if (s->FSelected) out.insert(s->ID());
  return out;
}

} // namespace

TEST(PasteShapes, TwoPastesGiveTwoSetsWithDistinctIdsAndOneNewGroupPerCopiedGroup)
{
  EditEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {10, 0}), true);
  TSK_Path* b = e.add(makeLine({0, 5}, {10, 5}), true);
  TSK_Path* c = e.add(makeCircle({20, 0}, 2), true);
  a->FGroupID = b->FGroupID = 77;
  ASSERT_TRUE(CopySelectionToClipboard(e.ctx));
  ASSERT_TRUE(PasteFromClipboard(e.ctx));
  const std::set<int32_t> first = selectedIds(e.doc());
  ASSERT_TRUE(PasteFromClipboard(e.ctx));
  const std::set<int32_t> second = selectedIds(e.doc());
  ASSERT_EQ(e.doc().count(), 9);
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  std::set<int32_t> all(first);
  all.insert(second.begin(), second.end());
  all.insert({a->ID(), b->ID(), c->ID()});
  EXPECT_EQ(all.size(), 9u) << "every shape has its own id";

  // Each paste made one group of the two copies of the group, distinct from the original.
  std::set<int32_t> groups;
  for (int i = 3; i < 9; i += 3) {
    const TSK_Path* ca = e.doc()[i];
    const TSK_Path* cb = e.doc()[i + 1];
    const TSK_Path* cc = e.doc()[i + 2];
    EXPECT_GT(ca->FGroupID, 0);
    EXPECT_EQ(ca->FGroupID, cb->FGroupID);
    EXPECT_EQ(cc->FGroupID, 0) << "no group stays no group";
    groups.insert(ca->FGroupID);
  }
  groups.insert(77);
  EXPECT_EQ(groups.size(), 3u);
  EXPECT_TRUE(e.state.editing.FIsPasted);
  EXPECT_TRUE(e.state.input.FIsShapeDragging) << "the pasted shapes follow the pointer";
}

TEST(PasteShapes, CopiesAreCentredOnThePointerOnTheActiveLayer)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 0}), true);
  e.add(makeLine({0, 10}, {10, 10}), true);
  ASSERT_TRUE(CopySelectionToClipboard(e.ctx));
  const int32_t layer = e.doc().addLayer(-1, "", true);
  e.state.layers.FActiveLayer = layer;
  e.state.view.FScale = {10, 10};
  e.state.view.FOffset = {0, 0};
  e.state.input.FLastMousePos = {1000, 500}; // (100, 50) mm
  ASSERT_TRUE(PasteFromClipboard(e.ctx));
  const TSK_Path* top = e.doc()[2];
  const TSK_Path* bottom = e.doc()[3];
  EXPECT_EQ(top->FStartPt, TPointF(95, 45));
  EXPECT_EQ(bottom->FEndPt, TPointF(105, 55));
  EXPECT_EQ(top->FLayerID, layer);
  EXPECT_EQ(bottom->FLayerID, layer);
}

// Regression: each pointer move of a pasted selection filed every pasted shape in the snap index
// again (a paste of 100,000 shapes took seconds per move, the window not answering). While the
// paste follows the pointer it is left out of the snap search, and it is filed once, where the
// click puts it down.
TEST(PasteShapes, APasteFollowingThePointerIsNotFiledInTheSnapIndexAtEachMove)
{
  EditEditor e;
  LinePalette palette;
  QuietWindowHost window;
  DocumentInputHost host{e.state, palette, window};
  CanvasInput input{e.state, host, window};
  host.attach(&input);
  e.state.paint.FShowGrid = false;
  constexpr int kShapes = 200;
  for (int i = 0; i < kShapes; ++i) e.add(makeLine({float(i), 0}, {float(i), 10}), true);
  ASSERT_TRUE(CopySelectionToClipboard(e.ctx));
  e.state.view.FScale = {10, 10};
  e.state.view.FOffset = {0, 0};
  const auto at = [](int step) { return TPointF{3000.0f + 7.0f * float(step), 500.0f + 3.0f * float(step)}; };
  e.state.input.FLastMousePos = at(0);
  ASSERT_TRUE(PasteFromClipboard(e.ctx));
  ASSERT_EQ(e.doc().count(), 2 * kShapes);
  const TSK_Path* first = e.doc()[kShapes];
  const TPointF pasted = first->FStartPt;

  // The first move files the paste once (it is new), the next ones file none of it.
  input.MouseMove({MouseButton::None, {}, at(1)});
  const uint64_t filed = host.snapIndex().shapesFiled();
  for (int step = 2; step <= 10; ++step) input.MouseMove({MouseButton::None, {}, at(step)});
  EXPECT_EQ(host.snapIndex().shapesFiled(), filed) << "a move filed the moving shapes again";
  EXPECT_NEAR(first->FStartPt.x, pasted.x + 7.0f, 1e-3) << "ten moves of 0.7 mm by 0.3 mm";
  EXPECT_NEAR(first->FStartPt.y, pasted.y + 3.0f, 1e-3);

  // The placing click puts the copies down; the next search files them once, where they lie,
  // and snaps to them there.
  input.MouseDown({MouseButton::Left, {}, at(10)});
  input.MouseUp({MouseButton::Left, {}, at(10)});
  EXPECT_FALSE(e.state.input.FIsShapeDragging);
  const TPointF end = input.view().worldToScreen(first->FEndPt + TPointF{0.1f, 0.0f});
  const std::optional<TPointF> snapped = host.SnapPoint(false, end.x, end.y, 5.0f, false);
  ASSERT_TRUE(snapped);
  EXPECT_EQ(*snapped, first->FEndPt);
  EXPECT_EQ(host.snapIndex().shapesFiled(), filed + kShapes);
}

TEST(PasteShapes, LinkedHolesPasteLinkedAndALoneHoleLosesItsLink)
{
  EditEditor e;
  TSK_Path* h1 = e.addHole({0, 0});
  TSK_Path* h2 = e.addHole({3.85f, 0});
  TSK_Path* h3 = e.addHole({7.7f, 0});
  link(*h1, *h2);
  link(*h2, *h3);
  h1->SetSelected(true);
  h2->SetSelected(true);
  ASSERT_TRUE(CopySelectionToClipboard(e.ctx));
  ASSERT_TRUE(PasteFromClipboard(e.ctx));
  const TSK_Path* c1 = e.doc()[3];
  const TSK_Path* c2 = e.doc()[4];
  EXPECT_EQ(c1->FNextStitchID, c2->ID());
  EXPECT_EQ(c2->FPrevStitchID, c1->ID());
  EXPECT_EQ(c1->FPrevStitchID, -1);
  EXPECT_EQ(c2->FNextStitchID, -1) << "its neighbour h3 was not copied";

  // One hole of a linked pair alone.
  e.ctx.DeselectAll();
  h3->SetSelected(true);
  ASSERT_TRUE(CopySelectionToClipboard(e.ctx));
  ASSERT_TRUE(PasteFromClipboard(e.ctx));
  const TSK_Path* lone = e.doc()[5];
  EXPECT_EQ(lone->FPrevStitchID, -1);
  EXPECT_EQ(lone->FNextStitchID, -1);
}

TEST(PasteShapes, NothingToPasteWithoutAClipboardFile)
{
  EditEditor e;
  EXPECT_FALSE(PasteFromClipboard(e.ctx));
  EXPECT_EQ(e.doc().count(), 0);
  EXPECT_FALSE(CopySelectionToClipboard(e.ctx)) << "nothing selected";
  EXPECT_FALSE(std::filesystem::exists(e.state.settings.FAppDataPath / "copied_shapes.json"));
}

namespace {

// The clipboard file with 40 lines: past the limits the tests below set.
void writeLargeClipboardFile(const std::filesystem::path& settings)
{
  std::vector<std::unique_ptr<TSK_Path>> many;
  for (int i = 0; i < 40; ++i) many.push_back(makeLine({0, float(i)}, {10, float(i)}, i + 1));
  CopyShapesToClipboardFile(settings / "copied_shapes.json", many);
}

} // namespace

// Regression: a copy wrote the clipboard file whatever its size, while a paste reads it only up
// to a limit, so a large copy could never be pasted. The copy is refused past that same limit,
// with the size named, and the file and the copy buffer keep the copy before; the same copy
// within the limit writes the size the refusal named.
TEST(CopyShapes, ACopyPastTheClipboardLimitIsRefusedAndKeepsTheCopyBefore)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 0}), true);
  ASSERT_TRUE(CopySelectionToClipboard(e.ctx));
  const auto file = e.state.settings.FAppDataPath / "copied_shapes.json";
  const std::string before = skivora::test::readFileBytes(file);
  for (int i = 1; i < 40; ++i) e.add(makeLine({0, float(i)}, {10, float(i)}), true);

  e.state.editing.FClipboardFileLimit = 3000;
  std::string told;
  try {
    CopySelectionToClipboard(e.ctx);
    ADD_FAILURE() << "a copy past the limit was written";
  } catch (const DocumentTooLargeError& err) {
    told = err.what();
  }
  EXPECT_TRUE(skivora::test::readFileBytes(file) == before) << "the file holds the copy before";
  ASSERT_EQ(e.state.editing.FCopyBuffer.size(), 1u) << "the buffer holds what the file holds";
  EXPECT_EQ(e.state.editing.FCopyBuffer[0]->FStartPt, TPointF(0, 0));
  EXPECT_THROW(MoveOrCopyByDistance(e.ctx, {0, 50}, true), DocumentTooLargeError);
  EXPECT_EQ(e.doc().count(), 40) << "nothing inserted";

  e.state.editing.FClipboardFileLimit = kMaxClipboardFileBytes;
  ASSERT_TRUE(CopySelectionToClipboard(e.ctx));
  const uint64_t size = skivora::test::readFileBytes(file).size();
  ASSERT_GT(size, 3000u);
  const auto [sizeText, limitText] = tooLargeFigures(size, 3000);
  EXPECT_NE(sizeText, limitText);
  EXPECT_EQ(told, "copied_shapes.json was not written: it would be " + sizeText + ", more than the " + limitText +
                      " this computer can open again.");
}

// Regression: a clipboard file a paste could not read pasted nothing, said nothing, and had
// already emptied the copy buffer. The failure reaches the caller, which tells it, and the
// buffer keeps the shapes copied before; with no clipboard file yet there is nothing to tell.
TEST(PasteShapes, AFailedPasteIsToldAndKeepsTheCopyBuffer)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 0}), true);
  ASSERT_TRUE(CopySelectionToClipboard(e.ctx));
  writeLargeClipboardFile(e.state.settings.FAppDataPath);
  e.state.editing.FClipboardFileLimit = 3000;
  try {
    PasteFromClipboard(e.ctx);
    ADD_FAILURE() << "a file past the limit was pasted";
  } catch (const FileIoError& err) {
    EXPECT_NE(std::string(err.what()).find("copied_shapes.json: the file is larger than 3000 bytes"), std::string::npos)
        << err.what();
  }
  EXPECT_EQ(e.doc().count(), 1) << "nothing pasted";
  ASSERT_EQ(e.state.editing.FCopyBuffer.size(), 1u);
  EXPECT_EQ(e.state.editing.FCopyBuffer[0]->FEndPt, TPointF(10, 0));

  e.state.editing.FClipboardFileLimit = kMaxClipboardFileBytes;
  ASSERT_TRUE(PasteFromClipboard(e.ctx));
  EXPECT_EQ(e.doc().count(), 41) << "the same file within the limit pastes";
}

TEST(CutShapes, AnUnwritableSettingsFolderKeepsTheShapes)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 0}), true);
  e.add(makeCircle({20, 0}, 2), true);
  // The settings folder is a file: nothing can be written below it, whoever runs the test.
  const auto blocker = makeScratchFolder("blocked") / "file";
  writeFileBytes(blocker, "x");
  e.state.settings.FAppDataPath = blocker;
  const size_t snapshots = e.state.undo.FUndoList.size();
  EXPECT_THROW(CutSelectionToClipboard(e.ctx), FileIoError);
  EXPECT_EQ(e.doc().count(), 2);
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots);
  EXPECT_THROW(MoveOrCopyByDistance(e.ctx, {10, 0}, false), FileIoError);
  EXPECT_EQ(e.doc().count(), 2);
}

TEST(CutShapes, RemovesTheSelectionAndRepairsTheLinksOfTheHolesThatStay)
{
  EditEditor e;
  TSK_Path* h1 = e.addHole({0, 0});
  TSK_Path* h2 = e.addHole({3.85f, 0}, 0, true);
  link(*h1, *h2);
  TakeUndoSnapshot(e.ctx);
  ASSERT_TRUE(CutSelectionToClipboard(e.ctx));
  ASSERT_EQ(e.doc().count(), 1);
  EXPECT_EQ(h1->FNextStitchID, -1);
  EXPECT_EQ(e.state.editing.FCopyBuffer.size(), 1u);
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(e.doc().count(), 2);
}

TEST(MoveOrCopyByDistance, AMoveGivesNewIdsTenMillimetresRightAndTwoUndosRestoreIt)
{
  EditEditor e;
  TSK_Path* line = e.add(makeLine({0, 0}, {10, 5}), true);
  TakeUndoSnapshot(e.ctx);
  const int32_t oldId = line->ID();
  const JsonValue before = documentJson(e.doc());
  ASSERT_TRUE(MoveOrCopyByDistance(e.ctx, {10, 0}, false));
  ASSERT_EQ(e.doc().count(), 1);
  const TSK_Path* moved = e.doc()[0];
  EXPECT_NE(moved->ID(), oldId);
  EXPECT_EQ(moved->FStartPt, TPointF(10, 0));
  EXPECT_EQ(moved->FEndPt, TPointF(20, 5));
  EXPECT_TRUE(e.state.editing.FUseMousePasteMode) << "the pointer paste mode is back";
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(e.doc().count(), 0) << "the first undo takes the insertion back";
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(documentJson(e.doc()), before);
}

TEST(MoveOrCopyByDistance, AMoveByNothingChangesNothing)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 5}), true);
  TakeUndoSnapshot(e.ctx);
  const JsonValue before = documentJson(e.doc());
  const size_t steps = e.state.undo.FUndoList.size();
  EXPECT_FALSE(MoveOrCopyByDistance(e.ctx, {0, 0}, false));
  EXPECT_EQ(documentJson(e.doc()), before);
  EXPECT_EQ(e.state.undo.FUndoList.size(), steps);
}

TEST(MoveOrCopyByDistance, ACopyKeepsTheOriginal)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 0}), true);
  ASSERT_TRUE(MoveOrCopyByDistance(e.ctx, {0, 20}, true));
  ASSERT_EQ(e.doc().count(), 2);
  EXPECT_EQ(e.doc()[1]->FStartPt, TPointF(0, 20));
}

TEST(DeleteSelectedShapes, OnlyTheActiveLayerAndTheLinksOfTheRestAreRepaired)
{
  EditEditor e;
  const int32_t other = e.doc().addLayer(-1, "", true);
  TSK_Path* h1 = e.addHole({0, 0});
  TSK_Path* h2 = e.addHole({3.85f, 0}, 0, true);
  link(*h1, *h2);
  e.add(makeLine({0, 0}, {10, 0}), true, other);
  ASSERT_TRUE(DeleteSelectedShapes(e.ctx));
  ASSERT_EQ(e.doc().count(), 2) << "the selected line on the inactive layer stays";
  EXPECT_EQ(h1->FNextStitchID, -1);
  EXPECT_FALSE(DeleteSelectedShapes(e.ctx));
}

TEST(DeleteSelectedShapes, DeletingTheEditedTextEndsItsEdit)
{
  EditEditor e;
  auto text = makeLine({0, 0}, {10, 0});
  text->FShapeType = TShapeKind::Text;
  TSK_Path* t = e.add(std::move(text), true);
  e.state.text.FEditingText = t;
  ASSERT_TRUE(DeleteSelectedShapes(e.ctx));
  EXPECT_EQ(e.state.text.FEditingText, nullptr);
  EXPECT_EQ(e.services.calls["LeaveTextEditing"], 1);
}

TEST(DeleteDuplicateShapes, ThreeIdenticalLinesOnOneLayerAndOnTwoLayers)
{
  {
    EditEditor e;
    for (int i = 0; i < 3; ++i) e.add(makeLine({0, 0}, {10, 0}));
    EXPECT_EQ(DeleteDuplicateShapes(e.ctx, true), 2);
    EXPECT_EQ(e.doc().count(), 3) << "counting only";
    EXPECT_EQ(DeleteDuplicateShapes(e.ctx, false), 2);
    EXPECT_EQ(e.doc().count(), 1);
  }
  {
    EditEditor e;
    const int32_t other = e.doc().addLayer(-1, "", true);
    e.add(makeLine({0, 0}, {10, 0}));
    e.add(makeLine({0, 0}, {10, 0}), false, other);
    EXPECT_EQ(DeleteDuplicateShapes(e.ctx, false), 0);
    EXPECT_EQ(e.doc().count(), 2);
  }
}

TEST(FindIdenticalShapes, FreesLaterRepeatsOfAList)
{
  std::vector<std::unique_ptr<TSK_Path>> list;
  list.push_back(makeLine({0, 0}, {10, 0}));
  list.push_back(makeLine({0, 0}, {10, 0}));
  list.push_back(makeCircle({5, 5}, 1));
  list.push_back(makeLine({0, 0}, {10, 0}));
  list[1]->FLayerID = 3; // layers do not matter here
  EXPECT_EQ(FindIdenticalShapes(list), 2);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->Kind(), TShapeKind::Ellipse);
}

TEST(DeleteHolesOnSelection, CountsAndDeletesTheHolesOnTheSelectedLine)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {20, 0}), true);
  e.addHole({5, 0});
  e.addHole({10, 0});
  e.addHole({10, 10});
  EXPECT_TRUE(DeleteHolesOnSelection(e.ctx, true));
  EXPECT_EQ(e.doc().count(), 4);
  EXPECT_TRUE(DeleteHolesOnSelection(e.ctx, false));
  EXPECT_EQ(e.doc().count(), 2);
}

TEST(DeleteHolesOnSelection, RefreshesTheSelectionsActionsAfterwards)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {20, 0}), true);
  e.addHole({5, 0});
  for (const bool holesThere : {true, false}) {
    e.services.calls.clear();
    EXPECT_EQ(DeleteHolesOnSelection(e.ctx, false), holesThere);
    EXPECT_GE(e.services.calls["UpdateSelectionActions"], 1) << holesThere;
  }
  e.services.calls.clear();
  DeleteHolesOnSelection(e.ctx, true);
  EXPECT_EQ(e.services.calls["UpdateSelectionActions"], 0) << "counting changes nothing";
}

TEST(PasteShapes, InMandalaModeALineBecomesAMandalaOfThePanelsSections)
{
  EditEditor e;
  auto line = makeLine({10, 0}, {20, 0}, e.doc().getNextID());
  line->SetSelected(true);
  e.doc().add(std::move(line), e.state.layers.FActiveLayer);
  ASSERT_TRUE(CopySelectionToClipboard(e.ctx));
  e.state.mandala.FIsMandalaMode = true;
  e.state.mandala.FLastMandalaCenter = {0, 0};
  e.state.mandala.FNumSections = 6;
  e.state.mandala.FRotation = 15.0f;
  ASSERT_TRUE(PasteFromClipboard(e.ctx));

  ASSERT_EQ(e.doc().count(), 7) << "the line and the six sections of its copy";
  const TSK_Path& pasted = *e.doc()[1];
  EXPECT_TRUE(pasted.FSelected);
  EXPECT_GT(pasted.FMandalaID, 0);
  EXPECT_EQ(pasted.FNumMandalaSections, 6);
  EXPECT_EQ(pasted.FMandalaRotation, 15.0f);
  std::set<int32_t> sections;
  for (int i = 1; i < 7; ++i) {
    const TSK_Path& member = *e.doc()[i];
    EXPECT_EQ(member.FMandalaID, pasted.FMandalaID);
    sections.insert(member.FMandalaSectionID);
    // Each section is the pasted line turned about the centre.
    EXPECT_NEAR(PointDistance(member.FStartPt, {0, 0}), PointDistance(pasted.FStartPt, {0, 0}), 1e-3);
    EXPECT_NEAR(PointDistance(member.FEndPt, {0, 0}), PointDistance(pasted.FEndPt, {0, 0}), 1e-3);
  }
  EXPECT_EQ(sections, (std::set<int32_t>{0, 1, 2, 3, 4, 5}));
}
