#include "canvas/ui/CanvasWidget.h"

#include "canvas/ui/QtCanvasPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace skivora::ui {
namespace {

constexpr int kGridMarker = 1;
constexpr int kBaseMarker = 2;
// Bands thinner than this are not worth a thread of their own.
constexpr int kMinBandRows = 96;
// Below this many drawing calls per band, waking another thread costs more than it saves.
constexpr size_t kMinCommandsPerBand = 32;

QSize deviceSize(int width, int height, qreal deviceScale)
{
  return {std::max(1, int(std::lround(width * deviceScale))), std::max(1, int(std::lround(height * deviceScale)))};
}

// A transparent picture of the given device size, in the memory `image` already has when the
// size is the same: a fresh picture of this size costs thousands of new pages.
void prepareTransparent(QImage& image, QSize size, qreal deviceScale)
{
  if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied)
    image = QImage(size, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(deviceScale);
  // One plain clear on this thread: QImage::fill hands large pictures out to a thread pool.
  std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
}

// The grid picture for a canvas of w × h with the margin around it.
void paintGridPicture(QImage& image, const GridLines& grid, int w, int h, qreal deviceScale)
{
  const int margin = kGridCacheMargin;
  const int W = w + 2 * margin;
  const int H = h + 2 * margin;
  prepareTransparent(image, deviceSize(W, H, deviceScale), deviceScale);
  QPainter painter(&image);
  QtCanvasPainter canvas(painter, float(W), float(H), float(deviceScale));
  drawGridLines(canvas, grid, float(-margin), float(-margin), float(W), float(H));
}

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
  m_gridWorker.setMaxThreadCount(1);
  m_scene.setGridLayer([this](CanvasPainter& canvas) { drawGrid(canvas); });
  m_scene.setBaseLayer([this](CanvasPainter& canvas, const CanvasScene::BasePass& pass) { baseLayer(canvas, pass); });
}

CanvasWidget::~CanvasWidget()
{
  m_scene.setGridLayer({});
  m_scene.setBaseLayer({});
  m_gridWorker.waitForDone();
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
  const QSize size = deviceSize(width, height, deviceScale);
  if (m_frame.size() != size || m_frame.devicePixelRatio() != deviceScale) {
    if (m_frame.size() != size) m_frame = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_frame.setDevicePixelRatio(deviceScale);
    m_frameValid = false;
  }
  QImage& image = m_frame;
  if (width <= 0 || height <= 0) {
    m_frameValid = false;
    image.fill(Qt::transparent);
    return image;
  }
  // Text is measured on the window's thread while the scene is recorded.
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter measurePainter(&scratch);
  QtCanvasPainter measure(measurePainter, float(width), float(height), float(deviceScale), &m_fonts);
  if (m_recording)
    m_recording->begin(measure);
  else
    m_recording = std::make_unique<CanvasRecording>(measure);
  m_scene.paint(*m_recording);
  // The same drawing calls on the same pictures give the same frame: the last one stands.
  if (m_frameValid && m_frameDrawn && m_frameDrawn->sameCommands(*m_recording)) return image;
  replayInBands(*m_recording, image, float(width), float(height), deviceScale);
  std::swap(m_recording, m_frameDrawn);
  m_frameValid = true;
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
                       auto* qt = dynamic_cast<QtCanvasPainter*>(&target);
                       if (!qt) return;
                       if (marker.marker == kGridMarker) drawGridPicture(qt->qpainter(), marker.rect);
                       if (marker.marker >= kFirstPictureMarker && m_pictureMarkers)
                         m_pictureMarkers(marker.marker, marker.rect, qt->qpainter());
                       if (marker.marker == kBaseMarker) {
                         // The base is opaque and covers the canvas: copied, not blended.
                         QPainter& painter = qt->qpainter();
                         painter.save();
                         painter.setOpacity(1.0);
                         painter.setCompositionMode(QPainter::CompositionMode_Source);
                         painter.drawImage(QPointF(0, 0), m_baseImage);
                         painter.restore();
                       }
                     });
  };
  for (int band = 1; band < bands; ++band) m_bands.start([paintBand, band] { paintBand(band); });
  paintBand(0);
  m_bands.waitForDone();
}

