// The selection the editor follows as shapes are selected, leave, join, move or come back with an
// undo answers exactly as a walk over every shape of the document: the same shapes in the same
// order, one per mandala, without the excluded kinds, and the same enabled commands.
#include "EditTestSupport.h"
#include "canvas/Selection.h"
#include "canvas/StatusTexts.h"
#include "document/SelectionState.h"
#include "document/UndoHistory.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace skivora;
using namespace skivora::test;

namespace {

// Checks the selection kept up to date by the editor against a fresh walk over the document. The
// constructor fills a small drawing, a list of steps then changes the selection, the order or the
// document itself, and expectSameAsAWalk compares both answers after each step. The steps share
// one Drawing and build on each other, so their order matters. The shapes vector holds plain
// pointers in the order of adding, which stops matching the document once shapes are moved.
struct Drawing : EditEditor {
  std::vector<TSK_Path*> shapes;

  TSK_Path* line(float y, bool selected = false, int32_t mandala = 0)
  {
    auto s = std::make_unique<TSK_Path>(10, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
    s->drawLinePath({0.0f, y}, {20.0f, y});
    // Set before add, which selects the shape, so the mandala is already known when the selection
    // changes.
    s->FMandalaID = mandala;
    TSK_Path* added = add(std::move(s), selected);
    shapes.push_back(added);
    return added;
  }
  TSK_Path* dot(float x, bool selected = false)
  {
    auto s = std::make_unique<TSK_Path>(10, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
    s->drawDotPath({x, 40.0f}, 1.0f);
    TSK_Path* added = add(std::move(s), selected);
    shapes.push_back(added);
    return added;
  }
  TSK_Path* arc(float x, bool selected = false)
  {
    auto s = std::make_unique<TSK_Path>(10, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
    s->drawArcPath({x, 60.0f}, {5.0f, 5.0f}, {x + 5.0f, 60.0f}, {x, 65.0f}, 90.0f);
    TSK_Path* added = add(std::move(s), selected);
    shapes.push_back(added);
    return added;
  }

  // The steps rely on these positions in shapes: 0 is a plain line, 1 and 2 share mandala 7, 3 and
  // 4 share mandala -3, then come the dot at 5, the arc at 6 and the hole at 7.
  Drawing()
  {
    line(0.0f);
    line(5.0f, false, 7);
    line(10.0f, false, 7);
    line(15.0f, false, -3);
    line(20.0f, false, -3);
    dot(0.0f);
    arc(30.0f);
    addHole({50.0f, 50.0f});
    // addHole belongs to the base and doesn't record the shape here, so the last shape of the
    // document is taken.
    shapes.push_back(doc()[doc().count() - 1]);
    // The base constructor took a snapshot of the empty drawing, so this second one gives undo a
    // state to go back to.
    TakeUndoSnapshot(ctx);
  }

  void expectSameAsAWalk(const std::string& step)
  {
    SCOPED_TRACE(step);
    EXPECT_TRUE(state.selection.selected.matches(doc()));
    for (const bool dots : {false, true})
      for (const bool holes : {false, true}) {
        // No count can be -1, so a walk that failed to write its count would show up below.
        int walked = -1;
        const std::vector<TSK_Path*> expected = GetSelectedShapes(doc(), dots, holes, walked);
        EXPECT_EQ(ctx.GetSelectedShapes(dots, holes), expected) << dots << holes;
        EXPECT_EQ(state.selection.FSelectionCount, walked) << dots << holes;
      }
    const std::vector<TSK_Path*> selection = GetSelectedShapes(doc(), false, false);
    SelectionActionInputs inputs;
    inputs.undoSnapshots = 2;
    // The calls differ only in the last argument, the kept list of selected shapes; supplying it
    // must not change which commands are enabled.
    EXPECT_EQ(SelectionActionStates(doc(), selection, inputs, ctx.EverySelectedShape()),
              SelectionActionStates(doc(), selection, inputs));
  }
};

TEST(KeptSelection, AnswersAsAWalkOverEveryShape)
{
  Drawing d;
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"nothing selected", [] {}},
      {"one line", [&] { d.shapes[0]->SetSelected(true); }},
      {"mandala copies",
       [&] {
         for (size_t i = 1; i <= 4; ++i) d.shapes[i]->SetSelected(true);
       }},
      {"a dot, an arc and a hole",
       [&] {
         for (size_t i = 5; i <= 7; ++i) d.shapes[i]->SetSelected(true);
       }},
      {"selected twice", [&] { d.shapes[0]->SetSelected(true); }},
      {"one let go", [&] { d.shapes[2]->SetSelected(false); }},
      {"list reordered",
       [&] {
         // Only the document is reordered; the pointers in d.shapes keep their places, so later
         // indices still name the same shapes.
         d.doc().move(0, d.doc().count() - 1);
         d.doc().exchange(1, 4);
       }},
      {"a selected shape joins", [&] { d.line(25.0f, true); }},
      {"selected shapes leave",
       [&] {
         d.doc().removeShapes({d.shapes[0], d.shapes[6]});
         // The higher index goes first; erasing the front first would shift the arc from 6 to 5.
         // Both pointers are dropped because their shapes have left the document.
         d.shapes.erase(d.shapes.begin() + 6);
         d.shapes.erase(d.shapes.begin());
       }},
      {"step taken", [&] { TakeUndoSnapshot(d.ctx); }},
      {"deselected", [&] { d.ctx.DeselectAll(); }},
      {"undo", [&] { UndoLastChange(d.ctx); }},
      {"redo", [&] { RedoLastChange(d.ctx); }},
      {"undo twice",
       [&] {
         UndoLastChange(d.ctx);
         UndoLastChange(d.ctx);
       }},
      {"many selected",
       [&] {
         for (int i = 0; i < 20; ++i) d.line(100.0f + float(i), i % 3 != 0, i % 5 == 0 ? 9 : 0);
       }},
      {"document made again", [&] { d.state.CreateDocument(); }},
  };
  for (const auto& [name, apply] : steps) {
    apply();
    d.expectSameAsAWalk(name);
  }
}

TEST(KeptSelection, ReadsNothingWhileNoShapeIsSelected)
{
  Drawing d;
  EXPECT_TRUE(d.state.selection.selected.empty());
  d.shapes[3]->SetSelected(true);
  // Its partner in mandala -3 stays unselected, so the list holds one shape, and letting that go
  // must empty it again.
  EXPECT_EQ(d.state.selection.selected.size(), 1u);
  d.shapes[3]->SetSelected(false);
  EXPECT_TRUE(d.state.selection.selected.empty());
  EXPECT_TRUE(d.ctx.EverySelectedShape().empty());
}

} // namespace
