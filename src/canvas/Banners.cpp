#include "canvas/Banners.h"

#include <algorithm>

namespace skivora {

std::vector<PlacedBanner> LayOutBanners(std::vector<Banner> banners,
                                        const std::function<TPointF(const std::string&)>& measure, float scale)
{
  std::stable_sort(banners.begin(), banners.end(),
                   [](const Banner& a, const Banner& b) { return int(a.row) < int(b.row); });
  std::vector<PlacedBanner> out;
  float y = 0;
  for (Banner& banner : banners) {
    const TPointF size = measure(banner.text);
    const float w = size.x;
    const float h = size.y;
    PlacedBanner placed;
    const float two = 2.0f * scale;
    placed.box = TRectF(0, y, w + 2 * two, y + h + 2 * two);
    placed.textRect = TRectF(two, y + two, w + two, y + h + two);
    // The first row sits one pixel closer to the next than the others.
    y += h + (banner.row == BannerRow::SelectNextStitchingHole ? 5.0f : 6.0f) * scale;
    placed.banner = std::move(banner);
    out.push_back(std::move(placed));
  }
  return out;
}

std::vector<TRectF> PaintBanners(CanvasPainter& canvas, const std::vector<Banner>& banners, TPointF corner, float scale)
{
  std::vector<TRectF> boxes;
  if (banners.empty()) return boxes;
  const float fontSize = canvas.fontSize;
  const TAlphaColor fill = canvas.fillColor;
  canvas.fontSize = kBannerFontSize * scale;
  const auto placed = LayOutBanners(
      banners, [&canvas](const std::string& text) { return canvas.textExtent(text); }, scale);
  const auto moved = [corner](const TRectF& r) {
    return TRectF(r.Left + corner.x, r.Top + corner.y, r.Right + corner.x, r.Bottom + corner.y);
  };
  for (const PlacedBanner& p : placed) {
    canvas.fillColor = p.banner.background;
    canvas.fillRect(moved(p.box), 1.0f);
    canvas.fillColor = 0xFFFFFFFF;
    canvas.fillText(moved(p.textRect), p.banner.text, 1.0f);
    boxes.push_back(moved(p.box));
  }
  canvas.fontSize = fontSize;
  canvas.fillColor = fill;
  return boxes;
}

} // namespace skivora
