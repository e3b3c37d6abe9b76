/*
 * Paints a stored image of the model and redraws that image only when something in it has changed.
 * New triangles, a new material and camera moves all set the same flag, and the next paint event
 * renders once however many changes came before it. The busy timer asks for a repaint without
 * setting the flag. Meshes, grid and camera share one scene scale, which must stay the same
 * between them.
 */
#include "io/ui/StlPreviewView.h"

#include "io/StlExportSettings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

namespace skivora::ui {

StlPreviewView::StlPreviewView(QWidget* parent) : QWidget(parent)
{
  setObjectName("pnlPreviewHost");
  setMinimumSize(200, 150);
  // Every paint covers the whole widget with the image, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_material = MaterialOf(kSTLDefaultColor, 0);
  m_busyTimer = new QTimer(this);
  m_busyTimer->setInterval(80);
  connect(m_busyTimer, &QTimer::timeout, this, [this] {
    // Twelve steps of 80 ms make one turn in 960 ms.
    m_busyStep = (m_busyStep + 1) % 12;
    update();
  });
}

float StlPreviewView::aspect() const
{
  return height() > 0 ? float(width()) / float(height()) : 1.0f;
}

void StlPreviewView::setBusy(bool busy)
{
  // A repeated true would otherwise restart the running timer and put off its next tick.
  if (busy == m_busy) return;
  m_busy = busy;
  if (busy)
    m_busyTimer->start();
  else
    m_busyTimer->stop();
  update();
}

void StlPreviewView::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  if (!m_framedUntouched || !m_box.Valid) return;
  // The scale stays: only the camera backs off for the view's new shape.
  const float scale = m_camera.SceneScale;
  m_camera.frame(m_box, aspect());
  // The meshes and the grid were built with this scale and are not rebuilt here, so the camera has
  // to keep it.
  m_camera.SceneScale = scale;
  m_sceneChanged = true;
  // The status line states the view's size and the camera's distance.
  if (m_onCameraChanged) m_onCameraChanged();
}

void StlPreviewView::showModel(const TTriangleList& triangles, size_t textCount, bool frame)
{
  if (frame) {
    // The camera needs the box before it can frame, and the meshes below need the camera's scale,
    // so framing costs an extra build.
    BuildPreviewMesh(&triangles, m_body, m_box, 0.0f);
    m_camera.frame(m_box, aspect());
    m_framedUntouched = true;
  }
  BuildPreviewMesh(&triangles, m_body, m_box, m_camera.SceneScale);
  // A count beyond the list would put the split before its beginning, so it is treated as no text.
  // With 100 triangles and a count of 20, the first 80 are body and the last 20 text.
  m_textShown = textCount > 0 && textCount <= triangles.size();
  if (m_textShown) {
    const TTriangleList body(triangles.begin(), triangles.end() - std::ptrdiff_t(textCount));
    const TTriangleList text(triangles.end() - std::ptrdiff_t(textCount), triangles.end());
    BuildPreviewMesh(&body, m_body, m_box, m_camera.SceneScale);
    BuildTextPreviewMesh(&text, m_text, m_box, m_camera.SceneScale);
  } else {
    m_text = {};
  }
  m_grid = GroundGrid(m_box, m_camera.SceneScale);
  sceneChanged();
}

void StlPreviewView::setMaterial(const TSTLMaterial& material)
{
  m_material = material;
  sceneChanged();
}

std::string StlPreviewView::statusLine() const
{
  return PreviewStatusLine(m_camera, m_box, m_body, float(width()), float(height()));
}

void StlPreviewView::render()
{
  // At least one pixel each way, since an image of zero size would have no buffer to draw into.
  const QSize size = this->size().expandedTo({1, 1});
  if (m_image.size() != size) m_image = QImage(size, QImage::Format_RGB32);
  // The last field is the row stride in pixels: RGB32 takes 4 bytes for each.
  const TRasterTarget target{reinterpret_cast<uint32_t*>(m_image.bits()), m_image.width(), m_image.height(),
                             int(m_image.bytesPerLine() / 4)};
  const TRasterMesh meshes[2] = {{&m_body, m_material, true}, {&m_text, TextBodyMaterial(), m_textShown}};
  static const std::vector<TRasterLight> lights = PreviewLights();
  m_rasterizer.render(target, m_camera, meshes, lights, StlRasterizer::kBackground, m_grid);
  m_sceneChanged = false;
}

void StlPreviewView::sceneChanged()
{
  m_sceneChanged = true;
  update();
}

void StlPreviewView::paintEvent(QPaintEvent*)
{
  // The busy sign's ticks repaint only the sign over the image already drawn.
  if (m_sceneChanged || m_image.size() != size().expandedTo({1, 1})) render();
  QPainter painter(this);
  painter.drawImage(0, 0, m_image);
  if (!m_busy) return;
  // A quarter arc turning by a twelfth at each tick, in the top right corner.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(220, 220, 230), 3));
  const QRectF ring(width() - 30.0, 10.0, 20.0, 20.0);
  // Qt counts angles in sixteenths of a degree, counter-clockwise; the minus turns the arc
  // clockwise. Step 3 starts at -90 degrees, the bottom of the ring.
  painter.drawArc(ring, -m_busyStep * 30 * 16, 90 * 16);
}

void StlPreviewView::mousePressEvent(QMouseEvent* event)
{
  m_camera.mouseDown(float(event->position().x()), float(event->position().y()), event->button() == Qt::RightButton);
}

void StlPreviewView::mouseMoveEvent(QMouseEvent* event)
{
  // Without this a move outside a drag would reach cameraChanged and end the automatic framing on
  // resize.
  if (!m_camera.dragging()) return;
  m_camera.mouseMove(float(event->position().x()), float(event->position().y()));
  cameraChanged();
}

void StlPreviewView::mouseReleaseEvent(QMouseEvent*)
{
  m_camera.mouseUp();
}

void StlPreviewView::wheelEvent(QWheelEvent* event)
{
  m_camera.wheel(float(event->angleDelta().y()));
  cameraChanged();
  event->accept();
}

void StlPreviewView::cameraChanged()
{
  m_framedUntouched = false;
  sceneChanged();
  if (m_onCameraChanged) m_onCameraChanged();
}

} // namespace skivora::ui
