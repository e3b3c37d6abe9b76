// The Qt side of the canvas input only translates events:
// - the wheel's vertical turn is the delta; a sideways scroll gives 0; with Alt held the turn
//   that X11 reports sideways is read as the vertical one;
// - a double-click event becomes a press and the double click, and the release after it is
//   swallowed by the state machine;
// - pinch steps multiply into a finger spread, so two steps of +50 % and -20 % zoom by 1.2.
#include "canvas/ui/CanvasInputAdapter.h"

#include "canvas/CanvasInput.h"
#include "canvas/DocumentInputHost.h"
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/ViewState.h"
#include "geometry/ShapeList.h"
#include "support/QuietWindowHost.h"
#include "support/ShapeFactory.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace skivora::ui {
namespace {

// The pixel delta stays a null point and the phase is none, so the angle is the only turn the
// event carries. The fixed position (50, 40) is what the wheel test expects back.
QWheelEvent wheel(QPoint angle, Qt::KeyboardModifiers modifiers)
{
  return QWheelEvent(QPointF(50, 40), QPointF(50, 40), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                     false);
}

TEST(CanvasInputAdapterTest, WheelTurnsBecomeTheirVerticalDelta)
{
  struct Case {
    QPoint angle;
    Qt::KeyboardModifiers modifiers;
    int delta;
  };
  const Case cases[] = {
      {{0, -120}, Qt::NoModifier, -120}, {{0, 120}, Qt::ControlModifier, 120},
      {{120, 0}, Qt::NoModifier, 0},                                         // sideways scroll: ignored later
      {{0, 240}, Qt::AltModifier, 240},  {{-120, 0}, Qt::AltModifier, -120}, // X11 reports Alt+wheel sideways
  };
  int n = 0;
  for (const Case& c : cases) {
    // Puts the case's index into a failure message, since the cases have no names.
    SCOPED_TRACE(n++);
    const QWheelEvent event = wheel(c.angle, c.modifiers);
    const WheelEvent w = CanvasInputAdapter::wheelEventOf(event);
    EXPECT_EQ(w.delta, c.delta);
    EXPECT_EQ(w.pos, (TPointF{50, 40}));
    EXPECT_EQ(w.shift.alt, c.modifiers.testFlag(Qt::AltModifier));
    EXPECT_EQ(w.shift.ctrl, c.modifiers.testFlag(Qt::ControlModifier));
  }
}

// Joins a real editor state, host and input machine to a bare widget. The tests send Qt events to
// that widget and then read the state, so the whole path from event to state is exercised.
class AdapterFixture : public ::testing::Test {
protected:
  EditorState state;
  LinePalette palette;
  test::QuietWindowHost window;
  DocumentInputHost host{state, palette, window};
  CanvasInput input{state, host, window};
  QWidget canvas;
  CanvasInputAdapter* adapter = nullptr;

  void SetUp() override
  {
    state.CreateDocument();
    // The input takes the host in its constructor, so the host can learn of the input only
    // afterwards, before the first event is sent.
    host.attach(&input);
    canvas.resize(400, 300);
    adapter = new CanvasInputAdapter(input, &canvas);
  }

  // `button` is the one that changed and `buttons` are those still held after the event: a release
  // passes NoButton as the second, a move as the first. Delivery is synchronous, so the state can
  // be checked right after the call.
  void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
  {
    QMouseEvent event(type, at, canvas.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &event);
  }

  // For a zoom step the value is the relative change, 0.5 meaning 50 % larger; the begin and end
  // steps pass 0.
  void pinch(Qt::NativeGestureType type, qreal value)
  {
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(100, 100), QPointF(100, 100),
                              QPointF(100, 100), value, QPointF());
    QApplication::sendEvent(&canvas, &event);
  }
};

TEST_F(AdapterFixture, DoubleClickIsAPressAndTheDoubleClickAndSwallowsTheRelease)
{
  // At the initial 10 pixels per millimetre the line runs from x = 10 to 300 at y = 10, so the
  // pointer at (100, 10) lies on it.
  auto line = test::makeLine({1, 1}, {30, 1});
  state.document.PathList->add(std::move(line), 0);
  send(QEvent::MouseButtonPress, {100, 10}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {100, 10}, Qt::LeftButton, Qt::NoButton);
  // Qt sends the double click in place of the second press, so no MouseButtonPress comes before it
  // here.
  send(QEvent::MouseButtonDblClick, {100, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(state.input.FDoubleClicked);
  EXPECT_FALSE(state.input.FIsMouseDown);
  EXPECT_EQ(state.input.FFirstMousePos, (TPointF{100, 10}));
  send(QEvent::MouseButtonRelease, {100, 10}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(state.input.FDoubleClicked);
}

TEST_F(AdapterFixture, RightDragPansTheView)
{
  send(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
  send(QEvent::MouseMove, {130, 90}, Qt::NoButton, Qt::RightButton);
  send(QEvent::MouseButtonRelease, {130, 90}, Qt::RightButton, Qt::NoButton);
  // The pointer went from (100, 100) to (130, 90), and the offset follows it pixel for pixel from
  // zero.
  EXPECT_EQ(state.view.FOffset, (TPointF{30, -10}));
  EXPECT_FALSE(state.input.FIsScreenDragging);
}

TEST_F(AdapterFixture, PinchStepsMultiplyIntoTheZoom)
{
  pinch(Qt::BeginNativeGesture, 0.0);
  pinch(Qt::ZoomNativeGesture, 0.5);
  EXPECT_NEAR(state.view.FScale.x, 15.0f, 1e-4);
  // 10 × 1.5 × 0.8 = 12; adding the steps instead would give 13.
  pinch(Qt::ZoomNativeGesture, -0.2);
  EXPECT_NEAR(state.view.FScale.x, 12.0f, 1e-4);
  pinch(Qt::EndNativeGesture, 0.0);
  EXPECT_EQ(state.input.FGestureLastZoomDistance, 0.0f);
}

TEST_F(AdapterFixture, WheelOverTheCanvasZooms)
{
  QWheelEvent event = wheel({0, -120}, Qt::NoModifier);
  QApplication::sendEvent(&canvas, &event);
  // A turn of -120 gives the exponent -0.24, so the scale drops from 10 to about 8.47.
  EXPECT_NEAR(state.view.FScale.x, 10.0 * std::exp2(-0.24), 1e-4);
}

} // namespace
} // namespace skivora::ui
