#pragma once
// Pictures made to cost memory: a ZIP archive whose one entry is a picture's header followed by
// zeros, as large as asked (256 MiB packs into a quarter of a megabyte). The archive is written as
// it is packed, so making one never holds the unpacked entry.
#include "document/Backdrop.h"
#include "platform/Base64.h"
#include "platform/Json.h"
#include "support/DeflateSupport.h"
#include "support/PictureBytes.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <zlib.h>

namespace skivora::test {

// The archive of one entry: `start`, then zeros up to entryBytes in all.
inline std::string zipOfZeroPaddedEntry(const std::string& start, uint64_t entryBytes, const std::string& name)
{
  if (entryBytes < start.size() || entryBytes >= 0xFFFFFFFFull) throw std::invalid_argument("entry size");
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
  std::string packed;
  uLong crc = crc32(0, nullptr, 0);
  std::string out(1 << 16, '\0');
  const std::string zeros(1 << 20, '\0');
  const auto feed = [&](const char* data, size_t size, int flush) { deflateInto(z, {data, size}, flush, out, packed); };
  crc = crc32(crc, reinterpret_cast<const Bytef*>(start.data()), uInt(start.size()));
  feed(start.data(), start.size(), Z_FULL_FLUSH);
  // After a full flush nothing refers back: every megabyte of zeros packs into the same bytes,
  // which are made once and repeated.
  uint64_t left = entryBytes - start.size();
  const uLong zerosCrc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.data()), uInt(zeros.size()));
  if (left > zeros.size()) {
    const size_t before = packed.size();
    feed(zeros.data(), zeros.size(), Z_FULL_FLUSH);
    const std::string block = packed.substr(before);
    crc = crc32_combine(crc, zerosCrc, z_off_t(zeros.size()));
    left -= zeros.size();
    for (; left > zeros.size(); left -= zeros.size()) {
      packed += block;
      crc = crc32_combine(crc, zerosCrc, z_off_t(zeros.size()));
    }
  }
  crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), uInt(left));
  feed(zeros.data(), size_t(left), Z_FINISH);
  deflateEnd(&z);

  const auto header = [&](bool central) {
    std::string h;
    appendLittleEndian(h, central ? 0x02014b50 : 0x04034b50, 4);
    if (central) appendLittleEndian(h, 20, 2); // made by
    appendLittleEndian(h, 20, 2);              // needed
    appendLittleEndian(h, 0, 2);               // flags
    appendLittleEndian(h, 8, 2);               // Deflate
    appendLittleEndian(h, 0, 2);               // time
    appendLittleEndian(h, 0x21, 2);            // 1980-01-01
    appendLittleEndian(h, crc, 4);
    appendLittleEndian(h, packed.size(), 4);
    appendLittleEndian(h, entryBytes, 4);
    appendLittleEndian(h, name.size(), 2);
    appendLittleEndian(h, 0, 2); // extra
    if (central) {
      appendLittleEndian(h, 0, 2); // comment
      appendLittleEndian(h, 0, 2); // disk
      appendLittleEndian(h, 0, 2); // internal attributes
      appendLittleEndian(h, 0, 4); // external attributes
      appendLittleEndian(h, 0, 4); // the local header's offset
    }
    return h + name;
  };
  std::string zip = header(false) + packed;
  const std::string central = header(true);
  const uint64_t centralAt = zip.size();
  zip += central;
  appendLittleEndian(zip, 0x06054b50, 4);
  appendLittleEndian(zip, 0, 2);
  appendLittleEndian(zip, 0, 2);
  appendLittleEndian(zip, 1, 2);
  appendLittleEndian(zip, 1, 2);
  appendLittleEndian(zip, central.size(), 4);
  appendLittleEndian(zip, centralAt, 4);
  appendLittleEndian(zip, 0, 2);
  return zip;
}

// A "zipbmp" text whose picture has the header and unpacks to entryBytes (header and zeros).
inline std::string zeroPaddedPictureText(const std::string& header, uint64_t entryBytes)
{
  return Base64Encode(zipOfZeroPaddedEntry(header, entryBytes, "trace_image.bmp"), 76);
}

// The same of a PNG that states w × h pixels.
inline std::string zeroPaddedPictureText(uint32_t w, uint32_t h, uint64_t entryBytes)
{
  return zeroPaddedPictureText(pngHeader(w, h), entryBytes);
}

// The picture of the reports: 10,000 × 10,000 pixels stated, 256 MiB of zeros.
inline constexpr uint64_t kHostileEntryBytes = 256ull << 20;
inline std::string hostilePictureText()
{
  return zeroPaddedPictureText(10000, 10000, kHostileEntryBytes);
}

// A stored backdrop object holding the picture text.
inline JsonValue backdropObject(const std::string& name, const std::string& zipbmp)
{
  JsonValue b = JsonValue::object();
  b["fullpath"] = name;
  b["topleft"] = JsonValue::array({0.0, 0.0});
  b["angle"] = "0.0";
  b["rotc"] = JsonValue::array({1.0, 1.0});
  b["dpi"] = "300.0";
  b["w"] = "2.0";
  b["h"] = "2.0";
  b["zipbmp"] = zipbmp;
  return b;
}

} // namespace skivora::test
