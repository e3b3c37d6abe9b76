#pragma once
// Pointer, wheel and gesture input of the canvas as plain values, whatever toolkit delivered
// them. The window translates its toolkit's events into these and hands them to CanvasInput.
// Positions are canvas pixels (y down, origin at the canvas's top-left corner).
#include "platform/PointF.h"

namespace skivora {

enum class MouseButton { None, Left, Right, Middle };

// The modifier keys held during an input event: the one form every mouse, key and shortcut rule
// takes them in.
struct ModifierKeys {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  // No modifier key held.
  bool noKeys() const { return !shift && !ctrl && !alt; }
  bool operator==(const ModifierKeys&) const = default;
};

// Modifier keys and held buttons of a pointer event (the window remembers the last one as
// FLastShiftState); held buttons do not count as keys.
struct ShiftState : ModifierKeys {
  bool left = false;
  bool right = false;
  bool middle = false;

  bool operator==(const ShiftState&) const = default;
};

struct MouseEvent {
  MouseButton button = MouseButton::None; // the button that went down or up; None for a move
  ShiftState shift;
  TPointF pos;
};

// One turn of the wheel. delta is 120 per notch on common mice, positive away from the user.
// A turn without vertical part (a horizontal scroll) arrives with delta 0.
struct WheelEvent {
  int delta = 0;
  ShiftState shift;
  TPointF pos; // the pointer; may lie outside the canvas
};

enum class GestureKind { Zoom, Pan, Other };

struct GestureEvent {
  GestureKind kind = GestureKind::Other;
  bool begins = false;
  bool ends = false;
  TPointF location;
  // Zoom: the spread of the fingers in pixels; only its ratio between events matters.
  float distance = 0.0f;
};

} // namespace skivora
