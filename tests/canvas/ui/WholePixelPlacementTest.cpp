// A picture drawn unstretched lands on whole pixels wherever its corner lies: handed the rounded
// corner, the painter gives the same pixels by its quicker way. Checked against the painter
// itself, so that a Qt that places such pictures otherwise fails here first.
#include "canvas/ui/WholePixelPlacement.h"

#include "support/LinesPicture.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using namespace skivora;

namespace {

// The picture drawn into target over an opaque canvas, as the grid's picture is: without
// smoothing, through an optional clip and an optional shift of the painter; at the target as
// given, or at its whole-pixel place.
QImage drawn(const QImage& picture, const QRectF& target, std::optional<QRect> clip, QPointF shift, bool wholePixel)
{
  QImage canvas(200, 140, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(0xFFF0F0E0);
  QPainter p(&canvas);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (clip) p.setClipRect(*clip);
  p.translate(shift);
  p.drawImage(wholePixel ? ui::wholePixelTarget(target, picture, p.deviceTransform()) : target, picture);
  return canvas;
}

} // namespace

TEST(WholePixelPlacement, RoundedCornerGivesThePixelsOfTheCornerBetweenPixels)
{
  const QImage picture = test::linesPicture();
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
    EXPECT_EQ(drawn(picture, target, c.clip, c.shift, true), drawn(picture, target, c.clip, c.shift, false))
        << c.corner.x() << ", " << c.corner.y();
  }
}

TEST(WholePixelPlacement, StretchedPicturesAndPaintersThatScaleOrShiftByPartOfAPixelKeepTheirTarget)
{
  const QImage picture = test::linesPicture();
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
