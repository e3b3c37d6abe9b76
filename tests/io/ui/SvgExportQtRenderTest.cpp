// An exported SVG drawn by Qt's own SVG renderer: the chain of four lines (one drawn against the
// others) lands where the document has it, at one pixel per millimetre from the drawing's
// top-left corner, and the inside stays empty.
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/SvgDxfExport.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(SvgExportQtRender, ChainIsDrawnInPlace)
{
  TShapeList document;
  const std::pair<TPointF, TPointF> sides[] = {
      {{2, 2}, {18, 2}}, {{18, 18}, {18, 2}}, {{18, 18}, {2, 18}}, {{2, 18}, {2, 2}}};
  for (const auto& [a, b] : sides) {
    auto s = std::make_unique<TSK_Path>(1, 0xFF0000FF, 40.0f, TStrokeDash::Solid, document.getNextID());
    s->drawLinePath(a, b);
    document.add(std::move(s), 0);
  }
  const skivora::ExportedDrawing drawing = skivora::BuildSvgOrDxf(document, nullptr, skivora::SvgDxfExportOptions{});
  ASSERT_EQ(drawing.count, 4);

  QSvgRenderer renderer(QByteArray::fromStdString(drawing.bytes));
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBoxF(), QRectF(2, 2, 16, 16));
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  for (auto [x, y] : {std::pair{8, 1}, {1, 8}, {15, 8}, {8, 15}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::blue));
  }
  EXPECT_EQ(image.pixelColor(8, 8).alpha(), 0);
}

} // namespace
