/*
 * Reads and writes ZIP archives in memory by giving minizip file callbacks that work on a byte
 * string. Opening an archive walks its directory once and records, under one index, what callers
 * see of an entry and where minizip finds it again. A read jumps to that place, unpacks and closes
 * the entry; all reads of one reader share minizip's current entry and the stream position,
 * although they are const. Writing runs the same callbacks over an empty string and returns it
 * once the archive is closed.
 */
#include "platform/ZipArchive.h"

#include <algorithm>
#include <cstring>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

namespace skivora {

namespace {

// One growing or fixed byte buffer behind minizip's file callbacks.
struct MemoryStream {
  std::string bytes;
  // May lie past the end after a seek: a read there gives nothing, a write first fills the gap
  // with zeros.
  uint64_t pos = 0;
};

// The stream is the opaque pointer itself; name and mode are ignored, and neither bytes nor
// position are reset.
voidpf ZCALLBACK memOpen(voidpf opaque, const void*, int)
{
  return opaque;
}

uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size)
{
  auto* s = static_cast<MemoryStream*>(stream);
  if (s->pos >= s->bytes.size()) return 0;
  const uint64_t n = std::min<uint64_t>(size, s->bytes.size() - s->pos);
  std::memcpy(buf, s->bytes.data() + s->pos, n);
  s->pos += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK memWrite(voidpf, voidpf stream, const void* buf, uLong size)
{
  auto* s = static_cast<MemoryStream*>(stream);
  if (s->pos > s->bytes.size()) s->bytes.resize(s->pos);
  const auto* p = static_cast<const char*>(buf);
  // minizip goes back to complete an entry's header after its data, so a write may fall on bytes
  // already there. With 10 bytes held, position 8 and size 5, two are overwritten and three
  // appended, which leaves the position at 13.
  const uint64_t overlap = std::min<uint64_t>(size, s->bytes.size() - s->pos);
  std::memcpy(s->bytes.data() + s->pos, p, overlap);
  s->bytes.append(p + overlap, size - overlap);
  s->pos += size;
  return size;
}

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream)
{
  return static_cast<MemoryStream*>(stream)->pos;
}

long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
  auto* s = static_cast<MemoryStream*>(stream);
  uint64_t base = 0;
  switch (origin) {
  case ZLIB_FILEFUNC_SEEK_SET:
    base = 0;
    break;
  case ZLIB_FILEFUNC_SEEK_CUR:
    base = s->pos;
    break;
  case ZLIB_FILEFUNC_SEEK_END:
    base = s->bytes.size();
    break;
  default:
    return -1;
  }
  // The offset is unsigned, so a seek only goes forward from its base; a sum beyond 64 bits is
  // refused before it can wrap.
  if (offset > UINT64_MAX - base) return -1;
  s->pos = base + offset;
  return 0;
}

// Nothing to release: the string belongs to the stream's owner, and WriteZip still reads it after
// closing.
int ZCALLBACK memClose(voidpf, voidpf)
{
  return 0;
}
int ZCALLBACK memError(voidpf, voidpf)
{
  return 0;
}

zlib_filefunc64_def memoryFunctions(MemoryStream& stream)
{
  zlib_filefunc64_def f{};
  f.zopen64_file = memOpen;
  f.zread_file = memRead;
  f.zwrite_file = memWrite;
  f.ztell64_file = memTell;
  f.zseek64_file = memSeek;
  f.zclose_file = memClose;
  f.zerror_file = memError;
  // The table keeps the stream's address, so the stream must stay in place for as long as the
  // archive is open.
  f.opaque = &stream;
  return f;
}

std::time_t fromDosTime(const tm_unz& t)
{
  std::tm tm{};
  tm.tm_year = static_cast<int>(t.tm_year) - 1900;
  tm.tm_mon = static_cast<int>(t.tm_mon);
  tm.tm_mday = static_cast<int>(t.tm_mday);
  tm.tm_hour = static_cast<int>(t.tm_hour);
  tm.tm_min = static_cast<int>(t.tm_min);
  tm.tm_sec = static_cast<int>(t.tm_sec);
  // Lets mktime work out whether daylight saving time held on that date, which the archive does
  // not store.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

tm_zip toDosTime(std::time_t time)
{
  std::tm tm{};
  localtime_r(&time, &tm);
  tm_zip z{};
  // DOS dates begin in 1980. Only the year is raised, so 3 June 1975 becomes 3 June 1980.
  z.tm_year = static_cast<uInt>(std::max(tm.tm_year + 1900, 1980));
  z.tm_mon = static_cast<uInt>(tm.tm_mon);
  z.tm_mday = static_cast<uInt>(tm.tm_mday);
  z.tm_hour = static_cast<uInt>(tm.tm_hour);
  z.tm_min = static_cast<uInt>(tm.tm_min);
  z.tm_sec = static_cast<uInt>(tm.tm_sec);
  return z;
}

} // namespace

// Closes an open archive whatever way the reader is left, the constructor's throws included.
struct UnzCloser {
  void operator()(void* file) const { unzClose(file); }
};
using UnzHandle = std::unique_ptr<void, UnzCloser>;

struct ZipReader::Impl {
  MemoryStream stream;
  zlib_filefunc64_def functions{};
  UnzHandle handle; // declared after the stream it reads, so it is closed first
  std::vector<unz64_file_pos> positions;
  unzFile file() const { return handle.get(); }
};

