#pragma once
// Small filled discs (crossing marks, snap and tangent points, preview holes) drawn as copies of
// pictures made once: a canvas shows thousands of them, and filling each as an antialiased
// ellipse costs several times copying its picture. A picture is made for each colour, size (in
// 64ths of a pixel) and eighth of a pixel of the disc's place, so a disc lands at most a
// sixteenth of a pixel from where it was asked for. A disc is copied or filled by the same rule
// wherever it is drawn, so a picture drawn in bands shows what it shows drawn whole.
//
// Not shared between threads: each thread that paints keeps its own.
#include "platform/AlphaColor.h"

#include <QImage>
#include <QRectF>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace skivora::ui {

class QtDiscStamps {
public:
  // The largest disc, in device pixels, drawn from a picture.
  static constexpr double kLargest = 16.0;
  // Places per pixel each way.
  static constexpr int kPlaces = 8;
  // Fills the disc in `rect` (the painter's coordinates) in an opaque colour from its picture, at
  // the painter's opacity; false, drawing nothing, when the painter or the disc does not allow
  // it: then the disc is to be filled as an ellipse.
  bool fill(QPainter& painter, const QRectF& rect, TAlphaColor color);

  // The pictures made so far.
  size_t pictures() const;

private:
  // The pictures of one colour and size, one for each place; a disc mostly comes after one of
  // the same colour and size, so the families are few and looked through in turn.
  struct Family {
    TAlphaColor color = 0;
    uint16_t width = 0;  // in 64ths of a pixel: the edges of a disc drawn at a place given in floats
    uint16_t height = 0; // lie a little nearer or further apart from place to place
    QImage pictures[kPlaces * kPlaces];
  };
  // Enough for the few colours and sizes of a canvas; past it the pictures are made again.
  static constexpr size_t kMostFamilies = 32;
  std::vector<std::unique_ptr<Family>> m_families;
  size_t m_last = 0; // the family asked for last, looked at first

  Family& familyOf(TAlphaColor color, uint16_t width, uint16_t height);
  static QImage picture(const Family& family, int x, int y);
};

} // namespace skivora::ui
