#pragma once
// Handles grabbed on the canvas: a shape end or an intersection for an end drag, and a Bézier
// control handle. Plain values; the shapes and intersections they name stay with the document.
#include "platform/PointF.h"

class TIntersection;
class TSK_Path;

namespace skivora {

// One grabbed handle of an end drag.
struct TEdgeDraggingInfo {
  bool FDraggingStartPt = false; // the start point (an ELLIPSE, DOT or S_HOLE: its centre)
  bool FDraggingEndPt = false;   // the end point (an ELLIPSE: a corner of its box)
  TIntersection* FIntersection = nullptr;
  TSK_Path* FSKPath = nullptr;
  float FDistance = 0.0f; // from the grabbing point, mm
};

// A Bézier control handle being edited.
struct TBezierEditingInfo {
  bool IsBezierEditing = false; // a handle is grabbed
  TSK_Path* p = nullptr;        // the curve
  // The first control point FBezierCp1, which belongs to FStartPt; else FBezierCp2 (FEndPt).
  bool IsCP1 = false;
};

} // namespace skivora
