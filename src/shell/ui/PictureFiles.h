#pragma once
// Pictures the user opens (trace pictures, leather photographs): a file is decoded only when it
// is a regular file within the size limits and its header states a size within the pixel limit.
// Every picture the model accepts can be decoded: Qt's own allocation limit is raised to match.
#include "document/Backdrop.h"

#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <string_view>

namespace skivora::ui {

// The memory, in MiB, that decoding a picture of the model's largest pixel count may take: 8
// bytes a pixel, as a 16-bit PNG with alpha decodes.
inline constexpr int kPictureDecodeLimitMb = int((kMaxBackdropPixels * 8 + (1u << 20) - 1) >> 20);

// Raises Qt's image allocation limit to kPictureDecodeLimitMb (a higher limit stays).
void allowModelPictureSizes();

// The picture of the bytes the model holds (backdrops, leather pictures), in the format their
// header names; a null image when they do not decode to the size the header states.
QImage decodeModelPicture(std::string_view picture);

// The picture of the bytes at the size they are shown, stretched (a list's swatch): a photo
// decodes at a fraction of its pixels where its format allows. Null as decodeModelPicture.
QImage decodeModelPicture(std::string_view picture, QSize shownSize);

// The picture of the file, turned as its metadata says; a null image when the file is not a
// regular file, is too large, states too many pixels or does not decode.
QImage readCheckedPicture(const std::filesystem::path& file);

// Whether the bytes' metadata turns or mirrors their picture (a photo's EXIF orientation other
// than the plain one). A file read is shown so turned, while stored bytes are decoded as they
// stand: such bytes are never stored, the picture shown is.
bool metadataTurnsPicture(std::string_view picture);

// The picture as PNG bytes; empty when it cannot be written. The quality is Qt's: -1 packs
// tightest, higher values pack faster.
QByteArray pngBytes(const QImage& image, int quality = -1);

// A quality that packs a photograph in a fraction of the tightest packing's time, for a file a
// few percent larger.
inline constexpr int kQuickPngQuality = 80;

} // namespace skivora::ui
