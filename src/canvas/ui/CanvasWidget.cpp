#include "canvas/ui/CanvasWidget.h"

#include "canvas/ui/QtCanvasPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace skivora::ui {
namespace {

constexpr int kGridMarker = 1;
// Bands thinner than this are not worth a thread of their own.
constexpr int kMinBandRows = 96;
// Below this many drawing calls per band, waking another thread costs more than it saves.
constexpr size_t kMinCommandsPerBand = 32;

} // namespace

CanvasWidget::CanvasWidget(CanvasScene& scene, QWidget* parent) : QWidget(parent), m_scene(scene)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  m_settleTimer.setSingleShot(true);
  m_settleTimer.setInterval(kGridSettleMilliseconds);
  connect(&m_settleTimer, &QTimer::timeout, this, &CanvasWidget::gridSettled);
  m_bands.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 7));
  m_scene.setGridLayer([this](CanvasPainter& canvas) { drawGrid(canvas); });
}

CanvasWidget::~CanvasWidget()
{
  m_scene.setGridLayer({});
  m_bands.waitForDone();
}

void CanvasWidget::paintEvent(QPaintEvent*)
{
  const QImage frame = renderToImage(width(), height(), devicePixelRatioF());
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), frame);
}

void CanvasWidget::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  emit sizeChanged();
}

void CanvasWidget::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  // A widget gets its first size before it counts as visible.
  emit sizeChanged();
}

QImage CanvasWidget::renderToImage(int width, int height, qreal deviceScale)
{
  // The frame's memory is kept from paint to paint; the scene clears it first thing.
  const QSize size(std::max(1, int(std::lround(width * deviceScale))),
                   std::max(1, int(std::lround(height * deviceScale))));
  if (m_frame.size() != size) m_frame = QImage(size, QImage::Format_ARGB32_Premultiplied);
  m_frame.setDevicePixelRatio(deviceScale);
  QImage& image = m_frame;
  if (width <= 0 || height <= 0) {
    image.fill(Qt::transparent);
    return image;
  }
  // Text is measured on the window's thread while the scene is recorded.
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter measurePainter(&scratch);
  QtCanvasPainter measure(measurePainter, float(width), float(height), float(deviceScale));
  if (m_recording)
    m_recording->begin(measure);
  else
    m_recording = std::make_unique<CanvasRecording>(measure);
  m_scene.paint(*m_recording);
  replayInBands(*m_recording, image, float(width), float(height), deviceScale);
  return image;
}

void CanvasWidget::replayInBands(const CanvasRecording& recording, QImage& image, float width, float height,
                                 qreal deviceScale)
{
  const int rows = image.height();
  const int byWork = int(recording.size() / kMinCommandsPerBand);
  const int bands = std::clamp(std::min(rows / kMinBandRows, byWork), 1, m_bands.maxThreadCount() + 1);
  const qsizetype stride = image.bytesPerLine();
  uchar* bits = image.bits();
  const auto paintBand = [&, bits, stride](int band) {
    const int first = rows * band / bands;
    const int last = rows * (band + 1) / bands;
    // A view on the band's rows of the one frame: the bands write to disjoint memory.
    QImage view(bits + first * stride, image.width(), last - first, stride, image.format());
    view.setDevicePixelRatio(deviceScale);
    QPainter painter(&view);
    const qreal top = first / deviceScale;
    const qreal bottom = last / deviceScale;
    painter.translate(0.0, -top);
    QtCanvasPainter canvas(painter, width, height, float(deviceScale));
    recording.replay(canvas, float(top) - 1.0f, float(bottom) + 1.0f,
                     [this](const CanvasRecording::Command& marker, CanvasPainter& target) {
                       if (marker.marker != kGridMarker) return;
                       if (auto* qt = dynamic_cast<QtCanvasPainter*>(&target))
                         drawGridPicture(qt->qpainter(), marker.rect);
                     });
  };
  for (int band = 1; band < bands; ++band) m_bands.start([paintBand, band] { paintBand(band); });
  paintBand(0);
  m_bands.waitForDone();
}

void CanvasWidget::releaseGridCache()
{
  m_gridImage = QImage();
  m_gridState.forget();
  m_settleTimer.stop();
}

void CanvasWidget::drawGrid(CanvasPainter& canvas)
{
  const int w = int(canvas.width());
  const int h = int(canvas.height());
  if (w <= 0 || h <= 0) return;
  const float s = canvas.deviceScale() > 0.0f ? canvas.deviceScale() : 1.0f;
  const int margin = kGridCacheMargin;
  const int W = w + 2 * margin;
  const int H = h + 2 * margin;
  const TLengthFormatSettings& units = m_scene.lengthFormat();
  const std::string key = gridCacheKey(w, h, s, units.UnitMode, units.SmallTickInterval, units.LargeTickInterval,
                                       m_scene.isBlackBackground());
  const ViewTransform view = m_scene.view();
  TRectF target;
  if (m_gridImage.isNull() || m_gridState.needsRebuild(key)) {
    m_gridImage = QImage(QSize(int(std::lround(W * s)), int(std::lround(H * s))), QImage::Format_ARGB32_Premultiplied);
    m_gridImage.setDevicePixelRatio(s);
    m_gridImage.fill(Qt::transparent);
    {
      QPainter gridPainter(&m_gridImage);
      QtCanvasPainter gridCanvas(gridPainter, float(W), float(H), s);
      m_scene.DrawGridLines(gridCanvas, float(-margin), float(-margin), float(W), float(H));
    }
    m_gridState.markBuilt(key, view);
    target = TRectF(float(-margin), float(-margin), float(w + margin), float(h + margin));
  } else {
    target = m_gridState.placement(view, w, h);
  }
  if (auto* recording = dynamic_cast<CanvasRecording*>(&canvas))
    recording->addMarker(kGridMarker, target);
  else if (auto* qt = dynamic_cast<QtCanvasPainter*>(&canvas))
    drawGridPicture(qt->qpainter(), target);
  if (m_gridState.isDisplaced(view)) m_settleTimer.start();
}

void CanvasWidget::drawGridPicture(QPainter& painter, const TRectF& target) const
{
  painter.save();
  painter.setOpacity(1.0);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(QPointF(target.Left, target.Top), QPointF(target.Right, target.Bottom)), m_gridImage);
  painter.restore();
}

void CanvasWidget::gridSettled()
{
  m_gridState.expire();
  update();
}

} // namespace skivora::ui
