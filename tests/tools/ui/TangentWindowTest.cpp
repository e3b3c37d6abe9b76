// The tangent panel in the main window, offscreen: ticking "Common Tangent circle/line mode"
// with two circles selected opens the panel and shows candidates at once; Ctrl+click picks the
// inputs (an oval never counts); a circle with a line disables arc mode and symmetry; a plain
// click adds the tangent circle, closes the panel and is undone in one step; Esc and a tool
// switch close the panel; the panel moves by its title; a dragged circle touches a nearby line;
// the fixed diameter reaches the scene in millimetres also when the box shows inches, and ticking
// or unticking "Diameter:" rebuilds the open scene.
#include "canvas/CanvasInput.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "support/MainWindowFixture.h"
#include "support/ShapeFactory.h"
#include "tools/ui/TangentController.h"
#include "tools/ui/ToolsController.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>

using namespace skivora;
using namespace skivora::ui;

namespace {

class TangentWindow : public test::MainWindowFixture {
protected:
  TangentWindow() : MainWindowFixture("tangent-window") {}

  TangentController& tangent() { return window->tangent(); }
  EditState& panel() { return window->state().editing; }
  TSK_Path* add(std::unique_ptr<TSK_Path> shape, bool selected)
  {
    shape->SetSelected(selected);
    TSK_Path* added = shape.get();
    doc().add(std::move(shape), 0);
    return added;
  }
  // The circle tool with the tangent mode ticked, the pointer at a model point.
  void openPanel(TPointF pointer = {20.0f, 20.0f})
  {
    key(Qt::Key_E, "e");
    moveTo(pointer);
    tangent().chkTangentCircleMode->setChecked(true);
    QApplication::processEvents();
  }
  void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button)
  {
    QMouseEvent e(type, at, target->mapToGlobal(at), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  }
};

} // namespace

TEST_F(TangentWindow, TickingWithTwoCirclesShowsCandidatesAtOnce)
{
  add(test::makeCircle({0, 0}, 10, 1), true);
  add(test::makeCircle({40, 0}, 10, 2), true);
  openPanel();
  EXPECT_TRUE(tangent().LayoutTangent->isVisible());
  EXPECT_EQ(tangent().lblTG_Caption->text(), "Common Tangent circle/line mode");
  ASSERT_TRUE(panel().FGeomTangentScene2);
  EXPECT_GT(panel().FGeomTangentScene2->CandidateCount(), 0);
  EXPECT_TRUE(panel().FGeomTangentScene2->CircleSolution().Valid);
  EXPECT_TRUE(tangent().chkTG_ArcMode->isEnabled());
  EXPECT_TRUE(tangent().chkTG_SymmetryMode->isEnabled());
}

TEST_F(TangentWindow, CtrlClickPicksCirclesButNeverAnOval)
{
  add(test::makeCircle({0, 0}, 10, 1), false);
  auto oval = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 2);
  oval->drawEllipsePath({40, 0}, 20, 10);
  TSK_Path* o = add(std::move(oval), false);
  openPanel();
  EXPECT_TRUE(panel().FGeomMessage.empty());
  click({-10.0f, 0.0f}, Qt::ControlModifier); // on the circle's left edge
  EXPECT_EQ(panel().FGeomMessage, "Select one more");
  click({30.0f, 0.0f}, Qt::ControlModifier); // on the oval's left edge
  EXPECT_FALSE(o->FSelected);
  EXPECT_EQ(panel().FGeomMessage, "Select one more");
  EXPECT_FALSE(panel().FGeomTangentScene2);
}

TEST_F(TangentWindow, CircleAndLineDisableArcAndSymmetry)
{
  add(test::makeCircle({0, 0}, 10, 1), true);
  add(test::makeLine({-50, 20}, {50, 20}, 2), true);
  tangent().chkTG_ArcMode->setChecked(true);
  tangent().chkTG_SymmetryMode->setChecked(true);
  openPanel({0.0f, 15.0f});
  EXPECT_FALSE(tangent().chkTG_ArcMode->isEnabled());
  EXPECT_FALSE(tangent().chkTG_SymmetryMode->isEnabled());
  ASSERT_TRUE(panel().FGeomTangentScene2);
  EXPECT_FALSE(panel().FGeomTangentScene2->HighlightArc);
  EXPECT_FALSE(panel().FGeomTangentScene2->IsSymmetryMode);
  // The common tangent line hides the circle options.
  tangent().rbTG_CommonTangent->setChecked(true);
  EXPECT_TRUE(tangent().LayoutTangentCircle2->isHidden());
  EXPECT_EQ(panel().FGeomTangentScene2->Mode(), gmCommonTangent);
}

