#pragma once

#include "geometry/SKPath.h"

#include <cstddef>

namespace skivora {

// A pass over thousands of shapes waits on memory at each one, as they lie apart: the pass asks
// for the shapes this far ahead of the one it reads, and for what they hold elsewhere (which can
// only be asked for once the shape itself is in) half as far ahead.
constexpr size_t kShapesAhead = 8;
constexpr size_t kHeldAhead = 4;

// Asks for every cache line of a shape.
inline void prefetchShape(const TSK_Path* shape)
{
  const char* bytes = reinterpret_cast<const char*>(shape);
  for (size_t offset = 0; offset < sizeof(TSK_Path); offset += 64) __builtin_prefetch(bytes + offset);
}

// Asks for a shape's outline points.
inline void prefetchOutline(const TSK_Path& shape)
{
  __builtin_prefetch(shape.Data().points().data());
}

} // namespace skivora
