/*
 * Works out crop frames and the cross's arm length without keeping any state: a function sees only
 * its arguments and returns a new value. Only clipCropFrame fits a frame to the picture, so a
 * reset near an edge can reach past it until clipped.
 */
#include "shell/CatalogItemFrame.h"

#include <algorithm>
#include <cmath>

namespace skivora {

float calibrationCrossLength(float rulerMm, float dpi)
{
  return rulerMm / 25.4f * dpi;
}

TRectF squareCropFrame(const TRectF& frame)
{
  const float side = std::min(frame.width(), frame.height());
  return {frame.Left, frame.Top, frame.Left + side, frame.Top + side};
}

TRectF maxCropFrame(const TRectF& frame, float pictureWidth, float pictureHeight)
{
  if (frame.height() > frame.width()) return squareCropFrame(frame);
  return {0.0f, 0.0f, pictureWidth, pictureHeight};
}

TRectF resetCropFrame(TPointF topLeft, float pictureWidth, float pictureHeight)
{
  const float w = std::min(pictureWidth, kDefaultCropFrame);
  const float h = std::min(pictureHeight, kDefaultCropFrame);
  return {topLeft.x, topLeft.y, topLeft.x + w, topLeft.y + h};
}

TRectF clipCropFrame(const TRectF& frame, float pictureWidth, float pictureHeight)
{
  const TRectF f = frame.normalized();
  // The inner max keeps clamp's upper bound from falling below 0, which clamp does not allow.
  const float w = std::clamp(f.width(), 0.0f, std::max(0.0f, pictureWidth));
  const float h = std::clamp(f.height(), 0.0f, std::max(0.0f, pictureHeight));
  // In a picture 300 wide, a frame from 250 to 350 keeps its width of 100 and moves to 200 to 300.
  const float x = std::clamp(f.Left, 0.0f, std::max(0.0f, pictureWidth - w));
  const float y = std::clamp(f.Top, 0.0f, std::max(0.0f, pictureHeight - h));
  return {x, y, x + w, y + h};
}

bool cropTakesWholePicture(const TRectF& frame, float pictureWidth, float pictureHeight)
{
  const TRectF f = frame.normalized();
  return std::round(f.Left) <= 0.0f && std::round(f.Top) <= 0.0f && std::round(f.Right) >= pictureWidth &&
         std::round(f.Bottom) >= pictureHeight;
}

} // namespace skivora