TEST_F(TangentWindow, ClickAddsTheCircleAndOneUndoRemovesIt)
{
  add(test::makeCircle({0, 0}, 10, 1), true);
  add(test::makeCircle({40, 0}, 10, 2), true);
  window->tools().TakeUndoSnapshot();
  openPanel();
  click({20.0f, 20.0f});
  ASSERT_EQ(doc().count(), 3);
  TSK_Path* made = doc()[2];
  EXPECT_TRUE(made->FSelected);
  EXPECT_FALSE(doc()[0]->FSelected);
  EXPECT_FALSE(tangent().chkTangentCircleMode->isChecked());
  EXPECT_FALSE(tangent().LayoutTangent->isVisible());
  EXPECT_FALSE(panel().FGeomTangentScene2);
  window->tools().actUndoExecute();
  EXPECT_EQ(doc().count(), 2);
}

TEST_F(TangentWindow, EscapeAndToolSwitchClose)
{
  add(test::makeCircle({0, 0}, 10, 1), true);
  add(test::makeCircle({40, 0}, 10, 2), true);
  openPanel();
  key(Qt::Key_Escape, "");
  EXPECT_FALSE(tangent().chkTangentCircleMode->isChecked());
  EXPECT_FALSE(tangent().LayoutTangent->isVisible());
  EXPECT_FALSE(panel().FGeomTangentScene2);
  EXPECT_EQ(doc().count(), 2);

  openPanel();
  ASSERT_TRUE(panel().FGeomTangentScene2);
  key(Qt::Key_L, "l");
  EXPECT_FALSE(tangent().chkTangentCircleMode->isChecked());
  EXPECT_FALSE(panel().FGeomTangentScene2);
}

TEST_F(TangentWindow, PanelMovesByItsTitle)
{
  openPanel();
  QFrame* layout = tangent().LayoutTangent;
  const QPoint before = layout->pos();
  mouse(layout, QEvent::MouseButtonPress, {100, 15}, Qt::LeftButton);
  mouse(layout, QEvent::MouseMove, {130, 35}, Qt::NoButton);
  mouse(layout, QEvent::MouseButtonRelease, {130, 35}, Qt::LeftButton);
  EXPECT_EQ(layout->pos(), before + QPoint(30, 20));
  // Without a press the pointer moves nothing.
  mouse(layout, QEvent::MouseMove, {160, 60}, Qt::NoButton);
  EXPECT_EQ(layout->pos(), before + QPoint(30, 20));
}

TEST_F(TangentWindow, DraggedCircleTouchesANearbyLine)
{
  TSK_Path* circle = add(test::makeCircle({50, 10}, 10, 1), true);
  add(test::makeLine({0, 20.5f}, {100, 20.5f}, 2), false);
  window->state().selection.FSelectionCount = 1;
  const std::optional<TPointF> shift = tangent().SnapCircleTangent(*circle);
  ASSERT_TRUE(shift);
  EXPECT_NEAR(shift->y, 0.5, 1e-4);
  EXPECT_NEAR(shift->x, 0.0, 1e-4);
}

TEST_F(TangentWindow, FixedDiameterInInchesBecomesMillimetres)
{
  window->state().settings.FOptions.SetUnitMode(TUnitMode::umIN);
  add(test::makeCircle({0, 0}, 10, 1), true);
  add(test::makeCircle({40, 0}, 10, 2), true);
  MainNumberBoxes& boxes = window->numberBoxes();
  boxes.chkEllipseXlen->setChecked(true);
  boxes.nbEllipseXlen1->setValue(1.0); // one inch
  openPanel();
  ASSERT_TRUE(panel().FGeomTangentScene2);
  EXPECT_TRUE(panel().FGeomTangentScene2->UseFixedRadius);
  EXPECT_NEAR(panel().FGeomTangentScene2->FixedRadius, 12.7, 1e-4);
  // A new diameter rebuilds the scene at once.
  boxes.nbEllipseXlen1->setValue(2.0);
  ASSERT_TRUE(panel().FGeomTangentScene2);
  EXPECT_NEAR(panel().FGeomTangentScene2->FixedRadius, 25.4, 1e-4);
}

TEST_F(TangentWindow, TickingDiameterRebuildsTheOpenScene)
{
  add(test::makeCircle({0, 0}, 10, 1), true);
  add(test::makeCircle({40, 0}, 10, 2), true);
  MainNumberBoxes& boxes = window->numberBoxes();
  ASSERT_FALSE(boxes.chkEllipseXlen->isChecked());
  openPanel();
  ASSERT_TRUE(panel().FGeomTangentScene2);
  EXPECT_FALSE(panel().FGeomTangentScene2->UseFixedRadius);
  for (const bool fixed : {true, false}) {
    SCOPED_TRACE(fixed);
    boxes.chkEllipseXlen->setChecked(fixed);
    ASSERT_TRUE(panel().FGeomTangentScene2);
    EXPECT_EQ(panel().FGeomTangentScene2->UseFixedRadius, fixed);
    if (fixed) {
      EXPECT_NEAR(panel().FGeomTangentScene2->FixedRadius, 5.0, 1e-4) << "half the 10 mm diameter";
    }
  }
}
