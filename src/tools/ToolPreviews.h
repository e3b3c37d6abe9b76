#pragma once
// What the offset tool and the notch mode of the trimming tool show under the mouse: drawn on
// every paint from the selection and the current values, nothing kept between paints.
#include "canvas/ViewTransform.h"
#include "platform/AlphaColor.h"
#include "platform/PointF.h"

namespace skivora {

class CanvasPainter;
struct EditContext;
struct NotchShape;

// The offset of the selection by d towards the mouse point m (millimetres) in the colour; a
// single Bézier curve also shows its handles in blue.
void PaintOffsetPreview(const EditContext& ctx, CanvasPainter& canvas, const ViewTransform& view, TPointF m, float d,
                        TAlphaColor color);

// The notch's axis in blue and its arms in yellow.
void PaintNotchPreview(CanvasPainter& canvas, const ViewTransform& view, const NotchShape& notch);

} // namespace skivora
