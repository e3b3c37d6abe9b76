#pragma once
// The picture of natural leather and its copies tinted to a predicted dye colour. The picture is
// the built-in resource "LEATHER_NATURAL" (279 × 114); when it cannot be loaded, a plain 128 × 128
// picture in a light leather tone stands in.
#include "generators/LeatherTint.h"

#include <QImage>
#include <QSize>

namespace skivora::ui {

class LeatherPreview {
public:
  // The built-in picture.
  LeatherPreview();
  explicit LeatherPreview(QImage texture);

  const QImage& texture() const { return m_original; }
  const LeatherAverage& average() const { return m_average; }

  // The picture stretched to the size (kept for the next call) and tinted so that its average
  // colour becomes the colour.
  QImage tinted(QSize size, const TDyeRGB& colour);

  // The resource picture, or the plain stand-in.
  static QImage loadTexture();
  static constexpr int kFallbackSize = 128;
  static constexpr QRgb kFallbackColor = 0xFFD2B48Cu; // 210, 180, 140

private:
  const QImage& scaled(QSize size);

  QImage m_original;
  QImage m_scaled;
  LeatherAverage m_average{};
};

} // namespace skivora::ui
