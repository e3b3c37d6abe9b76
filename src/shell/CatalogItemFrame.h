#pragma once
// The geometry of the catalogue item editor, in picture pixels: the crop frame's commands and
// the calibration cross, whose arms are the ruler length at the picture's resolution.
#include "platform/PointF.h"

namespace skivora {

// The crop frame is never smaller than this (pixels a side), unless the picture is.
inline constexpr float kMinCropFrame = 100.0f;
// The frame a new picture starts with (pixels a side), unless the picture is smaller.
inline constexpr float kDefaultCropFrame = 400.0f;

// Arm length in picture pixels: ruler length (mm) / 25.4 × resolution (pixels per inch).
float calibrationCrossLength(float rulerMm, float dpi);

// "Square": the longer side takes the shorter one's length.
TRectF squareCropFrame(const TRectF& frame);
// "Max": a tall frame becomes square, any other the whole picture.
TRectF maxCropFrame(const TRectF& frame, float pictureWidth, float pictureHeight);
// "Reset": 400 × 400, or the picture's side where it is smaller, at the top-left given.
TRectF resetCropFrame(TPointF topLeft, float pictureWidth, float pictureHeight);
// The frame kept inside the picture: moved in first, then cut where it is still larger.
TRectF clipCropFrame(const TRectF& frame, float pictureWidth, float pictureHeight);
// Whether the frame, each side rounded to a whole pixel as the crop takes it, holds the whole
// picture: the crop then gives the picture back as it is, and a stored picture need not be made
// again.
bool cropTakesWholePicture(const TRectF& frame, float pictureWidth, float pictureHeight);

} // namespace skivora
