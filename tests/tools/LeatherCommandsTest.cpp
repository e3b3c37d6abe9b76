// The leather simulator's commands on the selection:
// - a click fills the selected closed templates once (a second click of the same item changes
//   nothing and takes no step); "-" clears them;
// - four LINEs of a closed square give a new selected template with the item, the LINEs kept
//   and deselected; "Simulate with leather picture" makes templates in one undo step; an open U is closed across its
//   opening on copies; one open LINE, and a template whose outline is not closed, are refused with the reason;
// - a circle is a closed outline by itself;
// - rotation steps by 90 back to 0; zoom steps add (-1 % gives 0.99, then +5 % gives 1.04), stop
//   at 0.05, and reset to 1.
#include "tools/LeatherCommands.h"

#include "EditTestSupport.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "platform/Guid.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

constexpr const char* kLeather = "{11111111-1111-4111-8111-111111111111}";

size_t snapshots(const EditEditor& e)
{
  return e.state.undo.FUndoList.size();
}

std::vector<TSK_Path*> templates(EditEditor& e)
{
  std::vector<TSK_Path*> out;
  for (TSK_Path* s : e.doc())
    if (isKind(*s, TShapeKind::Other)) out.push_back(s);
  return out;
}

} // namespace

TEST(LeatherCommands, AClickFillsTheSelectedTemplatesOnce)
{
  EditEditor e;
  TSK_Path* a = e.add(makeTemplate({0, 0, 10, 10}), true);
  TSK_Path* b = e.add(makeTemplate({20, 0, 30, 10}), true);
  a->FCatalogRotation = 90.0f;
  a->FCatalogScale = {2.0f, 2.0f};
  const size_t before = snapshots(e);
  EXPECT_EQ(ApplyLeatherToSelection(e.ctx, kLeather), LeatherApplyResult::Changed);
  for (TSK_Path* t : {a, b}) {
    EXPECT_EQ(t->FCatalogGUID, kLeather);
    EXPECT_EQ(t->FCatalogRotation, 0.0f);
    EXPECT_EQ(t->FCatalogScale, TPointF(1.0f, 1.0f));
  }
  EXPECT_EQ(snapshots(e), before + 1);
  EXPECT_EQ(ApplyLeatherToSelection(e.ctx, kLeather), LeatherApplyResult::Unchanged);
  EXPECT_EQ(snapshots(e), before + 1) << "the same leather again: no step";
  EXPECT_EQ(ApplyLeatherToSelection(e.ctx, EmptyGuidString), LeatherApplyResult::Changed);
  EXPECT_EQ(a->FCatalogGUID, EmptyGuidString);
}

TEST(LeatherCommands, FourLinesOfASquareGiveANewSelectedTemplate)
{
  EditEditor e;
  std::vector<TSK_Path*> lines = {e.add(makeLine({0, 0}, {10, 0}), true), e.add(makeLine({10, 0}, {10, 10}), true),
                                  e.add(makeLine({10, 10}, {0, 10}), true), e.add(makeLine({0, 10}, {0, 0}), true)};
  EXPECT_EQ(ApplyLeatherToSelection(e.ctx, kLeather), LeatherApplyResult::Changed);
  const auto made = templates(e);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->FCatalogGUID, kLeather);
  EXPECT_TRUE(made[0]->FSelected);
  EXPECT_TRUE(made[0]->fillPath());
  EXPECT_EQ(e.doc().count(), 5);
  for (TSK_Path* line : lines) EXPECT_FALSE(line->FSelected);
}

TEST(LeatherCommands, AnOpenUIsClosedAcrossItsOpeningOnCopies)
{
  EditEditor e;
  TSK_Path* left = e.add(makeLine({0, 0}, {0, 20}), true);
  TSK_Path* bottom = e.add(makeLine({0, 20}, {10, 20}), true);
  TSK_Path* right = e.add(makeLine({10, 20}, {10, 0}), true);
  EXPECT_EQ(ApplyLeatherToSelection(e.ctx, kLeather), LeatherApplyResult::Changed);
  const auto made = templates(e);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0]->fillPath());
  EXPECT_EQ(made[0]->FCatalogGUID, kLeather);
  const TRectF box = made[0]->Data().GetBounds();
  EXPECT_NEAR(box.width(), 10.0f, 0.01f);
  EXPECT_NEAR(box.height(), 20.0f, 0.01f);
  EXPECT_EQ(left->FStartPt, TPointF(0, 0)) << "the LINEs stay as they were";
  EXPECT_EQ(right->FEndPt, TPointF(10, 0));
  EXPECT_EQ(bottom->FEndPt, TPointF(10, 20));
  EXPECT_EQ(e.doc().count(), 4);
}

TEST(LeatherCommands, OneOpenLineIsRefusedAndChangesNothing)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 0}), true);
  const size_t before = snapshots(e);
  EXPECT_EQ(ApplyLeatherToSelection(e.ctx, kLeather), LeatherApplyResult::ShapesNotClosed);
  EXPECT_EQ(e.doc().count(), 1);
  EXPECT_EQ(snapshots(e), before);
}

