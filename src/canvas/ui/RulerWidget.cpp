#include "canvas/ui/RulerWidget.h"

#include "canvas/ui/QtCanvasPainter.h"

#include <QPainter>

namespace skivora::ui {

RulerWidget::RulerWidget(CanvasScene& scene, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_scene(scene), m_orientation(orientation)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (orientation == Qt::Horizontal) {
    setFixedHeight(kThickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(kThickness);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
}

QSize RulerWidget::sizeHint() const
{
  return m_orientation == Qt::Horizontal ? QSize(200, kThickness) : QSize(kThickness, 200);
}

void RulerWidget::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  QtCanvasPainter canvas(painter, float(width()), float(height()), float(devicePixelRatioF()), &m_fonts);
  m_scene.paintRuler(canvas, m_orientation == Qt::Horizontal);
}

} // namespace skivora::ui
