#pragma once
// A canvas of a given size that draws nothing and measures every text as empty, for tests whose
// painter keeps only the few calls they look at: they override just those.
#include "platform/CanvasPainter.h"

#include <string_view>

namespace skivora::test {

class NullPainter : public CanvasPainter {
public:
  explicit NullPainter(float width = 800.0f, float height = 600.0f) : m_width(width), m_height(height) {}

  float width() const override { return m_width; }
  float height() const override { return m_height; }
  void clear(TAlphaColor) override {}
  void drawLine(const TPointF&, const TPointF&, float) override {}
  void drawPath(const TPathData&, float) override {}
  void fillPath(const TPathData&, float) override {}
  void drawRect(const TRectF&, float) override {}
  void fillRect(const TRectF&, float) override {}
  void drawEllipse(const TRectF&, float) override {}
  void fillEllipse(const TRectF&, float) override {}
  TPointF textExtent(std::string_view) const override { return {}; }
  void fillText(const TRectF&, std::string_view, float) override {}
  TPathData textOutline(std::string_view) const override { return {}; }

private:
  float m_width;
  float m_height;
};

} // namespace skivora::test
