#pragma once
// The drawing tools as the click dispatch calls them: what a click flags, what it made, and the
// interface of the line, rectangle, Bézier, ellipse and arc tools. The click point p is in
// millimetres (snapped, or rounded to 0.001 mm).
#include "platform/PointF.h"

#include <memory>
#include <vector>

class TSK_Path;

namespace skivora {

// What a click of a tool flags; the click dispatch passes the button state and modifiers.
struct ToolClickFlags {
  bool shift = false;        // Shift held: constrain
  bool raw = false;          // take the points as they are (no typed length, no constraint, no snap offers)
  bool snapshot = true;      // record the undo step
  bool select = true;        // the new shapes are selected
  bool repaint = true;       // ask for a new picture
  bool addToDocument = true; // circle and arc: false hands the shapes to the caller
};

// Shapes a click made. With addToDocument the document owns them and `owned` is empty;
// otherwise `owned` holds them (not in the document) and `shapes` points at them.
struct CreatedShapes {
  std::vector<TSK_Path*> shapes;
  std::vector<std::unique_ptr<TSK_Path>> owned;
  bool empty() const { return shapes.empty(); }
};

class DrawingToolClicks {
public:
  virtual ~DrawingToolClicks() = default;

  // Line (rectangle false) or rectangle: records the point; a completing click makes the shapes.
  virtual void AddLineOrRectPoint(TPointF p, bool rectangle, const ToolClickFlags& flags) = 0;
  virtual void AddBezierPoint(TPointF p, const ToolClickFlags& flags) = 0;
  // Circle or ellipse; the shapes made (an ELLIPSE, or its Bézier pieces).
  virtual CreatedShapes AddCircle(TPointF p, const ToolClickFlags& flags) = 0;
  // Arc in the mode of its tab; empty while points are still missing.
  virtual CreatedShapes AddArcPoint(TPointF p, const ToolClickFlags& flags) = 0;
  // The line tab's "Horizontal or Vertical" mode (rbLineHorizontal).
  virtual bool IsLineHorizontalMode() const = 0;
  // The point p moved onto the horizontal or vertical through `from` (whichever is nearer).
  virtual TPointF ConstrainDragPoint(TPointF from, TPointF p) = 0;
};

} // namespace skivora
