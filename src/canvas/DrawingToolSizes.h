#pragma once
// The values the drawing tools take from their option tabs (typed lengths, angle mode, arc mode)
// and the routines that turn a pointer position into the point a tool uses. The tools and their
// rubber-band previews both go through these, so the preview shows what a click will make.
#include "canvas/DragInfos.h"
#include "platform/PointF.h"

#include <vector>

class TSK_Path;

namespace skivora {

// The line tab's radio group "LineAngle".
enum class LineAngleMode { None, HorizontalOrVertical, Relative };
// The arc tab's radio buttons: radius, half moon (semicircle ratio) or three points.
enum class ArcToolMode { Radius, HalfMoon, ThreePoints };

// The option tabs of the line, rectangle, ellipse and arc tools; lengths in millimetres.
struct DrawingToolOptions {
  bool lineToolPressed = true; // a constrained line keeps to the axes; else to the diagonals
  bool lineLengthOn = false;   // "Length:"
  float lineLength = 10.0f;
  float lineAngle = 45.0f; // degrees, the relative mode's angle
  LineAngleMode lineAngleMode = LineAngleMode::None;
  bool rectWidthOn = false; // "Width:"
  float rectWidth = 30.0f;
  bool rectHeightOn = false; // "Height:"
  float rectHeight = 30.0f;
  bool ellipseXOn = false; // "Diameter:"
  float ellipseX = 10.0f;
  bool ellipseYOn = false; // "Height (Ellipse Only):"
  float ellipseY = 10.0f;
  ArcToolMode arcMode = ArcToolMode::Radius;
  float arcRadius = 20.0f;
  float halfMoonRatio = 100.0f; // percent
};

// Shift or the horizontal mode: with the line tool, B moved onto the horizontal or vertical
// through A (ties horizontal); otherwise onto the 45° diagonal from A towards B.
TPointF ConstrainDragPoint(TPointF A, TPointF B, bool lineToolPressed);

// The rectangle's far corner: the pointer, with the typed width and height from the first point.
TPointF GetRectToolSize(TPointF firstPoint, TPointF pointer, const DrawingToolOptions& options);
// The ellipse's box corner about the centre: half the typed diameter (and height), else the pointer.
TPointF GetEllipseToolSize(TPointF centre, TPointF pointer, const DrawingToolOptions& options);

struct RelativeLineDirection {
  TPointF direction;     // unit vector the line takes
  TPointF baseDirection; // the LINE direction it was turned from ((0, 0) when none)
  bool relative = false;
  float angle = 0.0f; // the signed angle turned, degrees
};
// The direction of the line tool from S towards E: turned by ±angle from the nearest LINE that
// ends or crosses at S (atStart: the end-drag handles at S) when relative is asked for, else
// straight towards E.
RelativeLineDirection GetRelativeLineDirection(TPointF S, TPointF E, const std::vector<TEdgeDraggingInfo>& atStart,
                                               bool relative, float angle);

struct LineToolVector {
  TPointF end;
  RelativeLineDirection direction;
};
// The line tool's end point: start + direction × (typed length, else the pointer's distance).
// atStart (the candidates at the start point) matters only in the relative mode.
LineToolVector GetLineToolVector(TPointF start, TPointF pointer, const DrawingToolOptions& options,
                                 const std::vector<TEdgeDraggingInfo>& atStart);
// True when the relative mode asks for the candidates at the start point.
bool LineToolUsesRelativeAngle(const DrawingToolOptions& options);

// The text tool's radius: negative for counter-clockwise text.
float GetTextRadius(float radius, bool counterClockwise);

// Equality of two singles within max(10⁻⁴ × the smaller magnitude, 10⁻⁴).
bool sameSingle(float a, float b);

} // namespace skivora
