#include "platform/ProcessMemory.h"

// Any header of the C library names the library; without one the test below never holds.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace skivora {

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
  // Blocks up to the largest size the C library allows come from the heap rather than from
  // mappings of their own (a document's text and its parsed form are tens of megabytes)...
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  // ...the heap is not trimmed back when they are freed...
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  // ...and it grows in large steps, so the system is asked seldom.
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
#endif
}

} // namespace skivora
