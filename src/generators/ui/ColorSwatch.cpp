/*
 * Paints a framed, rounded colour sample. The setters store a value and schedule a repaint;
 * paintEvent later draws from what is stored.
 */
#include "generators/ui/ColorSwatch.h"

#include <QPainter>

namespace skivora::ui {

ColorSwatch::ColorSwatch(QColor frame, double radius, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_radius(radius)
{
  // Clicks and pointer moves go to the widget beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColorSwatch::setFill(const QColor& fill)
{
  if (fill == m_fill) return;
  m_fill = fill;
  update();
}

void ColorSwatch::setFrameWidth(double width)
{
  m_frameWidth = width;
  update();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The frame's stroke lies wholly inside the widget.
  const double inset = m_frameWidth / 2;
  // The pen is centred on the outline, so a 2-pixel frame needs an inset of 1.
  const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  p.setPen(QPen(m_frame, m_frameWidth));
  p.setBrush(m_fill);
  p.drawRoundedRect(r, m_radius, m_radius);
}

} // namespace skivora::ui
