#include "canvas/ui/CanvasWidget.h"

#include "canvas/ui/PictureOverBackground.h"
#include "canvas/ui/QtCanvasPainter.h"
#include "canvas/ui/WholePixelPlacement.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace skivora::ui {
namespace {

constexpr int kGridMarker = 1;
constexpr int kBaseMarker = 2;
// Bands thinner than this are not worth a thread of their own.
constexpr int kMinBandRows = 96;
// Below this many drawing calls per band, waking another thread costs more than it saves.
constexpr size_t kMinCommandsPerBand = 32;
// Past this many changed shapes, recording the whole base again costs less than splicing them in.
constexpr size_t kMostShapesRenewed = 256;
// Past this many marks come and gone, recording the whole base again costs less than finding them.
constexpr size_t kMostMarksRenewed = 512;
// From the paint that shows a long paint coming to the long paint itself.
constexpr int kLongPaintDelayMilliseconds = 40;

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

// The pool the bands run on; none when this thread is one of its own (a band then waiting for
// the others could hold up the threads they need) or when the pool is gone.
QThreadPool* sharedBandPool()
{
  QThreadPool* pool = QThreadPool::globalInstance();
  return pool && !pool->contains(QThread::currentThread()) ? pool : nullptr;
}

// Hands the commands of a recording in progress to the bands that replay them on the shared
// thread pool. A band's task replays what has been recorded so far and ends; the next notice
// starts it again. No task ever waits for the recording, so the pool's threads stay free for
// whatever the window's thread hands them meanwhile.
class BandStream final : public CanvasRecording::Listener {
public:
  using ReplayRange = std::function<void(size_t band, size_t first, size_t last)>;
  BandStream(QThreadPool& pool, size_t bands, ReplayRange replay)
      : m_pool(pool), m_bands(bands), m_replay(std::move(replay))
  {
  }
  BandStream(const BandStream&) = delete;
  BandStream& operator=(const BandStream&) = delete;
  ~BandStream() override { waitIdle(); }

  void recorded(size_t count) override
  {
    std::vector<size_t> starting;
    {
      const std::lock_guard lock(m_mutex);
      m_count = count;
      for (size_t band = 0; band < m_bands.size(); ++band)
        if (!m_bands[band].running && m_bands[band].done < count) {
          m_bands[band].running = true;
          starting.push_back(band);
        }
    }
    for (size_t band : starting) m_pool.start([this, band] { run(band); });
  }
  void moving() override { waitIdle(); }
  // Returns once every band has replayed the first `count` commands.
  void finish(size_t count)
  {
    recorded(count);
    waitIdle();
  }

private:
  struct Band {
    size_t done = 0; // commands replayed
    bool running = false;
  };
  QThreadPool& m_pool;
  std::mutex m_mutex;
  std::condition_variable m_idle;
  size_t m_count = 0;
  std::vector<Band> m_bands;
  ReplayRange m_replay;

  void run(size_t band)
  {
    for (;;) {
      size_t first = 0;
      size_t last = 0;
      {
        const std::lock_guard lock(m_mutex);
        first = m_bands[band].done;
        last = m_count;
        if (first >= last) {
          m_bands[band].running = false;
          m_idle.notify_all();
          return;
        }
      }
      m_replay(band, first, last);
      const std::lock_guard lock(m_mutex);
      m_bands[band].done = last;
    }
  }
  void waitIdle()
  {
    std::unique_lock lock(m_mutex);
    m_idle.wait(
        lock, [this] { return std::none_of(m_bands.begin(), m_bands.end(), [](const Band& b) { return b.running; }); });
  }
};

} // namespace

// A band's painter on the picture, kept while the band replays a recording piece by piece.
struct CanvasWidget::BandPainter {
  QImage rows;
  QPainter painter;
  std::optional<QtCanvasPainter> canvas;
  int top = 0;
  int bottom = 0;
  float left = -std::numeric_limits<float>::infinity();
  float right = std::numeric_limits<float>::infinity();
};

CanvasWidget::CanvasWidget(CanvasScene& scene, QWidget* parent) : QWidget(parent), m_scene(scene)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  m_settleTimer.setSingleShot(true);
  m_settleTimer.setInterval(kGridSettleMilliseconds);
  connect(&m_settleTimer, &QTimer::timeout, this, &CanvasWidget::gridSettled);
  m_restTimer.setSingleShot(true);
  m_restTimer.setInterval(kGridSettleMilliseconds);
  connect(&m_restTimer, &QTimer::timeout, this, [this] {
    // A grid picture on its way repaints everything when it comes.
    if (m_baseRecordedWhole || !m_baseValid || gridSettlePending()) return;
    updateScene();
  });
  // The window shown before a long paint reaches the screen (and a message box opened with it
  // gets its first paint) before the long paint holds the window.
  m_longPaintTimer.setSingleShot(true);
  m_longPaintTimer.setInterval(kLongPaintDelayMilliseconds);
  connect(&m_longPaintTimer, &QTimer::timeout, this, [this] {
    if (!m_longPaintAnnounced) return;
    if (isVisible()) {
      update();
      return;
    }
    // Hidden meanwhile: no paint comes, and the pointer goes back.
    m_longPaintAnnounced = false;
    endPaint();
  });
  m_bandThreads = std::clamp(QThread::idealThreadCount() - 1, 1, 7);
  m_scene.setGridLayer([this](CanvasPainter& canvas) { drawGrid(canvas); });
  m_scene.setBaseLayer([this](CanvasPainter& canvas, const CanvasScene::BasePass& pass) { baseLayer(canvas, pass); });
}

CanvasWidget::~CanvasWidget()
{
  m_scene.setGridLayer({});
  m_scene.setBaseLayer({});
  waitForGridTask();
}

void CanvasWidget::paintEvent(QPaintEvent*)
{
  QElapsedTimer clock;
  clock.start();
  m_wholePaint = false;
  // Only a paint that overlay or shape changes alone asked for may keep the base.
  if (m_sceneAsked)
    m_keepBase = KeepBase::Nothing;
  else if (!m_changedShapes.empty() || m_changedMarks)
    m_keepBase = KeepBase::AllButShapes;
  else
    m_keepBase = m_overlaysAsked ? KeepBase::Whole : KeepBase::Nothing;
  m_overlaysAsked = false;
  m_sceneAsked = false;
  const int w = width();
  const int h = height();
  const qreal deviceScale = devicePixelRatioF();
  QPainter painter(this);
  // A paint put off before does its work now, whatever asked for this one.
  m_mayAnnounce = paintsOnScreen() && !m_longPaintAnnounced;
  m_longPaintAnnounced = false;
  m_longPaintTimer.stop();
  if (w <= 0 || h <= 0) {
    painter.drawImage(QPointF(0, 0), renderToImage(w, h, deviceScale));
  } else {
    recordFrame(w, h, deviceScale);
    // A frame of a few calls over the base picture goes straight onto the window: drawn on the
    // frame picture first, it would be copied whole once more. What the bands share out, or
    // the kept frame, is drawn from the picture.
    if (keptFrameShowsRecording(w, h, deviceScale))
      painter.drawImage(QPointF(0, 0), m_frame);
    else if (bandEdges(deviceSize(w, h, deviceScale).height(), deviceScale, m_recording->drawCalls()).size() == 2)
      replayOntoWindow(painter, w, h, deviceScale);
    else
      painter.drawImage(QPointF(0, 0), drawRecordedFrame(w, h, deviceScale));
  }
  m_keepBase = KeepBase::Nothing;
  m_changedShapes.clear();
  m_changedMarks = false;
  if (m_wholePaint) m_lastWholePaintMs = double(clock.nsecsElapsed()) / 1e6;
  m_mayAnnounce = false;
  if (m_longPaintAnnounced) m_longPaintTimer.start();
  endPaint();
}

