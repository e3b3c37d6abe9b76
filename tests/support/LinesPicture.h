/*
 * Paints a fixed picture in memory, with faint vertical lines first and horizontal ones blended
 * over them where they cross.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace skivora::test {

// A grid-like picture: mostly clear, with antialiased lines of several strengths and opacities.
inline QImage linesPicture()
{
  QImage picture(300, 220, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so they are cleared before blending.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int x = 0; x < picture.width(); x += 7) {
    QPen pen(QColor(200, 200, 255, x % 3 ? 90 : 220));
    pen.setWidthF(0.5);
    p.setPen(pen);
    // Multiplies the pen's alpha: x = 7 gives 90 at 0.4, x = 21 gives 220 at 0.4.
    p.setOpacity(x % 2 ? 0.4 : 1.0);
    p.drawLine(QPointF(x + 0.3, 0.0), QPointF(x + 0.3, picture.height()));
  }
  p.setOpacity(1.0);
  for (int y = 0; y < picture.height(); y += 9) {
    // Centred on y + 0.5, a line one wide fills exactly one pixel row.
    p.setPen(QPen(QColor(120, 220, 120, 150), 1.0));
    p.drawLine(QPointF(0.0, y + 0.5), QPointF(picture.width(), y + 0.5));
  }
  return picture;
}

} // namespace skivora::test
