#pragma once
// Deflating piece by piece into a string, so that large test pictures and archives are made
// without holding their unpacked bytes.
#include <string>
#include <string_view>
#include <zlib.h>

namespace skivora::test {

// Deflates `data` with `flush` on an initialised stream and appends all the stream gives out to
// `packed`; `buffer` is the output window (any non-zero size), reused between calls.
inline void deflateInto(z_stream& z, std::string_view data, int flush, std::string& buffer, std::string& packed)
{
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = uInt(buffer.size());
    deflate(&z, flush);
    packed.append(buffer.data(), buffer.size() - z.avail_out);
  } while (z.avail_out == 0);
}

} // namespace skivora::test
