#pragma once
// A canvas that keeps every drawing call with the stroke or fill it was made with, for tests
// that check what a painter draws: colours, widths, dashes and sizes in canvas pixels.
#include "platform/CanvasPainter.h"

#include <string>
#include <vector>

namespace skivora::test {

class CallRecordingPainter : public CanvasPainter {
public:
  enum class Op { Clear, Line, Path, FillPath, Rect, FillRect, Ellipse, FillEllipse, Text };
  struct Call {
    Op op = Op::Clear;
    CanvasStroke stroke;
    TAlphaColor fill = 0;
    TPointF a, b;   // a line's ends
    TRectF rect;    // a rectangle, an ellipse's box, a path's bounds
    TPathData path; // a path as drawn
    float opacity = 1.0f;
    std::string text; // a text's words
  };
  std::vector<Call> calls;

  explicit CallRecordingPainter(float width = 1000.0f, float height = 800.0f) : m_width(width), m_height(height) {}

  std::vector<Call> of(Op op) const
  {
    std::vector<Call> found;
    for (const Call& c : calls)
      if (c.op == op) found.push_back(c);
    return found;
  }

  float width() const override { return m_width; }
  float height() const override { return m_height; }
  void clear(TAlphaColor color) override
  {
    Call c;
    c.op = Op::Clear;
    c.fill = color;
    calls.push_back(c);
  }
  void drawLine(const TPointF& a, const TPointF& b, float opacity) override
  {
    Call& c = add(Op::Line, opacity);
    c.a = a;
    c.b = b;
  }
  void drawPath(const TPathData& path, float opacity) override
  {
    Call& c = add(Op::Path, opacity);
    c.path = path;
    c.rect = path.GetBounds();
  }
  void fillPath(const TPathData& path, float opacity) override
  {
    Call& c = add(Op::FillPath, opacity);
    c.path = path;
    c.rect = path.GetBounds();
  }
  void drawRect(const TRectF& rect, float opacity) override { add(Op::Rect, opacity).rect = rect; }
  void fillRect(const TRectF& rect, float opacity) override { add(Op::FillRect, opacity).rect = rect; }
  void drawEllipse(const TRectF& rect, float opacity) override { add(Op::Ellipse, opacity).rect = rect; }
  void fillEllipse(const TRectF& rect, float opacity) override { add(Op::FillEllipse, opacity).rect = rect; }
  TPointF textExtent(std::string_view text) const override { return {8.0f * float(text.size()), 16.0f}; }
  void fillText(const TRectF& rect, std::string_view text, float opacity) override
  {
    Call& c = add(Op::Text, opacity);
    c.rect = rect;
    c.text = text;
  }
  TPathData textOutline(std::string_view) const override { return {}; }

private:
  float m_width, m_height;

  Call& add(Op op, float opacity)
  {
    Call c;
    c.op = op;
    c.stroke = stroke;
    c.fill = fillColor;
    c.opacity = opacity;
    calls.push_back(c);
    return calls.back();
  }
};

} // namespace skivora::test
