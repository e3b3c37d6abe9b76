// The cutting tools in the main window, offscreen: the offset tool commits the preview's
// rectangle on a click beside the selection, the fillet tool (X) rounds the corner of the two
// lines clicked, and an Alt+click splits the selected line at the crossing beside it (and on an
// unselected line is used up without selecting it). The status
// line says what the offset tool's next click does, and the eight pieces of a filleted 90 × 60
// rectangle clicked one by one are offset 3 mm inwards as one closed chain in one undo step.
#include "document/PaintState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "support/MainWindowFixture.h"

#include <QLabel>
#include <cmath>

using namespace skivora;
using namespace skivora::ui;

namespace {

class ShapeEditToolsWindow : public test::MainWindowFixture {
protected:
  ShapeEditToolsWindow() : MainWindowFixture("shape-edit-window") {}

  int count(TShapeKind kind)
  {
    int n = 0;
    for (const TSK_Path* s : doc()) n += isKind(*s, kind) ? 1 : 0;
    return n;
  }

  // A horizontal line at y = 20 crossed by a vertical one at x = 20, then the select tool.
  void drawCrossingLinesAndSelect()
  {
    key(Qt::Key_L, "l");
    click({0, 20});
    click({40, 20});
    click({20, 10});
    click({20, 30});
    ASSERT_EQ(doc().count(), 2);
    key(Qt::Key_A, "a");
  }
};

} // namespace

TEST_F(ShapeEditToolsWindow, OffsetToolCommitsTheSmallerRectangle)
{
  key(Qt::Key_R, "r");
  click({10, 10});
  click({50, 40});
  ASSERT_EQ(doc().count(), 4);
  key(Qt::Key_O, "o");
  for (TPointF side : {TPointF{30, 10}, TPointF{50, 25}, TPointF{30, 40}, TPointF{10, 25}}) click(side);
  int selected = 0;
  for (const TSK_Path* s : doc()) selected += s->FSelected ? 1 : 0;
  ASSERT_EQ(selected, 4);
  // The preview is painted from the pointer; then a click inside commits it.
  moveTo({30, 25});
  canvas()->grab();
  click({30, 25});
  ASSERT_EQ(doc().count(), 8);
  const TSK_Path& first = *doc().at(4);
  EXPECT_NEAR(first.FStartPt.x, 13.0f, 1e-3f);
  EXPECT_NEAR(first.FStartPt.y, 13.0f, 1e-3f);
  for (const TSK_Path* s : doc()) EXPECT_FALSE(s->FSelected);
}

TEST_F(ShapeEditToolsWindow, FilletToolRoundsTheCornerOfTheClickedLines)
{
  key(Qt::Key_L, "l");
  click({10, 10});
  click({40, 10});
  click({10, 10});
  click({10, 40});
  ASSERT_EQ(doc().count(), 2);
  key(Qt::Key_X, "x");
  click({25, 10});
  click({10, 25});
  ASSERT_EQ(count(TShapeKind::Arc), 1);
  EXPECT_EQ(count(TShapeKind::Line), 2);
}

TEST_F(ShapeEditToolsWindow, AltClickSplitsTheSelectedLineAtTheCrossing)
{
  ASSERT_NO_FATAL_FAILURE(drawCrossingLinesAndSelect());
  click({5, 20});
  ASSERT_TRUE(doc().at(0)->FSelected);
  click({20.8f, 20}, Qt::AltModifier);
  ASSERT_EQ(doc().count(), 3);
  EXPECT_NEAR(doc().at(0)->FEndPt.x, 20.0f, 1e-3f);
  EXPECT_NEAR(doc().at(2)->FStartPt.x, 20.0f, 1e-3f);
}

