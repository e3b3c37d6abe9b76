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

QImage decodeModelPicture(std::string_view png)
{
  if (png.empty()) return {};
  allowModelPictureSizes();
  QByteArray bytes = QByteArray::fromRawData(png.data(), qsizetype(png.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "PNG");
  return reader.read();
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

QByteArray pngBytes(const QImage& image)
{
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG")) return {};
  return png;
}

} // namespace skivora::ui
