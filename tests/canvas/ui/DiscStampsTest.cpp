// Small discs filled from kept pictures: where the painter allows it they land on the eighth of a
// pixel nearest to where they were asked for, look as the filled ellipse there looks, and give
// the same pixels however the picture is cut into bands; elsewhere the ellipse is filled.
#include "canvas/ui/QtCanvasPainter.h"
#include "canvas/ui/QtDiscStamps.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace skivora;

namespace {

constexpr TAlphaColor kRed = 0xFFE0201Cu;
constexpr TAlphaColor kBlue = 0xFF1C40E0u;

QImage background(int w, int h)
{
  // Stripes of several colours and alphas, so that the blend is seen over more than one colour.
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(
          x, y,
          qPremultiply(qRgba((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF, (x / 9 % 3 == 0) ? 0x80 : 0xFF)));
  return image;
}

struct Disc {
  TRectF rect;
  TAlphaColor color;
  float opacity;
};

std::vector<Disc> someDiscs()
{
  std::vector<Disc> discs;
  for (int i = 0; i < 60; ++i) {
    const float x = 4.0f + float(i % 10) * 11.37f + float(i) * 0.013f;
    const float y = 3.0f + float(i / 10) * 9.71f + float(i % 7) * 0.129f;
    const float r = (i % 3 == 0) ? 3.0f : 2.25f + float(i % 5) * 0.5f;
    discs.push_back({{x - r, y - r, x + r, y + r}, i % 2 ? kRed : kBlue, i % 4 == 3 ? 0.6f : 1.0f});
  }
  return discs;
}

// Where the stamps put a disc: its corner on the nearest eighth of a pixel, its size on the
// nearest 64th.
TRectF placed(const TRectF& r)
{
  const auto eighth = [](float v) { return float(std::round(double(v) * 8.0) / 8.0); };
  const auto size = [](float v) { return float(std::round(double(v) * 64.0) / 64.0); };
  const float left = eighth(r.Left);
  const float top = eighth(r.Top);
  return {left, top, left + size(r.Right - r.Left), top + size(r.Bottom - r.Top)};
}

int largestDifference(const QImage& a, const QImage& b)
{
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      for (int shift : {0, 8, 16, 24})
        most = std::max(most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    }
  return most;
}

} // namespace

TEST(DiscStamps, ADiscLooksAsTheEllipseFilledAtItsPlace)
{
  const std::vector<Disc> discs = someDiscs();
  QImage stamped = background(130, 70);
  QImage filled = stamped;
  {
    QPainter painter(&stamped);
    ui::QtDiscStamps stamps;
    ui::QtCanvasPainter canvas(painter, 130.0f, 70.0f, 1.0f, nullptr, &stamps);
    for (const Disc& d : discs) {
      canvas.fillColor = d.color;
      canvas.fillEllipse(d.rect, d.opacity);
    }
    // A few families of colour and size, each with its pictures made once.
    EXPECT_GT(stamps.pictures(), size_t(0));
    EXPECT_LE(stamps.pictures(), discs.size());
  }
  {
    QPainter painter(&filled);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (const Disc& d : discs) {
      const TRectF r = placed(d.rect);
      painter.setBrush(QColor::fromRgba(d.color));
      painter.setOpacity(d.opacity);
      painter.drawEllipse(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)));
    }
  }
  // The blend of a picture rounds once more than a fill where the painter's opacity applies.
  EXPECT_LE(largestDifference(stamped, filled), 1);
}

TEST(DiscStamps, BandsCutAnywhereGiveThePixelsOfTheWhole)
{
  const std::vector<Disc> discs = someDiscs();
  const auto paint = [&](QImage& image, const std::vector<std::pair<int, int>>& bands, bool shifted) {
    ui::QtDiscStamps stamps;
    for (const auto& [top, bottom] : bands) {
      // A band painted as the window paints it: held to its rows by a clip, or as a picture of
      // its rows alone with the canvas moved up.
      QImage rows = shifted
                        ? QImage(image.scanLine(top), image.width(), bottom - top, image.bytesPerLine(), image.format())
                        : QImage(image.bits(), image.width(), image.height(), image.bytesPerLine(), image.format());
      QPainter painter(&rows);
      if (shifted)
        painter.translate(0, -top);
      else
        painter.setClipRect(QRect(0, top, image.width(), bottom - top));
      ui::QtCanvasPainter canvas(painter, float(image.width()), float(image.height()), 1.0f, nullptr, &stamps);
      for (const Disc& d : discs) {
        canvas.fillColor = d.color;
        canvas.fillEllipse(d.rect, d.opacity);
      }
    }
  };
  QImage whole = background(130, 70);
  paint(whole, {{0, 70}}, false);
  for (bool shifted : {false, true}) {
    QImage cut = background(130, 70);
    paint(cut, {{0, 13}, {13, 14}, {14, 37}, {37, 70}}, shifted);
    EXPECT_EQ(cut, whole) << (shifted ? "bands of their own rows" : "clipped bands");
  }
}

TEST(DiscStamps, TheEllipseIsFilledWhereAPictureWouldNotDo)
{
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  const QRectF disc(10.3, 10.6, 6.0, 6.0);
  struct Case {
    const char* name;
    TAlphaColor color;
    QRectF rect;
    QTransform transform;
  };
  const Case cases[] = {
      {"a see-through colour", 0x80E0201Cu, disc, {}},
      {"a scaled canvas", kRed, disc, QTransform::fromScale(2.0, 2.0)},
      {"a canvas moved by part of a pixel", kRed, disc, QTransform::fromTranslate(0.5, 0.0)},
      {"a large disc", kRed, QRectF(2.0, 2.0, 30.0, 30.0), {}},
      {"a flat disc", kRed, QRectF(2.0, 2.0, 6.0, 0.0), {}},
      {"a disc far outside", kRed, QRectF(3e7, 2.0, 6.0, 6.0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(c.transform);
    ui::QtDiscStamps stamps;
    EXPECT_FALSE(stamps.fill(painter, c.rect, c.color));
    EXPECT_EQ(stamps.pictures(), size_t(0));
  }
  // Another blend than drawing over.
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  ui::QtDiscStamps stamps;
  EXPECT_FALSE(stamps.fill(painter, disc, kRed));
}
