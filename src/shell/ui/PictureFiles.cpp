#include "shell/ui/PictureFiles.h"

#include <QBuffer>
#include <QImageReader>

namespace skivora::ui {

namespace fs = std::filesystem;

void allowModelPictureSizes()
{
  const int limit = QImageReader::allocationLimit();
  if (limit != 0 && limit < kPictureDecodeLimitMb) QImageReader::setAllocationLimit(kPictureDecodeLimitMb);
}

namespace {

const char* formatName(PictureFormat format)
{
  switch (format) {
  case PictureFormat::Png:
    return "PNG";
  case PictureFormat::Bmp:
    return "BMP";
  case PictureFormat::Jpeg:
    return "JPEG";
  case PictureFormat::Gif:
    return "GIF";
  }
  return "";
}

} // namespace

namespace {

QImage decodeChecked(std::string_view picture, QSize shownSize)
{
  // Decoded as the format the model found, and only at the size it checked: a reader that would
  // see another size in the same bytes is not trusted with them.
  const std::optional<PictureHeader> header = CheckedPictureHeader(picture);
  if (!header) return {};
  const QSize size(int(header->width), int(header->height));
  allowModelPictureSizes();
  QByteArray bytes = QByteArray::fromRawData(picture.data(), qsizetype(picture.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, formatName(header->format));
  // Every stored picture is decoded unturned, whatever its metadata says: the size the model
  // checked is the unturned one, and what is stored is the picture as it was shown.
  reader.setAutoTransform(false);
  if (reader.size() != size) return {};
  // A JPEG decodes straight at a fraction of its size; the others are decoded whole, in full
  // colour (a picture with a palette would be dithered), and then stretched.
  const QSize wanted = shownSize.isEmpty() ? size : shownSize;
  if (wanted != size && header->format == PictureFormat::Jpeg) reader.setScaledSize(wanted);
  QImage image = reader.read();
  if (image.size() == wanted) return image;
  if (image.size() != size) return {};
  if (image.colorCount() > 0 || image.depth() < 8) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage decodeModelPicture(std::string_view picture)
{
  return decodeChecked(picture, {});
}

QImage decodeModelPicture(std::string_view picture, QSize shownSize)
{
  return decodeChecked(picture, shownSize);
}

bool metadataTurnsPicture(std::string_view picture)
{
  QByteArray bytes = QByteArray::fromRawData(picture.data(), qsizetype(picture.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return reader.transformation() != QImageIOHandler::TransformationNone;
}

QImage readCheckedPicture(const fs::path& file)
{
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(file, ec)) || fs::file_size(file, ec) > kMaxBackdropFileBytes || ec) return {};
  QImageReader reader(QString::fromStdString(file.string()));
  const QSize size = reader.size(); // from the header: nothing decoded yet
  if (!size.isValid() || uint64_t(size.width()) * uint64_t(size.height()) > kMaxBackdropPixels) return {};
  reader.setAutoTransform(true);
  allowModelPictureSizes();
  return reader.read();
}

QByteArray pngBytes(const QImage& image, int quality)
{
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG", quality)) return {};
  return png;
}

} // namespace skivora::ui
