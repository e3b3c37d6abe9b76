#pragma once
// The drawing canvas of the main window (the paint box the program calls pbox): it holds no
// picture of the drawing and paints the whole scene from the model on every repaint. The scene
// is recorded on the window's thread and then replayed in horizontal bands on several threads,
// so that a large drawing repaints without a pause.
//
// The grid is the one layer kept as a picture between paints: it covers the canvas and 300
// pixels beyond each side, moves and stretches with the view, and is drawn again once the view
// has rested for 140 ms.
#include "canvas/CanvasRecording.h"
#include "canvas/CanvasScene.h"
#include "canvas/GridRules.h"

#include <QImage>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace skivora::ui {

class CanvasWidget : public QWidget {
  Q_OBJECT
public:
  explicit CanvasWidget(CanvasScene& scene, QWidget* parent = nullptr);
  ~CanvasWidget() override;

  // Renders the scene into an image of the given logical size (print preview, tests, export).
  // The image shares the widget's frame memory until either is changed.
  QImage renderToImage(int width, int height, qreal deviceScale = 1.0);

  // The grid picture is dropped (window shut-down releases it with the other view resources).
  void releaseGridCache();
  bool gridSettlePending() const { return m_settleTimer.isActive(); }

signals:
  // The canvas got a new size (also when it is first laid out in a shown window).
  void sizeChanged();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  CanvasScene& m_scene;
  GridCacheState m_gridState;
  QImage m_gridImage;
  QImage m_frame;
  QTimer m_settleTimer;
  QThreadPool m_bands;
  std::unique_ptr<CanvasRecording> m_recording; // kept so that its memory serves every paint

  void drawGrid(CanvasPainter& canvas);
  void drawGridPicture(QPainter& painter, const TRectF& target) const;
  void gridSettled();
  void replayInBands(const CanvasRecording& recording, QImage& image, float width, float height, qreal deviceScale);
};

} // namespace skivora::ui
