#pragma once
// A small colour picker: a saturation-value square for the current hue and a hue strip beside it.
// It keeps the exact colour it was given; dragging in either part picks a new one. Every change,
// also one made with setColor, is announced by colorChanged.
//
// A linked ColorBoxButton shows the panel's colour and, when clicked, offers the system colour
// dialog whose choice becomes the panel's colour.
#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace skivora::ui {

class ColorBoxButton;

class HsvColorPanel : public QWidget {
  Q_OBJECT
public:
  explicit HsvColorPanel(QWidget* parent = nullptr);

  QColor color() const { return m_color; }
  void setColor(const QColor& color);
  // The button that shows this panel's colour; nullptr unlinks.
  void setColorBox(ColorBoxButton* box);

  // Width of the hue strip and the gap before it.
  static constexpr int kHueStripWidth = 18;
  static constexpr int kHueGap = 8;

signals:
  void colorChanged(const QColor& color);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  enum class Drag { None, SaturationValue, Hue };

  QRect squareRect() const;
  QRect hueRect() const;
  void pickAt(const QPoint& pos);
  void pickFromHsv();
  void announce();

  QColor m_color;
  // Hue survives greys and blacks, where the colour itself has none.
  double m_hue = 0;
  double m_saturation = 0;
  double m_value = 0;
  Drag m_drag = Drag::None;
  QImage m_square;
  double m_squareHue = -1;
  QPointer<ColorBoxButton> m_box;
};

class ColorBoxButton : public QPushButton {
  Q_OBJECT
public:
  explicit ColorBoxButton(QWidget* parent = nullptr);

  QColor color() const { return m_color; }
  void setColor(const QColor& color);
  // The panel whose colour the button's dialog sets.
  void setPanel(HsvColorPanel* panel) { m_panel = panel; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void chooseColor();

  QColor m_color = Qt::black;
  QPointer<HsvColorPanel> m_panel;
};

} // namespace skivora::ui
