#pragma once
// The blue selection band of a top ruler as the widget paints it: the first and last column (in
// widget pixels) where the band shows, none without a band.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <optional>
#include <utility>

namespace skivora::test {

inline std::optional<std::pair<int, int>> rulerBand(QWidget& ruler)
{
  QApplication::processEvents();
  const QImage picture = ruler.grab().toImage();
  const double scale = double(picture.width()) / ruler.width();
  // The band fills the ruler's last 10 rows; three rows above its bottom no tick label reaches.
  const int y = int(std::lround(scale * (ruler.height() - 3)));
  std::optional<std::pair<int, int>> band;
  for (int x = 0; x < picture.width(); ++x) {
    const QColor c = picture.pixelColor(x, y);
    if (c.blue() < 120 || c.red() > 90 || c.green() > 90) continue;
    const int at = int(std::lround(x / scale));
    band = band ? std::pair{band->first, at} : std::pair{at, at};
  }
  return band;
}

} // namespace skivora::test
