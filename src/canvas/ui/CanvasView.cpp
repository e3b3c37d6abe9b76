/*
 * Builds the canvas and its rulers over one shared scene, as children that Qt deletes with the
 * view, and passes repaint requests on to them.
 */
#include "canvas/ui/CanvasView.h"

#include <QGridLayout>

namespace skivora::ui {

CanvasView::CanvasView(CanvasScene& scene, QWidget* parent) : QWidget(parent)
{
  m_canvas = new CanvasWidget(scene, this);
  m_canvas->setObjectName("pbox");
  m_rulerX = new RulerWidget(scene, Qt::Horizontal, this);
  m_rulerX->setObjectName("pbRulerX");
  m_rulerY = new RulerWidget(scene, Qt::Vertical, this);
  m_rulerY->setObjectName("pbRulerY");
  m_corner = new QWidget(this);
  m_corner->setFixedSize(RulerWidget::kThickness, RulerWidget::kThickness);
  m_corner->setAutoFillBackground(true);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(m_corner, 0, 0);
  grid->addWidget(m_rulerX, 0, 1);
  grid->addWidget(m_rulerY, 1, 0);
  grid->addWidget(m_canvas, 1, 1);
  // Only row 1 and column 1 stretch, so spare room goes to the canvas.
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);
}

void CanvasView::RefreshCanvas(bool rulersOnly)
{
  // With an overlay request pending, a plain update() could let the paint keep the old base
  // picture; updateScene() rules that out.
  if (!rulersOnly) m_canvas->updateScene();
  m_rulerY->update();
  m_rulerX->update();
}

} // namespace skivora::ui
