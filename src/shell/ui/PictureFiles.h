#pragma once
// Pictures the user opens (trace pictures, leather photographs): a file is decoded only when it
// is a regular file within the size limits and its header states a size within the pixel limit.
#include <QByteArray>
#include <QImage>
#include <filesystem>

namespace skivora::ui {

// The picture of the file, turned as its metadata says; a null image when the file is not a
// regular file, is too large, states too many pixels or does not decode.
QImage readCheckedPicture(const std::filesystem::path& file);

// The picture as PNG bytes; empty when it cannot be written.
QByteArray pngBytes(const QImage& image);

} // namespace skivora::ui
