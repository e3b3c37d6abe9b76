// A picture drawn unstretched lands on whole pixels wherever its corner lies: handed the rounded
// corner, the painter gives the same pixels by its quicker way. Checked against the painter
// itself, so that a Qt that places such pictures otherwise fails here first.
#include "canvas/ui/WholePixelPlacement.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using namespace skivora;

namespace {

// A grid-like picture: mostly clear, with antialiased lines of several strengths.
QImage linesPicture()
{
  QImage picture(260, 180, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int x = 0; x < picture.width(); x += 7) {
    p.setPen(QPen(QColor(200, 200, 255, x % 3 ? 90 : 220), 1.0));
    p.drawLine(QPointF(x + 0.3, 0.0), QPointF(x + 0.3, picture.height()));
  }
  for (int y = 0; y < picture.height(); y += 9) {
    p.setPen(QPen(QColor(120, 220, 120, 150), 0.5));
    p.drawLine(QPointF(0.0, y + 0.5), QPointF(picture.width(), y + 0.5));
  }
  return picture;
}

// The picture drawn into target over an opaque canvas, as the grid's picture is: without
// smoothing, through an optional clip and an optional shift of the painter.
QImage drawn(const QImage& picture, const QRectF& target, std::optional<QRect> clip, QPointF shift)
{
  QImage canvas(200, 140, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(0xFFF0F0E0);
  QPainter p(&canvas);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (clip) p.setClipRect(*clip);
  p.translate(shift);
  p.drawImage(ui::wholePixelTarget(target, picture, p.deviceTransform()), picture);
  return canvas;
}

QImage drawnAsGiven(const QImage& picture, const QRectF& target, std::optional<QRect> clip, QPointF shift)
{
  QImage canvas(200, 140, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(0xFFF0F0E0);
  QPainter p(&canvas);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (clip) p.setClipRect(*clip);
  p.translate(shift);
  p.drawImage(target, picture);
  return canvas;
}

} // namespace

TEST(WholePixelPlacement, RoundedCornerGivesThePixelsOfTheCornerBetweenPixels)
{
  const QImage picture = linesPicture();
  const QSizeF size(picture.size());
  struct Case {
    QPointF corner;
    std::optional<QRect> clip;
    QPointF shift;
  };
  const Case cases[] = {
      {{-30.25, -20.0}, std::nullopt, {}},
      {{-30.5, -20.5}, std::nullopt, {}},
      {{-29.5, -19.5}, std::nullopt, {}},
      {{-30.75, -19.25}, std::nullopt, {}},
      {{-30.49, -20.51}, std::nullopt, {}},
      {{10.5, 7.5}, std::nullopt, {}},
      {{-30.25, -20.75}, QRect(0, 40, 201, 50), {}}, // a band of rows, as the bands draw
      {{-29.5, -20.5}, QRect(0, 70, 201, 70), {}},
      {{-30.25, -20.75}, std::nullopt, {3.0, -2.0}},
      {{-0.000031, -299.999969 + 280.0}, std::nullopt, {}}, // a hair off whole pixels
  };
  for (const Case& c : cases) {
    const QRectF target(c.corner, size);
    const QRectF placed = ui::wholePixelTarget(target, picture, QTransform::fromTranslate(c.shift.x(), c.shift.y()));
    EXPECT_EQ(placed.x() + c.shift.x(), std::round(placed.x() + c.shift.x())) << c.corner.x();
    EXPECT_EQ(placed.y() + c.shift.y(), std::round(placed.y() + c.shift.y())) << c.corner.y();
    EXPECT_EQ(drawn(picture, target, c.clip, c.shift), drawnAsGiven(picture, target, c.clip, c.shift))
        << c.corner.x() << ", " << c.corner.y();
  }
}

TEST(WholePixelPlacement, StretchedPicturesAndPaintersThatScaleOrShiftByPartOfAPixelKeepTheirTarget)
{
  const QImage picture = linesPicture();
  const QRectF corner(QPointF(-30.25, -20.75), QSizeF(picture.size()));
  const QRectF stretched(QPointF(-30.25, -20.75), QSizeF(picture.size()) * 1.5);
  EXPECT_EQ(ui::wholePixelTarget(stretched, picture, QTransform()), stretched);
  EXPECT_EQ(ui::wholePixelTarget(corner, picture, QTransform::fromScale(2.0, 2.0)), corner);
  EXPECT_EQ(ui::wholePixelTarget(corner, picture, QTransform::fromTranslate(0.5, 0.0)), corner);
  EXPECT_EQ(ui::wholePixelTarget(corner, picture, QTransform().rotate(10.0)), corner);
  QImage sharp = picture;
  sharp.setDevicePixelRatio(2.0);
  EXPECT_EQ(ui::wholePixelTarget(corner, sharp, QTransform()), corner);
}
