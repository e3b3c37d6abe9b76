#pragma once
// Mandala drawing in the main window: the mandala panel of the right tab control (the mode
// switch, the section count and rotation, the guide circle template with its factor, the
// intersection buttons and the centre change), the mandala feature of the canvas input (the
// drawing tools add their shapes as mandalas in mandala mode), the section guides painted over
// the drawing and the mirror command (Ctrl+Y). The work is done by tools/MandalaCopies.
#include "canvas/CanvasFeatures.h"
#include "canvas/CanvasScene.h"
#include "document/ui/MainWindowFrame.h"

#include <QObject>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class TNumberBox;
class ToolsController;

class MandalaController final : public QObject, public WindowPart, public MandalaDrawing, public CanvasOverlays {
  Q_OBJECT
public:
  MandalaController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas, ToolsController& tools);
  ~MandalaController() override;

  // The panel's values into the editor's mandala state (n rounded, the guide circles re-read).
  void readPanel();
  void chkMandalaModeChange();
  void btnMandala_CalcIntersectionsClick();
  void btnMandala_ClearIntersectionsClick();
  void btnSetNewMandalaCenterClick();
  void actMirrorMandalaItemExecute();

  // MandalaDrawing
  void AddMandalaLine(TPointF a, TPointF b) override;
  void AddMandalaLines(TPointF a, TPointF b) override;
  void AddMandalaBezier(TPointF st, TPointF cp1, TPointF cp2, TPointF ep, const TSK_Path* pen) override;
  void AddMandalaEllipse(const TSK_Path& ellipse) override;
  void AddMandalaArc(const TSK_Path& arc, bool withIntersections) override;
  void UpdateMandalaCopies(TSK_Path& member, bool withIntersections) override;
  void ShowMandalaOf(const TSK_Path& member) override;
  bool IsMandalaSwitchOn() const override;
  void SetMandalaSwitch(bool on) override;
  void CenterViewOnMandala() override;
  void MandalaTemplateBoxLoseFocus() override;
  bool MandalaTemplateBoxFocused() const override;
  void MandalaTemplateBoxChanged() override;

  // CanvasOverlays: the section rays and guide circles in mandala mode.
  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override;

  QCheckBox* swMandalaMode = nullptr;
  TNumberBox* nbMandala_NumSections = nullptr;
  TNumberBox* nbMandala_Rotation = nullptr;
  QLineEdit* edMandala_circle_template = nullptr;
  TNumberBox* nbMandala_circle_factor = nullptr;
  QCheckBox* chkMandala_RelativeDiameter = nullptr;
  QCheckBox* chkMandala_NoIntersectionCalc = nullptr;
  QPushButton* btnMandala_CalcIntersections = nullptr;
  QPushButton* btnMandala_ClearIntersections = nullptr;
  QPushButton* btnSetNewMandalaCenter = nullptr;
  QAction* actHowToUseMandala = nullptr;
  QAction* actMirrorMandalaItem = nullptr;

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;
  ToolsController& m_tools;

  void buildPanel();
  void buildActions();
  void forEachMember(bool withIntersections);
};

} // namespace skivora::ui
