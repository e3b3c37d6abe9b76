/*
 * Turns banner texts into wrapped lines, stacked boxes and finally paint. Painting sets the scaled
 * font first, since the layout measures through the canvas, then shifts the rectangles, laid out
 * from the origin, by the corner. Wrapping and layout know the font only through the measure
 * callback and keep no state between calls.
 */
#include "canvas/Banners.h"

#include <algorithm>

namespace skivora {
namespace {

// Bytes of the UTF-8 character starting at text[i].
size_t characterLength(const std::string& text, size_t i)
{
  // Starting at 1 makes the caller's loop advance even on a stray continuation byte.
  size_t n = 1;
  while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

} // namespace

std::vector<std::string> WrapBannerText(const std::string& text, float width, const MeasureText& measure)
{
  // A width of zero or less, or NaN, means no wrapping: the default maxWidth of 0 at scale 1
  // arrives here as -4.
  if (!(width > 0.0f) || measure(text).x <= width) return {text};
  std::vector<std::string> lines;
  std::string line;
  const auto fits = [&](const std::string& candidate) { return measure(candidate).x <= width; };
  // Appends one piece (a word, or a blank before one), starting a new line where it does not fit.
  const auto place = [&](const std::string& piece, bool blank) {
    if (blank) {
      // Blanks are added unmeasured and dropped at a line's start; those left at its end are
      // trimmed before the line is stored.
      if (!line.empty()) line += piece;
      return;
    }
    if (fits(line + piece)) {
      line += piece;
      return;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    // A moved-from string has no guaranteed content, so it is emptied before reuse.
    line.clear();
    // A word wider than a line: as many characters on each line as fit, at least one.
    for (size_t i = 0; i < piece.size();) {
      const std::string character = piece.substr(i, characterLength(piece, i));
      // The test for an empty line lets a character wider than the width still be placed, so no
      // empty line is stored here.
      if (!line.empty() && !fits(line + character)) {
        lines.push_back(std::move(line));
        line.clear();
      }
      line += character;
      i += character.size();
    }
  };
  for (size_t i = 0; i < text.size();) {
    const bool blank = text[i] == ' ';
    size_t end = i;
    while (end < text.size() && (text[end] == ' ') == blank) ++end;
    place(text.substr(i, end - i), blank);
    i = end;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // Text of blanks alone leaves nothing, yet still yields one empty line, so the result is never
  // empty.
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<PlacedBanner> LayOutBanners(std::vector<Banner> banners, const MeasureText& measure, float scale,
                                        float maxWidth)
{
  // Stable, so banners sharing a row keep the order they were given in.
  std::stable_sort(banners.begin(), banners.end(),
                   [](const Banner& a, const Banner& b) { return int(a.row) < int(b.row); });
  std::vector<PlacedBanner> out;
  float y = 0;
  for (Banner& banner : banners) {
    const float two = 2.0f * scale;
    PlacedBanner placed;
    float w = 0.0f;
    float h = 0.0f;
    for (std::string& text : WrapBannerText(banner.text, maxWidth - 2 * two, measure)) {
      const TPointF size = measure(text);
      placed.lines.push_back({TRectF(two, y + two + h, two + size.x, y + two + h + size.y), std::move(text)});
      w = std::max(w, size.x);
      h += size.y;
    }
    // At scale 1 a text 20 high gives a box from 0 to 24; the next starts at 26, or at 25 after
    // the first row.
    placed.box = TRectF(0, y, w + 2 * two, y + h + 2 * two);
    placed.textRect = TRectF(two, y + two, w + two, y + h + two);
    // The first row sits one pixel closer to the next than the others.
    y += h + (banner.row == BannerRow::SelectNextStitchingHole ? 5.0f : 6.0f) * scale;
    // Moved last, because the wrapping and the step above still read its text and row.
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
      banners, [&canvas](const std::string& text) { return canvas.textExtent(text); }, scale,
      canvas.width() - corner.x);
  const auto moved = [corner](const TRectF& r) {
    return TRectF(r.Left + corner.x, r.Top + corner.y, r.Right + corner.x, r.Bottom + corner.y);
  };
  for (const PlacedBanner& p : placed) {
    canvas.fillColor = p.banner.background;
    canvas.fillRect(moved(p.box), 1.0f);
    canvas.fillColor = 0xFFFFFFFF;
    for (const BannerLine& line : p.lines) canvas.fillText(moved(line.rect), line.text, 1.0f);
    boxes.push_back(moved(p.box));
  }
  canvas.fontSize = fontSize;
  canvas.fillColor = fill;
  return boxes;
}

} // namespace skivora