bool CanvasWidget::paintsOnScreen()
{
  // The window's own paints go into its backing store; a grab or a render paints through a
  // painter of the caller's instead.
  QBackingStore* store = window() ? window()->backingStore() : nullptr;
  QPoint offset;
  return store && !sharedPainter() && redirected(&offset) == store->paintDevice();
}

void CanvasWidget::replayOntoWindow(QPainter& painter, int width, int height, qreal deviceScale)
{
  BandPainter direct;
  direct.top = 0;
  direct.bottom = height;
  // The window's thread draws with the text provider it measured the texts with.
  direct.canvas.emplace(painter, float(width), float(height), float(deviceScale), &m_windowTools.fonts,
                        &m_windowTools.stamps);
  replayOnto(direct, *m_recording, 0, m_recording->size());
  // The frame picture no longer shows what the window does.
  m_frameValid = false;
}

void CanvasWidget::updateScene()
{
  markSceneChanged();
  update();
}

void CanvasWidget::markSceneChanged()
{
  m_sceneAsked = true;
}

void CanvasWidget::updateOverlays()
{
  m_overlaysAsked = true;
  update();
}

void CanvasWidget::updateShapes(const std::vector<TSK_Path*>& shapes)
{
  m_overlaysAsked = true;
  if (m_changedShapes.size() + shapes.size() > kMostShapesRenewed) {
    m_changedShapes.clear();
    markSceneChanged();
  } else {
    m_changedShapes.insert(m_changedShapes.end(), shapes.begin(), shapes.end());
  }
  update();
}

void CanvasWidget::updateShapeMarks()
{
  m_changedMarks = true;
  updateOverlays();
}

void CanvasWidget::updateRestoredShapes(const std::vector<std::pair<const TSK_Path*, TSK_Path*>>& replaced,
                                        const std::vector<TSK_Path*>& changed)
{
  if (m_changedShapes.size() + changed.size() > kMostShapesRenewed) {
    // Too many to record alone: everything is recorded again.
    m_changedShapes.clear();
    updateScene();
    return;
  }
  if (!replaced.empty()) {
    std::vector<std::pair<const void*, const void*>> renamed(replaced.begin(), replaced.end());
    if (m_baseDrawn) m_baseDrawn->renameItems(renamed);
    for (TSK_Path*& shape : m_changedShapes)
      for (const auto& [was, now] : replaced)
        if (shape == was) shape = now;
  }
  m_changedMarks = true;
  updateShapes(changed);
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
  if (width <= 0 || height <= 0) {
    const QSize size = deviceSize(width, height, deviceScale);
    if (m_frame.size() != size) m_frame = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_frame.setDevicePixelRatio(deviceScale);
    m_frameValid = false;
    m_frame.fill(Qt::transparent);
    return m_frame;
  }
  struct Ending {
    CanvasWidget& widget;
    ~Ending() { widget.endPaint(); }
  } ending{*this};
  recordFrame(width, height, deviceScale);
  if (keptFrameShowsRecording(width, height, deviceScale)) return m_frame;
  return drawRecordedFrame(width, height, deviceScale);
}

void CanvasWidget::recordFrame(int width, int height, qreal deviceScale)
{
  // Text is measured on the window's thread while the scene is recorded.
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter measurePainter(&scratch);
  QtCanvasPainter measure(measurePainter, float(width), float(height), float(deviceScale), &m_windowTools.fonts);
  if (m_recording)
    m_recording->begin(measure);
  else
    m_recording = std::make_unique<CanvasRecording>(measure);
  m_scene.paint(*m_recording);
}

bool CanvasWidget::keptFrameShowsRecording(int width, int height, qreal deviceScale) const
{
  // The same drawing calls on the same pictures give the same frame.
  return m_frameValid && m_frame.size() == deviceSize(width, height, deviceScale) &&
         m_frame.devicePixelRatio() == deviceScale && m_frameDrawn && m_frameDrawn->sameCommands(*m_recording);
}

const QImage& CanvasWidget::drawRecordedFrame(int width, int height, qreal deviceScale)
{
  // The frame's memory is kept from paint to paint; the scene clears it first thing.
  const QSize size = deviceSize(width, height, deviceScale);
  if (m_frame.size() != size) m_frame = QImage(size, QImage::Format_ARGB32_Premultiplied);
  m_frame.setDevicePixelRatio(deviceScale);
  replayInBands(*m_recording, m_frame, float(width), float(height), deviceScale, BandLayout::ByWork);
  std::swap(m_recording, m_frameDrawn);
  m_frameValid = true;
  return m_frame;
}

void CanvasWidget::replayInBands(const CanvasRecording& recording, QImage& image, float width, float height,
                                 qreal deviceScale, BandLayout layout, std::optional<std::pair<size_t, size_t>> calls)
{
  const std::vector<int> edges =
      bandEdges(image.height(), deviceScale, layout == BandLayout::ByWork ? recording.drawCalls() : 0);
  const size_t bands = edges.size() - 1;
  bandTools(bands - 1); // made here: the bands only use their own
  const auto paintBand = [&](size_t band) {
    replayRows(recording, image, width, height, deviceScale, edges[band], edges[band + 1], layout,
               m_bandTools[band].get(), std::nullopt, calls);
  };
  // The bands run on the shared pool: the painter hands large fills of a thread outside it to
  // that pool, and on a band's thread they are cheaper done where they are.
  QThreadPool* pool = sharedBandPool();
  if (bands == 1 || !pool) {
    for (size_t band = 0; band < bands; ++band) paintBand(band);
    return;
  }
  QSemaphore done;
  for (size_t band = 0; band < bands; ++band)
    pool->start([&paintBand, &done, band] {
      paintBand(band);
      done.release();
    });
  done.acquire(int(bands));
}

CanvasWidget::BandTools* CanvasWidget::bandTools(size_t band)
{
  while (m_bandTools.size() <= band) m_bandTools.push_back(std::make_unique<BandTools>());
  return m_bandTools[band].get();
}

std::vector<int> CanvasWidget::bandEdges(int deviceRows, qreal deviceScale, size_t commands) const
{
  const int step = bandRowStep(deviceScale);
  const int rows = int(std::ceil(deviceRows / deviceScale));
  int bands = 1;
  if (step > 0) {
    bands = std::clamp(deviceRows / kMinBandRows, 1, m_bandThreads + 1);
    if (commands > 0) bands = std::clamp(int(commands / kMinCommandsPerBand), 1, bands);
  }
  // Band edges fall on whole device rows, so that neighbouring bands never share a row.
  std::vector<int> edges;
  for (int band = 0; band < bands; ++band) edges.push_back(rows * band / bands / std::max(step, 1) * std::max(step, 1));
  edges.push_back(rows + std::max(step, 1));
  return edges;
}

