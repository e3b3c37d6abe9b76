#include "canvas/ui/WholePixelPlacement.h"

#include <cmath>

namespace skivora::ui {

QRectF wholePixelTarget(const QRectF& target, const QImage& picture, const QTransform& device)
{
  const bool wholeShift = device.type() <= QTransform::TxTranslate && device.dx() == std::round(device.dx()) &&
                          device.dy() == std::round(device.dy());
  if (!wholeShift || picture.devicePixelRatio() != 1.0 || target.size() != QSizeF(picture.size())) return target;
  // The painter rounds the corner where it lands on the device.
  return QRectF(QPointF(qRound(target.x() + device.dx()) - device.dx(), qRound(target.y() + device.dy()) - device.dy()),
                target.size());
}

} // namespace skivora::ui
