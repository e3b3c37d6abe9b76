#pragma once
// Pointer, gesture and keyboard input on the canvas: where the pointer went down and is now,
// the drags in progress, the points a multi-click tool has collected and the key timing.
#include "platform/PointF.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace skivora {

struct InputState {
  std::vector<TPointF> Clicked_Points; // the points a multi-click tool has so far
  bool FIsScreenDragging = false;
  TPointF FFirstMousePos;
  TPointF FLastMousePos;
  TPointF FGesturePrevLocation;
  float FGestureLastZoomDistance = 0.0f;
  bool FIsMouseDown = false;
  bool FIsRangeSelecting = false;
  TPointF FLastRightClickRealPos;
  bool FKanjiInputDisabled = false;
  uint32_t FLastImeAssertMs = 0;
  int FLastKey = 0;
  std::chrono::steady_clock::time_point FStopwatch = std::chrono::steady_clock::now();
  std::map<std::string, int64_t> FStopwatchDict; // key event name → milliseconds on FStopwatch
  bool FShapeCreated = false;
  bool FIsShapeDragging = false;
  TPointF FCummulativeShiftDistance;
  bool FIsEdgeDragging = false;
  TPointF FBackDropOrgTopLeft;
  bool FPivotHover = false;
  bool FDoubleClicked = false;

  // Milliseconds since the input was created, on the clock of repeated-key detection.
  int64_t elapsedMilliseconds() const
  {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FStopwatch).count();
  }
};

} // namespace skivora
