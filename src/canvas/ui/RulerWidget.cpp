/*
 * Draws a ruler by recording the scene's ruler calls and replaying them onto the widget, so that
 * two recordings can be compared call by call and only the strips that differ are painted. A
 * refresh records into the spare recording, compares it with the one on the screen and asks Qt for
 * the strips. The paint records afresh, replays what reaches the asked region and then swaps the
 * two recordings. The recording on the screen therefore changes only at the end of a paint, and
 * every comparison is made against it.
 */
#include "canvas/ui/RulerWidget.h"

#include "canvas/ui/QtCanvasPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace skivora::ui {
namespace {

// Pixels past a call's geometry that its pen, antialiasing and text overhang may still reach.
constexpr float kReachMargin = 3.0f;

} // namespace

RulerWidget::RulerWidget(CanvasScene& scene, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_scene(scene), m_orientation(orientation)
{
  // Qt does not erase the background before a paint, so old pixels stay wherever the replayed
  // calls paint nothing.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (orientation == Qt::Horizontal) {
    setFixedHeight(kThickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(kThickness);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
}

// Defined here, where QtCanvasPainter and QPainter are complete types: the header only declares
// them, and the unique_ptr members need the full types to delete them.
RulerWidget::~RulerWidget() = default;

QSize RulerWidget::sizeHint() const
{
  return m_orientation == Qt::Horizontal ? QSize(200, kThickness) : QSize(kThickness, 200);
}

CanvasRecording& RulerWidget::record(std::unique_ptr<CanvasRecording>& recording)
{
  const float w = float(width());
  const float h = float(height());
  const float s = float(devicePixelRatioF());
  if (!m_measure || m_measure->width() != w || m_measure->height() != h || m_measure->deviceScale() != s) {
    // The measuring canvas refers to the scratch painter, so it goes first. The 1x1 image only
    // gives that painter something to paint on; the ruler's size reaches the canvas as w and h.
    m_measure.reset();
    m_scratchPainter.reset();
    if (m_scratch.isNull()) m_scratch = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    m_scratchPainter = std::make_unique<QPainter>(&m_scratch);
    m_measure = std::make_unique<QtCanvasPainter>(*m_scratchPainter, w, h, s, &m_fonts);
  }
  // The first paint leaves m_next empty after its swap, so the second recording is made on the
  // next call; from then on the two are reused in turn.
  if (recording)
    recording->begin(*m_measure);
  else
    recording = std::make_unique<CanvasRecording>(*m_measure);
  m_scene.paintRuler(*recording, m_orientation == Qt::Horizontal);
  return *recording;
}

std::optional<std::pair<float, float>> RulerWidget::reach(const CanvasRecording::Command& c) const
{
  using Op = CanvasRecording::Op;
  const bool horizontal = m_orientation == Qt::Horizontal;
  TRectF box;
  switch (c.op) {
  case Op::Line:
    box = TRectF(c.a, c.b).normalized();
    break;
  case Op::Path:
  case Op::FillPath:
  case Op::Lines:
  case Op::PictureFill:
    box = c.path.GetBounds();
    break;
  case Op::Rect:
  case Op::FillRect:
  case Op::Ellipse:
  case Op::FillEllipse:
    box = c.rect.normalized();
    break;
  case Op::Text:
    // A centred text may run past its rectangle by a little on each side.
    box = c.rect.normalized();
    box = {box.Left - c.fontSize, box.Top, box.Right + c.fontSize, box.Bottom};
    break;
  // A call of another kind has no known bounds, so it counts as reaching everywhere.
  default:
    return std::nullopt;
  }
  // The whole thickness is added on each side, more than the half a stroke covers. A vertical tick
  // at x = 100 with thickness 1 gets a margin of 4 and reaches from 96 to 104.
  const float margin = std::max(0.0f, c.stroke.thickness) + kReachMargin;
  const float from = (horizontal ? box.Left : box.Top) - margin;
  const float to = (horizontal ? box.Right : box.Bottom) + margin;
  if (!std::isfinite(from) || !std::isfinite(to)) return std::nullopt;
  return std::pair{from, to};
}

std::optional<QRegion> RulerWidget::changedStrips(const CanvasRecording& now, const CanvasRecording& was) const
{
  // Calls are paired by index, so recordings of different lengths cannot be compared.
  if (now.size() != was.size()) return std::nullopt;
  std::vector<std::pair<float, float>> spans;
  for (size_t i = 0; i < now.size(); ++i) {
    if (now.command(i) == was.command(i)) continue;
    // Both versions count: the old place must be painted over and the new one painted. A mark of
    // thickness 1 moving from 100 to 140 gives 96..104 and 136..144.
    for (const CanvasRecording::Command* c : {&now.command(i), &was.command(i)}) {
      const auto r = reach(*c);
      if (!r) return std::nullopt;
      spans.push_back(*r);
    }
  }
  // Sorted by start, each span can only touch the last strip, so one pass merges them.
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<int, int>> strips;
  for (const auto& [from, to] : spans) {
    const int a = int(std::floor(from));
    const int b = int(std::ceil(to));
    if (!strips.empty() && a <= strips.back().second)
      strips.back().second = std::max(strips.back().second, b);
    else
      strips.emplace_back(a, b);
  }
  // A wide straight line is cut to the clip before it is drawn, so its pixels depend on where
  // the clip's edges cross it: no strip edge may cross one.
  const qreal deviceScale = devicePixelRatioF();
  const bool horizontal = m_orientation == Qt::Horizontal;
  for (size_t i = 0; i < now.size(); ++i) {
    const CanvasRecording::Command& c = now.command(i);
    if (c.op != CanvasRecording::Op::Line || !(c.stroke.thickness * deviceScale > 1.0)) continue;
    const float lo = std::min(horizontal ? c.a.x : c.a.y, horizontal ? c.b.x : c.b.y) - c.stroke.thickness;
    const float hi = std::max(horizontal ? c.a.x : c.a.y, horizontal ? c.b.x : c.b.y) + c.stroke.thickness;
    for (const auto& [a, b] : strips)
      for (int edge : {a, b})
        if (lo < float(edge) && float(edge) < hi) return std::nullopt;
  }
  // With no differing call the region is empty, which is not the same as no value: nothing needs
  // painting.
  QRegion region;
  for (const auto& [a, b] : strips) region += horizontal ? QRect(a, 0, b - a, height()) : QRect(0, a, width(), b - a);
  return region;
}

void RulerWidget::refresh()
{
  if (!m_shown || !isVisible()) {
    update();
    return;
  }
  // This recording serves only the comparison. m_shown stays as it is, because the screen has not
  // changed yet.
  const CanvasRecording& now = record(m_next);
  if (const std::optional<QRegion> strips = changedStrips(now, *m_shown)) {
    if (!strips->isEmpty()) update(*strips);
  } else {
    update();
  }
}

void RulerWidget::paintEvent(QPaintEvent* event)
{
  // Recorded again because Qt runs the paint later than the request, and the scene may have
  // changed since.
  const CanvasRecording& now = record(m_next);
  const QRegion asked = event->region();
  const bool whole = QRegion(rect()).subtracted(asked).isEmpty();
  QPainter painter(this);
  QtCanvasPainter canvas(painter, float(width()), float(height()), float(devicePixelRatioF()), &m_fonts);
  const bool horizontal = m_orientation == Qt::Horizontal;
  for (size_t i = 0; i < now.size(); ++i) {
    // Only the calls that reach the strips asked for: the others cannot change their pixels.
    if (!whole)
      if (const auto r = reach(now.command(i))) {
        // Rounded outward as in changedStrips, so a changed call always meets the strip it caused.
        // Calls without a known reach are always replayed.
        const int a = int(std::floor(r->first));
        const int b = int(std::ceil(r->second));
        if (!asked.intersects(horizontal ? QRect(a, 0, b - a, height()) : QRect(0, a, width(), b - a))) continue;
      }
    now.replayCommand(i, canvas, {});
  }
  // What the screen shows outside the strips was painted from the recording before; where
  // that one differs from this, those parts are painted too.
  if (m_shown && !whole) {
    if (const std::optional<QRegion> strips = changedStrips(now, *m_shown)) {
      const QRegion missed = *strips - asked;
      if (!missed.isEmpty()) update(missed);
    } else {
      update();
    }
  }
  // Swapped only after the comparison above, which needs the previous recording. Parts still
  // missed are already queued for another paint.
  std::swap(m_shown, m_next);
}

} // namespace skivora::ui
