#pragma once
// A ruler beside the canvas (pbRulerX along the top, pbRulerY down the left side). It uses the
// canvas's view transform along its length, so it must start where the canvas starts.
//
// The ruler is recorded and then replayed; a refresh compares the new recording with the one
// on the screen and repaints only the strips across the ruler where the calls differ (a pointer
// move changes the mark alone), and a paint replays only the calls that reach the strips it is
// asked for.
#include "canvas/CanvasRecording.h"
#include "canvas/CanvasScene.h"
#include "platform/ui/QtTextOutlineProvider.h"

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <optional>

class QPainter;

namespace skivora::ui {

class QtCanvasPainter;

class RulerWidget : public QWidget {
  Q_OBJECT
public:
  // The ruler's thickness in pixels; its tick lengths follow it.
  static constexpr int kThickness = 22;

  RulerWidget(CanvasScene& scene, Qt::Orientation orientation, QWidget* parent = nullptr);
  ~RulerWidget() override;

  QSize sizeHint() const override;

  // Asks for a paint of the strips where the ruler now differs from what the screen shows.
  void refresh();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  CanvasScene& m_scene;
  Qt::Orientation m_orientation;
  QtTextOutlineProvider m_fonts; // the labels' sizes and outlines, kept from paint to paint
  // The canvas that measures the recordings' texts, for the ruler's size.
  QImage m_scratch;
  std::unique_ptr<QPainter> m_scratchPainter;
  std::unique_ptr<QtCanvasPainter> m_measure;
  std::unique_ptr<CanvasRecording> m_shown; // what the screen shows, none before the first paint
  std::unique_ptr<CanvasRecording> m_next;

  CanvasRecording& record(std::unique_ptr<CanvasRecording>& recording);
  // The area along the ruler a call may paint, none when it may paint anywhere.
  std::optional<std::pair<float, float>> reach(const CanvasRecording::Command& c) const;
  // The strips across the ruler where `now` paints differently from `was`; none when the
  // difference may reach everywhere or the strips' edges would cut a wide line.
  std::optional<QRegion> changedStrips(const CanvasRecording& now, const CanvasRecording& was) const;
};

} // namespace skivora::ui
