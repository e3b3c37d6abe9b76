#pragma once
// The first bytes of pictures of a given size, up to where each format states its size: all that
// the model reads of a picture. PNG, BMP (a Windows information header) and JPEG (the start, an
// APP0 and an APP1 segment before the frame header) all stand here.
#include <cstdint>
#include <functional>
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

inline void appendLittleEndian(std::string& out, uint64_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

inline void appendBigEndian16(std::string& out, uint32_t v)
{
  out += char(v >> 8 & 0xFF);
  out += char(v & 0xFF);
}

// A BMP file header and a 40-byte information header; a negative height stores the rows top down.
inline std::string bmpHeader(uint32_t w, int32_t h)
{
  std::string b = "BM";
  appendLittleEndian(b, 0, 4); // file size, not read
  appendLittleEndian(b, 0, 4);
  appendLittleEndian(b, 54, 4); // the pixels' offset
  appendLittleEndian(b, 40, 4);
  appendLittleEndian(b, w, 4);
  appendLittleEndian(b, uint32_t(h), 4);
  appendLittleEndian(b, 1, 2);  // planes
  appendLittleEndian(b, 24, 2); // bits a pixel
  b += std::string(24, '\0');
  return b;
}

// A JPEG's segment: marker, length, data.
inline std::string jpegSegment(uint8_t marker, const std::string& data)
{
  std::string s = "\xFF";
  s += char(marker);
  appendBigEndian16(s, uint32_t(data.size() + 2));
  return s + data;
}

// The start of a JPEG up to its frame header (baseline, or another kind such as 0xC2,
// progressive), with `metadata` bytes of APP1 segments before it.
inline std::string jpegHeader(uint32_t w, uint32_t h, uint8_t frame = 0xC0, size_t metadata = 16)
{
  std::string b = "\xFF\xD8";
  b += jpegSegment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  for (size_t left = metadata; left > 0;) {
    const size_t part = left < 65000 ? left : 65000;
    b += jpegSegment(0xE1, std::string(part, 'x'));
    left -= part;
  }
  std::string sof = "\x08";
  appendBigEndian16(sof, h);
  appendBigEndian16(sof, w);
  sof += std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10);
  return b + jpegSegment(frame, sof);
}

// A header maker of one format, for tables of cases over the formats.
struct PictureHeaderMaker {
  const char* format;
  std::function<std::string(uint32_t, uint32_t)> make;
};
inline const PictureHeaderMaker kHeaderMakers[] = {
    {"PNG", [](uint32_t w, uint32_t h) { return pngHeader(w, h); }},
    {"BMP", [](uint32_t w, uint32_t h) { return bmpHeader(w, int32_t(h)); }},
    {"JPEG", [](uint32_t w, uint32_t h) { return jpegHeader(w, h); }},
};

} // namespace skivora::test
