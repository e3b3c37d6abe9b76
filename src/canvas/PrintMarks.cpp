/*
 * Works out page marks as line segments in drawing millimetres, then draws them. The functions
 * that return segments touch no canvas; the painting functions call them and pass each segment to
 * drawSegment, which maps both ends with the view. The marks therefore scale with the drawing,
 * while the stroke width is not mapped here.
 */
#include "canvas/PrintMarks.h"

#include <algorithm>

namespace skivora {
namespace {

// How far an overlap mark reaches to each side of the page edge, millimetres.
constexpr float kMinOverlapMarkReach = 8.0f;
constexpr float kMaxOverlapMarkReach = 16.0f;
// The ruler outside the printable area stands this far into the margin, millimetres.
constexpr float kRulerMarginGap = 5.0f;
constexpr float kRulerLength = 100.0f;
constexpr float kRulerTickStep = 10.0f;
constexpr float kLongTick = 4.0f;
constexpr float kShortTick = 2.0f;

void drawSegment(CanvasPainter& canvas, const ViewTransform& view, const MarkSegment& s)
{
  canvas.drawLine(view.worldToScreen(s.from), view.worldToScreen(s.to), 1.0f);
}

} // namespace

std::array<MarkSegment, 8> tileOverlapMarks(const TRectF& pageMm, float overlapMm)
{
  const float L = pageMm.Left;
  const float T = pageMm.Top;
  const float R = pageMm.Right;
  const float B = pageMm.Bottom;
  const float q = overlapMm / 2.0f;
  // The reach is held between the two limits: an overlap of 5 mm gives 8, 12 gives 12 and 30 gives
  // 16. The offset q is not held, so it is 2.5, 6 and 15 for the same overlaps.
  const float r = std::clamp(overlapMm, kMinOverlapMarkReach, kMaxOverlapMarkReach);
  return {MarkSegment{{L - r, T + q}, {L + r, T + q}}, MarkSegment{{R - r, T + q}, {R + r, T + q}},
          MarkSegment{{L - r, B - q}, {L + r, B - q}}, MarkSegment{{R - r, B - q}, {R + r, B - q}},
          MarkSegment{{L + q, T - r}, {L + q, T + r}}, MarkSegment{{L + q, B - r}, {L + q, B + r}},
          MarkSegment{{R - q, T - r}, {R - q, T + r}}, MarkSegment{{R - q, B - r}, {R - q, B + r}}};
}

void PaintTileOverlapMarks(CanvasPainter& canvas, const ViewTransform& view, const TRectF& pageMm, float overlapMm)
{
  canvas.stroke.color = 0xFFFF0000;
  canvas.stroke.dash = TStrokeDash::Solid;
  for (const MarkSegment& s : tileOverlapMarks(pageMm, overlapMm)) drawSegment(canvas, view, s);
  canvas.stroke.color = 0xFF000000;
}

std::vector<MarkSegment> calibrationRulerSegments(const TRectF& printableMm, int corner, bool inside)
{
  const float gap = inside ? 0.0f : kRulerMarginGap;
  const TPointF p1 = printableMm.topLeft() - TPointF{gap, gap};
  const TPointF p2 = printableMm.bottomRight() + TPointF{gap, gap};
  TPointF k;
  float f = 0.0f; // vertical direction into the page
  float q = 0.0f; // horizontal direction into the page
  // y grows downwards, so f = -1 runs up from a bottom corner and q = -1 runs left from a right
  // one. Both arms and their ticks use these signs, which keeps the whole ruler on the page side
  // of k.
  switch (corner) {
  case 0:
    k = p2;
    f = -1.0f;
    q = -1.0f;
    break;
  case 1:
    k = {p1.x, p2.y};
    f = -1.0f;
    q = 1.0f;
    break;
  case 2:
    k = p1;
    f = 1.0f;
    q = 1.0f;
    break;
  case 3:
    k = {p2.x, p1.y};
    f = 1.0f;
    q = -1.0f;
    break;
  default:
    return {};
  }
  std::vector<MarkSegment> out;
  out.push_back({k, k + TPointF{kRulerLength * q, 0.0f}});
  for (int i = 0; i <= 10; ++i) {
    // Ticks 0, 5 and 10 are the long ones. With k = (200, 287) and corner 0, i = 3 gives a tick
    // from (170, 287) to (170, 285).
    const float l = i % 5 == 0 ? kLongTick : kShortTick;
    const TPointF at = k + TPointF{kRulerTickStep * float(i) * q, 0.0f};
    out.push_back({at, at + TPointF{0.0f, f * l}});
  }
  out.push_back({k, k + TPointF{0.0f, kRulerLength * f}});
  for (int i = 0; i <= 10; ++i) {
    const float l = i % 5 == 0 ? kLongTick : kShortTick;
    const TPointF at = k + TPointF{0.0f, kRulerTickStep * float(i) * f};
    out.push_back({at, at + TPointF{q * l, 0.0f}});
  }
  return out;
}

void DrawPrintCalibrationScale(CanvasPainter& canvas, const ViewTransform& view, const TRectF& printableMm, int corner,
                               bool inside, float lineFactor)
{
  canvas.stroke = {0xFF000000, lineFactor * 3.0f, TStrokeDash::Solid};
  for (const MarkSegment& s : calibrationRulerSegments(printableMm, corner, inside)) drawSegment(canvas, view, s);
}

} // namespace skivora
