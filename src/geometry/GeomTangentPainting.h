#pragma once
// Drawing calls and marks the two tangent scenes share: circles, dots and arcs at canvas
// positions and sizes (the scenes map their drawing coordinates first), the touch-point colours
// and the dot sizes. Every call sets the stroke or fill it draws with and uses opacity 1.
#include "platform/CanvasPainter.h"

namespace skivora::tangentpaint {

inline constexpr TAlphaColor kTouchPoint1Color = 0xFF1565C0; // blue: on primitive 1
inline constexpr TAlphaColor kTouchPoint2Color = 0xFFC62828; // red: on primitive 2
inline constexpr float kCentreDotPx = 3.5f;
inline constexpr float kTouchDotPx = 4.0f;

void StrokeCircle(CanvasPainter& canvas, const TPointF& centre, float radius, const CanvasStroke& stroke);
void FillDot(CanvasPainter& canvas, const TPointF& centre, float radius, TAlphaColor color);
// Degrees, y down (clockwise on the screen), as a path of cubic pieces.
void StrokeArc(CanvasPainter& canvas, const TPointF& centre, float radius, float startDeg, float sweepDeg,
               const CanvasStroke& stroke);

} // namespace skivora::tangentpaint
