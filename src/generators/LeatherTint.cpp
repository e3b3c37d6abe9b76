/*
 * Samples a picture for its average colour, turns that and a target colour into one lookup table
 * per channel, then recolours pixels by table lookup alone.
 */
#include "generators/LeatherTint.h"

#include <algorithm>
#include <cmath>

namespace skivora {
namespace {

// Samples across each side of the picture when averaging.
constexpr int kAverageSamples = 64;
constexpr LeatherAverage kNaturalAverage{187, 142, 123};

} // namespace

LeatherAverage AverageLeatherColour(const uint32_t* pixels, int width, int height, int stride)
{
  if (!pixels || width <= 0 || height <= 0) return kNaturalAverage;
  // Whole-number division, so 64 is no upper limit: a width of 200 steps by 3 and samples 67
  // columns.
  const int stepX = std::max(1, width / kAverageSamples);
  const int stepY = std::max(1, height / kAverageSamples);
  double r = 0, g = 0, b = 0;
  long count = 0;
  for (int y = 0; y < height; y += stepY) {
    const uint32_t* row = pixels + size_t(y) * size_t(stride);
    for (int x = 0; x < width; x += stepX) {
      const uint32_t p = row[x];
      r += (p >> 16) & 0xFF;
      g += (p >> 8) & 0xFF;
      b += p & 0xFF;
      ++count;
    }
  }
  return {r / count, g / count, b / count};
}

LeatherTint::LeatherTint(const TDyeRGB& colour, const LeatherAverage& average)
{
  for (int c = 0; c < 3; ++c) {
    // The floor of 1 keeps a black channel from dividing by zero.
    const double factor = colour[c] / std::max(1.0, average[c]);
    // Capped before the cast, as a byte cannot hold more than 255. Target 71 over average 142
    // halves each value: 142 becomes 71, and 5 becomes 2.5, stored as 2.
    for (int v = 0; v < 256; ++v) m_table[c][v] = uint8_t(std::nearbyint(std::min(255.0, v * factor)));
  }
}

uint32_t LeatherTint::tinted(uint32_t pixel) const
{
  return 0xFF000000u | uint32_t(m_table[0][(pixel >> 16) & 0xFF]) << 16 |
         uint32_t(m_table[1][(pixel >> 8) & 0xFF]) << 8 | uint32_t(m_table[2][pixel & 0xFF]);
}

void LeatherTint::apply(const uint32_t* src, int srcStride, uint32_t* dst, int dstStride, int width, int height) const
{
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = src + size_t(y) * size_t(srcStride);
    uint32_t* out = dst + size_t(y) * size_t(dstStride);
    // Each pixel is read before its own place is written, so src and dst may be the same buffer
    // with equal strides.
    for (int x = 0; x < width; ++x) out[x] = tinted(in[x]);
  }
}

} // namespace skivora