void CanvasWidget::baseLayer(CanvasPainter& canvas, const CanvasScene::BasePass& pass)
{
  // Only the widget's own recording takes the picture; any other canvas gets the base drawn.
  if (!m_recording || &canvas != m_recording.get()) {
    pass(canvas);
    return;
  }
  CanvasPainter& measure = m_recording->measuringCanvas();
  if (m_baseNext)
    m_baseNext->begin(measure);
  else
    m_baseNext = std::make_unique<CanvasRecording>(measure);
  CanvasRecording& base = *m_baseNext;
  base.stroke = canvas.stroke;
  base.fillColor = canvas.fillColor;
  base.fontSize = canvas.fontSize;
  pass(base);
  canvas.stroke = base.stroke;
  canvas.fillColor = base.fillColor;
  canvas.fontSize = base.fontSize;

  const qreal deviceScale = canvas.deviceScale();
  const QSize size = deviceSize(int(canvas.width()), int(canvas.height()), deviceScale);
  const bool unchanged = m_baseValid && m_baseDrawn && m_baseImage.size() == size &&
                         m_baseImage.devicePixelRatio() == deviceScale && m_baseDrawn->sameCommands(base);
  if (!unchanged) {
    if (m_baseImage.size() != size) m_baseImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_baseImage.setDevicePixelRatio(deviceScale);
    replayInBands(base, m_baseImage, canvas.width(), canvas.height(), deviceScale);
    std::swap(m_baseDrawn, m_baseNext);
    m_baseValid = true;
    ++m_basePicture;
  }
  m_recording->addMarker(kBaseMarker, TRectF(0.0f, 0.0f, canvas.width(), canvas.height()), m_basePicture);
}

void CanvasWidget::forgetPictures()
{
  m_baseValid = false;
  m_frameValid = false;
}

void CanvasWidget::releaseGridCache()
{
  m_gridWorker.waitForDone();
  ++m_gridGeneration; // a picture still on its way is not wanted any more
  ++m_gridPicture;
  m_gridBuilding = false;
  m_gridImage = QImage();
  m_gridSpare = QImage();
  m_gridState.forget();
  m_settleTimer.stop();
}

std::string CanvasWidget::gridKey(int w, int h, float deviceScale) const
{
  const TLengthFormatSettings& units = m_scene.lengthFormat();
  return gridCacheKey(w, h, deviceScale, units.UnitMode, units.SmallTickInterval, units.LargeTickInterval,
                      m_scene.isBlackBackground());
}

void CanvasWidget::drawGrid(CanvasPainter& canvas)
{
  const int w = int(canvas.width());
  const int h = int(canvas.height());
  if (w <= 0 || h <= 0) return;
  const float s = canvas.deviceScale() > 0.0f ? canvas.deviceScale() : 1.0f;
  const int margin = kGridCacheMargin;
  const std::string key = gridKey(w, h, s);
  const ViewTransform view = m_scene.view();
  TRectF target;
  if (m_gridImage.isNull() || m_gridState.needsRebuild(key)) {
    // No picture of this size and style yet: drawn now, as the paint needs it.
    paintGridPicture(m_gridImage, m_scene.gridLines(), w, h, s);
    ++m_gridPicture;
    m_gridState.markBuilt(key, view);
    target = TRectF(float(-margin), float(-margin), float(w + margin), float(h + margin));
  } else {
    target = m_gridState.placement(view, w, h);
  }
  if (auto* recording = dynamic_cast<CanvasRecording*>(&canvas))
    recording->addMarker(kGridMarker, target, m_gridPicture);
  else if (auto* qt = dynamic_cast<QtCanvasPainter*>(&canvas))
    drawGridPicture(qt->qpainter(), target);
  if (m_gridState.isDisplaced(view) && !m_gridBuilding) m_settleTimer.start();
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
  if (m_gridBuilding || m_gridImage.isNull()) return;
  // The view has rested: the picture for it is drawn on the worker while the moved picture stays
  // on the screen, and takes its place when it is done.
  const int w = width();
  const int h = height();
  const float s = float(devicePixelRatioF());
  const std::string key = gridKey(w, h, s);
  const GridLines grid = m_scene.gridLines();
  const int generation = m_gridGeneration;
  auto picture = std::make_shared<QImage>(std::move(m_gridSpare));
  m_gridSpare = QImage();
  m_gridBuilding = true;
  m_gridWorker.start([this, picture, grid, key, w, h, s, generation] {
    paintGridPicture(*picture, grid, w, h, s);
    QMetaObject::invokeMethod(
        this,
        [this, picture, key, view = grid.view, generation] {
          if (generation != m_gridGeneration) return;
          m_gridBuilding = false;
          m_gridSpare = std::move(m_gridImage);
          m_gridImage = std::move(*picture);
          ++m_gridPicture;
          m_gridState.markBuilt(key, view);
          update();
        },
        Qt::QueuedConnection);
  });
}

} // namespace skivora::ui
