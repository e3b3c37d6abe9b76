#pragma once
// What the document memory rows share: the pattern file they open, and how they report a peak.
#include "BenchDrawing.h"
#include "CountedHeap.h"
#include "document/DocumentFile.h"
#include "geometry/ShapeList.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <string>

namespace skivora::bench {

// The pattern drawing of `shapes` shapes written by the program; the file's size.
inline uint64_t writePattern(const std::filesystem::path& file, int shapes)
{
  const PrickingIronGroupList groups = patternIrons();
  TShapeList doc;
  doc.clearPrintPagesInfo();
  patternPieces(doc, groups[0]->sharedPrickingIron(), shapes / 10, 200);
  writeDocumentFile(file, doc, {});
  doc.clearAll();
  return std::filesystem::file_size(file);
}

// The peak as multiples of the file, counted by the allocator and as resident memory.
inline void reportMultiples(benchmark::State& state, const char* name, uint64_t file, const PeakMemory& peak)
{
  state.counters[std::string(name) + "_heap_x"] = peak.heap() / double(file);
  state.counters[std::string(name) + "_rss_x"] = peak.rss() / double(file);
}

} // namespace skivora::bench
