#include "canvas/Banners.h"

#include <algorithm>

namespace skivora {

std::vector<PlacedBanner> LayOutBanners(std::vector<Banner> banners,
                                        const std::function<TPointF(const std::string&)>& measure)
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
    placed.box = TRectF(0, y, w + 4, y + h + 4);
    placed.textRect = TRectF(2, y + 2, w + 2, y + h + 2);
    // The first row sits one pixel closer to the next than the others.
    y += h + (banner.row == BannerRow::SelectNextStitchingHole ? 5.0f : 6.0f);
    placed.banner = std::move(banner);
    out.push_back(std::move(placed));
  }
  return out;
}

std::vector<TRectF> PaintBanners(CanvasPainter& canvas, const std::vector<Banner>& banners)
{
  std::vector<TRectF> boxes;
  if (banners.empty()) return boxes;
  const float fontSize = canvas.fontSize;
  const TAlphaColor fill = canvas.fillColor;
  canvas.fontSize = kBannerFontSize;
  const auto placed = LayOutBanners(banners, [&canvas](const std::string& text) { return canvas.textExtent(text); });
  for (const PlacedBanner& p : placed) {
    canvas.fillColor = p.banner.background;
    canvas.fillRect(p.box, 1.0f);
    canvas.fillColor = 0xFFFFFFFF;
    canvas.fillText(p.textRect, p.banner.text, 1.0f);
    boxes.push_back(p.box);
  }
  canvas.fontSize = fontSize;
  canvas.fillColor = fill;
  return boxes;
}

} // namespace skivora
