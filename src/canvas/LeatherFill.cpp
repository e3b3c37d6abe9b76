/*
 * Works out, from numbers alone, the tile picture to ask for and the canvas size it covers: true
 * size with a resolution, stretched without one.
 */
#include "canvas/LeatherFill.h"

#include <algorithm>
#include <cmath>

namespace skivora {

namespace {

int roundedPixels(float v)
{
  // NaN and infinity become the limit, and the cap of 1e9 keeps the result within an int.
  if (!std::isfinite(v)) return kMaxLeatherTilePixels;
  return int(std::lround(std::min(std::fabs(v), 1e9f)));
}

// Halves both sides together while either is over the limit; never below one pixel.
void bound(int& w, int& h)
{
  // 9000 × 40 becomes 4500 × 20, so the proportions hold but for integer rounding.
  while (w > kMaxLeatherTilePixels || h > kMaxLeatherTilePixels) {
    w /= 2;
    h /= 2;
  }
  w = std::max(1, w);
  h = std::max(1, h);
}

} // namespace

std::optional<LeatherTileLayout> layoutLeatherTile(const LeatherPictureFacts& picture, TPointF catalogScale,
                                                   float catalogRotation, TPointF viewScale, const TRectF& box)
{
  if (picture.width == 0 || picture.height == 0) return std::nullopt;
  LeatherTileLayout out;
  LeatherTileRequest& r = out.request;
  if (picture.dpi > 0.0f) {
    const float wMm = float(picture.width) / picture.dpi * 25.4f * catalogScale.x;
    const float hMm = float(picture.height) / picture.dpi * 25.4f * catalogScale.y;
    const float wPx = std::fabs(wMm * viewScale.x);
    const float hPx = std::fabs(hMm * viewScale.y);
    r.rotation = int(catalogRotation);
    // Fractions and other angles count as unturned: 90.5 and 45 both give 0.
    if (float(r.rotation) != catalogRotation || (r.rotation != 90 && r.rotation != 180 && r.rotation != 270))
      r.rotation = 0;
    const bool sideways = r.rotation == 90 || r.rotation == 270;
    // A quarter turn swaps the sides.
    out.tileSize = sideways ? TPointF{hPx, wPx} : TPointF{wPx, hPx};
    r.width = roundedPixels(out.tileSize.x);
    r.height = roundedPixels(out.tileSize.y);
    bound(r.width, r.height);
    // With a side under one pixel, the tile covers the request's whole pixels instead, at least 1
    // each way.
    if (out.tileSize.x < 1.0f || out.tileSize.y < 1.0f) out.tileSize = {float(r.width), float(r.height)};
    return out;
  }
  // Stretched: the part of the picture in the shape's proportions covers the box.
  const float bw = box.width(), bh = box.height();
  // A box without width would otherwise divide by zero.
  const float ratio = bw == 0.0f ? 1.0f : bh / bw;
  const float W = float(picture.width), H = float(picture.height);
  r.stretched = true;
  r.source = ratio > 1.0f ? TRectF(0.0f, 0.0f, W / ratio, H) : TRectF(0.0f, 0.0f, W, H * ratio);
  r.width = roundedPixels(bw);
  r.height = roundedPixels(bh);
  bound(r.width, r.height);
  out.tileSize = {std::max(1.0f, std::fabs(bw)), std::max(1.0f, std::fabs(bh))};
  return out;
}

} // namespace skivora
