#pragma once
// A picture of one colour as the bytes of a PNG file, as a user's picture file or a stored
// "zipbmp" entry holds it.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <string>

namespace skivora::test {

inline std::string plainPngBytes(int width, int height, QRgb colour)
{
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes.toStdString();
}

} // namespace skivora::test
