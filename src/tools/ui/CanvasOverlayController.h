#pragma once
// What the canvas shows of the user's work in progress besides the shapes: the frames of the
// selected groups, intersection marks and extra snap points, the sticky point (in every mandala
// section), the points picked so far, the drawing tools' previews with their sizes, the range
// frame, the symmetry banner, the banners of the editor's modes and the rings on the points the
// pointer may snap to. Painting changes no
// state; printed and previewed pages show all of it but the symmetry banner.
#include "canvas/CanvasScene.h"
#include "canvas/KeptMarks.h"
#include "document/ui/MainWindowFrame.h"

#include <QObject>

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class ToolsController;

class CanvasOverlayController final : public QObject, public WindowPart, private CanvasOverlays {
  Q_OBJECT
public:
  CanvasOverlayController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas, ToolsController& tools);
  ~CanvasOverlayController() override;

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  // The intersection marks as the last paint drew them, and the list they are gathered in.
  KeptMarks m_marks;
  std::vector<KeptMarks::Disc> m_discs;

  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override;
  void collectBanners(std::vector<Banner>& banners) override;

  // The cursor point: the sticky point unless Ctrl is held, else the pointer without snapping.
  TPointF cursorPoint() const;
  void paintIntersectionMarks(CanvasPainter& canvas);
  void paintStickyPoint(CanvasPainter& canvas);
  void paintPickedPoints(CanvasPainter& canvas);
  void paintToolPreviews(CanvasPainter& canvas);
  void paintRangeFrame(CanvasPainter& canvas);
  void paintSymmetryBanner(CanvasPainter& canvas);
  void paintSnapRings(CanvasPainter& canvas);
  // A circle of r canvas pixels about a model point.
  TRectF circleAt(TPointF model, float r) const;
};

} // namespace skivora::ui
