// The rotation handle of the chosen backdrop on the canvas of the window offscreen: with the
// backdrop tool pressed it is drawn at the backdrop's rotation centre, a black cross and ring
// over a white halo, in the selection colour while the pointer is over it; with another tool
// pressed no handle is drawn. A drag of the handle moves the rotation centre, and Edit > Undo
// chosen from the menu puts it back (and Redo moves it again).
#include "canvas/CanvasInput.h"
#include "canvas/PaintRules.h"
#include "canvas/ToolButtons.h"
#include "document/Backdrop.h"
#include "document/BackdropState.h"
#include "document/InputState.h"
#include "geometry/GeometryHelpers.h"
#include "shell/ui/BackdropController.h"
#include "support/MainWindowFixture.h"
#include "support/MenuChoice.h"
#include "support/TestEnvironment.h"
#include "tools/ui/ToolsController.h"

#include <QComboBox>
#include <QImage>
#include <QMenuBar>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

using namespace skivora;
using namespace skivora::ui;

namespace {

const QRgb kPictureColour = qRgb(128, 128, 128);

class BackdropHandleWindow : public test::MainWindowFixture {
protected:
  BackdropHandleWindow() : MainWindowFixture("backdrop-handle-window") {}

  // A plain grey picture as the one backdrop, chosen in the box.
  TBackdrop* addGreyBackdrop()
  {
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(kPictureColour);
    const auto file = test::makeScratchFolder("backdrop-handle") / "grey.png";
    if (!picture.save(QString::fromStdString(file.string()), "PNG")) return nullptr;
    TBackdrop* b = window->backdrops().LoadBackdropFile(file.string());
    window->backdrops().cmbBackdrop->setCurrentIndex(0);
    return b;
  }
  void press(ToolButton tool) { window->canvas().toolButton(tool)->click(); }
  // The left button pressed at one model point, moved to another and released there.
  void drag(TPointF from, TPointF to)
  {
    const auto send = [this](QEvent::Type type, TPointF mm, Qt::MouseButton button, Qt::MouseButtons held) {
      const QPointF at = px(mm);
      QMouseEvent e(type, at, canvas()->mapToGlobal(at), button, held, Qt::NoModifier);
      QApplication::sendEvent(canvas(), &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) * 0.5f, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
  std::string choose(const char* action)
  {
    return test::chooseFromMenuBar(*window->menuBar(), *window->menu(MainMenu::Edit),
                                   *window->findChild<QAction*>(action));
  }
  // The canvas pixel of the backdrop's rotation centre.
  QPoint handleCentre(const TBackdrop& b) { return px(b.GetBackdropRotationCentre()).toPoint(); }
  // The darkest grey of the pixel at p and its eight neighbours.
  static int darkest(const QImage& image, QPoint p)
  {
    int least = 255;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) least = std::min(least, qGray(image.pixel(p + QPoint(dx, dy))));
    return least;
  }
  // How many pixels of the square of 41 pixels about c are near the colour.
  static int countNear(const QImage& image, QPoint c, QColor colour)
  {
    int n = 0;
    for (int y = c.y() - 20; y <= c.y() + 20; ++y)
      for (int x = c.x() - 20; x <= c.x() + 20; ++x) {
        const QColor p = image.pixelColor(x, y);
        if (std::abs(p.red() - colour.red()) < 40 && std::abs(p.green() - colour.green()) < 40 &&
            std::abs(p.blue() - colour.blue()) < 40)
          ++n;
      }
    return n;
  }
};

} // namespace

// Regression: the handle was drawn only on a Qt painter, and the window paints into its recorded
// frame, so the handle a press could grab never showed.
TEST_F(BackdropHandleWindow, TheChosenBackdropShowsItsRotationHandle)
{
  TBackdrop* b = addGreyBackdrop();
  ASSERT_NE(b, nullptr);
  const QPoint c = handleCentre(*b);
  ASSERT_TRUE(canvas()->rect().adjusted(20, 20, -20, -20).contains(c)) << "the handle lies on the canvas";

  press(ToolButton::sbSelect);
  const QImage without = canvas()->grab().toImage();
  const QRgb shown = without.pixel(c + QPoint(30, 0));
  ASSERT_TRUE(qGray(shown) > 80 && qGray(shown) < 200) << "the grey picture is shown";
  EXPECT_EQ(countNear(without, c, Qt::black), 0) << "no handle with another tool";
  EXPECT_EQ(countNear(without, c, Qt::white), 0);

  press(ToolButton::sbBackdrop);
  ASSERT_EQ(window->backdrops().GetSelectedBackdrop(), std::optional<int>(0));
  const QImage with = canvas()->grab().toImage();
  // The cross's arms 16 pixels each way, black over the halo (the line may fall between pixels).
  for (const QPoint arm : {QPoint(10, 0), QPoint(-10, 0), QPoint(0, 10), QPoint(0, -10), QPoint(0, 14)})
    EXPECT_LT(darkest(with, c + arm), 60) << arm.x() << ", " << arm.y();
  EXPECT_GE(countNear(with, c, Qt::white), 20) << "the white halo";
  EXPECT_GE(countNear(with, c, Qt::black), 40) << "the black handle";
  EXPECT_EQ(with.pixel(c + QPoint(30, 0)), shown) << "nothing beyond the arms";

  // The pointer over the handle: the selection colour instead of black.
  moveTo(b->GetBackdropRotationCentre());
  ASSERT_TRUE(window->state().input.FPivotHover);
  const QImage hovered = canvas()->grab().toImage();
  const QColor selection = QColor::fromRgba(window->canvas().canvasScene().strokeDefs().SelectionColor);
  EXPECT_GE(countNear(hovered, c, selection), 40) << "the handle in the selection colour";
  EXPECT_EQ(countNear(hovered, c, Qt::black), 0);
}

// Regression: the state recorded when a drag of the rotation centre ended held the corner, the
// angle and the resolution but not the centre, so Edit > Undo changed nothing that could be seen.
TEST_F(BackdropHandleWindow, UndoFromTheEditMenuPutsAMovedRotationCentreBack)
{
  TBackdrop* b = addGreyBackdrop();
  ASSERT_NE(b, nullptr);
  press(ToolButton::sbBackdrop);
  const TPointF centre = b->GetBackdropRotationCentre();
  const TPointF ownCentre = b->FRotationCenter;
  const TPointF leftTop = b->FLeftTop;
  const TPointF moved = centre + TPointF{4, 3};
  drag(centre, moved);
  ASSERT_LT(PointDistance(b->GetBackdropRotationCentre(), moved), 0.05f) << "the drag moved the centre";
  const QPoint before = px(centre).toPoint();
  const QPoint after = px(moved).toPoint();

  ASSERT_EQ(choose("actUndo"), "");
  EXPECT_EQ(b->FRotationCenter, ownCentre);
  EXPECT_EQ(b->FLeftTop, leftTop);
  moveTo(centre + TPointF{20, 20}); // the pointer off the handle: drawn black
  const QImage undone = canvas()->grab().toImage();
  EXPECT_GE(countNear(undone, before, Qt::black), 40) << "the handle is drawn at its old place";
  EXPECT_EQ(countNear(undone, after, Qt::black), 0);

  ASSERT_EQ(choose("actRedo"), "");
  EXPECT_LT(PointDistance(b->GetBackdropRotationCentre(), moved), 0.05f);
  const QImage redone = canvas()->grab().toImage();
  EXPECT_EQ(countNear(redone, before, Qt::black), 0);
  EXPECT_GE(countNear(redone, after, Qt::black), 40);
}
