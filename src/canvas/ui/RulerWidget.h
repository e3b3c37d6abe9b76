#pragma once
// A ruler beside the canvas (pbRulerX along the top, pbRulerY down the left side). It uses the
// canvas's view transform along its length, so it must start where the canvas starts.
#include "canvas/CanvasScene.h"
#include "platform/ui/QtTextOutlineProvider.h"

#include <QWidget>

namespace skivora::ui {

class RulerWidget : public QWidget {
  Q_OBJECT
public:
  // The ruler's thickness in pixels; its tick lengths follow it.
  static constexpr int kThickness = 22;

  RulerWidget(CanvasScene& scene, Qt::Orientation orientation, QWidget* parent = nullptr);

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  CanvasScene& m_scene;
  Qt::Orientation m_orientation;
  QtTextOutlineProvider m_fonts; // the labels' sizes and outlines, kept from paint to paint
};

} // namespace skivora::ui
