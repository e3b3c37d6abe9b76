/*
 * Builds the outline of a text character by character, on a straight line or around a circle, and
 * stores it in the shape with the values it was made from. All characters are measured first,
 * which gives their positions; then each glyph is fetched and placed. Circular text takes its
 * rotation while glyphs are placed, straight text is turned as a whole at the end. The centre is
 * read from the finished outline.
 */
#include "geometry/TextPath.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace {

// Splits UTF-8 text into its characters (whole code points, so no character is cut in half).
std::vector<std::string_view> characters(std::string_view text)
{
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t n = 1;
    if (lead >= 0xF0)
      n = 4;
    else if (lead >= 0xE0)
      n = 3;
    else if (lead >= 0xC0)
      n = 2;
    // Stops at the end of the text or at a byte that is no continuation, so a broken sequence
    // yields a shorter piece. At least one byte is taken each time, so the loop always advances
    // and no byte is lost.
    size_t len = 1;
    while (len < n && i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80) ++len;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

} // namespace

void drawTextPath(TSK_Path& shape, const ITextOutlineProvider& fonts, const std::string& tx, TPointF startPt,
                  float AFontSize, float ARotation, const std::string& FontFamily, float radius, float stretch)
{
  constexpr double pi = std::numbers::pi;
  shape.resetBoundary();
  shape.Data().Clear();
  shape.FText = tx;
  shape.FFontSize = AFontSize;
  shape.FFontFamily = FontFamily;
  shape.FShapeType = TShapeKind::Text;
  shape.FRotation = ARotation;
  shape.FTextRadius = radius;
  shape.FTextStretch = stretch;

  const double rot = double(ARotation) / 180.0 * pi;
  // The size of the radius sets the circle and its sign only the direction of the text; 0 means a
  // straight line.
  const double R = std::fabs(double(radius));
  const double dir = radius < 0.0f ? -1.0 : 1.0;
  const TTextExtent whole = fonts.measureText(FontFamily, AFontSize, tx);
  const double W = whole.width;
  const double H = whole.height;
  // The circle's centre lies R to the right of startPt, so without rotation the first character is
  // centred on startPt: with x 10 and R 20, cx is 30 and the glyph sits at 30 - 20 = 10.
  const double cx = double(startPt.x) + R;
  const double cy = startPt.y;

  double s = stretch;
  double A = R > 0.0 ? W * s / R : 0.0;
  // Text longer than the circle is squeezed to one lap: width 100 on radius 10 gives 10 radians,
  // so s drops from 1 to about 0.628. W cannot be 0 here.
  if (R > 0.0 && A > 2.0 * pi) {
    A = 2.0 * pi;
    s = 2.0 * pi * R / W;
  }

  const std::vector<std::string_view> chars = characters(tx);
  std::vector<TTextExtent> sizes(chars.size());
  std::vector<double> pos(chars.size(), 0.0);
  double T = 0.0;
  for (size_t i = 0; i < chars.size(); ++i) {
    sizes[i] = fonts.measureText(FontFamily, AFontSize, chars[i]);
    T += sizes[i].width;
    if (i == 0) continue;
    // Straight positions are left edges, circular ones are centres. For widths 4 and 6 at s 1, the
    // second character is at 4 or at 5.
    if (R == 0.0)
      pos[i] = pos[i - 1] + s * sizes[i - 1].width;
    else
      pos[i] = pos[i - 1] + s * (sizes[i - 1].width + sizes[i].width) / 2.0;
  }

  TPathData outline;
  for (size_t i = 0; i < chars.size(); ++i) {
    TPathData glyph = fonts.textOutline(FontFamily, AFontSize, chars[i]);
    const double w = sizes[i].width;
    const double h = sizes[i].height;
    if (R == 0.0) {
      glyph.Translate(float(startPt.x + pos[i]), float(startPt.y - h / 2.0));
    } else {
      // A zero stretch or zero-width characters leave no span to share out: all at the start.
      const double span = T * s;
      const double a = span != 0.0 ? A * pos[i] / span : 0.0;
      const double theta = rot + dir * a;
      const TPointF centre{float(cx + R * std::cos(theta - pi)), float(cy + R * std::sin(theta - pi))};
      glyph.Translate(float(-w / 2.0), float(-h / 2.0));
      // The glyph was centred on the origin, so it turns about its own middle. At the top of the
      // circle theta is pi / 2 and the turn is 0, so the glyph stands upright; for a negative
      // radius that happens at the bottom.
      glyph.ApplyMatrix(TMatrix::rotation(dir < 0.0 ? theta + pi / 2.0 : theta - pi / 2.0));
      glyph.Translate(centre.x, centre.y);
    }
    // The outline is what the file keeps: glyphs past the reader's point limit are left out,
    // so that a saved text always reads back.
    if (size_t(outline.Count()) + size_t(glyph.Count()) > kMaxPathPoints) break;
    outline.AddPath(glyph);
  }
  shape.Data() = outline;
  shape.cleanPathData();

  // Circular text already has the rotation in theta and would be turned twice.
  if (shape.FRotation != 0.0f && shape.FTextRadius == 0.0f && !shape.Data().IsEmpty()) {
    const TPointF c = shape.getMinMaxRect().center();
    const TMatrix turn = TMatrix::translation(-c.x, -c.y) * TMatrix::rotation(double(shape.FRotation) / 180.0 * pi) *
                         TMatrix::translation(c.x, c.y);
    shape.Data().ApplyMatrix(turn);
  }

  shape.resetBoundary();
  shape.FCenter = shape.getMinMaxRect().center();
  // The length and height of the text line, not of the bounds, with the stretch as given even if
  // the circle forced a smaller one.
  shape.FWidth = float(T * double(shape.FTextStretch));
  shape.FHeight = float(H);
}