// A template kept as open pieces (as a repository part may be) cannot hold a picture: the click
// says why, and a closed template selected with it is still filled.
TEST(LeatherCommands, AnOpenTemplateIsRefusedWithTheReason)
{
  const auto openTemplate = [](bool separatePieces) {
    auto s = makeTemplate({0, 0, 10, 10});
    TPathData& d = s->Data();
    d.Clear();
    const TPointF corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    d.MoveTo(corners[0]);
    for (size_t i = 1; i < std::size(corners); ++i) {
      if (separatePieces) d.MoveTo(corners[i - 1]);
      d.LineTo(corners[i]);
    }
    s->resetBoundary();
    return s;
  };
  for (const bool separatePieces : {false, true}) {
    SCOPED_TRACE(separatePieces ? "separate pieces" : "one run without its close");
    EditEditor e;
    TSK_Path* open = e.add(openTemplate(separatePieces), true);
    const size_t before = snapshots(e);
    EXPECT_EQ(ApplyLeatherToSelection(e.ctx, kLeather), LeatherApplyResult::ShapesNotClosed);
    EXPECT_NE(open->FCatalogGUID, kLeather);
    EXPECT_EQ(snapshots(e), before);
    TSK_Path* closed = e.add(makeTemplate({20, 0, 30, 10}, e.doc().getNextID()), true);
    EXPECT_EQ(ApplyLeatherToSelection(e.ctx, kLeather), LeatherApplyResult::Changed);
    EXPECT_EQ(closed->FCatalogGUID, kLeather);
  }
}

TEST(LeatherCommands, ACircleIsClosedByItself)
{
  EditEditor e;
  e.add(makeCircle({5, 5}, 5), true);
  EXPECT_EQ(ApplyLeatherToSelection(e.ctx, kLeather), LeatherApplyResult::Changed);
  ASSERT_EQ(templates(e).size(), 1u);
}

// Regression: the templates made took no undo step: the document was not marked changed, and the
// undo of a later step took them away with it.
TEST(LeatherCommands, SimulateBuildsTemplatesWithoutAPictureInOneUndoStep)
{
  EditEditor e;
  e.add(makeLine({50, 0}, {60, 0}), true);
  const size_t before = snapshots(e);
  e.doc().FIsChanged = false; // as after a save
  EXPECT_FALSE(SimulateWithLeatherPicture(e.ctx)) << "an open line makes no template";
  EXPECT_EQ(snapshots(e), before);
  EXPECT_FALSE(e.doc().FIsChanged);

  for (auto [a, b] :
       {std::pair<TPointF, TPointF>{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}})
    e.add(makeLine(a, b), true);
  e.doc().items().front()->SetSelected(true);
  TakeUndoSnapshot(e.ctx);
  e.doc().FIsChanged = false;
  const size_t drawn = snapshots(e);
  EXPECT_TRUE(SimulateWithLeatherPicture(e.ctx));
  const auto made = templates(e);
  ASSERT_EQ(made.size(), 1u) << "one template for the square, none for the open line";
  EXPECT_EQ(made[0]->FCatalogGUID, EmptyGuidString);
  EXPECT_EQ(snapshots(e), drawn + 1);
  EXPECT_TRUE(e.doc().FIsChanged);

  // A later step's undo leaves the template.
  e.add(makeLine({0, 30}, {10, 30}));
  TakeUndoSnapshot(e.ctx);
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(templates(e).size(), 1u);
}

TEST(LeatherCommands, RotationAndZoomSteps)
{
  EditEditor e;
  TSK_Path* t = e.add(makeTemplate({0, 0, 10, 10}), true);
  TSK_Path* plain = e.add(makeTemplate({20, 0, 30, 10}), true);
  EXPECT_FALSE(RotateLeatherImage(e.ctx)) << "nothing carries a picture";
  t->FCatalogGUID = kLeather;
  for (float expected : {90.0f, 180.0f, 270.0f, 0.0f}) {
    EXPECT_TRUE(RotateLeatherImage(e.ctx));
    EXPECT_EQ(t->FCatalogRotation, expected);
  }
  struct Step {
    int percent;
    float expected;
  };
  for (const Step& s : {Step{-1, 0.99f}, Step{5, 1.04f}, Step{0, 1.0f}, Step{-5, 0.95f}, Step{0, 1.0f}}) {
    ZoomLeatherImage(e.ctx, s.percent);
    EXPECT_NEAR(t->FCatalogScale.x, s.expected, 1e-5) << s.percent;
    EXPECT_NEAR(t->FCatalogScale.y, s.expected, 1e-5) << s.percent;
  }
  for (int i = 0; i < 30; ++i) ZoomLeatherImage(e.ctx, -5);
  EXPECT_EQ(t->FCatalogScale, TPointF(0.05f, 0.05f));
  EXPECT_EQ(plain->FCatalogScale, TPointF(1.0f, 1.0f));
}