int CanvasWidget::bandRowStep(qreal deviceScale)
{
  // The fewest canvas rows that make whole device rows at this device scale; none: no bands.
  for (int rows = 1; rows <= 16; ++rows) {
    const qreal device = deviceScale * rows;
    if (std::fabs(device - std::round(device)) < 1e-6) return rows;
  }
  return 0;
}

void CanvasWidget::replayRows(const CanvasRecording& recording, QImage& image, float width, float height,
                              qreal deviceScale, int top, int bottom, BandLayout layout, BandTools* tools,
                              std::optional<std::pair<int, int>> columns,
                              std::optional<std::pair<size_t, size_t>> calls) const
{
  const std::unique_ptr<BandPainter> band =
      bandPainter(image, width, height, deviceScale, top, bottom, layout, tools, columns);
  if (!band) return;
  const auto [first, last] = calls.value_or(std::make_pair(size_t(0), recording.size()));
  replayOnto(*band, recording, first, std::min(last, recording.size()));
}

std::unique_ptr<CanvasWidget::BandPainter> CanvasWidget::bandPainter(QImage& image, float width, float height,
                                                                     qreal deviceScale, int top, int bottom,
                                                                     BandLayout layout, BandTools* tools,
                                                                     std::optional<std::pair<int, int>> columns) const
{
  // Fixed bands paint on a picture of the whole canvas, held back to their rows by a clip: thin
  // lines are cut to the picture's edges before they are stepped along, so only the same picture
  // size gives the same pixels in every band. Other bands paint on a picture of their rows
  // alone, where long paths are cut short sooner. Bands side by side write to disjoint rows.
  auto band = std::make_unique<BandPainter>();
  band->top = top;
  band->bottom = bottom;
  qreal shift = 0.0;
  if (layout == BandLayout::Fixed) {
    band->rows = QImage(image.bits(), image.width(), image.height(), image.bytesPerLine(), image.format());
  } else {
    const int first = std::min(image.height(), int(std::lround(top * deviceScale)));
    const int last = std::min(image.height(), int(std::lround(bottom * deviceScale)));
    if (first >= last) return nullptr;
    band->rows = QImage(image.bits() + first * image.bytesPerLine(), image.width(), last - first, image.bytesPerLine(),
                        image.format());
    shift = first / deviceScale;
  }
  band->rows.setDevicePixelRatio(deviceScale);
  QPainter& painter = band->painter;
  painter.begin(&band->rows);
  // A fixed band is clipped even when it covers everything: a thin line is blended another way
  // on a canvas without a clip.
  if (layout == BandLayout::Fixed && columns) {
    painter.setClipRect(QRect(columns->first, top, columns->second - columns->first, bottom - top));
    band->left = float(columns->first);
    band->right = float(columns->second);
  } else if (layout == BandLayout::Fixed)
    painter.setClipRect(QRect(0, top, int(std::ceil(width)) + 1, bottom - top));
  else
    painter.translate(0.0, -shift);
  band->canvas.emplace(painter, width, height, float(deviceScale), tools ? &tools->fonts : nullptr,
                       tools ? &tools->stamps : nullptr);
  return band;
}

void CanvasWidget::replayOnto(BandPainter& band, const CanvasRecording& recording, size_t first, size_t last) const
{
  if (first == 0 && last >= 2 && coverWithGridOver(band, recording)) first = 2;
  recording.replay(
      *band.canvas, first, last, float(band.top) - 1.0f, float(band.bottom) + 1.0f,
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
      },
      band.left - 1.0f, band.right + 1.0f);
}

bool CanvasWidget::coverWithGridOver(BandPainter& band, const CanvasRecording& recording) const
{
  // Only a base that starts by clearing to the background the grid picture was drawn over, and
  // then draws that picture.
  if (m_gridOver.isNull() || recording.size() < 2) return false;
  const CanvasRecording::Command& clear = recording.command(0);
  const CanvasRecording::Command& grid = recording.command(1);
  if (clear.op != CanvasRecording::Op::Clear || clear.fill != m_gridOverColor ||
      grid.op != CanvasRecording::Op::Marker || grid.marker != kGridMarker)
    return false;
  QPainter& painter = band.painter;
  const QRectF target =
      wholePixelTarget(QRectF(QPointF(grid.rect.Left, grid.rect.Top), QPointF(grid.rect.Right, grid.rect.Bottom)),
                       m_gridImage, painter.deviceTransform());
  // The picture has to cover all the band may paint (and a pixel more), as the clear did.
  const qreal left = std::isfinite(band.left) ? band.left : 0.0;
  const qreal right = std::isfinite(band.right) ? band.right : std::ceil(band.canvas->width()) + 1.0;
  if (!(target.left() <= left - 1.0 && target.right() >= right + 1.0 && target.top() <= band.top - 1.0 &&
        target.bottom() >= band.bottom + 1.0))
    return false;
  painter.save();
  painter.setOpacity(1.0);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, m_gridOver);
  painter.restore();
  return true;
}

namespace {

// A wide straight line is cut to the clip before it is stepped along, so its pixels depend on
// where the clip's edges lie when it crosses them; every other call gives the same pixels
// whatever clip holds it back. The box of its centre line, if it is such a line.
std::optional<TRectF> clipShapedBox(const CanvasRecording::Command& c, qreal deviceScale)
{
  if (!(c.stroke.thickness * deviceScale > 1.0)) return std::nullopt;
  TRectF box;
  if (c.op == CanvasRecording::Op::Line) {
    box = TRectF(c.a, c.b).normalized();
  } else if (c.op == CanvasRecording::Op::Lines ||
             ((c.op == CanvasRecording::Op::Path || c.op == CanvasRecording::Op::FillAndDrawPath) &&
              c.path.Count() == 2 && c.path.Points(1).Kind == TPathPointKind::LineTo)) {
    box = c.path.GetBounds();
  } else {
    return std::nullopt;
  }
  return TRectF{box.Left - 0.5f, box.Top - 0.5f, box.Right + 0.5f, box.Bottom + 0.5f};
}

// The rows its centre line crosses, if it is such a line.
std::optional<CanvasRecording::Rows> clipShapedRows(const CanvasRecording::Command& c, qreal deviceScale)
{
  const std::optional<TRectF> box = clipShapedBox(c, deviceScale);
  if (!box) return std::nullopt;
  return CanvasRecording::Rows{box->Top, box->Bottom};
}

// The canvas columns a call may touch, as its rows are reckoned; none: any column.
std::optional<std::pair<float, float>> callColumns(const CanvasRecording::Command& c)
{
  using Op = CanvasRecording::Op;
  float left = 0.0f;
  float right = 0.0f;
  float margin = 0.0f;
  switch (c.op) {
  case Op::Line:
    left = std::min(c.a.x, c.b.x);
    right = std::max(c.a.x, c.b.x);
    margin = c.stroke.thickness * 2.0f + 2.0f;
    break;
  case Op::Path:
  case Op::Lines:
  case Op::FillPath:
  case Op::FillAndDrawPath:
  case Op::PictureFill: {
    const TRectF box = c.path.GetBounds();
    left = box.Left;
    right = box.Right;
    margin = c.stroke.thickness * 4.0f + 2.0f;
    break;
  }
  case Op::Rect:
  case Op::FillRect:
  case Op::Ellipse:
  case Op::FillEllipse:
  case Op::Marker:
    left = std::min(c.rect.Left, c.rect.Right);
    right = std::max(c.rect.Left, c.rect.Right);
    margin = c.stroke.thickness * 2.0f + 2.0f;
    break;
  default:
    // A cleared canvas, a text (it may stand out of its rectangle by its whole width) and a kept
    // recording reach anywhere.
    return std::nullopt;
  }
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(margin)) return std::nullopt;
  return std::pair{left - margin, right + margin};
}

