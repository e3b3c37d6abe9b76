#pragma once
// The 3-D view of the STL export dialog: the model drawn by our rasteriser into an image the
// size of the widget, turned by dragging, panned with the right button and moved closer with
// the wheel. The body shows in its material; the text bodies of two-colour printing in blue;
// a ground grid of 10 mm cells lies on z = 0 under the model. While the model is being rebuilt
// a small turning arc in the corner says so.
#include "io/StlPreviewCamera.h"
#include "io/StlPreviewMesh.h"
#include "io/StlRasterizer.h"
#include "io/Triangle3D.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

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
  // Shows or hides the busy sign.
  void setBusy(bool busy);
  bool busy() const { return m_busy; }
  const std::vector<TRasterLine>& groundGrid() const { return m_grid; }
  // The status line of the view as it stands.
  std::string statusLine() const;
  // Called after every change of the camera by the user, and after a new size of the view
  // framed the model again.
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
  void resizeEvent(QResizeEvent* event) override;

private:
  void cameraChanged();
  // Something drawn in the image changed: it is drawn again at the next paint.
  void sceneChanged();
  float aspect() const;

  StlPreviewCamera m_camera;
  StlRasterizer m_rasterizer;
  TPreviewBBox m_box;
  TPreviewMesh m_body, m_text;
  bool m_textShown = false;
  TSTLMaterial m_material;
  QImage m_image;
  std::function<void()> m_onCameraChanged;
  std::vector<TRasterLine> m_grid;
  // The camera is as the framing left it: a new size of the view frames the model again.
  bool m_framedUntouched = false;
  bool m_sceneChanged = true;
  bool m_busy = false;
  int m_busyStep = 0;
  QTimer* m_busyTimer = nullptr;
};

} // namespace skivora::ui
