// A picture drawn over an opaque background ahead of time, then copied into place, gives the
// pixels of the background cleared and the picture blended into place: placed on whole pixels
// or between them, stretched or not, whole or through a band's clip. Checked against the
// painter itself, so that a Qt that blends or samples otherwise fails here first.
#include "canvas/ui/PictureOverBackground.h"

#include "canvas/ui/QtCanvasPainter.h"
#include "support/LinesPicture.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <optional>

using namespace skivora;

namespace {

// A canvas with something else on it, a clip as a band's and the picture drawn into target: by
// the background cleared first, or by the picture over it alone.
QImage drawn(const QImage& picture, TAlphaColor background, const QRectF& target, std::optional<QRect> clip,
             bool cleared)
{
  QImage canvas(200, 140, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(0xFF123456);
  QPainter p(&canvas);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (clip) p.setClipRect(*clip);
  if (cleared) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(0, 0, 200, 140), ui::toQColor(background));
    p.restore();
    p.drawImage(target, picture);
  } else {
    QImage over;
    ui::paintPictureOver(over, picture, background);
    p.drawImage(target, over);
  }
  return canvas;
}

} // namespace

TEST(PictureOverBackground, OneCopyGivesThePixelsOfTheClearAndTheBlend)
{
  const QImage picture = test::linesPicture();
  struct Case {
    QPointF corner;
    double stretch;
    std::optional<QRect> clip;
  };
  const Case cases[] = {
      {{-40.0, -30.0}, 1.0, std::nullopt},
      {{-40.0, -30.0}, 1.0, QRect(0, 50, 201, 40)},
      {{-39.75, -30.5}, 1.0, std::nullopt},
      {{-52.3, -41.7}, 1.3, std::nullopt},
      {{-52.3, -41.7}, 1.3, QRect(0, 70, 201, 70)},
      {{-100.0, -90.25}, 2.7, std::nullopt},
      {{-61.0, -47.0}, 1.55, QRect(13, 0, 100, 140)},
  };
  for (const TAlphaColor background : {0xFF000000u, 0xFFFFFFFFu, 0xFFF0F0E0u})
    for (const Case& c : cases) {
      const QRectF target(c.corner, QSizeF(picture.size()) * c.stretch);
      EXPECT_EQ(drawn(picture, background, target, c.clip, false), drawn(picture, background, target, c.clip, true))
          << std::hex << background << std::dec << " at " << c.corner.x() << ", " << c.corner.y() << " x" << c.stretch;
    }
}

TEST(PictureOverBackground, NoneOverABackgroundThatShowsThrough)
{
  QImage over(4, 4, QImage::Format_RGB32);
  ui::paintPictureOver(over, test::linesPicture(), 0x80FFFFFF);
  EXPECT_TRUE(over.isNull());
  ui::paintPictureOver(over, QImage(), 0xFFFFFFFF);
  EXPECT_TRUE(over.isNull());
}