bool callReaches(const CanvasRecording::Command& c, const QRect& area)
{
  if (c.bottom < float(area.top()) - 1.0f || c.top > float(area.bottom() + 1) + 1.0f) return false;
  const std::optional<std::pair<float, float>> columns = callColumns(c);
  return !columns || (columns->second >= float(area.left()) - 1.0f && columns->first <= float(area.right() + 1) + 1.0f);
}

// Moves the picture's pixels by whole device pixels; the pixels uncovered keep what they held.
void shiftPixels(QImage& image, int dx, int dy)
{
  const int w = image.width();
  const int h = image.height();
  const int span = w - std::abs(dx);
  if (span <= 0 || std::abs(dy) >= h) return;
  const qsizetype line = image.bytesPerLine();
  uchar* bits = image.bits();
  const size_t bytes = size_t(span) * 4;
  const int from = std::max(-dx, 0) * 4;
  const int to = std::max(dx, 0) * 4;
  const auto move = [&](int y) { std::memmove(bits + y * line + to, bits + (y - dy) * line + from, bytes); };
  // Rows are walked away from the side they move to, so that no row is read after it was written.
  if (dy > 0)
    for (int y = h - 1; y >= dy; --y) move(y);
  else
    for (int y = 0; y < h + dy; ++y) move(y);
}

} // namespace

bool CanvasWidget::replayChangedRows(const CanvasRecording& recording,
                                     const std::vector<CanvasRecording::Rows>& changed, QImage& image, float width,
                                     float height, qreal deviceScale, std::optional<std::pair<float, float>> columns)
{
  // Only a recording that starts by clearing the canvas paints its rows over whatever was there.
  const int step = bandRowStep(deviceScale);
  if (step == 0 || recording.size() == 0 || recording.command(0).op != CanvasRecording::Op::Clear) return false;
  const int rows = int(std::ceil(image.height() / deviceScale));
  std::vector<std::pair<int, int>> spans;
  int covered = 0;
  // A drawing far off the canvas reports rows far beyond the int range: bands are counted in
  // floats and held to the canvas before they become ints (a NaN row counts as the whole canvas).
  const float lastBand = float(rows / step + 2);
  const auto band = [lastBand](float rounded, float ifNaN) {
    return int(std::isnan(rounded) ? ifNaN : std::clamp(rounded, -1.0f, lastBand));
  };
  for (const CanvasRecording::Rows& r : changed) {
    const int top = std::clamp(band(std::floor(r.top / float(step)), -1.0f) * step - step, 0, rows);
    const int bottom = std::clamp(band(std::ceil(r.bottom / float(step)), lastBand) * step + step, 0, rows + step);
    if (top >= bottom) continue;
    if (!spans.empty() && top <= spans.back().second) {
      covered += bottom - std::max(spans.back().second, top);
      spans.back().second = std::max(spans.back().second, bottom);
    } else {
      spans.emplace_back(top, bottom);
      covered += bottom - top;
    }
  }
  // The rows are cut where the whole picture's bands meet, so that each piece has the clip edges
  // the whole picture had there; a wide line reaching past a piece's other edges would be cut
  // where the whole picture did not cut it: such a piece grows to take the whole line in.
  const std::vector<int> edges = bandEdges(image.height(), deviceScale, 0);
  const auto isEdge = [&edges](int row) { return std::binary_search(edges.begin(), edges.end(), row); };
  std::vector<CanvasRecording::Rows> wideLines;
  std::vector<std::pair<float, float>> wideColumns; // the columns each wide line's centre crosses
  for (size_t i = 0; i < recording.size(); ++i) {
    const CanvasRecording::Command& c = recording.command(i);
    if (const std::optional<CanvasRecording::Rows> reach = clipShapedRows(c, deviceScale)) {
      if (!std::isfinite(reach->top) || !std::isfinite(reach->bottom)) return false;
      wideLines.push_back(*reach);
      if (c.op == CanvasRecording::Op::Line) {
        wideColumns.emplace_back(std::min(c.a.x, c.b.x), std::max(c.a.x, c.b.x));
      } else {
        const TRectF box = c.path.GetBounds();
        wideColumns.emplace_back(box.Left, box.Right);
      }
    }
  }
  const auto crosses = [&isEdge](const CanvasRecording::Rows& reach, int row) {
    return !isEdge(row) && reach.top < float(row) && float(row) < reach.bottom;
  };
  // Each round grows some span by at least a step, so the rounds end well before the rows do.
  for (bool grown = true; grown;) {
    grown = false;
    for (auto& [top, bottom] : spans)
      for (const CanvasRecording::Rows& reach : wideLines) {
        if (crosses(reach, top)) {
          top = std::clamp(int(std::floor(reach.top / float(step))) * step, 0, top);
          grown = true;
        }
        if (crosses(reach, bottom)) {
          bottom = std::clamp(int(std::ceil(reach.bottom / float(step))) * step, bottom, rows + step);
          grown = true;
        }
      }
    // Spans that grew into each other become one.
    std::vector<std::pair<int, int>> merged;
    for (const auto& span : spans)
      if (!merged.empty() && span.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, span.second);
      else
        merged.push_back(span);
    spans = std::move(merged);
    covered = 0;
    for (const auto& [top, bottom] : spans) covered += bottom - top;
    // Past half the canvas, the bands side by side are as quick.
    if (covered * 2 > rows) return false;
  }
  std::vector<std::pair<int, int>> pieces;
  for (const auto& [top, bottom] : spans) {
    int from = top;
    for (int e : edges)
      if (e > from && e < bottom) {
        pieces.emplace_back(from, e);
        from = e;
      }
    pieces.emplace_back(from, bottom);
  }
  if (pieces.empty()) return true;
  // With the changed calls' columns, the pieces are cut to them at whole device pixels, a step
  // wider on each side; the canvas's own edges stay where the whole picture has them. A wide
  // line crossing such a cut would be stepped from another place than in the whole picture:
  // the pieces then take their whole rows.
  std::optional<std::pair<int, int>> cut;
  const int canvasRight = int(std::ceil(width)) + 1;
  if (columns) {
    const int left = std::max(0, int(std::floor(columns->first / float(step))) * step - step);
    const int right = std::min(canvasRight, int(std::ceil(columns->second / float(step))) * step + step);
    if (left < right && (left > 0 || right < canvasRight)) cut = std::make_pair(left, right);
  }
  for (size_t k = 0; cut && k < wideLines.size(); ++k) {
    const auto crossesColumn = [&](int column) {
      return column > 0 && column < canvasRight && wideColumns[k].first < float(column) &&
             float(column) < wideColumns[k].second;
    };
    for (const auto& [top, bottom] : pieces)
      if (wideLines[k].bottom > float(top) && wideLines[k].top < float(bottom) &&
          (crossesColumn(cut->first) || crossesColumn(cut->second)))
        cut.reset();
  }
  // Pieces of different bands touch different rows: each band's pieces replay on a thread of
  // their own, as the bands of a whole picture do.
  std::vector<std::vector<std::pair<int, int>>> byBand(edges.size() - 1);
  for (const auto& piece : pieces) {
    const size_t band = size_t(std::upper_bound(edges.begin(), edges.end(), piece.first) - edges.begin()) - 1;
    byBand[std::min(band, byBand.size() - 1)].push_back(piece);
  }
  std::erase_if(byBand, [](const auto& band) { return band.empty(); });
  if (byBand.empty()) return true;
  bandTools(byBand.size() - 1); // made here: the bands only use their own
  // A band's pieces in one walk over the calls, each call onto the pieces it reaches; the pieces
  // lie in order, so calls outside their rows from the first to the last are passed by.
  const auto paintBand = [&](size_t band) {
    const std::vector<std::pair<int, int>>& own = byBand[band];
    const float firstRow = float(own.front().first) - 1.0f;
    const float lastRow = float(own.back().second) + 1.0f;
    std::vector<std::unique_ptr<BandPainter>> painters;
    for (const auto& [top, bottom] : own)
      if (auto painter = bandPainter(image, width, height, deviceScale, top, bottom, BandLayout::Fixed,
                                     m_bandTools[band].get(), cut))
        painters.push_back(std::move(painter));
    for (size_t i = 0; i < recording.size(); ++i) {
      const CanvasRecording::Command& c = recording.command(i);
      if (c.bottom < firstRow || c.top > lastRow) continue;
      for (const std::unique_ptr<BandPainter>& painter : painters) replayOnto(*painter, recording, i, i + 1);
    }
  };
  QThreadPool* pool = sharedBandPool();
  if (byBand.size() == 1 || !pool) {
    for (size_t band = 0; band < byBand.size(); ++band) paintBand(band);
    return true;
  }
  // On the pool's threads, as replayInBands: large fills stay on the thread that paints them.
  QSemaphore done;
  for (size_t band = 0; band < byBand.size(); ++band)
    pool->start([&paintBand, &done, band] {
      paintBand(band);
      done.release();
    });
  done.acquire(int(byBand.size()));
  return true;
}

