#pragma once
// A filled rounded rectangle with a thin frame: the colour samples of the dye simulator.
#include <QColor>
#include <QWidget>

namespace skivora::ui {

class ColorSwatch : public QWidget {
  Q_OBJECT
public:
  ColorSwatch(QColor frame, double radius, QWidget* parent = nullptr);

  QColor fill() const { return m_fill; }
  // A transparent fill draws the frame alone.
  void setFill(const QColor& fill);
  void setFrameWidth(double width);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor m_fill = Qt::transparent;
  QColor m_frame;
  double m_radius;
  double m_frameWidth = 1;
};

} // namespace skivora::ui
