// The cutting tools in the main window, offscreen: the offset tool commits the preview's
// rectangle on a click beside the selection, the fillet tool (X) rounds the corner of the two
// lines clicked, and an Alt+click splits the selected line at the crossing beside it.
#include "geometry/SKPath.h"
#include "support/MainWindowFixture.h"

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
  key(Qt::Key_L, "l");
  click({0, 20});
  click({40, 20});
  click({20, 10});
  click({20, 30});
  ASSERT_EQ(doc().count(), 2);
  key(Qt::Key_A, "a");
  click({5, 20});
  ASSERT_TRUE(doc().at(0)->FSelected);
  click({20.8f, 20}, Qt::AltModifier);
  ASSERT_EQ(doc().count(), 3);
  EXPECT_NEAR(doc().at(0)->FEndPt.x, 20.0f, 1e-3f);
  EXPECT_NEAR(doc().at(2)->FStartPt.x, 20.0f, 1e-3f);
}