void CanvasWidget::baseLayer(CanvasPainter& canvas, const CanvasScene::BasePass& pass)
{
  // Only the widget's own recording takes the picture; any other canvas gets the base drawn.
  if (!m_recording || &canvas != m_recording.get()) {
    pass(canvas);
    return;
  }
  const qreal deviceScale = canvas.deviceScale();
  const QSize size = deviceSize(int(canvas.width()), int(canvas.height()), deviceScale);
  const bool sameCanvas =
      m_baseValid && m_baseDrawn && m_baseImage.size() == size && m_baseImage.devicePixelRatio() == deviceScale;
  const ViewTransform view = m_scene.view();
  // The kept picture stands for everything below the overlays, drawn with the pens it left.
  const auto showKeptBase = [&] {
    canvas.stroke = m_baseFrame.stroke;
    canvas.fillColor = m_baseFrame.fillColor;
    canvas.fontSize = m_baseFrame.fontSize;
    m_recording->addMarker(kBaseMarker, TRectF(0.0f, 0.0f, canvas.width(), canvas.height()), m_basePicture);
  };
  if (m_keepBase == KeepBase::Whole && sameCanvas && !(m_baseFrame.view == view) && scrollBase(canvas, pass, view)) {
    m_scene.setInterimPaint(true);
    showKeptBase();
    return;
  }
  if (m_keepBase != KeepBase::Nothing && sameCanvas && m_baseFrame.view == view &&
      m_baseFrame.gridPicture == m_gridPicture && (m_keepBase == KeepBase::Whole || renewChangedShapes(canvas))) {
    // Nothing else below the overlays changed since the picture was drawn: it stands as it is.
    showKeptBase();
    return;
  }
  if (m_keepBase == KeepBase::Whole && sameCanvas && !(m_baseFrame.view == view) &&
      (m_lastWholePaintMs >= m_slowPaintMs || longPaintAhead()) && zoomBase(view)) {
    m_scene.setInterimPaint(true);
    showKeptBase();
    return;
  }
  // The whole base is recorded and drawn: a large drawing holds the window until the paint ends.
  if (longPaintAhead()) {
    if (m_mayAnnounce) {
      // The window is shown first, under the busy pointer, and the paint follows.
      const bool keptShowsView = m_baseValid && sameCanvas && m_baseFrame.view == view && m_baseRecordedWhole;
      announceLongPaint(canvas, keptShowsView);
      if (keptShowsView) showKeptBase();
      return;
    }
    showBusyPointer();
  }
  m_wholePaint = true;
  CanvasRecording& base = beginNextBase(canvas);

  // A new view moves nearly every call: the picture is drawn whole, by the bands while the calls
  // are being recorded; so is a picture that stood for a view it was not recorded for.
  const bool drawWhileRecording =
      !(sameCanvas && view == m_baseFrame.view && m_baseRecordedWhole) && sharedBandPool() != nullptr;
  if (drawWhileRecording) {
    recordAndDraw(base, pass, canvas.width(), canvas.height(), deviceScale, size);
  } else {
    pass(base);
    std::optional<std::vector<CanvasRecording::Rows>> changed;
    if (sameCanvas && m_baseRecordedWhole) changed = base.changedRows(*m_baseDrawn);
    const bool unchanged = changed && changed->empty();
    if (!unchanged) {
      // The kept picture of the same size takes only the rows where the calls differ.
      const bool patched =
          changed && replayChangedRows(base, *changed, m_baseImage, canvas.width(), canvas.height(), deviceScale);
      if (!patched) {
        if (m_baseImage.size() != size) m_baseImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_baseImage.setDevicePixelRatio(deviceScale);
        replayInBands(base, m_baseImage, canvas.width(), canvas.height(), deviceScale, BandLayout::Fixed);
      }
      std::swap(m_baseDrawn, m_baseNext);
      m_baseValid = true;
      m_baseRecordedWhole = true;
      ++m_basePicture;
    }
  }
  canvas.stroke = base.stroke;
  canvas.fillColor = base.fillColor;
  canvas.fontSize = base.fontSize;
  m_baseFrame = {view, m_gridPicture, base.stroke, base.fillColor, base.fontSize};
  m_recording->addMarker(kBaseMarker, TRectF(0.0f, 0.0f, canvas.width(), canvas.height()), m_basePicture);
}

