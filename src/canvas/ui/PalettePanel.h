#pragma once
// The palette panel: the 40 line-type swatches (pbPallet00 … pbPallet39, 40 × 15 pixels) in the
// left and right columns pnlPalletLeft and pnlPalletRight, each with its number beside it and
// its hint ("#01" … "#40 Offset Preview"). The panel reports what was done to a swatch; the
// window decides what that means for the drawing.
#include "canvas/LinePalette.h"

#include <QWidget>
#include <functional>
#include <vector>

namespace skivora::ui {

class PaletteSwatch : public QWidget {
  Q_OBJECT
public:
  static constexpr int kWidth = 40;
  static constexpr int kHeight = 15;

  PaletteSwatch(const LinePalette& palette, int index, std::function<bool()> blackBackground,
                QWidget* parent = nullptr);
  int index() const { return m_index; }
  QSize sizeHint() const override { return {kWidth, kHeight}; }

signals:
  // Left button, with the keyboard modifiers held.
  void clicked(int index, Qt::KeyboardModifiers modifiers);
  void rightClicked(int index, QPoint globalPos);
  void doubleClicked(int index);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  const LinePalette& m_palette;
  int m_index;
  std::function<bool()> m_blackBackground;
};

class PalettePanel : public QWidget {
  Q_OBJECT
public:
  PalettePanel(const LinePalette& palette, std::function<bool()> blackBackground, QWidget* parent = nullptr);

  PaletteSwatch* swatch(int index) const { return m_swatches.at(size_t(index)); }
  QWidget* leftPanel() const { return m_left; }   // pnlPalletLeft
  QWidget* rightPanel() const { return m_right; } // pnlPalletRight
  // Repaints both columns.
  void RepaintPalettes();

signals:
  void swatchClicked(int index, Qt::KeyboardModifiers modifiers);
  void swatchRightClicked(int index, QPoint globalPos);
  void swatchDoubleClicked(int index);

private:
  std::vector<PaletteSwatch*> m_swatches;
  QWidget* m_left = nullptr;
  QWidget* m_right = nullptr;
};

} // namespace skivora::ui
