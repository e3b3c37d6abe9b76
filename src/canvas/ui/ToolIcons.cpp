/*
 * Draws the tool bar icons with QPainter from a table that maps button names to drawing functions.
 * toolIcon looks the name up and runs the function it finds on a 32-pixel and a 64-pixel pixmap,
 * so one set of coordinates serves both sizes. Each painter arrives with a solid round pen, 1.8
 * wide in the ink colour, and no brush. A function that wants filled shapes or other strokes
 * changes these itself, and the changes end with that painter.
 */
#include "canvas/ui/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>
#include <functional>
#include <map>

namespace skivora::ui {
namespace {

using Drawing = std::function<void(QPainter&, const QColor&)>;

// Every picture is drawn on a 32 × 32 grid.
const std::map<QString, Drawing>& drawings()
{
  // Built on the first call and kept afterwards. toolIcon compares iterators from separate calls,
  // which works only because they all refer to this one map.
  static const std::map<QString, Drawing> table = {
      {"sbSelect",
       [](QPainter& p, const QColor& ink) {
         QPainterPath arrow;
         arrow.moveTo(9, 4);
         arrow.lineTo(9, 25);
         arrow.lineTo(14, 20);
         arrow.lineTo(18, 28);
         arrow.lineTo(21, 26.5);
         arrow.lineTo(17, 18.5);
         arrow.lineTo(24, 18.5);
         arrow.closeSubpath();
         p.setBrush(ink);
         p.drawPath(arrow);
       }},
      {"sbDot",
       [](QPainter& p, const QColor& ink) {
         p.drawLine(QPointF(16, 5), QPointF(16, 27));
         p.drawLine(QPointF(5, 16), QPointF(27, 16));
         p.setBrush(ink);
         p.drawEllipse(QPointF(16, 16), 4.5, 4.5);
       }},
      {"sbLine",
       [](QPainter& p, const QColor& ink) {
         p.drawLine(QPointF(7, 25), QPointF(25, 7));
         p.setBrush(ink);
         p.drawRect(QRectF(4.5, 22.5, 5, 5));
         p.drawRect(QRectF(22.5, 4.5, 5, 5));
       }},
      {"sbBezier",
       [](QPainter& p, const QColor& ink) {
         QPainterPath curve;
         curve.moveTo(5, 25);
         curve.cubicTo(8, 4, 24, 28, 27, 7);
         p.drawPath(curve);
         // The dotted handles and their dots repeat the end and control points given to cubicTo,
         // so a change to the curve must be made here too.
         QPen thin(ink, 1.0, Qt::DotLine);
         p.setPen(thin);
         p.drawLine(QPointF(5, 25), QPointF(8, 4));
         p.drawLine(QPointF(27, 7), QPointF(24, 28));
         p.setBrush(ink);
         p.drawEllipse(QPointF(8, 4), 2, 2);
         p.drawEllipse(QPointF(24, 28), 2, 2);
       }},
      {"sbCircle", [](QPainter& p, const QColor&) { p.drawEllipse(QRectF(4, 8, 24, 16)); }},
      {"sbArc",
       [](QPainter& p, const QColor& ink) {
         // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock:
         // this arc runs from 20 to 160 degrees. The dot below sits on the centre of its circle,
         // (5 + 11, 7 + 11).
         p.drawArc(QRectF(5, 7, 22, 22), 20 * 16, 140 * 16);
         p.setBrush(ink);
         p.drawEllipse(QPointF(16, 18), 1.8, 1.8);
       }},
      {"sbRect", [](QPainter& p, const QColor&) { p.drawRect(QRectF(5, 8, 22, 16)); }},
      {"sbText",
       [](QPainter& p, const QColor&) {
         QPainterPath a;
         a.moveTo(7, 26);
         a.lineTo(16, 5);
         a.lineTo(25, 26);
         // A second moveTo starts a separate stroke, so the crossbar is not joined to the foot of
         // the right leg.
         a.moveTo(10.5, 18);
         a.lineTo(21.5, 18);
         p.drawPath(a);
       }},
      {"sbStitch",
       [](QPainter& p, const QColor& ink) {
         QPen guide(ink, 1.0, Qt::DashLine);
         p.setPen(guide);
         p.drawLine(QPointF(3, 22), QPointF(29, 10));
         p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
         for (int i = 0; i < 5; ++i) {
           // The centres go from (5, 21) to (27, 10.8); 2.55 up for 5.5 across keeps them on the
           // slope of the guide line.
           const QPointF c(5 + i * 5.5, 21 - i * 2.55);
           p.drawLine(c + QPointF(-1.4, -2.2), c + QPointF(1.4, 2.2));
         }
       }},
      {"sbMentori",
       [](QPainter& p, const QColor& ink) {
         QPainterPath corner;
         corner.moveTo(5, 27);
         corner.lineTo(5, 15);
         // Starts at 180 degrees, the current point (5, 15), and sweeps clockwise to (15, 5). The
         // dotted lines then show the square corner that the arc cuts off.
         corner.arcTo(QRectF(5, 5, 20, 20), 180, -90);
         corner.lineTo(27, 5);
         p.drawPath(corner);
         p.setPen(QPen(ink, 1.0, Qt::DotLine));
         p.drawLine(QPointF(5, 15), QPointF(5, 5));
         p.drawLine(QPointF(5, 5), QPointF(15, 5));
       }},
      {"sbOffset",
       [](QPainter& p, const QColor& ink) {
         QPainterPath a;
         a.moveTo(4, 24);
         a.cubicTo(10, 8, 22, 8, 28, 24);
         p.drawPath(a);
         p.setPen(QPen(ink, 1.2, Qt::DashLine));
         QPainterPath b;
         // The same curve as the first, moved up by 8.
         b.moveTo(4, 16);
         b.cubicTo(10, 0, 22, 0, 28, 16);
         p.drawPath(b);
       }},
      {"sbCenterLine",
       [](QPainter& p, const QColor& ink) {
         p.drawLine(QPointF(4, 22), QPointF(28, 22));
         p.setPen(QPen(ink, 1.2, Qt::DashDotLine));
         p.drawLine(QPointF(16, 4), QPointF(16, 28));
       }},
      {"sbDistMarkLine",
       [](QPainter& p, const QColor&) {
         p.drawLine(QPointF(4, 20), QPointF(28, 20));
         for (int i = 0; i < 4; ++i) p.drawLine(QPointF(6 + i * 6.5, 13), QPointF(6 + i * 6.5, 20));
       }},
      {"sbTrimming",
       [](QPainter& p, const QColor& ink) {
         p.drawLine(QPointF(16, 4), QPointF(16, 28));
         p.drawLine(QPointF(4, 16), QPointF(16, 16));
         p.setPen(QPen(ink, 1.2, Qt::DotLine));
         p.drawLine(QPointF(16, 16), QPointF(28, 16));
         p.setPen(QPen(ink, 1.6));
         p.drawLine(QPointF(20, 10), QPointF(27, 23));
         p.drawLine(QPointF(27, 10), QPointF(20, 23));
       }},
      {"sbDimensionLine",
       [](QPainter& p, const QColor& ink) {
         p.drawLine(QPointF(5, 8), QPointF(5, 26));
         p.drawLine(QPointF(27, 8), QPointF(27, 26));
         p.drawLine(QPointF(5, 20), QPointF(27, 20));
         p.setBrush(ink);
         p.drawPolygon(QPolygonF({QPointF(5, 20), QPointF(10, 17.5), QPointF(10, 22.5)}));
         p.drawPolygon(QPolygonF({QPointF(27, 20), QPointF(22, 17.5), QPointF(22, 22.5)}));
         p.drawLine(QPointF(12, 13), QPointF(20, 13));
       }},
      {"sbMandala",
       [](QPainter& p, const QColor&) {
         for (int i = 0; i < 6; ++i) {
           // Without save and restore the shifts and turns would add up from petal to petal;
           // restoring also brings back the scale set by toolIcon.
           p.save();
           p.translate(16, 16);
           p.rotate(i * 60.0);
           p.drawEllipse(QRectF(-3, -13, 6, 11));
           p.restore();
         }
       }},
      {"sbBackdrop",
       [](QPainter& p, const QColor& ink) {
         p.drawRect(QRectF(4, 6, 24, 20));
         QPainterPath hills;
         hills.moveTo(4, 24);
         hills.lineTo(12, 14);
         hills.lineTo(18, 21);
         hills.lineTo(22, 17);
         hills.lineTo(28, 24);
         p.drawPath(hills);
         p.setBrush(ink);
         p.drawEllipse(QPointF(22, 11), 2, 2);
       }},
      {"sbLeatherSimulator",
       [](QPainter& p, const QColor& ink) {
         QPainterPath hide;
         hide.moveTo(9, 5);
         hide.cubicTo(13, 8, 19, 8, 23, 5);
         hide.cubicTo(24, 10, 28, 12, 28, 16);
         hide.cubicTo(26, 20, 26, 24, 24, 28);
         hide.cubicTo(19, 26, 13, 26, 8, 28);
         hide.cubicTo(6, 24, 6, 20, 4, 16);
         // Ends on the starting point (9, 5), so the outline is closed without closeSubpath.
         hide.cubicTo(4, 12, 8, 10, 9, 5);
         QColor fill = ink;
         // Only the filling is translucent, 60 of 255; the outline keeps the pen's full ink.
         fill.setAlpha(60);
         p.setBrush(fill);
         p.drawPath(hide);
       }},
  };
  return table;
}

} // namespace

QIcon toolIcon(const QString& buttonName, const QColor& ink)
{
  const auto it = drawings().find(buttonName);
  if (it == drawings().end()) return {};
  QIcon icon;
  for (int size : {32, 64}) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The factor is 1 or 2 and applies to pen widths as well: the 1.8 pen is 3.6 pixels wide at
    // size 64.
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    it->second(painter, ink);
    // Painting has to be finished before the pixmap is copied into the icon.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

} // namespace skivora::ui
