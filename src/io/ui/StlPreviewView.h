#pragma once
// The 3-D view of the STL export dialog: the model drawn by our rasteriser into an image the
// size of the widget, turned by dragging, panned with the right button and moved closer with
// the wheel. The body shows in its material; the text bodies of two-colour printing in blue.
#include "io/StlPreviewCamera.h"
#include "io/StlPreviewMesh.h"
#include "io/StlRasterizer.h"
#include "io/Triangle3D.h"

#include <QImage>
#include <QWidget>
#include <functional>

namespace skivora::ui {

class StlPreviewView : public QWidget {
  Q_OBJECT
public:
  explicit StlPreviewView(QWidget* parent = nullptr);

  StlPreviewCamera& camera() { return m_camera; }
  const StlPreviewCamera& camera() const { return m_camera; }
  const TPreviewBBox& box() const { return m_box; }
  const TPreviewMesh& bodyMesh() const { return m_body; }
  const TPreviewMesh& textMesh() const { return m_text; }
  bool textShown() const { return m_textShown; }
  const TSTLMaterial& material() const { return m_material; }

  // Shows the triangles (the last textCount of them the text bodies); with frame set the model
  // is measured and the camera framed first.
  void showModel(const TTriangleList& triangles, size_t textCount, bool frame);
  void setMaterial(const TSTLMaterial& material);
  // The status line of the view as it stands.
  std::string statusLine() const;
  // Called after every change of the camera by the user.
  void setOnCameraChanged(std::function<void()> f) { m_onCameraChanged = std::move(f); }
  // The image last drawn.
  const QImage& image() const { return m_image; }
  // Draws the image now at the widget's size (also while hidden).
  void render();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  void cameraChanged();

  StlPreviewCamera m_camera;
  StlRasterizer m_rasterizer;
  TPreviewBBox m_box;
  TPreviewMesh m_body, m_text;
  bool m_textShown = false;
  TSTLMaterial m_material;
  QImage m_image;
  std::function<void()> m_onCameraChanged;
};

} // namespace skivora::ui
