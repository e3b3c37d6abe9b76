#pragma once
// The drawing canvas of the main window (the paint box the program calls pbox): it holds no
// picture of its own and paints the whole scene from the model on every repaint. The grid is
// the one layer kept as a picture between paints: it covers the canvas and 300 pixels beyond
// each side, moves and stretches with the view, and is drawn again 140 ms after the view rested.
#include "canvas/CanvasScene.h"
#include "canvas/GridRules.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace skivora::ui {

class CanvasWidget : public QWidget {
  Q_OBJECT
public:
  explicit CanvasWidget(CanvasScene& scene, QWidget* parent = nullptr);

  // Renders the scene into an image of the given logical size (print preview, tests, export).
  QImage renderToImage(int width, int height, qreal deviceScale = 1.0);

  // The grid picture is dropped (window shut-down releases it with the other view resources).
  void releaseGridCache();
  bool gridSettlePending() const { return m_settleTimer.isActive(); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  CanvasScene& m_scene;
  GridCacheState m_gridState;
  QImage m_gridImage;
  QTimer m_settleTimer;

  void drawGrid(CanvasPainter& canvas);
  void gridSettled();
};

} // namespace skivora::ui
