#pragma once

#include <QImage>
#include <QRectF>
#include <QTransform>

namespace skivora::ui {

// Where the painter puts a picture drawn unstretched into target, its corner rounded to whole
// pixels: the same pixels the painter gives for the target itself, by its quick way. From a
// corner between pixels it takes a way several times slower to put them there. A stretched
// picture, or a painter that scales, turns or moves by part of a pixel, keeps its target.
QRectF wholePixelTarget(const QRectF& target, const QImage& picture, const QTransform& device);

} // namespace skivora::ui
