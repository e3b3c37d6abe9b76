#pragma once
// The drawing surface the canvas paints on, in canvas pixels (y down). Like a canvas of a
// toolkit it carries a current stroke, fill and font size that the drawing calls use; the
// painting code sets them step by step. Opacity multiplies the colours' own alpha.
//
// The window paints through a QPainter-backed implementation; tests can record the calls. It
// sits with the platform types so that model code below the canvas (the tangent scenes) paints
// through it as well.
#include "platform/AlphaColor.h"
#include "platform/PathData.h"
#include "platform/PointF.h"
#include "platform/StrokeDash.h"

#include <memory>
#include <string_view>

namespace skivora {

// A picture a canvas of the window can paint (a decoded image). The model only passes it along.
class CanvasPicture {
public:
  virtual ~CanvasPicture() = default;
};

// A path filled with a picture repeated across the canvas.
struct CanvasPictureFill {
  std::shared_ptr<const CanvasPicture> tile;
  TPointF origin;   // canvas point of a tile's top-left corner
  TPointF tileSize; // canvas pixels one tile covers (its picture may have fewer pixels)
  bool operator==(const CanvasPictureFill&) const = default;
};

struct CanvasStroke {
  TAlphaColor color = 0xFF000000;
  // Pixels; 0 or less draws nothing (a line type left out of printing).
  float thickness = 1.0f;
  TStrokeDash dash = TStrokeDash::Solid;
  bool operator==(const CanvasStroke&) const = default;
};

class CanvasPainter {
public:
  virtual ~CanvasPainter() = default;

  CanvasStroke stroke;
  TAlphaColor fillColor = 0xFFFFFFFF;
  float fontSize = 12.0f;

  // Logical size in canvas pixels and device pixels per canvas pixel.
  virtual float width() const = 0;
  virtual float height() const = 0;
  virtual float deviceScale() const { return 1.0f; }

  virtual void clear(TAlphaColor color) = 0;
  virtual void drawLine(const TPointF& a, const TPointF& b, float opacity) = 0;
  virtual void drawPath(const TPathData& path, float opacity) = 0;
  virtual void fillPath(const TPathData& path, float opacity) = 0;
  // A path the caller no longer needs; a canvas that keeps paths takes it over.
  virtual void drawPath(TPathData&& path, float opacity) { drawPath(static_cast<const TPathData&>(path), opacity); }
  virtual void fillPath(TPathData&& path, float opacity) { fillPath(static_cast<const TPathData&>(path), opacity); }
  // The path filled with the fill colour, then drawn with the stroke, each at its own opacity
  // (a shaded outline); a canvas that keeps paths keeps this one once.
  virtual void fillAndDrawPath(TPathData&& path, float fillOpacity, float drawOpacity)
  {
    fillPath(path, fillOpacity);
    drawPath(std::move(path), drawOpacity);
  }
  // Separate straight lines in the current stroke, one for each point of the list and the point
  // after it (MoveTo, LineTo, MoveTo, LineTo, ...): many short lines at once, which a canvas may
  // draw faster than as many calls or as one path.
  virtual void drawLines(const TPathData& pairs, float opacity)
  {
    for (int i = 0; i + 1 < pairs.Count(); i += 2) drawLine(pairs.Points(i).Point, pairs.Points(i + 1).Point, opacity);
  }
  virtual void drawLines(TPathData&& pairs, float opacity) { drawLines(static_cast<const TPathData&>(pairs), opacity); }
  // The path filled with a picture; a canvas that cannot paint pictures fills it with the fill
  // colour.
  virtual void fillPathWithPicture(const TPathData& path, const CanvasPictureFill& fill, float opacity)
  {
    (void)fill;
    fillPath(path, opacity);
  }
  // Square corners.
  virtual void drawRect(const TRectF& rect, float opacity) = 0;
  virtual void fillRect(const TRectF& rect, float opacity) = 0;
  virtual void drawEllipse(const TRectF& rect, float opacity) = 0;
  virtual void fillEllipse(const TRectF& rect, float opacity) = 0;

  // Width and height of a one-line text at the current font size.
  virtual TPointF textExtent(std::string_view text) const = 0;
  // The text in the fill colour, centred both ways in the rectangle, no word wrap.
  virtual void fillText(const TRectF& rect, std::string_view text, float opacity) = 0;
  // The text's glyph outlines at the current font size, its layout box's top-left at (0, 0).
  virtual TPathData textOutline(std::string_view text) const = 0;
};

} // namespace skivora
