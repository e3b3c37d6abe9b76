#pragma once
// The canvas with its two rulers, as the main window embeds it: the horizontal ruler along the
// top, the vertical one down the left, a blank corner square, and the canvas filling the rest.
// RefreshCanvas is the one way to ask for a new picture: it only marks the widgets, and several
// requests before the next paint give one paint.
#include "canvas/CanvasScene.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/RulerWidget.h"

#include <QWidget>

namespace skivora::ui {

class CanvasView : public QWidget {
  Q_OBJECT
public:
  explicit CanvasView(CanvasScene& scene, QWidget* parent = nullptr);

  CanvasWidget* canvas() const { return m_canvas; } // pbox
  RulerWidget* rulerX() const { return m_rulerX; }  // pbRulerX
  RulerWidget* rulerY() const { return m_rulerY; }  // pbRulerY

  // Not rulers only: the canvas too. The rulers are always repainted.
  void RefreshCanvas(bool rulersOnly = false);

private:
  CanvasWidget* m_canvas = nullptr;
  RulerWidget* m_rulerX = nullptr;
  RulerWidget* m_rulerY = nullptr;
  QWidget* m_corner = nullptr;
};

} // namespace skivora::ui
