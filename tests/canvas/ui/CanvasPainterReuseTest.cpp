// The canvas painter's calls paint the same pixels whether it made its pens and painter paths
// for each call or kept them from earlier calls.
#include "canvas/ui/QtCanvasPainter.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

using namespace skivora;

// The canvas painter keeps the pens and the painter path it hands to the painter from call to
// call. Strokes taking turns, more of them than it keeps pens for, coming back after others
// took their place, with dashes, paths of curves, fills and ellipses in between, paint the same
// pixels as the same calls each made on a painter of its own.
TEST(CanvasPainterReuse, StrokesTakingTurnsPaintAsCallsOnFreshPainters)
{
  const auto call = [](ui::QtCanvasPainter& canvas, int i) {
    const TStrokeDash dashes[] = {TStrokeDash::Solid, TStrokeDash::Dash, TStrokeDash::Dot, TStrokeDash::DashDot,
                                  TStrokeDash::DashDotDot};
    // 90 strokes, each coming back 20 calls later: more than a painter keeps pens for.
    const int k = (i * 7) % 90;
    canvas.stroke = {0xFF000000u | uint32_t(k * 0x020304 + 0x101010), 0.5f + float(k % 9) * 0.4f, dashes[k % 5]};
    canvas.fillColor = 0xFF000000u | uint32_t(i * 0x030201);
    const float x = float(i % 20) * 20.0f + 5.0f;
    const float y = float(i / 20) * 22.0f + 5.0f;
    switch (i % 5) {
    case 0:
      canvas.drawLine({x, y}, {x + 15.0f, y + 12.0f}, 1.0f);
      break;
    case 1: {
      TPathData curve;
      curve.MoveTo({x, y + 10.0f});
      curve.CurveTo({x + 3.0f, y}, {x + 12.0f, y + 20.0f}, {x + 16.0f, y + 6.0f});
      canvas.drawPath(curve, 0.8f);
      break;
    }
    case 2: {
      TPathData corner;
      corner.MoveTo({x, y});
      corner.LineTo({x + 14.0f, y + 2.0f});
      corner.LineTo({x + 8.0f, y + 15.0f});
      corner.ClosePath();
      canvas.fillPath(corner, 0.6f);
      canvas.drawPath(corner, 1.0f);
      break;
    }
    case 3:
      canvas.fillEllipse({x + 2.0f, y + 2.0f, x + 9.0f, y + 9.0f}, 0.6f);
      canvas.drawEllipse({x, y, x + 14.0f, y + 14.0f}, 1.0f);
      break;
    default: {
      TPathData polyline;
      polyline.MoveTo({x, y});
      for (int step = 1; step <= 80; ++step)
        polyline.LineTo({x + float(step) * 0.2f, y + 6.0f + 5.0f * std::sin(float(step) * 0.3f)});
      canvas.drawPath(polyline, 0.9f);
      break;
    }
    }
  };
  constexpr int kCalls = 400;
  QImage kept(420, 420, QImage::Format_ARGB32_Premultiplied);
  QImage fresh(420, 420, QImage::Format_ARGB32_Premultiplied);
  kept.fill(Qt::white);
  fresh.fill(Qt::white);
  {
    QPainter painter(&kept);
    ui::QtCanvasPainter canvas(painter, 420.0f, 420.0f);
    for (int i = 0; i < kCalls; ++i) call(canvas, i);
  }
  {
    QPainter painter(&fresh);
    for (int i = 0; i < kCalls; ++i) {
      ui::QtCanvasPainter canvas(painter, 420.0f, 420.0f);
      call(canvas, i);
    }
  }
  EXPECT_TRUE(kept == fresh);
  int inked = 0;
  for (int y = 0; y < kept.height(); ++y)
    for (int x = 0; x < kept.width(); ++x) inked += kept.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
  EXPECT_GT(inked, 20000) << "the calls drew";
}
