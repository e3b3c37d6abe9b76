#pragma once

#include "platform/AlphaColor.h"

#include <QImage>

namespace skivora::ui {

// The picture drawn over an opaque background, as a canvas cleared to that background and the
// picture drawn onto it give, placed and stretched as that picture would be: one copy where
// the two took a fill and a blend of every pixel. A null picture over a background that shows
// through. Drawn into `over`, whose memory serves again when it has the size.
void paintPictureOver(QImage& over, const QImage& picture, TAlphaColor background);

} // namespace skivora::ui
