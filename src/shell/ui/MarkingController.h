#pragma once
// The main window's part for the measuring and marking aids: the dimension tool with its tab and
// live preview, the distance-mark and centre-line tools with their tabs and previews, the dot
// tool (which places the parts window's template while that window shows one), the measuring
// ruler (S) and the switch that shows or hides the dimension shapes (F5). The operations are
// those of tools/MarkingTools.h, tools/DimensionLines.h and canvas/MeasureRuler.h.
#include "canvas/CanvasFeatures.h"
#include "canvas/CanvasScene.h"
#include "canvas/KeyboardRules.h"
#include "canvas/MeasureRuler.h"
#include "document/ui/MainWindowFrame.h"
#include "tools/DimensionLines.h"
#include "tools/MarkingTools.h"

#include <QObject>

class QAction;
class QCheckBox;
class QComboBox;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class RepositoryController;
class ToolsController;

class MarkingController final : public QObject, public WindowPart, private MarkingToolClicks, private CanvasOverlays {
  Q_OBJECT
public:
  MarkingController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas, ToolsController& tools,
                    RepositoryController& repository);
  ~MarkingController() override;

  void actShowHideDimensionLinesExecute();
  void actShowHideScaleExecute();
  // The dimension tool's option letters (S, W, R, I) toggle their boxes.
  void toggleDimensionOption(KeyCommand command);

  DimensionStyle dimensionStyle() const;
  MarkingToolOptions markingOptions() const;
  void showSettings() override;

  QAction* actShowHideDimensionLines = nullptr;
  QAction* actShowHideScale = nullptr;
  QComboBox* cmbDim_Pallet = nullptr;
  QCheckBox* chkDms_SingleLine = nullptr;
  QCheckBox* chkDms_ArrowOnly = nullptr;
  QCheckBox* chkDms_TextReverse = nullptr;
  QCheckBox* chkDms_TextInside = nullptr;
  QCheckBox* chkDrawFirstPos = nullptr;
  QCheckBox* chkContinuousDistanceMarking = nullptr;
  QCheckBox* chkDrawEdges = nullptr;

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  RepositoryController& m_repository;
  RulerRoute m_rulerRoute;

  void buildTabs();
  void buildActions();
  void offerFeatures(bool on);
  EditContext editContext() const;
  TemplatePlacer templatePlacer() const;
  float boxMm(const class TNumberBox* box, float fallback) const;
  // The cursor point of the overlays: the sticky point unless Ctrl is held, else the pointer.
  TPointF cursorPoint() const;

  // MarkingToolClicks
  bool AddCenterLinePoint(TPointF p) override;
  bool AddDimensionPoint(TPointF p) override;
  void AddDotOrTemplate(TPointF p, bool select) override;
  bool AddDistanceMarks(TPointF p) override;

  // CanvasOverlays: the marking previews, the dimension preview and the ruler.
  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override;
  void paintMarkingPreviews(CanvasPainter& canvas);
  void paintDimensionPreview(CanvasPainter& canvas);
  void paintDimensionLayout(CanvasPainter& canvas, const DimensionLayout& layout);
  void PaintMeasureRuler(CanvasPainter& canvas);
  bool m_showingSettings = false; // the stored values are shown, not changed
};

} // namespace skivora::ui
