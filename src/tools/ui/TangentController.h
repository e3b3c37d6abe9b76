#pragma once
// The tangent panel of the main window: the box "Common Tangent circle/line mode" on the circle
// tool's page opens a floating panel over the canvas (moved by its title, closed by its "X")
// with the construction's options. While it is open, Ctrl+click on the canvas picks circles and
// lines, the scene of tools/TangentConstructions follows the mouse and a plain click adds the
// highlighted construction. The part also gives the canvas the tangent snap of a dragged circle.
#include "canvas/CanvasFeatures.h"
#include "canvas/CanvasScene.h"
#include "document/ui/MainWindowFrame.h"
#include "tools/TangentConstructions.h"
#include "tools/ui/ToolsFeatures.h"

#include <QObject>
#include <QPointF>

class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;
class QToolButton;
class QWidget;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class ToolsController;

class TangentController final : public QObject,
                                public WindowPart,
                                public TangentConstruction,
                                public CanvasOverlays,
                                public TangentPanel,
                                private PendingToolMode {
  Q_OBJECT
public:
  TangentController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas, ToolsController& tools);
  ~TangentController() override;

  void chkTangentCircleModeChange();
  // Rebuilds the scene from the selection and the panel's options.
  void SetupTangentScene();
  // Hides the panel, unticks its box and frees the scenes.
  void CloseTangentPanel() override;
  TangentPanelOptions panelOptions() const;

  // TangentConstruction
  void TangentSceneMouseDown(float x, float y) override;
  void TangentSceneMouseMove(float x, float y) override;
  bool IsTangentCircleMode() const override;
  void StartTangentCircleMode() override;
  void TangentToolMouseUp(ShiftState shift, float x, float y) override;
  std::optional<TPointF> SnapCircleTangent(TSK_Path& circle) override;

  // CanvasOverlays: the scene over the drawing.
  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override;

  bool eventFilter(QObject* watched, QEvent* event) override;

  QCheckBox* chkTangentCircleMode = nullptr;
  QFrame* LayoutTangent = nullptr;
  QWidget* rectTG_Top = nullptr;
  QLabel* lblTG_Caption = nullptr;
  QToolButton* spdTG_Close = nullptr;
  QRadioButton* rbTG_TangentCircle = nullptr;
  QRadioButton* rbTG_CommonTangent = nullptr;
  QWidget* LayoutTangentCircle2 = nullptr;
  QRadioButton* rbTG_InscribedCircles = nullptr;
  QRadioButton* rbTG_CircumscribedCircles = nullptr;
  QRadioButton* rbTG_BothCircles = nullptr;
  QCheckBox* chkTG_ArcMode = nullptr;
  QCheckBox* chkTG_SymmetryMode = nullptr;

private:
  // PendingToolMode
  void leavePendingMode() override;

  EditorState& m_state;
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  bool FLayoutTG_Dragging = false;
  QPointF FLayoutTG_DragOffset;

  void buildPanel();
  TangentSceneTransforms transforms() const;
};

} // namespace skivora::ui
