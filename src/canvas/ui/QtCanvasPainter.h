#pragma once
// The canvas painter on a QPainter: the window's canvas, the rulers, the grid picture and
// offscreen images all paint through it. Antialiased; dashes are multiples of the line width
// (dash 3:1, dot 1:1) with flat ends.
#include "canvas/CanvasPainter.h"
#include "platform/ui/QtTextOutlineProvider.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <optional>
#include <string>

namespace skivora::ui {

QColor toQColor(TAlphaColor color);
QPainterPath toQPainterPath(const TPathData& path);
// Appends the path's subpaths; a path that does not begin with a move starts at the origin.
void appendTo(QPainterPath& out, const TPathData& path);

// A picture for the canvas: an image the window decoded. Read only once made, so the bands of a
// paint may draw it on several threads.
class QtCanvasPicture final : public CanvasPicture {
public:
  explicit QtCanvasPicture(QImage image) : m_image(std::move(image)) {}
  const QImage& image() const { return m_image; }

private:
  QImage m_image;
};

class QtCanvasPainter : public CanvasPainter {
public:
  // The font family of labels; DejaVu Sans stands in where it is missing.
  static constexpr const char* kLabelFontFamily = "Arial";

  // fonts: a text provider that outlives the painter and keeps what it measured from paint to
  // paint (used on the window's thread only); without one the painter has its own.
  QtCanvasPainter(QPainter& painter, float width, float height, float deviceScale = 1.0f,
                  const QtTextOutlineProvider* fonts = nullptr);
  QtCanvasPainter(const QtCanvasPainter&) = delete;
  QtCanvasPainter& operator=(const QtCanvasPainter&) = delete;

  QPainter& qpainter() { return m_painter; }

  float width() const override { return m_width; }
  float height() const override { return m_height; }
  float deviceScale() const override { return m_deviceScale; }

  using CanvasPainter::drawPath;
  using CanvasPainter::fillPath;
  void clear(TAlphaColor color) override;
  void drawLine(const TPointF& a, const TPointF& b, float opacity) override;
  void drawPath(const TPathData& path, float opacity) override;
  using CanvasPainter::drawLines;
  void drawLines(const TPathData& pairs, float opacity) override;
  void fillPath(const TPathData& path, float opacity) override;
  void fillPathWithPicture(const TPathData& path, const CanvasPictureFill& fill, float opacity) override;
  void drawRect(const TRectF& rect, float opacity) override;
  void fillRect(const TRectF& rect, float opacity) override;
  void drawEllipse(const TRectF& rect, float opacity) override;
  void fillEllipse(const TRectF& rect, float opacity) override;
  TPointF textExtent(std::string_view text) const override;
  void fillText(const TRectF& rect, std::string_view text, float opacity) override;
  TPathData textOutline(std::string_view text) const override;

private:
  QPainter& m_painter;
  float m_width;
  float m_height;
  float m_deviceScale;
  QtTextOutlineProvider m_ownFonts;
  const QtTextOutlineProvider& m_fonts;
  // The pen and the fill brush last made, with what they were made from.
  QPen m_pen;
  std::optional<CanvasStroke> m_penStroke;
  QBrush m_brush;
  std::optional<TAlphaColor> m_brushColor;

  // Sets pen and opacity for stroking; false when the stroke draws nothing.
  bool beginStroke(float opacity);
  void beginFill(float opacity);
  QFont labelFont() const;
};

} // namespace skivora::ui
