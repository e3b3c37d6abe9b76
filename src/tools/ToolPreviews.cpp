/*
 * Draws the previews of an offset and of a notch directly onto the canvas. Geometry comes in
 * drawing coordinates and is converted to screen points first, so line widths and handle squares
 * are given in pixels. Both painters leave the canvas stroke at the colour and dash they set last.
 */
#include "tools/ToolPreviews.h"

#include "canvas/CanvasPainter.h"
#include "canvas/CanvasScene.h"
#include "geometry/SKPath.h"
#include "tools/EditContext.h"
#include "tools/Offsetting.h"
#include "tools/TrimCommands.h"

namespace skivora {
namespace {

constexpr TAlphaColor kHandleBlue = 0xFF0000FF;
constexpr TAlphaColor kNotchArmYellow = 0xFFFFFF00;
// The offset preview's shapes come from this palette entry.
constexpr int kOffsetPreviewEntry = 39;
// Half the side of the square drawn round a preview curve's control point (pixels).
constexpr float kHandleSquare = 2.0f;

// Draws in whatever stroke the canvas holds, so the caller sets the colour first. A control at
// screen point (50, 20) gets a square from (48, 18) to (52, 22).
void drawHandle(CanvasPainter& canvas, const ViewTransform& view, TPointF end, TPointF control)
{
  const TPointF e = view.worldToScreen(end);
  const TPointF c = view.worldToScreen(control);
  canvas.drawLine(e, c, 1.0f);
  canvas.drawRect({c.x - kHandleSquare, c.y - kHandleSquare, c.x + kHandleSquare, c.y + kHandleSquare}, 1.0f);
}

} // namespace

void PaintOffsetPreview(const EditContext& ctx, CanvasPainter& canvas, const ViewTransform& view, TPointF m, float d,
                        TAlphaColor color)
{
  const ShapePen pen{kOffsetPreviewEntry, color, 1.0f, TStrokeDash::Solid};
  const auto shapes = OffsetSelection(ctx, m, d, pen);
  canvas.stroke.color = color;
  canvas.stroke.dash = TStrokeDash::Solid;
  // The path is transformed, not the canvas, so the stroke width stays 1 at any zoom.
  for (const auto& shape : shapes) canvas.drawPath(ApplyViewTransform(shape->Data(), view, view.offset), 1.0f);
  // A lone curve shows where its handles went.
  if (shapes.size() == 1 && isKind(*shapes.front(), TShapeKind::Bezier) &&
      ctx.GetSelectedShapes(true, true).size() == 1) {
    // Reached only when result and selection both hold a single shape; one curve out of a larger
    // selection shows no handles.
    const TSK_Path& curve = *shapes.front();
    canvas.stroke.color = kHandleBlue;
    drawHandle(canvas, view, curve.FStartPt, curve.FBezierCp1);
    drawHandle(canvas, view, curve.FEndPt, curve.FBezierCp2);
  }
}

void PaintNotchPreview(CanvasPainter& canvas, const ViewTransform& view, const NotchShape& notch)
{
  canvas.stroke.dash = TStrokeDash::Solid;
  canvas.stroke.color = kHandleBlue;
  canvas.drawLine(view.worldToScreen(notch.first), view.worldToScreen(notch.tip), 1.0f);
  canvas.stroke.color = kNotchArmYellow;
  for (const TPointF& end : notch.armEnd) canvas.drawLine(view.worldToScreen(notch.tip), view.worldToScreen(end), 1.0f);
}

} // namespace skivora
