// The canvas input inside the main window: the pressed tool button is the active tool, a tool
// button click switches the tool with its option page, the canvas widget's wheel events zoom,
// a drag on the window's canvas moves a selected shape and takes one undo step, an end dragged
// on it shows at every step as a fresh paint shows it, so does the first step of a drag with the
// marks shown or hidden, and an intersection mark partly on the canvas at any edge is drawn.
#include "canvas/CanvasInput.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/RulerWidget.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/ui/ToolsController.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

using skivora::test::AgreeingPrompts;

class MainWindowInputTest : public ::testing::Test {
protected:
  // The tests begin with an empty drawing: no demo document at start.
  std::filesystem::path folder = [] {
    const std::filesystem::path f = test::makeScratchFolder("input-window") / "skivora";
    test::turnOffDemoAtStart(f);
    return f;
  }();
  std::unique_ptr<TfrmSkiv> window =
      std::make_unique<TfrmSkiv>(StartupEnvironment{folder, {}}, std::make_unique<AgreeingPrompts>());

  void SetUp() override
  {
    ASSERT_TRUE(window->FormCreate());
    window->resize(1200, 800);
    window->show();
    QApplication::processEvents();
  }
  EditorState& state() { return window->state(); }

  void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
  {
    QMouseEvent event(type, at, window->canvas().pbox->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window->canvas().pbox, &event);
  }
};

TEST_F(MainWindowInputTest, ToolButtonsSwitchTheActiveTool)
{
  EXPECT_EQ(window->tools().canvasInput().pressedTool(), ToolButton::sbSelect);
  window->canvas().toolButton("sbLine")->click();
  EXPECT_EQ(window->tools().canvasInput().pressedTool(), ToolButton::sbLine);
  EXPECT_EQ(window->tools().canvasInput().input().FLastUsedTool, ToolButton::sbLine);
  EXPECT_EQ(window->tabConTop->currentWidget()->objectName(), "tabTop_Line");
  EXPECT_TRUE(state().paint.FShow_intersections);

  // A switch made by code shows its button pressed.
  window->tools().canvasInput().pressTool(ToolButton::sbText);
  window->tools().canvasInput().sbToolsClick(std::nullopt);
  EXPECT_TRUE(window->canvas().toolButton("sbText")->isChecked());
  EXPECT_FALSE(state().paint.FShow_intersections);
}

TEST_F(MainWindowInputTest, WheelOverTheCanvasZoomsAboutThePointer)
{
  const QPointF at(200, 150);
  const TPointF model = window->tools().canvasInput().ScreenToWorld({200, 150});
  QWheelEvent event(at, window->canvas().pbox->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(window->canvas().pbox, &event);
  EXPECT_NEAR(state().view.FScale.x, 10.0 * std::exp2(0.24), 1e-3);
  const TPointF back = window->tools().canvasInput().view().worldToScreen(model);
  EXPECT_NEAR(back.x, 200.0f, 0.02f);
  EXPECT_NEAR(back.y, 150.0f, 0.02f);
}

// Regression: after "View All" on a 12 m drawing, one wheel notch in and one out stayed at the
// zoomed-in scale. The window's wheel goes back to the scale "View All" set.
TEST_F(MainWindowInputTest, WheelNotchInAndOutAfterViewAllComesBackToTheFit)
{
  state().document.PathList->add(test::makeLine({-6000, -3000}, {6000, 3000}, state().document.PathList->getNextID()),
                                 0);
  window->canvas().actResetView->trigger();
  const float fitted = state().view.FScale.x;
  ASSERT_LT(fitted, 0.5f);
  const auto notch = [&](int delta) {
    const QPointF at(300, 200);
    QWheelEvent event(at, window->canvas().pbox->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->canvas().pbox, &event);
  };
  notch(120);
  EXPECT_GT(state().view.FScale.x, fitted);
  notch(-120);
  EXPECT_EQ(state().view.FScale.x, fitted);
}

TEST_F(MainWindowInputTest, DraggingASelectedShapeOnTheCanvasMovesItWithOneUndoStep)
{
  auto line = test::makeLine({10, 30}, {40, 30}, state().document.PathList->getNextID());
  TSK_Path* shape = line.get();
  state().document.PathList->add(std::move(line), 0);
  UpdateIntersectionsOf(*state().document.PathList, state().document.FIntersections, shape);
  shape->SetSelected(true);
  const size_t undoBefore = state().undo.FUndoList.size();

  const QPointF at(200, 300); // (20, 30) mm at the start view
  mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  // The drag starts at the first move, still on the line.
  mouse(QEvent::MouseMove, at + QPointF(0, 2), Qt::NoButton, Qt::LeftButton);
  for (int i = 1; i <= 5; ++i) mouse(QEvent::MouseMove, at + QPointF(0, 10 * i), Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, at + QPointF(0, 50), Qt::LeftButton, Qt::NoButton);

  EXPECT_NEAR(shape->FStartPt.y, 35.0f, 1e-3);
  EXPECT_NEAR(shape->FEndPt.y, 35.0f, 1e-3);
  EXPECT_EQ(state().undo.FUndoList.size(), undoBefore + 1);
}

TEST_F(MainWindowInputTest, AnEndDraggedOnTheCanvasShowsAsAFreshPaintShowsIt)
{
  TShapeList& list = *state().document.PathList;
  std::vector<TSK_Path*> lines;
  for (const auto& [a, b] :
       {std::pair<TPointF, TPointF>{{10, 30}, {40, 30}}, {{40, 30}, {40, 60}}, {{25, 10}, {30, 70}}}) {
    auto line = test::makeLine(a, b, list.getNextID());
    lines.push_back(line.get());
    list.add(std::move(line), 0);
    UpdateIntersectionsOf(list, state().document.FIntersections, lines.back());
  }
  lines[0]->SetSelected(true);
  lines[1]->SetSelected(true);
  CanvasWidget& canvas = *window->canvas().pbox;
  const auto shownAnew = [&canvas] {
    canvas.forgetPictures();
    canvas.markSceneChanged();
    return canvas.grab().toImage();
  };

  const QPointF at(400, 300); // the joined ends, (40, 30) mm at the start view
  mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, at + QPointF(2, 1), Qt::NoButton, Qt::LeftButton);
  ASSERT_TRUE(state().input.FIsEdgeDragging);
  QImage before = canvas.grab().toImage();
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    mouse(QEvent::MouseMove, at + QPointF(-37.0 * i, 23.0 * i), Qt::NoButton, Qt::LeftButton);
    const QImage kept = canvas.grab().toImage();
    EXPECT_NE(kept, before) << "the ends follow the pointer";
    EXPECT_EQ(kept, shownAnew());
    before = kept;
  }
  mouse(QEvent::MouseButtonRelease, at + QPointF(-148, 92), Qt::LeftButton, Qt::NoButton);
  EXPECT_NE(lines[0]->FEndPt, (TPointF{40, 30}));
  EXPECT_EQ(lines[0]->FEndPt, lines[1]->FStartPt);
}

