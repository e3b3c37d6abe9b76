/*
 * Builds two columns of numbered line-type swatches and turns mouse presses on them into signals.
 * Each swatch holds a reference to the palette, which must outlive it, and asks the background
 * callback again at each paint, so a changed entry shows after the next repaint. The panel passes
 * the swatches' signals on with their arguments unchanged and leaves the palette as it is.
 */
#include "canvas/ui/PalettePanel.h"

#include "canvas/PaletteSwatches.h"
#include "canvas/ui/QtCanvasPainter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace skivora::ui {

PaletteSwatch::PaletteSwatch(const LinePalette& palette, int index, std::function<bool()> blackBackground,
                             QWidget* parent)
    : QWidget(parent), m_palette(palette), m_index(index), m_blackBackground(std::move(blackBackground))
{
  setObjectName(QString("pbPallet%1").arg(index, 2, 10, QChar('0')));
  setFixedSize(kWidth, kHeight);
  setToolTip(QString::fromStdString(LinePalette::hint(index)));
  setCursor(Qt::PointingHandCursor);
}

void PaletteSwatch::paintEvent(QPaintEvent*)
{
  // An index the palette does not contain leaves the swatch unpainted, and its entry is not read.
  if (!m_palette.contains(m_index)) return;
  QPainter painter(this);
  QtCanvasPainter canvas(painter, float(width()), float(height()), float(devicePixelRatioF()));
  // The swatch is on the screen: its line has the entry's own width.
  PaintPaletteSwatch(canvas, m_palette[m_index], m_blackBackground(), 1.0f);
}

void PaletteSwatch::mousePressEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton)
    emit clicked(m_index, event->modifiers());
  else if (event->button() == Qt::RightButton)
    emit rightClicked(m_index, event->globalPosition().toPoint());
}

void PaletteSwatch::mouseDoubleClickEvent(QMouseEvent* event)
{
  // Qt sends the second press of a double click here instead of to mousePressEvent, so a left
  // double click gives one clicked and then doubleClicked.
  if (event->button() == Qt::LeftButton) emit doubleClicked(m_index);
}

PalettePanel::PalettePanel(const LinePalette& palette, std::function<bool()> blackBackground, QWidget* parent)
    : QWidget(parent)
{
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(2, 2, 2, 2);
  columns->setSpacing(6);
  const int half = LinePalette::kEntryCount / 2;
  for (int column = 0; column < 2; ++column) {
    auto* panel = new QWidget(this);
    panel->setObjectName(column == 0 ? "pnlPalletLeft" : "pnlPalletRight");
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    for (int row = 0; row < half; ++row) {
      // Counts down the left column first: with 40 entries, column 1, row 3 is index 23, labelled
      // 24.
      const int index = column * half + row;
      auto* number = new QLabel(QString::number(index + 1), panel);
      number->setObjectName(QString("lblPallet%1").arg(index, 2, 10, QChar('0')));
      number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      auto* swatch = new PaletteSwatch(palette, index, blackBackground, panel);
      connect(swatch, &PaletteSwatch::clicked, this, &PalettePanel::swatchClicked);
      connect(swatch, &PaletteSwatch::rightClicked, this, &PalettePanel::swatchRightClicked);
      connect(swatch, &PaletteSwatch::doubleClicked, this, &PalettePanel::swatchDoubleClicked);
      grid->addWidget(number, row, 0);
      grid->addWidget(swatch, row, 1);
      // Appended in index order, which swatch(index) relies on to find its widget by position.
      m_swatches.push_back(swatch);
    }
    // The empty row below the last swatch takes the spare height, keeping the rows together at the
    // top.
    grid->setRowStretch(half, 1);
    columns->addWidget(panel);
    (column == 0 ? m_left : m_right) = panel;
  }
  columns->addStretch(1);
}

void PalettePanel::RepaintPalettes()
{
  m_right->update();
  m_left->update();
  for (PaletteSwatch* s : m_swatches) s->update();
}

} // namespace skivora::ui
