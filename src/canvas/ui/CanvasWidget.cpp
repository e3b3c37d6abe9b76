#include "canvas/ui/CanvasWidget.h"

#include "canvas/ui/QtCanvasPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace skivora::ui {

CanvasWidget::CanvasWidget(CanvasScene& scene, QWidget* parent) : QWidget(parent), m_scene(scene)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  m_settleTimer.setSingleShot(true);
  m_settleTimer.setInterval(kGridSettleMilliseconds);
  connect(&m_settleTimer, &QTimer::timeout, this, &CanvasWidget::gridSettled);
  m_scene.setGridLayer([this](CanvasPainter& canvas) { drawGrid(canvas); });
}

void CanvasWidget::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  QtCanvasPainter canvas(painter, float(width()), float(height()), float(devicePixelRatioF()));
  m_scene.paint(canvas);
}

QImage CanvasWidget::renderToImage(int width, int height, qreal deviceScale)
{
  QImage image(QSize(int(std::lround(width * deviceScale)), int(std::lround(height * deviceScale))),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(deviceScale);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QtCanvasPainter canvas(painter, float(width), float(height), float(deviceScale));
  m_scene.paint(canvas);
  return image;
}

void CanvasWidget::releaseGridCache()
{
  m_gridImage = QImage();
  m_gridState.forget();
  m_settleTimer.stop();
}

void CanvasWidget::drawGrid(CanvasPainter& canvas)
{
  auto* qt = dynamic_cast<QtCanvasPainter*>(&canvas);
  const int w = int(canvas.width());
  const int h = int(canvas.height());
  if (!qt || w <= 0 || h <= 0) {
    if (w > 0 && h > 0) m_scene.DrawGridLines(canvas, 0.0f, 0.0f, canvas.width(), canvas.height());
    return;
  }
  const float s = canvas.deviceScale() > 0.0f ? canvas.deviceScale() : 1.0f;
  const int margin = kGridCacheMargin;
  const int W = w + 2 * margin;
  const int H = h + 2 * margin;
  const TLengthFormatSettings& units = m_scene.lengthFormat();
  const std::string fullKey = gridCacheKey(w, h, s, units.UnitMode, units.SmallTickInterval,
                                           units.LargeTickInterval, m_scene.isBlackBackground());
  const ViewTransform view = m_scene.view();
  TRectF target;
  if (m_gridImage.isNull() || m_gridState.needsRebuild(fullKey)) {
    m_gridImage = QImage(QSize(int(std::lround(W * s)), int(std::lround(H * s))), QImage::Format_ARGB32_Premultiplied);
    m_gridImage.setDevicePixelRatio(s);
    m_gridImage.fill(Qt::transparent);
    {
      QPainter gridPainter(&m_gridImage);
      QtCanvasPainter gridCanvas(gridPainter, float(W), float(H), s);
      m_scene.DrawGridLines(gridCanvas, float(-margin), float(-margin), float(W), float(H));
    }
    m_gridState.markBuilt(fullKey, view);
    target = TRectF(float(-margin), float(-margin), float(w + margin), float(h + margin));
  } else {
    target = m_gridState.placement(view, w, h);
  }
  QPainter& p = qt->qpainter();
  p.save();
  p.setOpacity(1.0);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRectF(QPointF(target.Left, target.Top), QPointF(target.Right, target.Bottom)), m_gridImage);
  p.restore();
  if (m_gridState.isDisplaced(view)) m_settleTimer.start();
}

void CanvasWidget::gridSettled()
{
  m_gridState.expire();
  update();
}

} // namespace skivora::ui
