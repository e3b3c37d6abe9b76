#pragma once
// Turns the canvas widget's Qt mouse, wheel and gesture events into the plain events of the
// canvas input state machine. It only translates: every decision is CanvasInput's.
//
// Desktop notes: a second click arrives from Qt as a double-click event instead of a press; it
// is handed on as a press followed by the double click, the order the state machine expects.
// With Alt held, X11 delivers a vertical wheel turn as a horizontal one; that turn is read as
// the vertical turn it was. A real sideways scroll has no vertical part and is passed on with
// delta 0, which the state machine ignores.
#include "canvas/CanvasInput.h"
#include "canvas/InputEvents.h"

#include <QObject>
#include <optional>

class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;
class QWidget;

namespace skivora::ui {

class CanvasInputAdapter : public QObject {
  Q_OBJECT
public:
  // Watches the canvas widget (it stays the widget's parent's); input must outlive it.
  CanvasInputAdapter(CanvasInput& input, QWidget* canvas);

  static ShiftState shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
  static MouseButton buttonOf(Qt::MouseButton button);
  static MouseEvent mouseEventOf(const QMouseEvent& event);
  static WheelEvent wheelEventOf(const QWheelEvent& event);
  // Pinch and two-finger pan; nullopt for gestures the canvas does not use.
  std::optional<GestureEvent> gestureEventOf(const QNativeGestureEvent& event);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  CanvasInput& m_input;
  QWidget* m_canvas;
  // A pinch reports relative steps; their product is handed on as a finger spread.
  bool m_zooming = false;
  float m_spread = 0.0f;
  bool m_panning = false;
  TPointF m_panLocation;
};

} // namespace skivora::ui