void CanvasWidget::showBusyPointer()
{
  if (m_busyPointer) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_busyPointer = true;
}

void CanvasWidget::announceLongPaint(CanvasPainter& canvas, bool keptShowsView)
{
  showBusyPointer();
  m_longPaintAnnounced = true;
  // The next paint records the base whole, whatever asks for it.
  m_sceneAsked = true;
  m_scene.setInterimPaint(true);
  if (!keptShowsView) canvas.clear(m_scene.backgroundColor());
}

void CanvasWidget::endPaint()
{
  m_scene.setInterimPaint(false);
  // The pointer stays busy until the long paint that was put off is drawn.
  if (!m_busyPointer || m_longPaintAnnounced) return;
  QApplication::restoreOverrideCursor();
  m_busyPointer = false;
}

double CanvasWidget::paintWorkAheadMs() const
{
  return estimatedPaintMs(m_scene.paintWork(float(width()), float(height())));
}

bool CanvasWidget::longPaintAhead() const
{
  return isLongPaint(m_scene.paintWork(float(width()), float(height())), m_lastWholePaintMs, m_longPaintMs,
                     2.0 * m_slowPaintMs);
}

bool CanvasWidget::zoomBase(const ViewTransform& view)
{
  const ViewTransform kept = m_baseFrame.view;
  if (view.scale == kept.scale || !(kept.scale.x > 0.0f) || !(kept.scale.y > 0.0f)) return false;
  const qreal deviceScale = m_baseImage.devicePixelRatio();
  if (m_zoomSpare.size() != m_baseImage.size() || m_zoomSpare.format() != m_baseImage.format())
    m_zoomSpare = QImage(m_baseImage.size(), m_baseImage.format());
  m_zoomSpare.setDevicePixelRatio(deviceScale);
  // What the kept picture does not reach shows the background until the view is drawn anew.
  const TAlphaColor background = m_scene.backgroundColor();
  {
    QPainter painter(&m_zoomSpare);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(0.0, 0.0, m_zoomSpare.width() / deviceScale, m_zoomSpare.height() / deviceScale),
                     QColor::fromRgba(background));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A canvas point p of the kept view shows the model point (p - kept offset) / kept scale,
    // which the new view puts at that point times its scale plus its offset.
    painter.translate(view.offset.x, view.offset.y);
    painter.scale(view.scale.x / kept.scale.x, view.scale.y / kept.scale.y);
    painter.translate(-kept.offset.x, -kept.offset.y);
    painter.drawImage(QPointF(0.0, 0.0), m_baseImage);
  }
  std::swap(m_baseImage, m_zoomSpare);
  m_baseValid = true;
  // The kept recording is not this picture's: it is neither compared nor patched until the view
  // is drawn anew.
  m_baseRecordedWhole = false;
  ++m_basePicturesZoomed;
  ++m_basePicture;
  m_baseFrame.view = view;
  m_baseFrame.gridPicture = m_gridPicture;
  // The grid's picture for the new view comes once it rests, and the view is drawn anew with it;
  // without a grid the rest draws it anew.
  if (!m_gridImage.isNull() && m_gridState.isDisplaced(view) && !m_gridBuilding) m_settleTimer.start();
  m_restTimer.start();
  return true;
}

void CanvasWidget::recordAndDraw(CanvasRecording& base, const CanvasScene::BasePass& pass, float width, float height,
                                 qreal deviceScale, QSize size)
{
  // The picture is drawn anew: until it is whole it stands for nothing.
  m_baseValid = false;
  if (m_baseImage.size() != size) m_baseImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
  m_baseImage.setDevicePixelRatio(deviceScale);
  const std::vector<int> edges = bandEdges(m_baseImage.height(), deviceScale, 0);
  const size_t bands = edges.size() - 1;
  bandTools(bands - 1); // made here: the bands only use their own
  // Room for as many calls as the last picture had and some more, so that the recording rarely
  // has to wait for the bands while it grows.
  const size_t before = m_baseDrawn ? m_baseDrawn->size() : 0;
  base.reserve(before + before / 4 + 1024);
  std::vector<std::unique_ptr<BandPainter>> painters(bands);
  BandStream stream(*sharedBandPool(), bands, [&](size_t band, size_t first, size_t last) {
    if (!painters[band])
      painters[band] = bandPainter(m_baseImage, width, height, deviceScale, edges[band], edges[band + 1],
                                   BandLayout::Fixed, m_bandTools[band].get());
    replayOnto(*painters[band], base, first, last);
  });
  // Before the stream goes, the recording stops telling it (and the bands stop, also when the
  // pass throws).
  struct Listening {
    CanvasRecording& recording;
    ~Listening() { recording.setListener(nullptr); }
  };
  {
    const Listening listening{base};
    base.setListener(&stream);
    pass(base);
  }
  stream.finish(base.size());
  painters.clear();
  std::swap(m_baseDrawn, m_baseNext);
  m_baseValid = true;
  m_baseRecordedWhole = true;
  ++m_basePicture;
}

