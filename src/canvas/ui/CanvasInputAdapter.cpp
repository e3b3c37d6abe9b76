/*
 * Turns Qt events on the canvas widget into the program's own input events and hands them to a
 * CanvasInput. An event filter picks out mouse, wheel and native gesture events, and small
 * converters translate each one. Pinches and pans arrive from Qt as increments, so running totals
 * are kept between events and absolute values are passed on.
 */
#include "canvas/ui/CanvasInputAdapter.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>

namespace skivora::ui {
namespace {

// The spread a pinch starts from; only ratios matter.
constexpr float kPinchStartSpread = 100.0f;

TPointF pointOf(const QPointF& p)
{
  return {float(p.x()), float(p.y())};
}

} // namespace

CanvasInputAdapter::CanvasInputAdapter(CanvasInput& input, QWidget* canvas)
    : QObject(canvas), m_input(input), m_canvas(canvas)
{
  // Without tracking, Qt reports moves only while a button is held.
  m_canvas->setMouseTracking(true);
  m_canvas->installEventFilter(this);
}

ShiftState CanvasInputAdapter::shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
  ShiftState s;
  s.shift = modifiers.testFlag(Qt::ShiftModifier);
  s.ctrl = modifiers.testFlag(Qt::ControlModifier);
  s.alt = modifiers.testFlag(Qt::AltModifier);
  s.left = buttons.testFlag(Qt::LeftButton);
  s.right = buttons.testFlag(Qt::RightButton);
  s.middle = buttons.testFlag(Qt::MiddleButton);
  return s;
}

MouseButton CanvasInputAdapter::buttonOf(Qt::MouseButton button)
{
  switch (button) {
  case Qt::LeftButton:
    return MouseButton::Left;
  case Qt::RightButton:
    return MouseButton::Right;
  case Qt::MiddleButton:
    return MouseButton::Middle;
  default:
    // Other buttons, such as the side buttons, become None; the filter leaves their presses and
    // releases to the widget.
    return MouseButton::None;
  }
}

MouseEvent CanvasInputAdapter::mouseEventOf(const QMouseEvent& event)
{
  return {buttonOf(event.button()), shiftStateOf(event.modifiers(), event.buttons()), pointOf(event.position())};
}

WheelEvent CanvasInputAdapter::wheelEventOf(const QWheelEvent& event)
{
  WheelEvent w;
  w.shift = shiftStateOf(event.modifiers(), event.buttons());
  w.pos = pointOf(event.position());
  const QPoint angle = event.angleDelta();
  w.delta = angle.y();
  // X11 turns the wheel sideways while Alt is held; the user turned it up or down.
  if (w.delta == 0 && w.shift.alt) w.delta = angle.x();
  return w;
}

// Returns the event still to be sent. The first step of a pinch or pan sends an extra opening
// event from here, so that one Qt event leads to two Gesture calls.
std::optional<GestureEvent> CanvasInputAdapter::gestureEventOf(const QNativeGestureEvent& event)
{
  const TPointF at = pointOf(event.position());
  switch (event.gestureType()) {
  case Qt::ZoomNativeGesture: {
    GestureEvent g{GestureKind::Zoom, false, false, at, 0.0f};
    if (!m_zooming) {
      m_zooming = true;
      m_spread = kPinchStartSpread;
      g.begins = true;
      g.distance = m_spread;
      m_input.Gesture(g);
      g.begins = false;
    }
    // Each value is a relative change, so steps multiply: two of 0.1 take the spread from 100 to
    // 110, then 121.
    m_spread *= float(1.0 + event.value());
    g.distance = m_spread;
    return g;
  }
  case Qt::PanNativeGesture: {
    GestureEvent g{GestureKind::Pan, false, false, at, 0.0f};
    if (!m_panning) {
      m_panning = true;
      m_panLocation = at;
      g.begins = true;
      g.location = m_panLocation;
      m_input.Gesture(g);
      g.begins = false;
    }
    // The deltas are added to the starting point: from (50, 50), a delta of (3, 0) gives (53, 50).
    m_panLocation += pointOf(event.delta());
    g.location = m_panLocation;
    return g;
  }
  case Qt::EndNativeGesture:
    if (m_zooming) {
      m_zooming = false;
      return GestureEvent{GestureKind::Zoom, false, true, at, m_spread};
    }
    // A pan gets no closing event; clearing the flag lets the next one begin afresh.
    m_panning = false;
    return std::nullopt;
  default:
    return std::nullopt;
  }
}

bool CanvasInputAdapter::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != m_canvas) return false;
  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    const MouseEvent e = mouseEventOf(*static_cast<QMouseEvent*>(event));
    if (e.button == MouseButton::None) return false;
    m_input.MouseDown(e);
    return true;
  }
  case QEvent::MouseButtonDblClick: {
    const MouseEvent e = mouseEventOf(*static_cast<QMouseEvent*>(event));
    if (e.button == MouseButton::None) return false;
    // Qt sends this event in place of the second press, so the press is passed on first.
    m_input.MouseDown(e);
    if (e.button == MouseButton::Left) m_input.DblClick();
    return true;
  }
  case QEvent::MouseMove:
    // A move has no button of its own, so None is not filtered out here; held buttons are in the
    // shift state.
    m_input.MouseMove(mouseEventOf(*static_cast<QMouseEvent*>(event)));
    return true;
  case QEvent::MouseButtonRelease: {
    const MouseEvent e = mouseEventOf(*static_cast<QMouseEvent*>(event));
    if (e.button == MouseButton::None) return false;
    m_input.MouseUp(e);
    return true;
  }
  case QEvent::Wheel:
    m_input.MouseWheel(wheelEventOf(*static_cast<QWheelEvent*>(event)));
    event->accept();
    return true;
  case QEvent::NativeGesture:
    if (const std::optional<GestureEvent> g = gestureEventOf(*static_cast<QNativeGestureEvent*>(event))) {
      // A gesture the input declines goes on to the widget.
      if (m_input.Gesture(*g)) return true;
    }
    return false;
  default:
    return false;
  }
}

} // namespace skivora::ui
