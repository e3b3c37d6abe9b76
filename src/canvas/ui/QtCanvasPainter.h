#pragma once
// The canvas painter on a QPainter: the window's canvas, the rulers, the grid picture and
// offscreen images all paint through it. Antialiased; dashes are multiples of the line width
// (dash 3:1, dot 1:1) with flat ends.
#include "canvas/CanvasPainter.h"
#include "canvas/ui/QtDiscStamps.h"
#include "platform/ui/QtTextOutlineProvider.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QVarLengthArray>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  // paint (used on the window's thread only); without one the painter has its own. The same for
  // stamps, the pictures of small discs, kept by the thread that paints.
  QtCanvasPainter(QPainter& painter, float width, float height, float deviceScale = 1.0f,
                  const QtTextOutlineProvider* fonts = nullptr, QtDiscStamps* stamps = nullptr);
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
  QtDiscStamps m_ownStamps;
  QtDiscStamps& m_stamps;
  // The pens made for strokes, with what they were made from: the shapes of a drawing take turns
  // among a few strokes, and each pen is made once for all the calls that stroke with it.
  std::vector<std::pair<CanvasStroke, QPen>> m_pens;
  size_t m_lastPen = 0;      // the one asked for last, looked at first
  size_t m_nextReplaced = 0; // the one a new stroke takes the place of when all are made
  static constexpr size_t kMostPens = 64;
  // The fill brush last made, with the colour it was made from.
  QBrush m_brush;
  std::optional<TAlphaColor> m_brushColor;
  // No pen and no brush, made once: a stroke clears the brush and a fill the pen on every call.
  const QPen m_noPen{Qt::NoPen};
  const QBrush m_noBrush{Qt::NoBrush};
  // The painter path and the polyline points handed to the painter, kept from call to call so
  // that their memory is taken once.
  QPainterPath m_path;
  QVarLengthArray<QPointF, 64> m_polyline;
  QVarLengthArray<QPointF, 64> m_run;

  // Strokes the polyline in m_polyline with the pen set. A wide solid pen strokes only the pieces
  // that reach what the painter can show: the painter strokes a path whole however little of it
  // shows, so a pile of long outlines would cost their whole length in every band they cross.
  void strokePolyline();

  // Sets pen and opacity for stroking; false when the stroke draws nothing.
  bool beginStroke(float opacity);
  const QPen& penFor(const CanvasStroke& stroke);
  // The path as a painter path, in the painter path kept for the calls.
  QPainterPath& reusedPath(const TPathData& path);
  void beginFill(float opacity);
  QFont labelFont() const;
};

} // namespace skivora::ui