bool CanvasWidget::scrollBase(CanvasPainter& canvas, const CanvasScene::BasePass& pass, const ViewTransform& view)
{
  // Only whole device pixels move a picture without blending it; a canvas of a fractional width
  // or device scale is drawn anew.
  const qreal deviceScale = canvas.deviceScale();
  const float width = canvas.width();
  const float height = canvas.height();
  const int w = int(width);
  const int h = int(height);
  const ViewTransform kept = m_baseFrame.view;
  if (!m_baseDrawn || !(view.scale == kept.scale) || deviceScale < 1.0 || deviceScale != std::round(deviceScale) ||
      float(w) != width || float(h) != height)
    return false;
  const TPointF shift = view.offset - kept.offset;
  if (shift.x != std::round(shift.x) || shift.y != std::round(shift.y)) return false;
  const int dx = int(shift.x);
  const int dy = int(shift.y);
  // A long move leaves little to keep: drawing everything anew costs about the same.
  if (std::abs(dx) * 4 > w || std::abs(dy) * 4 > h) return false;

  // The areas uncovered: a column beside the kept pixels and a row above or below them. Their
  // outer edges lie where the bands' clips have theirs (left of the canvas, one past its right
  // edge, past its last row), so that only their inner edges differ from a whole paint's.
  const int right = int(std::ceil(width)) + 1;
  const int pastBottom = h + 16;
  std::vector<QRect> areas;
  if (dx > 0) areas.emplace_back(QPoint(0, 0), QPoint(dx - 1, pastBottom - 1));
  if (dx < 0) areas.emplace_back(QPoint(w + dx, 0), QPoint(right - 1, pastBottom - 1));
  if (dy > 0) areas.emplace_back(QPoint(0, 0), QPoint(right - 1, dy - 1));
  if (dy < 0) areas.emplace_back(QPoint(0, h + dy), QPoint(right - 1, pastBottom - 1));

  CanvasRecording& base = beginNextBase(canvas);
  {
    CanvasScene::ShapeLimit limit;
    limit.kept = kept;
    for (const QRect& a : areas)
      limit.areas.push_back(TRectF(float(a.left()), float(a.top()), float(a.right() + 1), float(a.bottom() + 1)));
    struct Limiting {
      CanvasScene& scene;
      ~Limiting() { scene.limitShapes(std::nullopt); }
    } limiting{m_scene};
    m_scene.limitShapes(std::move(limit));
    pass(base);
    if (!m_scene.limitHeld()) return false;
  }
  // The pictures the base shows (the grid's among them) must have moved with the view exactly.
  const auto markers = [](const CanvasRecording& r) {
    std::vector<const CanvasRecording::Command*> found;
    for (size_t i = 0; i < r.size(); ++i)
      if (r.command(i).op == CanvasRecording::Op::Marker) found.push_back(&r.command(i));
    return found;
  };
  const std::vector<const CanvasRecording::Command*> now = markers(base);
  const std::vector<const CanvasRecording::Command*> before = markers(*m_baseDrawn);
  if (now.size() != before.size()) return false;
  for (size_t i = 0; i < now.size(); ++i) {
    const CanvasRecording::Command& a = *now[i];
    const CanvasRecording::Command& b = *before[i];
    if (a.marker != b.marker || a.tag != b.tag || a.rect.Left != b.rect.Left + shift.x ||
        a.rect.Right != b.rect.Right + shift.x || a.rect.Top != b.rect.Top + shift.y ||
        a.rect.Bottom != b.rect.Bottom + shift.y)
      return false;
  }

  // Each area is cut where the bands meet, so that its clip has a whole paint's edges there.
  const std::vector<int> edges = bandEdges(m_baseImage.height(), deviceScale, 0);
  std::vector<QRect> pieces;
  for (const QRect& a : areas)
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
      const int top = std::max(a.top(), edges[band]);
      const int bottom = std::min(a.bottom() + 1, edges[band + 1]);
      if (top < bottom) pieces.emplace_back(QPoint(a.left(), top), QPoint(a.right(), bottom - 1));
    }
  // A wide straight line crossing a piece's inner edge would be cut where a whole paint does not
  // cut it.
  const auto inner = [&](int row) { return !std::binary_search(edges.begin(), edges.end(), row); };
  for (size_t i = 0; i < base.size(); ++i) {
    const std::optional<TRectF> line = clipShapedBox(base.command(i), deviceScale);
    if (!line) continue;
    const auto crossesRow = [&](int row) { return inner(row) && line->Top < float(row) && float(row) < line->Bottom; };
    const auto crossesColumn = [&](int column) {
      return column != 0 && column != right && line->Left < float(column) && float(column) < line->Right;
    };
    for (const QRect& p : pieces)
      if (callReaches(base.command(i), p) && (crossesRow(p.top()) || crossesRow(p.bottom() + 1) ||
                                              crossesColumn(p.left()) || crossesColumn(p.right() + 1)))
        return false;
  }

  shiftPixels(m_baseImage, int(std::lround(dx * deviceScale)), int(std::lround(dy * deviceScale)));
  for (const QRect& p : pieces) replayArea(base, m_baseImage, width, height, deviceScale, p);
  std::swap(m_baseDrawn, m_baseNext);
  m_baseValid = true;
  m_baseRecordedWhole = false;
  ++m_basePicturesMoved;
  m_restTimer.start();
  ++m_basePicture;
  m_baseFrame = {view, m_gridPicture, base.stroke, base.fillColor, base.fontSize};
  return true;
}

void CanvasWidget::replayArea(const CanvasRecording& recording, QImage& image, float width, float height,
                              qreal deviceScale, const QRect& area)
{
  const std::unique_ptr<BandPainter> band =
      bandPainter(image, width, height, deviceScale, area.top(), area.bottom() + 1, BandLayout::Fixed, &m_windowTools);
  band->painter.setClipRect(area);
  for (size_t i = 0; i < recording.size(); ++i)
    if (callReaches(recording.command(i), area)) replayOnto(*band, recording, i, i + 1);
}

CanvasRecording& CanvasWidget::beginNextBase(const CanvasPainter& canvas)
{
  CanvasPainter& measure = m_recording->measuringCanvas();
  if (m_baseNext)
    m_baseNext->begin(measure);
  else
    m_baseNext = std::make_unique<CanvasRecording>(measure);
  CanvasRecording& base = *m_baseNext;
  base.stroke = canvas.stroke;
  base.fillColor = canvas.fillColor;
  base.fontSize = canvas.fontSize;
  return base;
}

