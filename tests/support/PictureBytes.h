#pragma once
// The signature and header of a PNG of a given size: all that the model reads of a picture.
#include <cstdint>
#include <string>

namespace skivora::test {

inline std::string pngHeader(uint32_t w, uint32_t h)
{
  std::string b = "\x89PNG\r\n\x1a\n";
  b += std::string("\0\0\0\x0dIHDR", 8);
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b += char(v >> shift & 0xFF);
  b += std::string("\x08\x06\0\0\0", 5);
  return b;
}

} // namespace skivora::test
