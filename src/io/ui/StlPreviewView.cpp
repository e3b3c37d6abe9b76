#include "io/ui/StlPreviewView.h"

#include "io/StlExportSettings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace skivora::ui {

StlPreviewView::StlPreviewView(QWidget* parent) : QWidget(parent)
{
  setObjectName("pnlPreviewHost");
  setMinimumSize(200, 150);
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_material = MaterialOf(kSTLDefaultColor, 0);
}

void StlPreviewView::showModel(const TTriangleList& triangles, size_t textCount, bool frame)
{
  if (frame) {
    BuildPreviewMesh(&triangles, m_body, m_box, 0.0f);
    m_camera.frame(m_box);
  }
  BuildPreviewMesh(&triangles, m_body, m_box, m_camera.SceneScale);
  m_textShown = textCount > 0 && textCount <= triangles.size();
  if (m_textShown) {
    const TTriangleList body(triangles.begin(), triangles.end() - std::ptrdiff_t(textCount));
    const TTriangleList text(triangles.end() - std::ptrdiff_t(textCount), triangles.end());
    BuildPreviewMesh(&body, m_body, m_box, m_camera.SceneScale);
    BuildTextPreviewMesh(&text, m_text, m_box, m_camera.SceneScale);
  } else {
    m_text = {};
  }
  update();
}

void StlPreviewView::setMaterial(const TSTLMaterial& material)
{
  m_material = material;
  update();
}

std::string StlPreviewView::statusLine() const
{
  return PreviewStatusLine(m_camera, {m_box, &m_body, float(width()), float(height()), false, true});
}

void StlPreviewView::render()
{
  const QSize size = this->size().expandedTo({1, 1});
  if (m_image.size() != size) m_image = QImage(size, QImage::Format_RGB32);
  const TRasterTarget target{reinterpret_cast<uint32_t*>(m_image.bits()), m_image.width(), m_image.height(),
                             int(m_image.bytesPerLine() / 4)};
  const TRasterMesh meshes[2] = {{&m_body, m_material, true}, {&m_text, TextBodyMaterial(), m_textShown}};
  static const std::vector<TRasterLight> lights = PreviewLights();
  m_rasterizer.render(target, m_camera, meshes, lights);
}

void StlPreviewView::paintEvent(QPaintEvent*)
{
  render();
  QPainter painter(this);
  painter.drawImage(0, 0, m_image);
}

void StlPreviewView::mousePressEvent(QMouseEvent* event)
{
  m_camera.mouseDown(float(event->position().x()), float(event->position().y()), event->button() == Qt::RightButton);
}

void StlPreviewView::mouseMoveEvent(QMouseEvent* event)
{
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
  update();
  if (m_onCameraChanged) m_onCameraChanged();
}

} // namespace skivora::ui
