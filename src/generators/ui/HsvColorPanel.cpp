/*
 * Keeps a picked colour in two forms, as an exact colour and as hue, saturation and value
 * fractions, and draws the square and strip from the fractions. Mouse input sets fractions and
 * derives the colour from them; setColor goes the other way. Both end in announce when the colour
 * changed, which updates the linked button, repaints and emits the signal. The button hands a
 * dialog choice to its panel, whose announce brings the colour back to it.
 */
#include "generators/ui/HsvColorPanel.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace skivora::ui {
namespace {

// Hue runs 0..1 down the strip; 1 would be red again.
constexpr double kLastHue = 0.9999;
const QColor kPanelFrame(169, 169, 169);

double fraction(int pos, int length)
{
  return length > 1 ? std::clamp(double(pos) / (length - 1), 0.0, 1.0) : 0.0;
}

} // namespace

HsvColorPanel::HsvColorPanel(QWidget* parent) : QWidget(parent), m_color(Qt::white)
{
  setCursor(Qt::CrossCursor);
}

void HsvColorPanel::setColor(const QColor& color)
{
  // Alpha and non-RGB forms are dropped here, since QColor's comparison would count them as a
  // difference.
  const QColor opaque = QColor(color.red(), color.green(), color.blue());
  if (opaque == m_color) return;
  m_color = opaque;
  // A grey has no hue and reports a negative one; the old hue then stays, so the square does not
  // jump to red.
  if (const double hue = m_color.hsvHueF(); hue >= 0) m_hue = hue;
  m_saturation = m_color.hsvSaturationF();
  m_value = m_color.valueF();
  announce();
}

void HsvColorPanel::setColorBox(ColorBoxButton* box)
{
  // The old button is released first, or its dialog would go on setting this panel's colour.
  if (m_box) m_box->setPanel(nullptr);
  m_box = box;
  if (m_box) {
    m_box->setPanel(this);
    m_box->setColor(m_color);
  }
}

void HsvColorPanel::announce()
{
  if (m_box) m_box->setColor(m_color);
  update();
  emit colorChanged(m_color);
}

QRect HsvColorPanel::squareRect() const
{
  return QRect(0, 0, std::max(1, width() - kHueStripWidth - kHueGap), height());
}

QRect HsvColorPanel::hueRect() const
{
  return QRect(width() - kHueStripWidth, 0, kHueStripWidth, height());
}

void HsvColorPanel::pickFromHsv()
{
  const QColor picked = QColor::fromHsvF(float(m_hue), float(m_saturation), float(m_value)).toRgb();
  // Different fractions can give one colour: at value 0 any saturation is black. The marker must
  // still move, but there is no change to announce.
  if (picked == m_color) {
    update();
    return;
  }
  m_color = picked;
  announce();
}

void HsvColorPanel::pickAt(const QPoint& pos)
{
  // The part that was pressed keeps the drag even when the pointer strays over the other one.
  if (m_drag == Drag::Hue) {
    const QRect r = hueRect();
    m_hue = std::min(kLastHue, fraction(pos.y() - r.top(), r.height()));
  } else if (m_drag == Drag::SaturationValue) {
    const QRect r = squareRect();
    m_saturation = fraction(pos.x() - r.left(), r.width());
    // Pixel rows count downwards while value grows upwards, so the top row gives 1.
    m_value = 1.0 - fraction(pos.y() - r.top(), r.height());
  } else {
    return;
  }
  pickFromHsv();
}

void HsvColorPanel::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  if (hueRect().contains(pos)) {
    m_drag = Drag::Hue;
  } else if (squareRect().contains(pos)) {
    m_drag = Drag::SaturationValue;
  } else {
    return;
  }
  pickAt(pos);
}

void HsvColorPanel::mouseMoveEvent(QMouseEvent* event)
{
  pickAt(event->position().toPoint());
}

void HsvColorPanel::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton) m_drag = Drag::None;
}

void HsvColorPanel::resizeEvent(QResizeEvent*)
{
  // No hue is negative, so the next paint is forced to rebuild the square.
  m_squareHue = -1;
}

void HsvColorPanel::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const QRect sq = squareRect();
  // The square depends on hue and size alone; dragging inside it reuses the image.
  if (m_squareHue != m_hue || m_square.size() != sq.size()) {
    // Saturation grows to the right, value upwards.
    m_square = QImage(sq.size(), QImage::Format_RGB32);
    for (int y = 0; y < sq.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(m_square.scanLine(y));
      const double v = 1.0 - fraction(y, sq.height());
      for (int x = 0; x < sq.width(); ++x)
        line[x] = QColor::fromHsvF(float(m_hue), float(fraction(x, sq.width())), float(v)).rgb();
    }
    m_squareHue = m_hue;
  }
  p.drawImage(sq.topLeft(), m_square);

  const QRect hr = hueRect();
  QLinearGradient hues(hr.topLeft(), hr.bottomLeft());
  for (int i = 0; i <= 6; ++i) hues.setColorAt(i / 6.0, QColor::fromHsvF(std::min(kLastHue, i / 6.0), 1, 1));
  p.fillRect(hr, hues);

  p.setPen(kPanelFrame);
  p.setBrush(Qt::NoBrush);
  // A one-pixel pen draws past the right and bottom of the rectangle, so it is shrunk to stay
  // inside.
  p.drawRect(sq.adjusted(0, 0, -1, -1));
  p.drawRect(hr.adjusted(0, 0, -1, -1));

  // Markers: a ring at the colour, a bar at the hue; black or white, whichever shows.
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF at(sq.left() + m_saturation * (sq.width() - 1), sq.top() + (1 - m_value) * (sq.height() - 1));
  const QColor ring = m_value > 0.6 && m_saturation < 0.5 ? Qt::black : Qt::white;
  p.setPen(QPen(ring, 1.5));
  p.drawEllipse(at, 5, 5);
  const double hueY = hr.top() + m_hue * (hr.height() - 1);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(hr.left() - 2, hueY - 2, hr.width() + 3, 4));
}

ColorBoxButton::ColorBoxButton(QWidget* parent) : QPushButton(parent)
{
  // Without this, Enter in a dialog could open the colour dialog.
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, &ColorBoxButton::chooseColor);
}

void ColorBoxButton::setColor(const QColor& color)
{
  if (color == m_color) return;
  m_color = color;
  update();
}

void ColorBoxButton::chooseColor()
{
  const QColor chosen = QColorDialog::getColor(m_color, this);
  // A cancelled dialog returns an invalid colour.
  if (!chosen.isValid()) return;
  if (m_panel) {
    m_panel->setColor(chosen);
  } else {
    setColor(chosen);
  }
}

void ColorBoxButton::paintEvent(QPaintEvent* event)
{
  QPushButton::paintEvent(event);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(kPanelFrame);
  p.setBrush(m_color);
  p.drawRoundedRect(QRectF(rect()).adjusted(5.5, 5.5, -5.5, -5.5), 2, 2);
}

} // namespace skivora::ui