ZipReader::ZipReader(std::string bytes) : m_impl(std::make_unique<Impl>())
{
  // The bytes must be in place before the open call, which already searches them for the
  // directory.
  m_impl->stream.bytes = std::move(bytes);
  m_impl->functions = memoryFunctions(m_impl->stream);
  m_impl->handle.reset(unzOpen2_64("memory", &m_impl->functions));
  if (!m_impl->handle) throw ZipError("The data is not a ZIP archive.");
  // A damaged directory cannot make this loop endless: minizip walks the stated entry count.
  for (int rc = unzGoToFirstFile(m_impl->file()); rc == UNZ_OK; rc = unzGoToNextFile(m_impl->file())) {
    unz_file_info64 info{};
    char name[4096];
    if (unzGetCurrentFileInfo64(m_impl->file(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
      throw ZipError("The ZIP archive's directory is damaged.");
    // The saved position lets a later read jump straight to the entry instead of walking the
    // directory again.
    unz64_file_pos pos{};
    unzGetFilePos64(m_impl->file(), &pos);
    m_impl->positions.push_back(pos);
    // A name too long for the buffer would come out cut; it is kept empty, which no reader takes.
    const std::string text = info.size_filename < sizeof name ? std::string(name, info.size_filename) : std::string();
    m_entries.push_back({text, info.uncompressed_size, fromDosTime(info.tmu_date)});
  }
}

// Defaulted here because destroying the unique_ptr needs the complete Impl.
ZipReader::~ZipReader() = default;

std::string ZipReader::read(size_t index, uint64_t maxSize) const
{
  if (index >= m_entries.size()) throw ZipError("No such ZIP entry.");
  const std::string& name = m_entries[index].name;
  if (m_entries[index].size > maxSize) throw ZipError("The ZIP entry \"" + name + "\" is too large.");
  // A copy, because minizip takes a non-const pointer.
  unz64_file_pos pos = m_impl->positions[index];
  if (unzGoToFilePos64(m_impl->file(), &pos) != UNZ_OK || unzOpenCurrentFile(m_impl->file()) != UNZ_OK)
    throw ZipError("The ZIP entry \"" + name + "\" cannot be opened.");
  std::string data;
  // The reader gives no more than the stated size, so the string never grows past it.
  data.reserve(static_cast<size_t>(m_entries[index].size));
  char buffer[65536];
  int n = 0;
  // Zero ends the entry and a negative count is an error. Both leave the loop, and the test after
  // it closes the entry before it looks at n, so no entry stays open.
  while ((n = unzReadCurrentFile(m_impl->file(), buffer, sizeof buffer)) > 0) {
    // Tested before the append, so data never holds more than maxSize bytes.
    if (data.size() + static_cast<uint64_t>(n) > maxSize) {
      unzCloseCurrentFile(m_impl->file());
      throw ZipError("The ZIP entry \"" + name + "\" is too large.");
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  // Closing checks the CRC of a fully read entry.
  if (unzCloseCurrentFile(m_impl->file()) != UNZ_OK || n < 0)
    throw ZipError("The ZIP entry \"" + name + "\" is damaged.");
  return data;
}

std::string ZipReader::readStart(size_t index, size_t count) const
{
  if (index >= m_entries.size()) throw ZipError("No such ZIP entry.");
  const std::string& name = m_entries[index].name;
  unz64_file_pos pos = m_impl->positions[index];
  if (unzGoToFilePos64(m_impl->file(), &pos) != UNZ_OK || unzOpenCurrentFile(m_impl->file()) != UNZ_OK)
    throw ZipError("The ZIP entry \"" + name + "\" cannot be opened.");
  // Asking for 100 bytes of a 40-byte entry makes a string of 40.
  std::string data(std::min<uint64_t>(count, m_entries[index].size), '\0');
  size_t got = 0;
  while (got < data.size()) {
    const unsigned want = static_cast<unsigned>(std::min<size_t>(data.size() - got, 65536));
    const int n = unzReadCurrentFile(m_impl->file(), data.data() + got, want);
    // An error ends the loop like the end of the data does; the bytes unpacked until then are
    // returned.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  unzCloseCurrentFile(m_impl->file());
  data.resize(got);
  return data;
}

std::string WriteZip(const std::vector<ZipEntryData>& entries)
{
  MemoryStream stream;
  zlib_filefunc64_def functions = memoryFunctions(stream);
  zipFile zip = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zip) throw ZipError("A ZIP archive cannot be made.");
  for (const ZipEntryData& e : entries) {
    zip_fileinfo info{};
    info.tmz_date = toDosTime(e.modified);
    const bool folder = !e.name.empty() && e.name.back() == '/';
    // Zip64 must be chosen before the data is written, since the entry's header goes out first and
    // its plain size fields have 32 bits.
    const bool large = e.data.size() >= 0xFFFFFFFFull;
    int rc = zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, folder ? 0 : Z_DEFLATED,
                                   folder ? 0 : Z_DEFAULT_COMPRESSION, large ? 1 : 0);
    if (rc == ZIP_OK && !e.data.empty()) {
      // minizip takes the length as an unsigned int, so data goes in pieces of at most 1 GiB: 2.5
      // GiB makes three calls.
      for (size_t off = 0; rc == ZIP_OK && off < e.data.size(); off += 1u << 30) {
        const size_t n = std::min<size_t>(e.data.size() - off, 1u << 30);
        rc = zipWriteInFileInZip(zip, e.data.data() + off, static_cast<unsigned>(n));
      }
    }
    if (rc == ZIP_OK) rc = zipCloseFileInZip(zip);
    if (rc != ZIP_OK) {
      // The handle is a plain pointer here, so it has to be closed by hand before the throw.
      zipClose(zip, nullptr);
      throw ZipError("The ZIP entry \"" + e.name + "\" cannot be written.");
    }
  }
  // Closing writes the central directory, so the bytes form a whole archive only after this.
  if (zipClose(zip, nullptr) != ZIP_OK) throw ZipError("A ZIP archive cannot be made.");
  return stream.bytes;
}

} // namespace skivora
