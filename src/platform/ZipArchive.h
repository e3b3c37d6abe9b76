#pragma once
// ZIP archives held in memory: reading the entries of an archive's bytes and writing a new
// archive of Deflate-compressed entries. Entry times are the archive's own (local date and time
// to two seconds), given and taken as seconds since the epoch.
#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

class ZipError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct ZipEntryInfo {
  std::string name;       // the stored name's bytes (UTF-8 in our archives)
  uint64_t size = 0;      // uncompressed size as the archive states it
  std::time_t modified{}; // the entry's time
  bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

class ZipReader {
public:
  // Throws ZipError when the bytes are not a ZIP archive.
  explicit ZipReader(std::string bytes);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<ZipEntryInfo>& entries() const { return m_entries; }
  // The entry's bytes. Throws ZipError for a damaged entry or one larger than maxSize (the stated
  // size is checked first, and reading stops at the limit whatever the archive claims).
  std::string read(size_t index, uint64_t maxSize) const;
  // The entry's first bytes, at most count of them, without unpacking the rest (and so without
  // the CRC check of a whole read). Throws ZipError for an entry that cannot be opened.
  std::string readStart(size_t index, size_t count) const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::vector<ZipEntryInfo> m_entries;
};

struct ZipEntryData {
  std::string name; // a name ending in '/' is a folder entry and has no data
  std::string data;
  std::time_t modified{};
};

// The bytes of a new archive holding the entries in order, files compressed with Deflate. The
// same entries give the same bytes.
std::string WriteZip(const std::vector<ZipEntryData>& entries);

} // namespace skivora