// Alt+click on a line that is not selected splits nothing and is used up: it does not go on to
// select the line.
TEST_F(ShapeEditToolsWindow, AltClickOnAnUnselectedLineIsUsedUp)
{
  ASSERT_NO_FATAL_FAILURE(drawCrossingLinesAndSelect());
  for (TSK_Path* s : doc()) s->SetSelected(false);
  click({20.8f, 20}, Qt::AltModifier);
  ASSERT_EQ(doc().count(), 2);
  for (const TSK_Path* s : doc()) EXPECT_FALSE(s->FSelected);
  EXPECT_TRUE(window->state().paint.FSplitNotSelectedWarning);
}

TEST_F(ShapeEditToolsWindow, TheStatusLineGuidesTheOffsetOfAFilletedRectangleAsOneChain)
{
  window->state().view.FScale = {5.0f, 5.0f};
  window->state().view.FOffset = {0.0f, 0.0f};
  key(Qt::Key_R, "r");
  click({10, 10});
  click({100, 70});
  ASSERT_EQ(doc().count(), 4);
  // The fillet tool rounds each corner with its 5 mm radius.
  key(Qt::Key_X, "x");
  const TPointF corners[] = {{10, 10}, {100, 10}, {100, 70}, {10, 70}};
  for (TPointF c : corners) {
    const float dx = c.x < 50 ? 20.0f : -20.0f;
    const float dy = c.y < 40 ? 20.0f : -20.0f;
    click({c.x + dx, c.y});
    click({c.x, c.y + dy});
  }
  ASSERT_EQ(count(TShapeKind::Arc), 4);
  ASSERT_EQ(count(TShapeKind::Line), 4);
  for (TSK_Path* s : doc()) s->SetSelected(false);

  const auto status = [this] { return window->canvas().lblStatus->text().toStdString(); };
  key(Qt::Key_O, "o");
  moveTo({55, 40});
  EXPECT_NE(status().find("Click a line, arc or curve to offset"), std::string::npos) << status();
  // The pieces: the middles of the sides and of the corner arcs.
  const float k = 5.0f * float(std::sqrt(0.5));
  const TPointF pieces[] = {{55, 10},         {100, 40},        {55, 70},         {10, 40},
                            {15 - k, 15 - k}, {95 + k, 15 - k}, {95 + k, 65 + k}, {15 - k, 65 + k}};
  moveTo(pieces[0]);
  EXPECT_NE(status().find("Click: chooses this piece to offset"), std::string::npos) << status();
  for (TPointF piece : pieces) {
    moveTo(piece);
    click(piece);
  }
  moveTo(pieces[1]);
  EXPECT_NE(status().find("This piece is chosen"), std::string::npos) << status();
  moveTo({55, 40});
  EXPECT_NE(status().find("Click: places the offset of the chosen pieces (8) on this side"), std::string::npos)
      << status();

  const size_t undoSteps = window->state().undo.FUndoList.size();
  const int before = doc().count();
  canvas()->grab();
  click({55, 40});
  EXPECT_EQ(window->state().undo.FUndoList.size(), undoSteps + 1) << "one undo step";
  ASSERT_GT(doc().count(), before);
  // The offset pieces join end to end into one closed outline 3 mm inside.
  std::vector<const TSK_Path*> chain;
  for (int i = before; i < doc().count(); ++i) chain.push_back(doc().at(i));
  const auto near = [](TPointF a, TPointF b) { return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f; };
  for (const TSK_Path* piece : chain) {
    for (TPointF end : {piece->FStartPt, piece->FEndPt}) {
      int meets = 0;
      for (const TSK_Path* other : chain)
        if (other != piece && (near(end, other->FStartPt) || near(end, other->FEndPt))) ++meets;
      EXPECT_EQ(meets, 1) << "an end of piece " << piece->ID();
    }
    const TRectF box = const_cast<TSK_Path*>(piece)->getBoundary(false);
    EXPECT_GE(box.Left, 13.0f - 0.01f);
    EXPECT_LE(box.Right, 97.0f + 0.01f);
    EXPECT_GE(box.Top, 13.0f - 0.01f);
    EXPECT_LE(box.Bottom, 67.0f + 0.01f);
  }
  moveTo({55, 40});
  EXPECT_NE(status().find("Click a line, arc or curve to offset"), std::string::npos) << status();
}
