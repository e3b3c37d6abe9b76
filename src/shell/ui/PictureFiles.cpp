#include "shell/ui/PictureFiles.h"

#include "document/Backdrop.h"

#include <QBuffer>
#include <QImageReader>

namespace skivora::ui {

namespace fs = std::filesystem;

QImage readCheckedPicture(const fs::path& file)
{
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(file, ec)) || fs::file_size(file, ec) > kMaxBackdropFileBytes || ec) return {};
  QImageReader reader(QString::fromStdString(file.string()));
  const QSize size = reader.size(); // from the header: nothing decoded yet
  if (!size.isValid() || uint64_t(size.width()) * uint64_t(size.height()) > kMaxBackdropPixels) return {};
  reader.setAutoTransform(true);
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
