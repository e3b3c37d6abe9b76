#include "canvas/ui/PictureOverBackground.h"

#include "canvas/ui/QtCanvasPainter.h"

#include <QPainter>

namespace skivora::ui {

void paintPictureOver(QImage& over, const QImage& picture, TAlphaColor background)
{
  if (qAlpha(background) != 255 || picture.isNull()) {
    over = QImage();
    return;
  }
  // Without an alpha channel the painter copies it where it would blend, stretched or not.
  if (over.size() != picture.size() || over.format() != QImage::Format_RGB32)
    over = QImage(picture.size(), QImage::Format_RGB32);
  over.setDevicePixelRatio(picture.devicePixelRatio());
  over.fill(toQColor(background));
  QPainter painter(&over);
  painter.drawImage(QPointF(0, 0), picture);
}

} // namespace skivora::ui
