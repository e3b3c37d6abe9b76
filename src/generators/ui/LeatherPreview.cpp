/*
 * Loads the leather picture, measures its average colour once and makes tinted copies in a
 * requested size. Pictures are held as 32-bit RGB so that their pixels can go to the averaging and
 * tinting code as plain words. A tint starts from the stretched copy, which is kept until another
 * size is asked for.
 */
#include "generators/ui/LeatherPreview.h"

#include <QImageReader>

// Resources of a static library are registered by hand, outside any namespace.
static void registerDyeSimulatorResources()
{
  // The static's initialiser runs at the first call and not again, so repeated loads register
  // once.
  static const bool registered = [] {
    Q_INIT_RESOURCE(DyeSimulator);
    return true;
  }();
  (void)registered;
}

namespace skivora::ui {
namespace {

const char* const kLeatherResource = ":/LEATHER_NATURAL";

// 32-bit words of a Format_RGB32 picture.
const uint32_t* wordsOf(const QImage& image)
{
  return reinterpret_cast<const uint32_t*>(image.constBits());
}

int strideOf(const QImage& image)
{
  // Counted in words, not bytes: a row of 128 pixels has 512 bytes and a stride of 128.
  return int(image.bytesPerLine() / 4);
}

} // namespace

LeatherPreview::LeatherPreview() : LeatherPreview(loadTexture()) {}

LeatherPreview::LeatherPreview(QImage texture) : m_original(texture.convertToFormat(QImage::Format_RGB32))
{
  m_average = AverageLeatherColour(wordsOf(m_original), m_original.width(), m_original.height(), strideOf(m_original));
}

QImage LeatherPreview::loadTexture()
{
  registerDyeSimulatorResources();
  QImageReader reader(kLeatherResource);
  QImage image = reader.read();
  if (image.isNull()) {
    image = QImage(kFallbackSize, kFallbackSize, QImage::Format_RGB32);
    image.fill(kFallbackColor);
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

const QImage& LeatherPreview::scaled(QSize size)
{
  if (m_scaled.size() != size) {
    m_scaled =
        m_original.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
  }
  return m_scaled;
}

QImage LeatherPreview::tinted(QSize size, const TDyeRGB& colour)
{
  const QImage& source = scaled(size);
  QImage out(source.size(), QImage::Format_RGB32);
  // An empty size yields null pictures, which are returned before their pixels are touched.
  if (source.isNull() || out.isNull()) return out;
  LeatherTint(colour, m_average)
      .apply(wordsOf(source), strideOf(source), reinterpret_cast<uint32_t*>(out.bits()), strideOf(out), out.width(),
             out.height());
  return out;
}

} // namespace skivora::ui
