#pragma once
// Tints a picture of natural leather to a predicted dye colour: each channel is scaled so that the
// picture's average colour becomes the predicted one, and the grain stays.
//
// Pixels are 32-bit words 0xAARRGGBB, rows `stride` words apart.
#include "generators/DyeMixer.h"

#include <array>
#include <cstdint>

namespace skivora {

// Average colour of a picture, 0..255 per channel: R, G, B.
using LeatherAverage = std::array<double, 3>;

// The average over a grid of samples, every (width / 64)-th column (at least every column) of
// every (height / 64)-th row; the natural leather's 187, 142, 123 for an empty picture.
LeatherAverage AverageLeatherColour(const uint32_t* pixels, int width, int height, int stride);

class LeatherTint {
public:
  // Channel factors colour / average (the average at least 1).
  LeatherTint(const TDyeRGB& colour, const LeatherAverage& average);

  // One pixel: every channel scaled, at most 255, rounded halves to even; alpha 255.
  uint32_t tinted(uint32_t pixel) const;
  void apply(const uint32_t* src, int srcStride, uint32_t* dst, int dstStride, int width, int height) const;

private:
  // The scaled value of every byte, per channel.
  std::array<std::array<uint8_t, 256>, 3> m_table{};
};

} // namespace skivora
