#pragma once
// The catalogue's rows as constant data, generated at build time from threads.tsv; only the
// catalogue turns them into its records.
#include "stitching/ThreadCatalog.h"

#include <cstddef>

struct ThreadSizeRow {
  const char* name;
  float diameterMm;
  TThreadTwistOverride twist;
  int strands;
  const char* codePrefix;
};

struct ThreadSiteRow {
  const char* name;
  const char* nameJa;
  const char* url;
};

struct ThreadColorRow {
  const char* code;
  const char* name;
  TAlphaColor color;
  TThreadKind kind;
  const TAlphaColor* cycle; // nullptr for solid colours
  std::size_t cycleCount;
  const float* spans; // nullptr when not given
  std::size_t spanCount;
  float blendMm;
};

struct ThreadSeriesRow {
  const char* key;
  const char* brand;
  const char* brandJa;
  const char* series;
  const char* seriesJa;
  const char* material;
  const char* materialJa;
  TThreadTwist twist;
  int strands;
  const ThreadSizeRow* sizes;
  std::size_t sizeCount;
  const ThreadSiteRow* sites;
  std::size_t siteCount;
  const ThreadColorRow* colors;
  std::size_t colorCount;
};

// The series in catalogue order.
const ThreadSeriesRow* builtInThreadSeries(std::size_t& count);