bool CanvasWidget::renewChangedShapes(CanvasPainter& canvas)
{
  if (!m_baseRecordedWhole) return false;
  std::vector<TSK_Path*> shapes = m_changedShapes;
  std::sort(shapes.begin(), shapes.end());
  shapes.erase(std::unique(shapes.begin(), shapes.end()), shapes.end());
  if (shapes.size() > kMostShapesRenewed) return false;
  CanvasRecording& base = *m_baseDrawn;
  CanvasPainter& measure = m_recording->measuringCanvas();
  const void* const marks = CanvasScene::shapeMarksItem();
  // The items to record again, in painting order.
  struct Renewal {
    const void* owner;
    CanvasRecording::ItemSpan span;
  };
  std::vector<Renewal> items;
  for (TSK_Path* shape : shapes) {
    const std::optional<CanvasRecording::ItemSpan> span = base.item(shape);
    if (!span) return false;
    items.push_back({shape, *span});
  }
  if (m_changedMarks) {
    const std::optional<CanvasRecording::ItemSpan> span = base.item(marks);
    if (!span) return false;
    items.push_back({marks, *span});
  }
  std::sort(items.begin(), items.end(), [](const Renewal& a, const Renewal& b) { return a.span.first < b.span.first; });
  // Everything is recorded before the kept base changes, so that a shape that cannot be renewed
  // leaves it as it was.
  std::vector<const void*> changed;
  std::vector<std::unique_ptr<CanvasRecording>> calls;
  std::vector<CanvasRecording::Rows> rows;
  CanvasRecording::Columns reach;
  const auto touched = [&](const CanvasRecording::Command& c) {
    rows.push_back({c.top, c.bottom});
    reach.add(c);
  };
  // The canvas state an item left when it differs from the one its old calls left: the item after
  // it starts from there, so it is recorded again too.
  std::optional<CanvasRecording::ItemState> carried;
  // The state each renewed item leaves, which the base keeps for the item after it.
  std::vector<std::pair<const void*, CanvasRecording::ItemState>> statesAfter;
  std::optional<CanvasRecording::ItemState> endState;
  // The marks' calls added at the end of the recording, which nothing is drawn over.
  size_t appendedMarks = 0;
  for (size_t k = 0; k < items.size(); ++k) {
    const Renewal r = items[k];
    auto again = std::make_unique<CanvasRecording>(measure);
    again->setState(carried ? *carried : r.span.before);
    carried.reset();
    if (r.owner == marks) {
      m_scene.paintShapeMarks(*again);
    } else {
      // Every other owner in the base is a shape; the scene paints it only while the document
      // holds it.
      TSK_Path* shape = static_cast<TSK_Path*>(const_cast<void*>(r.owner));
      if (!m_scene.paintShapeAgain(*again, *shape)) return false;
    }
    statesAfter.emplace_back(r.owner, again->state());
    if (!r.span.next) endState = again->state();
    // Nothing follows the last item's calls in the base but the state the paint goes on from,
    // which then is the new one.
    if (!(again->state() == r.span.after) && r.span.next) {
      if (items.size() > 2 * kMostShapesRenewed) return false;
      carried = again->state();
      if (k + 1 == items.size() || items[k + 1].owner != r.span.next) {
        const std::optional<CanvasRecording::ItemSpan> next = base.item(r.span.next);
        if (!next) return false;
        items.insert(items.begin() + std::ptrdiff_t(k + 1), Renewal{r.span.next, *next});
      }
    }
    const std::span<const CanvasRecording::Command> was = base.calls(r.span.first, r.span.end);
    const std::span<const CanvasRecording::Command> now = again->calls(0, again->size());
    // An item that comes out as it was (a step the snapping took back) changes nothing.
    if (std::equal(was.begin(), was.end(), now.begin(), now.end())) continue;
    if (r.owner == marks && !r.span.next && was.size() < now.size() &&
        std::equal(was.begin(), was.end(), now.begin())) {
      // Marks only added, over everything else (marks that were hidden show): they are drawn
      // over the kept picture as the whole picture draws them last, in the same bands.
      appendedMarks = now.size() - was.size();
    } else if (r.owner == marks) {
      // Thousands of intersection marks where a few came and went: only the calls outside the
      // run both recordings share count, in their own rows and columns.
      const std::optional<std::vector<CanvasRecording::Rows>> differing =
          CanvasRecording::differingRows(was, now, kMostMarksRenewed, &reach);
      if (!differing) return false;
      rows.insert(rows.end(), differing->begin(), differing->end());
    } else {
      for (const CanvasRecording::Command& c : was) touched(c);
      for (const CanvasRecording::Command& c : now) touched(c);
    }
    changed.push_back(r.owner);
    calls.push_back(std::move(again));
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.top < b.top; });
  std::vector<CanvasRecording::Rows> merged;
  bool everywhere = false;
  for (const CanvasRecording::Rows& r : rows) {
    if (!std::isfinite(r.top) || !std::isfinite(r.bottom)) everywhere = true;
    if (!merged.empty() && r.top <= merged.back().bottom)
      merged.back().bottom = std::max(merged.back().bottom, r.bottom);
    else
      merged.push_back(r);
  }
  for (const auto& [owner, state] : statesAfter) base.setStateAfter(owner, state);
  if (endState) {
    m_baseFrame.stroke = endState->stroke;
    m_baseFrame.fillColor = endState->fill;
    m_baseFrame.fontSize = endState->fontSize;
  }
  if (changed.empty()) return true;
  for (size_t i = 0; i < changed.size(); ++i) base.replaceItem(changed[i], *calls[i]);
  const qreal deviceScale = canvas.deviceScale();
  // The added marks first: the rows drawn again below start from a clear canvas and draw them too.
  if (appendedMarks > 0) {
    const std::optional<CanvasRecording::ItemSpan> span = base.item(marks);
    if (!span || span->end - span->first < appendedMarks) {
      replayInBands(base, m_baseImage, canvas.width(), canvas.height(), deviceScale, BandLayout::Fixed);
      ++m_basePicture;
      return true;
    }
    replayInBands(base, m_baseImage, canvas.width(), canvas.height(), deviceScale, BandLayout::Fixed,
                  std::make_pair(span->end - appendedMarks, span->end));
  }
  // The changed calls' own columns, unless they reach across the canvas anyway.
  std::optional<std::pair<float, float>> columns;
  if (std::isfinite(reach.left) && std::isfinite(reach.right)) columns = std::make_pair(reach.left, reach.right);
  if (everywhere ||
      !replayChangedRows(base, merged, m_baseImage, canvas.width(), canvas.height(), deviceScale, columns))
    replayInBands(base, m_baseImage, canvas.width(), canvas.height(), deviceScale, BandLayout::Fixed);
  ++m_basePicture;
  return true;
}

void CanvasWidget::forgetPictures()
{
  m_baseValid = false;
  m_frameValid = false;
}

void CanvasWidget::waitForGridTask()
{
  if (m_gridTask.valid()) m_gridTask.wait();
}

void CanvasWidget::releaseGridCache()
{
  waitForGridTask();
  ++m_gridGeneration; // a picture still on its way is not wanted any more
  ++m_gridPicture;
  m_gridBuilding = false;
  m_gridImage = QImage();
  m_gridSpare = QImage();
  m_gridOver = QImage();
  m_gridOverSpare = QImage();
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
    // No picture of this size and style yet: drawn now, as the paint needs it, on the pool for
    // the reason the worker uses it.
    const GridLines grid = m_scene.gridLines();
    const TAlphaColor background = m_scene.backgroundColor();
    const auto paint = [&] {
      paintGridPicture(m_gridImage, grid, w, h, s);
      paintPictureOver(m_gridOver, m_gridImage, background);
    };
    if (QThreadPool* pool = sharedBandPool()) {
      QSemaphore done;
      pool->start([&] {
        paint();
        done.release();
      });
      done.acquire();
    } else {
      paint();
    }
    m_gridOverColor = background;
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
  const QRectF r(QPointF(target.Left, target.Top), QPointF(target.Right, target.Bottom));
  painter.drawImage(wholePixelTarget(r, m_gridImage, painter.deviceTransform()), m_gridImage);
  painter.restore();
}

void CanvasWidget::gridSettled()
{
  QThreadPool* pool = sharedBandPool();
  if (m_gridBuilding || m_gridImage.isNull() || !pool) return;
  // The view has rested: the picture for it is drawn on the worker while the moved picture stays
  // on the screen, and takes its place when it is done.
  const int w = width();
  const int h = height();
  const float s = float(devicePixelRatioF());
  const std::string key = gridKey(w, h, s);
  const GridLines grid = m_scene.gridLines();
  const int generation = m_gridGeneration;
  const TAlphaColor background = m_scene.backgroundColor();
  auto picture = std::make_shared<std::pair<QImage, QImage>>(std::move(m_gridSpare), std::move(m_gridOverSpare));
  m_gridSpare = QImage();
  m_gridOverSpare = QImage();
  m_gridBuilding = true;
  auto task = std::make_shared<std::packaged_task<void()>>([this, picture, grid, background, key, w, h, s, generation] {
    paintGridPicture(picture->first, grid, w, h, s);
    paintPictureOver(picture->second, picture->first, background);
    QMetaObject::invokeMethod(
        this,
        [this, picture, background, key, view = grid.view, generation] {
          if (generation != m_gridGeneration) return;
          m_gridBuilding = false;
          m_gridSpare = std::move(m_gridImage);
          m_gridImage = std::move(picture->first);
          m_gridOverSpare = std::move(m_gridOver);
          m_gridOver = std::move(picture->second);
          m_gridOverColor = background;
          ++m_gridPicture;
          m_gridState.markBuilt(key, view);
          update();
        },
        Qt::QueuedConnection);
  });
  m_gridTask = task->get_future();
  pool->start([task] { (*task)(); });
}

} // namespace skivora::ui
