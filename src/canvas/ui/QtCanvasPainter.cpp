#include "canvas/ui/QtCanvasPainter.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QTransform>
#include <QVarLengthArray>
#include <QVector>
#include <cmath>

namespace skivora::ui {
namespace {

QVector<qreal> dashPattern(TStrokeDash dash)
{
  switch (dash) {
  case TStrokeDash::Dash:
    return {3, 1};
  case TStrokeDash::Dot:
    return {1, 1};
  case TStrokeDash::DashDot:
    return {3, 1, 1, 1};
  case TStrokeDash::DashDotDot:
    return {3, 1, 1, 1, 1, 1};
  default:
    return {};
  }
}

QString toQString(std::string_view text)
{
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QRectF toQRect(const TRectF& r)
{
  return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom));
}

bool finite(const TPointF& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// A coordinate a painter path takes; it leaves out any other point.
bool pathCoordinate(qreal c)
{
  return std::isfinite(c) && std::fabs(c) < 1e128;
}

// The points of a path made of one move and three or more straight steps, none of them
// repeating the point before it: stroked as a polyline it gives the pixels the painter path
// gives, without building one. False for any other path.
bool plainPolyline(const TPathData& path, QVarLengthArray<QPointF, 64>& out)
{
  const auto& points = path.points();
  if (points.size() < 3 || points[0].Kind != TPathPointKind::MoveTo) return false;
  out.clear();
  out.reserve(qsizetype(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    const TPathPoint& p = points[i];
    if (i > 0 && p.Kind != TPathPointKind::LineTo) return false;
    const QPointF q(p.Point.x, p.Point.y);
    if (!pathCoordinate(q.x()) || !pathCoordinate(q.y())) return false;
    if (i > 0 && q == out.back()) return false;
    out.append(q);
  }
  return true;
}

} // namespace

QColor toQColor(TAlphaColor color)
{
  return QColor::fromRgba(color);
}

QPainterPath toQPainterPath(const TPathData& path)
{
  QPainterPath out;
  out.reserve(path.Count());
  appendTo(out, path);
  return out;
}

void appendTo(QPainterPath& out, const TPathData& path)
{
  const auto& points = path.points();
  for (size_t i = 0; i < points.size(); ++i) {
    const TPathPoint& p = points[i];
    switch (p.Kind) {
    case TPathPointKind::MoveTo:
      out.moveTo(p.Point.x, p.Point.y);
      break;
    case TPathPointKind::LineTo:
      out.lineTo(p.Point.x, p.Point.y);
      break;
    case TPathPointKind::CurveTo:
      if (i + 2 < points.size()) {
        out.cubicTo(p.Point.x, p.Point.y, points[i + 1].Point.x, points[i + 1].Point.y, points[i + 2].Point.x,
                    points[i + 2].Point.y);
        i += 2;
      }
      break;
    case TPathPointKind::Close:
      out.closeSubpath();
      break;
    }
  }
}

QPainterPath& QtCanvasPainter::reusedPath(const TPathData& path)
{
  // Cleared, the path is as a new one is (one move to the origin, odd-even filled) and keeps its
  // memory.
  m_path.clear();
  m_path.reserve(path.Count());
  appendTo(m_path, path);
  return m_path;
}

QtCanvasPainter::QtCanvasPainter(QPainter& painter, float width, float height, float deviceScale,
                                 const QtTextOutlineProvider* fonts, QtDiscStamps* stamps)
    : m_painter(painter), m_width(width), m_height(height), m_deviceScale(deviceScale > 0.0f ? deviceScale : 1.0f),
      m_fonts(fonts ? *fonts : m_ownFonts), m_stamps(stamps ? *stamps : m_ownStamps)
{
  m_painter.setRenderHint(QPainter::Antialiasing, true);
  m_painter.setRenderHint(QPainter::TextAntialiasing, true);
}

const QPen& QtCanvasPainter::penFor(const CanvasStroke& s)
{
  if (m_lastPen < m_pens.size() && m_pens[m_lastPen].first == s) return m_pens[m_lastPen].second;
  for (size_t i = 0; i < m_pens.size(); ++i)
    if (m_pens[i].first == s) {
      m_lastPen = i;
      return m_pens[i].second;
    }
  QPen pen(toQColor(s.color));
  pen.setWidthF(s.thickness);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  if (const auto pattern = dashPattern(s.dash); !pattern.isEmpty()) pen.setDashPattern(pattern);
  if (m_pens.size() < kMostPens) {
    m_pens.emplace_back(s, std::move(pen));
    m_lastPen = m_pens.size() - 1;
  } else {
    m_lastPen = m_nextReplaced;
    m_pens[m_lastPen] = {s, std::move(pen)};
    m_nextReplaced = (m_nextReplaced + 1) % kMostPens;
  }
  return m_pens[m_lastPen].second;
}

bool QtCanvasPainter::beginStroke(float opacity)
{
  const CanvasStroke& s = stroke;
  if (!(s.thickness > 0.0f) || !std::isfinite(s.thickness)) return false;
  // The pen serves again while the stroke is the same: runs of calls with one pen then cost the
  // painter no pen change.
  m_painter.setPen(penFor(s));
  m_painter.setBrush(m_noBrush);
  m_painter.setOpacity(opacity);
  return true;
}

void QtCanvasPainter::beginFill(float opacity)
{
  m_painter.setPen(m_noPen);
  if (!m_brushColor || *m_brushColor != fillColor) {
    m_brush = QBrush(toQColor(fillColor));
    m_brushColor = fillColor;
  }
  m_painter.setBrush(m_brush);
  m_painter.setOpacity(opacity);
}

void QtCanvasPainter::clear(TAlphaColor color)
{
  m_painter.save();
  m_painter.setCompositionMode(QPainter::CompositionMode_Source);
  m_painter.setOpacity(1.0);
  m_painter.fillRect(QRectF(0, 0, m_width, m_height), toQColor(color));
  m_painter.restore();
}

void QtCanvasPainter::drawLine(const TPointF& a, const TPointF& b, float opacity)
{
  if (!finite(a) || !finite(b) || !beginStroke(opacity)) return;
  m_painter.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
}

void QtCanvasPainter::drawLines(const TPathData& pairs, float opacity)
{
  if (pairs.Count() < 2 || !beginStroke(opacity)) return;
  QVarLengthArray<QLineF, 256> lines;
  for (int i = 0; i + 1 < pairs.Count(); i += 2) {
    const TPointF a = pairs.Points(i).Point;
    const TPointF b = pairs.Points(i + 1).Point;
    if (finite(a) && finite(b)) lines.append(QLineF(a.x, a.y, b.x, b.y));
  }
  m_painter.drawLines(lines.constData(), int(lines.size()));
}

void QtCanvasPainter::drawPath(const TPathData& path, float opacity)
{
  if (path.IsEmpty() || !beginStroke(opacity)) return;
  // Most shapes are such polylines; building a painter path for each costs more than the stroke.
  if (plainPolyline(path, m_polyline)) {
    strokePolyline();
    return;
  }
  m_painter.drawPath(reusedPath(path));
}

void QtCanvasPainter::strokePolyline()
{
  const auto whole = [&] { m_painter.drawPolyline(m_polyline.constData(), int(m_polyline.size())); };
  const QPen& pen = m_painter.pen();
  const QPaintDevice* device = m_painter.device();
  bool invertible = false;
  const QTransform toUser = m_painter.worldTransform().inverted(&invertible);
  // A thin pen is stepped along from where the painter cuts it to the picture: cut anywhere else,
  // its pixels would move. A dash pattern would restart at each cut, and where a see-through
  // polyline crosses itself two pieces would be blended twice.
  if (!device || !invertible || !(device->devicePixelRatio() > 0.0) || pen.style() != Qt::SolidLine ||
      pen.isCosmetic() || pen.joinStyle() != Qt::MiterJoin || m_polyline.size() < 2 || m_painter.opacity() < 1.0 ||
      pen.color().alpha() < 255)
    return whole();
  // The drawing's units in a pixel of the picture, along its longer axis.
  const qreal unit = std::max(std::hypot(toUser.m11(), toUser.m12()), std::hypot(toUser.m21(), toUser.m22()));
  const qreal width = pen.widthF();
  if (!(width > 1.5 * unit)) return whole();
  // What the painter shows, and beyond it a margin that no miter, cap or antialiased edge of a
  // piece cut there reaches back across.
  const qreal ratio = device->devicePixelRatio();
  QRectF shown = toUser.mapRect(QRectF(0.0, 0.0, device->width() / ratio, device->height() / ratio));
  if (m_painter.hasClipping()) shown = shown.intersected(m_painter.clipBoundingRect());
  const qreal margin = (pen.miterLimit() + 1.0) * width + 4.0 * unit;
  const QRectF reach = shown.adjusted(-margin, -margin, margin, margin);
  qreal left = m_polyline.front().x(), right = left, top = m_polyline.front().y(), bottom = top;
  for (const QPointF& p : m_polyline) {
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  if (left >= reach.left() && right <= reach.right() && top >= reach.top() && bottom <= reach.bottom()) return whole();
  // Each straight piece cut to the reach (Liang-Barsky); pieces that meet inside it stay one run,
  // so their joins are the painter's own.
  const auto cut = [&](QPointF a, QPointF b, qreal& t0, qreal& t1) {
    t0 = 0.0;
    t1 = 1.0;
    const qreal d[2] = {b.x() - a.x(), b.y() - a.y()};
    const qreal lo[2] = {reach.left(), reach.top()};
    const qreal hi[2] = {reach.right(), reach.bottom()};
    const qreal at[2] = {a.x(), a.y()};
    for (int axis = 0; axis < 2; ++axis) {
      if (d[axis] == 0.0) {
        if (at[axis] < lo[axis] || at[axis] > hi[axis]) return false;
        continue;
      }
      qreal u0 = (lo[axis] - at[axis]) / d[axis];
      qreal u1 = (hi[axis] - at[axis]) / d[axis];
      if (u0 > u1) std::swap(u0, u1);
      t0 = std::max(t0, u0);
      t1 = std::min(t1, u1);
      if (t0 > t1) return false;
    }
    return true;
  };
  const auto flush = [&] {
    if (m_run.size() >= 2) m_painter.drawPolyline(m_run.constData(), int(m_run.size()));
    m_run.clear();
  };
  m_run.clear();
  for (qsizetype i = 0; i + 1 < m_polyline.size(); ++i) {
    const QPointF a = m_polyline[i];
    const QPointF b = m_polyline[i + 1];
    qreal t0 = 0.0, t1 = 1.0;
    if (!cut(a, b, t0, t1)) {
      flush();
      continue;
    }
    const QPointF from = t0 > 0.0 ? a + (b - a) * t0 : a;
    const QPointF to = t1 < 1.0 ? a + (b - a) * t1 : b;
    if (t0 > 0.0) flush();
    if (m_run.isEmpty()) m_run.append(from);
    m_run.append(to);
    if (t1 < 1.0) flush();
  }
  flush();
}

void QtCanvasPainter::fillPath(const TPathData& path, float opacity)
{
  if (path.IsEmpty()) return;
  beginFill(opacity);
  QPainterPath& p = reusedPath(path);
  p.setFillRule(Qt::WindingFill);
  m_painter.drawPath(p);
}

void QtCanvasPainter::fillPathWithPicture(const TPathData& path, const CanvasPictureFill& fill, float opacity)
{
  const auto* picture = dynamic_cast<const QtCanvasPicture*>(fill.tile.get());
  if (!picture || picture->image().isNull() || fill.tileSize.x <= 0.0f || fill.tileSize.y <= 0.0f) {
    fillPath(path, opacity);
    return;
  }
  if (path.IsEmpty()) return;
  const QImage& image = picture->image();
  QBrush brush(image);
  // The tile's pixels stretched over the canvas pixels it covers, repeated from the origin.
  QTransform placement;
  placement.translate(fill.origin.x, fill.origin.y);
  placement.scale(fill.tileSize.x / float(image.width()), fill.tileSize.y / float(image.height()));
  brush.setTransform(placement);
  m_painter.setPen(Qt::NoPen);
  m_painter.setBrush(brush);
  m_painter.setOpacity(opacity);
  QPainterPath p = toQPainterPath(path);
  p.setFillRule(Qt::WindingFill);
  m_painter.drawPath(p);
}

void QtCanvasPainter::drawRect(const TRectF& rect, float opacity)
{
  if (!beginStroke(opacity)) return;
  m_painter.drawRect(toQRect(rect));
}

void QtCanvasPainter::fillRect(const TRectF& rect, float opacity)
{
  beginFill(opacity);
  m_painter.drawRect(toQRect(rect));
}

void QtCanvasPainter::drawEllipse(const TRectF& rect, float opacity)
{
  if (!beginStroke(opacity)) return;
  m_painter.drawEllipse(toQRect(rect));
}

void QtCanvasPainter::fillEllipse(const TRectF& rect, float opacity)
{
  // A disc copied from its picture needs no pen or brush, only the opacity.
  const QRectF r = toQRect(rect);
  m_painter.setOpacity(opacity);
  if (m_stamps.fill(m_painter, r, fillColor)) return;
  beginFill(opacity);
  m_painter.drawEllipse(r);
}

QFont QtCanvasPainter::labelFont() const
{
  QFont font(m_fonts.resolvedFamily(kLabelFontFamily));
  font.setPixelSize(std::max(1, int(std::lround(fontSize))));
  return font;
}

TPointF QtCanvasPainter::textExtent(std::string_view text) const
{
  const TTextExtent e = m_fonts.measureText(kLabelFontFamily, fontSize, text);
  return {e.width, e.height};
}

void QtCanvasPainter::fillText(const TRectF& rect, std::string_view text, float opacity)
{
  m_painter.setOpacity(opacity);
  m_painter.setPen(toQColor(fillColor));
  m_painter.setBrush(Qt::NoBrush);
  m_painter.setFont(labelFont());
  m_painter.drawText(toQRect(rect.normalized()), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     toQString(text));
}

TPathData QtCanvasPainter::textOutline(std::string_view text) const
{
  return m_fonts.textOutline(kLabelFontFamily, fontSize, text);
}

} // namespace skivora::ui