TEST_F(MainWindowInputTest, TheFirstStepOfADragShowsAsAFreshPaintShowsIt)
{
  // A drag's first step draws only what it moved over the kept picture, takes the moved lines'
  // marks away and shows the marks where they were hidden (as they are after a click on the
  // empty canvas, until the next drag).
  const struct {
    const char* name;
    QPointF at; // pressed: on the first line, or on the joined ends
    bool ends;
    bool marksShown;
  } cases[] = {{"shape drag, marks shown", {250, 300}, false, true},
               {"shape drag, marks hidden", {250, 300}, false, false},
               {"end drag, marks shown", {400, 300}, true, true},
               {"end drag, marks hidden", {400, 300}, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TShapeList& list = *state().document.PathList;
    list.clear();
    state().document.FIntersections.Clear();
    std::vector<TSK_Path*> lines;
    for (const auto& [a, b] : {std::pair<TPointF, TPointF>{{10, 30}, {40, 30}},
                               {{40, 30}, {40, 60}},
                               {{25, 10}, {30, 70}},
                               {{10, 45}, {60, 45}}}) {
      auto line = test::makeLine(a, b, list.getNextID());
      lines.push_back(line.get());
      list.add(std::move(line), 0);
      UpdateIntersectionsOf(list, state().document.FIntersections, lines.back());
    }
    ASSERT_EQ(state().document.FIntersections.Count(), 4);
    lines[0]->SetSelected(true);
    lines[1]->SetSelected(true);
    state().paint.FShow_intersections = c.marksShown;
    CanvasWidget& canvas = *window->canvas().pbox;
    canvas.markSceneChanged();
    const QImage still = canvas.grab().toImage();

    mouse(QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, c.at, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, c.at + QPointF(1, 1), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(c.ends ? state().input.FIsEdgeDragging : state().input.FIsShapeDragging, true);
    const QImage kept = canvas.grab().toImage();
    canvas.forgetPictures();
    canvas.markSceneChanged();
    EXPECT_NE(kept, still);
    EXPECT_EQ(kept, canvas.grab().toImage());
    mouse(QEvent::MouseButtonRelease, c.at + QPointF(30, 20), Qt::LeftButton, Qt::NoButton);
  }
}

TEST_F(MainWindowInputTest, IntersectionMarksAtTheCanvasEdgesAreDrawnWherePartlyShown)
{
  TShapeList& doc = *state().document.PathList;
  state().paint.FShow_intersections = true;
  state().paint.FShowGrid = false;
  state().view.FScale = {10.0f, 10.0f};
  // Canvas 400 x 300; each crossing's mark (3 px round) has its centre 1 px outside one edge.
  struct Edge {
    const char* name;
    TPointF crossing; // on the screen
    QPoint inside;    // a pixel of the mark on the canvas
  };
  const std::vector<Edge> edges = {
      {"left", {-1.0f, 100.0f}, {0, 100}},
      {"right", {401.0f, 150.0f}, {399, 150}},
      {"top", {200.0f, -1.0f}, {200, 0}},
      {"bottom", {100.0f, 301.0f}, {100, 299}},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    doc.clear();
    state().document.FIntersections.Clear();
    // The view puts the model crossing at (20, 20) mm on the screen point.
    state().view.FOffset = e.crossing - TPointF{200.0f, 200.0f};
    for (auto [a, b] : {std::pair{TPointF{10, 10}, TPointF{30, 30}}, std::pair{TPointF{10, 30}, TPointF{30, 10}}}) {
      auto line = test::makeLine(a, b, doc.getNextID());
      TSK_Path* shape = line.get();
      doc.add(std::move(line), 0);
      UpdateIntersectionsOf(doc, state().document.FIntersections, shape);
    }
    ASSERT_EQ(state().document.FIntersections.Count(), 1);
    const QImage frame = window->canvas().pbox->renderToImage(400, 300).copy();
    const QColor mark = frame.pixelColor(e.inside);
    EXPECT_EQ(mark, QColor(0xFF, 0x00, 0x00)) << mark.name().toStdString();
  }
}

} // namespace
