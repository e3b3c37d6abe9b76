#include "canvas/ui/QtDiscStamps.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace skivora::ui {
namespace {

constexpr double kSizeSteps = 64.0; // sizes per pixel

// A place on the grid of places: the whole pixel and the places past it.
bool placeOf(double device, int& whole, uint8_t& place)
{
  // Far outside any picture: not worth a picture, and the whole pixel must fit an int.
  if (!std::isfinite(device) || std::fabs(device) > 1e6) return false;
  constexpr double steps = QtDiscStamps::kPlaces;
  const double placed = std::round(device * steps);
  const double w = std::floor(placed / steps);
  whole = int(w);
  place = uint8_t(placed - w * steps);
  return true;
}

} // namespace

size_t QtDiscStamps::pictures() const
{
  size_t n = 0;
  for (const auto& family : m_families)
    for (const QImage& picture : family->pictures) n += picture.isNull() ? 0 : 1;
  return n;
}

QtDiscStamps::Family& QtDiscStamps::familyOf(TAlphaColor color, uint16_t width, uint16_t height)
{
  const auto same = [&](const Family& f) { return f.color == color && f.width == width && f.height == height; };
  if (m_last < m_families.size() && same(*m_families[m_last])) return *m_families[m_last];
  for (size_t i = 0; i < m_families.size(); ++i)
    if (same(*m_families[i])) {
      m_last = i;
      return *m_families[i];
    }
  if (m_families.size() >= kMostFamilies) m_families.clear();
  auto family = std::make_unique<Family>();
  family->color = color;
  family->width = width;
  family->height = height;
  m_families.push_back(std::move(family));
  m_last = m_families.size() - 1;
  return *m_families.back();
}

QImage QtDiscStamps::picture(const Family& family, int x, int y)
{
  const double left = x / double(kPlaces);
  const double top = y / double(kPlaces);
  const double width = family.width / kSizeSteps;
  const double height = family.height / kSizeSteps;
  QImage image(int(std::ceil(left + width)) + 1, int(std::ceil(top + height)) + 1, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(family.color));
  painter.drawEllipse(QRectF(left, top, width, height));
  painter.end();
  // Cut to the pixels the disc reaches: each pixel more is blended on every copy.
  int right = 0;
  int bottom = 0;
  for (int line = 0; line < image.height(); ++line) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(line));
    for (int column = 0; column < image.width(); ++column)
      if (qAlpha(pixels[column]) != 0) {
        right = std::max(right, column + 1);
        bottom = line + 1;
      }
  }
  return image.copy(0, 0, std::max(right, 1), std::max(bottom, 1));
}

bool QtDiscStamps::fill(QPainter& painter, const QRectF& rect, TAlphaColor color)
{
  // A picture copied over the canvas blends as the filled disc does where the colour is opaque
  // (the painter's opacity then applies to both alike), the painter draws pixels (not a page),
  // and whole pixels stay whole.
  if ((color >> 24) != 0xFF) return false;
  const QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  if (painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      !painter.testRenderHint(QPainter::Antialiasing))
    return false;
  const QTransform& device = painter.deviceTransform();
  if (device.type() > QTransform::TxTranslate || device.dx() != std::floor(device.dx()) ||
      device.dy() != std::floor(device.dy()))
    return false;
  const double width = std::round(rect.width() * kSizeSteps);
  const double height = std::round(rect.height() * kSizeSteps);
  if (!(width >= 1.0 && width <= kLargest * kSizeSteps && height >= 1.0 && height <= kLargest * kSizeSteps))
    return false;
  int x = 0;
  int y = 0;
  uint8_t placeX = 0;
  uint8_t placeY = 0;
  if (!placeOf(rect.left() + device.dx(), x, placeX) || !placeOf(rect.top() + device.dy(), y, placeY)) return false;
  Family& family = familyOf(color, uint16_t(width), uint16_t(height));
  QImage& picture = family.pictures[placeY * kPlaces + placeX];
  if (picture.isNull()) picture = QtDiscStamps::picture(family, placeX, placeY);
  painter.drawImage(QPointF(x - device.dx(), y - device.dy()), picture);
  return true;
}

} // namespace skivora::ui
