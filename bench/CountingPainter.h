#pragma once
// A full-HD canvas that draws nothing and only counts what it is asked to draw, for benchmarks
// that time the work of a painting pass without the cost of any pixels.
#include "platform/CanvasPainter.h"

#include <cstddef>

namespace skivora::bench {

class CountingPainter final : public CanvasPainter {
public:
  size_t lines = 0;      // drawLine calls
  size_t paths = 0;      // drawPath calls
  size_t pathPoints = 0; // the points of the paths drawn
  size_t rects = 0;      // drawRect calls

  // Every stroke drawn, a path counting once per point.
  size_t strokes() const { return lines + pathPoints + rects; }

  float width() const override { return 1920.0f; }
  float height() const override { return 1080.0f; }
  void clear(TAlphaColor) override {}
  void drawLine(const TPointF&, const TPointF&, float) override { ++lines; }
  void drawPath(const TPathData& path, float) override
  {
    ++paths;
    pathPoints += size_t(path.Count());
  }
  void fillPath(const TPathData&, float) override {}
  void drawRect(const TRectF&, float) override { ++rects; }
  void fillRect(const TRectF&, float) override {}
  void drawEllipse(const TRectF&, float) override {}
  void fillEllipse(const TRectF&, float) override {}
  TPointF textExtent(std::string_view) const override { return {}; }
  void fillText(const TRectF&, std::string_view, float) override {}
  TPathData textOutline(std::string_view) const override { return {}; }
};

} // namespace skivora::bench
